/*
 * Runs the tests under a QApplication in the application's style, offscreen unless QT_QPA_PLATFORM
 * is already set; the environment comes first because QApplication reads the platform while it is
 * constructed.
 */
#include "ui/theme/AppStyle.h"

#include <QApplication>
#include <QLocale>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    qputenv("TIDEWELL_REDUCE_MOTION", "1");
    QApplication app(argc, argv);
    AppStyle::install();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
