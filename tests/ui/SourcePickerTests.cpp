#include "ui/root/SourcePickerPresenter.h"
#include "ui/root/WelcomeView.h"
#include "ui/theme/BusyIndicator.h"

#include "ViewFixture.h"
#include "platform/core/ImportError.h"
#include "platform/testing/FaultyFileTree.h"
#include "support/FakeHome.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

DetectedSource unreadChromium(std::optional<QString> problem)
{
    DetectedSource source;
    source.kind = BrowserKind::chrome;
    source.browserName = QStringLiteral("Chrome");
    source.fileURL = QStringLiteral("/home/u/.config/google-chrome/Default/Bookmarks");
    source.problem = std::move(problem);
    return source;
}

// A picker over the stores found in a fake home, read through `tree`, once they are found.
struct FoundStores {
    ViewFixture view;
    SourcePicker picker;

    FoundStores(const FakeHome& home, std::shared_ptr<FileTree> tree)
        : view(false,
               [&](ViewFixture& f) {
                   f.browserSources =
                       BrowserSources::standard(BrowserDiscovery::Locations::under(home.path()), tree);
               }),
          picker(*view.store, view.panels, QStringLiteral("Import"))
    {
        QCoro::waitFor(view.store->discover());
        QApplication::processEvents();
    }

    // What the picker's labels say.
    QStringList texts() const
    {
        QStringList result;
        for (const QLabel* label : picker.findChildren<QLabel*>())
            result.append(label->text());
        return result;
    }
};

} // namespace

TEST(SourcePickerPresenterTest, AStoreThatCouldNotBeReadSaysWhy)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const DetectedSource cutOff = unreadChromium(UnreadableReason::cutOff());
    EXPECT_EQ(SourcePickerPresenter::rowDetail(cutOff, english),
              QStringLiteral("Couldn't read: the file is cut off"));
    EXPECT_EQ(SourcePickerPresenter::trailing(cutOff), SourcePickerPresenter::Trailing::unreadable);
    EXPECT_TRUE(SourcePickerPresenter::chosen({cutOff}, {}).isEmpty());
    // Why is not always known.
    EXPECT_EQ(SourcePickerPresenter::rowDetail(unreadChromium(std::nullopt), english),
              QStringLiteral("Couldn't read"));
}

// A store whose links are all too long to keep is not empty: its row says what it holds and why
// none of it can come in, and it offers nothing to import. Elsewhere the links left out are said
// beside the count.
TEST(SourcePickerPresenterTest, AStoreWhoseLinksAreTooLongToKeepSaysSo)
{
    using Trailing = SourcePickerPresenter::Trailing;
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    struct Case {
        qsizetype count;
        qsizetype tooLong;
        QString detail;
        Trailing trailing;
    };
    const Case cases[] = {
        {0, 2, QStringLiteral("0 bookmarks \u00B7 2 links too long to keep"), Trailing::tooLong},
        {0, 1, QStringLiteral("0 bookmarks \u00B7 1 link too long to keep"), Trailing::tooLong},
        {1204, 1500, QStringLiteral("1,204 bookmarks \u00B7 1,500 links too long to keep"), Trailing::toggle},
        {0, 0, QStringLiteral("0 bookmarks"), Trailing::empty},
    };
    for (const Case& c : cases) {
        DetectedSource source = unreadChromium(std::nullopt);
        source.count = c.count;
        source.tooLong = c.tooLong;
        SCOPED_TRACE(c.detail.toStdString());
        EXPECT_EQ(SourcePickerPresenter::rowDetail(source, english), c.detail);
        EXPECT_EQ(SourcePickerPresenter::trailing(source), c.trailing);
        EXPECT_EQ(SourcePickerPresenter::chosen({source}, {}).size(), c.count > 0 ? 1 : 0);
    }
}

// The same found on disk: a Chrome store holding only two addresses too long to keep is listed with
// them and without "Empty", and Import stays off.
TEST(SourcePickerTest, AStoreWhoseLinksAreAllTooLongIsNotCalledEmpty)
{
    FakeHome home;
    const QString overlong =
        QStringLiteral("https://long.example/") + QString(BookmarkFilter::longestAddress, u'a');
    home.write(".config/google-chrome/Default/Bookmarks",
               FakeHome::chromiumBookmarks({{"Long", overlong}, {"Longer", overlong + u'b'}}));
    FoundStores found(home, FileTree::system());
    ASSERT_EQ(found.view.store->detectedSources().size(), 1);
    const QStringList texts = found.texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("0 bookmarks \u00B7 2 links too long to keep")))
        << texts.join(" | ").toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("Empty"))) << texts.join(" | ").toStdString();
    EXPECT_FALSE(found.picker.primaryButton()->isEnabled());
}

