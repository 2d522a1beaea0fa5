/*
 * Runs modal file dialogs that pick bookmark files or a place to save one, and returns only paths;
 * no file is read or written here. Both dialogs share one remembered folder, read before the
 * dialog opens and updated only after it is accepted, so cancelling leaves it unchanged.
 */
#include "platform/gui/DialogFilePanels.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {
const QString htmlFilter = QStringLiteral("Bookmark files (*.html *.htm)");
}

QString PanelFolder::start() const
{
    // A folder removed since it was used falls back to the home folder.
    if (!m_last.isEmpty() && QFileInfo(m_last).isDir())
        return m_last;
    return QDir::homePath();
}

void PanelFolder::remember(const QStringList& chosen)
{
    // Only the first path counts: after "/home/a/x.html" the next panel starts in "/home/a".
    if (!chosen.isEmpty())
        m_last = QFileInfo(chosen.first()).absolutePath();
}

QStringList DialogFilePanels::openBookmarkFiles(const QString& message, const QString& prompt)
{
    // QFileDialog has no message line: the message is the panel's title.
    QFileDialog dialog(m_parent, message);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilter(htmlFilter);
    dialog.setLabelText(QFileDialog::Accept, prompt);
    dialog.setDirectory(m_folder.start());
    if (dialog.exec() != QDialog::Accepted)
        return {};
    m_folder.remember(dialog.selectedFiles());
    return dialog.selectedFiles();
}

std::optional<QString> DialogFilePanels::saveHTMLFile(const QString& suggestedName, const QString& message)
{
    QFileDialog dialog(m_parent, message);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(htmlFilter);
    dialog.setDirectory(m_folder.start());
    dialog.selectFile(suggestedName);
    // An accepted dialog with nothing selected counts as cancelled, so first() below has an
    // element to return.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    m_folder.remember(dialog.selectedFiles());
    return dialog.selectedFiles().first();
}
