/*
 * Builds the sidebar: a tree of rows with the organize card below it, and two real widgets, the
 * "+" button and the link-check row, laid over rows of the tree. Changes in the store rebuild the
 * rows or move the selection, and a row the person picks goes back to the store as its selection.
 * m_rebuilding is raised while the code itself changes the tree, so the handlers do not write
 * those changes back. The tree reports each layout and scroll, upon which the overlaid widgets are
 * placed anew. Context menus take their contents from SidebarPresenter and act on the store.
 */
#include "ui/library/SidebarView.h"

#include "platform/core/Settings.h"
#include "platform/gui/DialogPrompter.h"
#include "platform/gui/SymbolFont.h"
#include "store/LibraryStore.h"
#include "ui/app/FileActions.h"
#include "ui/library/CategorySheets.h"
#include "ui/library/OrganizeStatusCard.h"
#include "ui/library/SidebarModel.h"
#include "ui/library/SidebarPresenter.h"
#include "ui/library/SidebarRowDelegate.h"
#include "ui/theme/Accessibility.h"
#include "ui/theme/BoundedText.h"
#include "ui/theme/Focus.h"
#include "ui/theme/Look.h"
#include "ui/theme/Palette.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

using namespace SidebarPresenter;
using Kind = SidebarModel::RowKind;

namespace {

// The tree; headers are not selectable and the Tags header opens and closes with a click. It tells
// when rows may have moved, so the Categories header's "+" button can follow its row.
class SidebarTree : public QTreeView {
public:
    using QTreeView::QTreeView;
    // Tested before each call, as the tree may lay itself out before the sidebar has set it.
    // menuRequested is called untested and has to be set before the tree receives events.
    std::function<void()> rowsMoved;
    // The menu of a row, to open at a point of the screen.
    std::function<void(const QModelIndex&, const QPoint&)> menuRequested;

protected:
    // A click's menu is the clicked row's, at the pointer; the keys' (Menu, Shift+F10) the current
    // row's, at the row.
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        if (event->reason() != QContextMenuEvent::Keyboard) {
            menuRequested(indexAt(event->pos()), event->globalPos());
            return;
        }
        const QModelIndex current = currentIndex();
        // The row is brought into view before its rectangle is read; otherwise the menu of a
        // current row that was scrolled away would open outside the list.
        scrollTo(current);
        menuRequested(current, viewport()->mapToGlobal(visualRect(current).center()));
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        const QModelIndex index = indexAt(event->position().toPoint());
        // A press on a header does not reach the base class, so neither the selection nor the
        // current row changes. setExpanded emits expanded or collapsed, and through these the
        // sidebar stores the Tags state.
        if (Kind(index.data(SidebarModel::KindRole).toInt()) == Kind::header) {
            if (index.data(SidebarModel::HeaderKeyRole).toString() == QLatin1String("tags"))
                setExpanded(index, !isExpanded(index));
            return; // headers are not selectable
        }
        QTreeView::mousePressEvent(event);
    }
    void updateGeometries() override
    {
        // The base class lays the rows out first, because the callback reads their positions.
        QTreeView::updateGeometries();
        if (rowsMoved)
            rowsMoved();
    }
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override
    {
        // Qt's tree tells assistive technology that the current row has the focus whenever it
        // changes, also while the focus is elsewhere: the rows are rebuilt and the current row set
        // again on every change of the library, and a screen reader would announce "All Bookmarks"
        // over whatever the person works in. Without the focus the row changes unannounced.
        if (hasFocus())
            QTreeView::currentChanged(current, previous);
        else
            QAbstractItemView::currentChanged(current, previous);
    }
    void scrollContentsBy(int dx, int dy) override
    {
        // Scrolls before reporting, so that visualRect already gives the new positions to whoever
        // places widgets over the rows.
        QTreeView::scrollContentsBy(dx, dy);
        if (rowsMoved)
            rowsMoved();
    }
};

// The Categories header's "+": a bare symbol, ringed while it has the keyboard focus.
class NewCategoryButton : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The button is painted first, so the ring lies on top of it.
        QToolButton::paintEvent(event);
        if (hasFocus()) {
            QPainter painter(this);
            Focus::drawRing(painter, Look::roundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 5), palette());
        }
    }
};