TEST(SourcePickerPresenterTest, AStoreThatNeedsPermissionSaysWhatToChange)
{
    DetectedSource locked = unreadChromium(std::nullopt);
    locked.needsPermission = true;
    locked.openableFolder = QStringLiteral("/home/u/.config");
    locked.refusedPath = QStringLiteral("/home/u/.config/google-chrome");
    EXPECT_EQ(SourcePickerPresenter::rowDetail(locked, QLocale()),
              QStringLiteral("Tidewell isn't allowed to read Chrome bookmarks"));
    EXPECT_EQ(SourcePickerPresenter::permissionHint(locked, QStringLiteral("/home/u")),
              QStringLiteral("Give your user read access to ~/.config/google-chrome"));
    EXPECT_EQ(SourcePickerPresenter::permissionHint(locked, QStringLiteral("/home/other")),
              QStringLiteral("Give your user read access to /home/u/.config/google-chrome"));
    EXPECT_EQ(SourcePickerPresenter::allowFolder(locked), QStringLiteral("/home/u/.config"));
    // A home of the same beginning is no home of the path.
    EXPECT_EQ(SourcePickerPresenter::permissionHint(locked, QStringLiteral("/home/u/.con")),
              QStringLiteral("Give your user read access to /home/u/.config/google-chrome"));

    EXPECT_FALSE(
        SourcePickerPresenter::permissionHint(unreadChromium(std::nullopt), QStringLiteral("/home/u")));
}

// "Allow…" opens the nearest folder the person can open, above the one that refuses them; the
// workspace is asked for that folder, not handed a file address.
TEST(SourcePickerTest, AllowOpensTheNearestFolderThePersonCanOpen)
{
    FakeHome home;
    home.write(".config/google-chrome/Default/Bookmarks",
               FakeHome::chromiumBookmarks({{"A", "https://a.example/"}}));
    const auto tree = std::make_shared<FaultyFileTree>();
    tree->listingErrors.insert(home.file(".config/google-chrome"), EACCES);
    FoundStores found(home, tree);
    ViewFixture& view = found.view;
    ASSERT_EQ(view.store->detectedSources().size(), 1);
    const QStringList texts = found.texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("Tidewell isn't allowed to read Chrome bookmarks")))
        << texts.join(" | ").toStdString();
    EXPECT_TRUE(
        texts.contains(QStringLiteral("Give your user read access to ") + home.file(".config/google-chrome")))
        << texts.join(" | ").toStdString();

    QPushButton* allow = nullptr;
    for (QPushButton* button : found.picker.findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Allow…"))
            allow = button;
    ASSERT_NE(allow, nullptr);
    allow->click();
    EXPECT_EQ(view.workspace->openedFolders, QStringList{home.file(".config")});
    EXPECT_TRUE(view.workspace->openings.isEmpty());
}

// Looking for stores and importing them show a busy indicator once they take longer than a
// moment (in the store's time): the refresh button gives way to it, and the primary button shows
// one before its title. A quick step shows none. The button is disabled from the start.
TEST(SourcePickerTest, ABusyIndicatorShowsWhenAStepTakesMoreThanAMoment)
{
    using namespace std::chrono_literals;
    ViewFixture f;
    f.store->setDetectedSources({[] {
        DetectedSource source = unreadChromium(std::nullopt);
        source.count = 3;
        return source;
    }()});
    SourcePicker picker(*f.store, f.panels, QStringLiteral("Import"));
    picker.show();
    QApplication::processEvents();
    QPushButton* refresh = nullptr;
    for (QPushButton* button : picker.findChildren<QPushButton*>())
        if (button->toolTip() == QStringLiteral("Look again"))
            refresh = button;
    ASSERT_NE(refresh, nullptr);
    BusyIndicator* looking = picker.discoveryIndicator();
    BusyIndicator* importing = picker.importIndicator();
    ASSERT_TRUE(looking && importing);
    EXPECT_TRUE(importing->parentWidget() == picker.primaryButton());

    struct Step {
        const char* name;
        std::function<void(bool)> set;
        BusyIndicator* indicator;
        QWidget* givesWay; // hidden while the indicator shows
    };
    const std::vector<Step> steps = {
        {"discovery", [&](bool on) { f.store->setDiscovering(on); }, looking, refresh},
        {"import", [&](bool on) { f.store->setImporting(on); }, importing, nullptr},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const int buttonWidth = picker.primaryButton()->sizeHint().width();
        step.set(true);
        QApplication::processEvents();
        EXPECT_FALSE(step.indicator->isVisible());
        EXPECT_FALSE((step.givesWay ? step.givesWay : picker.primaryButton())->isEnabled())
            << "pressed again while it runs";
        f.scheduler->advance(299ms);
        EXPECT_FALSE(step.indicator->isVisible());
        f.scheduler->advance(1ms);
        QApplication::processEvents();
        EXPECT_TRUE(step.indicator->isVisible());
        if (step.givesWay) {
            EXPECT_FALSE(step.givesWay->isVisible());
        } else {
            EXPECT_GT(picker.primaryButton()->sizeHint().width(), buttonWidth) << "room for the indicator";
        }
        step.set(false);
        QApplication::processEvents();
        EXPECT_FALSE(step.indicator->isVisible());
        if (step.givesWay) {
            EXPECT_TRUE(step.givesWay->isVisible() && step.givesWay->isEnabled());
        }

        // A quick step: nothing shows, then or later.
        step.set(true);
        f.scheduler->advance(100ms);
        step.set(false);
        f.scheduler->advance(1s);
        QApplication::processEvents();
        EXPECT_FALSE(step.indicator->isVisible());
    }
}
