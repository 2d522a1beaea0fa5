#include "import/DetectedSource.h"
#include "platform/core/DesktopScheme.h"
#include "platform/core/LoginItem.h"
#include "platform/testing/ScriptedPrompter.h"
#include "ui/LibraryWindow.h"
#include "ui/app/DisplayPreferences.h"
#include "ui/library/CategorySheets.h"
#include "ui/root/FeedbackPromptCard.h"
#include "ui/root/LoadProblemBanner.h"
#include "ui/root/OrganizingViews.h"
#include "ui/root/ToastView.h"
#include "ui/search/QuickOpenPalette.h"
#include "ui/sheets/ImportSheet.h"
#include "ui/sheets/InsightsSheet.h"
#include "ui/sheets/TagEditorSheet.h"
#include "ui/theme/Palette.h"
#include "ui/windows/SecondaryWindows.h"

#include "ViewFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPointer>

#include <gtest/gtest.h>

#include <map>

// Light and dark switch while the application runs: every widget must then look as one made in the
// new appearance. Each case builds its windows twice, once in each appearance, switches each to the
// other and compares the colours every label, icon and menu entry uses with those of its twin.
namespace {

// Where a widget sits in its window: class names and positions among siblings, the same for two
// windows built alike.
QString pathOf(const QObject* object, const QObject* root)
{
    QStringList parts;
    for (const QObject* at = object; at && at != root; at = at->parent()) {
        const QObject* parent = at->parent();
        const qsizetype index = parent ? parent->children().indexOf(const_cast<QObject*>(at)) : 0;
        parts.prepend(QString::fromLatin1(at->metaObject()->className()) + QLatin1Char('#') +
                      QString::number(index));
    }
    return parts.join(QLatin1Char('/'));
}

// The mean colour of a picture's inked pixels (those at least half opaque); invalid when it has none.
QColor inkOf(const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    double red = 0, green = 0, blue = 0;
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) < 128)
                continue;
            red += qRed(pixel);
            green += qGreen(pixel);
            blue += qBlue(pixel);
            ++inked;
        }
    if (inked == 0)
        return {};
    return QColor(qRound(red / inked), qRound(green / inked), qRound(blue / inked));
}

QColor inkOf(const QIcon& icon)
{
    return icon.isNull() ? QColor() : inkOf(icon.pixmap(QSize(16, 16)).toImage());
}

// Every colour the windows under `roots` draw text and symbols with, by where it is used.
std::map<QString, QColor> inks(const QList<QWidget*>& roots)
{
    std::map<QString, QColor> result;
    const auto add = [&result](const QString& where, const QColor& color) {
        if (color.isValid())
            result[where] = color;
    };
    for (int r = 0; r < roots.size(); ++r) {
        QWidget* root = roots[r];
        const QString prefix = QString::number(r) + QLatin1Char(':');
        QList<QWidget*> widgets = root->findChildren<QWidget*>();
        widgets.prepend(root);
        for (QWidget* widget : widgets) {
            const QString where = prefix + pathOf(widget, root);
            if (auto* label = qobject_cast<QLabel*>(widget)) {
                if (!label->text().isEmpty())
                    add(where + QStringLiteral(" text"), label->palette().color(label->foregroundRole()));
                if (!label->pixmap().isNull())
                    add(where + QStringLiteral(" picture"), inkOf(label->pixmap().toImage()));
            }
            if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
                add(where + QStringLiteral(" icon"), inkOf(button->icon()));
                if (!button->text().isEmpty())
                    add(where + QStringLiteral(" text"), button->palette().color(QPalette::ButtonText));
            }
            if (auto* menu = qobject_cast<QMenu*>(widget)) {
                const QList<QAction*> actions = menu->actions();
                for (int a = 0; a < actions.size(); ++a)
                    add(where + QStringLiteral(" entry ") + QString::number(a), inkOf(actions[a]->icon()));
            }
        }
    }
    return result;
}

