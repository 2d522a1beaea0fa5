#pragma once

#include "store/SortOrder.h"
#include "ui/app/CommandState.h"
#include "ui/app/DisplayPreferences.h"
#include "ui/app/EditTargets.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <optional>

struct BookmarkCategory;
class FilePanels;
class LibraryStore;
class Prompter;
class QAction;
class QMenu;
class QMenuBar;
class QWidget;

// The menu bar's commands: File, Edit, View, Library and Help. Each command calls a store operation,
// a file action or one of the targets below, the same functions the toolbar and the sidebar call;
// windows that other parts of the application own are asked for by identifier (windowRequested).
// Titles and enabling follow the store as it changes.
class LibraryCommands : public QObject {
    Q_OBJECT
public:
    // What the commands reach outside the store and the file actions.
    struct Targets {
        std::function<void(ViewMode)> setViewMode; // the pane's own switch, which keeps "viewMode"
        std::function<void()> quit;                // the application's quit request
        std::function<void()> showAbout;
        // The sidebar's own "Rename…" of a category: its edit sheet.
        std::function<void(const BookmarkCategory&)> renameCategory;
        // While the list shows, the rows selected in it: the grid's selection and focus do not show
        // there, so the commands on the selection ("Tags…") act on these. Empty in the grid.
        std::function<std::optional<QList<QUuid>>()> listSelection;
    };

    LibraryCommands(LibraryStore& store, FilePanels& panels, Prompter& prompter, Targets targets,
                    QObject* parent = nullptr);

    // Adds the five menus to `bar`; the Edit menu starts with `editActions` (Undo, Redo).
    void install(QMenuBar* bar, const QList<QAction*>& editActions);

    QAction* action(CommandState::Command command) const { return m_actions.value(command); }
    // "Sort By": one checkable entry per order, in menu order.
    const QList<QAction*>& sortActions() const { return m_sortActions; }
    QMenu* menu(CommandState::Menu menu) const { return m_menus.value(menu); }

    // Reads titles and enabling from the store again (its changes call this).
    void refresh();
    // Reads the enabling of the editing group from the edit target again (changes of focus, of
    // the focused field's text or selection, of the clipboard call this).
    void refreshEditing();
    // What the Edit menu acts on: the widget with keyboard focus, or the one that had it before the
    // menu bar or a menu took it (the menu bar takes focus when opened by Alt or F10); none when
    // that widget is gone or hidden.
    QWidget* editTarget() const;

    // A text field would take some command keys as line-editing keys of its own (Ctrl+E and Ctrl+K
    // in the emacs-like bindings of some desktops); in `field` the commands get them. Keys that
    // edit text (Backspace, Delete, arrows, the editing group's cut, copy and paste, undo) stay the
    // field's.
    void letShortcutsThrough(QWidget* field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // "settings", "tips" or "feedback".
    void windowRequested(const QString& identifier);
    // The edit target, or what it offers the Edit menu (its text, selection, undo), may have changed.
    void editingChanged();

private:
    void perform(CommandState::Command command);
    // The store's state for the rules, with the list's selection standing for the grid's.
    CommandState::Inputs read() const;
    std::optional<QList<QUuid>> listSelection() const;
    void addSortMenu(QMenu* view);
    CommandState::EditFocus editFocus() const;
    // Makes `focus` the edit target, unless it is the menu bar or a menu.
    void follow(QWidget* focus);

    LibraryStore& m_store;
    FilePanels& m_panels;
    Prompter& m_prompter;
    Targets m_targets;
    QHash<CommandState::Command, QAction*> m_actions;
    QHash<CommandState::Menu, QMenu*> m_menus;
    QList<QAction*> m_sortActions;
    EditTargets::Clipboard m_clipboard;
    QPointer<QWidget> m_editTarget;
    QList<QMetaObject::Connection> m_focusWatch;
};
