/*
 * Turns library data into what the sidebar shows: rows, labels, menu contents, the result of a
 * drop and the texts of the category sheets. The functions keep no state between calls; the
 * current time, the locale and the symbol check come in as arguments, so equal input gives equal
 * output. countOf feeds both the rows and the category menu, and statusCard is put together from
 * engineBadge and relativeDate. editedCategory and unknownSymbolNote must be given the same symbol
 * check, or the note would not match what gets saved.
 */
#include "ui/library/SidebarPresenter.h"

#include "store/LibraryStore.h"
#include "ui/theme/BoundedText.h"

#include <cmath>

namespace SidebarPresenter {

qsizetype countOf(const QHash<SidebarItem, qsizetype>& counts, const SidebarItem& item)
{
    return counts.value(item, 0);
}

QList<LibraryRow> libraryRows(const QHash<SidebarItem, qsizetype>& counts, bool hasCategories,
                              bool isCheckingLinks)
{
    QList<LibraryRow> rows;
    auto add = [&](const QString& title, const QString& symbol, Tint tint, const SidebarItem& item) {
        rows.append(LibraryRow{title, symbol, tint, item, countOf(counts, item)});
    };
    add(QStringLiteral("All Bookmarks"), QStringLiteral("square.grid.2x2"), Tint::accent, SidebarItem::all());
    add(QStringLiteral("Favorites"), QStringLiteral("star"), Tint::yellow, SidebarItem::favorites());
    add(QStringLiteral("Recent"), QStringLiteral("clock"), Tint::teal, SidebarItem::recent());
    // Unsorted needs both a bookmark to show and at least one category; in a library without
    // categories the row is left out whatever its count.
    if (countOf(counts, SidebarItem::unsorted()) >= 1 && hasCategories)
        add(QStringLiteral("Unsorted"), QStringLiteral("tray"), Tint::gray, SidebarItem::unsorted());
    // A running check takes the place of Broken Links, even when broken ones are already counted.
    // Its row carries no item and a count of 0.
    if (isCheckingLinks)
        rows.append(LibraryRow{QStringLiteral("Checking"), QString(), Tint::accent, std::nullopt, 0});
    else if (countOf(counts, SidebarItem::broken()) >= 1)
        add(QStringLiteral("Broken Links"), QStringLiteral("exclamationmark.triangle"), Tint::red,
            SidebarItem::broken());
    return rows;
}

bool showsTags(const QStringList& tags)
{
    return !tags.isEmpty();
}
bool showsBrowsers(const QList<BrowserKind>& sources)
{
    return sources.size() > 1;
}
QString tagTitle(const QString& tag)
{
    return QStringLiteral("#") + tag;
}
QString countText(qsizetype count, const QLocale& locale)
{
    return locale.toString(qint64(count));
}

// Matches the dropped addresses against the library by text. Several bookmarks with the same
// address all match, and a drop that matches none gives nullopt.
std::optional<Drop> resolveDrop(const QList<Bookmark>& bookmarks, const QList<QUrl>& urls,
                                const QSet<QUuid>& selected)
{
    QSet<QString> addresses;
    for (const QUrl& url : urls) {
        // Both spellings go into the set, because a stored address may be written either way: a
        // path with "é" is "%C3%A9" when fully encoded and "é" in the readable form.
        addresses.insert(url.toString(QUrl::FullyEncoded));
        addresses.insert(url.toString());
    }
    Drop drop;
    bool touchesSelection = false;
    for (const Bookmark& bookmark : bookmarks) {
        if (!addresses.contains(bookmark.url.absoluteString()))
            continue;
        drop.ids.append(bookmark.id);
        touchesSelection = touchesSelection || selected.contains(bookmark.id);
    }
    if (drop.ids.isEmpty())
        return std::nullopt;
    // The ids are rebuilt from the selection alone. With A, B and C selected, dropping B gives A,
    // B, C as the library orders them.
    if (touchesSelection) {
        // One selected bookmark carries the whole selection along, in library order.
        drop.ids.clear();
        for (const Bookmark& bookmark : bookmarks)
            if (selected.contains(bookmark.id))
                drop.ids.append(bookmark.id);
        drop.clearsSelection = true;
    }
    return drop;
}

CategoryMenu categoryMenu(const BookmarkCategory& category, const QList<BookmarkCategory>& categories,
                          const QHash<SidebarItem, qsizetype>& counts)
{
    CategoryMenu menu;
    // Labels count from 1 while colour indexes count from 0, so index 0 reads "Color 1";
    // checkedColor stays zero-based.
    for (int i = 0; i < LibraryStore::paletteColorCount; ++i)
        menu.colorLabels.append(QStringLiteral("Color %1").arg(i + 1));
    menu.checkedColor = int(category.colorIndex);
    menu.openCount = countOf(counts, SidebarItem::category(category.id));
    menu.openAllLabel = QStringLiteral("Open All %1 in Browser").arg(menu.openCount);
    menu.openAllEnabled = menu.openCount > 0;
    menu.copyEnabled = menu.openCount > 0;
    // Compared by id, so a category is not offered as a target for itself, while another of the
    // same name still is.
    for (const BookmarkCategory& other : categories)
        if (other.id != category.id)
            menu.mergeTargets.append(other);
    return menu;
}

bool opensAllWithConfirmation(qsizetype count)
{
    // The threshold itself already asks: 20 bookmarks open at once, 21 need a confirmation.
    return count >= openAllConfirmationThreshold;
}

QString confirmOpenAllMessage(qsizetype count, const QString& name)
{
    // The name is filled in last, so a "%1" within it stays plain text instead of being taken for
    // a place to fill.
    return QStringLiteral("Open %1 bookmarks from %2?").arg(count).arg(BoundedText::cut(name));
}

QString confirmOpenAllButton(qsizetype count)
{
    return QStringLiteral("Open %1 Tabs").arg(count);
}

QList<Bookmark> bookmarksIn(const QList<Bookmark>& bookmarks, const QUuid& categoryID)
{
    QList<Bookmark> result;
    for (const Bookmark& bookmark : bookmarks)
        if (bookmark.categoryID == categoryID)
            result.append(bookmark);
    return result;
}

QList<Bookmark> bookmarksTagged(const QList<Bookmark>& bookmarks, const QString& tag)
{
    QList<Bookmark> result;
    // A bookmark may have no tag list at all, which is tested before looking into it. Case counts:
    // "Qt" does not find "qt".
    for (const Bookmark& bookmark : bookmarks)
        if (bookmark.tags && bookmark.tags->contains(tag, Qt::CaseSensitive))
            result.append(bookmark);
    return result;
}

EngineBadge engineBadge(EnginePreference preference, bool modelAvailable)
{
    // Any preference other than the built-in one shows the model's badge, but only while the model
    // is available; otherwise the rules are named.
    if (preference != EnginePreference::builtIn && modelAvailable)
        return {QStringLiteral("apple.intelligence"), QStringLiteral("Apple Intelligence")};
    return {QStringLiteral("wand.and.stars"), QStringLiteral("Built-in rules")};
}

StatusCard statusCard(EnginePreference preference, bool modelAvailable,
                      const std::optional<QDateTime>& lastOrganized, const QDateTime& now,
                      qsizetype unsortedCount, bool hasCategories, bool isOrganizing, const QLocale& locale)
{
    StatusCard card;
    card.badge = engineBadge(preference, modelAvailable);
    if (lastOrganized)
        card.lastRun = QStringLiteral("Organized ") + relativeDate(*lastOrganized, now);
    // The label stays none, and with it the Sort button, unless there is something unsorted, a
    // category to sort it into and no run in progress.
    if (unsortedCount > 0 && hasCategories && !isOrganizing)
        card.sortLabel = QStringLiteral("Sort %1 New").arg(locale.toString(qint64(unsortedCount)));
    card.organizeLabel = hasCategories ? QStringLiteral("Re-organize…") : QStringLiteral("Organize");
    card.organizeProminent = !hasCategories;
    card.organizeEnabled = !isOrganizing;
    return card;
}

ReorganizeQuestion reorganizeQuestion(const QList<Bookmark>& bookmarks, bool byLanguageModel,
                                      const QLocale& locale)
{
    qint64 count = 0;
    // Bookmarks placed by hand are not counted, since re-organizing leaves them where they are.
    for (const Bookmark& bookmark : bookmarks)
        count += bookmark.isManuallyPlaced ? 0 : 1;
    QString duration;
    if (byLanguageModel) {
        // About 1.5 bookmarks a second; halves round away from zero.
        const qint64 minutes = std::llround(double(count) / 1.5 / 60.0);
        // Anything below two minutes is shown as 1, so a small library does not read "0 minutes".
        // 10 bookmarks give 0.11, rounded to 0 and shown as 1; 135 give exactly 1.5, rounded to "2
        // minutes".
        const qint64 shown = minutes < 2 ? 1 : minutes;
        duration = QStringLiteral(", which takes about %1 minute%2")
                       .arg(shown)
                       .arg(minutes >= 2 ? QStringLiteral("s") : QString());
    }
    return {QStringLiteral("Re-organize all %1 bookmarks?").arg(locale.toString(count)),
            QStringLiteral("Tidewell designs new categories from scratch and files everything again") +
                duration +
                QStringLiteral(
                    ". Bookmarks you placed by hand stay where they are, and you can restore the current "
                    "arrangement afterwards from the Library menu.")};
}

QString linkCheckProgressText(qint64 done, qint64 total, const QLocale& locale)
{
    return locale.toString(done) + QStringLiteral("/") + locale.toString(total);
}

// Uses elapsed time below one hour and calendar days beyond it. At 00:30, 23:40 of the evening
// before is "50 minutes ago", but 23:00 is already "yesterday", though only 90 minutes have
// passed.
QString relativeDate(const QDateTime& date, const QDateTime& now)
{
    const qint64 seconds = date.secsTo(now);
    const bool past = seconds >= 0;
    const qint64 span = std::llabs(seconds);
    auto phrase = [past](qint64 n, const char* unit) {
        const QString text = QStringLiteral("%1 %2%3")
                                 .arg(n)
                                 .arg(QLatin1String(unit))
                                 .arg(n == 1 ? QString() : QStringLiteral("s"));
        return past ? text + QStringLiteral(" ago") : QStringLiteral("in ") + text;
    };
    // Under a minute reads "now" in both directions, so a date slightly ahead of the clock does
    // not show as "in 0 minutes".
    if (span < 60)
        return QStringLiteral("now");
    if (span < 3600)
        return phrase(span / 60, "minute");
    const QDate today = now.toLocalTime().date();
    // Both dates are turned to local time first, so the day changes at local midnight. The result
    // is positive for the past and negative for the future.
    const qint64 days = date.toLocalTime().date().daysTo(today);
    if (days == 0)
        return phrase(span / 3600, "hour");
    if (days == 1)
        return QStringLiteral("yesterday");
    if (days == -1)
        return QStringLiteral("tomorrow");
    const qint64 dayCount = std::llabs(days);
    if (dayCount < 7)
        return phrase(dayCount, "day");
    // Whole-number division rounds down: 13 days are "1 week", 30 days "4 weeks", 59 days "1
    // month" and 364 days "12 months".
    if (dayCount < 31)
        return phrase(dayCount / 7, "week");
    if (dayCount < 365)
        return phrase(dayCount / 30, "month");
    return phrase(dayCount / 365, "year");
}

QString trimHorizontal(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    auto horizontal = [](QChar c) {
        // The tab is named because Unicode classes it as a control character, not a space. The
        // category test adds others such as the no-break space; line breaks are not matched and
        // stop the trimming.
        return c == u' ' || c == u'\t' || c.category() == QChar::Separator_Space;
    };
    while (begin < end && horizontal(text.at(begin)))
        ++begin;
    // Bounded by begin, so a text of blanks only leaves both ends equal and yields an empty
    // string.
    while (end > begin && horizontal(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

bool canConfirm(const QString& name)
{
    return !trimHorizontal(name).isEmpty();
}

BookmarkCategory editedCategory(const BookmarkCategory& original, const QString& name, const QString& symbol,
                                const QString& summary,
                                const std::function<bool(const QString&)>& validSymbol)
{
    // Starts from a copy, so the fields the sheet does not edit, such as the id and the colour,
    // carry over. An empty name is not refused here; canConfirm answers that.
    BookmarkCategory result = original;
    result.name = trimHorizontal(name);
    if (validSymbol(symbol))
        result.symbol = symbol;
    // Unlike the name, the summary also loses line breaks at its ends.
    result.summary = summary.trimmed();
    return result;
}

std::optional<QString> unknownSymbolNote(const QString& symbol,
                                         const std::function<bool(const QString&)>& validSymbol)
{
    // The check comes first, so an empty text gets its own sentence only when the check turns it
    // down.
    if (validSymbol(symbol))
        return std::nullopt;
    if (symbol.isEmpty())
        return QStringLiteral("Without a symbol name, Save keeps the current symbol.");
    return QStringLiteral("No symbol is named \u201C") + BoundedText::cut(symbol) +
           QStringLiteral("\u201D. Save keeps the current symbol.");
}

} // namespace SidebarPresenter
