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

int DialogPrompter::choose(const Choice& choice)
{
    QMessageBox box(m_parent);
    box.setWindowModality(Qt::WindowModal);
    box.setIcon(choice.destructive >= 0 ? QMessageBox::Warning : QMessageBox::Question);
    box.setTextFormat(Qt::PlainText);
    box.setText(choice.title);
    box.setInformativeText(choice.message);
    QList<QPushButton*> buttons;
    for (qsizetype i = 0; i < choice.options.size(); ++i)
        buttons.append(box.addButton(choice.options[i], i == choice.destructive ? QMessageBox::DestructiveRole
                                                        : i == 0                ? QMessageBox::RejectRole
                                                                                : QMessageBox::ActionRole));
    if (!buttons.isEmpty()) {
        box.setDefaultButton(buttons.first());
        box.setEscapeButton(buttons.first());
    }
    box.exec();
    const qsizetype chosen = buttons.indexOf(static_cast<QPushButton*>(box.clickedButton()));
    return chosen < 0 ? 0 : int(chosen);
}
