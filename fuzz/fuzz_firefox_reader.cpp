// Places databases of any shape, written to a file in a temporary folder: the Firefox reader
// throws ImportError or yields admitted bookmarks with storable dates; it never crashes, and it
// leaves no working copy behind.
#include "import/FirefoxImporter.h"
#include "models/Dates.h"
#include "platform/core/ImportError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QTemporaryDir folder;
    if (!folder.isValid())
        std::abort();
    const QString database = folder.filePath(QStringLiteral("places.sqlite"));
    {
        QFile out(database);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            out.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) !=
                static_cast<qint64>(size))
            std::abort();
    }
    try {
        for (const RawBookmark& raw : FirefoxImporter::read(database, folder.path())) {
            if (raw.url.isEmpty() || raw.source != BrowserKind::firefox ||
                (raw.dateAdded && !Dates::isStorable(*raw.dateAdded)))
                std::abort();
        }
    } catch (const ImportError&) {
    }
    const QStringList left = QDir(folder.path())
                                 .entryList({FirefoxImporter::workFolderPrefix() + u'*'},
                                            QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    if (!left.isEmpty())
        std::abort();
    return 0;
}
