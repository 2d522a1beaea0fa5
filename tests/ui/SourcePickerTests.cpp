#include "ui/root/SourcePickerPresenter.h"

#include "import/ImportError.h"

#include <gtest/gtest.h>

namespace {

DetectedSource unreadChromium(std::optional<QString> problem)
{
    DetectedSource source;
    source.kind = BrowserKind::chrome;
    source.browserName = QStringLiteral("Chrome");
    source.fileURL = QStringLiteral("/home/u/.config/google-chrome/Default/Bookmarks");
    source.problem = std::move(problem);
    return source;
}

} // namespace

TEST(SourcePickerPresenterTest, AStoreThatCouldNotBeReadSaysWhy)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const DetectedSource cutOff = unreadChromium(UnreadableReason::cutOff());
    EXPECT_EQ(SourcePickerPresenter::rowDetail(cutOff, english),
              QStringLiteral("Couldn't read: the file is cut off"));
    EXPECT_EQ(SourcePickerPresenter::trailing(cutOff), SourcePickerPresenter::Trailing::unreadable);
    EXPECT_TRUE(SourcePickerPresenter::chosen({cutOff}, {}).isEmpty());
    // Why is not always known.
    EXPECT_EQ(SourcePickerPresenter::rowDetail(unreadChromium(std::nullopt), english),
              QStringLiteral("Couldn't read"));
}
