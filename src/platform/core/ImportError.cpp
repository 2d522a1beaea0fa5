/*
 * Turns a failed import into the user's text, built once at construction and kept for what(), and
 * words the reasons a source was unreadable.
 */
#include "platform/core/ImportError.h"

#include "platform/core/PlatformWording.h"

// m_what must stay declared after the kind, payload and browser, because errorDescription reads
// them while it is initialised. The reason is set only afterwards, by unreadable, so it never
// appears in this text.
ImportError::ImportError(Kind kind, QString payload, BrowserKind browser)
    : m_kind(kind), m_payload(std::move(payload)), m_browser(browser),
      m_what(errorDescription().toStdString())
{
}

QString ImportError::errorDescription() const
{
    switch (m_kind) {
    case Kind::notFound:
        return QStringLiteral("Couldn't find ") + m_payload + u'.';
    case Kind::permissionDenied:
        return PlatformWording::permissionDenied(m_browser.displayName());
    case Kind::unreadable:
        return QStringLiteral("Couldn't read ") + m_payload + u'.';
    }
    return {};
}

namespace UnreadableReason {

QString cutOff()
{
    return QStringLiteral("the file is cut off");
}

QString damaged()
{
    return QStringLiteral("the file is damaged");
}

QString nestedTooDeeply()
{
    return QStringLiteral("its folders are nested too deeply");
}

QString notBookmarks()
{
    return QStringLiteral("it isn't a bookmarks file");
}

QString system(int error)
{
    return qt_error_string(error); // strerror's text, made safely on any thread
}

} // namespace UnreadableReason
