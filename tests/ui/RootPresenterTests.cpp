/*
 * Pins the wording, symbols and decisions that three presenters derive from plain state: the main
 * window's banners, title and overlays, the browser picker's counts and rows, and the progress of
 * a sorting run. The presenter functions are called without an instance, on values built by hand.
 * Two tests need a real store: one loads unreadable files from a fixture's folder, the other
 * receives an undo manager. Several tests change one problem or progress value step by step, so a
 * field set early still counts in later checks and the order of the steps matters. Texts that hold
 * numbers are made with a fixed US English locale, so the machine's own settings cannot change the
 * expected strings.
 */
#include "ui/root/OrganizingPresenter.h"
#include "ui/root/RootPresenter.h"
#include "ui/root/SourcePickerPresenter.h"

#include "models/Dates.h"
#include "platform/core/Settings.h"
#include "platform/core/UndoManager.h"
#include "store/Persistence.h"

#include "ViewFixture.h"

#include <gtest/gtest.h>

namespace {

using Phase = OrganizeProgress::Phase;

// The first argument of content() outranks the count: with false, even 10 bookmarks give the
// backdrop; with true, 0 gives the welcome and 1 is enough for the library. The two run indicators
// divide the phases between them: designing has the overlay and no pill, sorting has no overlay,
// and finishing still has the pill. Without a run there is no pill, whatever phase was left
// behind.
TEST(RootPresenterTest, ContentAndRunOverlays)
{
    EXPECT_EQ(RootPresenter::content(false, 10), RootPresenter::Content::backdrop);
    EXPECT_EQ(RootPresenter::content(true, 0), RootPresenter::Content::welcome);
    EXPECT_EQ(RootPresenter::content(true, 1), RootPresenter::Content::library);
    EXPECT_TRUE(RootPresenter::showsOrganizingOverlay(true, Phase::designing));
    EXPECT_FALSE(RootPresenter::showsOrganizingOverlay(true, Phase::sorting));
    EXPECT_TRUE(RootPresenter::showsSortingPill(true, Phase::finishing));
    EXPECT_FALSE(RootPresenter::showsSortingPill(false, Phase::sorting));
    EXPECT_FALSE(RootPresenter::showsSortingPill(true, Phase::designing));
}

// One problem goes through three shapes here: restored from a backup, restored after an unreadable
// file, and not restored at all. Each step changes just the fields named, so moving a step changes
// what the following checks see.
TEST(RootPresenterTest, BannerTexts)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    LibraryStore::LoadProblem problem;
    // The file name in this path selects the wording: library.backup.json leads to "was missing",
    // since no unreadable library file was set aside under another name.
    problem.keptAt = QStringLiteral("/data/Tidewell/library.backup.json");
    problem.restoredFrom = QDateTime(QDate(2026, 3, 4), QTime(9, 5));
    problem.restoredCount = 1234;
    auto text = RootPresenter::bannerText(problem, english);
    EXPECT_EQ(text.symbol, QStringLiteral("arrow.uturn.backward.circle.fill"));
    EXPECT_EQ(text.title, QStringLiteral("Your library was restored from a backup"));
    // The text is checked at its start and its end, which leaves the formatted date between them
    // free to vary with the locale data of the Qt in use.
    EXPECT_TRUE(text.explanation.startsWith(
        QStringLiteral("The library file was missing, so Tidewell restored the backup from ")));
    EXPECT_TRUE(text.explanation.endsWith(QStringLiteral(" (1,234 bookmarks).")));

    // The name is compared with case, so this path does not count as the backup and the text
    // changes from "was missing" to "couldn't be read".
    problem.keptAt = QStringLiteral("/data/Tidewell/Library.Backup.json"); // letter case differs
    // A restore whose count is unknown is still told as a restore; the missing count reads as 0
    // instead of dropping the brackets.
    problem.restoredCount.reset();
    text = RootPresenter::bannerText(problem, english);
    EXPECT_TRUE(text.explanation.startsWith(QStringLiteral("The library file couldn't be read")));
    EXPECT_TRUE(text.explanation.contains(QStringLiteral("(0 bookmarks)")));

