#include "platform/core/NameResolver.h"
#include "support/AsyncTestSupport.h"

#include <gtest/gtest.h>

TEST(NameResolver, TheSystemsResolverAnswersForLocalNamesAndRefusesNonNames)
{
    const std::shared_ptr<NameResolver> resolver = NameResolver::system();
    // Answered by the hosts file: no network is asked.
    EXPECT_EQ(await(resolver->resolves(QStringLiteral("localhost"), TaskHandle::create())), true);
    EXPECT_EQ(await(resolver->resolves(QStringLiteral("127.0.0.1"), TaskHandle::create())), true);
    // No name at all, and a name no resolver could be asked for, answer at once.
    for (const QString& name : {QString(), QStringLiteral("bad\u0000name")}) {
        Outcome<bool> lookup = start(resolver->resolves(name, TaskHandle::create()));
        ASSERT_TRUE(lookup.done());
        EXPECT_FALSE(*lookup);
    }
    const TaskHandle cancelled = TaskHandle::create();
    cancelled.cancel();
    Outcome<bool> lookup = start(resolver->resolves(QStringLiteral("localhost"), cancelled));
    ASSERT_TRUE(lookup.done());
    EXPECT_FALSE(*lookup);
}
