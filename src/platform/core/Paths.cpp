#include "platform/core/Paths.h"

#include <QDir>
#include <QStandardPaths>

namespace Paths {

namespace {

// An XDG base folder: the variable when it holds an absolute path (the rules say to ignore a
// relative one), else the default below the home folder.
QString baseFolder(const char* variable, const QString& fallback)
{
    const QString named = qEnvironmentVariable(variable);
    if (!named.isEmpty() && QDir::isAbsolutePath(named))
        return QDir::cleanPath(named);
    return QDir::homePath() + u'/' + fallback;
}

} // namespace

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

QStringList unsavedLibraryFolders()
{
    if (isLibraryFolderNamed())
        return {libraryFolder()};
    return {baseFolder("XDG_STATE_HOME", QStringLiteral(".local/state")) + QStringLiteral("/Tidewell"),
            baseFolder("XDG_CACHE_HOME", QStringLiteral(".cache")) + QStringLiteral("/Tidewell")};
}

} // namespace Paths