    // The restore date is what makes the banner one about a restore. Without it the symbol becomes
    // the warning triangle, and savingDisabled picks between "Nothing was deleted" and "can't
    // read".
    problem.restoredFrom.reset();
    problem.savingDisabled = false;
    text = RootPresenter::bannerText(problem, english);
    EXPECT_EQ(text.symbol, QStringLiteral("exclamationmark.triangle.fill"));
    EXPECT_EQ(text.title, QStringLiteral("Your library file couldn't be read"));
    EXPECT_TRUE(text.explanation.startsWith(QStringLiteral("Nothing was deleted")));
    problem.savingDisabled = true;
    EXPECT_TRUE(RootPresenter::bannerText(problem, english)
                    .explanation.startsWith(QStringLiteral("Tidewell can't read")));
}

// Neither the library file nor its backup could be read: the banner tells of no restore (the
// unreadable backup's file date restored nothing), says the library starts empty and names the file
// the unreadable library was kept as, which "Show in Folder" reveals.
TEST(RootPresenterTest, TheBannerSaysWhenTheBackupCouldNotBeReadEither)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // The files have to be in the folder before the store loads, so they are written in the
    // fixture's preparation step. Neither holds valid JSON, which makes both the library and the
    // fallback to its backup fail.
    ViewFixture f(true, [](ViewFixture& v) {
        v.folder.write(QStringLiteral("library.json"), "{not json");
        v.folder.write(QStringLiteral("library.backup.json"), "garbage");
    });
    // Asserted, not just expected, because the lines below dereference the optional.
    ASSERT_TRUE(f.store->loadProblem());
    // The stamp comes from the fixture's clock, the one the store is expected to name the file by.
    // The comparison holds as long as that clock reads the same now as during the load.
    const QString kept =
        QStringLiteral("library-unreadable-") + Dates::fileStamp(f.clock->now()) + QStringLiteral(".json");
    // The problem holds the full path, while the banner below names just the file and says it lies
    // next to the library.
    EXPECT_EQ(f.store->loadProblem()->keptAt, f.folder.file(kept));
    const RootPresenter::BannerText text = RootPresenter::bannerText(*f.store->loadProblem(), english);
    EXPECT_FALSE(text.restored);
    EXPECT_EQ(text.symbol, QStringLiteral("exclamationmark.triangle.fill"));
    EXPECT_EQ(text.title, QStringLiteral("Your library file couldn't be read"));
    EXPECT_EQ(text.explanation,
              QStringLiteral("The library file couldn't be read, and neither could its backup, so Tidewell "
                             "started with an empty library. Nothing was deleted: the unreadable file was "
                             "kept as ") +
                  kept + QStringLiteral(" next to the library. Import your browsers again to start fresh."));
    // Garbage in either file must not leave a partly filled library behind.
    EXPECT_TRUE(f.store->bookmarks().isEmpty());
}

// A library left in place because it could not be read just now says why, in the system's words,
// and which file: the library file or, when there was none, its backup.
TEST(RootPresenterTest, TheBannerNamesTheSystemsReason)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    LibraryStore::LoadProblem problem;
    // Here keptAt is the library file's own path: the file was not moved. The name again selects
    // the wording, "its library file" here and "the backup of its library" further down.
    problem.keptAt = QStringLiteral("/data/Tidewell/library.json");
    problem.savingDisabled = true;
    problem.reason = QStringLiteral("Input/output error");
    auto text = RootPresenter::bannerText(problem, english);
    EXPECT_EQ(text.symbol, QStringLiteral("exclamationmark.triangle.fill"));
    EXPECT_EQ(text.title, QStringLiteral("Your library file couldn't be read"));
    // The reason goes into the brackets word for word, and the whole text is compared because it
    // promises that the file stays untouched.
    EXPECT_EQ(text.explanation,
              QStringLiteral("Tidewell couldn't read its library file (Input/output error), so it "
                             "won't save anything this session and the file stays exactly as it "
                             "is. Reopen the app once the file can be read."));

    problem.keptAt = QStringLiteral("/data/Tidewell/library.backup.json");
    // This reason ends with a full stop, and the expected text has none before the closing
    // bracket. Saving is still disabled from the first half, which is why the sentence goes on
    // with "won't save".
    problem.reason = QStringLiteral("Stale file handle.");
    text = RootPresenter::bannerText(problem, english);
    EXPECT_TRUE(text.explanation.startsWith(QStringLiteral(
        "Tidewell couldn't read the backup of its library (Stale file handle), so it won't save")))
        << text.explanation.toStdString();
}

