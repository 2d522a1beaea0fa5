#pragma once

#include "ai/OrganizerTypes.h"
#include "models/Bookmark.h"
#include "models/BookmarkCategory.h"
#include "models/BrowserKind.h"
#include "store/SidebarItem.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <optional>

// What the library sidebar shows and what its menus and drops do, apart from any widget.
namespace SidebarPresenter {

enum class Tint { accent, yellow, teal, gray, red, palette };

// One row of the sidebar's first section; `item` is none for the link-check row.
struct LibraryRow {
    QString title;
    QString symbol;
    Tint tint = Tint::accent;
    std::optional<SidebarItem> item;
    qsizetype count = 0;
    friend bool operator==(const LibraryRow&, const LibraryRow&) = default;
};

qsizetype countOf(const QHash<SidebarItem, qsizetype>& counts, const SidebarItem& item);
// All Bookmarks, Favorites, Recent, then Unsorted, the link-check row or Broken Links as they apply.
QList<LibraryRow> libraryRows(const QHash<SidebarItem, qsizetype>& counts, bool hasCategories,
                              bool isCheckingLinks);
bool showsTags(const QStringList& tags);
bool showsBrowsers(const QList<BrowserKind>& sources);
QString tagTitle(const QString& tag);
QString countText(qsizetype count, const QLocale& locale = QLocale());

// What a drop of web addresses on a category or tag row does; none: refuse it.
struct Drop {
    QList<QUuid> ids; // library order, or the whole selection
    bool clearsSelection = false;
};
std::optional<Drop> resolveDrop(const QList<Bookmark>& bookmarks, const QList<QUrl>& urls,
                                const QSet<QUuid>& selected);

// The category context menu as built for one category.
struct CategoryMenu {
    QStringList colorLabels; // "Color 1" … "Color 12"
    int checkedColor = 0;
    QString openAllLabel; // "Open All n in Browser"
    qsizetype openCount = 0;
    bool openAllEnabled = false;
    bool copyEnabled = false;
    QList<BookmarkCategory> mergeTargets;
};
CategoryMenu categoryMenu(const BookmarkCategory& category, const QList<BookmarkCategory>& categories,
                          const QHash<SidebarItem, qsizetype>& counts);
inline constexpr qsizetype openAllConfirmationThreshold = 21;
bool opensAllWithConfirmation(qsizetype count);
QString confirmOpenAllMessage(qsizetype count, const QString& name);
QString confirmOpenAllButton(qsizetype count);
QList<Bookmark> bookmarksIn(const QList<Bookmark>& bookmarks, const QUuid& categoryID);
QList<Bookmark> bookmarksTagged(const QList<Bookmark>& bookmarks, const QString& tag);

// The organize status card.
struct EngineBadge {
    QString symbol;
    QString text;
    friend bool operator==(const EngineBadge&, const EngineBadge&) = default;
};
EngineBadge engineBadge(EnginePreference preference, bool modelAvailable);
struct StatusCard {
    EngineBadge badge;
    std::optional<QString> lastRun;   // "Organized yesterday"
    std::optional<QString> sortLabel; // "Sort 12 New"; none: no Sort button
    QString organizeLabel;            // "Organize" or "Re-organize…"
    bool organizeProminent = false;
    bool organizeEnabled = true;
};
StatusCard statusCard(EnginePreference preference, bool modelAvailable,
                      const std::optional<QDateTime>& lastOrganized, const QDateTime& now,
                      qsizetype unsortedCount, bool hasCategories, bool isOrganizing,
                      const QLocale& locale = QLocale());
// The question asked before re-organizing a library that has categories. How long it takes is said
// only of the language model (about 1.5 bookmarks a second); the rule sorter needs no warning.
struct ReorganizeQuestion {
    QString message;
    QString details;
};
ReorganizeQuestion reorganizeQuestion(const QList<Bookmark>& bookmarks, bool byLanguageModel,
                                      const QLocale& locale = QLocale());
QString linkCheckProgressText(qint64 done, qint64 total, const QLocale& locale = QLocale());

// A date relative to now in words: "today", "yesterday", "3 days ago", "in 2 hours", …
QString relativeDate(const QDateTime& date, const QDateTime& now);

// The category sheets.
// Trims spaces and tabs only, not newlines.
QString trimHorizontal(const QString& text);
bool canConfirm(const QString& name);
// The category the edit sheet saves: the old symbol stays when the typed one is not valid.
BookmarkCategory editedCategory(const BookmarkCategory& original, const QString& name, const QString& symbol,
                                const QString& summary,
                                const std::function<bool(const QString&)>& validSymbol);
// What the edit sheet says under a symbol name that Save would not take (so the old symbol stays
// in sight); none for a valid name.
std::optional<QString> unknownSymbolNote(const QString& symbol,
                                         const std::function<bool(const QString&)>& validSymbol);

} // namespace SidebarPresenter