// Colours that differ from their twin's by more than rounding, named with both values.
QStringList differences(const std::map<QString, QColor>& shown, const std::map<QString, QColor>& expected)
{
    QStringList result;
    for (const auto& [where, color] : expected) {
        const auto found = shown.find(where);
        if (found == shown.end()) {
            result.append(where + QStringLiteral(": missing"));
            continue;
        }
        const QColor& seen = found->second;
        const int apart =
            std::max({std::abs(seen.red() - color.red()), std::abs(seen.green() - color.green()),
                      std::abs(seen.blue() - color.blue()), std::abs(seen.alpha() - color.alpha())});
        if (apart > 6)
            result.append(where + QStringLiteral(": ") + seen.name(QColor::HexArgb) +
                          QStringLiteral(" instead of ") + color.name(QColor::HexArgb));
    }
    return result;
}

// Where two pictures of one window differ by more than rounding (a colour left from the other
// appearance): how many pixels, and the rectangle around them, saved beside the test's temporary
// files for a look. Empty when they agree.
QString pictureDifference(QWidget* shown, QWidget* expected, const QString& name)
{
    // Only one of the twins is the active window: neither shows where its keyboard focus is.
    for (QWidget* root : {shown, expected})
        if (QWidget* focused = root->focusWidget())
            focused->clearFocus();
    const QImage seen = shown->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage wanted = expected->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (seen.size() != wanted.size())
        return name + QStringLiteral(": sizes differ");
    // A picker may show another choice in its twin (the settings window shows the appearance it
    // opened with): not a colour.
    QList<QRect> choices;
    std::map<QString, QString> expectedChoices;
    for (QComboBox* box : expected->findChildren<QComboBox*>())
        expectedChoices[pathOf(box, expected)] = box->currentText();
    for (QComboBox* box : shown->findChildren<QComboBox*>())
        if (expectedChoices[pathOf(box, shown)] != box->currentText())
            choices.append(QRect(box->mapTo(shown, QPoint(0, 0)), box->size()));
    QRect around;
    qint64 count = 0;
    for (int y = 0; y < seen.height(); ++y)
        for (int x = 0; x < seen.width(); ++x) {
            if (std::any_of(choices.cbegin(), choices.cend(),
                            [x, y](const QRect& r) { return r.contains(x, y); }))
                continue;
            const QRgb a = seen.pixel(x, y);
            const QRgb b = wanted.pixel(x, y);
            const int apart = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                        std::abs(qBlue(a) - qBlue(b))});
            if (apart <= 24)
                continue;
            ++count;
            around |= QRect(x, y, 1, 1);
        }
    if (count == 0)
        return {};
    const QString stem = QDir::temp().filePath(QStringLiteral("appearance-") + name);
    seen.save(stem + QStringLiteral("-switched.png"));
    wanted.save(stem + QStringLiteral("-made.png"));
    QWidget* at = shown->childAt(around.center());
    return name + QStringLiteral(": ") + QString::number(count) + QStringLiteral(" pixels differ in (") +
           QString::number(around.x()) + QLatin1Char(',') + QString::number(around.y()) + QLatin1Char(' ') +
           QString::number(around.width()) + QLatin1Char('x') + QString::number(around.height()) +
           QStringLiteral("), around ") + (at ? pathOf(at, shown) : QStringLiteral("the window")) +
           QStringLiteral(" (") + stem + QStringLiteral("-*.png)");
}

QStringList pictureDifferences(const QList<QWidget*>& shown, const QList<QWidget*>& expected,
                               const QString& name)
{
    QStringList result;
    for (int i = 0; i < shown.size() && i < expected.size(); ++i) {
        const QString difference = pictureDifference(shown[i], expected[i], name + QString::number(i));
        if (!difference.isEmpty())
            result.append(difference);
    }
    return result;
}

DetectedSource source(const QString& path, qint64 count, bool needsPermission = false)
{
    DetectedSource result;
    result.kind = BrowserKind::allCases()[1];
    result.browserName = QStringLiteral("Chrome");
    result.fileURL = path;
    result.count = count;
    result.needsPermission = needsPermission;
    return result;
}