// The sidebar to assistive technology: its widgets, and right after the list the link-check row,
// a widget standing in the list's row that the list's own interface does not list.
class SidebarAccessible : public QAccessibleWidget {
public:
    explicit SidebarAccessible(SidebarView* view) : QAccessibleWidget(view) {}
    // The cast is unchecked: the factory may be registered only for the class name of SidebarView,
    // as the constructor does.
    static QAccessibleInterface* create(QObject* object)
    {
        return new SidebarAccessible(static_cast<SidebarView*>(object));
    }

    // The link-check row is a child of the tree's viewport, so the base class does not count it;
    // it adds one while it exists.
    int childCount() const override { return QAccessibleWidget::childCount() + (linkCheck() ? 1 : 0); }
    // Children up to the list keep their index, the link-check row comes next and the rest move up
    // by one. If the list is child 0, the row is child 1, and index 2 asks the base class for its
    // child 1.
    QAccessibleInterface* child(int index) const override
    {
        QWidget* row = linkCheck();
        if (!row || index <= listIndex())
            return QAccessibleWidget::child(index);
        return index == listIndex() + 1 ? QAccessible::queryAccessibleInterface(row)
                                        : QAccessibleWidget::child(index - 1);
    }
    // The inverse of child(), to be changed only together with it: with the list at 0, the base
    // class's child 1 is reported as 2. An unknown child stays at -1, which is not above the
    // list's index.
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        QWidget* row = linkCheck();
        if (row && child && child->object() == row)
            return listIndex() + 1;
        const int index = QAccessibleWidget::indexOfChild(child);
        return row && index > listIndex() ? index + 1 : index;
    }

private:
    SidebarView* view() const { return static_cast<SidebarView*>(widget()); }
    int listIndex() const
    {
        // Asks the base class by name. The override above calls listIndex() itself, so going
        // through it would recurse without end.
        return QAccessibleWidget::indexOfChild(QAccessible::queryAccessibleInterface(view()->tree()));
    }
    QWidget* linkCheck() const { return view()->linkCheckRow(); }
};

// Blocks until the alert closes. Cancelling gives nullopt, which differs from an accepted empty
// text; the text is returned as typed.
std::optional<QString> askTagNameDialog(QWidget* parent, const QString& tag)
{
    RenameTagAlert alert(tag, parent);
    if (alert.exec() != QDialog::Accepted)
        return std::nullopt;
    return alert.field()->text();
}

} // namespace

// Defined here, where DialogPrompter is a complete type, as the unique_ptr holding it needs for
// its deletion.
SidebarView::~SidebarView() = default;

bool confirmOpenAll(qsizetype count, const QString& name, QWidget* parent)
{
    QMessageBox alert(parent);
    // The message contains a category's name. Left to detect the format itself, the box could
    // render markup in that name instead of showing it.
    alert.setTextFormat(Qt::PlainText);
    alert.setText(confirmOpenAllMessage(count, name));
    alert.setInformativeText(QStringLiteral("Each one opens in a new browser tab."));
    QPushButton* open = alert.addButton(confirmOpenAllButton(count), QMessageBox::AcceptRole);
    alert.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    alert.setDefaultButton(open);
    alert.exec();
    // Only the Open button counts as consent; Cancel and closing the box by Escape both return
    // false.
    return alert.clickedButton() == open;
}

