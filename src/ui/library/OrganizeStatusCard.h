#pragma once

#include <QWidget>

#include <functional>

class LibraryStore;
class QLabel;
class QPushButton;
class QVBoxLayout;

// Pinned below the sidebar list: the organizing engine in force, when the library was last
// organized, and the Sort and Organize buttons.
class OrganizeStatusCard : public QWidget {
    Q_OBJECT
public:
    // `organize` runs the same action as the Library menu's organize command.
    OrganizeStatusCard(LibraryStore& store, std::function<void()> organize, QWidget* parent = nullptr);
    void refresh();
    QPushButton* sortButton() const { return m_sort; }
    QPushButton* organizeButton() const { return m_organize; }
    QLabel* badgeLabel() const { return m_badgeText; }
    QLabel* lastRunLabel() const { return m_lastRun; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LibraryStore& m_store;
    std::function<void()> m_organizeAction;
    QLabel* m_badgeIcon;
    QLabel* m_badgeText;
    QLabel* m_lastRun;
    QPushButton* m_sort;
    QPushButton* m_organize;
};

// Stands where the Broken Links row would while a link check runs.
class LinkCheckRow : public QWidget {
    Q_OBJECT
public:
    explicit LinkCheckRow(LibraryStore& store, QWidget* parent = nullptr);
    QLabel* progressLabel() const { return m_progress; }
    void stop();

private:
    void refresh();

    LibraryStore& m_store;
    class RingProgress* m_ring;
    QLabel* m_progress;
};
