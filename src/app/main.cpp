#include "app/StartupProbe.h"
#include "platform/core/AppVersion.h"
#include "platform/core/DesktopScheme.h"
#include "platform/core/GlobalHotKey.h"
#include "platform/core/LoginItem.h"
#include "platform/core/Paths.h"
#include "platform/core/PrivateFolder.h"
#include "platform/core/ProcessEnd.h"
#include "platform/core/ProcessHeap.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Settings.h"
#include "platform/core/SingleInstance.h"
#include "platform/core/TerminationSignals.h"
#include "platform/gui/ClipboardPasteboard.h"
#include "platform/gui/DesktopWorkspace.h"
#include "platform/gui/DialogFilePanels.h"
#include "platform/gui/PlatformServices.h"
#include "platform/gui/SymbolFont.h"
#include "services/FaviconLoader.h"
#include "store/LibraryStore.h"
#include "ui/LibraryWindow.h"
#include "ui/app/AppIcon.h"
#include "ui/app/DisplayPreferences.h"
#include "ui/app/WindowPlaces.h"
#include "ui/root/ContentView.h"
#include "ui/search/TraySearch.h"
#include "ui/theme/AppStyle.h"
#include "ui/windows/SecondaryWindows.h"

#include <QApplication>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

const QString previewFolderPrefix = QStringLiteral("Tidewell-preview-");

void tell(const QString& text)
{
    std::fprintf(stderr, "Tidewell: %s\n", qPrintable(text));
}

// Makes `instance` and claims the library for this process. The exit code when this process must
// end instead: 0 when another one runs the library (and was asked to come forward), 1 when this one
// cannot be sure it would be the only one (said on standard error).
//
// The lock is in the library folder; the socket through which a later start reaches the running
// instance is in a folder only this user may enter. Without such a folder the application does not
// start: another user could answer in the running instance's place. Desktop sessions always have a
// private runtime folder; the others start from a terminal, where the message is read.
std::optional<int> claimLibrary(std::optional<SingleInstance>& instance)
{
    QString problem;
    const std::optional<QString> folder = SingleInstance::defaultFolder(&problem);
    if (!folder) {
        tell(QStringLiteral("not started: %1 The socket through which a later start of Tidewell reaches "
                            "the running one must be in a folder only you may enter; set XDG_RUNTIME_DIR "
                            "to one (mode 0700).")
                 .arg(problem));
        return 1;
    }
    instance.emplace(*folder, Paths::libraryFolder());
    switch (instance->claim()) {
    case SingleInstance::Claim::first:
        // Until the process has ended, not only its objects: a start meanwhile waits for it.
        instance->holdLockUntilExit();
        if (!instance->problem().isEmpty())
            tell(instance->problem());
        return std::nullopt;
    case SingleInstance::Claim::another:
        return 0;
    case SingleInstance::Claim::busy:
    case SingleInstance::Claim::elsewhere:
        tell(QStringLiteral("not started: %1 A second copy would write over the library.")
                 .arg(instance->problem()));
        break;
    case SingleInstance::Claim::failed:
        tell(QStringLiteral("not started: %1").arg(instance->problem()));
        break;
    }
    return 1;
}

