/*
 * Decides what the main window shows and says: its content, the feedback card, the overlay or
 * pill, the texts for load and save problems and the window title. The functions hold no state;
 * each choice rests on the values passed in. For load problems bannerText is the entry: it handles
 * unsaved changes itself and leaves the rest to loadText. attachUndoManager differs in that it
 * changes the store it is given.
 */
#include "ui/root/RootPresenter.h"

#include "models/Dates.h"
#include "store/Persistence.h"

#include <QFileInfo>
#include <QLocale>

namespace RootPresenter {

Content content(bool hasLoaded, qsizetype bookmarkCount)
{
    // Tested before the count: until the load is done, zero bookmarks doesn't mean an empty
    // library, and the welcome would show too early.
    if (!hasLoaded)
        return Content::backdrop;
    return bookmarkCount > 0 ? Content::library : Content::welcome;
}

// Three answers: true to show the card, false not to, and none while something else has the window
// and the question stays open. With no bookmarks the answer is false, even if the user hasn't
// answered.
std::optional<bool> feedbackPrompt(bool loadProblem, bool sheetPresented, bool organizing, bool answered,
                                   qsizetype bookmarkCount)
{
    if (loadProblem || sheetPresented || organizing)
        return std::nullopt;
    return !answered && bookmarkCount > 0;
}

bool showsOrganizingOverlay(bool isOrganizing, OrganizeProgress::Phase phase)
{
    return isOrganizing &&
           (phase == OrganizeProgress::Phase::preparing || phase == OrganizeProgress::Phase::designing);
}

// Asks the store for the rule rather than repeating it, so both places agree.
bool showsSortingPill(bool isOrganizing, OrganizeProgress::Phase phase)
{
    return LibraryStore::showsSortingPill(isOrganizing, phase);
}

// Makes a reason fit inside a longer sentence: "The disk is full. " becomes "The disk is full".
// One full stop is removed, so "Wait..." keeps two.
QString inSentence(const QString& reason)
{
    QString why = reason.trimmed();
    if (why.endsWith(u'.'))
        why.chop(1);
    return why;
}

namespace {

// What the load itself has to say.
BannerText loadText(const LibraryStore::LoadProblem& problem, const QLocale& locale)
{
    // The first branch that matches gives the whole text, so their order is a ranking: a restore,
    // then a read failure with a reason, then an unreadable backup, then the general case.
    BannerText text;
    if (problem.restoredFrom) {
        text.restored = true;
        text.symbol = QStringLiteral("arrow.uturn.backward.circle.fill");
        text.title = QStringLiteral("Your library was restored from a backup");
        const QString phrase = QStringLiteral("the backup from ") +
                               Dates::abbreviatedDateTime(*problem.restoredFrom, locale) +
                               QStringLiteral(" (") + locale.toString(problem.restoredCount.value_or(0)) +
                               QStringLiteral(" bookmarks)");
        // The name of the kept file tells the two cases apart: if it is the backup itself, no
        // unreadable library file was put aside. The folder isn't compared.
        if (QFileInfo(problem.keptAt).fileName() == QStringLiteral("library.backup.json"))
            text.explanation = QStringLiteral("The library file was missing, so Tidewell restored ") +
                               phrase + QLatin1Char('.');
        else
            text.explanation = QStringLiteral("The library file couldn't be read, so Tidewell restored ") +
                               phrase +
                               QStringLiteral(". Nothing was deleted: the unreadable file was kept.");
        return text;
    }
    text.symbol = QStringLiteral("exclamationmark.triangle.fill");
    text.title = QStringLiteral("Your library file couldn't be read");
    if (problem.reason) {
        // Left in place for a reason of the moment (the disk, the network, the memory at hand).
        const QString file = QFileInfo(problem.keptAt).fileName() == QStringLiteral("library.backup.json")
                                 ? QStringLiteral("the backup of its library")
                                 : QStringLiteral("its library file");
        text.explanation =
            QStringLiteral("Tidewell couldn't read ") + file + QStringLiteral(" (") +
            inSentence(*problem.reason) +
            QStringLiteral("), so it won't save anything this session and the file stays exactly "
                           "as it is. Reopen the app once the file can be read.");
        return text;
    }
    if (problem.backupUnreadable) {
        text.explanation =
            QStringLiteral("The library file couldn't be read, and neither could its backup, so Tidewell "
                           "started with an empty library. Nothing was deleted: the unreadable file was "
                           "kept as ") +
            QFileInfo(problem.keptAt).fileName() +
            QStringLiteral(" next to the library. Import your browsers again to start fresh.");
        return text;
    }
    // With saving disabled the file is still in its place; otherwise it was kept next to the
    // library and the user can start again.
    text.explanation =
        problem.savingDisabled
            ? QStringLiteral(
                  "Tidewell can't read or move its library file, so it won't save anything this session "
                  "and the file stays exactly as it is. Check the file's permissions, then reopen the app.")
            : QStringLiteral(
                  "Nothing was deleted: the file was kept next to the library. Import your browsers "
                  "again to start fresh.");
    return text;
}

} // namespace

BannerText bannerText(const LibraryStore::LoadProblem& problem, const QLocale& locale)
{
    // Equal paths mean that the kept file is the unsaved library itself, not an unreadable one.
    // The optional is tested before it is read.
    if (problem.unsavedAt && problem.keptAt == *problem.unsavedAt) {
        // Nothing else to tell: the load went cleanly, the library as it was last saved.
        BannerText text;
        text.symbol = QStringLiteral("exclamationmark.triangle.fill");
        text.title = QStringLiteral("Your last changes weren't saved");
        text.explanation =
            QStringLiteral("Tidewell couldn't save your library when it last closed, so it kept the "
                           "whole library, with those changes, in ") +
            *problem.unsavedAt +
            QStringLiteral(". Your library is as it was last saved; to go on from the kept one, "
                           "quit Tidewell and put that file in place of library.json.");
        return text;
    }
    BannerText text = loadText(problem, locale);
    // Both things happened, so the second is added. Each text from loadText ends in a full stop,
    // which is why this one begins with a space.
    if (problem.unsavedAt)
        text.explanation +=
            QStringLiteral(" Changes from when it last closed were kept in ") + *problem.unsavedAt + u'.';
    return text;
}

// The reason is compared whole with two constants from Persistence, so callers must pass those
// unchanged. Any other text is quoted as the system's message.
BannerText saveProblemText(const QString& reason)
{
    BannerText text;
    text.symbol = QStringLiteral("exclamationmark.triangle.fill");
    text.title = QStringLiteral("Tidewell can't save your library");
    // Another copy holding the library is no fault of the system's, and one that saved it since
    // this copy read it is never written over: say what happens to the changes made here.
    if (reason == Persistence::anotherCopyReason)
        text.explanation =
            QStringLiteral("Another copy of Tidewell is running on this library, so changes made here "
                           "can't be saved while it runs. They are kept while this copy is open; it "
                           "saves them if the other copy quits without changing the library.");
    else if (reason == Persistence::changedElsewhereReason)
        text.explanation =
            QStringLiteral("Another copy of Tidewell has saved this library since this one opened it, so "
                           "changes made here won't be saved: they would replace what it saved. To keep "
                           "them, export your bookmarks before you quit.");
    else
        text.explanation =
            QStringLiteral("Your changes are kept while Tidewell is open, and it keeps trying to save "
                           "them. The system said: ") +
            inSentence(reason) + u'.';
    return text;
}

QString windowTitle(const QString& title, bool savesBlocked, bool bannerShown, bool saveFailing)
{
    // A visible banner already explains blocked saves, so the title stays plain then. A failing
    // save marks the title whether or not a banner shows.
    if (!saveFailing && (!savesBlocked || bannerShown))
        return title;
    return title + QStringLiteral(" — ") + notSavingText;
}

void attachUndoManager(LibraryStore& store, UndoManager* manager)
{
    store.setUndoManager(manager);
    // The cap goes on the manager the store now holds; with none there is nothing to cap.
    if (store.undoManager())
        store.undoManager()->capLevelsOfUndo(LibraryStore::undoLevelCap);
}

} // namespace RootPresenter
