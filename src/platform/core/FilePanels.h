#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The open and save panels. Tests answer through a double without a modal loop.
class FilePanels {
public:
    virtual ~FilePanels() = default;

    // Bookmark HTML files chosen to import, in the panel's order; empty when cancelled.
    virtual QStringList openBookmarkFiles(const QString& message, const QString& prompt) = 0;
    // Where to save an HTML file; none when cancelled.
    virtual std::optional<QString> saveHTMLFile(const QString& suggestedName, const QString& message) = 0;
};