// The save banner passes the system's reason on, but says what happens to the changes when another
// copy of Tidewell holds the library or has saved it since: neither is retried as a failed write.
TEST(RootPresenterTest, TheSaveBannerSaysWhatHappensToTheChanges)
{
    // The reason comes without a full stop and the sentence gains one.
    EXPECT_EQ(RootPresenter::saveProblemText(QStringLiteral("No space left on device")).explanation,
              QStringLiteral("Your changes are kept while Tidewell is open, and it keeps trying to save "
                             "them. The system said: No space left on device."));
    // These two reasons are constants of Persistence, passed in like any system message. Taking
    // them from there keeps the test in step with the values the presenter has to recognise.
    const QString anotherCopy = RootPresenter::saveProblemText(Persistence::anotherCopyReason).explanation;
    EXPECT_TRUE(anotherCopy.startsWith(QStringLiteral("Another copy of Tidewell is running on this library")))
        << anotherCopy.toStdString();
    const QString savedElsewhere =
        RootPresenter::saveProblemText(Persistence::changedElsewhereReason).explanation;
    EXPECT_TRUE(savedElsewhere.contains(QStringLiteral("won't be saved"))) << savedElsewhere.toStdString();
    // The ordinary text promises that it keeps trying to save. That promise would be false in both
    // of these cases, so neither text may contain it.
    for (const QString& explanation : {anotherCopy, savedElsewhere})
        EXPECT_FALSE(explanation.contains(QStringLiteral("keeps trying"))) << explanation.toStdString();
}

// A library kept when the last session ended unsaved is named, with the library as last saved:
// alone, or after what the load itself has to say.
TEST(RootPresenterTest, TheBannerNamesALibraryKeptAtTheLastSessionsEnd)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QString kept =
        QStringLiteral("/home/ann/.local/state/Tidewell/library-unsaved-2026-03-04T09-05-00.json");
    LibraryStore::LoadProblem problem;
    // Equal paths in keptAt and unsavedAt mean that the load itself had nothing to report, so the
    // kept file is the banner's whole subject.
    problem.keptAt = kept;
    problem.unsavedAt = kept;
    auto text = RootPresenter::bannerText(problem, english);
    EXPECT_EQ(text.symbol, QStringLiteral("exclamationmark.triangle.fill"));
    EXPECT_FALSE(text.restored);
    EXPECT_EQ(text.title, QStringLiteral("Your last changes weren't saved"));
    EXPECT_EQ(text.explanation,
              QStringLiteral(
                  "Tidewell couldn't save your library when it last closed, so it kept the whole library, "
                  "with those changes, in ") +
                  kept +
                  QStringLiteral(". Your library is as it was last saved; to go on from the kept one, quit "
                                 "Tidewell and put that file in place of library.json."));

    // Now keptAt differs from unsavedAt, which is still set from above. The load problem takes the
    // title and the start of the text, and the kept file moves to a last sentence.
    problem.keptAt = QStringLiteral("/home/ann/.local/share/Tidewell/library.json");
    problem.savingDisabled = true;
    text = RootPresenter::bannerText(problem, english);
    EXPECT_EQ(text.title, QStringLiteral("Your library file couldn't be read"));
    EXPECT_TRUE(text.explanation.startsWith(QStringLiteral("Tidewell can't read or move its library file")));
    EXPECT_TRUE(text.explanation.endsWith(QStringLiteral(" Changes from when it last closed were kept in ") +
                                          kept + QStringLiteral(".")))
        << text.explanation.toStdString();
}

// The answer has three states: true shows the prompt, false settles that it is not shown, and none
// postpones the decision.
TEST(RootPresenterTest, FeedbackPromptDecision)
{
    struct Case {
        const char* name;
        bool loadProblem;
        bool sheet;
        bool organizing;
        bool answered;
        qsizetype bookmarks;
        std::optional<bool> shown; // none: left as it is, a later trigger asks again
    };
    // The last row fixes the order of the tests: the banner alone gives none and an empty library
    // alone gives false, but together they give none. A temporary obstacle is therefore weighed
    // before the library's size, and the question is not settled while the banner is up.
    const Case cases[] = {
        {"a free window", false, false, false, false, 10, true},
        {"the load-problem banner", true, false, false, false, 10, std::nullopt},
        {"a sheet", false, true, false, false, 10, std::nullopt},
        {"a run", false, false, true, false, 10, std::nullopt},
        {"answered before", false, false, false, true, 10, false},
        {"an empty library", false, false, false, false, 0, false},
        {"the banner over an empty library", true, false, false, false, 0, std::nullopt},
    };
    // The optionals are compared whole, so a false where none is expected fails, although both
    // would leave the prompt hidden.
    for (const Case& c : cases)
        EXPECT_EQ(
            RootPresenter::feedbackPrompt(c.loadProblem, c.sheet, c.organizing, c.answered, c.bookmarks),
            c.shown)
            << c.name;
}

