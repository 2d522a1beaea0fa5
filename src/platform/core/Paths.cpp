#include "platform/core/Paths.h"

#include <QDir>
#include <QStandardPaths>

namespace Paths {

QString libraryFolder()
{
    const QString overridden = qEnvironmentVariable("TIDEWELL_LIBRARY_DIR");
    if (!overridden.isEmpty())
        return QDir::cleanPath(overridden);
    QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return data + QStringLiteral("/Tidewell");
}

bool isLibraryFolderNamed()
{
    return !qEnvironmentVariable("TIDEWELL_LIBRARY_DIR").isEmpty();
}

} // namespace Paths
