/*
 * Answers assistive technology about painted cards, which have no widgets of their own. Queries
 * for a card, whether by index, by point or by focus, end in one lookup by row, which makes the
 * card's interface on first request, registers it with QAccessible and keeps its id. A card holds
 * little more than a view and a row, and reads its text, rectangle and state from the model, view
 * and store when asked. Its actions go back through that view and store. A model reset deletes the
 * cards made so far, since a row number has meaning only within one list.
 */
#include "ui/views/BookmarkGridAccessible.h"

#include "store/LibraryStore.h"
#include "ui/theme/Accessibility.h"
#include "ui/views/BookmarkGridModel.h"
#include "ui/views/BookmarkGridView.h"
#include "ui/views/CardPainter.h"
#include "ui/views/CollectionHeader.h"

namespace {

// One card: a button (selected while selected) named by its title, host and tags, described as a
// favourite when it is one. Its star, while drawn, is a button of its own.
class CardAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    CardAccessible(BookmarkGridView* view, QAccessibleInterface* grid, int row)
        : m_view(view), m_grid(grid), m_row(row)
    {
    }

    // Row 9 is valid while the model has 10 rows and invalid once it has 9; a destroyed view makes
    // every row invalid.
    bool isValid() const override { return m_view && m_row < m_view->gridModel().rowCount(); }
    // A card is painted, with no QObject behind it, so the grid recognises it by its registered id
    // instead.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return m_grid; }
    int childCount() const override { return isValid() && m_view->look(m_row).showsStar ? 1 : 0; }
    QAccessibleInterface* child(int index) const override
    {
        if (index != 0 || childCount() == 0)
            return nullptr;
        return m_star.button(m_view, const_cast<CardAccessible*>(this), [this] { return starHooks(); });
    }
    int indexOfChild(const QAccessibleInterface* child) const override { return m_star.indexOf(child); }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        return PaintedButtonSlot::hit(child(0), x, y);
    }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        const QModelIndex index = m_view->gridModel().index(m_row);
        switch (t) {
        case QAccessible::Name:
            return index.data(Qt::AccessibleTextRole).toString();
        case QAccessible::Description: {
            // The star shows only on favourites and under the pointer: the card says it always.
            const QString hint = index.data(Qt::AccessibleDescriptionRole).toString();
            return m_view->gridModel().bookmark(m_row).isFavorite ? QStringLiteral("Favorite. ") + hint
                                                                  : hint;
        }
        case QAccessible::Help:
            return index.data(Qt::ToolTipRole).toString();
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        return isValid() ? Accessibility::onScreen(m_view->viewport(), m_view->cardRect(m_row)) : QRect();
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        const QUuid id = m_view->gridModel().bookmark(m_row).id;
        const LibraryStore& store = m_view->store();
        state.focusable = true;
        state.selectable = true;
        state.selected = store.selectedBookmarks().contains(id);
        // The store can name a focused card while the keys go to another widget, so the grid must
        // hold Qt focus too; an unset focus equals no id.
        state.focused = m_view->hasFocus() && store.keyboardFocus() == id;
        state.invisible = !m_view->isVisible();
        state.offscreen = !m_view->viewport()->rect().intersects(m_view->cardRect(m_row));
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast comes before the conversion to void*: the action interface is a second base
        // with its own address inside the object, and a bare this would hand out the wrong one.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    // Press is a plain click; toggling selects or deselects, as a click with Ctrl held does.
    QStringList actionNames() const override { return {pressAction(), toggleAction(), setFocusAction()}; }
    void doAction(const QString& action) override
    {
        if (!isValid())
            return;
        // What an action changes may delete this interface (a new list drops every card): only
        // locals are used from here on.
        BookmarkGridView* view = m_view;
        const int row = m_row;
        const QUuid id = view->gridModel().bookmark(row).id;
        if (action == pressAction()) {
            view->clickCard(row, Qt::NoModifier);
        } else if (action == toggleAction()) {
            view->store().toggleSelection(id);
        } else if (action == setFocusAction()) {
            view->setFocus(Qt::OtherFocusReason);
            view->scrollToRow(row);
            view->store().setKeyboardFocus(id);
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // The hooks hold copies of the view pointer and the row, not this card, so they do not depend
    // on the card staying alive. Only present checks that the row exists; the others read it
    // directly and rely on present being true when they are called.
    PaintedButtonAccessible::Hooks starHooks() const
    {
        QPointer<BookmarkGridView> view = m_view;
        const int row = m_row;
        const auto valid = [view, row] { return view && row < view->gridModel().rowCount(); };
        PaintedButtonAccessible::Hooks hooks;
        hooks.present = [view, row, valid] { return valid() && view->look(row).showsStar; };
        hooks.name = [view, row] {
            return view->gridModel().bookmark(row).isFavorite ? QStringLiteral("Remove from Favorites")
                                                              : QStringLiteral("Add to Favorites");
        };
        hooks.screenRect = [view, row] {
            const auto geometry =
                CardPainter::geometry(view->cardRect(row), view->gridModel().bookmark(row), view->look(row));
            // toAlignedRect rounds outward: a star spanning 10.4 to 26.2 across is reported as 10
            // to 27, so no part of it is left out.
            return Accessibility::onScreen(view->viewport(), geometry.star.toAlignedRect());
        };
        hooks.press = [view, row] { view->store().toggleFavorite(view->gridModel().bookmark(row).id); };
        return hooks;
    }

    QPointer<BookmarkGridView> m_view;
    QAccessibleInterface* m_grid;
    int m_row;
    PaintedButtonSlot m_star;
};

} // namespace

BookmarkGridAccessible::BookmarkGridAccessible(BookmarkGridView* view)
    : QAccessibleWidget(view, QAccessible::List)
{
    // The connection's context is the view, because this interface is no QObject. It would end by
    // itself only with the view, so the handle is kept to end it sooner.
    m_reset = QObject::connect(&view->gridModel(), &QAbstractItemModel::modelReset, view,
                               [this] { forgetCards(); });
}

BookmarkGridAccessible::~BookmarkGridAccessible()
{
    // Cut first: a reset arriving after this object is gone would run the lambda on a dangling
    // pointer.
    QObject::disconnect(m_reset);
    forgetCards();
}

QAccessibleInterface* BookmarkGridAccessible::create(QObject* object)
{
    auto* view = qobject_cast<BookmarkGridView*>(object);
    return view ? new BookmarkGridAccessible(view) : nullptr;
}

BookmarkGridView* BookmarkGridAccessible::view() const
{
    return static_cast<BookmarkGridView*>(widget());
}

void BookmarkGridAccessible::forgetCards()
{
    // Rows now name other bookmarks: cards made for the old list must not answer for the new one.
    const auto ids = m_cards.values();
    // The map is emptied before the interfaces are deleted, so a lookup made during deletion
    // cannot find an id that is going away.
    m_cards.clear();
    for (const QAccessible::Id id : ids)
        QAccessible::deleteAccessibleInterface(id);
}

int BookmarkGridAccessible::childCount() const
{
    return 1 + view()->gridModel().rowCount();
}

// Registering hands the interface to QAccessible's cache, which owns it until
// deleteAccessibleInterface; the map, mutable so that const queries can fill it, keeps just the
// id. A row outside the list gives null.
QAccessibleInterface* BookmarkGridAccessible::card(int row) const
{
    if (row < 0 || row >= view()->gridModel().rowCount())
        return nullptr;
    auto found = m_cards.constFind(row);
    if (found == m_cards.cend())
        found = m_cards.insert(row, QAccessible::registerAccessibleInterface(new CardAccessible(
                                        view(), const_cast<BookmarkGridAccessible*>(this), row)));
    return QAccessible::accessibleInterface(*found);
}

// With 3 cards there are 4 children: index 0 is the header, 1 to 3 are rows 0 to 2, and index 4
// asks for row 3 and gets null.
QAccessibleInterface* BookmarkGridAccessible::child(int index) const
{
    if (index == 0)
        return QAccessible::queryAccessibleInterface(view()->header());
    return card(index - 1);
}

int BookmarkGridAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    if (!child)
        return -1;
    if (child->object() == view()->header())
        return 0;
    // Searches only the cards made so far, by id: the one for row 4 is found at index 5. An
    // interface that is not in the map gives -1.
    const QAccessible::Id id = QAccessible::uniqueId(const_cast<QAccessibleInterface*>(child));
    for (auto it = m_cards.cbegin(); it != m_cards.cend(); ++it)
        if (it.value() == id)
            return childIndex(it.key());
    return -1;
}

QAccessibleInterface* BookmarkGridAccessible::childAt(int x, int y) const
{
    const QPoint point = view()->viewport()->mapFromGlobal(QPoint(x, y));
    if (view()->header()->geometry().contains(point))
        return child(0);
    const QModelIndex index = view()->indexAt(point);
    return index.isValid() ? card(index.row()) : nullptr;
}

// Also null when the focused bookmark is not in the current list, as when a search hides it: the
// row lookup then finds nothing.
QAccessibleInterface* BookmarkGridAccessible::focusChild() const
{
    if (!view()->hasFocus())
        return nullptr;
    const auto& focus = view()->store().keyboardFocus();
    const auto row = focus ? view()->gridModel().row(*focus) : std::nullopt;
    return row ? card(*row) : nullptr;
}
