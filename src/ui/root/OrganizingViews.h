#pragma once

#include "ui/root/GlassPanel.h"

#include <QWidget>

class LibraryStore;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class QWidget;

// Covers the window while a run reads the bookmarks and designs its categories; "Cancel" or Escape
// stops the run.
class OrganizingOverlay : public QWidget {
    Q_OBJECT
public:
    explicit OrganizingOverlay(LibraryStore& store, QWidget* parent = nullptr);
    QLabel* titleLabel() const { return m_title; }
    QLabel* subtitleLabel() const { return m_subtitle; }
    QProgressBar* bar() const { return m_bar; }
    QPushButton* cancelButton() const { return m_cancel; }
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    LibraryStore& m_store;
    QLabel* m_title;
    QLabel* m_subtitle;
    QProgressBar* m_bar;
    QWidget* m_chips;
    QWidget* m_recent;
    QPushButton* m_cancel;
};

// The compact capsule at the bottom while a run files the bookmarks; the library stays usable.
class SortingPill : public GlassPanel {
    Q_OBJECT
public:
    explicit SortingPill(LibraryStore& store, QWidget* parent = nullptr);
    QLabel* statusLabel() const { return m_status; }
    QLabel* timeLeftLabel() const { return m_timeLeft; }
    QLabel* latestLabel() const { return m_latest; }
    QProgressBar* bar() const { return m_bar; }
    QPushButton* stopButton() const { return m_stop; }
    void refresh();

private:
    LibraryStore& m_store;
    QLabel* m_status;
    QLabel* m_timeLeft;
    QLabel* m_latest;
    QProgressBar* m_bar;
    QPushButton* m_stop;
};
