/*
 * Renders two confirmation dialogs, each in light and dark, and hands every rendering to the
 * fixture to save. The re-organize wording comes from FileActions::organize itself, captured by a
 * scripted prompter, so that shot follows the wording in use, while the erase wording is spelled
 * out here.
 */
#include "platform/gui/DialogPrompter.h"
#include "platform/testing/ScriptedPrompter.h"
#include "ui/app/FileActions.h"

#include "ScreenshotFixture.h"

#include <QDialog>

#include <gtest/gtest.h>

// scripts/screenshots keeps the re-organize question (as the Library menu asks it of the fixture
// library) and the erase question, in light and dark.
TEST(ScreenshotTest, Confirmations)
{
    ScreenshotFixture s;
    s.store->setCategories({ViewFixture::category(QStringLiteral("Work"), QStringLiteral("doc.text"), 0)});
    ScriptedPrompter asked;
    // The answer is no because the recorded question is all that is needed, not a run.
    asked.answer = false;
    FileActions::organize(*s.store, asked);
    // Guards the first() below, which needs a non-empty list.
    ASSERT_EQ(asked.asked.size(), 1);
    const Prompter::Confirmation erase{
        QStringLiteral("Erase your Tidewell library?"),
        QStringLiteral(
            "This removes bookmarks from Tidewell only. Your browsers' bookmarks are never touched."),
        QStringLiteral("Erase Library"), true};
    for (const AppearanceChoice appearance : {AppearanceChoice::light, AppearanceChoice::dark}) {
        Appearance::apply(appearance);
        const QString suffix =
            appearance == AppearanceChoice::light ? QStringLiteral("-light") : QStringLiteral("-dark");
        const std::pair<Prompter::Confirmation, QString> shots[] = {
            {asked.asked.first(), QStringLiteral("confirm-reorganize")},
            {erase, QStringLiteral("confirm-erase")}};
        for (const auto& [confirmation, name] : shots) {
            // Built after the appearance is applied, and destroyed at the end of its own turn.
            const std::unique_ptr<QDialog> dialog =
                DialogPrompter::dialogFor(DialogPrompter::question(confirmation), nullptr);
            dialog->show();
            s.save(*dialog, name + suffix);
        }
    }
}
