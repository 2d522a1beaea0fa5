#include "ui/LibraryWindow.h"
#include "ui/library/LibraryView.h"
#include "ui/views/BookmarkCollectionView.h"
#include "ui/views/BookmarkGridView.h"

#include "ViewFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

// Keys typed into the search field edit its text, whatever the results do meanwhile: the pane never
// takes keyboard focus from a text field, so Backspace never reaches a focused card.
namespace {

struct Typing {
    ViewMode mode;
    QString typed;
    int backspaces;
    QString expected;
};

class SearchFieldKeys : public ::testing::TestWithParam<Typing> {};

TEST_P(SearchFieldKeys, EditTheTextAndNeverABookmark)
{
    const Typing& typing = GetParam();
    ViewFixture fixture;
    fixture.fillLibrary();
    LibraryWindow window(*fixture.store, std::shared_ptr<FilePanels>(&fixture.panels, [](FilePanels*) {}));
    window.resize(1180, 760);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.pane()->setViewMode(typing.mode);
    const qsizetype count = fixture.store->bookmarks().size();

    // A card has the keyboard focus (or a row is selected) before the field is clicked.
    QWidget* content = window.pane()->currentContent();
    content->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(content, Qt::Key_Down);
    if (typing.mode == ViewMode::grid) {
        ASSERT_TRUE(fixture.store->keyboardFocus().has_value());
    }

    QLineEdit* search = window.libraryView()->searchField();
    QTest::mouseClick(search, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), search);
    // Every key goes where the application would send it: to whatever has focus now.
    for (const QChar character : typing.typed)
        QTest::keyClicks(QApplication::focusWidget(), QString(character));
    for (int i = 0; i < typing.backspaces; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);

    EXPECT_EQ(QApplication::focusWidget(), search);
    EXPECT_EQ(search->text(), typing.expected);
    EXPECT_EQ(fixture.store->bookmarks().size(), count);
    EXPECT_FALSE(fixture.store->toast().has_value()) << fixture.store->toast()->message.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    GridAndList, SearchFieldKeys,
    ::testing::Values(Typing{ViewMode::grid, QStringLiteral("zalqqq"), 8, QString()},
                      Typing{ViewMode::list, QStringLiteral("zalqqq"), 8, QString()},
                      Typing{ViewMode::grid, QStringLiteral("#news"), 0, QStringLiteral("#news")},
                      Typing{ViewMode::list, QStringLiteral("#news"), 0, QStringLiteral("#news")},
                      Typing{ViewMode::grid, QStringLiteral("wikizz"), 2, QStringLiteral("wiki")}),
    [](const ::testing::TestParamInfo<Typing>& info) {
        return (info.param.mode == ViewMode::grid ? std::string("Grid") : std::string("List")) + "_" +
               std::to_string(info.index);
    });

} // namespace
