/*
 * Owns one QAction for each command and keeps its title and enabled state in step with the store,
 * the keyboard focus and the clipboard. Store signals lead to refresh(), which updates all
 * actions; focus, text and clipboard changes lead to the cheaper refreshEditing(). A triggered
 * action goes to perform(), which checks the rules again and then calls the store, a file action,
 * a callback or the focused widget. The widget to edit is remembered in m_editTarget, because
 * opening a menu takes the focus away. install() places the actions in the menus and is separate
 * from their creation.
 */
#include "ui/app/LibraryCommands.h"

#include "store/LibraryStore.h"
#include "ui/app/FileActions.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

using CommandState::Command;
using CommandState::Menu;

namespace {

// On macOS these roles move an action to the application menu. NoRole keeps the others where they
// were put; the default role would let Qt move them by matching their titles.
QAction::MenuRole roleOf(Command command)
{
    switch (command) {
    case Command::quit:
        return QAction::QuitRole;
    case Command::settings:
        return QAction::PreferencesRole;
    case Command::about:
        return QAction::AboutRole;
    default:
        return QAction::NoRole;
    }
}

// The access keys of "Sort By": As &Imported, &Name, Ne&west First, &Most Opened, &Site.
QChar sortAccessKey(SortOrder order)
{
    switch (order) {
    case SortOrder::imported:
        return u'I';
    case SortOrder::name:
        return u'N';
    case SortOrder::newest:
        return u'W';
    case SortOrder::mostOpened:
        return u'M';
    case SortOrder::site:
        return u'S';
    }
    // Reached with a value outside the enum, and gives a null character.
    return {};
}

// The menu bar and its menus take keyboard focus while keys work them (Alt, F10, the arrows).
bool isMenu(const QWidget* widget)
{
    // The second test looks at the window, so a widget embedded in an open menu counts as well.
    // `widget` must not be null, as window() is called on it.
    return qobject_cast<const QMenuBar*>(widget) || qobject_cast<const QMenu*>(widget->window());
}

} // namespace

LibraryCommands::LibraryCommands(LibraryStore& store, FilePanels& panels, Prompter& prompter, Targets targets,
                                 QObject* parent)
    : QObject(parent), m_store(store), m_panels(panels), m_prompter(prompter), m_targets(std::move(targets))
{
    // The actions exist before the menu bar does. The title set here is the listed one; refresh()
    // at the end of the constructor replaces it with the current one.
    for (const CommandState::Entry& entry : CommandState::entries()) {
        auto* action = new QAction(entry.title, this);
        action->setShortcut(entry.shortcut);
        // The commands are the application's: their keys work in every window of it.
        action->setShortcutContext(Qt::ApplicationShortcut);
        action->setMenuRole(roleOf(entry.command));
        // The command is captured by value, since `entry` is a reference that ends with the loop.
        connect(action, &QAction::triggered, this, [this, command = entry.command] { perform(command); });
        m_actions.insert(entry.command, action);
    }
    // The signals need the same signature to share this list. Several may fire for one change;
    // refresh() works everything out anew, so repeats cost time but change nothing.
    for (auto signal : {&LibraryStore::bookmarksChanged, &LibraryStore::categoriesChanged,
                        &LibraryStore::isOrganizingChanged, &LibraryStore::previousArrangementChanged,
                        &LibraryStore::isCheckingLinksChanged, &LibraryStore::selectedBookmarksChanged,
                        &LibraryStore::keyboardFocusChanged, &LibraryStore::selectionChanged})
        connect(&store, signal, this, &LibraryCommands::refresh);
    // The editing group acts on what has focus, in whichever window, or on what had it before the
    // menu bar took it. The clipboard is read when it changes and as the Edit menu opens, never
    // while the window starts.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
        m_clipboard = EditTargets::readClipboard(m_store);
        refreshEditing();
    });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { follow(now); });
    // focusChanged reports changes alone, so a widget that already has focus is picked up here.
    follow(QApplication::focusWidget());
    // Comes after the loop and follow(), so that the actions exist and the edit target is known.
    refresh();
}

