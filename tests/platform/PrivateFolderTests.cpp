#include "platform/core/PrivateFolder.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

mode_t modeOf(const QString& path)
{
    struct stat info {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_mode & 07777;
}

} // namespace

TEST(PrivateFolder, OnlyItsOwnerMayEnterAndItGoesAwayWithItsCopies)
{
    TempFolder base;
    base.write("history", "private");
    ::chmod(QFile::encodeName(base.file("history")).constData(), 0644);
    const mode_t oldMask = ::umask(0);
    QString path;
    {
        const auto folder = PrivateFolder::create(base.path(), "tq-test-");
        ::umask(oldMask);
        ASSERT_TRUE(folder);
        path = folder->path();
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith("tq-test-"));
        EXPECT_EQ(QFileInfo(path).fileName().size(), 8 + 36);
        EXPECT_EQ(modeOf(path), 0700u);
        ASSERT_TRUE(folder->copyIn(base.file("history"), "copy"));
        EXPECT_EQ(modeOf(folder->file("copy")), 0600u);
        EXPECT_FALSE(folder->copyIn(base.file("missing"), "other"));
        EXPECT_FALSE(folder->copyIn(base.path(), "folder"));
    }
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(base.entries(), QStringList{"history"});
    EXPECT_FALSE(PrivateFolder::create(base.file("missing"), "tq-test-"));
}
