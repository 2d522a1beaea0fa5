// A process that claims the single instance of a library when told, as the application does at start,
// for tests that start several at once. Arguments: the runtime folder (where the socket is), the
// library folder (where the lock is), the patience in milliseconds, and
// optionally a named pipe (the gate): the program then waits until the last writer of the gate
// closes it and claims at once, so that several claim at the same moment. Lines on standard input:
// "claim" claims and prints the outcome ("first", "another", "busy", "elsewhere", "failed"); "release" lets
// the instance go as the application does at its end and prints "released"; "quit" ends the event loop as
// quitting the application does and prints "quitting" (the instance still exists); "load" reads the
// library as the store does and prints "loaded <bookmarks>"; "add <n>" adds n bookmarks to it and saves
// it as the store does (taking the lock file first where the claim could not), printing "saved" or
// "not saved: <reason>". A first instance prints "activated" for each later start that reached it. The
// end of standard input ends the process.

#include "platform/core/SingleInstance.h"
#include "store/Persistence.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <unistd.h>

namespace {

void say(const char* line)
{
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

const char* nameOf(SingleInstance::Claim claim)
{
    switch (claim) {
    case SingleInstance::Claim::first:
        return "first";
    case SingleInstance::Claim::another:
        return "another";
    case SingleInstance::Claim::busy:
        return "busy";
    case SingleInstance::Claim::elsewhere:
        return "elsewhere";
    case SingleInstance::Claim::failed:
        return "failed";
    }
    return "?";
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 4)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString libraryFolder = QString::fromLocal8Bit(argv[2]);
    const std::chrono::milliseconds patience(std::atoll(argv[3]));
    std::optional<SingleInstance> instance;
    std::unique_ptr<Persistence> persistence;
    LibrarySnapshot library;
    QByteArray pending;

    const auto handle = [&](const QByteArray& line) {
        if (line == "claim") {
            instance.emplace(folder, libraryFolder);
            QObject::connect(&*instance, &SingleInstance::activationRequested, [] { say("activated"); });
            say(nameOf(instance->claim(patience)));
        } else if (line == "release") {
            if (instance)
                instance->holdLockUntilExit(); // as the application does
            instance.reset();
            say("released");
        } else if (line == "quit") {
            QCoreApplication::quit();
        } else if (line == "load") {
            Persistence::Setup setup;
            setup.lock = instance ? instance->lock() : nullptr;
            persistence = std::make_unique<Persistence>(libraryFolder, Clock::system(), setup);
            const Persistence::LoadResult loaded = persistence->load(Persistence::Rotation::held).result();
            const auto* read = std::get_if<Persistence::Loaded>(&loaded);
            library = read ? read->snapshot : LibrarySnapshot();
            say(("loaded " + QByteArray::number(library.bookmarks.size())).constData());
        } else if (line.startsWith("add ") && persistence) {
            for (int i = line.mid(4).toInt(); i > 0; --i) {
                Bookmark added;
                added.url = *URL::fromString(QStringLiteral("https://added.example/%1/%2")
                                                 .arg(::getpid())
                                                 .arg(library.bookmarks.size()));
                library.bookmarks.append(added);
            }
            const Persistence::SaveResult saved = persistence->save(library).result();
            say(saved.written ? "saved" : ("not saved: " + saved.reason.toUtf8()).constData());
        }
    };
    if (argc > 4) {
        const int gate = ::open(argv[4], O_RDONLY | O_CLOEXEC);
        if (gate < 0)
            return 2;
        say("ready");
        char byte;
        while (::read(gate, &byte, 1) > 0) {
        }
        ::close(gate);
        handle("claim");
    } else {
        say("ready");
    }
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t read = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (read <= 0) {
            pending = "\n";
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, read);
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            handle(line);
        }
    });
    const int exitCode = QCoreApplication::exec();
    if (pending != "\n") { // asked to quit: the process goes on until its input ends
        say("quitting");
        char byte;
        while (::read(STDIN_FILENO, &byte, 1) > 0) {
        }
    }
    return exitCode;
}
