/*
 * Describes the menu commands as data and decides, without touching a widget, whether each is
 * enabled and how its title reads. entries() holds the fixed titles, menus and keys; read() copies
 * what matters from the store into an Inputs value, and enabled() and title() work from that value
 * and the table. The editing commands depend on the focus instead, which read() does not fill in.
 * withAccessKey() marks a letter, such as the one accessKey() names, in a title.
 */
#include "ui/app/CommandState.h"

#include "store/LibraryStore.h"
#include "ui/app/CommandKeys.h"

namespace CommandState {

// Built once, on the first call, and kept for the life of the program, so references into it stay
// valid.
const QList<Entry>& entries()
{
    using C = Command;
    using M = Menu;
    // The platform's Quit key; the generic platforms bind none.
    QKeySequence quitKey(QKeySequence::Quit);
    // An empty sequence would leave Quit without a shortcut, so Ctrl+Q steps in. Only the first
    // call's value reaches the static list below.
    if (quitKey.isEmpty())
        quitKey = QKeySequence(Qt::CTRL | Qt::Key_Q);
    static const QList<Entry> list{
        {C::importFromBrowsers, M::file, QStringLiteral("Import from Browsers\u2026"),
         CommandKeys::importFromBrowsers()},
        {C::addLinkFromClipboard, M::file, QStringLiteral("Add Link from Clipboard"),
         CommandKeys::addLinkFromClipboard()},
        {C::importBookmarksFile, M::file, QStringLiteral("Import Bookmarks File\u2026"),
         CommandKeys::importFile()},
        {C::exportOrganizedBookmarks, M::file, QStringLiteral("Export Organized Bookmarks\u2026"),
         CommandKeys::exportBookmarks(), true},
        {C::quit, M::file, QStringLiteral("Quit"), quitKey, true},
        {C::cut, M::edit, QStringLiteral("Cut"), CommandKeys::cut(), true},
        {C::copy, M::edit, QStringLiteral("Copy"), CommandKeys::copy()},
        {C::paste, M::edit, QStringLiteral("Paste"), CommandKeys::paste()},
        {C::deleteSelection, M::edit, QStringLiteral("Delete"), CommandKeys::deleteSelection()},
        {C::selectAll, M::edit, QStringLiteral("Select All"), CommandKeys::selectAll()},
        {C::find, M::edit, QStringLiteral("Find\u2026"), CommandKeys::find(), true},
        {C::settings, M::edit, QStringLiteral("Settings\u2026"), CommandKeys::settings(), true},
        {C::asGrid, M::view, QStringLiteral("as Grid"), CommandKeys::asGrid()},
        {C::asList, M::view, QStringLiteral("as List"), CommandKeys::asList()},
        {C::organize, M::library, QStringLiteral("Organize"), CommandKeys::organize()},
        {C::sortNewBookmarks, M::library, QStringLiteral("Sort New Bookmarks"),
         CommandKeys::sortNewBookmarks()},
        {C::restorePreviousArrangement, M::library, QStringLiteral("Restore Previous Arrangement"), {}},
        {C::checkForBrokenLinks, M::library, QStringLiteral("Check for Broken Links"), {}},
        {C::newCategory, M::library, QStringLiteral("New Category\u2026"), CommandKeys::newCategory()},
        // The sidebar category's "Rename…" and "Delete Category", for a keyboard without a Menu key.
        {C::renameCategory, M::library, QStringLiteral("Rename Category\u2026"), {}},
        {C::deleteCategory, M::library, QStringLiteral("Delete Category"), {}},
        {C::tags, M::library, QStringLiteral("Tags\u2026"), CommandKeys::tags()},
        {C::libraryInsights, M::library, QStringLiteral("Library Insights"), CommandKeys::insights(), true},
        {C::quickOpen, M::library, QStringLiteral("Quick Open\u2026"), CommandKeys::quickOpen()},
        {C::tips, M::help, QStringLiteral("Tidewell Tips"), {}},
        {C::sendFeedback, M::help, QStringLiteral("Send Feedback\u2026"), {}},
        {C::about, M::help, QStringLiteral("About Tidewell"), {}, true},
    };
    return list;
}

// Each command needs a row in entries(): without one the search runs out and reaches
// Q_UNREACHABLE, which is undefined behaviour in a release build.
const Entry& entry(Command command)
{
    for (const Entry& candidate : entries())
        if (candidate.command == command)
            return candidate;
    Q_UNREACHABLE();
}

// A snapshot: it does not follow the store, so it has to be read again after a change. Its edit
// part keeps the default value, so the focus must be set before enabled() can judge the five
// editing commands by it.
Inputs read(const LibraryStore& store)
{
    Inputs inputs;
    inputs.libraryEmpty = store.bookmarks().isEmpty();
    inputs.hasCategories = !store.categories().isEmpty();
    inputs.isOrganizing = store.isOrganizing();
    inputs.unsortedCount = store.unsortedCount();
    inputs.hasPreviousArrangement = store.previousArrangement().has_value();
    inputs.isCheckingLinks = store.isCheckingLinks();
    inputs.hasSelection = !store.selectedBookmarks().isEmpty();
    inputs.hasKeyboardFocus = store.keyboardFocus().has_value();
    inputs.categorySelected = selectedCategory(store).has_value();
    return inputs;
}

// Empty when nothing is selected or the selected item is of another kind; categoryID() is asked
// only once the kind is known to be a category.
std::optional<BookmarkCategory> selectedCategory(const LibraryStore& store)
{
    const auto& selection = store.selection();
    if (!selection || selection->kind() != SidebarItem::Kind::category)
        return std::nullopt;
    return store.category(selection->categoryID());
}

// A new editing command needs a case here and in editEnabled(). Missing here, it would fall
// through enabled() and stay on; missing there, it would stay off.
bool isEditing(Command command)
{
    switch (command) {
    case Command::cut:
    case Command::copy:
    case Command::paste:
    case Command::deleteSelection:
    case Command::selectAll:
        return true;
    default:
        return false;
    }
}

namespace {

// Text and bookmarks are separate targets; with any other, every command is off. In a read-only
// field with selected text, Copy is on while Cut, Paste and Delete are off; Select All needs only
// some text.
bool editEnabled(Command command, const EditFocus& focus)
{
    using Target = EditFocus::Target;
    const bool text = focus.target == Target::text;
    const bool editable = text && !focus.readOnly;
    const bool bookmarks = focus.target == Target::bookmarks;
    switch (command) {
    case Command::cut: // bookmarks are never cut
        return editable && focus.hasSelectedText;
    case Command::copy:
        return (text && focus.hasSelectedText) || (bookmarks && focus.acted > 0);
    case Command::paste:
        return (editable || bookmarks) && focus.canPaste;
    case Command::deleteSelection:
        return (editable && focus.hasSelectedText) || (bookmarks && focus.acted > 0);
    case Command::selectAll:
        return (text && focus.hasText) || (bookmarks && focus.shown > 0);
    default:
        return false;
    }
}

} // namespace

bool enabled(Command command, const Inputs& in)
{
    if (isEditing(command))
        return editEnabled(command, in.edit);
    switch (command) {
    case Command::find:
    case Command::exportOrganizedBookmarks:
    case Command::libraryInsights:
    case Command::quickOpen:
        return !in.libraryEmpty;
    case Command::organize:
        return !in.libraryEmpty && !in.isOrganizing;
    case Command::sortNewBookmarks:
        // Needs categories to sort into: 5 unsorted bookmarks and no category leave it disabled.
        return in.unsortedCount > 0 && in.hasCategories && !in.isOrganizing;
    case Command::restorePreviousArrangement:
        return in.hasPreviousArrangement && !in.isOrganizing;
    case Command::checkForBrokenLinks:
        return !in.libraryEmpty && !in.isCheckingLinks;
    case Command::tags:
        return in.hasSelection || in.hasKeyboardFocus;
    case Command::renameCategory:
    case Command::deleteCategory:
        return in.categorySelected;
    case Command::importFromBrowsers:
    case Command::addLinkFromClipboard:
    case Command::importBookmarksFile:
    case Command::quit:
    case Command::settings:
    case Command::asGrid:
    case Command::asList:
    case Command::newCategory:
    case Command::tips:
    case Command::sendFeedback:
    case Command::about:
        return true;
    default: // the editing group, above
        break;
    }
    // A command with no case above lands here through default and is enabled, so one with a
    // condition needs its own case.
    return true;
}

QString title(Command command, const Inputs& inputs)
{
    if (command == Command::organize && inputs.hasCategories)
        return QStringLiteral("Re-organize Everything\u2026");
    return entry(command).title;
}

// Letters differ within a menu and repeat between menus: F is Import Bookmarks File in File, Find
// in Edit and Send Feedback in Help. A new letter has to be free in its own menu and occur in the
// title, else withAccessKey() marks nothing.
QChar accessKey(Command command)
{
    switch (command) {
    case Command::importFromBrowsers:
        return u'I';
    case Command::addLinkFromClipboard:
        return u'L';
    case Command::importBookmarksFile:
        return u'F';
    case Command::exportOrganizedBookmarks:
        return u'E';
    case Command::quit:
        return u'Q';
    case Command::cut:
        return u'T';
    case Command::copy:
        return u'C';
    case Command::paste:
        return u'P';
    case Command::deleteSelection:
        return u'D';
    case Command::selectAll:
        return u'A';
    case Command::find:
        return u'F';
    case Command::settings:
        return u'S';
    case Command::asGrid:
        return u'G';
    case Command::asList:
        return u'L';
    case Command::organize:
        return u'O'; // "Organize" and "Re-organize Everything…"
    case Command::sortNewBookmarks:
        return u'S';
    case Command::restorePreviousArrangement:
        return u'R';
    case Command::checkForBrokenLinks:
        return u'C';
    case Command::newCategory:
        return u'N';
    case Command::renameCategory:
        return u'E'; // "R&ename Category…": R is Restore's, C the link check's
    case Command::deleteCategory:
        return u'D';
    case Command::tags:
        return u'T';
    case Command::libraryInsights:
        return u'I';
    case Command::quickOpen:
        return u'Q';
    case Command::tips:
        return u'T';
    case Command::sendFeedback:
        return u'F';
    case Command::about:
        return u'A';
    }
    return {};
}

// Case does not matter to the search. With T, "Cut" has no word starting with it, so the first t
// is marked: "Cu&t". With no match the title comes back without a mark.
QString withAccessKey(const QString& title, QChar key)
{
    QString marked = title;
    // Doubling comes before the mark is inserted, or it would double the mark as well.
    marked.replace(QLatin1Char('&'), QStringLiteral("&&")); // an ampersand of the title stays one
    // The first letter of a word where one starts with the key ("Library &Insights"), else its first
    // occurrence ("Ne&west First").
    qsizetype at = -1;
    for (qsizetype i = marked.indexOf(key, 0, Qt::CaseInsensitive); i >= 0;
         i = marked.indexOf(key, i + 1, Qt::CaseInsensitive)) {
        if (at < 0)
            at = i;
        if (i == 0 || !marked.at(i - 1).isLetter()) {
            at = i;
            break;
        }
    }
    if (at >= 0)
        marked.insert(at, QLatin1Char('&'));
    return marked;
}

} // namespace CommandState
