// Pages of any shape: the scan for the icon links a page declares never crashes, and every
// address it returns is a valid, absolute address, listed once.
#include "services/FaviconLoader.h"

#include <QSet>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QUrl base(QStringLiteral("https://www.example.com/news/today.html"));
    const QString page = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QSet<QUrl> seen;
    for (const QUrl& url : FaviconLoader::iconLinks(page, base)) {
        if (!url.isValid() || url.isRelative() || seen.contains(url))
            std::abort();
        seen.insert(url);
    }
    return 0;
}