void LibraryCommands::follow(QWidget* focus)
{
    // Focus that left for a menu, or for another application, comes back to where it was: the
    // target stays.
    if (focus && !isMenu(focus) && focus != m_editTarget) {
        m_editTarget = focus;
        // The previous widget's connections go before the new ones are made, so that one widget at
        // a time causes refreshes. as_const keeps the loop from detaching the list.
        for (const QMetaObject::Connection& connection : std::as_const(m_focusWatch))
            disconnect(connection);
        m_focusWatch = EditTargets::watch(focus, this, [this] { refreshEditing(); });
        // Returning to the same field installs the filter again, but Qt keeps a single entry for
        // it, so an event is not filtered twice.
        if (qobject_cast<QLineEdit*>(focus))
            focus->installEventFilter(this); // see eventFilter(): its selection outlasts the menu bar's focus
    }
    // Runs even when the target stays, because editTarget() also depends on whether that widget is
    // visible now.
    refreshEditing();
}

QWidget* LibraryCommands::editTarget() const
{
    // A remembered widget that has been hidden, such as a field in a closed window, is no target,
    // so a command cannot change what is out of sight.
    return m_editTarget && m_editTarget->isVisible() ? m_editTarget.data() : nullptr;
}

CommandState::EditFocus LibraryCommands::editFocus() const
{
    return EditTargets::describe(editTarget(), m_clipboard);
}

void LibraryCommands::install(QMenuBar* bar, const QList<QAction*>& editActions)
{
    const std::pair<Menu, QString> menus[] = {{Menu::file, QStringLiteral("&File")},
                                              {Menu::edit, QStringLiteral("&Edit")},
                                              {Menu::view, QStringLiteral("&View")},
                                              {Menu::library, QStringLiteral("&Library")},
                                              {Menu::help, QStringLiteral("&Help")}};
    for (const auto& [which, title] : menus) {
        QMenu* menu = bar->addMenu(title);
        // Kept by its enum value; the connection after the loop looks up the Edit menu here.
        m_menus.insert(which, menu);
        // The given actions go in first, so the first entry's separator, if it asks for one,
        // divides them from the editing group.
        if (which == Menu::edit)
            menu->addActions(editActions);
        for (const CommandState::Entry& entry : CommandState::entries()) {
            if (entry.menu != which)
                continue;
            // A separator is left out at the top of a menu, where it would divide nothing.
            if (entry.separatorBefore && !menu->isEmpty())
                menu->addSeparator();
            // The very action that holds the shortcut goes into the menu, so both ways in reach
            // the same perform() and the same enabled state.
            menu->addAction(m_actions.value(entry.command));
        }
        if (which == Menu::view)
            addSortMenu(menu);
    }
    // The clipboard is read again as the menu opens: not every change of it is announced.
    connect(m_menus.value(Menu::edit), &QMenu::aboutToShow, this, [this] {
        m_clipboard = EditTargets::readClipboard(m_store);
        refreshEditing();
    });
}

void LibraryCommands::addSortMenu(QMenu* view)
{
    QMenu* sort = view->addMenu(QStringLiteral("&Sort By"));
    // An action group is exclusive by default: checking one order unchecks the others.
    auto* group = new QActionGroup(sort);
    for (SortOrder order : allSortOrders()) {
        QAction* action = sort->addAction(CommandState::withAccessKey(title(order), sortAccessKey(order)));
        action->setCheckable(true);
        group->addAction(action);
        // The click changes the store; the check mark then follows from sortOrderChanged, so an
        // order set elsewhere shows here too.
        connect(action, &QAction::triggered, this, [this, order] { m_store.setSortOrder(order); });
        // Appended in the order of allSortOrders(), which lets `check` match an action to its
        // order by index.
        m_sortActions.append(action);
    }
    const auto check = [this] {
        const auto& orders = allSortOrders();
        for (qsizetype i = 0; i < m_sortActions.size(); ++i)
            m_sortActions[i]->setChecked(orders[size_t(i)] == m_store.sortOrder());
    };
    // The submenu is the context, so the connection ends when the submenu is destroyed and its
    // actions go with it.
    connect(&m_store, &LibraryStore::sortOrderChanged, sort, check);
    // Sets the first check mark, since no signal has come yet.
    check();
    view->addSeparator();
}