// The order matters: the replaceable callbacks come first, then the widgets, then the connections,
// and the first rebuild last, as it uses all of them.
SidebarView::SidebarView(LibraryStore& store, QWidget* parent) : QWidget(parent), m_store(store)
{
    Accessibility::provide("SidebarView", &SidebarAccessible::create);
    // The leading "::" picks the free function. Without it the name would mean this member, and
    // the lambda would call itself.
    confirmOpenAll = [this](qsizetype count, const QString& name) {
        return ::confirmOpenAll(count, name, this);
    };
    // m_ownPrompter owns the default, while prompter is a plain pointer that may be set to another
    // one. That one stays its owner's to delete and must outlive its use here.
    m_ownPrompter = std::make_unique<DialogPrompter>(this);
    prompter = m_ownPrompter.get();
    askTagName = [this](const QString& tag) { return askTagNameDialog(this, tag); };
    presentEditSheet = [this](const BookmarkCategory& category) {
        // open() returns at once, so the sheet cannot live on the stack; it deletes itself when
        // closed.
        auto* sheet = new RenameCategorySheet(m_store, category, window());
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->open();
    };

    setMinimumWidth(210);
    setMaximumWidth(320);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_model = new SidebarModel(store, this);
    auto* tree = new SidebarTree(this);
    m_tree = tree;
    m_tree->setModel(m_model);
    m_tree->setAccessibleName(QStringLiteral("Sidebar"));
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(false);
    m_tree->setIndentation(0);
    m_tree->setFrameShape(QFrame::NoFrame);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setItemDelegate(new SidebarRowDelegate(&store.workspace(), m_tree));
    m_tree->setDragDropMode(QAbstractItemView::DragDrop);
    m_tree->setDefaultDropAction(Qt::MoveAction);
    m_tree->setDropIndicatorShown(true);
    m_tree->setMouseTracking(true);
    m_tree->viewport()->setAutoFillBackground(false);
    m_tree->setAutoFillBackground(false);
    layout->addWidget(m_tree, 1);
    // A real button over the painted header row, so keyboard and screen-reader users reach it too.
    m_newCategory = new NewCategoryButton(this);
    m_newCategory->setAutoRaise(true);
    m_newCategory->setFixedSize(20, 20);
    m_newCategory->setIconSize(QSize(16, 16));
    m_newCategory->setStyleSheet(
        QStringLiteral("QToolButton { border: none; padding: 0; background: transparent; }"));
    m_newCategory->setAccessibleName(QStringLiteral("New Category"));
    m_newCategory->setToolTip(QStringLiteral("New category"));
    m_newCategory->setIcon(Inks::icon(QStringLiteral("plus"), Ink::secondary(), 16));
    connect(m_newCategory, &QToolButton::clicked, this,
            [this] { m_store.setPresentedSheet(LibraryStore::PresentedSheet::newCategory); });
    // Set only after the model and the button exist, since placing the button uses both.
    tree->rowsMoved = [this] { placeNewCategoryButton(); };
    tree->menuRequested = [this](const QModelIndex& index, const QPoint& at) {
        // A null menu means the row has none and nothing opens. popup() does not wait, so the menu
        // deletes itself on closing.
        if (QMenu* menu = makeContextMenu(index)) {
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(at);
        }
    };
    // The prompter is looked up when the card asks to organize, so one set after construction is
    // used as well.
    m_card = new OrganizeStatusCard(
        store, [this] { FileActions::organize(m_store, *prompter); }, this);
    auto* cardHolder = new QVBoxLayout;
    cardHolder->setContentsMargins(10, 10, 10, 10);
    cardHolder->addWidget(m_card);
    layout->addLayout(cardHolder);

    // Connected after setModel, because setting a model gives the tree a new selection model and a
    // connection to the earlier one would stay silent.
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (m_rebuilding)
                    return;
                // A row without an item leaves the store's selection as it is.
                if (const auto item = m_model->itemAt(current))
                    m_store.setSelection(*item);
            });
    // Stores the Tags state when the person opens the section. The flag keeps out the expanding
    // that rebuild() does itself.
    connect(m_tree, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        if (!m_rebuilding && index.data(SidebarModel::HeaderKeyRole).toString() == QLatin1String("tags"))
            m_store.settings().setBoolean(tagsExpandedKey, true);
    });
    connect(m_tree, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        if (!m_rebuilding && index.data(SidebarModel::HeaderKeyRole).toString() == QLatin1String("tags"))
            m_store.settings().setBoolean(tagsExpandedKey, false);
    });
    // A starting or ending link check also changes which rows there are, so it rebuilds like an
    // edit does.
    for (auto signal : {&LibraryStore::bookmarksChanged, &LibraryStore::categoriesChanged,
                        &LibraryStore::isCheckingLinksChanged})
        connect(&store, signal, this, &SidebarView::rebuild);
    connect(&store, &LibraryStore::selectionChanged, this, &SidebarView::syncSelectionFromStore);
    // Progress goes to the model alone, without rebuilding the rows for each checked link.
    for (auto signal : {&LibraryStore::linkCheckDoneChanged, &LibraryStore::linkCheckTotalChanged})
        connect(&store, signal, m_model, &SidebarModel::showLinkCheckProgress);
    rebuild();
}

