/*
 * Finds out what kind of widget has keyboard focus and describes, edits or watches it for the Edit
 * menu. Each function tries the same kinds in turn with qobject_cast: line edit, rich and plain
 * text editors, bookmark grid, bookmark table; a null or other widget matches none and gives an
 * empty answer. describe() supplies the facts by which a command is enabled, perform() runs the
 * command, and watch() tells when those facts may have changed. The undo functions handle text
 * widgets alone.
 */
#include "ui/app/EditTargets.h"

#include "platform/core/Pasteboard.h"
#include "store/LibraryStore.h"
#include "ui/views/BookmarkGridModel.h"
#include "ui/views/BookmarkGridView.h"
#include "ui/views/BookmarkTableView.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextEdit>

using CommandState::Command;
using CommandState::EditFocus;

namespace EditTargets {

namespace {

// The text editing of a QTextEdit and a QPlainTextEdit, which share it without a common base.
template <typename Editor> EditFocus describeEditor(const Editor* editor, bool clipboardText)
{
    EditFocus focus;
    focus.target = EditFocus::Target::text;
    focus.readOnly = editor->isReadOnly();
    focus.hasSelectedText = editor->textCursor().hasSelection();
    // Asks the document rather than fetching the text, which would build a copy of all of it.
    focus.hasText = !editor->document()->isEmpty();
    focus.canPaste = clipboardText;
    return focus;
}

// The commands a kind of focus target runs, each by what it calls on the target.
template <typename Target> using Actions = QList<std::pair<Command, std::function<void(Target*)>>>;

// Runs `command` on `focus` when it is a `Target`; true when it is one.
template <typename Target> bool runOn(QWidget* focus, Command command, const Actions<Target>& actions)
{
    // A null focus casts to null as well, so callers need no test of their own.
    auto* target = qobject_cast<Target*>(focus);
    if (!target)
        return false;
    for (const auto& [which, action] : actions)
        if (which == command)
            action(target);
    // True means the kind matched, not that something ran: Cut on the grid is in no list of the
    // grid's, so nothing happens and the answer is still true.
    return true;
}

template <typename Editor> void removeSelectedText(Editor* editor)
{
    // textCursor() returns a copy. Removing through it changes the document, and setting it back
    // puts the editor's own cursor where the text was. A cursor edits a read-only editor's
    // document too, so the command must have been found enabled first.
    QTextCursor cursor = editor->textCursor();
    cursor.removeSelectedText();
    editor->setTextCursor(cursor);
}

template <typename Editor> Actions<Editor> editorActions()
{
    // Member functions and the free function fit the same list, since std::function calls a member
    // pointer on the target it is given.
    return {{Command::cut, &Editor::cut},
            {Command::copy, &Editor::copy},
            {Command::paste, &Editor::paste},
            {Command::deleteSelection, &removeSelectedText<Editor>},
            {Command::selectAll, &Editor::selectAll}};
}

template <typename Editor>
QList<QMetaObject::Connection> watchEditor(Editor* editor, QObject* context,
                                           const std::function<void()>& changed)
{
    // The undo and redo signals carry a flag that `changed` does not take; Qt drops it. They are
    // watched because the history can change hands between field and library without a change of
    // selection.
    return {QObject::connect(editor, &Editor::selectionChanged, context, changed),
            QObject::connect(editor, &Editor::textChanged, context, changed),
            QObject::connect(editor, &Editor::undoAvailable, context, changed),
            QObject::connect(editor, &Editor::redoAvailable, context, changed)};
}

template <typename Editor> TextHistory editorHistory(const Editor* editor)
{
    // A read-only editor reports no history, so Undo and Redo stay with the library while it has
    // focus.
    if (editor->isReadOnly())
        return {};
    return {editor->document()->isUndoAvailable(), editor->document()->isRedoAvailable()};
}

// Calls `step` on `focus` as the text field or editor it is.
template <typename Step> void onText(QWidget* focus, Step step)
{
    // `step` is compiled once for each of the three classes, which have undo() and redo() but no
    // common base declaring them. Any other widget is left alone.
    if (auto* field = qobject_cast<QLineEdit*>(focus))
        step(field);
    else if (auto* edit = qobject_cast<QTextEdit*>(focus))
        step(edit);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus))
        step(plain);
}

QList<QMetaObject::Connection> watchModel(QAbstractItemModel* model, QObject* context,
                                          const std::function<void()>& changed)
{
    // These are the signals after which the number of rows may differ. A change to the contents of
    // a row is not among them, as it alters no count.
    return {QObject::connect(model, &QAbstractItemModel::modelReset, context, changed),
            QObject::connect(model, &QAbstractItemModel::rowsInserted, context, changed),
            QObject::connect(model, &QAbstractItemModel::rowsRemoved, context, changed),
            QObject::connect(model, &QAbstractItemModel::layoutChanged, context, changed)};
}

} // namespace

Clipboard readClipboard(const LibraryStore& store)
{
    Clipboard clipboard;
    // The clipboard may have no data object, which leaves `text` false. Text that is present but
    // empty counts as nothing to paste.
    if (const QMimeData* data = QGuiApplication::clipboard()->mimeData())
        clipboard.text = data->hasText() && !data->text().isEmpty();
    // Links are judged by the store's pasteboard, so text and links are answered separately and
    // both can be true.
    clipboard.links = store.pasteboard().offersLinks();
    return clipboard;
}

