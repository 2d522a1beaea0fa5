#include "platform/testing/ScriptedPrompter.h"
#include "store/LibraryFile.h"
#include "store/Persistence.h"
#include "ui/LibraryWindow.h"
#include "ui/app/CommandState.h"
#include "ui/app/LibraryCommands.h"
#include "ui/app/QuitGuard.h"

#include "ViewFixture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>

// Quitting while the library file cannot be written asks first, and each answer does what it says.
TEST(QuitGuard, QuittingWithUnsavedChangesAsksFirst)
{
    using Q = QuitGuard::Option;
    struct Case {
        const char* what;
        bool writable;
        QList<int> answers;
        bool exportTo; // the save panel answers with a file (else it is cancelled)
        bool quits;
        qsizetype questions;
    };
    const Case cases[] = {
        {"saved: no question", true, {}, false, true, 0},
        {"keep trying", false, {Q::keepTrying}, false, false, 1},
        {"quit anyway", false, {Q::quitAnyway}, false, true, 1},
        {"export, then quit", false, {Q::exportBookmarks}, true, true, 1},
        {"export cancelled: asked again", false, {Q::exportBookmarks, Q::keepTrying}, false, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewFixture f(true);
        f.store->setBookmarks(
            {ViewFixture::bookmark(QStringLiteral("https://a.example/"), QStringLiteral("A"))});
        f.store->scheduleSave(); // still waiting in its delay
        if (!c.writable) {
            ASSERT_TRUE(QDir(f.folder.path()).mkdir(Persistence::libraryFileName));
        }
        if (c.exportTo)
            f.panels.saveLocation = f.folder.file(QStringLiteral("export.html"));
        ScriptedPrompter prompter;
        prompter.choices = c.answers;

        EXPECT_EQ(QuitGuard::mayQuit(*f.store, prompter, f.panels), c.quits);
        ASSERT_EQ(prompter.chosenFrom.size(), c.questions);
        if (c.questions > 0) {
            EXPECT_TRUE(prompter.chosenFrom.first().message.contains(*f.store->saveProblem()));
            EXPECT_EQ(prompter.chosenFrom.first().options[Q::quitAnyway], QStringLiteral("Quit Anyway"));
        }
        if (c.writable) {
            EXPECT_TRUE(QFile::exists(f.store->persistence().libraryFilePath()));
        }
        if (c.exportTo) {
            QFile exported(*f.panels.saveLocation);
            ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
            EXPECT_TRUE(exported.readAll().contains("https://a.example/"));
        }
    }
}

// In a session whose saving is off since the load, changes made since (an import) are asked about
// too; the question says why nothing can be saved, and keeps "stay" first.
TEST(QuitGuard, ChangesInASessionWhoseSavingIsOffAreAskedAbout)
{
    using Q = QuitGuard::Option;
    struct Case {
        const char* what;
        int answer;
        bool exportTo;
        bool quits;
    };
    const Case cases[] = {
        {"cancel", Q::keepTrying, false, false},
        {"quit anyway", Q::quitAnyway, false, true},
        {"export, then quit", Q::exportBookmarks, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Something other than a file where the library belongs: it is never read or saved over.
        ViewFixture f(true,
                      [](ViewFixture& f) { QDir(f.folder.path()).mkdir(Persistence::libraryFileName); });
        ASSERT_TRUE(f.store->savesBlocked());
        ScriptedPrompter prompter;
        EXPECT_TRUE(QuitGuard::mayQuit(*f.store, prompter, f.panels)) << "nothing changed since the load";
        EXPECT_TRUE(prompter.chosenFrom.isEmpty());

        RawBookmark imported;
        imported.title = QStringLiteral("Imported");
        imported.url = *URL::fromString(QStringLiteral("https://imported.example/"));
        f.store->merge({imported}, false);
        if (c.exportTo)
            f.panels.saveLocation = f.folder.file(QStringLiteral("export.html"));
        prompter.choices = {c.answer};
        EXPECT_EQ(QuitGuard::mayQuit(*f.store, prompter, f.panels), c.quits);
        ASSERT_EQ(prompter.chosenFrom.size(), 1);
        const Prompter::Choice& asked = prompter.chosenFrom.first();
        EXPECT_EQ(asked.title, QStringLiteral("Your changes can't be saved"));
        EXPECT_TRUE(asked.message.startsWith(QStringLiteral("Saving is off for this session")))
            << asked.message.toStdString();
        EXPECT_EQ(asked.options, (QStringList{"Cancel", "Quit Anyway", "Export Bookmarks…"}));
        EXPECT_EQ(asked.destructive, Q::quitAnyway);
        if (c.exportTo) {
            EXPECT_TRUE(f.folder.read(QStringLiteral("export.html")).contains("https://imported.example/"));
        }
    }
}

namespace {

// The main window over a loaded store, its questions answered by a script; ending the application
// is counted instead.
struct QuittingWindow : ViewFixture {
    std::shared_ptr<ScriptedPrompter> prompter = std::make_shared<ScriptedPrompter>();
    std::unique_ptr<LibraryWindow> window;
    int quits = 0;

    explicit QuittingWindow(const std::function<void(ViewFixture&)>& prepare = {})
        : ViewFixture(true, prepare)
    {
        window = std::make_unique<LibraryWindow>(
            *store, std::shared_ptr<FilePanels>(&panels, [](FilePanels*) {}), prompter);
        window->endApplication = [this] { ++quits; };
        window->show();
        QApplication::processEvents();
    }

    // Every write of the library file fails from now on, whoever runs the test.
    void failWrites() const { ASSERT_TRUE(QDir(folder.path()).mkdir(Persistence::libraryFileName)); }
    void allowWrites() const { ASSERT_TRUE(QDir(folder.path()).rmdir(Persistence::libraryFileName)); }
    void edit(const QString& address)
    {
        store->setBookmarks(store->bookmarks() +
                            QList<Bookmark>{bookmark(address, QStringLiteral("Edited"))});
        store->scheduleSave();
    }
    QAction* quitCommand() const { return window->commands()->action(CommandState::Command::quit); }
    QStringList kept() const
    {
        return QDir(folder.path())
            .entryList({Persistence::unsavedPrefix + QStringLiteral("-*.json")}, QDir::Files);
    }
};

QStringList* capturedMessages = nullptr;

void captureMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    if (capturedMessages)
        capturedMessages->append(message);
}

} // namespace

// Quitting through the window, by its close button or File ▸ Quit, while the library cannot be
// written asks first; nothing is lost without the person saying so: staying keeps every edit, an
// export holds them, and once the file can be written again quitting writes it without a question.
TEST(QuitGuard, QuittingTheWindowWhileSavesFailAsksAndLosesNothing)
{
    using Q = QuitGuard::Option;
    for (const bool exportFirst : {true, false}) {
        SCOPED_TRACE(exportFirst ? "export, then quit" : "quit once the file can be written");
        QuittingWindow w;
        w.failWrites();
        w.edit(QStringLiteral("https://kept.example/"));

        w.prompter->choices = {Q::keepTrying};
        EXPECT_FALSE(w.window->close()) << "the close button asks first";
        ASSERT_EQ(w.prompter->chosenFrom.size(), 1);
        EXPECT_EQ(w.prompter->chosenFrom.last().options[Q::quitAnyway], QStringLiteral("Quit Anyway"));
        EXPECT_EQ(w.quits, 0);
        EXPECT_TRUE(w.window->isVisible());
        EXPECT_FALSE(w.window->isQuitting());

        w.prompter->choices = {Q::keepTrying};
        w.quitCommand()->trigger();
        ASSERT_EQ(w.prompter->chosenFrom.size(), 2) << "File ▸ Quit asks too";
        EXPECT_EQ(w.quits, 0);
        EXPECT_EQ(w.store->bookmarks().size(), 1);

        if (exportFirst) {
            w.panels.saveLocation = w.folder.file(QStringLiteral("export.html"));
            w.prompter->choices = {Q::exportBookmarks};
            w.quitCommand()->trigger();
            EXPECT_EQ(w.prompter->chosenFrom.size(), 3);
            EXPECT_TRUE(w.folder.read(QStringLiteral("export.html")).contains("https://kept.example/"));
            EXPECT_TRUE(w.kept().isEmpty()) << "the person chose what to keep";
        } else {
            w.allowWrites();
            w.quitCommand()->trigger();
            EXPECT_EQ(w.prompter->chosenFrom.size(), 2);
            const std::optional<LibrarySnapshot> written =
                LibraryFile::decode(w.folder.read(Persistence::libraryFileName));
            ASSERT_TRUE(written);
            EXPECT_EQ(written->bookmarks, w.store->bookmarks());
        }
        EXPECT_EQ(w.quits, 1);
    }
}

// The session manager's signals end the application without a question (a session end must not
// wait for one). When the library cannot be written, the whole of it goes to a file of its own and
// standard error says where; with saving off since the load, changes made since go there too.
TEST(QuitGuard, ASessionEndWhileSavesFailKeepsTheLibraryAndSaysWhere)
{
    for (const bool blocked : {false, true}) {
        SCOPED_TRACE(blocked ? "saving off since the load" : "writes failing");
        QuittingWindow w([blocked](ViewFixture& f) {
            if (blocked)
                QDir(f.folder.path()).mkdir(Persistence::libraryFileName);
        });
        ASSERT_EQ(w.store->savesBlocked(), blocked);
        if (!blocked)
            w.failWrites();
        w.edit(QStringLiteral("https://kept.example/"));

        QStringList messages;
        capturedMessages = &messages;
        const QtMessageHandler previous = qInstallMessageHandler(&captureMessage);
        w.window->quit();
        qInstallMessageHandler(previous);
        capturedMessages = nullptr;

        EXPECT_TRUE(w.prompter->chosenFrom.isEmpty());
        EXPECT_EQ(w.quits, 1);
        ASSERT_EQ(w.kept().size(), 1);
        const QString path = w.folder.file(w.kept().first());
        const std::optional<LibrarySnapshot> kept = LibraryFile::decode(w.folder.read(w.kept().first()));
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->bookmarks, w.store->bookmarks());
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.first().contains(path)) << messages.first().toStdString();
    }
}
