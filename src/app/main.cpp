#include "platform/core/AppVersion.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Settings.h"
#include "platform/gui/ClipboardPasteboard.h"
#include "platform/gui/DesktopWorkspace.h"
#include "platform/gui/DialogFilePanels.h"
#include "platform/gui/PlatformServices.h"
#include "platform/gui/SymbolFont.h"
#include "services/FaviconLoader.h"
#include "services/GlobalHotKey.h"
#include "services/Updates.h"
#include "store/LibraryStore.h"
#include "ui/LibraryWindow.h"
#include "ui/UpdateCommands.h"
#include "ui/root/ContentView.h"
#include "ui/theme/AppStyle.h"
#include "ui/app/DisplayPreferences.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tidewell"));
    QApplication::setOrganizationName(QStringLiteral("Tidewell"));
    QApplication::setApplicationVersion(QString::fromLatin1(AppVersion::version));
    AppStyle::install();
    SymbolFont::load();
    PlatformServices::installIconImages();

    // Preview mode never touches the person's files: its settings live in memory only.
    const bool preview = LibraryStore::isPreviewProcess();
    LibraryStore::Dependencies dependencies;
    dependencies.settings = preview ? Settings::inMemory() : Settings::standard();
    dependencies.workspace = std::make_shared<DesktopWorkspace>();
    dependencies.pasteboard = std::make_shared<ClipboardPasteboard>();
    const std::shared_ptr<Settings> settings = dependencies.settings;
    Appearance::apply(Appearance::current(*settings));

    FaviconLoader::Dependencies faviconDependencies;
    faviconDependencies.settings = settings;
    // Icons fetched in preview mode go to a folder removed at exit.
    QTemporaryDir previewIcons;
    if (preview)
        faviconDependencies.folder = previewIcons.path();
    FaviconLoader::install(std::make_shared<FaviconLoader>(std::move(faviconDependencies)));

    // The store writes a save still waiting in its delay when the application quits (aboutToQuit).
    LibraryStore store(preview, dependencies);

    auto panels = std::make_shared<DialogFilePanels>();
    LibraryWindow window(store, panels);
    const auto bringForward = [&window] {
        window.show();
        window.raise();
        window.activateWindow();
    };

    std::unique_ptr<GlobalHotKey> hotKey;
    if (!preview) {
        hotKey = PlatformServices::makeGlobalHotKey(settings, Scheduler::timers(), bringForward);
        GlobalHotKey::install(hotKey.get());
        hotKey->apply();
        QObject::connect(hotKey.get(), &GlobalHotKey::pressed, &window, bringForward);
        QObject::connect(hotKey.get(), &GlobalHotKey::pressed, window.contentView(),
                         &ContentView::quickOpenHotKeyPressed);
    }

    QMenu* help = window.menuBar()->addMenu(QStringLiteral("Help"));
    help->addAction(UpdateCommands::makeCheckAction(Updates::shared(), help));

    window.show();
    const int result = app.exec();
    if (hotKey)
        GlobalHotKey::install(nullptr);
    return result;
}
