#include "platform/gui/DialogPrompter.h"

#include <QMessageBox>
#include <QPushButton>

bool DialogPrompter::confirm(const Confirmation& confirmation)
{
    QMessageBox box(m_parent);
    box.setWindowModality(Qt::WindowModal);
    box.setIcon(confirmation.destructive ? QMessageBox::Warning : QMessageBox::Question);
    box.setTextFormat(Qt::PlainText);
    box.setText(confirmation.title);
    box.setInformativeText(confirmation.message);
    QPushButton* go = box.addButton(confirmation.action, confirmation.destructive ? QMessageBox::DestructiveRole
                                                                                 : QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(confirmation.actionIsDefault ? go : cancel);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == go;
}
