/*
 * Reads and writes the clipboard as MIME data, fetched anew on each read; a format the clipboard
 * lacks gives nullopt, which callers can tell apart from an empty text.
 */
#include "platform/gui/SystemPasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

std::optional<QList<QUrl>> SystemPasteboard::urls() const
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasUrls())
        return std::nullopt;
    return data->urls();
}

std::optional<QString> SystemPasteboard::string() const
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasText())
        return std::nullopt;
    return data->text();
}

void SystemPasteboard::setString(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
}
