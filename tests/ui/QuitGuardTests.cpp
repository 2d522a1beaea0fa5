#include "platform/testing/ScriptedPrompter.h"
#include "store/Persistence.h"
#include "ui/app/QuitGuard.h"

#include "ViewFixture.h"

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
        f.store->setBookmarks({ViewFixture::bookmark(QStringLiteral("https://a.example/"), QStringLiteral("A"))});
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
