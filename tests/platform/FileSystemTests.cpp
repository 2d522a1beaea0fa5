#include "platform/core/FileSystem.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h> // umask, chmod

namespace {

void setMode(const QString& path, mode_t mode)
{
    ::chmod(QFile::encodeName(path).constData(), mode);
}

} // namespace

// Whatever the umask (000 included), every folder Tidewell makes is its owner's only, the missing
// parents too: the XDG base folders (~/.local/share, ~/.cache, ~/.local/state, ~/.config) must be.
// A folder that exists is never changed.
TEST(FileSystem, FoldersAreMadePrivateWhateverTheUmask)
{
    const struct {
        const char* name;
        bool (*create)(const QString&, QString*);
    } ways[] = {{"createFolder", &FileSystem::createFolder},
                {"createPrivateFolder", &FileSystem::createPrivateFolder}};
    const mode_t mask = ::umask(0);
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        TempFolder root;
        ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("home")));
        setMode(root.file(QStringLiteral("home")), 0755);
        const QString deepest = root.file(QStringLiteral("home/.local/state/Tidewell"));

        EXPECT_TRUE(way.create(deepest, nullptr));
        EXPECT_EQ(TempFolder::mode(root.file(QStringLiteral("home"))), 0755u)
            << "an existing folder is left as it is";
        for (const char* made : {"home/.local", "home/.local/state", "home/.local/state/Tidewell"})
            EXPECT_EQ(TempFolder::mode(root.file(QString::fromLatin1(made))), 0700u) << made;

        setMode(deepest, 0750);
        EXPECT_TRUE(way.create(deepest, nullptr));
        EXPECT_EQ(TempFolder::mode(deepest), 0750u);
    }
    ::umask(mask);
}

// A folder that cannot be made gives the system's reason for it; a link to a folder is a folder.
TEST(FileSystem, AFolderThatCannotBeMadeSaysWhy)
{
    TempFolder root;
    root.write(QStringLiteral("plain"), "a file");
    ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("real")));
    ASSERT_TRUE(QFile::link(root.file(QStringLiteral("real")), root.file(QStringLiteral("linked"))));
    ASSERT_TRUE(QFile::link(root.file(QStringLiteral("gone")), root.file(QStringLiteral("dangling"))));
    const struct {
        const char* path;
        QString reason; // empty: made
    } cases[] = {
        {"plain/Tidewell", QStringLiteral("Not a directory")},
        {"plain", QStringLiteral("Not a directory")},
        {"dangling/Tidewell", QStringLiteral("No such file or directory")},
        {"linked", {}},
        {"linked/Tidewell", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        QString reason;
        EXPECT_EQ(FileSystem::createPrivateFolder(root.file(QString::fromLatin1(c.path)), &reason),
                  c.reason.isEmpty());
        EXPECT_EQ(reason, c.reason);
    }
    EXPECT_TRUE(QFileInfo(root.file(QStringLiteral("real/Tidewell"))).isDir());
}

// Tightening a folder takes away the permissions of others and nothing else: what its owner allowed
// themselves stays, also where that is less than reading and writing.
TEST(FileSystem, TighteningTakesAwayOnlyWhatOthersMayDo)
{
    TempFolder folder;
    setMode(folder.path(), 0755);
    const struct {
        const char* name;
        mode_t before;
        mode_t after;
    } files[] = {
        {"open", 0644, 0600},      {"for others only", 0044, 0000}, {"written by its owner only", 0244, 0200},
        {"read only", 0444, 0400}, {"already private", 0400, 0400},
    };
    for (const auto& file : files) {
        folder.write(QString::fromLatin1(file.name), "x");
        setMode(folder.file(QString::fromLatin1(file.name)), file.before);
    }

    FileSystem::tightenPrivateFolder(folder.path());
    EXPECT_EQ(TempFolder::mode(folder.path()), 0700u);
    for (const auto& file : files)
        EXPECT_EQ(TempFolder::mode(folder.file(QString::fromLatin1(file.name))), unsigned(file.after))
            << file.name;
}
