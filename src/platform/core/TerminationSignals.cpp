#include "platform/core/TerminationSignals.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 3> handledSignals{SIGTERM, SIGINT, SIGHUP};
int pipeEnds[2] = {-1, -1};
// The handlers found when the handlers here went in, put back when they go.
std::array<struct sigaction, handledSignals.size()> foundActions{};
std::array<bool, handledSignals.size()> installed{};

extern "C" void writeToPipe(int signalNumber)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // A full pipe already holds a request to end: dropping this one loses nothing.
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    Q_ASSERT(pipeEnds[0] < 0);
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        pipeEnds[0] = pipeEnds[1] = -1;
        return;
    }
    struct sigaction action = {};
    action.sa_handler = writeToPipe;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < handledSignals.size(); ++i) {
        installed[i] = false;
        if (::sigaction(handledSignals[i], nullptr, &foundActions[i]) != 0)
            continue;
        // A signal ignored at start stays ignored: under nohup, hanging up the terminal must not
        // end the application.
        if (!(foundActions[i].sa_flags & SA_SIGINFO) && foundActions[i].sa_handler == SIG_IGN)
            continue;
        installed[i] = ::sigaction(handledSignals[i], &action, nullptr) == 0;
    }
}

TerminationSignals::~TerminationSignals()
{
    if (pipeEnds[0] < 0)
        return;
    for (size_t i = 0; i < handledSignals.size(); ++i)
        if (installed[i])
            ::sigaction(handledSignals[i], &foundActions[i], nullptr);
    delete m_notifier;
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

bool TerminationSignals::isActive() const
{
    return pipeEnds[0] >= 0;
}

void TerminationSignals::deliver()
{
    if (pipeEnds[0] < 0 || m_notifier)
        return;
    m_notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPipe);
}

void TerminationSignals::readPipe()
{
    unsigned char byte = 0;
    while (::read(pipeEnds[0], &byte, 1) == 1)
        emit received(byte);
}
