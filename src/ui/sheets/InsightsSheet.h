#pragma once

#include "ui/sheets/InsightsPresenter.h"

#include <QDialog>

#include <optional>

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
    QScrollArea* scrollArea() const { return m_scroll; }
    // Builds the sections again from the store, keeping the place scrolled to.
    void rebuild();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    // A change of the library: the sheet is built again only when what it draws changed.
    void libraryChanged();

    LibraryStore& m_store;
    std::optional<InsightsPresenter::Drawn> m_drawn;
    QScrollArea* m_scroll;
    QLabel* m_summary = nullptr;
    QChartView* m_chart = nullptr;
    QList<QAbstractButton*> m_rediscover;
    QPushButton* m_done;
    bool m_shown = false;
};
