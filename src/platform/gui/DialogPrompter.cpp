#include "platform/gui/DialogPrompter.h"

#include "platform/gui/ScreenFit.h"

#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The width the texts wrap at, and the dialog's margin around them: about 420 wide in all.
constexpr int textWidth = 380;
constexpr int margin = 20;
// The system red as words: darker on a light button, lighter on a dark one, so that it reads at
// the 4.5:1 small text needs on either.
QColor destructiveRed(const QColor& button)
{
    return button.lightnessF() < 0.5 ? QColor(255, 125, 117) : QColor(200, 16, 28);
}

// Ends with the position of the option chosen; Escape and the window's close button choose the
// cancelling one.
class QuestionDialog : public QDialog {
public:
    QuestionDialog(int cancelOption, QWidget* parent) : QDialog(parent), m_cancelOption(cancelOption) {}
    void reject() override { done(m_cancelOption); }

private:
    int m_cancelOption;
};

} // namespace

DialogPrompter::Question DialogPrompter::question(const Confirmation& confirmation)
{
    Question result;
    result.title = confirmation.title;
    result.message = confirmation.message;
    result.options = {QStringLiteral("Cancel"), confirmation.action};
    result.defaultOption = confirmation.actionIsDefault ? 1 : 0;
    result.cancelOption = 0;
    result.destructive = confirmation.destructive ? 1 : -1;
    return result;
}

DialogPrompter::Question DialogPrompter::question(const Choice& choice)
{
    Question result;
    result.title = choice.title;
    result.message = choice.message;
    result.options = choice.options;
    result.destructive = choice.destructive;
    return result;
}

std::unique_ptr<QDialog> DialogPrompter::dialogFor(const Question& question, QWidget* parent)
{
    auto dialog = std::make_unique<QuestionDialog>(question.cancelOption, parent);
    dialog->setWindowTitle(QGuiApplication::applicationDisplayName());
    auto* column = new QVBoxLayout(dialog.get());
    column->setContentsMargins(margin, margin, margin, 16);
    column->setSpacing(6);
    // Both texts wrap at one comfortable width, and the dialog is as tall as they make it.
    const auto text = [&](const QString& shown, bool bold) {
        auto* label = new QLabel(shown, dialog.get());
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setFixedWidth(textWidth);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        QFont font = label->font();
        font.setBold(bold);
        label->setFont(font);
        column->addWidget(label);
        return label;
    };
    text(question.title, true);
    if (!question.message.isEmpty())
        text(question.message, false);
    column->addSpacing(14);

    // The buttons at the trailing edge, Cancel first; the dialog ends with the chosen option's position.
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    QList<int> order;
    if (question.cancelOption >= 0 && question.cancelOption < question.options.size())
        order.append(question.cancelOption);
    for (int i = 0; i < question.options.size(); ++i)
        if (i != question.cancelOption)
            order.append(i);
    QPushButton* defaultButton = nullptr;
    for (const int i : order) {
        auto* button = new QPushButton(question.options[i], dialog.get());
        button->setMinimumWidth(88);
        if (i == question.destructive) {
            // Marked as losing something: its words in the system red, as the settings window's
            // "Erase Library…" reads.
            QPalette destructive = button->palette();
            for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
                destructive.setColor(group, QPalette::ButtonText,
                                     destructiveRed(destructive.color(group, QPalette::Button)));
            button->setPalette(destructive);
        }
        if (i == question.defaultOption)
            defaultButton = button;
        QObject::connect(button, &QPushButton::clicked, dialog.get(),
                         [dialog = dialog.get(), i] { dialog->done(i); });
        buttons->addWidget(button);
    }
    column->addLayout(buttons);
    column->setSizeConstraint(QLayout::SetFixedSize);
    ScreenFit::install(*dialog); // a long text on a small screen scrolls
    if (defaultButton) {
        defaultButton->setDefault(true);
        defaultButton->setFocus();
    }
    return dialog;
}

int DialogPrompter::ask(const Question& question)
{
    const std::unique_ptr<QDialog> dialog = dialogFor(question, m_parent);
    dialog->setWindowModality(Qt::WindowModal);
    const int chosen = dialog->exec();
    return chosen >= 0 && chosen < question.options.size() ? chosen : question.cancelOption;
}

bool DialogPrompter::confirm(const Confirmation& confirmation)
{
    return ask(question(confirmation)) == 1;
}

int DialogPrompter::choose(const Choice& choice)
{
    return ask(question(choice));
}
