// The main function of the benchmark programs that need Qt's event loop objects (threads, futures,
// coroutines) but no windows. Locale fixed, so grouped numbers and collation match the tests. The
// heap is laid out as the application lays it out, so the figures are the ones a person waits for.
#include "platform/core/ProcessHeap.h"

#include <QCoreApplication>
#include <QLocale>

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    ProcessHeap::prepare(); // before Qt starts any thread
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
