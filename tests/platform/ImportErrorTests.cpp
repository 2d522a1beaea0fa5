/*
 * Pins the wording of import errors, which is put together from a browser kind or from the name of
 * the thing that was sought.
 */
#include "platform/core/ImportError.h"

#include <gtest/gtest.h>

TEST(ImportError, UserTexts)
{
    EXPECT_EQ(ImportError::permissionDenied(BrowserKind::firefox).errorDescription(),
              QStringLiteral("Firefox bookmarks can't be read: permission denied."));
    // This kind stands for no particular browser, so the text falls back to "Browser".
    EXPECT_EQ(ImportError::permissionDenied(BrowserKind::otherChromium).errorDescription(),
              QStringLiteral("Browser bookmarks can't be read: permission denied."));
    EXPECT_EQ(ImportError::notFound(QStringLiteral("Safari bookmarks")).errorDescription(),
              QStringLiteral("Couldn't find Safari bookmarks."));
    EXPECT_EQ(ImportError::unreadable(QStringLiteral("category plan")).errorDescription(),
              QStringLiteral("Couldn't read category plan."));
    // what() carries the same sentence for code that catches a plain std::exception.
    EXPECT_STREQ(ImportError::unreadable(QStringLiteral("x")).what(), "Couldn't read x.");
}
