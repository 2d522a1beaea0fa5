#include "ui/sheets/ImportSheet.h"

#include "ui/root/WelcomeView.h"
#include "ui/theme/ToggleSwitch.h"

#include "ViewFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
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

    // `profiles.count` Chromium stores of three bookmarks each, "Bookmarks 0", "Bookmarks 1"…
    struct Profiles {
        int count;
    };
    explicit SheetFixture(Profiles profiles)
    {
        const int count = profiles.count;
        view = std::make_unique<ViewFixture>(false, [&](ViewFixture& f) {
            QList<Stores::Store> stores;
            for (int i = 0; i < count; ++i) {
                const QString path = f.folder.file(QStringLiteral("Bookmarks %1").arg(i));
                writeChromiumStore(path, {QStringLiteral("https://%1.one.example/").arg(i),
                                          QStringLiteral("https://%1.two.example/").arg(i),
                                          QStringLiteral("https://%1.three.example/").arg(i)});
                stores.append({BrowserKind::chrome, QStringLiteral("Profile %1").arg(i + 1), path});
            }
            sources = std::make_shared<Stores>(stores);
            f.browserSources = sources;
            f.organizeRuns = runs;
        });
    }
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

namespace {

// The sheet shown as the active window, once its look for stores has ended.
std::unique_ptr<ImportSheet> shownSheet(SheetFixture& f)
{
    f.store().setPresentedSheet(LibraryStore::PresentedSheet::importSources);
    auto sheet = std::make_unique<ImportSheet>(f.store(), f.view->panels);
    const int before = f.sources->discoveries;
    sheet->show();
    sheet->activateWindow();
    if (!QTest::qWaitForWindowActive(sheet.get()))
        ADD_FAILURE() << "the sheet is not active";
    if (!runUntil([&] { return f.sources->discoveries == before + 1 && !f.store().isDiscovering(); }))
        ADD_FAILURE() << "the look for stores did not end";
    QApplication::processEvents();
    return sheet;
}

QList<ToggleSwitch*> switchesOf(const ImportSheet& sheet)
{
    QList<ToggleSwitch*> switches = sheet.picker()->findChildren<ToggleSwitch*>();
    std::sort(switches.begin(), switches.end(), [](const QWidget* a, const QWidget* b) {
        return a->mapToGlobal(QPoint(0, 0)).y() < b->mapToGlobal(QPoint(0, 0)).y();
    });
    return switches;
}

// Whether the whole of `control` shows in the list's viewport.
bool inView(const QWidget* control)
{
    const auto* area = qobject_cast<const QScrollArea*>(control->parentWidget());
    for (const QWidget* at = control; at && !area; at = at->parentWidget())
        area = qobject_cast<const QScrollArea*>(at);
    if (!area)
        return false;
    const QRect rect(control->mapTo(area->viewport(), QPoint(0, 0)), control->size());
    return area->viewport()->rect().contains(rect);
}

void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr) << "nothing has the focus";
    QTest::keyClick(focused, Qt::Key(key), modifiers);
    QApplication::processEvents();
}

} // namespace

// With eight stores the list scrolls: Tab follows the sheet as it shows (close, "Look again", the
// switches top to bottom, "Import a File…", Import, the box), and whatever way a switch gets the
// focus, from inside the list or from outside it, the list scrolls to show it.
TEST(ImportSheetTest, TabFollowsTheScreenAndTheListShowsTheFocusedSwitch)
{
    SheetFixture f(SheetFixture::Profiles{8});
    const auto sheet = shownSheet(f);
    const QList<ToggleSwitch*> switches = switchesOf(*sheet);
    ASSERT_EQ(switches.size(), 8);
    QScrollBar* bar = sheet->picker()->findChild<QScrollArea*>()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the list scrolls";

    QList<QWidget*> expected{sheet->closeButton()};
    QList<QWidget*> reached{sheet->closeButton()};
    sheet->closeButton()->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 20; ++i) {
        press(Qt::Key_Tab);
        QWidget* stop = QApplication::focusWidget();
        if (stop == sheet->closeButton())
            break;
        reached.append(stop);
        if (auto* toggle = qobject_cast<ToggleSwitch*>(stop)) {
            EXPECT_TRUE(inView(toggle)) << "Tab to switch " << switches.indexOf(toggle) + 1;
        }
    }
    ASSERT_EQ(reached.size(), 13) << "close, Look again, 8 switches, Import a File…, Import, the box";
    expected.append(reached.at(1)); // "Look again"
    EXPECT_EQ(reached.at(1)->accessibleName(), QStringLiteral("Look again"));
    expected += QList<QWidget*>(switches.begin(), switches.end());
    expected << sheet->picker()->importFileButton() << sheet->picker()->primaryButton()
             << sheet->sortAfterBox();
    EXPECT_EQ(reached, expected);

    // From outside the list, at its other end: Shift+Tab from "Import a File…" to the last switch with
    // the list at its top, Tab from "Look again" to the first with the list at its bottom.
    bar->setValue(0);
    sheet->picker()->importFileButton()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), switches.last());
    EXPECT_TRUE(inView(switches.last()));
    bar->setValue(bar->maximum());
    reached.at(1)->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), switches.first());
    EXPECT_TRUE(inView(switches.first()));
    // Given by the program, or by a click.
    bar->setValue(0);
    switches.at(6)->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    EXPECT_TRUE(inView(switches.at(6)));
}