// Brings rows, open sections, link-check row, selection, scroll position and "+" button up to date
// with the store, in that order, since the later steps read what the earlier ones set.
void SidebarView::rebuild()
{
    m_rebuilding = true;
    // Counts change with every edit; the rows are rebuilt, and the list keeps its scroll position.
    const int scrolled = m_tree->verticalScrollBar()->value();
    m_model->rebuild();
    // Tags are open until the person has closed them once: a missing setting counts as true.
    const bool tagsExpanded = m_store.settings().boolean(tagsExpandedKey).value_or(true);
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QModelIndex index = m_model->index(row, 0);
        const Kind kind = Kind(index.data(SidebarModel::KindRole).toInt());
        // Opening is set again for each header after the model's rebuild. Only Tags can be closed;
        // the other headers are always opened.
        if (kind == Kind::header)
            m_tree->setExpanded(index,
                                index.data(SidebarModel::HeaderKeyRole).toString() != QLatin1String("tags") ||
                                    tagsExpanded);
    }
    // Lowered before syncSelectionFromStore(), which raises and lowers the same flag. It is a
    // plain boolean and does not nest.
    m_rebuilding = false;
    // The link-check row lasts as long as the check, over whichever row stands for it: rebuilt with
    // the rows at each step, its Stop button would lose the keyboard focus to the next control.
    const QModelIndex linkCheck = m_model->linkCheckRow();
    if (linkCheck.isValid() && !m_linkCheck) {
        // As a child of the viewport the row is clipped to the list. It is created once per check;
        // placeNewCategoryButton() moves it afterwards.
        m_linkCheck = new LinkCheckRow(m_store, m_tree->viewport());
        QWidget::setTabOrder(m_tree, m_linkCheck->findChild<QToolButton*>()); // Stop, after the list
        m_linkCheck->show();
    } else if (!linkCheck.isValid() && m_linkCheck) {
        // The check ended: with the focus on Stop, the focus stays in the list it was part of.
        if (m_linkCheck->isAncestorOf(QApplication::focusWidget()))
            m_tree->setFocus(Qt::OtherFocusReason);
        delete m_linkCheck;
    }
    syncSelectionFromStore();
    // Restored after the selection is set, because making a row current can scroll the list to it.
    m_tree->verticalScrollBar()->setValue(scrolled);
    placeNewCategoryButton();
}

LinkCheckRow* SidebarView::linkCheckRow() const
{
    return m_linkCheck;
}

// Places both overlaid widgets, the link-check row included. It runs after every layout, scroll,
// resize and rebuild, so it must stay cheap and must not cause a new layout of the tree.
void SidebarView::placeNewCategoryButton()
{
    if (m_linkCheck)
        m_linkCheck->setGeometry(m_tree->visualRect(m_model->linkCheckRow()));
    const QRect row = m_tree->visualRect(m_model->header(QStringLiteral("categories")));
    const QRect viewport = m_tree->viewport()->rect();
    // The inset is the one the row delegate applies before painting, and the two must stay equal.
    // For a row of 210 by 28 at the origin, the inset row ends at x 203, which puts the button at
    // x 179, y 4.
    const QRect plus = SidebarRowDelegate::plusRect(row.adjusted(6, 1, -6, -1));
    const QRect shown = plus & viewport;
    // Covers a row that is missing, for which visualRect is empty, and a button place scrolled
    // wholly out of the list.
    if (row.isEmpty() || shown.isEmpty()) {
        m_newCategory->hide();
        return;
    }
    // The button is a child of the sidebar, not of the viewport, so the viewport's coordinates are
    // converted.
    m_newCategory->move(m_tree->viewport()->mapTo(this, plus.topLeft()));
    // Cut where the row leaves the list, as the row itself is.
    if (shown == plus)
        m_newCategory->clearMask();
    else
        m_newCategory->setMask(QRegion(shown.translated(-plus.topLeft())));
    m_newCategory->show();
    // The tree is a sibling that fills the same area, so the button has to be on top to be seen
    // and clicked.
    m_newCategory->raise();
}

void SidebarView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeNewCategoryButton();
}

// Makes the tree follow the store. The flag keeps the handler of currentChanged from sending the
// selection back to the store.
void SidebarView::syncSelectionFromStore()
{
    m_rebuilding = true;
    // No selection in the store is shown as All Bookmarks. A selection that has no row only clears
    // the highlight; the store keeps it.
    const QModelIndex index = m_model->indexOf(m_store.selection().value_or(SidebarItem::all()));
    if (index.isValid())
        m_tree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    else
        m_tree->selectionModel()->clearSelection();
    m_rebuilding = false;
}

