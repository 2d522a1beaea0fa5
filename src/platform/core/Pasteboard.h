#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

// The system clipboard as the library uses it: links and text copied out, links pasted in.
class Pasteboard {
public:
    virtual ~Pasteboard() = default;

    // Empties the clipboard; the next write is then its only content.
    virtual void clearContents() = 0;
    // Puts plain text on the clipboard.
    virtual void setString(const QString& text) = 0;

    // The addresses on the clipboard when it holds a list of URLs; none otherwise.
    virtual std::optional<QList<QUrl>> urls() const = 0;
    // The clipboard's plain text; none when it holds no text.
    virtual std::optional<QString> string() const = 0;
    // Whether a paste can bring links in: a list of URLs, or text to read them from.
    bool offersLinks() const { return urls() || string(); }

    // Holds nothing and keeps nothing (a store created without a desktop).
    static std::shared_ptr<Pasteboard> none();
};
