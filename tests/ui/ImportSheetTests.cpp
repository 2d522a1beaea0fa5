#include "ui/sheets/ImportSheet.h"

#include "ui/root/WelcomeView.h"

#include "ViewFixture.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using FollowUp = ImportSheetPresenter::FollowUp;

// Publishes one Chromium store (a file the test writes) and counts the discoveries.
class OneStore final : public BrowserSources {
public:
    explicit OneStore(QString path) : m_path(std::move(path)) {}
    QCoro::Task<> discover(LibraryStore& store) override
    {
        ++discoveries;
        DetectedSource source;
        source.kind = BrowserKind::allCases()[1];
        source.browserName = QStringLiteral("Chromium");
        source.fileURL = m_path;
        source.count = QFile::exists(m_path) ? std::optional<qsizetype>(3) : std::nullopt;
        store.setDetectedSources(source.count ? QList<DetectedSource>{source} : QList<DetectedSource>{});
        co_return;
    }
    void startAutoSync(LibraryStore&) override {}
    int discoveries = 0;

private:
    QString m_path;
};

class RecordingRuns final : public OrganizeRuns {
public:
    void organize(LibraryStore&) override { calls.append(QStringLiteral("organize")); }
    void sortUnsorted(LibraryStore&) override { calls.append(QStringLiteral("sort")); }
    QStringList calls;
};

void writeChromiumStore(const QString& path, const QStringList& addresses)
{
    QString children;
    for (const QString& address : addresses)
        children += (children.isEmpty() ? QString() : QStringLiteral(","))
                    + QStringLiteral(R"({"type":"url","name":"%1","url":"%1"})").arg(address);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral(R"({"roots":{"bookmark_bar":{"type":"folder","name":"Bar","children":[%1]}},"version":1})")
                   .arg(children)
                   .toUtf8());
}

struct SheetFixture {
    std::shared_ptr<OneStore> sources;
    std::shared_ptr<RecordingRuns> runs = std::make_shared<RecordingRuns>();
    std::unique_ptr<ViewFixture> view;

    explicit SheetFixture(bool withFile = true)
    {
        view = std::make_unique<ViewFixture>(false, [&](ViewFixture& f) {
            const QString path = f.folder.file(QStringLiteral("Bookmarks"));
            if (withFile)
                writeChromiumStore(path, {QStringLiteral("https://one.example/"), QStringLiteral("https://two.example/"),
                                          QStringLiteral("https://three.example/")});
            sources = std::make_shared<OneStore>(path);
            f.browserSources = sources;
            f.organizeRuns = runs;
        });
    }
    LibraryStore& store() { return *view->store; }
};

} // namespace

TEST(ImportSheetTest, LabelAndFollowUpRules)
{
    EXPECT_EQ(ImportSheetPresenter::checkboxLabel(false), QStringLiteral("Organize after importing"));
    EXPECT_EQ(ImportSheetPresenter::checkboxLabel(true), QStringLiteral("Sort new bookmarks into your categories"));
    struct Case {
        qsizetype added;
        bool sortAfter;
        bool hasCategories;
        FollowUp followUp;
    };
    const Case cases[] = {
        {12, true, true, FollowUp::sort},   {12, true, false, FollowUp::organize}, {12, false, true, FollowUp::none},
        {0, true, true, FollowUp::none},    {0, true, false, FollowUp::none},      {-1, true, false, FollowUp::none},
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
            f.store().setCategories({ViewFixture::category(QStringLiteral("Work"), QStringLiteral("doc.text"), 0)});
        if (c.alreadyThere)
            f.store().setBookmarks({ViewFixture::bookmark(QStringLiteral("https://one.example/"), QStringLiteral("1")),
                                    ViewFixture::bookmark(QStringLiteral("https://two.example/"), QStringLiteral("2")),
                                    ViewFixture::bookmark(QStringLiteral("https://three.example/"), QStringLiteral("3"))});
        f.store().setPresentedSheet(LibraryStore::PresentedSheet::importSources);
        ImportSheet sheet(f.store(), f.view->panels);
        EXPECT_EQ(sheet.sortAfterBox()->text(), ImportSheetPresenter::checkboxLabel(c.withCategories));
        sheet.show();
        ASSERT_TRUE(runUntil([&] { return f.sources->discoveries == 1 && !f.store().detectedSources().isEmpty(); }));
        sheet.sortAfterBox()->setChecked(c.sortAfter);
        ASSERT_TRUE(sheet.picker()->primaryButton()->isEnabled());
        sheet.picker()->primaryButton()->click();
        ASSERT_TRUE(runUntil([&] { return !sheet.isVisible(); }));
        EXPECT_FALSE(f.store().presentedSheet().has_value());
        EXPECT_EQ(f.store().bookmarks().size(), 3);
        EXPECT_EQ(f.runs->calls, c.runs);
    }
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
