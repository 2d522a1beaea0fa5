/*
 * Runs quitting as a loop: try to save, ask when that fails, and act on the answer until one
 * settles it. The answer is handled as a position in the list of options, so the lists built by
 * the two question functions and the Option enum have to keep the same order. Nothing is held
 * between calls.
 */
#include "ui/app/QuitGuard.h"

#include "store/LibraryStore.h"
#include "ui/app/FileActions.h"
#include "ui/root/RootPresenter.h"

namespace QuitGuard {

Prompter::Choice question(const QString& reason)
{
    Prompter::Choice choice;
    choice.title = QStringLiteral("Your latest changes aren't saved");
    choice.message = QStringLiteral("Tidewell couldn't write its library file (") +
                     RootPresenter::inSentence(reason) +
                     QStringLiteral("). If you quit now, the changes since the last save are lost. You can "
                                    "export a bookmarks file of your whole library first.");
    choice.options = {QStringLiteral("Keep Trying"), QStringLiteral("Quit Anyway"),
                      QStringLiteral("Export Bookmarks…")};
    // An index into the list above: the value is 1, so this option has to stay second.
    choice.destructive = quitAnyway;
    return choice;
}

Prompter::Choice savingOffQuestion()
{
    Prompter::Choice choice;
    choice.title = QStringLiteral("Your changes can't be saved");
    choice.message =
        QStringLiteral("Saving is off for this session because of the problem with the library file, "
                       "so the changes made since Tidewell opened are lost when you quit. You can "
                       "export a bookmarks file of your whole library first.");
    choice.options = {QStringLiteral("Cancel"), QStringLiteral("Quit Anyway"),
                      QStringLiteral("Export Bookmarks…")};
    choice.destructive = quitAnyway;
    return choice;
}

bool mayQuit(LibraryStore& store, Prompter& prompter, FilePanels& panels)
{
    // Each round starts with another save. After an export that wrote nothing, a save that now
    // works ends the loop and quitting goes ahead without a second question.
    while (!store.saveBeforeQuit()) {
        const Prompter::Choice choice =
            store.savesBlocked() ? savingOffQuestion() : question(store.saveProblem().value_or(QString()));
        switch (prompter.choose(choice)) {
        case quitAnyway:
            return true;
        case exportBookmarks:
            // Asked while quitting: the question waits for the file, the window still drawn meanwhile.
            if (QCoro::waitFor(FileActions::exportLibrary(store, panels)))
                return true;
            break; // cancelled or not written: ask again, after one more try to save
        // Every other answer keeps the application open, so losing edits takes an explicit choice.
        default:
            return false;
        }
    }
    return true;
}

} // namespace QuitGuard
