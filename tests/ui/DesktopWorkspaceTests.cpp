#include "platform/gui/DesktopWorkspace.h"
#include "support/TempFolder.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

// Only web links leave the application: a file or script address could start a program.
TEST(DesktopWorkspace, HandsOnlyWebLinksToBrowsers)
{
    TempFolder folder;
    const QString out = folder.file("out");
    folder.write("recorder.sh", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + out.toUtf8() + ".part'\nmv '" +
                                    out.toUtf8() + ".part' '" + out.toUtf8() + "'\n");
    QFile::setPermissions(folder.file("recorder.sh"),
                          QFile::permissions(folder.file("recorder.sh")) | QFileDevice::ExeOwner);
    folder.write("browser.desktop",
                 "[Desktop Entry]\nType=Application\nExec=" + folder.file("recorder.sh").toUtf8() + " %U\n");

    DesktopWorkspace workspace(DesktopApplications({folder.path()}));
    EXPECT_FALSE(workspace.openURL(QUrl::fromLocalFile("/usr/bin/xterm")));
    EXPECT_FALSE(workspace.openURL(QUrl("javascript:alert(1)")));

    const QUrl application = QUrl::fromLocalFile(folder.file("browser.desktop"));
    workspace.openURLs({QUrl::fromLocalFile("/etc/passwd"), QUrl("ftp://files.example/")}, application);
    workspace.openURLs({QUrl("file:///etc/passwd"), QUrl("https://web.example/page")}, application);
    QElapsedTimer timer;
    timer.start();
    while (!QFile::exists(out) && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(folder.read("out"), "https://web.example/page\n"); // the first call started nothing
}

namespace {

// Takes the place of the desktop for "file" addresses, so that nothing is started.
class FileOpenings : public QObject {
    Q_OBJECT
public:
    FileOpenings() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~FileOpenings() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls.append(url); }
};

} // namespace

// "Allow…" of a store the person may not read opens a folder in the file manager: the workspace
// opens local folders on that one request, and no other local address.
TEST(DesktopWorkspace, OpensALocalFolderOnlyWhenAskedForAFolder)
{
    TempFolder folder;
    folder.write("places.sqlite", "a file");
    FileOpenings openings;
    DesktopWorkspace workspace;
    workspace.openFolder(folder.file("places.sqlite"));
    workspace.openFolder(folder.file("missing"));
    EXPECT_FALSE(workspace.openURL(QUrl::fromLocalFile(folder.path())));
    workspace.openURLs({QUrl::fromLocalFile(folder.path())},
                       QUrl::fromLocalFile(folder.file("places.sqlite")));
    EXPECT_TRUE(openings.urls.isEmpty());

    workspace.openFolder(folder.path());
    EXPECT_EQ(openings.urls, QList<QUrl>{QUrl::fromLocalFile(folder.path())});
}

#include "DesktopWorkspaceTests.moc"
