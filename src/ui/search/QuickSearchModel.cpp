/*
 * Turns a query into at most eight bookmarks and keeps one of them highlighted. A new query or a
 * change in the library leads to refresh(), which reads the store, picks ranked matches or
 * suggestions, pulls the highlight back into range and emits changed(). While paused, refresh()
 * only notes that the rows are stale, and resuming does the work once. Keys and clicks either move
 * the highlight or reach openRow(), which opens the bookmark and asks for dismissal.
 */
#include "ui/search/QuickSearchModel.h"

#include "models/Text.h"
#include "platform/core/Clock.h"
#include "store/LibraryStore.h"
#include "store/SearchRanker.h"

#include <algorithm>

QuickSearchModel::QuickSearchModel(LibraryStore& store, Flavor flavor, QObject* parent)
    : QObject(parent), m_store(&store), m_flavor(flavor)
{
    connect(&store, &LibraryStore::bookmarksChanged, this, &QuickSearchModel::refresh);
    // Categories are an input to the ranking, so a change in them can alter the matches even when
    // no bookmark changed.
    connect(&store, &LibraryStore::categoriesChanged, this, &QuickSearchModel::refresh);
    refresh();
}

void QuickSearchModel::setQuery(const QString& query)
{
    m_query = query;
    m_highlighted = 0;
    m_stale = true; // read when resumed, if paused
    refresh();
}

QString QuickSearchModel::trimmed(const QString& query)
{
    return Text::trimmedSpacesAndTabs(query);
}

// Takes its list by value and sorts that copy. With A opened 3 times and never dated, B 3 times
// and dated, and C 5 times, the result is C, B, A.
QList<Bookmark> QuickSearchModel::byOpens(QList<Bookmark> opened)
{
    std::stable_sort(opened.begin(), opened.end(), [](const Bookmark& a, const Bookmark& b) {
        if (a.openCount != b.openCount)
            return a.openCount > b.openCount;
        // A bookmark never opened counts as opened in the distant past.
        if (a.lastOpened.has_value() != b.lastOpened.has_value())
            return a.lastOpened.has_value();
        // Here both dates are present or both are missing. Two missing dates compare as equal,
        // which leaves the pair in library order.
        return a.lastOpened && *a.lastOpened > *b.lastOpened;
    });
    return opened;
}

QuickSearchModel::Suggestions QuickSearchModel::traySuggestions(const QList<Bookmark>& bookmarks,
                                                                const QDateTime& now)
{
    // A favorite goes into the first list only, even if it was opened often, so no bookmark takes
    // two rows.
    QList<Bookmark> favorites;
    QList<Bookmark> opened;
    for (const Bookmark& bookmark : bookmarks) {
        if (bookmark.isFavorite)
            favorites.append(bookmark);
        else if (bookmark.openCount > 0)
            opened.append(bookmark);
    }
    // Favorites come first and opened ones fill what is left: 3 favorites and 10 opened give 3 + 5
    // rows, while 9 favorites give 8 rows and no opened ones.
    QList<Bookmark> list = favorites.mid(0, maximumRows);
    if (list.size() < maximumRows)
        list += byOpens(std::move(opened)).mid(0, maximumRows - list.size());
    if (!list.isEmpty())
        return {QStringLiteral("Favorites & frequent"), list};
    return {QStringLiteral("Newest"), LibraryStore::recent(bookmarks, maximumRows, now).mid(0, maximumRows)};
}

QList<Bookmark> QuickSearchModel::quickOpenSuggestions(const QList<Bookmark>& bookmarks, const QDateTime& now)
{
    QList<Bookmark> opened;
    for (const Bookmark& bookmark : bookmarks)
        if (bookmark.openCount > 0)
            opened.append(bookmark);
    if (opened.isEmpty())
        return LibraryStore::recent(bookmarks, maximumRows, now).mid(0, maximumRows);
    return byOpens(std::move(opened)).mid(0, maximumRows);
}

void QuickSearchModel::setPaused(bool paused)
{
    m_paused = paused;
    // However many changes arrived during the pause, one refresh catches up with them; with none,
    // the rows stay as they are.
    if (!paused && m_stale)
        refresh();
}

void QuickSearchModel::refresh()
{
    if (m_paused) {
        m_stale = true;
        return;
    }
    m_stale = false;
    m_results.clear();
    m_suggestionsTitle.clear();
    if (m_store) {
        const QList<Bookmark>& bookmarks = m_store->bookmarks();
        const QString text = trimmed(m_query);
        if (!text.isEmpty()) {
            // Positions into the library: only the eight rows shown are copied out.
            const QList<qsizetype> ranked = SearchRanker::rankedPositions(
                bookmarks, text, m_store->categories(), m_store->searchRecords());
            for (qsizetype i = 0; i < std::min<qsizetype>(ranked.size(), maximumRows); ++i)
                m_results.append(bookmarks.at(ranked.at(i)));
        } else if (m_flavor == Flavor::tray) {
            // A query of spaces alone also lands here, because its trimmed text is empty. It gets
            // the suggestions but no heading, since the heading depends on the untrimmed query.
            Suggestions suggestions = traySuggestions(bookmarks, m_store->clock().now());
            m_results = std::move(suggestions.bookmarks);
            if (m_query.isEmpty() && !m_results.isEmpty())
                m_suggestionsTitle = suggestions.title;
        } else {
            m_results = quickOpenSuggestions(bookmarks, m_store->clock().now());
        }
    }
    // The library may have shrunk under the highlight: it stays on a row that is shown.
    m_highlighted = std::clamp(m_highlighted, 0, std::max(0, static_cast<int>(m_results.size()) - 1));
    emit changed();
}

QString QuickSearchModel::emptyText() const
{
    if (m_flavor == Flavor::tray && m_query.isEmpty())
        return QStringLiteral("Star bookmarks to pin them here.");
    return QStringLiteral("No matches");
}

bool QuickSearchModel::showsEmptyLibrary() const
{
    return m_flavor == Flavor::tray && (!m_store || m_store->bookmarks().isEmpty());
}

bool QuickSearchModel::press(Key key)
{
    switch (key) {
    case Key::down:
        // With 8 rows, Down on row 7 gives min(8, 7) and stays. With no rows the inner max turns
        // -1 into 0, so the highlight is never negative.
        m_highlighted = std::min(m_highlighted + 1, std::max(static_cast<int>(m_results.size()) - 1, 0));
        emit changed();
        return true;
    case Key::up:
        m_highlighted = std::max(m_highlighted - 1, 0);
        emit changed();
        return true;
    case Key::enter:
        openRow(m_highlighted);
        return true;
    case Key::escape:
        // Clearing goes through setQuery(), so the suggestions return and listeners hear of the
        // change. A query of spaces still counts as something to clear.
        if (m_flavor == Flavor::tray && !m_query.isEmpty())
            setQuery(QString());
        else
            emit dismissRequested();
        return true;
    }
    return false;
}

void QuickSearchModel::hover(int row)
{
    // The row already highlighted is skipped, so a pointer moving within one row causes no further
    // updates.
    if (row < 0 || row >= m_results.size() || row == m_highlighted)
        return;
    m_highlighted = row;
    emit changed();
}

void QuickSearchModel::click(int row)
{
    openRow(row);
}

void QuickSearchModel::openRow(int row)
{
    // Nothing under the highlight (an empty list): nothing opens and the window stays.
    if (row < 0 || row >= m_results.size() || !m_store)
        return;
    const Bookmark bookmark = m_results.at(row); // opening changes the library, and so the rows
    m_store->open(bookmark);
    emit dismissRequested();
}
