#pragma once

#include "ui/LibraryWindow.h"
#include "ui/app/DisplayPreferences.h"

#include "ViewFixture.h"

#include <QApplication>
#include <QDir>

#include <gtest/gtest.h>

// Renders windows as scripts/screenshots keeps them (tidewell_screenshots): with
// TIDEWELL_SCREENSHOTS_DIR set the pictures go there, otherwise to a temporary folder.
struct ScreenshotFixture : ViewFixture {
    QString folderPath;

    ScreenshotFixture()
    {
        folderPath = qEnvironmentVariable("TIDEWELL_SCREENSHOTS_DIR");
        if (folderPath.isEmpty())
            folderPath = folder.file(QStringLiteral("shots"));
        QDir().mkpath(folderPath);
        fillLibrary();
    }
    ~ScreenshotFixture() { Appearance::apply(AppearanceChoice::light); }

    void save(QWidget& widget, const QString& name) const
    {
        QApplication::processEvents();
        const QImage image = widget.grab().toImage();
        ASSERT_FALSE(image.isNull());
        ASSERT_TRUE(image.save(QDir(folderPath).filePath(name + QStringLiteral(".png"))));
    }

    std::unique_ptr<LibraryWindow> window(AppearanceChoice appearance)
    {
        Appearance::store(*settings, appearance); // the window applies the stored choice when first shown
        auto result =
            std::make_unique<LibraryWindow>(*store, std::shared_ptr<FilePanels>(&panels, [](FilePanels*) {}));
        result->resize(1180, 760);
        result->show();
        QApplication::processEvents();
        return result;
    }
};
