#include "platform/gui/DialogFilePanels.h"

#include <QDir>
#include <QFileDialog>

namespace {
const QString htmlFilter = QStringLiteral("Bookmark files (*.html *.htm)");
}

QStringList DialogFilePanels::openBookmarkFiles(const QString& message, const QString& prompt)
{
    // QFileDialog has no message line: the message is the panel's title.
    QFileDialog dialog(m_parent, message);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilter(htmlFilter);
    dialog.setLabelText(QFileDialog::Accept, prompt);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

std::optional<QString> DialogFilePanels::saveHTMLFile(const QString& suggestedName, const QString& message)
{
    QFileDialog dialog(m_parent, message);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(htmlFilter);
    dialog.setDirectory(QDir::homePath());
    dialog.selectFile(suggestedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}
