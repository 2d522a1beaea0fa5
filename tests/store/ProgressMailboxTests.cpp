// An organizing run's progress reaches the store at most once a frame, the latest report each time,
// and none of it after the run's result.
#include "store/ProgressMailbox.h"

#include "StoreTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

OrganizeProgress sorted(qint64 completed, qint64 total = 5000)
{
    return OrganizeProgress{OrganizeProgress::Phase::sorting, completed, total, {}, {}};
}

} // namespace

TEST(ProgressMailbox, ReportsFromAnyThreadArriveOnceAFrameTheLatestEachTime)
{
    const auto scheduler = std::make_shared<ManualScheduler>();
    QList<qint64> delivered;
    const auto mailbox = ProgressMailbox::make(
        scheduler, [&delivered](const OrganizeProgress& p) { delivered.append(p.completed); });
    const ProgressCallback report = mailbox->callback();

    std::thread([&report] {
        for (qint64 i = 1; i <= 5000; ++i)
            report(sorted(i));
    }).join();
    ASSERT_TRUE(deliverPosted());
    EXPECT_TRUE(delivered.isEmpty()); // not before the frame is over
    scheduler->advance(ProgressMailbox::frame);
    EXPECT_EQ(delivered, QList<qint64>{5000});

    // Ten frames, each with hundreds of reports: one delivery each.
    for (int frame = 1; frame <= 10; ++frame) {
        for (int i = 0; i < 300; ++i)
            report(sorted(5000 + frame * 300 + i));
        ASSERT_TRUE(deliverPosted());
        scheduler->advance(ProgressMailbox::frame);
    }
    ASSERT_EQ(delivered.size(), 11);
    EXPECT_EQ(delivered.last(), 5000 + 10 * 300 + 299);
    scheduler->advance(5 * ProgressMailbox::frame); // no reports, no deliveries
    EXPECT_EQ(delivered.size(), 11);
}

TEST(ProgressMailbox, FlushDeliversWhatWaitsAtOnceAndNothingComesAfter)
{
    const auto scheduler = std::make_shared<ManualScheduler>();
    QList<qint64> delivered;
    const auto mailbox = ProgressMailbox::make(
        scheduler, [&delivered](const OrganizeProgress& p) { delivered.append(p.completed); });
    const ProgressCallback report = mailbox->callback();

    report(sorted(1));
    report(sorted(2));
    mailbox->flush(); // before its frame has even begun
    EXPECT_EQ(delivered, QList<qint64>{2});
    ASSERT_TRUE(deliverPosted());
    scheduler->advance(ProgressMailbox::frame);
    EXPECT_EQ(delivered, QList<qint64>{2});

    report(sorted(3));
    ASSERT_TRUE(deliverPosted());
    mailbox->flush(); // with its frame under way
    scheduler->advance(ProgressMailbox::frame);
    EXPECT_EQ(delivered, (QList<qint64>{2, 3}));
    mailbox->flush(); // nothing waits
    EXPECT_EQ(delivered.size(), 2);
}
