/*
 * Builds dialogs from a confirmation or a choice and checks how they look and what they answer.
 * DialogPrompter::question turns either kind of request into what dialogFor needs, and the
 * resulting QDialog is shown without exec(), so the test keeps control and can measure, click and
 * press keys itself. Labels and buttons are found by the text the request gave them. An answer is
 * read from QDialog::result() as the index of the chosen option.
 */
#include "platform/gui/DialogPrompter.h"
#include "platform/testing/ScriptedPrompter.h"
#include "ui/app/FileActions.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Compares the whole text, at any depth in the dialog; a missing or altered text gives null, which
// callers must check before use.
QLabel* labelWithText(QDialog& dialog, const QString& text)
{
    for (QLabel* label : dialog.findChildren<QLabel*>())
        if (label->text() == text)
            return label;
    return nullptr;
}

// The text must match exactly, so a title with an "&" shortcut marker in it would not be found.
QPushButton* button(QDialog& dialog, const QString& text)
{
    for (QPushButton* candidate : dialog.findChildren<QPushButton*>())
        if (candidate->text() == text)
            return candidate;
    return nullptr;
}

// How many lines a word-wrapped label takes at its width.
int lines(const QLabel& label)
{
    // Rounds down: a label 50 pixels high with a line spacing of 18 counts as 2 lines. The height
    // is the laid-out one, so the dialog has to be shown first. The max keeps a zero line spacing
    // from dividing by zero.
    return label.height() / std::max(1, label.fontMetrics().lineSpacing());
}

} // namespace

// The re-organize and erase questions read as a question in bold over its detail, in a dialog as
// wide as a comfortable line of text (not a narrow box where the text wraps into six short lines);
// Return chooses what the question says is the default, and the destructive button reads red.
TEST(DialogPrompter, ConfirmationsAreSizedToTheirTextWithTheQuestionInBold)
{
    // The cases cover both defaults: the action itself where it can be undone, Cancel where it is
    // destructive.
    const struct {
        const char* name;
        Prompter::Confirmation confirmation;
        QString defaultButton;
    } cases[] = {
        {"re-organize",
         {QStringLiteral("Re-organize all 1,240 bookmarks?"),
          QStringLiteral(
              "Tidewell designs new categories from scratch and files everything again, which takes "
              "about 14 minutes. Bookmarks you placed by hand stay where they are, and you can restore "
              "the current arrangement afterwards from the Library menu."),
          QStringLiteral("Re-organize"), false, true},
         QStringLiteral("Re-organize")},
        {"erase",
         {QStringLiteral("Erase your Tidewell library?"),
          QStringLiteral(
              "This removes bookmarks from Tidewell only. Your browsers' bookmarks are never touched."),
          QStringLiteral("Erase Library"), true, false},
         QStringLiteral("Cancel")},
        {"delete broken links",
         {QStringLiteral("Delete 3 broken bookmarks?"), QStringLiteral("They are removed from Tidewell."),
          QStringLiteral("Delete 3"), true, false},
         QStringLiteral("Cancel")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Prompter::Confirmation& asked = c.confirmation;
        // Without a parent, the dialog belongs to this pointer alone and goes at the end of each
        // round.
        const std::unique_ptr<QDialog> dialog =
            DialogPrompter::dialogFor(DialogPrompter::question(asked), nullptr);
        dialog->show();
        QApplication::processEvents();
        EXPECT_GE(dialog->width(), 400);
        EXPECT_LE(dialog->width(), 480);
        EXPECT_LE(dialog->height(), 240);

        QLabel* question = labelWithText(*dialog, asked.title);
        QLabel* detail = labelWithText(*dialog, asked.message);
        ASSERT_NE(question, nullptr);
        ASSERT_NE(detail, nullptr);
        EXPECT_TRUE(question->font().bold());
        EXPECT_FALSE(detail->font().bold());
        // Both positions are mapped to the dialog, since labels in different containers would have
        // unrelated y values.
        EXPECT_GT(detail->mapTo(dialog.get(), QPoint()).y(), question->mapTo(dialog.get(), QPoint()).y());
        EXPECT_EQ(lines(*question), 1);
        EXPECT_LE(lines(*detail), 4);
        // As plain text, a title containing "<b>" shows those characters rather than being read as
        // markup.
        EXPECT_EQ(question->textFormat(), Qt::PlainText);

        QPushButton* action = button(*dialog, asked.action);
        QPushButton* cancel = button(*dialog, QStringLiteral("Cancel"));
        ASSERT_NE(action, nullptr);
        ASSERT_NE(cancel, nullptr);
        EXPECT_TRUE(button(*dialog, c.defaultButton)->isDefault());
        // For "Erase Library" destructive is true, so the colours must differ; for "Re-organize"
        // it is false, so they must be equal.
        EXPECT_EQ(action->palette().color(QPalette::ButtonText) ==
                      cancel->palette().color(QPalette::ButtonText),
                  !asked.destructive)
            << "a destructive button is marked";

        // The buttons answer: the action is option 1, Cancel and Escape option 0.
        action->click();
        EXPECT_EQ(dialog->result(), 1);
        // An answer closes the dialog, so it is shown again for Escape. QDialog rejects on Escape
        // with result 0, which is why Cancel has to be option 0.
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), 0);
    }
}

// A choice of several answers: its buttons in order, the first the default and Escape's answer.
TEST(DialogPrompter, AChoiceOffersEveryOption)
{
    Prompter::Choice choice;
    choice.title = QStringLiteral("Your changes can't be saved");
    choice.message = QStringLiteral("Saving is off for this session.");
    choice.options = {QStringLiteral("Cancel"), QStringLiteral("Quit Anyway"),
                      QStringLiteral("Export Bookmarks…")};
    // An index into options: 1 is "Quit Anyway".
    choice.destructive = 1;
    const std::unique_ptr<QDialog> dialog =
        DialogPrompter::dialogFor(DialogPrompter::question(choice), nullptr);
    dialog->show();
    QApplication::processEvents();
    // Stops at a missing button, because the lines below use the found ones without a check.
    for (const QString& option : choice.options)
        ASSERT_NE(button(*dialog, option), nullptr) << option.toStdString();
    EXPECT_TRUE(button(*dialog, QStringLiteral("Cancel"))->isDefault());
    button(*dialog, QStringLiteral("Export Bookmarks…"))->click();
    // Index 2 lies beyond QDialog's Rejected (0) and Accepted (1), so a dialog that only accepted
    // or rejected would fail here.
    EXPECT_EQ(dialog->result(), 2);
}
