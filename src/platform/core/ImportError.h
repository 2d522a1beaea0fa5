#pragma once

#include "models/BrowserKind.h"

#include <QString>

#include <exception>
#include <optional>
#include <string>

// The error a reader throws when it cannot deliver its source as a whole.
class ImportError : public std::exception {
public:
    enum class Kind { notFound, permissionDenied, unreadable };

    static ImportError notFound(const QString& what)
    {
        return ImportError(Kind::notFound, what, BrowserKind::file);
    }
    static ImportError permissionDenied(BrowserKind kind)
    {
        return ImportError(Kind::permissionDenied, {}, kind);
    }
    static ImportError unreadable(const QString& what, std::optional<QString> reason = std::nullopt)
    {
        ImportError error(Kind::unreadable, what, BrowserKind::file);
        error.m_reason = std::move(reason);
        return error;
    }

    Kind kind() const { return m_kind; }
    // What was looked for or read (notFound, unreadable).
    const QString& payload() const { return m_payload; }
    // The source that needs access (permissionDenied).
    BrowserKind browser() const { return m_browser; }
    // What is wrong with what was read (unreadable), when that is known: one of UnreadableReason's.
    const std::optional<QString>& reason() const { return m_reason; }

    // The text shown to the user.
    QString errorDescription() const;
    const char* what() const noexcept override { return m_what.c_str(); }

    friend bool operator==(const ImportError& a, const ImportError& b)
    {
        return a.m_kind == b.m_kind && a.m_payload == b.m_payload && a.m_browser == b.m_browser &&
               a.m_reason == b.m_reason;
    }

private:
    ImportError(Kind kind, QString payload, BrowserKind browser);

    Kind m_kind;
    QString m_payload;
    BrowserKind m_browser;
    std::optional<QString> m_reason;
    std::string m_what;
};

// Why a store could not be read, as the line under its name ends: "Couldn't read: " + reason.
namespace UnreadableReason {
QString cutOff();          // the file ends before its data do
QString damaged();         // what it holds is no data of its kind
QString nestedTooDeeply(); // more folders inside folders than a reader follows
QString notBookmarks();    // sound data, but no bookmarks of the browser in them
QString system(int error); // the system's own words for an errno
} // namespace UnreadableReason
