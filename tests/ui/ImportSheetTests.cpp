#include "ui/sheets/ImportSheet.h"

#include "ui/root/WelcomeView.h"
#include "ui/theme/ToggleSwitch.h"

#include "ViewFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using FollowUp = ImportSheetPresenter::FollowUp;

// Publishes Chromium-family stores (files the test writes; a store whose file is missing is not
// found) and counts the discoveries.
class Stores final : public BrowserSources {
public:
    struct Store {
        BrowserKind kind;
        QString name;
        QString path;
    };
    explicit Stores(QList<Store> stores) : m_stores(std::move(stores)) {}
    QCoro::Task<> discover(LibraryStore& store) override
    {
        ++discoveries;
        QList<DetectedSource> found;
        for (const Store& published : m_stores) {
            if (!QFile::exists(published.path))
                continue;
            DetectedSource source;
            source.kind = published.kind;
            source.browserName = published.name;
            source.fileURL = published.path;
            source.count = 3;
            found.append(source);
        }
        store.setDetectedSources(found);
        co_return;
    }
    void startAutoSync(LibraryStore&) override {}
    int discoveries = 0;

private:
    QList<Store> m_stores;
};

class RecordingRuns final : public OrganizeRuns {
public:
    void organize(LibraryStore&) override { calls.append(QStringLiteral("organize")); }
    void sortUnsorted(LibraryStore&) override { calls.append(QStringLiteral("sort")); }
    bool usesLanguageModel(const LibraryStore&) const override { return false; }
    QStringList calls;
};

void writeChromiumStore(const QString& path, const QStringList& addresses)
{
    QString children;
    for (const QString& address : addresses)
        children += (children.isEmpty() ? QString() : QStringLiteral(",")) +
                    QStringLiteral(R"({"type":"url","name":"%1","url":"%1"})").arg(address);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral(
                   R"({"roots":{"bookmark_bar":{"type":"folder","name":"Bar","children":[%1]}},"version":1})")
                   .arg(children)
                   .toUtf8());
}

// Chromium's store with three bookmarks (none without `withFile`); `withBrave`: Brave's too,
// with three others. `runsRecorded`: the runs asked for are recorded, not run; otherwise the rule
// sorter runs them.
struct SheetFixture {
    std::shared_ptr<Stores> sources;
    std::shared_ptr<RecordingRuns> runs = std::make_shared<RecordingRuns>();
    std::unique_ptr<ViewFixture> view;

    explicit SheetFixture(bool withFile = true, bool withBrave = false, bool runsRecorded = true)
    {
        view = std::make_unique<ViewFixture>(false, [&](ViewFixture& f) {
            const QString path = f.folder.file(QStringLiteral("Bookmarks"));
            if (withFile)
                writeChromiumStore(path, {QStringLiteral("https://one.example/"),
                                          QStringLiteral("https://two.example/"),
                                          QStringLiteral("https://three.example/")});
            QList<Stores::Store> stores{{BrowserKind::chrome, QStringLiteral("Chromium"), path}};
            if (withBrave) {
                const QString brave = f.folder.file(QStringLiteral("Brave Bookmarks"));
                writeChromiumStore(brave, {QStringLiteral("https://four.example/"),
                                           QStringLiteral("https://five.example/"),
                                           QStringLiteral("https://six.example/")});
                stores.append({BrowserKind::brave, QStringLiteral("Brave"), brave});
            }
            sources = std::make_shared<Stores>(stores);
            f.browserSources = sources;
            if (runsRecorded)
                f.organizeRuns = runs;
        });
    }
    LibraryStore& store() { return *view->store; }
};

} // namespace

TEST(ImportSheetTest, LabelAndFollowUpRules)
{
    EXPECT_EQ(ImportSheetPresenter::checkboxLabel(false), QStringLiteral("Organize after importing"));
    EXPECT_EQ(ImportSheetPresenter::checkboxLabel(true),
              QStringLiteral("Sort new bookmarks into your categories"));
    struct Case {
        qsizetype added;
        bool sortAfter;
        bool hasCategories;
        FollowUp followUp;
    };
    const Case cases[] = {
        {12, true, true, FollowUp::sort},  {12, true, false, FollowUp::organize},
        {12, false, true, FollowUp::none}, {0, true, true, FollowUp::none},
        {0, true, false, FollowUp::none},  {-1, true, false, FollowUp::none},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImportSheetPresenter::followUp(c.added, c.sortAfter, c.hasCategories), c.followUp)
            << c.added << c.sortAfter << c.hasCategories;
}