// Returns a new menu for a category or tag row and null for others. The sidebar is its parent, but
// the caller sees to its deletion on closing, or menus would pile up until the sidebar goes.
QMenu* SidebarView::makeContextMenu(const QModelIndex& index)
{
    const auto item = m_model->itemAt(index);
    if (!item)
        return nullptr;
    if (item->kind() == SidebarItem::Kind::category) {
        // The category is read from the store anew, and one no longer found there gets no menu.
        const auto category = m_store.category(item->categoryID());
        if (!category)
            return nullptr;
        auto* menu = new QMenu(this);
        fillCategoryMenu(*menu, *category);
        return menu;
    }
    if (item->kind() == SidebarItem::Kind::tag) {
        auto* menu = new QMenu(this);
        fillTagMenu(*menu, item->tagText());
        return menu;
    }
    return nullptr;
}

// The actions run after this function has returned, so they capture copies: both the reference
// passed in and the local model are gone by then.
void SidebarView::fillCategoryMenu(QMenu& menu, const BookmarkCategory& category)
{
    const CategoryMenu model = categoryMenu(category, m_store.categories(), m_store.allCounts());
    menu.addAction(QStringLiteral("Rename…"), this, [this, category] { presentEditSheet(category); });
    QMenu* colors = menu.addMenu(QStringLiteral("Color"));
    for (int i = 0; i < model.colorLabels.size(); ++i) {
        const QString symbol =
            i == model.checkedColor ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle.fill");
        colors->addAction(SymbolFont::icon(symbol, Palette::color(i)), model.colorLabels[i], this,
                          [this, category, i] {
                              // Only the colour differs from the category as it was when the menu
                              // was built, and the zero-based index of the loop is what gets
                              // stored.
                              BookmarkCategory changed = category;
                              changed.colorIndex = i;
                              m_store.updateCategory(changed);
                          });
    }
    const QUuid id = category.id;
    const QString name = category.name;
    // The count shown in the label is also the one the confirmation uses, so both name the same
    // number.
    const qsizetype count = model.openCount;
    QAction* openAll = menu.addAction(Inks::icon(QStringLiteral("arrow.up.right.square"), QPalette::Text),
                                      model.openAllLabel, this, [this, id, name, count] {
                                          // The question comes up only from the threshold on;
                                          // below it the bookmarks open straight away.
                                          if (opensAllWithConfirmation(count) && !confirmOpenAll(count, name))
                                              return;
                                          m_store.openAll(id);
                                      });
    openAll->setEnabled(model.openAllEnabled);
    // The bookmarks are gathered when the action runs, not when the menu is built, so the copied
    // list holds the category's contents at that moment.
    QAction* copy = menu.addAction(
        Inks::icon(QStringLiteral("doc.on.doc"), QPalette::Text), QStringLiteral("Copy as Markdown List"),
        this, [this, id, name] { m_store.copyAsMarkdown(bookmarksIn(m_store.bookmarks(), id), name); });
    copy->setEnabled(model.copyEnabled);
    QMenu* merge = menu.addMenu(QStringLiteral("Merge Into"));
    for (const BookmarkCategory& target : model.mergeTargets) {
        // Copied out of the loop, as target refers into the local model.
        const QUuid targetID = target.id;
        merge->addAction(SymbolFont::icon(target.symbol, Palette::color(target.colorIndex)),
                         BoundedText::menuText(target.name), this,
                         [this, id, targetID] { m_store.mergeCategory(id, targetID); });
    }
    menu.addSeparator();
    menu.addAction(QStringLiteral("Delete Category"), this, [this, id] { m_store.deleteCategory(id); });
}

void SidebarView::fillTagMenu(QMenu& menu, const QString& tag)
{
    menu.addAction(QStringLiteral("Rename Tag…"), this, [this, tag] { renameTag(tag); });
    menu.addAction(Inks::icon(QStringLiteral("doc.on.doc"), QPalette::Text),
                   QStringLiteral("Copy as Markdown List"), this, [this, tag] {
                       // The list is headed by the title as shown in the sidebar, "#qt" for the
                       // tag "qt", while the lookup uses the bare tag.
                       m_store.copyAsMarkdown(bookmarksTagged(m_store.bookmarks(), tag), tagTitle(tag));
                   });
    menu.addSeparator();
    menu.addAction(QStringLiteral("Remove Tag from All Bookmarks"), this,
                   [this, tag] { m_store.deleteTag(tag); });
}

void SidebarView::renameTag(const QString& tag)
{
    // Cancelling gives no name and leaves the tag alone. A given name is passed to the store as
    // typed, without trimming or a test for empty text here.
    if (const auto name = askTagName(tag))
        m_store.renameTag(tag, *name);
}
