#pragma once

#include "store/Persistence.h"

#include <QLabel>
#include <QWidget>

// A plain window that reads the library folder and says how many bookmarks it holds.
class StartupWindow : public QWidget {
    Q_OBJECT
public:
    explicit StartupWindow(QWidget* parent = nullptr);

    // Shows what a load of the library folder found.
    void showResult(const Persistence::LoadResult& result);

    QString statusText() const { return m_status->text(); }

private:
    QLabel* m_status;
    QLabel* m_detail;
};
