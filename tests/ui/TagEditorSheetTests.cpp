#include "ViewFixture.h"
#include "ui/sheets/TagEditorSheet.h"
#include "ui/theme/Chips.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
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

namespace {

// The sheet shown as the active window, editing the tags of `targets`.
struct ShownEditor {
    TagEditorSheet sheet;
    ShownEditor(ViewFixture& f, const QSet<QUuid>& targets) : sheet((f.store->editTags(targets), *f.store))
    {
        sheet.show();
        sheet.activateWindow();
        if (!QTest::qWaitForWindowActive(&sheet))
            ADD_FAILURE() << "the sheet is not active";
    }
    // A key pressed where the keyboard focus is, and what it leads to done.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr) << "nothing has the focus";
        QTest::keyClick(focused, Qt::Key(key), modifiers);
        QApplication::processEvents();
    }
    QStringList chipTags() const
    {
        QStringList tags;
        for (const TagEditorPresenter::CurrentTag& current : sheet.state().current)
            tags.append(current.tag);
        return tags;
    }
};

QImage grabbed(QWidget* widget)
{
    QApplication::processEvents();
    return widget->grab().toImage();
}

} // namespace

// Tab reaches each chip's remove mark, ringed, in the order of the sheet (chips, field, suggestions,
// "Done"); Space or Return takes the tag off and the focus goes on to the next chip, or to the field
// once no chip follows.
TEST(TagEditorSheetTest, ChipsComeOffByKeyboard)
{
    ViewFixture f;
    f.fillLibrary();
    const QUuid target = f.at(6).id; // "cpp", "reference"
    f.store->addTags({QStringLiteral("alpha")}, {target});
    ShownEditor editor(f, {target});
    TagEditorSheet& sheet = editor.sheet;
    ASSERT_EQ(editor.chipTags(), (QStringList{"cpp", "reference", "alpha"}));
    ASSERT_EQ(QApplication::focusWidget(), sheet.field());

    editor.press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), sheet.chips().last()) << "Shift+Tab from the field";
    QList<QWidget*> expected = sheet.chips();
    expected << sheet.field() << sheet.suggestionButtons() << sheet.doneButton();
    sheet.chips().first()->setFocus(Qt::TabFocusReason);
    QList<QWidget*> reached{QApplication::focusWidget()};
    while (reached.last() != sheet.doneButton() && reached.size() < expected.size() + 2) {
        editor.press(Qt::Key_Tab);
        reached.append(QApplication::focusWidget());
    }
    EXPECT_EQ(reached, expected) << "Tab goes down the sheet";

    // The ring circles the remove mark, and only while the chip has the focus.
    auto* middle = static_cast<TagChip*>(sheet.chips().at(1));
    sheet.field()->setFocus(Qt::TabFocusReason);
    const QImage without = grabbed(middle);
    middle->setFocus(Qt::TabFocusReason);
    const QImage with = grabbed(middle);
    int changed = 0;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y)) {
                ++changed;
                EXPECT_GE(x, middle->removeRect().left() - 4) << "a ring around the mark alone";
            }
    EXPECT_GT(changed, 20) << "the focused remove mark shows a ring";

    // Space on "reference": the focus goes on to "alpha"; Return there: nothing follows, the field.
    editor.press(Qt::Key_Space);
    EXPECT_EQ(editor.chipTags(), (QStringList{"cpp", "alpha"}));
    ASSERT_EQ(sheet.chips().size(), 2);
    EXPECT_EQ(QApplication::focusWidget(), sheet.chips().at(1));
    editor.press(Qt::Key_Return);
    EXPECT_EQ(editor.chipTags(), QStringList{"cpp"});
    EXPECT_EQ(QApplication::focusWidget(), sheet.field());
    EXPECT_TRUE(sheet.isVisible()) << "Return on a chip is not \"Done\"";
}

// Backspace in the empty field takes off the last tag; in a field with text it erases, and held down
// it stops at the empty field.
TEST(TagEditorSheetTest, BackspaceInTheEmptyFieldTakesOffTheLastTag)
{
    ViewFixture f;
    f.fillLibrary();
    const QUuid target = f.at(6).id; // "cpp", "reference"
    ShownEditor editor(f, {target});
    TagEditorSheet& sheet = editor.sheet;
    QTest::keyClicks(sheet.field(), QStringLiteral("ab"));
    editor.press(Qt::Key_Backspace);
    EXPECT_EQ(sheet.field()->text(), QStringLiteral("a"));
    editor.press(Qt::Key_Backspace);
    EXPECT_EQ(sheet.field()->text(), QString());
    EXPECT_EQ(editor.chipTags(), (QStringList{"cpp", "reference"}));

    // Held down: the repeats that reach the empty field leave the tags alone.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(sheet.field(), &repeat);
    EXPECT_EQ(editor.chipTags(), (QStringList{"cpp", "reference"}));

    editor.press(Qt::Key_Backspace);
    EXPECT_EQ(editor.chipTags(), QStringList{"cpp"});
    EXPECT_EQ(f.at(6).tags, QStringList{"cpp"});
    EXPECT_EQ(QApplication::focusWidget(), sheet.field());
    editor.press(Qt::Key_Backspace);
    EXPECT_FALSE(f.at(6).tags.has_value());
    editor.press(Qt::Key_Backspace); // nothing left: nothing happens
    EXPECT_EQ(QApplication::focusWidget(), sheet.field());
    EXPECT_TRUE(sheet.isVisible());
}

// A suggestion with the focus is ringed; Space or Return adds it, and the focus goes on to the
// suggestion now in its place, or to the field once none is.
TEST(TagEditorSheetTest, SuggestionsShowTheirFocusAndKeepItWhenPicked)
{
    ViewFixture f;
    f.fillLibrary();
    const QUuid target = f.at(6).id;
    ShownEditor editor(f, {target});
    TagEditorSheet& sheet = editor.sheet;
    ASSERT_EQ(sheet.state().suggestions, (QStringList{"docs", "news", "qt", "ui", "widgets"}));

    QWidget* news = sheet.suggestionButtons().at(1);
    const QImage without = grabbed(news);
    news->setFocus(Qt::TabFocusReason);
    EXPECT_NE(grabbed(news), without) << "a focused suggestion shows its ring";
    sheet.field()->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(grabbed(news), without) << "and only while it has the focus";

    news->setFocus(Qt::TabFocusReason);
    editor.press(Qt::Key_Space);
    EXPECT_EQ(f.at(6).tags, (QStringList{"cpp", "reference", "news"}));
    ASSERT_EQ(sheet.state().suggestions, (QStringList{"docs", "qt", "ui", "widgets"}));
    EXPECT_EQ(QApplication::focusWidget(), sheet.suggestionButtons().at(1)) << "on to \"qt\"";

    sheet.suggestionButtons().last()->setFocus(Qt::TabFocusReason);
    editor.press(Qt::Key_Return);
    EXPECT_EQ(f.at(6).tags, (QStringList{"cpp", "reference", "news", "widgets"}));
    EXPECT_EQ(QApplication::focusWidget(), sheet.field()) << "no suggestion follows \"widgets\"";
    EXPECT_TRUE(sheet.isVisible()) << "Return on a suggestion is not \"Done\"";
}
