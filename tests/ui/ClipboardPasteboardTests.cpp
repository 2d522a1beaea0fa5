/*
 * Checks ClipboardPasteboard against QClipboard in both directions: data set through Qt is read by
 * the pasteboard, and text set by the pasteboard is read through Qt.
 */
#include "platform/gui/ClipboardPasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

TEST(ClipboardPasteboard, WritesAndReadsTheSystemClipboard)
{
    ClipboardPasteboard pasteboard;
    auto* data = new QMimeData;
    data->setUrls({QUrl("https://a.example/"), QUrl("https://b.example/")});
    QGuiApplication::clipboard()->setMimeData(data);
    EXPECT_EQ(pasteboard.urls(), (QList<QUrl>{QUrl("https://a.example/"), QUrl("https://b.example/")}));

    pasteboard.clearContents();
    // An empty result means that no address list is there.
    EXPECT_FALSE(pasteboard.urls());
    pasteboard.setString("- [A](https://a.example/)");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "- [A](https://a.example/)");
    EXPECT_EQ(pasteboard.string(), "- [A](https://a.example/)");
    // Text that contains an address is still only text; it does not turn into an address list.
    EXPECT_FALSE(pasteboard.urls());

    pasteboard.clearContents();
    EXPECT_FALSE(pasteboard.string());
}
