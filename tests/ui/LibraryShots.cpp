/*
 * Puts a library store into chosen states, builds the widget that shows them and hands it to the
 * fixture's save under a picture name. Each test makes its own fixture, so one state doesn't leak
 * into the next test. The tests state no expectations of their own; the saved pictures are their
 * result.
 */
#include "ui/LibraryWindow.h"
#include "ui/app/DisplayPreferences.h"
#include "ui/library/CategorySheets.h"
#include "ui/library/LibraryView.h"
#include "ui/library/SidebarView.h"

#include "ScreenshotFixture.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>

#include <gtest/gtest.h>

// The library view's states: the window with its sidebar, the sidebar alone while links are checked
// and before the first organize run, and the two category sheets. Saved like the pane's pictures.
namespace {

struct LibraryShots : ScreenshotFixture {
    // One day before the fixture clock's now, so the library counts as organized; the sidebar test
    // clears this again.
    LibraryShots() { store->setLastOrganized(clock->now().addDays(-1)); }
};

} // namespace

TEST(ScreenshotTest, LibraryViewLightAndDark)
{
    LibraryShots s;
    for (const auto& [appearance, name] :
         {std::pair{AppearanceChoice::light, QStringLiteral("library-light")},
          std::pair{AppearanceChoice::dark, QStringLiteral("library-dark")}}) {
        Appearance::store(*s.settings, appearance); // the window applies the stored choice when first shown
        // The deleter does nothing because the panels are a member of the fixture, which outlives
        // the window and destroys them itself.
        LibraryWindow window(*s.store, std::shared_ptr<FilePanels>(&s.panels, [](FilePanels*) {}));
        window.resize(1180, 760);
        window.show();
        s.store->setSelection(SidebarItem::category(s.store->categories().at(0).id));
        s.save(window, name);
    }
}

TEST(ScreenshotTest, SidebarCheckingLinksAndNewLibrary)
{
    LibraryShots s;
    // A run that is three of eight links in, set before the sidebar is built.
    s.store->linkCheckRuns().setCheckingLinks(true);
    s.store->linkCheckRuns().setLinkCheckTotal(8);
    s.store->linkCheckRuns().setLinkCheckDone(3);
    {
        // The inner scope destroys this sidebar before the store changes for the second picture.
        SidebarView sidebar(*s.store);
        sidebar.resize(240, 620);
        sidebar.show();
        s.save(sidebar, QStringLiteral("sidebar-checking-links"));
    }
    s.store->linkCheckRuns().setCheckingLinks(false);
    s.store->setCategories({});
    s.store->setLastOrganized(std::nullopt);
    SidebarView sidebar(*s.store);
    sidebar.resize(240, 560);
    sidebar.show();
    s.save(sidebar, QStringLiteral("sidebar-no-categories"));
}

TEST(ScreenshotTest, CategorySheets)
{
    LibraryShots s;
    {
        NewCategorySheet sheet(*s.store);
        sheet.nameField()->setText(QStringLiteral("Recipes"));
        sheet.show();
        s.save(sheet, QStringLiteral("sheet-new-category"));
    }
    // One sheet serves both pictures; the text typed in between stays in the field and isn't
    // saved.
    RenameCategorySheet sheet(*s.store, s.store->categories().at(0));
    sheet.show();
    s.save(sheet, QStringLiteral("sheet-edit-category"));
    sheet.symbolField()->setText(QStringLiteral("not.a.symbol"));
    s.save(sheet, QStringLiteral("sheet-edit-category-unknown-symbol"));
}