EditFocus describe(QWidget* focus, const Clipboard& clipboard)
{
    // Starts as target none with every flag off and both counts 0, which is what a null focus or a
    // button gets.
    EditFocus result;
    if (auto* field = qobject_cast<QLineEdit*>(focus)) {
        result.target = EditFocus::Target::text;
        result.readOnly = field->isReadOnly();
        // A password field lets no text out.
        result.hasSelectedText = field->hasSelectedText() && field->echoMode() == QLineEdit::Normal;
        result.hasText = !field->text().isEmpty();
        result.canPaste = clipboard.text;
    } else if (auto* edit = qobject_cast<QTextEdit*>(focus)) {
        result = describeEditor(edit, clipboard.text);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) {
        result = describeEditor(plain, clipboard.text);
    } else if (auto* grid = qobject_cast<BookmarkGridView*>(focus)) {
        result.target = EditFocus::Target::bookmarks;
        // Fills in counts instead of the text flags, which keep their defaults. With 3 bookmarks
        // to act on among 40 rows, `acted` is 3 and `shown` is 40.
        result.acted = grid->editTargetCount();
        result.shown = grid->gridModel().rowCount();
        result.canPaste = clipboard.links;
    } else if (auto* table = qobject_cast<BookmarkTableView*>(focus)) {
        result.target = EditFocus::Target::bookmarks;
        result.acted = table->selectedIds().size();
        // A view may have no model set, and then shows no rows.
        result.shown = table->model() ? table->model()->rowCount() : 0;
        result.canPaste = clipboard.links;
    }
    return result;
}

bool perform(Command command, QWidget* focus)
{
    // The chain stops at the first kind that matches, so one widget is acted on once and later
    // lists are not even built. QLineEdit::del without a selection would delete the character
    // after the cursor, so Delete relies on the rules having seen selected text. The grid and the
    // table have no entry for Cut.
    return runOn<QLineEdit>(focus, command,
                            {{Command::cut, &QLineEdit::cut},
                             {Command::copy, &QLineEdit::copy},
                             {Command::paste, &QLineEdit::paste},
                             {Command::deleteSelection, &QLineEdit::del},
                             {Command::selectAll, &QLineEdit::selectAll}}) ||
           runOn<QTextEdit>(focus, command, editorActions<QTextEdit>()) ||
           runOn<QPlainTextEdit>(focus, command, editorActions<QPlainTextEdit>()) ||
           runOn<BookmarkGridView>(focus, command,
                                   {{Command::copy, &BookmarkGridView::copyLinks},
                                    {Command::paste, &BookmarkGridView::pasteLinks},
                                    {Command::deleteSelection, &BookmarkGridView::deleteSelectionOrFocus},
                                    {Command::selectAll, &BookmarkGridView::selectAllShown}}) ||
           runOn<BookmarkTableView>(focus, command,
                                    {{Command::copy, &BookmarkTableView::copyLinks},
                                     {Command::paste, &BookmarkTableView::pasteLinks},
                                     {Command::deleteSelection, &BookmarkTableView::deleteSelected},
                                     {Command::selectAll, &BookmarkTableView::selectAll}});
}

TextHistory textHistory(QWidget* focus)
{
    if (auto* field = qobject_cast<QLineEdit*>(focus))
        return {field->isUndoAvailable(), field->isRedoAvailable()};
    if (auto* edit = qobject_cast<QTextEdit*>(focus))
        return editorHistory(edit);
    if (auto* plain = qobject_cast<QPlainTextEdit*>(focus))
        return editorHistory(plain);
    return {};
}

void undoText(QWidget* focus)
{
    // Asking the history first keeps a read-only editor unchanged, since it reports none.
    if (textHistory(focus).undo)
        onText(focus, [](auto* text) { text->undo(); });
}

void redoText(QWidget* focus)
{
    if (textHistory(focus).redo)
        onText(focus, [](auto* text) { text->redo(); });
}

QList<QMetaObject::Connection> watch(QWidget* focus, QObject* context, const std::function<void()>& changed)
{
    // QLineEdit has no signal for its undo history; an edit that changes the history is noticed
    // through textChanged.
    if (auto* field = qobject_cast<QLineEdit*>(focus))
        return {QObject::connect(field, &QLineEdit::selectionChanged, context, changed),
                QObject::connect(field, &QLineEdit::textChanged, context, changed)};
    if (auto* edit = qobject_cast<QTextEdit*>(focus))
        return watchEditor(edit, context, changed);
    if (auto* plain = qobject_cast<QPlainTextEdit*>(focus))
        return watchEditor(plain, context, changed);
    // The grid's selection and focus are the store's, whose changes the menus follow already.
    if (auto* grid = qobject_cast<BookmarkGridView*>(focus))
        return watchModel(&grid->gridModel(), context, changed);
    if (auto* table = qobject_cast<BookmarkTableView*>(focus)) {
        // Unlike the grid, the table keeps its selection in its own selection model, so that is
        // watched besides the rows. Either model may be absent and is then passed over.
        QList<QMetaObject::Connection> connections;
        if (QAbstractItemModel* model = table->model())
            connections = watchModel(model, context, changed);
        if (QItemSelectionModel* selection = table->selectionModel())
            connections.append(
                QObject::connect(selection, &QItemSelectionModel::selectionChanged, context, changed));
        return connections;
    }
    return {};
}

} // namespace EditTargets