// Two inputs decide the footnote: the preferred engine and why the model is unavailable, where no
// reason means that it can be used. The model is named just when it is both available and not
// ruled out by the preference.
TEST(SourcePickerPresenterTest, FootnoteGivesTheReasonOnlyWhenTheModelIsWanted)
{
    using Reason = LanguageModel::UnavailableReason;
    const QString here = QStringLiteral("Sorted on-device. Your bookmarks never leave your computer.");
    const QString model =
        QStringLiteral("Sorted on-device by Apple Intelligence. Your bookmarks never leave your computer.");
    const QString reason = QStringLiteral(
        "No on-device language model is available here, so Tidewell uses its built-in sorter.");
    struct Case {
        EnginePreference preference;
        std::optional<Reason> unavailable;
        QString text;
        std::optional<QString> reason;
    };
    // The first two rows give different causes and expect the same sentence, so the cause itself
    // is not shown. With the built-in sorter chosen, a missing model is no news and the reason
    // stays empty; an available one goes unmentioned too.
    const Case cases[] = {
        {EnginePreference::automatic, Reason::other, here, reason},
        {EnginePreference::appleIntelligence, Reason::deviceNotEligible, here, reason},
        {EnginePreference::builtIn, Reason::other, here, std::nullopt},
        {EnginePreference::automatic, std::nullopt, model, std::nullopt},
        {EnginePreference::builtIn, std::nullopt, here, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto footnote = SourcePickerPresenter::privacyFootnote(c.preference, c.unavailable);
        EXPECT_EQ(footnote.text, c.text) << rawValue(c.preference).toStdString();
        EXPECT_EQ(footnote.reason, c.reason) << rawValue(c.preference).toStdString();
    }
}

// The suffix stands in for a banner that is not on screen: with the second argument true, a true
// third argument gives the bare name and a false one adds the suffix. The last argument outranks
// that, adding the suffix even while the third is true.
TEST(RootPresenterTest, TitleKeepsSayingThatNothingIsSaved)
{
    EXPECT_EQ(RootPresenter::windowTitle(QStringLiteral("All"), false, false), QStringLiteral("All"));
    EXPECT_EQ(RootPresenter::windowTitle(QStringLiteral("All"), true, true), QStringLiteral("All"));
    EXPECT_EQ(RootPresenter::windowTitle(QStringLiteral("All"), true, false),
              QStringLiteral("All — Not Saving Changes"));
    // A save that keeps failing is told all along, banner or not.
    EXPECT_EQ(RootPresenter::windowTitle(QStringLiteral("All"), false, true, true),
              QStringLiteral("All — Not Saving Changes"));
}

// Attaching also limits the manager: 100 levels come down to 50, 20 stay as they are, and 0
// becomes 50, so a zero is not kept as a limit.
TEST(RootPresenterTest, UndoManagerIsCappedAtFifty)
{
    LibraryStore::Dependencies dependencies;
    // Settings held in memory keep the test away from those of the person running it.
    dependencies.settings = Settings::inMemory();
    LibraryStore store(true, dependencies);
    // Just the first pair spells out its type; that fixes the element type of the list, and the
    // other braces convert to it.
    for (const auto& [given, expected] : {std::pair{0, 50}, {100, 50}, {20, 20}}) {
        UndoManager manager;
        manager.setLevelsOfUndo(given);
        RootPresenter::attachUndoManager(store, &manager);
        EXPECT_EQ(store.undoManager(), &manager);
        EXPECT_EQ(manager.levelsOfUndo(), expected) << given;
    }
}

// Builds a source as detection would report it. No count means that it could not be counted, which
// differs from a count of 0, and an empty key set means that its bookmarks cannot be matched with
// those of other sources.
DetectedSource source(const QString& path, std::optional<qsizetype> count, QSet<QString> keys = {},
                      bool needsPermission = false)
{
    DetectedSource result;
    result.browserName = QStringLiteral("Chromium");
    result.fileURL = path;
    result.count = count;
    result.dedupKeys = std::move(keys);
    result.needsPermission = needsPermission;
    return result;
}

// The range is half open: keys(0, 500) holds "0" to "499", 500 keys, so neighbouring ranges share
// none.
QSet<QString> keys(int from, int to)
{
    QSet<QString> result;
    for (int i = from; i < to; ++i)
        result.insert(QString::number(i));
    return result;
}

TEST(SourcePickerPresenterTest, ChosenCountsNewKeysOnce)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // The two readable sources overlap in keys 200 to 499. The others each have one cause to be
    // left out: no permission and no count, no permission despite a count of 70, and nothing
    // inside.
    const QList<DetectedSource> sources{
        source(QStringLiteral("/a"), 500, keys(0, 500)), source(QStringLiteral("/b"), 400, keys(200, 600)),
        source(QStringLiteral("/locked"), std::nullopt, {}, true),
        // Counted before the system refused it: still never chosen.
        source(QStringLiteral("/refused"), 70, keys(900, 970), true), source(QStringLiteral("/empty"), 0)};
    auto chosen = SourcePickerPresenter::chosen(sources, {});
    ASSERT_EQ(chosen.size(), 2);
    // The union of the keys is counted: 500 + 400 - 300 shared = 600. A plain sum would promise
    // 900 imports.
    EXPECT_EQ(SourcePickerPresenter::chosenCount(chosen, {}), 600);
    EXPECT_EQ(SourcePickerPresenter::primaryTitle(QStringLiteral("Import & Organize"), 600, english),
              QStringLiteral("Import & Organize 600"));
    // The second argument lists the paths to leave out. Without /a, the 300 shared keys count for
    // /b again, giving its full 400.
    chosen = SourcePickerPresenter::chosen(sources, {QStringLiteral("/a")});
    EXPECT_EQ(SourcePickerPresenter::chosenCount(chosen, {}), 400);
    // Everything already in the library: the bare title.
    EXPECT_EQ(SourcePickerPresenter::chosenCount(chosen, keys(0, 1000)), 0);
    // A count of 0 is dropped from the title, so the button does not offer to import "0".
    EXPECT_EQ(SourcePickerPresenter::primaryTitle(QStringLiteral("Import"), 0, english),
              QStringLiteral("Import"));
    // A store without keys: the plain sum.
    chosen = SourcePickerPresenter::chosen({sources[0], source(QStringLiteral("/c"), 1204)}, {});
    // 500 from the first source and 1,204 from the one without keys make 1,704. The title below is
    // given its own number, independent of this sum.
    EXPECT_EQ(SourcePickerPresenter::chosenCount(chosen, {}), 1704);
    EXPECT_EQ(SourcePickerPresenter::primaryTitle(QStringLiteral("Import & Organize"), 1204, english),
              QStringLiteral("Import & Organize 1,204"));

    // Missing permission is looked at before the count: /locked has none and /refused has 70, yet
    // both rows offer to allow access. Count 0 without that flag is "empty", and a positive count
    // gets the toggle.
    EXPECT_EQ(SourcePickerPresenter::trailing(sources[2]), SourcePickerPresenter::Trailing::allow);
    EXPECT_EQ(SourcePickerPresenter::trailing(sources[3]), SourcePickerPresenter::Trailing::allow);
    EXPECT_EQ(SourcePickerPresenter::trailing(sources[4]), SourcePickerPresenter::Trailing::empty);
    EXPECT_EQ(SourcePickerPresenter::trailing(sources[0]), SourcePickerPresenter::Trailing::toggle);
    EXPECT_EQ(SourcePickerPresenter::rowDetail(sources[2], english),
              QStringLiteral("Tidewell isn't allowed to read Chromium bookmarks"));
    EXPECT_EQ(SourcePickerPresenter::rowDetail(source(QStringLiteral("/d"), 1234), english),
              QStringLiteral("1,234 bookmarks"));
    EXPECT_EQ(SourcePickerPresenter::rowDetail(source(QStringLiteral("/d"), 1), english),
              QStringLiteral("1 bookmarks"));

    // A store that was there but could not be read has no count, which is not an empty store.
    const DetectedSource broken = source(QStringLiteral("/broken"), std::nullopt);
    EXPECT_EQ(SourcePickerPresenter::trailing(broken), SourcePickerPresenter::Trailing::unreadable);
    EXPECT_EQ(SourcePickerPresenter::rowDetail(broken, english), QStringLiteral("Couldn't read"));
    EXPECT_EQ(SourcePickerPresenter::rowDetail(sources[4], english), QStringLiteral("0 bookmarks"));
    // Without a count there is nothing to promise, so an unreadable source is left out even though
    // nobody deselected it.
    EXPECT_TRUE(SourcePickerPresenter::chosen({broken}, {}).isEmpty());
}

