#pragma once

#include "models/BrowserKind.h"

#include <QString>

#include <exception>
#include <string>

// The error a reader throws when it cannot deliver its source as a whole.
class ImportError : public std::exception {
public:
    enum class Kind { notFound, permissionDenied, unreadable };

    static ImportError notFound(const QString& what) { return ImportError(Kind::notFound, what, BrowserKind::file); }
    static ImportError permissionDenied(BrowserKind kind) { return ImportError(Kind::permissionDenied, {}, kind); }
    static ImportError unreadable(const QString& what) { return ImportError(Kind::unreadable, what, BrowserKind::file); }

    Kind kind() const { return m_kind; }
    // What was looked for or read (notFound, unreadable).
    const QString& payload() const { return m_payload; }
    // The source that needs access (permissionDenied).
    BrowserKind browser() const { return m_browser; }

    // The text shown to the user.
    QString errorDescription() const;
    const char* what() const noexcept override { return m_what.c_str(); }

    friend bool operator==(const ImportError& a, const ImportError& b)
    {
        return a.m_kind == b.m_kind && a.m_payload == b.m_payload && a.m_browser == b.m_browser;
    }

private:
    ImportError(Kind kind, QString payload, BrowserKind browser);

    Kind m_kind;
    QString m_payload;
    BrowserKind m_browser;
    std::string m_what;
};
