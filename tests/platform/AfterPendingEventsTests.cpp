#include "platform/core/AfterPendingEvents.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Notes the type of every event it gets.
class Recorder : public QObject {
public:
    explicit Recorder(QStringList& seen) : m_seen(seen) {}

protected:
    void customEvent(QEvent* event) override { m_seen.append(QString::number(event->type())); }

private:
    QStringList& m_seen;
};

} // namespace

// The work waits for every event posted before it, also those posted at low priority as the
// drawing of windows is, and for those posted at low priority after it.
TEST(AfterPendingEvents, RunsAfterEverythingAlreadyPosted)
{
    QStringList seen;
    QObject context;
    Recorder recorder(seen);
    const auto post = [&recorder](int type, int priority) {
        QCoreApplication::postEvent(&recorder, new QEvent(QEvent::Type(type)), priority);
    };
    post(QEvent::User + 1, Qt::LowEventPriority);
    post(QEvent::User + 2, Qt::NormalEventPriority);
    AfterPendingEvents::run(&context, [&seen] { seen.append(QStringLiteral("work")); });
    post(QEvent::User + 3, Qt::LowEventPriority); // a window asks to be drawn while the work waits
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(); // nothing more comes of a second pass
    EXPECT_EQ(seen, QStringList({QString::number(QEvent::User + 2), QString::number(QEvent::User + 1),
                                 QString::number(QEvent::User + 3), QStringLiteral("work")}));
}

TEST(AfterPendingEvents, NothingRunsForAContextThatIsGone)
{
    bool ran = false;
    auto context = std::make_unique<QObject>();
    AfterPendingEvents::run(context.get(), [&ran] { ran = true; });
    context.reset();
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(ran);
}
