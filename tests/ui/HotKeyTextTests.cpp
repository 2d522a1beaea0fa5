#include "store/LibraryStore.h"

#include <QKeySequence>

#include <gtest/gtest.h>

// The store names the global hot key in its tip without QtGui; the text must be the platform's own.
TEST(HotKeyText, TheStoreWritesTheHotKeyAsThePlatformDoes)
{
    const QString native = QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_B).toString(QKeySequence::NativeText);
    EXPECT_EQ(LibraryStore::Dependencies().hotKeyText, native);
}