TEST(ImportSheetTest, LooksAgainOnOpenImportsThenClosesAndFollowsUp)
{
    struct Case {
        const char* name;
        bool withCategories;
        bool sortAfter;
        bool alreadyThere; // the store's bookmarks are in the library already
        QStringList runs;
    };
    const Case cases[] = {
        {"categories, box ticked: a sorting run", true, true, false, {"sort"}},
        {"no categories, box ticked: an organize run", false, true, false, {"organize"}},
        {"box off: nothing after the import", true, false, false, {}},
        {"nothing added: nothing after the import", true, true, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SheetFixture f;
        if (c.withCategories)
            f.store().setCategories(
                {ViewFixture::category(QStringLiteral("Work"), QStringLiteral("doc.text"), 0)});
        if (c.alreadyThere)
            f.store().setBookmarks(
                {ViewFixture::bookmark(QStringLiteral("https://one.example/"), QStringLiteral("1")),
                 ViewFixture::bookmark(QStringLiteral("https://two.example/"), QStringLiteral("2")),
                 ViewFixture::bookmark(QStringLiteral("https://three.example/"), QStringLiteral("3"))});
        f.store().setPresentedSheet(LibraryStore::PresentedSheet::importSources);
        ImportSheet sheet(f.store(), f.view->panels);
        EXPECT_EQ(sheet.sortAfterBox()->text(), ImportSheetPresenter::checkboxLabel(c.withCategories));
        sheet.show();
        ASSERT_TRUE(
            runUntil([&] { return f.sources->discoveries == 1 && !f.store().detectedSources().isEmpty(); }));
        sheet.sortAfterBox()->setChecked(c.sortAfter);
        ASSERT_TRUE(sheet.picker()->primaryButton()->isEnabled());
        sheet.picker()->primaryButton()->click();
        ASSERT_TRUE(runUntil([&] { return !sheet.isVisible(); }));
        EXPECT_FALSE(f.store().presentedSheet().has_value());
        EXPECT_EQ(f.store().bookmarks().size(), 3);
        EXPECT_EQ(f.runs->calls, c.runs);
    }
}

// A browser's store holding an address too long to keep beside three others, imported with
// "Organize after importing" on: the organize run that follows replaces the import's toast, and its
// closing toast, the one the person is left with, still says what was left out.
TEST(ImportSheetTest, TheToastAfterTheRunThatFollowsNamesTheAddressTooLongToKeep)
{
    SheetFixture f(true, false, false);
    writeChromiumStore(
        f.view->folder.file(QStringLiteral("Bookmarks")),
        {QStringLiteral("https://one.example/"),
         QStringLiteral("https://long.example/") + QString(BookmarkFilter::longestAddress, u'a'),
         QStringLiteral("https://two.example/"), QStringLiteral("https://three.example/")});
    QStringList raised;
    QObject::connect(&f.store(), &LibraryStore::toastChanged, [&] {
        if (f.store().toast())
            raised.append(f.store().toast()->message);
    });
    f.store().setPresentedSheet(LibraryStore::PresentedSheet::importSources);
    ImportSheet sheet(f.store(), f.view->panels);
    sheet.show();
    ASSERT_TRUE(
        runUntil([&] { return f.sources->discoveries == 1 && !f.store().detectedSources().isEmpty(); }));
    ASSERT_TRUE(sheet.sortAfterBox()->isChecked());
    EXPECT_EQ(sheet.sortAfterBox()->text(), QStringLiteral("Organize after importing"));
    sheet.picker()->primaryButton()->click();
    ASSERT_TRUE(runUntil([&] { return !sheet.isVisible(); }));
    ASSERT_TRUE(runUntil([&] { return !f.store().isOrganizing(); }) && deliverPosted());
    EXPECT_EQ(f.store().bookmarks().size(), 3);
    const QStringList expected{
        QStringLiteral("Imported 3 new bookmarks; 1 address was too long to keep"),
        QStringLiteral("Sorted 3 bookmarks into %1 categories; 1 address was too long to keep")
            .arg(f.store().categories().size())};
    EXPECT_EQ(raised, expected);
    ASSERT_TRUE(f.store().toast());
    EXPECT_EQ(f.store().toast()->message, expected.last());
}

TEST(ImportSheetTest, NothingFoundCloseButtonAndTheLabelFollowingCategories)
{
    SheetFixture f(false);
    f.store().setPresentedSheet(LibraryStore::PresentedSheet::importSources);
    ImportSheet sheet(f.store(), f.view->panels);
    sheet.show();
    ASSERT_TRUE(runUntil([&] { return f.sources->discoveries == 1 && !f.store().isDiscovering(); }));
    EXPECT_FALSE(sheet.picker()->primaryButton()->isEnabled());
    // The first category arrives while the sheet is open.
    f.store().setCategories({ViewFixture::category(QStringLiteral("Work"), QStringLiteral("doc.text"), 0)});
    EXPECT_EQ(sheet.sortAfterBox()->text(), QStringLiteral("Sort new bookmarks into your categories"));
    sheet.closeButton()->click();
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_FALSE(f.store().presentedSheet().has_value());
    EXPECT_TRUE(f.store().bookmarks().isEmpty());
    EXPECT_TRUE(f.runs->calls.isEmpty());
}

// Two stores found and one switched off: the button counts the other alone, and only its bookmarks
// come in.
TEST(ImportSheetTest, OnlyTheStoresSwitchedOnAreImported)
{
    const QStringList chromium = {QStringLiteral("https://one.example/"),
                                  QStringLiteral("https://three.example/"),
                                  QStringLiteral("https://two.example/")};
    const QStringList brave = {QStringLiteral("https://five.example/"),
                               QStringLiteral("https://four.example/"),
                               QStringLiteral("https://six.example/")};
    struct Case {
        QString switchedOff;
        QStringList imported;
    };
    for (const Case& c : {Case{QStringLiteral("Brave"), chromium}, Case{QStringLiteral("Chromium"), brave}}) {
        SCOPED_TRACE(c.switchedOff.toStdString());
        SheetFixture f(true, true);
        f.store().setPresentedSheet(LibraryStore::PresentedSheet::importSources);
        ImportSheet sheet(f.store(), f.view->panels);
        sheet.show();
        ASSERT_TRUE(runUntil([&] {
            return f.sources->discoveries == 1 && f.store().detectedSources().size() == 2 &&
                   !f.store().isDiscovering();
        }));
        QApplication::processEvents();
        const QList<ToggleSwitch*> switches = sheet.picker()->findChildren<ToggleSwitch*>();
        ASSERT_EQ(switches.size(), 2);
        ToggleSwitch* off = nullptr;
        for (ToggleSwitch* toggle : switches) {
            EXPECT_TRUE(toggle->isChecked()) << toggle->accessibleName().toStdString();
            if (toggle->accessibleName() == c.switchedOff)
                off = toggle;
        }
        ASSERT_NE(off, nullptr);
        EXPECT_EQ(sheet.picker()->primaryButton()->text(), QStringLiteral("Import 6"));
        QTest::mouseClick(off, Qt::LeftButton);
        EXPECT_FALSE(off->isChecked());
        EXPECT_EQ(sheet.picker()->primaryButton()->text(), QStringLiteral("Import 3"));

        sheet.picker()->primaryButton()->click();
        ASSERT_TRUE(runUntil([&] { return !sheet.isVisible(); }));
        QStringList addresses;
        for (const Bookmark& bookmark : f.store().bookmarks())
            addresses.append(bookmark.url.absoluteString());
        addresses.sort();
        EXPECT_EQ(addresses, c.imported);
    }
}

// The sheet opens with the keyboard focus on its primary button (stores known before it opened, or
// found as it opens), and every stop Tab reaches shows that it has the focus: around it the sheet
// looks different with the focus and without.
TEST(ImportSheetTest, FocusStartsOnImportAndEveryTabStopShowsIt)
{
    for (const bool knownBefore : {true, false}) {
        SCOPED_TRACE(knownBefore ? "stores known before" : "stores found as it opens");
        SheetFixture f;
        if (knownBefore) {
            f.store().discover();
            ASSERT_TRUE(runUntil([&] { return !f.store().detectedSources().isEmpty(); }));
        }
        f.store().setPresentedSheet(LibraryStore::PresentedSheet::importSources);
        ImportSheet sheet(f.store(), f.view->panels);
        sheet.show();
        sheet.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
        ASSERT_TRUE(runUntil(
            [&] { return f.sources->discoveries == (knownBefore ? 2 : 1) && !f.store().isDiscovering(); }));
        QApplication::processEvents();
        QPushButton* import = sheet.picker()->primaryButton();
        ASSERT_TRUE(import->isEnabled());
        EXPECT_EQ(QApplication::focusWidget(), import);

        const auto around = [&sheet](const QWidget* stop) {
            QApplication::processEvents();
            const QRect area(stop->mapTo(&sheet, QPoint(0, 0)), stop->size());
            return sheet.grab(area.adjusted(-3, -3, 3, 3)).toImage();
        };
        const auto name = [](const QWidget* stop) {
            const auto* button = qobject_cast<const QAbstractButton*>(stop);
            return std::string(stop->metaObject()->className()) + " " +
                   (stop->accessibleName().isEmpty() && button ? button->text() : stop->accessibleName())
                       .toStdString();
        };
        QList<QWidget*> stops;
        for (QWidget* stop = QApplication::focusWidget(); stop && !stops.contains(stop);
             stop = QApplication::focusWidget()) {
            stops.append(stop);
            const QImage focused = around(stop);
            QTest::keyClick(stop, Qt::Key_Tab);
            const QImage unfocused = around(stop);
            EXPECT_TRUE(focused != unfocused) << name(stop) << " shows no focus";
            ASSERT_LT(stops.size(), 20) << "Tab comes round";
        }
        // Close, Look again, the store's switch, Import a File…, Import and the box.
        EXPECT_EQ(stops.size(), 6);
        EXPECT_TRUE(stops.contains(sheet.closeButton()));
        EXPECT_TRUE(stops.contains(sheet.sortAfterBox()));
    }
}
