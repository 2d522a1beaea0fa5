#include "export/HTMLExporter.h"

#include "models/Dates.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// Readers take an ADD_DATE above 1e10 for microseconds, so later seconds (after 2286-11-20) would
// come back as a day in January 1970.
constexpr qint64 latestWrittenSeconds = 10000000000;

// Whole seconds since 1970, cut toward zero, kept within what the reader reads back as seconds
// and a library file can hold.
qint64 wholeSeconds(const QDateTime& date)
{
    if (!date.isValid())
        return Dates::earliestSeconds;
    const qint64 msecs = date.toMSecsSinceEpoch();
    return std::clamp<qint64>(msecs / 1000, Dates::earliestSeconds, latestWrittenSeconds);
}

QString headingLine(const QString& pad, const QString& name, qint64 now)
{
    const QString stamp = QString::number(now);
    return pad + QStringLiteral("<DT><H3 ADD_DATE=\"") + stamp + QStringLiteral("\" LAST_MODIFIED=\"") +
           stamp + QStringLiteral("\">") + HTMLExporter::escape(name) + QStringLiteral("</H3>\n");
}

} // namespace

QString HTMLExporter::escape(const QString& text)
{
    if (!text.contains(u'&') && !text.contains(u'<') && !text.contains(u'>') && !text.contains(u'"'))
        return text;
    QString escaped = text;
    escaped.replace(u'&', QLatin1String("&amp;")); // first, so the other references stay intact
    escaped.replace(u'<', QLatin1String("&lt;"));
    escaped.replace(u'>', QLatin1String("&gt;"));
    escaped.replace(u'"', QLatin1String("&quot;"));
    return escaped;
}

QString HTMLExporter::exportLibrary(const QList<Bookmark>& bookmarks,
                                    const QList<BookmarkCategory>& categories, const QString& rootName,
                                    const Clock& clock)
{
    const qint64 now = wholeSeconds(clock.now());

    QString out;
    out.reserve(256 + bookmarks.size() * 160);
    out += QStringLiteral("<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
                          "<!-- This is an automatically generated file. It will be read and overwritten. "
                          "DO NOT EDIT! -->\n"
                          "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
                          "<TITLE>Bookmarks</TITLE>\n"
                          "<H1>Bookmarks</H1>\n"
                          "<DL><p>\n");
    out += headingLine(QStringLiteral("    "), rootName, now);
    out += QStringLiteral("    <DL><p>\n");

    QList<const Bookmark*> favorites;
    QHash<QUuid, QList<const Bookmark*>> byCategory;
    QList<const Bookmark*> unsorted;
    QSet<QUuid> known;
    for (const BookmarkCategory& category : categories)
        known.insert(category.id);
    for (const Bookmark& bookmark : bookmarks) {
        if (bookmark.isFavorite)
            favorites.append(&bookmark);
        if (bookmark.categoryID && known.contains(*bookmark.categoryID))
            byCategory[*bookmark.categoryID].append(&bookmark);
        else
            unsorted.append(&bookmark);
    }

    if (!favorites.isEmpty())
        folder(out, QStringLiteral("Favorites"), favorites, 2, now, clock);
    for (const BookmarkCategory& category : categories) {
        const auto members = byCategory.constFind(category.id);
        if (members != byCategory.constEnd())
            folder(out, category.name, *members, 2, now, clock);
    }
    if (!unsorted.isEmpty())
        folder(out, QStringLiteral("Unsorted"), unsorted, 2, now, clock);

    out += QStringLiteral("        </DL><p>\n</DL><p>\n");
    return out;
}

void HTMLExporter::folder(QString& out, const QString& name, const QList<const Bookmark*>& members,
                          int indent, qint64 now, const Clock& clock)
{
    const QString pad(indent * 4, u' ');
    out += headingLine(pad, name, now);
    out += pad + QStringLiteral("<DL><p>\n");

    // Sorted by display title as the person's language sorts, ignoring case; the sort is stable and
    // runs on collation keys, which are computed once per member.
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    struct Entry {
        const Bookmark* bookmark;
        QString title;
        QCollatorSortKey key;
    };
    std::vector<Entry> entries;
    entries.reserve(members.size());
    for (const Bookmark* bookmark : members) {
        QString title = bookmark->displayTitle();
        QCollatorSortKey key = collator.sortKey(title);
        entries.push_back(Entry{bookmark, std::move(title), std::move(key)});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.key.compare(b.key) < 0; });

    const QString linePad = pad + QStringLiteral("    ");
    for (const Entry& entry : entries) {
        const Bookmark& bookmark = *entry.bookmark;
        const qint64 seconds = wholeSeconds(bookmark.dateAdded ? *bookmark.dateAdded : clock.now());
        out += linePad;
        out += QLatin1String("<DT><A HREF=\"");
        out += escape(bookmark.url.absoluteString());
        out += QLatin1String("\" ADD_DATE=\"");
        out += QString::number(seconds);
        out += u'"';
        if (bookmark.tags && !bookmark.tags->isEmpty()) {
            out += QLatin1String(" TAGS=\"");
            out += escape(bookmark.tags->join(u','));
            out += u'"';
        }
        out += u'>';
        out += escape(entry.title);
        out += QLatin1String("</A>\n");
    }
    out += pad + QStringLiteral("</DL><p>\n");
}