// Windows built by `make` in one appearance, then switched to the other, use the colours of windows
// built in that other appearance, both ways round.
void expectFollowsSwitch(const std::function<QList<QWidget*>(ViewFixture&)>& make)
{
    ViewFixture light;
    ViewFixture dark;
    // Stored as the settings window stores it: the main window applies the stored choice when shown.
    Appearance::store(*light.settings, AppearanceChoice::light);
    const QList<QWidget*> madeLight = make(light);
    QApplication::processEvents();
    const std::map<QString, QColor> lightInks = inks(madeLight);
    Appearance::store(*dark.settings, AppearanceChoice::dark);
    const QList<QWidget*> madeDark = make(dark);
    QApplication::processEvents();
    const std::map<QString, QColor> darkInks = inks(madeDark);
    ASSERT_FALSE(lightInks.empty());

    // The light windows turn dark.
    Appearance::store(*light.settings, AppearanceChoice::dark);
    QApplication::processEvents();
    const QString test = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
    QStringList toDark = differences(inks(madeLight), darkInks);
    toDark += pictureDifferences(madeLight, madeDark, test + QStringLiteral("-dark"));
    EXPECT_TRUE(toDark.isEmpty()) << "after switching to dark:\n"
                                  << toDark.join(QLatin1Char('\n')).toStdString();
    // And the dark ones light.
    Appearance::store(*dark.settings, AppearanceChoice::light);
    QApplication::processEvents();
    QStringList toLight = differences(inks(madeDark), lightInks);
    toLight += pictureDifferences(madeDark, madeLight, test + QStringLiteral("-light"));
    EXPECT_TRUE(toLight.isEmpty()) << "after switching to light:\n"
                                   << toLight.join(QLatin1Char('\n')).toStdString();

    QList<QPointer<QWidget>> windows;
    for (QWidget* window : madeLight + madeDark)
        windows.append(window);
    for (const QPointer<QWidget>& window : windows)
        delete window.data();
    Appearance::apply(AppearanceChoice::light);
}

LibraryWindow* libraryWindow(ViewFixture& f)
{
    auto* window = new LibraryWindow(*f.store, std::shared_ptr<FilePanels>(&f.panels, [](FilePanels*) {}),
                                     std::make_shared<ScriptedPrompter>());
    window->resize(1180, 760);
    window->show();
    return window;
}

} // namespace

TEST(AppearanceFollowTest, LibraryWindowToolbarSidebarAndCards)
{
    expectFollowsSwitch([](ViewFixture& f) -> QList<QWidget*> {
        f.fillLibrary();
        f.store->linkCheckRuns().setCheckingLinks(true); // the sidebar's link-check row
        f.store->setDetectedSources({source(QStringLiteral("/fake/Bookmarks"), 3)});
        LibraryWindow* window = libraryWindow(f);
        f.store->setSelectedBookmarks({f.at(0).id}); // the selection bar
        return {window};
    });
}

TEST(AppearanceFollowTest, WelcomeScreenAndImportSheet)
{
    expectFollowsSwitch([](ViewFixture& f) -> QList<QWidget*> {
        f.store->setDetectedSources({source(QStringLiteral("/fake/a/Bookmarks"), 12),
                                     source(QStringLiteral("/fake/b/Bookmarks"), 0),
                                     source(QStringLiteral("/fake/c/Bookmarks"), 0, true)});
        LibraryWindow* window = libraryWindow(f);
        auto* sheet = new ImportSheet(*f.store, f.panels);
        sheet->show();
        return {window, sheet};
    });
}

TEST(AppearanceFollowTest, PalettesSheetsAndSecondaryWindows)
{
    expectFollowsSwitch([](ViewFixture& f) -> QList<QWidget*> {
        f.fillLibrary();
        f.store->setSelectedBookmarks({f.at(0).id, f.at(1).id});
        auto* palette = new QuickOpenPalette(*f.store);
        palette->show();
        auto* tags = new TagEditorSheet(*f.store);
        tags->show();
        auto* insights = new InsightsSheet(*f.store);
        insights->show();
        SecondaryWindows::Dependencies dependencies;
        dependencies.makePrompter = [](QWidget*) { return std::make_unique<ScriptedPrompter>(); };
        dependencies.loginItem = std::make_shared<LoginItem>(f.folder.file("autostart"), "/usr/bin/tidewell");
        dependencies.applyHotKey = [] {};
        dependencies.clearIconCache = [] {};
        // Goes with the palette, taking its windows along.
        auto* windows = new SecondaryWindows(*f.store, std::move(dependencies), palette);
        QList<QWidget*> made{palette, tags, insights};
        for (const QString& id :
             {SecondaryWindows::tips, SecondaryWindows::feedback, SecondaryWindows::settings})
            made.append(windows->show(id));
        return made;
    });
}