// One progress value is moved through the phases in their order. The first checks rely on a new
// value starting in the preparing phase, as it is not set here.
TEST(OrganizingPresenterTest, TextsAndFractionPerPhase)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    OrganizeProgress progress;
    progress.total = 1234;
    EXPECT_EQ(OrganizingPresenter::title(Phase::preparing), QStringLiteral("Reading your bookmarks"));
    EXPECT_EQ(OrganizingPresenter::subtitle(progress, std::nullopt, english),
              QStringLiteral("1,234 bookmarks"));
    // The early phases have fixed fractions, 0.02 and then 0.08, both below the 0.1 where sorting
    // begins, so the bar does not move back between phases.
    EXPECT_DOUBLE_EQ(OrganizingPresenter::fraction(progress), 0.02);
    progress.phase = Phase::designing;
    EXPECT_EQ(OrganizingPresenter::subtitle(progress, std::nullopt, english),
              QStringLiteral("Reading 1,234 bookmarks for themes"));
    EXPECT_DOUBLE_EQ(OrganizingPresenter::fraction(progress), 0.08);
    progress.phase = Phase::sorting;
    progress.completed = 617;
    progress.recent = {{QUuid::createUuid(), QStringLiteral("Qt docs"), QStringLiteral("Elsewhere")}};
    EXPECT_EQ(OrganizingPresenter::subtitle(progress, QStringLiteral("about 3 min left"), english),
              QStringLiteral("617 of 1,234, about 3 min left"));
    // 617 of 1,234 is exactly half, which lands at 0.54 because sorting fills just a part of the
    // bar. The value comes from a calculation, hence the tolerance.
    EXPECT_NEAR(OrganizingPresenter::fraction(progress), 0.54, 1e-9);
    EXPECT_EQ(OrganizingPresenter::pillStatus(progress, english), QStringLiteral("Sorting 617 of 1,234"));
    EXPECT_EQ(OrganizingPresenter::pillLatest(progress), QStringLiteral("Qt docs"));
    // The progress lists no categories here, so a name that appears in the recent entries still
    // has no index.
    EXPECT_FALSE(OrganizingPresenter::categoryIndex(progress, QStringLiteral("Elsewhere")));
    // A total of 0 must not be divided by; the fraction stays at the start of the sorting range.
    progress.total = 0;
    progress.completed = 0;
    EXPECT_DOUBLE_EQ(OrganizingPresenter::fraction(progress), 0.1);
    progress.phase = Phase::finishing;
    EXPECT_EQ(OrganizingPresenter::pillStatus(progress, english), QStringLiteral("Finishing up"));
    // The recent entry from the sorting phase is still there; the finishing phase is what hides
    // it.
    EXPECT_FALSE(OrganizingPresenter::pillLatest(progress));
    EXPECT_EQ(OrganizingPresenter::subtitle(progress, std::nullopt, english), QStringLiteral("Almost there"));
    EXPECT_DOUBLE_EQ(OrganizingPresenter::fraction(progress), 1.0);
}

TEST(OrganizingPresenterTest, AChipsSymbolComesFromItsNameAlone)
{
    struct Asked : SymbolPicker {
        mutable QStringList calls;
        QString validated(const QString& proposal, const QString& name, const QString& summary,
                          const QSet<QString>& avoiding) const override
        {
            // Joining with bars keeps empty arguments visible: "|Travel||0" reads as no proposal,
            // the name, no summary and nothing to avoid.
            calls.append(QStringList{proposal, name, summary, QString::number(avoiding.size())}.join(u'|'));
            return QStringLiteral("star");
        }
    } asked;
    EXPECT_EQ(OrganizingPresenter::chipSymbol(asked, QStringLiteral("Travel")), QStringLiteral("star"));
    EXPECT_EQ(asked.calls, QStringList{QStringLiteral("|Travel||0")});
    // The standard picker gets the same call, which shows that the name alone is enough for a
    // fitting symbol.
    EXPECT_EQ(OrganizingPresenter::chipSymbol(*SymbolPicker::standard(), QStringLiteral("Travel")),
              QStringLiteral("airplane"));
}

} // namespace
