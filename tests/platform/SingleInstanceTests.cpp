#include "platform/core/SingleInstance.h"
#include "support/AsyncTestSupport.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

TEST(SingleInstance, ALaterStartAsksTheRunningOneToComeForwardAndGivesWay)
{
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("tidewell.socket"));
    SingleInstance running(path);
    ASSERT_EQ(running.claim(), SingleInstance::Claim::first);
    int requests = 0;
    QObject::connect(&running, &SingleInstance::activationRequested, [&requests] { ++requests; });

    for (int start = 1; start <= 2; ++start) {
        SingleInstance later(path);
        EXPECT_EQ(later.claim(), SingleInstance::Claim::another);
        EXPECT_TRUE(runUntil([&] { return requests == start; }));
    }
}

TEST(SingleInstance, ASocketLeftBehindOrNoFolderToListenIn)
{
    TempFolder folder;
    // A process that crashed leaves its socket file; nobody answers on it.
    folder.write(QStringLiteral("tidewell.socket"), QByteArray());
    SingleInstance afterCrash(folder.file(QStringLiteral("tidewell.socket")));
    EXPECT_EQ(afterCrash.claim(), SingleInstance::Claim::first);

    SingleInstance nowhere(folder.file(QStringLiteral("missing/tidewell.socket")));
    EXPECT_EQ(nowhere.claim(), SingleInstance::Claim::failed);
}
