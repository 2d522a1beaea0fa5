/*
 * Checks which menu commands are enabled for a given state, and their titles, shortcuts and access
 * keys. CommandState is called with an Inputs value that describes library, selection and focus,
 * so no window or store is needed. The library tests compare the complete set of enabled commands
 * with sets built from two base groups, always and withBookmarks. The editing commands depend on
 * focus instead and have a test of their own.
 */
#include "ui/app/CommandState.h"

#include <QSet>

#include <gtest/gtest.h>

using CommandState::Command;
using CommandState::Inputs;

namespace {

// Enabled whatever the store holds.
const QSet<Command> always{Command::importFromBrowsers,
                           Command::addLinkFromClipboard,
                           Command::importBookmarksFile,
                           Command::quit,
                           Command::settings,
                           Command::asGrid,
                           Command::asList,
                           Command::newCategory,
                           Command::tips,
                           Command::sendFeedback,
                           Command::about};
// Enabled by a library that has bookmarks and nothing running.
const QSet<Command> withBookmarks{Command::find,
                                  Command::exportOrganizedBookmarks,
                                  Command::organize,
                                  Command::checkForBrokenLinks,
                                  Command::libraryInsights,
                                  Command::quickOpen};

// The common starting point: a library that has bookmarks, with nothing running, selected or
// focused. Tests then set the one field they are about. A default Inputs, by contrast, stands for
// an empty library.
Inputs library(qsizetype unsorted = 0, bool categories = false)
{
    Inputs inputs;
    inputs.libraryEmpty = false;
    inputs.unsortedCount = unsorted;
    inputs.hasCategories = categories;
    return inputs;
}

// Asks about each known command, not just the expected ones, so a command that is enabled by
// mistake makes the sets differ.
QSet<Command> enabledCommands(const Inputs& inputs)
{
    QSet<Command> result;
    for (const CommandState::Entry& entry : CommandState::entries())
        if (CommandState::enabled(entry.command, inputs))
            result.insert(entry.command);
    return result;
}

} // namespace

