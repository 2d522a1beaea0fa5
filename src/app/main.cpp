#include "platform/core/Settings.h"
#include "platform/gui/ClipboardPasteboard.h"
#include "platform/gui/DesktopWorkspace.h"
#include "platform/gui/DialogFilePanels.h"
#include "platform/gui/PlatformServices.h"
#include "platform/gui/SymbolFont.h"
#include "store/LibraryStore.h"
#include "ui/LibraryWindow.h"
#include "ui/app/DisplayPreferences.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tidewell"));
    QApplication::setOrganizationName(QStringLiteral("Tidewell"));
    QApplication::setStyle(QStringLiteral("Fusion"));
    SymbolFont::load();
    PlatformServices::installIconImages();

    LibraryStore::Dependencies dependencies;
    dependencies.settings = Settings::standard();
    dependencies.workspace = std::make_shared<DesktopWorkspace>();
    dependencies.pasteboard = std::make_shared<ClipboardPasteboard>();
    Appearance::apply(Appearance::current(*dependencies.settings));
    LibraryStore store(LibraryStore::isPreviewProcess(), dependencies);

    auto panels = std::make_shared<DialogFilePanels>();
    LibraryWindow window(store, panels);
    window.show();
    return app.exec();
}
