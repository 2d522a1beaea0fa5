#pragma once

#include <QDialog>

class QLabel;

// "About Tidewell": the application's icon, name, version and what it does.
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);

    // "Version 0.1.0 (1)"
    static QString versionText();
    static QString descriptionText();
};