// The sheet always has a control with the focus: stores gone between two openings leave it on
// "Import a File…"; a switch with the focus keeps it when its store is found again, and hands it on
// when its store is gone.
TEST(ImportSheetTest, TheFocusIsNeverLostWhenTheStoresChange)
{
    SheetFixture f(SheetFixture::Profiles{2});
    const auto first = shownSheet(f);
    ASSERT_EQ(QApplication::focusWidget(), first->picker()->primaryButton());
    first->closeButton()->click();

    // Found once, gone when the sheet opens again.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(QFile::remove(f.view->folder.file(QStringLiteral("Bookmarks %1").arg(i))));
    const auto second = shownSheet(f);
    ASSERT_TRUE(f.store().detectedSources().isEmpty());
    EXPECT_FALSE(second->picker()->primaryButton()->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), second->picker()->importFileButton());
    second->closeButton()->click();

    // A switch with the focus: "Look again" finds its store again, then finds it gone.
    writeChromiumStore(f.view->folder.file(QStringLiteral("Bookmarks 0")),
                       {QStringLiteral("https://a.example/")});
    writeChromiumStore(f.view->folder.file(QStringLiteral("Bookmarks 1")),
                       {QStringLiteral("https://b.example/")});
    const auto third = shownSheet(f);
    ASSERT_EQ(switchesOf(*third).size(), 2);
    switchesOf(*third).at(1)->setFocus(Qt::TabFocusReason);
    f.store().discover();
    ASSERT_TRUE(runUntil([&] { return f.sources->discoveries == 4 && !f.store().isDiscovering(); }));
    QApplication::processEvents();
    ASSERT_EQ(switchesOf(*third).size(), 2);
    EXPECT_EQ(QApplication::focusWidget(), switchesOf(*third).at(1)) << "the same store's switch";
    ASSERT_TRUE(QFile::remove(f.view->folder.file(QStringLiteral("Bookmarks 1"))));
    f.store().discover();
    ASSERT_TRUE(runUntil([&] { return f.sources->discoveries == 5 && !f.store().isDiscovering(); }));
    QApplication::processEvents();
    ASSERT_EQ(switchesOf(*third).size(), 1);
    EXPECT_EQ(QApplication::focusWidget(), third->picker()->primaryButton());
}

// Opened before any store is found, the sheet puts the focus on "Import a File…"; stores found later
// take it on to Import only while it is still there: moved elsewhere, it stays where the person put it.
TEST(ImportSheetTest, StoresFoundLateTakeTheFocusOnlyIfNobodyMovedIt)
{
    for (const bool moved : {false, true}) {
        SCOPED_TRACE(moved ? "moved by Tab" : "left on Import a File…");
        SheetFixture f(false);
        const auto sheet = shownSheet(f);
        ASSERT_FALSE(sheet->picker()->primaryButton()->isEnabled());
        ASSERT_EQ(QApplication::focusWidget(), sheet->picker()->importFileButton());
        if (moved) {
            press(Qt::Key_Tab);
            ASSERT_NE(QApplication::focusWidget(), sheet->picker()->importFileButton());
        }
        QWidget* const movedTo = QApplication::focusWidget();
        writeChromiumStore(f.view->folder.file(QStringLiteral("Bookmarks")),
                           {QStringLiteral("https://one.example/")});
        f.store().discover();
        ASSERT_TRUE(runUntil([&] { return f.sources->discoveries == 2 && !f.store().isDiscovering(); }));
        QApplication::processEvents();
        ASSERT_TRUE(sheet->picker()->primaryButton()->isEnabled());
        EXPECT_EQ(QApplication::focusWidget(), moved ? movedTo : sheet->picker()->primaryButton());
    }
}
