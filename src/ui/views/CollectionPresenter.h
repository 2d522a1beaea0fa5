#pragma once

#include "models/Bookmark.h"
#include "models/BookmarkCategory.h"
#include "store/SidebarItem.h"

#include <QColor>
#include <QLocale>
#include <QString>

#include <functional>
#include <optional>

class LibraryStore;

// What the content pane says and how its keys and cards behave, apart from any widget.
namespace CollectionPresenter {

struct Header {
    QString title;
    QString symbol;
    QColor color;
    std::optional<QString> summary;
    friend bool operator==(const Header&, const Header&) = default;
};
// The header of a sidebar item (none counts as All Bookmarks).
Header header(const std::optional<SidebarItem>& selection, const QList<BookmarkCategory>& categories);

// "1 bookmark", "1,234 bookmarks" (grouped in the locale).
QString countText(qsizetype count, const QLocale& locale = QLocale());
// The header's count line: the count text, then " · " and the summary when there is one.
QString countLine(qsizetype count, const std::optional<QString>& summary, const QLocale& locale = QLocale());
// Linux title bars have no subtitle: "Title — N bookmarks".
QString windowTitle(const Header& header, qsizetype count, const QLocale& locale = QLocale());

// Grid columns for the width inside the margins: max(1, ⌊(width + 14) / 224⌋).
int columns(int width);

struct EmptyState {
    QString label;
    QString symbol;
    QString description;
    friend bool operator==(const EmptyState&, const EmptyState&) = default;
};
EmptyState emptyState(bool searching, const QString& title);

// Which bar floats over the top edge.
enum class Overlay { none, selectionBar, brokenLinksBar };
Overlay overlay(bool anythingSelected, const std::optional<SidebarItem>& selection, qsizetype visibleCount);

// --- The grid's keys ---
enum class Key { up, down, left, right, ret, space };
struct KeyOutcome {
    enum class Kind { ignored, open, toggleFavorite, focus };
    Kind kind = Kind::ignored;
    qsizetype index = 0;
    friend bool operator==(const KeyOutcome&, const KeyOutcome&) = default;
};
// n visible cards, the focused position (none when nothing in the list is focused).
KeyOutcome handleKey(Key key, qsizetype n, std::optional<qsizetype> focus, int columns);

// Where the keyboard focus goes when bookmarks leave a list of n (deleted, or moved out of the
// section): the position, in the list as it was, of the first one after the first that left, else
// of the last one before it; none when none left or none stays. `stays(i)`: whether the i-th stays.
std::optional<qsizetype> focusAfterRemoval(qsizetype n, const std::function<bool(qsizetype)>& stays);

// --- What a click on a card does ---
enum class ClickAction { extendSelection, toggleSelection, open };
ClickAction click(bool shift, bool command, bool anythingSelected);

// --- How a card looks ---
struct CardLook {
    // A selected card with the keyboard focus keeps the selection's look and adds the focus ring.
    enum class Overlay { none, focusRing, selected, selectedFocusRing };
    QColor tint; // surface tint, with its opacity
    Overlay overlay = Overlay::none;
    bool showsStar = false;
    bool starFilled = false;
    QString siteText;
    bool siteInRed = false;
    QString siteHelp;                   // the host as read (Bookmark::readableHost())
    std::optional<QString> brokenBadge; // the reason shown as the badge's help
    std::optional<BookmarkCategory> chip;
    QColor baseColor;
    QStringList chipTags; // at most the first two
    qsizetype moreTags = 0;
    QString tagsHelp;
    QString accessibleLabel;
    bool selected() const { return overlay == Overlay::selected || overlay == Overlay::selectedFocusRing; }
    friend bool operator==(const CardLook&, const CardLook&) = default;
};
// What a screen reader says of a card: "Title, host", then ", tagged " and the tags when it has any.
QString cardAccessibleLabel(const Bookmark& bookmark);
// The card's hint. It names the key that selects on this platform: Command on macOS, Ctrl elsewhere.
QString cardAccessibleHint();

// `category`: the category to show (none in a category section or without one).
CardLook cardLook(const Bookmark& bookmark, const std::optional<BookmarkCategory>& category, bool selected,
                  bool focused, bool hovering, bool brokenSection, const QColor& accent);
// The part of cardLook() its surface is drawn from: base colour, tint and overlay.
CardLook cardSurface(const Bookmark& bookmark, const std::optional<BookmarkCategory>& category, bool selected,
                     bool focused, bool hovering, const QColor& accent);

} // namespace CollectionPresenter
