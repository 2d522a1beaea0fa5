/*
 * Tests the feedback form from the presenter's rules up to the window's widgets, with no network:
 * a scripted sender records each report and holds its answer until the test gives one. A test
 * fills the fields, sends, answers, then runs the event loop until the phase changes, because the
 * outcome reaches the presenter through a coroutine. One test runs the application's own sender
 * over a default configuration instead. The window tests work the same presenter by mouse and
 * keys, and compare the widgets with the report it holds.
 */
#include "platform/core/Settings.h"
#include "platform/testing/RecordingWorkspace.h"
#include "platform/testing/ScriptedHttpClient.h"
#include "support/AsyncTestSupport.h"
#include "ui/windows/FeedbackPresenter.h"
#include "ui/windows/FeedbackWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QCoroFuture>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPromise>
#include <QPushButton>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

using Feedback::Kind;
using Feedback::SendError;
using Phase = FeedbackPresenter::Phase;

namespace {

// A feedback service the test answers by hand: each send waits until answer() is called.
struct ScriptedService {
    // Filled before the wait for an answer, so a test can look at a report while its send is still
    // in flight.
    QList<Feedback::Report> sent;
    // Empty until the first send. It holds one promise, so a send must be answered before the next
    // one starts.
    std::optional<QPromise<Feedback::Outcome>> pending;

    // The returned lambda keeps a bare pointer to this service, which must stay in place for as
    // long as the presenter can send. A QCoro task runs at once up to its first wait, so the
    // report is recorded and the promise ready when the call returns.
    FeedbackPresenter::Sender sender()
    {
        return [this](Feedback::Report report) -> QCoro::Task<Feedback::Outcome> {
            sent.append(report);
            // A finished promise can't be used again, so a retry gets a new one here.
            pending.emplace();
            pending->start();
            QFuture<Feedback::Outcome> answer = pending->future();
            co_return co_await answer;
        };
    }
    // Needs a send before it, since it uses the promise that send made. The result goes in before
    // finish(): a finished future takes no more results, and finishing is what wakes the waiting
    // sender.
    void answer(const Feedback::Outcome& outcome)
    {
        pending->addResult(outcome);
        pending->finish();
    }
};

// The presenter holds pointers to the service and the workspace, so it is declared last: it is
// built after them and destroyed before them.
struct FeedbackFixture {
    ScriptedService service;
    RecordingWorkspace workspace;
    FeedbackPresenter presenter{{service.sender(), &workspace,
                                 QStringLiteral("Tidewell 1.0 (1), Linux 6.1.0"),
                                 QStringLiteral("help@example.org")}};

    // The first assertion also guards answer(): had the presenter refused to send, there would be
    // no promise to finish. A failed assertion leaves only this helper, and the calling test goes
    // on to its own checks.
    void sendAndAnswer(const Feedback::Outcome& outcome)
    {
        presenter.send();
        ASSERT_EQ(presenter.phase(), Phase::sending);
        service.answer(outcome);
        ASSERT_TRUE(runUntil([this] { return presenter.phase() != Phase::sending; }));
    }
};

} // namespace

TEST(FeedbackPresenter, ThePhasesOfASend)
{
    // A number as the outcome means the report was saved and leaves no failure text. Two
    // rejections differ by their reason: "too many reports today" has a text of its own, while
    // "spam" is put in brackets into another, as 502 is for a server error.
    const struct {
        Feedback::Outcome outcome;
        Phase phase;
        QString failure;
    } cases[] = {
        {qint64(17), Phase::sent, QString()},
        {SendError::rejected("too many reports today"), Phase::failed,
         "You've sent a lot today. Please try again tomorrow, or email us."},
        {SendError::rejected("spam"), Phase::failed,
         "It wasn't saved (spam). Please email it to us instead."},
        {SendError::server(502), Phase::failed,
         "Our server had a problem (502). Please try again, or email us."},
        {SendError::offline(), Phase::failed,
         "Couldn't reach our server. Check your connection, or send it by email instead."},
    };
    for (const auto& c : cases) {
        // A new fixture for each case, so the count of one sent report below is this case's alone.
        FeedbackFixture f;
        f.presenter.setKind(Kind::bug);
        f.presenter.setMessage("It crashed");
        f.sendAndAnswer(c.outcome);
        EXPECT_EQ(f.presenter.phase(), c.phase);
        EXPECT_EQ(f.presenter.failureText(), c.failure);
        ASSERT_EQ(f.service.sent.size(), 1);
        EXPECT_EQ(f.service.sent[0], (Feedback::Report{Kind::bug, "It crashed", ""}));
    }
}

