#pragma once

#include "platform/core/TaskHandle.h"
#include "ui/theme/Ink.h"

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <optional>

class QVariantAnimation;
class Scheduler;

// The small progress indicator of a step under way: a turning arc (still when motion is reduced).
// It appears only once the step has taken longer than a moment, timed on the given scheduler, so
// a quick step shows nothing; it goes as soon as the step ends.
class BusyIndicator : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds moment{300};

    BusyIndicator(Scheduler& scheduler, const Ink& ink, int side = 16, QWidget* parent = nullptr);
    ~BusyIndicator() override;

    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    // Shown now (the step has lasted a moment), whether or not its window is on screen.
    bool isShown() const { return m_shown; }

    QSize sizeHint() const override { return {m_side, m_side}; }

signals:
    void shownChanged(bool shown);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setShown(bool shown);

    Scheduler& m_scheduler;
    Ink m_ink;
    int m_side;
    bool m_busy = false;
    bool m_shown = false;
    std::optional<TaskHandle> m_waiting;
    QPointer<QVariantAnimation> m_turning;
    qreal m_angle = 0;
};
