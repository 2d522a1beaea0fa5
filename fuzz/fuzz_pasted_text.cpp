// Pasted text and fetched pages of any shape: the link finder and the page-title reader never
// crash, every link found is a web link, and a title is never longer than 200 characters.
#include "models/Text.h"
#include "services/PageTitle.h"
#include "store/LibraryStore.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString text = QString::fromUtf8(bytes);
    for (const URL& link : LibraryStore::links(text)) {
        const QString scheme = link.scheme().toLower();
        if ((scheme != u"http" && scheme != u"https") || !link.host())
            std::abort();
    }
    if (const std::optional<QString> title = PageTitle::parse(PageTitle::decode(bytes))) {
        if (title->isEmpty() || Text::characterCount(*title) > PageTitle::maxTitleCharacters)
            std::abort();
    }
    return 0;
}