// Expected sets are written as sums and differences of the base groups, which leaves only the
// effect of each state visible in its row.
TEST(CommandState, EnablingFollowsTheLibrary)
{
    struct Case {
        const char* name;
        Inputs inputs;
        QSet<Command> expected;
    };
    // Restoring depends on the kept arrangement alone, so it is available even when the library is
    // empty.
    Inputs emptyWithArrangement;
    emptyWithArrangement.hasPreviousArrangement = true;
    // Four unsorted bookmarks, categories and a previous arrangement would enable sorting and
    // restoring. The expected set has neither, which shows that the run itself switches them off
    // along with organizing.
    Inputs organizing = library(4, true);
    organizing.isOrganizing = true;
    organizing.hasPreviousArrangement = true;
    // A link check blocks only a second check; organizing stays available while it runs.
    Inputs checking = library(0, true);
    checking.isCheckingLinks = true;
    Inputs selected = library();
    selected.hasSelection = true;
    // Keyboard focus on a card is enough for the tag command, just as a selection is.
    Inputs focused = library();
    focused.hasKeyboardFocus = true;
    // Five bookmarks are waiting, but without categories sorting stays off. The row with three
    // waiting and categories present is the counterpart that turns it on.
    Inputs emptyUnsortedWithoutCategories = library(5, false);
    Inputs categorySelected = library(0, true);
    categorySelected.categorySelected = true;
    const QList<Case> cases{
        {"empty library", Inputs{}, always},
        {"empty library keeps the arrangement to restore", emptyWithArrangement,
         always + QSet<Command>{Command::restorePreviousArrangement}},
        {"bookmarks without categories: nothing to sort into", emptyUnsortedWithoutCategories,
         always + withBookmarks},
        {"bookmarks waiting in categories", library(3, true),
         always + withBookmarks + QSet<Command>{Command::sortNewBookmarks}},
        {"categories but nothing waiting", library(0, true), always + withBookmarks},
        {"a run leaves only the link check", organizing,
         always + withBookmarks - QSet<Command>{Command::organize}},
        {"a link check running", checking,
         always + withBookmarks - QSet<Command>{Command::checkForBrokenLinks}},
        {"a selection", selected, always + withBookmarks + QSet<Command>{Command::tags}},
        {"a keyboard focus", focused, always + withBookmarks + QSet<Command>{Command::tags}},
        {"a category selected in the sidebar", categorySelected,
         always + withBookmarks + QSet<Command>{Command::renameCategory, Command::deleteCategory}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(enabledCommands(c.inputs), c.expected) << c.name;
}

// The editing group acts on what has focus: the text of a field, or the bookmarks of the grid or
// the table; whatever the library holds, it is off where focus offers it nothing.
TEST(CommandState, TheEditingGroupFollowsWhatHasFocus)
{
    using EditFocus = CommandState::EditFocus;
    // The defaults describe a field that has text, with something to paste, so a row names only
    // what departs from that.
    const auto text = [](bool selected, bool readOnly, bool hasText = true, bool clipboard = true) {
        EditFocus focus;
        focus.target = EditFocus::Target::text;
        focus.hasSelectedText = selected;
        focus.readOnly = readOnly;
        focus.hasText = hasText;
        focus.canPaste = clipboard;
        return focus;
    };
    // The first number decides about copying and deleting, the second about selecting all. With 0
    // and 8 nothing can be copied, but all eight can be selected.
    const auto bookmarks = [](qsizetype acted, qsizetype shown, bool canPaste) {
        EditFocus focus;
        focus.target = EditFocus::Target::bookmarks;
        focus.acted = acted;
        focus.shown = shown;
        focus.canPaste = canPaste;
        return focus;
    };
    // The target is left at its default while the other fields are filled in, to show that the
    // target decides first and the rest is then ignored.
    EditFocus elsewhere; // a button, a list of choices: nothing to act on, whatever it says
    elsewhere.hasSelectedText = elsewhere.hasText = elsewhere.canPaste = true;
    elsewhere.acted = elsewhere.shown = 3;
    const QSet<Command> all{Command::cut, Command::copy, Command::paste, Command::deleteSelection,
                            Command::selectAll};
    // A read-only field allows copying and selecting but nothing that would alter it, even with
    // text on the clipboard. Bookmarks are never cut, only copied or deleted. Select All needs
    // content: text in the field or bookmarks shown.
    const struct {
        const char* name;
        EditFocus focus;
        QSet<Command> expected;
    } cases[] = {
        {"nothing has focus", EditFocus{}, {}},
        {"focus on something else", elsewhere, {}},
        {"a field with selected text", text(true, false), all},
        {"a field with text, none selected", text(false, false), {Command::paste, Command::selectAll}},
        {"an empty field, an empty clipboard", text(false, false, false, false), {}},
        {"an empty field, text on the clipboard", text(false, false, false), {Command::paste}},
        {"a read-only field with selected text", text(true, true), {Command::copy, Command::selectAll}},
        {"selected bookmarks",
         bookmarks(2, 8, true),
         {Command::copy, Command::paste, Command::deleteSelection, Command::selectAll}},
        {"bookmarks, none selected", bookmarks(0, 8, false), {Command::selectAll}},
        {"no bookmarks shown", bookmarks(0, 0, false), {}},
        {"a view that adds links from the clipboard",
         bookmarks(0, 8, true),
         {Command::paste, Command::selectAll}},
    };
    for (const auto& c : cases) {
        Inputs inputs = library(3, true); // the library's state never turns the group on
        inputs.hasSelection = true;
        inputs.edit = c.focus;
        QSet<Command> enabled;
        // Only the editing commands are asked, because this library would enable many others and
        // they would hide the result.
        for (Command command : all)
            if (CommandState::enabled(command, inputs))
                enabled.insert(command);
        EXPECT_EQ(enabled, c.expected) << c.name;
    }
}

TEST(CommandState, TitlesAndShortcutsAsTheMenusShowThem)
{
    // The title depends on whether categories exist: without them it is a first run, with them it
    // covers everything again and ends in an ellipsis.
    EXPECT_EQ(CommandState::title(Command::organize, library()), QStringLiteral("Organize"));
    EXPECT_EQ(CommandState::title(Command::organize, library(0, true)),
              QStringLiteral("Re-organize Everything\u2026"));
    // An empty shortcut means that the command has none. Organize is not in the list because its
    // title varies and is checked above.
    const QList<std::tuple<Command, QString, QString>> rows{
        {Command::asGrid, QStringLiteral("as Grid"), QStringLiteral("Ctrl+1")},
        {Command::asList, QStringLiteral("as List"), QStringLiteral("Ctrl+2")},
        {Command::cut, QStringLiteral("Cut"), QStringLiteral("Ctrl+X")},
        {Command::copy, QStringLiteral("Copy"), QStringLiteral("Ctrl+C")},
        {Command::paste, QStringLiteral("Paste"), QStringLiteral("Ctrl+V")},
        {Command::deleteSelection, QStringLiteral("Delete"), QStringLiteral("Del")},
        {Command::selectAll, QStringLiteral("Select All"), QStringLiteral("Ctrl+A")},
        {Command::find, QStringLiteral("Find\u2026"), QStringLiteral("Ctrl+F")},
        {Command::importFromBrowsers, QStringLiteral("Import from Browsers\u2026"),
         QStringLiteral("Ctrl+Shift+I")},
        {Command::addLinkFromClipboard, QStringLiteral("Add Link from Clipboard"),
         QStringLiteral("Ctrl+Shift+V")},
        {Command::importBookmarksFile, QStringLiteral("Import Bookmarks File\u2026"),
         QStringLiteral("Ctrl+O")},
        {Command::exportOrganizedBookmarks, QStringLiteral("Export Organized Bookmarks\u2026"),
         QStringLiteral("Ctrl+E")},
        {Command::sortNewBookmarks, QStringLiteral("Sort New Bookmarks"), QStringLiteral("Ctrl+Shift+R")},
        {Command::restorePreviousArrangement, QStringLiteral("Restore Previous Arrangement"), QString()},
        {Command::checkForBrokenLinks, QStringLiteral("Check for Broken Links"), QString()},
        {Command::newCategory, QStringLiteral("New Category\u2026"), QStringLiteral("Ctrl+Shift+N")},
        {Command::renameCategory, QStringLiteral("Rename Category\u2026"), QString()},
        {Command::deleteCategory, QStringLiteral("Delete Category"), QString()},
        {Command::tags, QStringLiteral("Tags\u2026"), QStringLiteral("Ctrl+T")},
        {Command::libraryInsights, QStringLiteral("Library Insights"), QStringLiteral("Ctrl+I")},
        {Command::quickOpen, QStringLiteral("Quick Open\u2026"), QStringLiteral("Ctrl+K")},
        {Command::tips, QStringLiteral("Tidewell Tips"), QString()},
        {Command::sendFeedback, QStringLiteral("Send Feedback\u2026"), QString()},
        {Command::settings, QStringLiteral("Settings\u2026"), QStringLiteral("Ctrl+,")},
        {Command::quit, QStringLiteral("Quit"), QStringLiteral("Ctrl+Q")},
        {Command::about, QStringLiteral("About Tidewell"), QString()},
    };
    for (const auto& [command, title, shortcut] : rows) {
        EXPECT_EQ(CommandState::title(command, library()), title);
        // Portable text writes the modifiers the same way on each platform, so the expected
        // strings can be fixed.
        EXPECT_EQ(CommandState::entry(command).shortcut.toString(QKeySequence::PortableText), shortcut)
            << title.toStdString();
    }
    // No two commands share a shortcut.
    QStringList shortcuts;
    // Commands without a shortcut are left out; their empty strings would be equal to each other
    // and count as duplicates.
    for (const CommandState::Entry& entry : CommandState::entries())
        if (!entry.shortcut.isEmpty())
            shortcuts.append(entry.shortcut.toString());
    const qsizetype all = shortcuts.size();
    // Equal entries are removed and the length is compared with the one before; a shared shortcut
    // makes the list shorter.
    shortcuts.removeDuplicates();
    EXPECT_EQ(shortcuts.size(), all);
}

// The access key marks the first letter of a word that starts with it, else the letter's first
// occurrence; an ampersand of the title is shown as one, never taken for a mark.
TEST(CommandState, AccessKeysMarkTheirLetterInTheTitle)
{
    // In "Library Insights" the "i" of the first word is passed over for the word that starts with
    // one. A hyphen also begins a word, as in "Re-organize". No word of "Newest First" starts with
    // "w", so the one inside is marked, and case is ignored. The title's own "&" is doubled, and a
    // letter that does not occur leaves "Quit" unmarked.
    const struct {
        const char* title;
        char key;
        const char* marked;
    } cases[] = {
        {"Library Insights", 'I', "Library &Insights"},
        {"Re-organize Everything…", 'O', "Re-&organize Everything…"},
        {"Newest First", 'W', "Ne&west First"},
        {"Find…", 'F', "&Find…"},
        {"News & Reading", 'R', "News && &Reading"},
        {"Quit", 'Z', "Quit"},
    };
    // The titles are read as UTF-8 because some contain "…", which a Latin-1 conversion would
    // garble.
    for (const auto& c : cases)
        EXPECT_EQ(CommandState::withAccessKey(QString::fromUtf8(c.title), QLatin1Char(c.key)),
                  QString::fromUtf8(c.marked))
            << c.title;
}
