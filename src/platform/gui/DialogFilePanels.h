#pragma once

#include "platform/core/FilePanels.h"

#include <QPointer>
#include <QWidget>

// The folder a file panel starts in: the home folder, then the folder of the last file chosen.
class PanelFolder {
public:
    QString start() const;
    void remember(const QStringList& chosen);

private:
    QString m_last;
};

// The panels as QFileDialogs over a window.
class DialogFilePanels final : public FilePanels {
public:
    explicit DialogFilePanels(QWidget* parent = nullptr) : m_parent(parent) {}
    QStringList openBookmarkFiles(const QString& message, const QString& prompt) override;
    std::optional<QString> saveHTMLFile(const QString& suggestedName, const QString& message) override;

private:
    QPointer<QWidget> m_parent;
    PanelFolder m_folder;
};