TEST(AppearanceFollowTest, OrganizingToastsBannersAndCategorySheets)
{
    expectFollowsSwitch([](ViewFixture& f) -> QList<QWidget*> {
        f.fillLibrary();
        OrganizeProgress progress;
        progress.phase = OrganizeProgress::Phase::sorting;
        progress.total = 8;
        progress.completed = 3;
        progress.categories = {QStringLiteral("Development"), QStringLiteral("News & Reading")};
        progress.recent = {{f.at(0).id, f.at(0).title, QStringLiteral("Development")},
                           {f.at(1).id, f.at(1).title, QStringLiteral("Elsewhere")}};
        f.store->organizeRunState().setProgress(progress);
        QList<QWidget*> made;
        const auto add = [&made](QWidget* widget, int width = 0) {
            if (width > 0)
                widget->resize(width, widget->sizeHint().height());
            widget->show();
            made.append(widget);
        };
        add(new OrganizingOverlay(*f.store), 700);
        add(new SortingPill(*f.store));
        add(new ToastView(*f.store,
                          LibraryStore::Toast{QUuid::createUuid(), QStringLiteral("folder"),
                                              QStringLiteral("Moved 1 bookmark"), QStringLiteral("Undo")}));
        LibraryStore::LoadProblem problem;
        problem.keptAt = QStringLiteral("/tmp/library-unreadable.json");
        add(new LoadProblemBanner(*f.store, problem));
        add(new FeedbackPromptCard);
        add(new NewCategorySheet(*f.store));
        add(new RenameCategorySheet(*f.store, f.store->categories().first()));
        return made;
    });
}

// "Match System" shows what the desktop asks for, light or dark, and follows it while running;
// a choice of Light or Dark stays whatever the desktop says.
TEST(AppearanceFollowTest, MatchSystemFollowsTheDesktop)
{
    ViewFixture f;
    const auto windowColour = [] { return QApplication::palette().color(QPalette::Window); };
    const QColor light = Appearance::lightPalette().color(QPalette::Window);
    const QColor dark = Appearance::darkPalette().color(QPalette::Window);

    Appearance::setSystemScheme(DesktopScheme::Scheme::dark);
    Appearance::store(*f.settings, AppearanceChoice::system);
    EXPECT_EQ(windowColour(), dark);
    LibraryWindow* window = libraryWindow(f); // applies the stored choice when shown
    QApplication::processEvents();
    EXPECT_EQ(window->palette().color(QPalette::Window), dark);

    Appearance::setSystemScheme(DesktopScheme::Scheme::light);
    QApplication::processEvents();
    EXPECT_EQ(windowColour(), light);
    EXPECT_EQ(window->palette().color(QPalette::Window), light);

    Appearance::store(*f.settings, AppearanceChoice::dark);
    Appearance::setSystemScheme(DesktopScheme::Scheme::light);
    EXPECT_EQ(windowColour(), dark) << "a chosen appearance stays";
    Appearance::setSystemScheme(DesktopScheme::Scheme::dark);
    Appearance::store(*f.settings, AppearanceChoice::light);
    EXPECT_EQ(windowColour(), light);

    // Back to Match System: the desktop's answer at once.
    Appearance::store(*f.settings, AppearanceChoice::system);
    EXPECT_EQ(windowColour(), dark);
    // A desktop that says nothing: the palette the platform started with (light here).
    Appearance::setSystemScheme(std::nullopt);
    EXPECT_EQ(windowColour(), light);

    delete window;
    Appearance::apply(AppearanceChoice::light);
}
