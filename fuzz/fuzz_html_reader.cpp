// Bookmark HTML of any shape: the reader never crashes, and every bookmark it yields is admitted
// and carries a date the library file can hold.
#include "import/HTMLBookmarkParser.h"
#include "models/Dates.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const RawBookmark& raw : HTMLBookmarkParser::parse(text, BrowserKind::file)) {
        if (raw.url.isEmpty() || (raw.dateAdded && !Dates::isStorable(*raw.dateAdded)))
            std::abort();
    }
    HTMLBookmarkParser::decode(text);
    return 0;
}
