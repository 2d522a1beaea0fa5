#pragma once

#include "ui/theme/GlassButton.h"

#include <QSet>
#include <QWidget>

class BusyIndicator;
class FilePanels;
class LibraryStore;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// The list of bookmark stores found on this computer, each switched on until the person switches it
// off, with "Import a File…" and the primary button that imports the chosen ones.
class SourcePicker : public QWidget {
    Q_OBJECT
public:
    SourcePicker(LibraryStore& store, FilePanels& panels, QString primaryTitle, QWidget* parent = nullptr);
    QPushButton* primaryButton() const { return m_primary; }
    QPushButton* importFileButton() const { return m_importFile; }
    // Shown in place of "Look again" while a look takes more than a moment.
    BusyIndicator* discoveryIndicator() const { return m_discovering; }
    // Shown in the primary button while an import takes more than a moment.
    BusyIndicator* importIndicator() const { return m_importing; }
    QSet<QString>& excluded() { return m_excluded; }
    void setExcluded(const QString& path, bool excluded);
    void rebuild();
    // Return and Enter press the primary button (when enabled) wherever focus is in `scope`: the
    // welcome screen, or the import sheet.
    void pressPrimaryOnReturnIn(QWidget* scope);
    // Gives the keyboard focus to the primary button, or to "Import a File…" while there is
    // nothing to import (and to the primary button once there is, if the focus is still there).
    void focusPrimary();

signals:
    // The chosen stores, in the store's order.
    void importRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateButton();

    LibraryStore& m_store;
    FilePanels& m_panels;
    QString m_primaryTitle;
    QSet<QString> m_excluded;
    QScrollArea* m_scroll;
    QWidget* m_rows;
    QVBoxLayout* m_rowLayout;
    QPushButton* m_refresh;
    BusyIndicator* m_discovering;
    BusyIndicator* m_importing;
    QPushButton* m_importFile;
    GlassButton* m_primary;
    bool m_focusPrimaryOnceEnabled = false;
};

// The main window's content while the loaded library is empty: logo, name, tagline, the source
// picker ("Import & Organize": import the chosen stores, then organize) and the privacy footnote.
class WelcomeView : public QWidget {
    Q_OBJECT
public:
    WelcomeView(LibraryStore& store, FilePanels& panels, QWidget* parent = nullptr);
    SourcePicker* picker() const { return m_picker; }
    QLabel* footnote() const { return m_footnote; }
    QLabel* reasonLine() const { return m_reason; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshFootnote();

    LibraryStore& m_store;
    SourcePicker* m_picker;
    QLabel* m_footnote;
    QLabel* m_reason;
};
