#pragma once

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <chrono>

#include <memory>
#include <tuple>
#include <utility>

// The application's own threads for background work: search records, collation keys, reading
// imported files, organizing. Qt's global pool is not used for these because Qt itself draws with
// it (raster painting splits large fills and scalings over its threads): work queued there would
// hold up the window's painting, and the first keystroke behind it.
namespace BackgroundPool {

// One thread more than the machine has cores (one on a single core); made on first use, lives until
// the process ends.
QThreadPool* instance();

// Whether parallel work can run on more than one thread.
bool isParallel();

// How long release() holds what it is given on the main thread.
inline constexpr std::chrono::milliseconds releaseDelay{400};

// Lets go of `values` on a pool thread. The last owner of a library's worth of data (the items of a
// run, its results, a library version replaced) takes about as long to free it as it took to make,
// and the main thread need not wait for that. Only plain data goes there, never a QObject.
// Called on the main thread, the values are held a moment first: whatever let go of them has
// usually changed what the window shows, and while a thread frees a library's worth of blocks the
// heap the threads share is slow for the window drawing that change.
template <typename... Values> void release(Values&&... values)
{
    auto held = std::make_shared<std::tuple<std::decay_t<Values>...>>(std::forward<Values>(values)...);
    auto free = [held = std::move(held)]() mutable {
        instance()->start([held = std::move(held)]() mutable { held.reset(); });
    };
    QCoreApplication* const application = QCoreApplication::instance();
    if (application && QThread::currentThread() == application->thread())
        QTimer::singleShot(releaseDelay, application, std::move(free));
    else
        free();
}

} // namespace BackgroundPool