std::optional<QList<QUuid>> LibraryCommands::listSelection() const
{
    // No value means that the store's selection counts, whether no callback was given or the
    // callback returned none. An empty list is a value: a list is showing and nothing in it is
    // selected.
    return m_targets.listSelection ? m_targets.listSelection() : std::nullopt;
}

CommandState::Inputs LibraryCommands::read() const
{
    CommandState::Inputs inputs = CommandState::read(m_store);
    if (const auto rows = listSelection()) {
        // The list replaces the store's answer even when it is empty: with 3 bookmarks selected in
        // the store and no rows selected in the list, hasSelection is false. The store's keyboard
        // focus is ignored then as well.
        inputs.hasSelection = !rows->isEmpty();
        inputs.hasKeyboardFocus = false;
    }
    return inputs;
}

void LibraryCommands::refresh()
{
    CommandState::Inputs inputs = read();
    inputs.edit = editFocus();
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        // Titles are set each time because a title can depend on the library, and the access key
        // is marked again because setText() replaces the whole text.
        it.value()->setText(CommandState::withAccessKey(CommandState::title(it.key(), inputs),
                                                        CommandState::accessKey(it.key())));
        it.value()->setEnabled(CommandState::enabled(it.key(), inputs));
    }
}

void LibraryCommands::refreshEditing()
{
    // Only `edit` is filled in and the rest keeps its defaults, so the rules for the editing group
    // must depend on `edit` alone. That spares reading the store at every keystroke or selection
    // change.
    CommandState::Inputs inputs;
    inputs.edit = editFocus();
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it)
        if (CommandState::isEditing(it.key()))
            it.value()->setEnabled(CommandState::enabled(it.key(), inputs));
    // refresh() does not send this signal, so a listener hears of focus, text and clipboard
    // changes but not of store changes as such.
    emit editingChanged();
}

