// Chromium "Bookmarks" files of any shape: the reader throws ImportError or yields admitted
// bookmarks with storable dates; it never crashes.
#include "import/ChromiumImporter.h"
#include "models/Dates.h"
#include "platform/core/ImportError.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        for (const RawBookmark& raw : ChromiumImporter::parse(bytes, BrowserKind::chrome)) {
            if (raw.url.isEmpty() || (raw.dateAdded && !Dates::isStorable(*raw.dateAdded)))
                std::abort();
        }
    } catch (const ImportError&) {
    }
    return 0;
}
