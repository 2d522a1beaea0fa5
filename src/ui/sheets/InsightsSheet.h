#pragma once

#include <QDialog>

class LibraryStore;
class QLabel;
class QPushButton;
class QScrollArea;
class QAbstractButton;
class QChartView;

// The statistics of the whole library: a summary sentence, bookmarks saved per year with the
// busiest one, the most-saved sites, the categories by size and a few old bookmarks to
// rediscover. It only reads, and follows the library while it is open.
class InsightsSheet : public QDialog {
    Q_OBJECT
public:
    explicit InsightsSheet(LibraryStore& store, QWidget* parent = nullptr);

    QLabel* summaryLabel() const { return m_summary; }
    QChartView* chart() const { return m_chart; } // none without two years to compare
    const QList<QAbstractButton*>& rediscoverRows() const { return m_rediscover; }
    QPushButton* doneButton() const { return m_done; }
    // Builds the sections again from the store (its changes call this).
    void rebuild();

protected:
    void done(int result) override;

private:
    LibraryStore& m_store;
    QScrollArea* m_scroll;
    QLabel* m_summary = nullptr;
    QChartView* m_chart = nullptr;
    QList<QAbstractButton*> m_rediscover;
    QPushButton* m_done;
};
