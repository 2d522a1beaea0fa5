#include "platform/gui/DesktopWorkspace.h"
#include "support/TempFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

// Only web links leave the application: a file or script address could start a program.
TEST(DesktopWorkspace, HandsOnlyWebLinksToBrowsers)
{
    TempFolder folder;
    const QString out = folder.file("out");
    folder.write("recorder.sh", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + out.toUtf8() + ".part'\nmv '" + out.toUtf8()
                                    + ".part' '" + out.toUtf8() + "'\n");
    QFile::setPermissions(folder.file("recorder.sh"), QFile::permissions(folder.file("recorder.sh")) | QFileDevice::ExeOwner);
    folder.write("browser.desktop", "[Desktop Entry]\nType=Application\nExec=" + folder.file("recorder.sh").toUtf8() + " %U\n");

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