void LibraryCommands::perform(Command command)
{
    // A shortcut can arrive between a change and the refresh it causes: the rules decide again.
    CommandState::Inputs inputs = read();
    // Taken once, so the widget the rules judge is the one the command then acts on.
    QWidget* focus = editTarget();
    // Paste looks at the clipboard afresh, since its content may have changed unannounced; the
    // other commands make do with the last reading.
    inputs.edit = EditTargets::describe(focus, command == Command::paste ? EditTargets::readClipboard(m_store)
                                                                         : m_clipboard);
    if (!CommandState::enabled(command, inputs))
        return;
    // Handled before the switch, as these commands go to the focused widget.
    if (CommandState::isEditing(command)) {
        EditTargets::perform(command, focus);
        return;
    }
    switch (command) {
    case Command::importFromBrowsers:
        m_store.setPresentedSheet(LibraryStore::PresentedSheet::importSources);
        break;
    case Command::addLinkFromClipboard:
        m_store.addLinksFromClipboard();
        break;
    case Command::importBookmarksFile:
        // The coroutine starts at once and continues after its returned task is dropped here.
        // Import and export use the panels before their first wait and not after it.
        FileActions::importFile(m_store, m_panels);
        break;
    case Command::exportOrganizedBookmarks:
        FileActions::exportLibrary(m_store, m_panels);
        break;
    case Command::quit:
        // The callbacks for quitting, the view mode, renaming and the about window are called
        // without a test, unlike listSelection, so whoever creates this object must set them.
        m_targets.quit();
        break;
    case Command::find:
        m_store.requestSearchFocus();
        break;
    case Command::settings:
        emit windowRequested(QStringLiteral("settings"));
        break;
    case Command::asGrid:
        m_targets.setViewMode(ViewMode::grid);
        break;
    case Command::asList:
        m_targets.setViewMode(ViewMode::list);
        break;
    case Command::organize:
        FileActions::organize(m_store, m_prompter);
        break;
    case Command::sortNewBookmarks:
        m_store.sortUnsorted();
        break;
    case Command::restorePreviousArrangement:
        m_store.restorePreviousArrangement();
        break;
    case Command::checkForBrokenLinks:
        m_store.checkLinks();
        break;
    case Command::newCategory:
        m_store.setPresentedSheet(LibraryStore::PresentedSheet::newCategory);
        break;
    case Command::renameCategory:
        // The category is looked up at the moment of use; without one selected, nothing happens.
        if (const auto category = CommandState::selectedCategory(m_store))
            m_targets.renameCategory(*category);
        break;
    case Command::deleteCategory:
        if (const auto category = CommandState::selectedCategory(m_store))
            m_store.deleteCategory(category->id);
        break;
    case Command::tags:
        // Uses the same source as read(), so the bookmarks edited are those that decided whether
        // the command was enabled. Turning the list into a set drops duplicates.
        if (const auto rows = listSelection())
            m_store.editTags(QSet<QUuid>(rows->begin(), rows->end()));
        else
            m_store.editTagsForSelectionOrFocus();
        break;
    case Command::libraryInsights:
        m_store.setPresentedSheet(LibraryStore::PresentedSheet::insights);
        break;
    case Command::quickOpen:
        m_store.setQuickOpenPresented(true);
        break;
    case Command::tips:
        emit windowRequested(QStringLiteral("tips"));
        break;
    case Command::sendFeedback:
        emit windowRequested(QStringLiteral("feedback"));
        break;
    case Command::about:
        m_targets.showAbout();
        break;
    default: // the editing group, above
        break;
    }
}

void LibraryCommands::letShortcutsThrough(QWidget* field)
{
    // The same filter that follow() gives to line edits; here it can be given to a field before it
    // has had focus, and to one that is not a QLineEdit.
    field->installEventFilter(this);
}

bool LibraryCommands::eventFilter(QObject* watched, QEvent* event)
{
    // The type is tested first because the cast to QFocusEvent is valid for focus events alone.
    if (event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(event)->reason() == Qt::MenuBarFocusReason &&
        qobject_cast<QLineEdit*>(watched)) {
        // The menu bar took focus (Alt, F10): a text field would drop its selection, which the Edit
        // menu is about to act on. It loses focus as it does to a menu opened by the mouse instead.
        QFocusEvent toAMenu(QEvent::FocusOut, Qt::PopupFocusReason);
        // The replacement passes through this filter too, but its reason is a different one, so it
        // is not caught again and reaches the field.
        QCoreApplication::sendEvent(watched, &toAMenu);
        // Swallows the original event, so the field sees a single loss of focus.
        return true;
    }
    // Qt sends ShortcutOverride before it looks for a shortcut, and a field that accepts it keeps
    // the key as typing. Other events take their normal course.
    if (event->type() != QEvent::ShortcutOverride)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // One key with its modifiers. An exact match therefore needs a shortcut of a single key press;
    // one made of several in a row does not match here.
    const QKeySequence pressed(key->keyCombination());
    for (const CommandState::Entry& entry : CommandState::entries()) {
        if (CommandState::isEditing(entry.command))
            continue; // the field's own
        if (!entry.shortcut.isEmpty() && entry.shortcut.matches(pressed) == QKeySequence::ExactMatch) {
            // Not claimed by the field: the shortcut goes to its command.
            event->ignore();
            // Stops the event before the field can accept it. Ignored and filtered, it lets Qt go
            // on to the action with this shortcut.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
