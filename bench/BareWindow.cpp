// A bare Qt window of the main window's size, drawn offscreen: once drawn, it prints its peak
// resident memory in KiB and ends. bench_startup starts it as the reference of the peak memory.
#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

QByteArray peakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return "0";
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0);
    return "0";
}

class BareWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QTimer::singleShot(0, this, [] { // the rest of the pass is drawn first
            std::printf("%s\n", peakKiB().constData());
            QCoreApplication::exit(0);
        });
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    BareWindow window;
    window.resize(1180, 760);
    window.show();
    return app.exec();
}