// Everything between the application object's making and its end.
int run(TerminationSignals& termination)
{
    const StartupProbe::EndReport endReport; // outlives the store, so it sees the work queued at the end
    QApplication::setApplicationName(QStringLiteral("Tidewell"));
    QApplication::setOrganizationName(QStringLiteral("Tidewell"));
    QApplication::setApplicationVersion(QString::fromLatin1(AppVersion::version));
    // Desktops match the windows to the installed tidewell.desktop by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("tidewell"));
    QApplication::setWindowIcon(AppIcon::icon());
    // The application ends through LibraryWindow::quit(), which writes a waiting save first; the
    // main window may be hidden while the tray search keeps the application running.
    QApplication::setQuitOnLastWindowClosed(false);
    AppStyle::install();

    // Preview mode never touches the person's files: its settings live in memory only.
    const bool preview = LibraryStore::isPreviewProcess();

    // A second start brings the running window forward instead of opening the library twice.
    std::optional<SingleInstance> instance;
    // What a preview writes (fetched icons, the autostart entry) goes to a private folder removed at
    // its end; one that a killed preview left behind, the next one removes.
    std::unique_ptr<PrivateFolder> previewFolder;
    if (preview) {
        const QString base = PrivateFolder::defaultBase();
        PrivateFolder::removeLeftovers(base, previewFolderPrefix);
        previewFolder = PrivateFolder::create(base, previewFolderPrefix);
        if (!previewFolder) {
            tell(QStringLiteral("not started: no working folder can be made in %1.").arg(base));
            return 1;
        }
    } else if (const std::optional<int> exitCode = claimLibrary(instance)) {
        return *exitCode;
    }

    SymbolFont::load();
    PlatformServices::installIconImages();

    LibraryStore::Dependencies dependencies;
    dependencies.settings = preview ? Settings::inMemory() : Settings::standard();
    dependencies.workspace = std::make_shared<DesktopWorkspace>();
    dependencies.pasteboard = std::make_shared<ClipboardPasteboard>();
    // A start in a library folder it could not write in takes the lock file before its first write.
    if (instance)
        dependencies.libraryLock = instance->lock();
    const std::shared_ptr<Settings> settings = dependencies.settings;
    // "Match System" shows the desktop's light or dark setting, and follows it while running.
    DesktopScheme::Watcher desktopScheme(QProcessEnvironment::systemEnvironment(),
                                         DesktopScheme::Watcher::gsettingsProgram());
    Appearance::setSystemScheme(desktopScheme.scheme());
    QObject::connect(&desktopScheme, &DesktopScheme::Watcher::changed,
                     [&desktopScheme] { Appearance::setSystemScheme(desktopScheme.scheme()); });
    Appearance::apply(Appearance::current(*settings));

    FaviconLoader::Dependencies faviconDependencies;
    faviconDependencies.settings = settings;
    if (previewFolder)
        faviconDependencies.folder = previewFolder->file(QStringLiteral("favicons"));
    FaviconLoader::install(std::make_shared<FaviconLoader>(std::move(faviconDependencies)));

    // The store also writes a save still waiting in its delay when the application quits (aboutToQuit).
    LibraryStore store(preview, dependencies);

    auto panels = std::make_shared<DialogFilePanels>();
    LibraryWindow window(store, panels);
    // Where the person left it (maximised too), on a screen there is now and no larger than it.
    WindowPlaces::restore(window, *settings, QStringLiteral("mainWindowPlace"), window.size());
    WindowPlaces::remember(window, *settings, QStringLiteral("mainWindowPlace"));

    const auto bringForward = [&window] {
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
        window.show();
        window.raise();
        window.activateWindow();
    };
    if (instance)
        QObject::connect(&*instance, &SingleInstance::activationRequested, &window, bringForward);

    // Tips, feedback and settings, each opened by its identifier: the menus and the root view ask
    // through the window.
    SecondaryWindows::Dependencies windowDependencies;
    if (previewFolder) // the person's autostart folder stays untouched
        windowDependencies.loginItem = std::make_shared<LoginItem>(
            previewFolder->file(QStringLiteral("autostart")), QApplication::applicationFilePath());
    SecondaryWindows windows(store, std::move(windowDependencies));
    windows.attach(window);

    // The tray search, while "showMenuBarExtra" allows it; while its icon is in a tray, closing the
    // window only hides it.
    TraySearch tray(store);
    const auto showTray = [&tray, &settings] { tray.setVisible(TraySearch::isShownBy(*settings)); };
    showTray();
    QObject::connect(&windows, &SecondaryWindows::settingChanged, &tray, [showTray](const QString& key) {
        if (key == TraySearch::settingKey)
            showTray();
    });
    tray.attach(window, bringForward);

    // The session manager's SIGTERM (and Ctrl+C in a terminal) ends the application as Quit does,
    // also one that came while the application was starting.
    QObject::connect(&termination, &TerminationSignals::received, &window, [&window] { window.quit(); });
    termination.deliver();

    std::unique_ptr<GlobalHotKey> hotKey;
    if (!preview) {
        hotKey = PlatformServices::makeGlobalHotKey(settings, Scheduler::timers(), bringForward);
        GlobalHotKey::install(hotKey.get());
        hotKey->apply();
        QObject::connect(hotKey.get(), &GlobalHotKey::pressed, &window, bringForward);
        QObject::connect(hotKey.get(), &GlobalHotKey::pressed, window.contentView(),
                         &ContentView::quickOpenHotKeyPressed);
    }

    StartupProbe::installIfAsked(window, store);
    window.show();
    const int result = QApplication::exec();
    if (hotKey)
        GlobalHotKey::install(nullptr);
    return result;
}

} // namespace

int main(int argc, char* argv[])
{
    ProcessHeap::prepare(); // before Qt starts any thread
    // The handlers go in before anything else: a signal while the application starts then ends it
    // normally once the event loop runs, instead of killing it with its socket left behind.
    TerminationSignals termination;
    QApplication app(argc, argv);
    int exitCode = 0;
    // Once the library is written and the windows are gone, nothing Qt still waits for (a name
    // lookup of a link check or a site icon) holds the process, and with it the lock.
    ProcessEnd::whenApplicationEnds(app, exitCode);
    exitCode = run(termination);
    return exitCode;
}
