#include "store/Persistence.h"
#include "ui/StartupWindow.h"

#include <QApplication>
#include <QFutureWatcher>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tidewell"));
    QApplication::setOrganizationName(QStringLiteral("Tidewell"));
    QApplication::setStyle(QStringLiteral("Fusion"));

    Persistence persistence(Persistence::defaultDirectory());
    StartupWindow window;
    window.show();

    QFutureWatcher<Persistence::LoadResult> watcher;
    QObject::connect(&watcher, &QFutureWatcher<Persistence::LoadResult>::finished, &window,
                     [&] { window.showResult(watcher.result()); });
    watcher.setFuture(persistence.load());

    return app.exec();
}
