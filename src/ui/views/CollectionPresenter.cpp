/*
 * Works out what the content pane shows and how it reacts, as plain values computed from the
 * arguments, without keeping state or touching a widget. The header, its count line and the window
 * title build on one another, with countText() giving the number in both lines. Keys, clicks and
 * removals are answered with an outcome or a position that the caller has to carry out. A card's
 * look is made in two steps: cardSurface() picks colours and overlay, and cardLook() adds the
 * words, star, chips and badge.
 */
#include "ui/views/CollectionPresenter.h"

#include "ui/app/CommandKeys.h"
#include "ui/theme/BoundedText.h"
#include "ui/theme/Look.h"
#include "ui/theme/Palette.h"

namespace CollectionPresenter {

Header header(const std::optional<SidebarItem>& selection, const QList<BookmarkCategory>& categories)
{
    const SidebarItem item = selection.value_or(SidebarItem::all());
    switch (item.kind()) {
    case SidebarItem::Kind::category: {
        for (const BookmarkCategory& category : categories) {
            // An empty summary becomes nullopt, so countLine() adds no separator with nothing
            // after it. If no category has the id, the generic header after the loop is used.
            if (category.id == item.categoryID()) {
                return {category.name, category.symbol, Palette::color(category.colorIndex),
                        category.summary.isEmpty() ? std::nullopt : std::optional<QString>(category.summary)};
            }
        }
        return {QStringLiteral("Category"), QStringLiteral("folder"), Palette::accent(), std::nullopt};
    }
    case SidebarItem::Kind::source: {
        // Relies on an item of this kind having a sourceKind(), which is dereferenced here.
        const QString name = item.sourceKind()->displayName();
        return {name, item.sourceKind()->symbol(), Palette::accent(),
                QStringLiteral("Everything imported from ") + name + QStringLiteral(".")};
    }
    case SidebarItem::Kind::tag: {
        const QString tag = BoundedText::cut(item.tagText()); // twice in a sentence that wraps
        return {QStringLiteral("#") + tag, QStringLiteral("tag"), Palette::accent(),
                QStringLiteral("Bookmarks you tagged #") + tag + QStringLiteral(". Search with #") + tag +
                    QStringLiteral(" to find them from anywhere.")};
    }
    case SidebarItem::Kind::all:
        return {QStringLiteral("All Bookmarks"), QStringLiteral("square.grid.2x2"), Palette::accent(),
                std::nullopt};
    case SidebarItem::Kind::favorites:
        return {QStringLiteral("Favorites"), QStringLiteral("star"), Palette::yellow(),
                QStringLiteral("Star bookmarks to keep them here.")};
    case SidebarItem::Kind::recent:
        // The 50 and the 30 days are fixed words here, so a change to the rule that picks recent
        // bookmarks must be repeated in this text.
        return {QStringLiteral("Recent"), QStringLiteral("clock"), Palette::teal(),
                QStringLiteral("Your 50 newest bookmarks, plus anything you opened in the last 30 days.")};
    case SidebarItem::Kind::unsorted:
        return {QStringLiteral("Unsorted"), QStringLiteral("tray"), Palette::gray(),
                QStringLiteral("Waiting for a home. Re-organize or drag them onto a category.")};
    case SidebarItem::Kind::broken:
        return {QStringLiteral("Broken Links"), QStringLiteral("exclamationmark.triangle"), Palette::red(),
                QStringLiteral(
                    "These pages are gone: the site answered \"not found\" or no longer exists. Select "
                    "and delete them, or keep any you still want.")};
    }
    return {};
}

QString countText(qsizetype count, const QLocale& locale)
{
    // Only exactly 1 takes the singular, so an empty list reads "0 bookmarks".
    return locale.toString(qint64(count)) +
           (count == 1 ? QStringLiteral(" bookmark") : QStringLiteral(" bookmarks"));
}

QString countLine(qsizetype count, const std::optional<QString>& summary, const QLocale& locale)
{
    QString line = countText(count, locale);
    if (summary)
        line += QStringLiteral(" · ") + *summary;
    return line;
}

QString windowTitle(const Header& header, qsizetype count, const QLocale& locale)
{
    // The title is cut before the count is joined on, so a very long title can't push the count
    // out.
    return BoundedText::cut(header.title) + QStringLiteral(" — ") + countText(count, locale);
}

int columns(int width)
{
    // The 14 is added because the last column needs no gap after it: n columns fit from a width of
    // 224n - 14. A width of 434 gives 448 / 224 = 2, while 433 gives 1. Narrower widths still give
    // one column.
    return std::max(1, (width + 14) / 224);
}

EmptyState emptyState(bool searching, const QString& title)
{
    // While searching, the title plays no part in the message.
    if (searching)
        return {QStringLiteral("No Matches"), QStringLiteral("magnifyingglass"),
                QStringLiteral("Try a site name, a word from the title, or a category.")};
    return {QStringLiteral("Nothing in ") + BoundedText::cut(title) + QStringLiteral(" Yet"),
            QStringLiteral("sparkles"),
            QStringLiteral("Bookmarks will show up here as you add and organize them.")};
}

Overlay overlay(bool anythingSelected, const std::optional<SidebarItem>& selection, qsizetype visibleCount)
{
    // A selection comes first, so selecting cards among the broken links replaces that section's
    // bar. Without a selection, that bar needs at least one visible card.
    if (anythingSelected)
        return Overlay::selectionBar;
    if (selection && selection->kind() == SidebarItem::Kind::broken && visibleCount > 0)
        return Overlay::brokenLinksBar;
    return Overlay::none;
}

KeyOutcome handleKey(Key key, qsizetype n, std::optional<qsizetype> focus, int columns)
{
    using Kind = KeyOutcome::Kind;
    if (n == 0)
        return {};
    // A position outside the list, such as one kept from a longer list, counts as no focus. Return
    // and space are then ignored, and an arrow starts again at the first card.
    if (focus && (*focus < 0 || *focus >= n))
        focus.reset();
    if (key == Key::ret || key == Key::space) {
        if (!focus)
            return {};
        return {key == Key::ret ? Kind::open : Kind::toggleFavorite, *focus};
    }
    // Without a focus, an arrow in any direction goes to the first card.
    if (!focus)
        return {Kind::focus, 0};
    const qsizetype i = *focus;
    qsizetype target = i;
    switch (key) {
    case Key::right:
        target = i + 1;
        break;
    case Key::left:
        target = i - 1;
        break;
    case Key::down:
        // Down stays put when no card lies directly below. With 7 cards in 3 columns, 3 moves to
        // 6, but 4 stays because 7 is past the end.
        target = i + columns < n ? i + columns : i;
        break;
    case Key::up:
        target = i - columns;
        break;
    default:
        break;
    }
    // Left and right step through the list and so cross from row to row, stopping at its ends. Up
    // from the first row gives a negative target and lands on card 0: in 3 columns, 1 - 3 = -2
    // becomes 0. The early return for n == 0 keeps the upper bound from falling below the lower.
    return {Kind::focus, std::clamp<qsizetype>(target, 0, n - 1)};
}

std::optional<qsizetype> focusAfterRemoval(qsizetype n, const std::function<bool(qsizetype)>& stays)
{
    // Finds the first card that leaves; the search for a new focus starts from there. If cards 1
    // and 2 of 5 leave, the result is 3; if 3 and 4 leave, it is 2.
    qsizetype first = 0;
    while (first < n && stays(first))
        ++first;
    if (first == n)
        return std::nullopt;
    for (qsizetype i = first + 1; i < n; ++i) {
        if (stays(i))
            return i;
    }
    for (qsizetype i = first - 1; i >= 0; --i) {
        if (stays(i))
            return i;
    }
    return std::nullopt;
}

ClickAction click(bool shift, bool command, bool anythingSelected)
{
    // Shift wins over command when both are held. A plain click opens a card only while nothing is
    // selected; otherwise it toggles the card.
    if (shift)
        return ClickAction::extendSelection;
    if (command)
        return ClickAction::toggleSelection;
    return anythingSelected ? ClickAction::toggleSelection : ClickAction::open;
}

CardLook cardLook(const Bookmark& bookmark, const std::optional<BookmarkCategory>& category, bool selected,
                  bool focused, bool hovering, bool brokenSection, const QColor& accent)
{
    CardLook look = cardSurface(bookmark, category, selected, focused, hovering, accent);
    const QString host = bookmark.readableHost();
    look.showsStar = hovering || bookmark.isFavorite;
    look.starFilled = bookmark.isFavorite;
    // The badge needs both a broken result and a reason; its text is that reason.
    const std::optional<QString> reason =
        bookmark.linkCheck && bookmark.linkCheck->broken ? bookmark.linkCheck->reason : std::nullopt;
    look.brokenBadge = reason;
    // Only the broken section shows the reason in place of the host, and it falls back to the host
    // when there is none. siteHelp keeps the host either way.
    look.siteText = brokenSection && bookmark.linkCheck && bookmark.linkCheck->reason
                        ? *bookmark.linkCheck->reason
                        : host;
    look.siteInRed = brokenSection;
    look.siteHelp = host;
    look.chip = category;
    const QStringList tags = bookmark.tags.value_or(QStringList());
    look.chipTags = tags.mid(0, 2);
    // Five tags give two chips and 3 more; one tag gives -1, raised to 0.
    look.moreTags = std::max<qsizetype>(0, tags.size() - 2);
    QStringList hashed;
    for (const QString& tag : tags)
        hashed.append(QStringLiteral("#") + BoundedText::cut(tag));
    // Cut again after joining, because many short tags can still add up to a long text.
    look.tagsHelp = BoundedText::cut(hashed.join(QLatin1Char(' ')));
    look.accessibleLabel = cardAccessibleLabel(bookmark);
    return look;
}

CardLook cardSurface(const Bookmark& bookmark, const std::optional<BookmarkCategory>& category, bool selected,
                     bool focused, bool hovering, const QColor& accent)
{
    CardLook look;
    look.baseColor = category ? Palette::color(category->colorIndex) : Palette::hostColor(bookmark.host());
    // Selection decides the tint before hovering does, so a selected card looks the same under the
    // pointer. baseColor keeps the category's or host's colour even then.
    if (selected)
        look.tint = Palette::withAlpha(accent, Look::cardTintSelected);
    else
        look.tint = Palette::withAlpha(look.baseColor, hovering ? Look::cardTintHovered : Look::cardTint);
    using Overlay = CardLook::Overlay;
    if (selected)
        look.overlay = focused ? Overlay::selectedFocusRing : Overlay::selected;
    else
        look.overlay = focused ? Overlay::focusRing : Overlay::none;
    return look;
}

QString cardAccessibleLabel(const Bookmark& bookmark)
{
    // Title and host are cut separately, so a long title doesn't swallow the host.
    QString label = BoundedText::cut(bookmark.displayTitle()) + QStringLiteral(", ") +
                    BoundedText::cut(bookmark.readableHost());
    if (bookmark.tags && !bookmark.tags->isEmpty()) {
        QStringList tags;
        for (const QString& tag : *bookmark.tags)
            tags.append(BoundedText::cut(tag));
        label += QStringLiteral(", tagged ") + BoundedText::cut(tags.join(QStringLiteral(", ")));
    }
    return label;
}

QString cardAccessibleHint()
{
    // Ctrl is Command on macOS: "Ctrl+click" here, "⌘-click" there.
    return QStringLiteral("Opens in your browser. ") + CommandKeys::click(Qt::ControlModifier) +
           QStringLiteral(" to select.");
}

} // namespace CollectionPresenter
