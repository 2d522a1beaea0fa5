// Property lists of any shape, binary or XML: the Safari reader throws ImportError or yields
// admitted bookmarks; it never crashes, however deep or self-referencing the file.
#include "import/SafariImporter.h"
#include "models/Dates.h"
#include "platform/core/ImportError.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        for (const RawBookmark& raw : SafariImporter::parse(bytes)) {
            if (raw.url.isEmpty() || (raw.dateAdded && !Dates::isStorable(*raw.dateAdded)))
                std::abort();
        }
    } catch (const ImportError&) {
    }
    return 0;
}
