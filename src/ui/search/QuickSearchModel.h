#pragma once

#include "models/Bookmark.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class LibraryStore;

// The search, rows and keys shared by the Quick Open palette and the tray search: a query, the at
// most eight bookmarks it finds (or the suggestions for an empty query) and the highlighted row.
// The two differ only in their suggestions and in what Escape does.
class QuickSearchModel : public QObject {
    Q_OBJECT
public:
    enum class Flavor { quickOpen, tray };
    static constexpr qsizetype maximumRows = 8;

    QuickSearchModel(LibraryStore& store, Flavor flavor, QObject* parent = nullptr);

    Flavor flavor() const { return m_flavor; }
    const QString& query() const { return m_query; }
    // Every change of the query highlights the first row again.
    void setQuery(const QString& query);

    // The rows shown: ranked matches of the trimmed query, or the suggestions when it is empty.
    const QList<Bookmark>& results() const { return m_results; }
    // The tray's heading above suggestions ("Favorites & frequent", "Newest"); empty otherwise,
    // and empty when the query is not exactly empty.
    const QString& suggestionsTitle() const { return m_suggestionsTitle; }
    // The line shown instead of rows: "No matches", or the tray's "Star bookmarks to pin them here."
    QString emptyText() const;
    // Whether the tray shows its empty-library state.
    bool showsEmptyLibrary() const;
    int highlighted() const { return m_highlighted; }

    enum class Key { up, down, enter, escape };
    // What a key does in the search field; false when the key is not the model's (it goes on to the
    // field). Up and Down stop at the ends; Return opens the highlighted row; Escape dismisses Quick
    // Open, and in the tray clears a query first and dismisses an empty one.
    bool press(Key key);
    // The pointer entered a row.
    void hover(int row);
    // A click on a row: opens that row, whatever is highlighted.
    void click(int row);

    // Reads the library again (its changes call this): the rows follow, the highlight stays on a row.
    void refresh();

    // Trims spaces and tabs (and the other space separators), not line breaks.
    static QString trimmed(const QString& query);
    // The empty-query rows: the tray's (favourites in library order, then the other opened ones,
    // else the newest) with their heading; Quick Open's (opened ones only, else the newest).
    struct Suggestions {
        QString title;
        QList<Bookmark> bookmarks;
    };
    static Suggestions traySuggestions(const QList<Bookmark>& bookmarks, const QDateTime& now);
    static QList<Bookmark> quickOpenSuggestions(const QList<Bookmark>& bookmarks, const QDateTime& now);
    // The opened bookmarks most opened first, then the most recently opened; equals keep library order.
    static QList<Bookmark> byOpens(QList<Bookmark> opened);

signals:
    // Rows, heading or highlight changed.
    void changed();
    // The palette or the popup should close (Escape, or after opening a bookmark).
    void dismissRequested();

private:
    void openRow(int row);

    QPointer<LibraryStore> m_store;
    Flavor m_flavor;
    QString m_query;
    QList<Bookmark> m_results;
    QString m_suggestionsTitle;
    int m_highlighted = 0;
};
