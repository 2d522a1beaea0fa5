#include "platform/core/TerminationSignals.h"
#include "support/AsyncTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <csignal>

namespace {

constexpr std::array<int, 3> handledSignals{SIGTERM, SIGINT, SIGHUP};

std::atomic<int> earlierHandlerCalls{0};

extern "C" void earlierHandler(int)
{
    ++earlierHandlerCalls;
}

struct sigaction actionOf(int number)
{
    struct sigaction action {};
    ::sigaction(number, nullptr, &action);
    return action;
}

// Puts back the test program's own handlers after a test that changes them.
struct SavedHandlers {
    std::array<struct sigaction, handledSignals.size()> saved{};
    SavedHandlers()
    {
        for (size_t i = 0; i < handledSignals.size(); ++i)
            ::sigaction(handledSignals[i], nullptr, &saved[i]);
    }
    ~SavedHandlers()
    {
        for (size_t i = 0; i < handledSignals.size(); ++i)
            ::sigaction(handledSignals[i], &saved[i], nullptr);
    }
};

} // namespace

TEST(TerminationSignals, EachSignalArrivesOnTheEventLoop)
{
    TerminationSignals termination;
    ASSERT_TRUE(termination.isActive());
    QList<int> received;
    QObject::connect(&termination, &TerminationSignals::received,
                     [&received](int number) { received.append(number); });
    termination.deliver();
    for (int number : {SIGTERM, SIGHUP}) {
        ASSERT_EQ(std::raise(number), 0);
        EXPECT_TRUE(runUntil([&] { return received.contains(number); }));
    }
    EXPECT_EQ(received, QList<int>({SIGTERM, SIGHUP}));
}

TEST(TerminationSignals, ASignalBeforeDeliveryWaitsForIt)
{
    // As in main(): the handlers go in first, the event loop comes later.
    TerminationSignals termination;
    ASSERT_EQ(std::raise(SIGTERM), 0);
    QList<int> received;
    QObject::connect(&termination, &TerminationSignals::received,
                     [&received](int number) { received.append(number); });
    QCoreApplication::processEvents();
    EXPECT_TRUE(received.isEmpty());
    termination.deliver();
    EXPECT_TRUE(runUntil([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received, QList<int>{SIGTERM});
}

TEST(TerminationSignals, ASignalIgnoredAtStartStaysIgnored)
{
    const SavedHandlers saved;
    ::signal(SIGHUP, SIG_IGN); // as nohup starts a program
    {
        TerminationSignals termination;
        QList<int> received;
        QObject::connect(&termination, &TerminationSignals::received,
                         [&received](int number) { received.append(number); });
        termination.deliver();
        // The pipe keeps the order: a SIGHUP taken in would arrive before the SIGTERM.
        ASSERT_EQ(std::raise(SIGHUP), 0);
        ASSERT_EQ(std::raise(SIGTERM), 0);
        EXPECT_TRUE(runUntil([&] { return received.contains(SIGTERM); }));
        EXPECT_EQ(received, QList<int>{SIGTERM});
    }
    EXPECT_EQ(actionOf(SIGHUP).sa_handler, SIG_IGN);
}

TEST(TerminationSignals, TheHandlersFoundComeBackAtTheEnd)
{
    const SavedHandlers saved;
    struct sigaction earlier {};
    earlier.sa_handler = earlierHandler;
    sigemptyset(&earlier.sa_mask);
    sigaddset(&earlier.sa_mask, SIGUSR1);
    ::sigaction(SIGINT, &earlier, nullptr);
    ::signal(SIGTERM, SIG_DFL);
    {
        const TerminationSignals termination;
        EXPECT_NE(actionOf(SIGINT).sa_handler, earlierHandler);
        EXPECT_NE(actionOf(SIGTERM).sa_handler, SIG_DFL);
    }
    const struct sigaction restored = actionOf(SIGINT);
    EXPECT_EQ(restored.sa_handler, earlierHandler);
    EXPECT_TRUE(sigismember(&restored.sa_mask, SIGUSR1));
    EXPECT_EQ(actionOf(SIGTERM).sa_handler, SIG_DFL);
    earlierHandlerCalls = 0;
    ASSERT_EQ(std::raise(SIGINT), 0);
    EXPECT_EQ(earlierHandlerCalls, 1);
}
