#include "ViewFixture.h"
#include "ui/sheets/TagEditorSheet.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

TEST(TagEditorSheetTest, CommaEntrySuggestionsAndRemovalOnSeveralBookmarks)
{
    ViewFixture f;
    f.fillLibrary();
    const QSet<QUuid> targets{f.at(1).id, f.at(2).id};
    f.store->editTags(targets);
    TagEditorSheet sheet(*f.store);
    EXPECT_EQ(sheet.titleLabel()->text(), QStringLiteral("Tag 2 Bookmarks"));
    EXPECT_EQ(sheet.chips().size(), 1); // "news", on one of the two

    // Typing: each finished piece goes in as the comma is typed.
    sheet.field()->setText(QStringLiteral("Read Later, "));
    EXPECT_EQ(sheet.field()->text(), QString());
    EXPECT_EQ(f.at(1).tags, QStringList{"read-later"});
    EXPECT_EQ(f.at(2).tags, (QStringList{"news", "read-later"}));
    sheet.field()->setText(QStringLiteral("a, b, c"));
    EXPECT_EQ(sheet.field()->text(), QStringLiteral("c"));
    EXPECT_EQ(f.at(1).tags, (QStringList{"read-later", "a", "b"}));

    // A suggestion adds only itself and empties the field.
    ASSERT_FALSE(sheet.suggestionButtons().isEmpty());
    EXPECT_LE(sheet.suggestionButtons().size(), 12);
    const QStringList offered = sheet.state().suggestions;
    ASSERT_TRUE(offered.contains(QStringLiteral("cpp")));
    sheet.field()->setText(QStringLiteral("cp"));
    EXPECT_EQ(sheet.state().suggestions, QStringList{"cpp"});
    static_cast<QToolButton*>(sheet.suggestionButtons().first())->click();
    EXPECT_EQ(sheet.field()->text(), QString());
    EXPECT_TRUE(f.at(1).tags->contains(QStringLiteral("cpp")));
    EXPECT_FALSE(f.at(1).tags->contains(QStringLiteral("cp")));

    // Removing every tag: the lists become none and the sheet says so.
    // (copies: each removal replaces the lists)
    const QStringList second = f.at(2).tags.value_or(QStringList());
    const QStringList first = f.at(1).tags.value_or(QStringList());
    for (const QString& tag : second + first)
        f.store->removeTag(tag, targets);
    EXPECT_FALSE(f.at(1).tags.has_value());
    EXPECT_FALSE(f.at(2).tags.has_value());
    EXPECT_TRUE(sheet.chips().isEmpty());
}

TEST(TagEditorSheetTest, DoneCommitsTheUnfinishedPieceAndCloses)
{
    ViewFixture f;
    f.fillLibrary();
    f.store->editTags({f.at(3).id});
    TagEditorSheet sheet(*f.store);
    EXPECT_EQ(sheet.titleLabel()->text(), QStringLiteral("Tags"));
    EXPECT_EQ(sheet.subtitleLabel()->text(), QStringLiteral("Tide - Wikipedia"));
    sheet.show();
    sheet.field()->setText(QStringLiteral("#ocean #Sea"));
    sheet.doneButton()->click();
    EXPECT_EQ(f.at(3).tags, (QStringList{"ocean", "sea"}));
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_FALSE(f.store->presentedSheet().has_value());
}
