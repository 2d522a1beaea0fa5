#include "ui/app/CommandState.h"

#include "store/LibraryStore.h"

namespace CommandState {

const QList<Entry>& entries()
{
    using C = Command;
    using M = Menu;
    const auto ctrl = [](int key) { return QKeySequence(Qt::CTRL | key); };
    const auto ctrlShift = [](int key) { return QKeySequence(Qt::CTRL | Qt::SHIFT | key); };
    // The platform's Quit key; the generic platforms bind none.
    QKeySequence quitKey(QKeySequence::Quit);
    if (quitKey.isEmpty())
        quitKey = ctrl(Qt::Key_Q);
    static const QList<Entry> list{
        {C::importFromBrowsers, M::file, QStringLiteral("Import from Browsers\u2026"), ctrlShift(Qt::Key_I)},
        {C::addLinkFromClipboard, M::file, QStringLiteral("Add Link from Clipboard"), ctrlShift(Qt::Key_V)},
        {C::importBookmarksFile, M::file, QStringLiteral("Import Bookmarks File\u2026"), ctrl(Qt::Key_O)},
        {C::exportOrganizedBookmarks, M::file, QStringLiteral("Export Organized Bookmarks\u2026"), ctrl(Qt::Key_E), true},
        {C::quit, M::file, QStringLiteral("Quit"), quitKey, true},
        {C::find, M::edit, QStringLiteral("Find\u2026"), ctrl(Qt::Key_F), true},
        {C::settings, M::edit, QStringLiteral("Settings\u2026"), ctrl(Qt::Key_Comma), true},
        {C::asGrid, M::view, QStringLiteral("as Grid"), ctrl(Qt::Key_1)},
        {C::asList, M::view, QStringLiteral("as List"), ctrl(Qt::Key_2)},
        {C::organize, M::library, QStringLiteral("Organize"), ctrl(Qt::Key_R)},
        {C::sortNewBookmarks, M::library, QStringLiteral("Sort New Bookmarks"), ctrlShift(Qt::Key_R)},
        {C::restorePreviousArrangement, M::library, QStringLiteral("Restore Previous Arrangement"), {}},
        {C::checkForBrokenLinks, M::library, QStringLiteral("Check for Broken Links"), {}},
        {C::newCategory, M::library, QStringLiteral("New Category\u2026"), ctrlShift(Qt::Key_N)},
        {C::tags, M::library, QStringLiteral("Tags\u2026"), ctrl(Qt::Key_T)},
        {C::libraryInsights, M::library, QStringLiteral("Library Insights"), ctrl(Qt::Key_I), true},
        {C::quickOpen, M::library, QStringLiteral("Quick Open\u2026"), ctrl(Qt::Key_K)},
        {C::tips, M::help, QStringLiteral("Tidewell Tips"), {}},
        {C::sendFeedback, M::help, QStringLiteral("Send Feedback\u2026"), {}},
        {C::about, M::help, QStringLiteral("About Tidewell"), {}, true},
    };
    return list;
}

const Entry& entry(Command command)
{
    for (const Entry& candidate : entries())
        if (candidate.command == command)
            return candidate;
    Q_UNREACHABLE();
}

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
    return inputs;
}

bool enabled(Command command, const Inputs& in)
{
    switch (command) {
    case Command::find:
    case Command::exportOrganizedBookmarks:
    case Command::libraryInsights:
    case Command::quickOpen:
        return !in.libraryEmpty;
    case Command::organize:
        return !in.libraryEmpty && !in.isOrganizing;
    case Command::sortNewBookmarks:
        return in.unsortedCount > 0 && in.hasCategories && !in.isOrganizing;
    case Command::restorePreviousArrangement:
        return in.hasPreviousArrangement && !in.isOrganizing;
    case Command::checkForBrokenLinks:
        return !in.libraryEmpty && !in.isCheckingLinks;
    case Command::tags:
        return in.hasSelection || in.hasKeyboardFocus;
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
    }
    return true;
}

QString title(Command command, const Inputs& inputs)
{
    if (command == Command::organize && inputs.hasCategories)
        return QStringLiteral("Re-organize Everything\u2026");
    return entry(command).title;
}

} // namespace CommandState