// The presenter itself refuses a second send, whatever the button's state. If it did not, the
// service would replace the promise the first send is waiting on. After a failure the same message
// can go again without being typed anew.
TEST(FeedbackPresenter, OneReportInFlightAndRetryAfterAFailure)
{
    FeedbackFixture f;
    f.presenter.setMessage("Hello");
    f.presenter.send();
    EXPECT_FALSE(f.presenter.canSendNow());
    f.presenter.send(); // the button is disabled; a second press sends nothing
    EXPECT_EQ(f.service.sent.size(), 1);
    f.service.answer(SendError::offline());
    ASSERT_TRUE(runUntil([&] { return f.presenter.phase() == Phase::failed; }));
    EXPECT_TRUE(f.presenter.canSendNow());

    f.presenter.send();
    EXPECT_EQ(f.presenter.phase(), Phase::sending);
    EXPECT_TRUE(f.presenter.failureText().isEmpty()); // the failure goes while sending again
    f.service.answer(qint64(1));
    ASSERT_TRUE(runUntil([&] { return f.presenter.phase() == Phase::sent; }));
    EXPECT_EQ(f.service.sent.size(), 2);
}

TEST(FeedbackPresenter, ABuildWithoutAServiceOffersEmailInstead)
{
    // The application's own sender over a configuration without an address or token.
    RecordingWorkspace workspace;
    auto settings = Settings::inMemory();
    auto http = std::make_shared<ScriptedHttpClient>();
    FeedbackPresenter presenter{
        {[settings, http](Feedback::Report report) {
             return Feedback::send(std::move(report), settings, FeedbackConfig(), http);
         },
         &workspace, QStringLiteral("Tidewell 1.0 (1), Linux 6.1.0"), FeedbackConfig().supportAddress}};
    presenter.setKind(Kind::bug);
    presenter.setMessage("It crashed");
    presenter.send();
    ASSERT_TRUE(runUntil([&] { return presenter.phase() == Phase::failed; }));
    EXPECT_EQ(presenter.failureText(), "Sending isn't set up in this build. Please email it to us instead.");
    // A build that isn't set up must not be reported as a lost connection, which is the text for
    // an offline failure.
    EXPECT_FALSE(presenter.failureText().contains("connection"));
    EXPECT_TRUE(http->calls().isEmpty());

    // Built only after the failure, so the window must take up the presenter's present phase and
    // not just later changes.
    FeedbackWindow window(presenter);
    QPushButton* button = nullptr;
    for (QPushButton* candidate : window.findChildren<QPushButton*>())
        if (candidate->text() == "Email Instead")
            button = candidate;
    ASSERT_NE(button, nullptr);
    // This window is never shown, so isVisible() would be false for every child; isHidden() tells
    // whether the button itself was hidden.
    EXPECT_FALSE(button->isHidden());
    button->click();
    ASSERT_EQ(workspace.mails.size(), 1);
    EXPECT_EQ(workspace.mails[0].path(), FeedbackConfig().supportAddress);
    EXPECT_EQ(QUrlQuery(workspace.mails[0]).queryItemValue("subject", QUrl::FullyDecoded),
              "Tidewell feedback: Problem");
}

// An address that is empty after trimming counts as none and blocks nothing. A malformed one warns
// and blocks sending, even with no message to send, as the last case shows. An empty message
// blocks sending without a warning.
TEST(FeedbackPresenter, WhatCanBeSentAndWhenTheAddressWarns)
{
    const struct {
        QString message, email;
        bool warning, canSend;
    } cases[] = {
        {"Hi", "", false, true},
        {" \n\t ", "", false, false},               // only white space: disabled, no warning
        {"Hi", "  me@example.org \n", false, true}, // trimmed first
        {"Hi", "   ", false, true},
        {"Hi", "me@example.c", true, false}, // one letter after the last dot
        {"Hi", "me@@example.org", true, false},
        {"Hi", "me@example", true, false},
        {"", "me@example", true, false},
    };
    for (const auto& c : cases) {
        FeedbackFixture f;
        f.presenter.setMessage(c.message);
        f.presenter.setEmail(c.email);
        EXPECT_EQ(f.presenter.showsAddressWarning(), c.warning) << c.email.toStdString();
        EXPECT_EQ(f.presenter.canSendNow(), c.canSend) << c.message.toStdString() << c.email.toStdString();
    }
}

