/*
 * Puts text and then a file address on the system clipboard, and checks which links LibraryStore
 * finds there when it reads through ClipboardPasteboard.
 */
#include "platform/gui/ClipboardPasteboard.h"
#include "store/LibraryStore.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <gtest/gtest.h>

TEST(ClipboardPasteboard, ReadsAddressListsAndTextAsTheStoreNeedsThem)
{
    ClipboardPasteboard pasteboard;
    pasteboard.setString("see example.com and https://b.example/x");
    EXPECT_FALSE(pasteboard.urls());
    EXPECT_EQ(pasteboard.string(), "see example.com and https://b.example/x");
    QStringList found;
    for (const URL& link : LibraryStore::linksOnClipboard(pasteboard))
        found.append(link.absoluteString());
    EXPECT_EQ(found, (QStringList{"http://example.com", "https://b.example/x"}));

    // A file copied in the file manager: an address list without web links.
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile("/home/u/page.html")});
    // The clipboard takes ownership of the data, so it must not be deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
    ASSERT_TRUE(pasteboard.urls());
    EXPECT_TRUE(LibraryStore::linksOnClipboard(pasteboard).isEmpty());
}
