/*
 * Reads and writes the system clipboard directly on each call and keeps no copy, so a read gives
 * what was last put there, by this program or another.
 */
#include "platform/gui/ClipboardPasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

void ClipboardPasteboard::clearContents()
{
    QGuiApplication::clipboard()->clear();
}

void ClipboardPasteboard::setString(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
}

std::optional<QList<QUrl>> ClipboardPasteboard::urls() const
{
    // The clipboard owns this data and may replace it, so the pointer is not kept beyond the call.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasUrls())
        return std::nullopt;
    return data->urls();
}

std::optional<QString> ClipboardPasteboard::string() const
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasText())
        return std::nullopt;
    return data->text();
}