TEST(FeedbackPresenter, TheMessageIsCutAtFourThousandCharacters)
{
    // "e" with a combining accent: one character of two code units, never split.
    const QString e = QStringLiteral("e\u0301");
    // The limit counts characters as a reader sees them, not code units: 4000 accented letters are
    // 8000 code units and stay whole. The last case has 4000 emoji and a "!", 4001 characters, so
    // only the "!" goes.
    const struct {
        QString message;
        QString kept;
        bool cut;
    } cases[] = {
        {e.repeated(4000), e.repeated(4000), false},
        {e.repeated(4001), e.repeated(4000), true},
        {QString(u'x').repeated(5000), QString(u'x').repeated(4000), true},
        {QStringLiteral("\U0001F600").repeated(4000) + u'!', QStringLiteral("\U0001F600").repeated(4000),
         true},
    };
    for (const auto& c : cases) {
        FeedbackFixture f;
        // setMessage() returns true when it had to cut the text.
        EXPECT_EQ(f.presenter.setMessage(c.message), c.cut);
        EXPECT_EQ(f.presenter.report().message, c.kept);
    }
}

TEST(FeedbackPresenter, PlaceholdersThanksMailAndDone)
{
    FeedbackFixture f;
    const QList<std::pair<Kind, QString>> placeholders = {
        {Kind::bug, "What happened, and what did you expect?"},
        {Kind::feature, "What would make Tidewell better for you?"},
        {Kind::praise, "What do you like about it?"},
        {Kind::general, "What's on your mind?"},
    };
    for (const auto& [kind, text] : placeholders) {
        f.presenter.setKind(kind);
        EXPECT_EQ(f.presenter.placeholder(), text);
    }

    EXPECT_EQ(f.presenter.thanksText(),
              "We read every message, and this one helps decide what we work on next.");
    f.presenter.setEmail("  me@example.org ");
    EXPECT_EQ(f.presenter.thanksText(),
              "We read every message, and we'll reply to me@example.org if there's anything to follow up.");

    f.presenter.setKind(Kind::bug);
    f.presenter.setMessage("Broken");
    f.presenter.emailInstead();
    ASSERT_EQ(f.workspace.mails.size(), 1);
    const QUrl mail = f.workspace.mails[0];
    EXPECT_EQ(mail.path(), "help@example.org");
    EXPECT_EQ(QUrlQuery(mail).queryItemValue("subject", QUrl::FullyDecoded), "Tidewell feedback: Problem");
    EXPECT_EQ(f.presenter.phase(), Phase::editing); // nothing else changes

    f.sendAndAnswer(qint64(3));
    int closes = 0;
    QObject::connect(&f.presenter, &FeedbackPresenter::closeRequested, [&closes] { ++closes; });
    f.presenter.done();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(f.presenter.phase(), Phase::editing);
    // Done clears the message and sets the kind back, but keeps the address for the next report.
    // It is kept as typed, spaces included, although the thanks text showed it trimmed.
    EXPECT_EQ(f.presenter.report(), (Feedback::Report{Kind::general, "", "  me@example.org "}));
}

