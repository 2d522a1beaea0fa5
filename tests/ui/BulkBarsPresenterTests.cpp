/*
 * Checks the functions behind the two bulk bars as plain calls, without a widget: texts and limits
 * follow from a count, and the lists to act on from the library, the shown order and the selected
 * ids. The selection is an unordered set, so the order of a result has to come from the list it is
 * filtered from.
 */
#include "ViewFixture.h"
#include "ui/views/BulkBarsPresenter.h"

#include <gtest/gtest.h>

using namespace BulkBarsPresenter;

TEST(SelectionBarPresenterTest, CountAndOpenAllLimit)
{
    struct Case {
        qsizetype count;
        bool enabled;
        const char* help;
    };
    // 20 is the last count that may be opened and 21 the first that may not; the help text changes
    // at the same step.
    const Case cases[] = {
        {1, true, "Open all in your browser"},
        {20, true, "Open all in your browser"},
        {21, false, "Select 20 or fewer to open them all"},
        {1000, false, "Select 20 or fewer to open them all"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(openAllEnabled(c.count), c.enabled) << c.count;
        EXPECT_EQ(openAllHelp(c.count), QString::fromUtf8(c.help)) << c.count;
    }
    EXPECT_EQ(selectedText(3), QStringLiteral("3 selected"));
}

TEST(SelectionBarPresenterTest, EachActionTakesItsList)
{
    QList<Bookmark> library;
    for (int i = 0; i < 5; ++i)
        library.append(
            ViewFixture::bookmark(QStringLiteral("https://site%1.example/").arg(i), QString::number(i)));
    // The pane shows 3, 1, 0 (a sort or a search); 4 is selected but not shown.
    const VisibleList visible(library, {3, 1, 0});
    const QSet<QUuid> selection{library[0].id, library[3].id, library[4].id};

    // Follows the shown order 3, 1, 0 and keeps what is selected, which gives 3 and then 0.
    const QList<Bookmark> shown = visibleSelection(visible, selection);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].id, library[3].id);
    EXPECT_EQ(shown[1].id, library[0].id);
    EXPECT_EQ(sharedLinks(shown), (QList<QUrl>{QUrl(QStringLiteral("https://site3.example/")),
                                               QUrl(QStringLiteral("https://site0.example/"))}));

    // Open All: library order, hidden ones included, deleted ones skipped.
    QList<Bookmark> remaining = library;
    // The selection still holds the id of the removed bookmark, so three selected ids give two
    // targets.
    remaining.removeAt(4);
    const QList<Bookmark> opened = openAllTargets(remaining, selection);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0].id, library[0].id);
    EXPECT_EQ(opened[1].id, library[3].id);

    EXPECT_EQ(allIds(visible), (QSet<QUuid>{library[3].id, library[1].id, library[0].id}));
}

TEST(BrokenLinksPresenterTest, TextsCountWorkNetworkReasonsOnly)
{
    const QString gone = QStringLiteral("Server not found (gone, or work network only)");
    // A null reason stands for a check that gave none; withCheck = false leaves out the check
    // itself.
    auto broken = [](std::optional<QString> reason, bool withCheck = true) {
        Bookmark b = ViewFixture::bookmark(QStringLiteral("https://x.example/"), QStringLiteral("x"));
        if (withCheck)
            b.linkCheck = LinkCheck{QDateTime::currentDateTimeUtc(), true, std::move(reason)};
        return b;
    };
    // Two of the three reasons name the work network, so the message counts 2 although all three
    // would be deleted.
    const QList<Bookmark> two{broken(gone), broken(QStringLiteral("Page not found (404)")), broken(gone)};
    EXPECT_EQ(deleteAllTitle(3), QStringLiteral("Delete All 3"));
    EXPECT_EQ(confirmTitle(3), QStringLiteral("Delete 3 broken bookmarks?"));
    EXPECT_EQ(confirmAction(3), QStringLiteral("Delete 3"));
    EXPECT_EQ(confirmMessage(two),
              QStringLiteral("2 of them may only work on a company network. You can undo right after."));
    // A single one is enough for the long message.
    EXPECT_EQ(confirmMessage({broken(QStringLiteral("Page not found (404)")), broken(gone)}),
              QStringLiteral("1 of them may only work on a company network. You can undo right after."));

    // No reason, no check, or the words in another case never count.
    const QList<Bookmark> none{broken(std::nullopt), broken(std::nullopt, false),
                               broken(QStringLiteral("Work Network"))};
    // The match depends on case, so "Work Network" is passed over. At a count of 0 the message
    // drops its first sentence and keeps the undo note.
    EXPECT_EQ(workNetworkCount(none), 0);
    EXPECT_EQ(confirmMessage(none), QStringLiteral("You can undo right after."));
}
