#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

// The system clipboard as the library uses it: addresses and plain text in, plain text out.
// The windowing layer supplies the real one (the core library does not link QtGui).
class Pasteboard {
public:
    virtual ~Pasteboard() = default;

    // The addresses on the clipboard (files or links); none when it holds no address list.
    virtual std::optional<QList<QUrl>> urls() const = 0;
    // The plain text on the clipboard; none when it holds none.
    virtual std::optional<QString> string() const = 0;
    virtual void setString(const QString& text) = 0;

    // A clipboard that holds nothing and keeps nothing (before the windowing layer supplies one).
    static std::shared_ptr<Pasteboard> none();
};