TEST(FeedbackWindow, WriteSendAndFinish)
{
    FeedbackFixture f;
    FeedbackWindow window(f.presenter);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.width(), FeedbackWindow::windowWidth);
    EXPECT_TRUE(window.messageEditor()->hasFocus());
    EXPECT_FALSE(window.sendButton()->isEnabled());
    EXPECT_TRUE(window.kindButton(3)->isChecked()); // Other

    // The buttons are numbered in the order of Feedback::allKinds().
    QTest::mouseClick(window.kindButton(1), Qt::LeftButton);
    EXPECT_EQ(f.presenter.report().kind, Kind::feature);
    EXPECT_EQ(window.messageEditor()->placeholderText(), "What would make Tidewell better for you?");

    // In the editor Return is a new line; Ctrl+Return sends.
    QTest::keyClicks(window.messageEditor(), "Line one");
    QTest::keyClick(window.messageEditor(), Qt::Key_Return);
    QTest::keyClicks(window.messageEditor(), "two");
    EXPECT_EQ(f.presenter.report().message, "Line one\ntwo");
    EXPECT_TRUE(f.service.sent.isEmpty());
    EXPECT_TRUE(window.messageEditor()->hasFocus());

    QTest::keyClicks(window.emailField(), "me@example.c");
    EXPECT_TRUE(window.addressWarning()->isVisibleTo(&window));
    EXPECT_FALSE(window.sendButton()->isEnabled());
    QTest::keyClicks(window.emailField(), "om");
    EXPECT_FALSE(window.addressWarning()->isVisibleTo(&window));
    EXPECT_TRUE(window.sendButton()->isEnabled());

    window.messageEditor()->setFocus();
    QTest::keyClick(window.messageEditor(), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(f.service.sent.size(), 1);
    EXPECT_TRUE(window.sendingIndicator()->isVisibleTo(&window));
    EXPECT_FALSE(window.sendButton()->isVisibleTo(&window));
    f.service.answer(SendError::rejected("too many reports today"));
    ASSERT_TRUE(runUntil([&] { return f.presenter.phase() == Phase::failed; }));
    EXPECT_TRUE(window.failureRow()->isVisibleTo(&window));
    EXPECT_EQ(window.failureLabel()->text(),
              "You've sent a lot today. Please try again tomorrow, or email us.");
    EXPECT_TRUE(window.emailInsteadButton()->isVisibleTo(&window));
    // Writing an email leaves the failed report in place, which is why Return can send it again
    // below.
    QTest::mouseClick(window.emailInsteadButton(), Qt::LeftButton);
    EXPECT_EQ(f.workspace.mails.size(), 1);

    // Return from the address field sends again.
    window.emailField()->setFocus();
    QTest::keyClick(window.emailField(), Qt::Key_Return);
    ASSERT_EQ(f.service.sent.size(), 2);
    EXPECT_FALSE(window.failureRow()->isVisibleTo(&window));
    f.service.answer(qint64(9));
    ASSERT_TRUE(runUntil([&] { return window.showsThanks(); }));
    EXPECT_EQ(window.thanksLabel()->text(),
              "We read every message, and we'll reply to me@example.com if there's anything to follow up.");

    // The key goes to the window, not to a button, so the thanks page must take Return as Done
    // wherever focus is.
    QTest::keyClick(&window, Qt::Key_Return); // Done
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.showsThanks());
    EXPECT_TRUE(window.messageEditor()->toPlainText().isEmpty());
    EXPECT_EQ(window.emailField()->text(), "me@example.com");
}

TEST(FeedbackWindow, AHugePasteIsCutAndEscapeCancels)
{
    FeedbackFixture f;
    FeedbackWindow window(f.presenter);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::clipboard()->setText(QString(u'a').repeated(5 * 1024 * 1024));
    window.messageEditor()->paste();
    QApplication::clipboard()->clear();
    // The text is plain "a", one code unit for each character, so size() can be compared with the
    // limit. The editor must hold the same cut text as the presenter, not the 5,242,880 characters
    // pasted.
    EXPECT_EQ(f.presenter.report().message.size(), Feedback::messageLimit);
    EXPECT_EQ(window.messageEditor()->toPlainText().size(), Feedback::messageLimit);

    QTest::keyClick(window.messageEditor(), Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(f.presenter.report().message.size(), Feedback::messageLimit); // kept for the next time
    EXPECT_TRUE(f.service.sent.isEmpty());
}

TEST(FeedbackWindow, ThePlaceholderIsRepaintedWhenTheKindChanges)
{
    // Qt's plain-text editor repaints its placeholder only when it appears or goes.
    struct PaintCounter : QObject {
        int paints = 0;
        // Returning false lets the paint go on to the editor; the filter only counts.
        bool eventFilter(QObject*, QEvent* event) override
        {
            paints += event->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    };
    FeedbackFixture f;
    FeedbackWindow window(f.presenter);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Lets the paints of the first showing pass before counting starts.
    QApplication::processEvents();
    PaintCounter counter;
    // A scroll area draws its contents in its viewport, so the paint events arrive there and not
    // at the editor.
    window.messageEditor()->viewport()->installEventFilter(&counter);
    // The window opens with button 3 checked, so each of these clicks changes the kind.
    for (int kind : {0, 2, 1}) {
        counter.paints = 0;
        QTest::mouseClick(window.kindButton(kind), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(window.messageEditor()->placeholderText(),
                  FeedbackPresenter::placeholder(Feedback::allKinds()[kind]));
        EXPECT_GT(counter.paints, 0) << kind;
    }
}
