#include "ui/LibraryWindow.h"
#include "ui/root/ContentView.h"
#include "ui/theme/AmbientBackground.h"

#include "platform/core/UndoManager.h"

#include "ViewFixture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

// The root of the main window over a loaded store; also renders the welcome screen, the organizing
// overlay, the sorting pill, a toast and the banner (kept by scripts/screenshots).
namespace {

struct Root : ViewFixture {
    std::unique_ptr<LibraryWindow> window;
    Root() : ViewFixture(true)
    {
        window = std::make_unique<LibraryWindow>(*store, std::shared_ptr<FilePanels>(&panels, [](FilePanels*) {}));
        window->resize(1180, 760);
        window->show();
        QApplication::processEvents();
    }
    ContentView& content() const { return *window->contentView(); }

    void shoot(const QString& name) const
    {
        QString folderPath = qEnvironmentVariable("TIDEWELL_SCREENSHOTS_DIR");
        if (folderPath.isEmpty())
            folderPath = folder.file(QStringLiteral("shots"));
        QDir().mkpath(folderPath);
        QApplication::processEvents();
        const QImage image = window->grab().toImage();
        ASSERT_FALSE(image.isNull());
        ASSERT_TRUE(image.save(QDir(folderPath).filePath(name + QStringLiteral(".png"))));
    }
};

TEST(ContentViewTest, BackdropUntilLoadedThenWelcomeOrLibrary)
{
    ViewFixture doubles;
    LibraryStore::Dependencies dependencies;
    dependencies.libraryFolder = doubles.folder.path();
    dependencies.settings = doubles.settings;
    dependencies.scheduler = doubles.scheduler;
    dependencies.browserSources = BrowserSources::unavailable();
    LibraryStore loading(false, dependencies); // its load starts once the event loop runs
    LibraryWindow window(loading, std::shared_ptr<FilePanels>(&doubles.panels, [](FilePanels*) {}));
    EXPECT_FALSE(window.contentView()->dropURLs({QUrl(QStringLiteral("https://example.org/early"))}));
    EXPECT_EQ(window.contentView()->currentContent(), static_cast<QWidget*>(window.contentView()->backdrop()));

    Root root;
    EXPECT_EQ(root.content().currentContent(), static_cast<QWidget*>(root.content().welcome()));
    ASSERT_NE(root.content().welcome(), nullptr);
    root.fillLibrary();
    EXPECT_EQ(root.content().currentContent(), root.content().library());
    EXPECT_TRUE(root.content().library()->isVisible());
    // Deleting the last bookmark brings the welcome screen back.
    root.store->setBookmarks({});
    EXPECT_EQ(root.content().currentContent(), static_cast<QWidget*>(root.content().welcome()));
    EXPECT_FALSE(root.content().library()->isVisible());
}

TEST(ContentViewTest, ToastShowsAboveThePillAndRunsItsAction)
{
    Root root;
    root.fillLibrary();
    bool undone = false;
    root.store->showToast(QStringLiteral("trash"), QStringLiteral("Deleted 3 bookmarks"), QStringLiteral("Undo"),
                          [&undone] { undone = true; });
    ASSERT_NE(root.content().toastView(), nullptr);
    root.shoot(QStringLiteral("root-toast"));

    OrganizeProgress progress;
    progress.phase = OrganizeProgress::Phase::sorting;
    progress.total = 1234;
    progress.completed = 617;
    progress.recent = {{QUuid::createUuid(), QStringLiteral("QWidget Class | Qt Widgets 6.4"), QStringLiteral("Development")}};
    root.store->setOrganizing(true);
    root.store->setProgress(progress);
    ASSERT_NE(root.content().pill(), nullptr);
    EXPECT_EQ(root.content().overlay(), nullptr);
    ASSERT_NE(root.content().toastView(), nullptr);
    EXPECT_TRUE(root.content().toastView()->isVisible());
    EXPECT_LE(root.content().toastView()->geometry().bottom(), root.content().pill()->geometry().top());
    EXPECT_EQ(root.content().pill()->statusLabel()->text(), QStringLiteral("Sorting 617 of 1,234"));
    root.shoot(QStringLiteral("root-sorting-pill"));

    ASSERT_NE(root.content().toastView()->actionButton(), nullptr);
    root.content().toastView()->actionButton()->click();
    EXPECT_TRUE(undone);
    EXPECT_FALSE(root.store->toast());
    EXPECT_EQ(root.content().toastView(), nullptr);

    root.content().pill()->stopButton()->click();
    EXPECT_FALSE(root.store->isOrganizing());
    EXPECT_EQ(root.content().pill(), nullptr);
}

TEST(ContentViewTest, OverlayWhilePreparingAndDesigning)
{
    Root root;
    root.fillLibrary();
    OrganizeProgress progress;
    progress.phase = OrganizeProgress::Phase::designing;
    progress.total = 1234;
    progress.categories = {QStringLiteral("Development"), QStringLiteral("News & Reading"), QStringLiteral("Travel")};
    progress.recent = {{QUuid::createUuid(), QStringLiteral("Hacker News"), QStringLiteral("News & Reading")},
                       {QUuid::createUuid(), QStringLiteral("A page elsewhere"), QStringLiteral("Misc")}};
    root.store->setOrganizing(true);
    root.store->setProgress(progress);
    ASSERT_NE(root.content().overlay(), nullptr);
    EXPECT_EQ(root.content().pill(), nullptr);
    EXPECT_EQ(root.content().overlay()->titleLabel()->text(), QStringLiteral("Designing your categories"));
    EXPECT_EQ(root.content().overlay()->subtitleLabel()->text(), QStringLiteral("Reading 1,234 bookmarks for themes"));
    root.shoot(QStringLiteral("root-organizing-overlay"));
    root.content().overlay()->cancelButton()->click();
    EXPECT_FALSE(root.store->isOrganizing());
    EXPECT_EQ(root.content().overlay(), nullptr);
}

TEST(ContentViewTest, BannerRevealsAndDismissesAndTheTitleRemembers)
{
    Root root;
    root.fillLibrary();
    LibraryStore::LoadProblem problem;
    problem.keptAt = root.folder.file(QStringLiteral("library-unreadable.json"));
    problem.savingDisabled = true;
    root.store->setLoadProblem(problem);
    ASSERT_NE(root.content().banner(), nullptr);
    root.shoot(QStringLiteral("root-load-problem-banner"));
    root.content().banner()->revealButton()->click();
    ASSERT_EQ(root.workspace->revealed.size(), 1);
    EXPECT_EQ(root.workspace->revealed.first(), problem.keptAt);
    root.content().banner()->okButton()->click();
    QApplication::processEvents();
    EXPECT_EQ(root.content().banner(), nullptr);
    EXPECT_FALSE(root.store->loadProblem());
}

TEST(ContentViewTest, WelcomeScreenListsSourcesAndDropsReachTheStore)
{
    Root root;
    DetectedSource chromium;
    chromium.kind = BrowserKind::allCases()[0];
    chromium.browserName = QStringLiteral("Chromium");
    chromium.fileURL = root.folder.file(QStringLiteral("Bookmarks"));
    chromium.count = 1204;
    DetectedSource locked = chromium;
    locked.browserName = QStringLiteral("Safari");
    locked.fileURL = root.folder.file(QStringLiteral("Bookmarks.plist"));
    locked.count.reset();
    locked.needsPermission = true;
    DetectedSource empty = chromium;
    empty.profileName = QStringLiteral("Work");
    empty.fileURL = root.folder.file(QStringLiteral("Work/Bookmarks"));
    empty.count = 0;
    root.store->setDetectedSources({chromium, locked, empty});
    QApplication::processEvents();
    SourcePicker* picker = root.content().welcome()->picker();
    EXPECT_EQ(picker->primaryButton()->text(), QStringLiteral("Import && Organize 1,204"));
    EXPECT_TRUE(picker->primaryButton()->isEnabled());
    root.shoot(QStringLiteral("root-welcome"));
    picker->setExcluded(chromium.fileURL, true);
    EXPECT_FALSE(picker->primaryButton()->isEnabled());
    EXPECT_EQ(picker->primaryButton()->text(), QStringLiteral("Import && Organize"));

    // A link dropped anywhere on the window is added.
    EXPECT_FALSE(root.content().dropURLs({QUrl::fromLocalFile(root.folder.file(QStringLiteral("paper.pdf")))}));
    EXPECT_TRUE(root.content().dropURLs({QUrl(QStringLiteral("https://example.org/dropped"))}));
}

TEST(ContentViewTest, EditMenuFollowsTheWindowUndoManager)
{
    Root root;
    UndoManager* manager = root.window->undoManager();
    EXPECT_EQ(root.store->undoManager(), manager);
    EXPECT_EQ(manager->levelsOfUndo(), LibraryStore::undoLevelCap);
    EXPECT_FALSE(root.window->undoAction()->isEnabled());
    int value = 0;
    manager->registerUndo([&value] { value = 0; });
    manager->setActionName(QStringLiteral("Delete"));
    value = 1;
    EXPECT_TRUE(root.window->undoAction()->isEnabled());
    EXPECT_EQ(root.window->undoAction()->text(), QStringLiteral("Undo Delete"));
    EXPECT_EQ(root.window->undoAction()->shortcut(), QKeySequence(QKeySequence::Undo));
    root.window->undoAction()->trigger();
    EXPECT_EQ(value, 0);
}

} // namespace
