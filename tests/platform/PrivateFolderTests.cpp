/*
 * Checks folders meant for their owner alone, using real folders and the mode bits the file system
 * reports. One test follows a temporary private folder from its creation to its removal; the other
 * takes existing folders with different modes through the check and then the tightening.
 */
#include "platform/core/FileSystem.h"
#include "platform/core/PrivateFolder.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Uses lstat, so a symbolic link would be judged itself and not its target. The mask drops the
// file type and keeps the permission bits along with the set-id and sticky bits.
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
    // With no mask in force, a folder made with default permissions would be open to everyone, so
    // 0700 has to come from create() itself. The mask is process-wide and is put back before the
    // first assertion that could leave the test.
    const mode_t oldMask = ::umask(0);
    QString path;
    {
        const auto folder = PrivateFolder::create(base.path(), "tq-test-");
        ::umask(oldMask);
        ASSERT_TRUE(folder);
        path = folder->path();
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith("tq-test-"));
        // The prefix has 8 characters; 36 more follow it.
        EXPECT_EQ(QFileInfo(path).fileName().size(), 8 + 36);
        EXPECT_EQ(modeOf(path), 0700u);
        ASSERT_TRUE(folder->copyIn(base.file("history"), "copy"));
        // The source is 0644, so the copy must not take over its mode.
        EXPECT_EQ(modeOf(folder->file("copy")), 0600u);
        EXPECT_FALSE(folder->copyIn(base.file("missing"), "other"));
        EXPECT_FALSE(folder->copyIn(base.path(), "folder"));
    }
    // Leaving the block destroyed the folder object, which removes the folder and the copy in it.
    // The path was saved outside the block for this check.
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(base.entries(), QStringList{"history"});
    EXPECT_FALSE(PrivateFolder::create(base.file("missing"), "tq-test-"));
}

// Private means closed to the folder's group as much as to everyone else. A folder found open is
// never taken for private and never changed by the check; tightening closes it to both.
TEST(PrivateFolder, AFolderOpenToItsGroupOrToOthersIsNotPrivateUntilTightened)
{
    const struct {
        mode_t mode;
        bool isPrivate;
    } folders[] = {{0700, true}, {0750, false}, {0770, false}, {0705, false}, {0777, false}};
    for (const auto& folder : folders) {
        const QString mode = QString::number(folder.mode, 8).rightJustified(4, u'0');
        SCOPED_TRACE(mode.toStdString());
        TempFolder base;
        const QString path = base.file("folder");
        ASSERT_TRUE(QDir().mkdir(path));
        // Set explicitly, because the mode mkdir gives depends on the process's mask.
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), folder.mode), 0);

        QString problem;
        EXPECT_EQ(PrivateFolder::isPrivate(path, &problem), folder.isPrivate);
        EXPECT_EQ(problem.contains("its mode is " + mode), !folder.isPrivate) << problem.toStdString();
        // For a folder that already exists this reports whether it is private and leaves its mode
        // alone; 0750 gives false and stays 0750. Closing it is left to tightenPrivateFolder
        // below.
        EXPECT_EQ(PrivateFolder::makePrivate(path), folder.isPrivate);
        EXPECT_EQ(modeOf(path), folder.mode);

        FileSystem::tightenPrivateFolder(path);
        EXPECT_EQ(modeOf(path), 0700u);
        EXPECT_TRUE(PrivateFolder::isPrivate(path));
    }
}
