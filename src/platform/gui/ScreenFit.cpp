#include "platform/gui/ScreenFit.h"

#include "platform/core/Scheduler.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <memory>
#include <optional>

namespace ScreenFit {

namespace {

// A window's frame before the window manager has framed it: a title bar and thin borders.
const QMargins usualFrame(2, 32, 2, 2);

// A window that shows or grows is put back where it belongs this many times at most when the window
// system answers with another place or size; then it is left where the window system keeps it.
constexpr int placings = 4;
// How long after a window showed or grew the window system's answers are checked at most.
constexpr std::chrono::milliseconds holdTime{2000};

std::function<QRect(const QWidget&)>& areaSource()
{
    static std::function<QRect(const QWidget&)> source;
    return source;
}

std::shared_ptr<Scheduler>& holdScheduler()
{
    static std::shared_ptr<Scheduler> scheduler;
    return scheduler;
}

// A layout that lays its widget out at the size it asks for (a sheet whose height follows its content).
bool sizesItself(const QLayout* layout)
{
    return layout && layout->sizeConstraint() == QLayout::SetFixedSize;
}

QPoint clamped(QPoint corner, QSize size, const QRect& room)
{
    corner.setX(std::clamp(corner.x(), room.left(), std::max(room.left(), room.right() + 1 - size.width())));
    corner.setY(std::clamp(corner.y(), room.top(), std::max(room.top(), room.bottom() + 1 - size.height())));
    return corner;
}

class Fitter : public QObject {
public:
    explicit Fitter(QWidget& window) : QObject(&window), m_window(window) { window.installEventFilter(this); }
    ~Fitter() override
    {
        if (m_hold)
            m_hold->cancel();
    }
    QScrollArea* scroll() const { return m_scroll; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_fitting)
            return false;
        if (watched == &m_window) {
            switch (event->type()) {
            case QEvent::Show:
                if (QWindow* handle = m_window.windowHandle())
                    handle->installEventFilter(this); // it hears where the window system has the window
                m_asked = m_window.size();
                m_place = m_window.geometry().topLeft();
                fit();
                hold(); // until the window system has shown it where it was put
                // A dialog centres itself over its parent as it shows, after this.
                m_showing = true;
                QTimer::singleShot(0, this, [this] { m_showing = false; });
                break;
            case QEvent::Resize:
                if (!m_window.isVisible())
                    break;
                if (event->spontaneous() && holding()) {
                    checkLater(); // the window system's answer
                    break;
                }
                // Another size: asked for by its layout or its code, or given by the person.
                m_asked = m_window.size();
                if (!event->spontaneous())
                    hold();
                fitLater();
                break;
            case QEvent::Move:
                if (!m_window.isVisible())
                    break;
                if (!event->spontaneous()) {
                    // Placed by its own code: there it stands; as it shows, inside the area.
                    m_place = m_window.geometry().topLeft();
                    m_target = m_window.geometry();
                    if (m_showing)
                        keepInside();
                } else if (holding()) {
                    checkLater(); // the window system's answer
                } else {
                    // Moved by the person or the window system: there it stays.
                    m_place = m_window.geometry().topLeft();
                }
                break;
            case QEvent::ScreenChangeInternal:
                fitLater();
                break;
            default:
                break;
            }
        } else if (watched == m_window.windowHandle()) {
            if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && holding())
                checkLater(); // the window system's answer, whether or not the widget's geometry changes
        } else if (watched == m_body && event->type() == QEvent::Resize && sizesItself(m_body->layout())) {
            fitLater();
        }
        return false;
    }

private:
    QSize wanted() const { return m_body && sizesItself(m_body->layout()) ? m_body->size() : m_asked; }

    // Whether the window's layout lays out all its content at `size` without squeezing any of it.
    bool takes(QSize size) const
    {
        const QLayout* layout = m_window.layout();
        if (!layout || sizesItself(layout))
            return false;
        QSize least = layout->totalMinimumSize();
        if (layout->hasHeightForWidth())
            least.setHeight(std::max(least.height(), layout->totalHeightForWidth(size.width())));
        return least.width() <= size.width() && least.height() <= size.height();
    }

    // A window whose text wraps (its layout's height follows its width) and that is too tall for
    // the room may fit it wider: the narrowest width at which it does, and the height it then takes.
    std::optional<QSize> wider(QSize want, QSize room) const
    {
        const QLayout* layout = m_window.layout();
        if (m_scroll || !layout || sizesItself(layout) || !layout->hasHeightForWidth() ||
            want.width() >= room.width() || want.height() <= room.height())
            return std::nullopt;
        const auto fitsAt = [&](int width) { return layout->totalHeightForWidth(width) <= room.height(); };
        int narrowest = want.width();
        int widest = std::min(room.width(), layout->totalMaximumSize().width());
        if (widest <= narrowest || !fitsAt(widest))
            return std::nullopt;
        while (narrowest + 1 < widest) { // fitsAt(widest) holds throughout
            const int middle = narrowest + (widest - narrowest) / 2;
            (fitsAt(middle) ? widest : narrowest) = middle;
        }
        return QSize(widest, layout->totalHeightForWidth(widest));
    }

    // Not while a layout is at work: it may be the one that resized the window.
    void fitLater() { later(m_fitPending, &Fitter::fit); }
    // Once the widget has heard what the window system told (its filter runs first).
    void checkLater() { later(m_checkPending, &Fitter::check); }

    // Runs `work` as the event loop next turns, once however often it is asked until then.
    void later(bool& pending, void (Fitter::*work)())
    {
        if (pending)
            return;
        pending = true;
        QTimer::singleShot(0, this, [this, &pending, work] {
            pending = false;
            if (m_window.isVisible())
                (this->*work)();
        });
    }

    // Lowers the lists that give way in a window laid out at its content's size, so it fits
    // `height`: each gives what the window is too tall by, down to its least height, first first;
    // each takes back its height as the room allows.
    void giveWay(int height)
    {
        QWidget* content = m_body ? m_body : &m_window;
        if (!sizesItself(content->layout()))
            return;
        QList<ShrinkingScrollArea*> lists;
        int others = content->height();
        for (ShrinkingScrollArea* list : content->findChildren<ShrinkingScrollArea*>())
            if (list->isVisibleTo(content)) {
                lists.append(list);
                others -= list->height();
            }
        int left = height - others;
        bool changed = false;
        for (ShrinkingScrollArea* list : std::as_const(lists)) {
            const int natural = list->naturalHeight();
            const int takes = std::clamp(left, std::min(list->leastHeight(), natural), natural);
            const int most = takes < natural ? takes : QWIDGETSIZE_MAX;
            if (list->maximumHeight() != most) {
                list->setMaximumHeight(most);
                changed = true;
            }
            left -= takes;
        }
        if (!changed)
            return;
        // Laid out now, from the lists up, so the window takes its new size before it is placed.
        for (ShrinkingScrollArea* list : std::as_const(lists))
            for (QWidget* above = list->parentWidget(); above; above = above->parentWidget()) {
                if (above->layout())
                    above->layout()->activate();
                if (above == &m_window)
                    break;
            }
        if (!m_body)
            m_asked = m_window.size();
    }

    void fit()
    {
        const QMargins frame = frameOf(m_window);
        const QRect room = availableArea(m_window).marginsRemoved(frame);
        if (room.isEmpty())
            return;
        m_fitting = true;
        giveWay(room.height());
        m_fitting = false;
        const QSize want = wanted();
        QSize size = want;
        bool fits = want.width() <= room.width() && want.height() <= room.height();
        if (const std::optional<QSize> reflowed = fits ? std::nullopt : wider(want, room.size())) {
            size = *reflowed;
            fits = true;
        } else {
            size = want.boundedTo(room.size());
        }
        if (!fits && !m_scroll && !takes(size) && m_window.layout())
            wrap();
        m_fitting = true;
        if (size != m_window.size() || m_scroll) {
            if (m_window.minimumSize() == m_window.maximumSize() || m_scroll) {
                m_window.setFixedSize(size);
            } else {
                m_window.setMaximumSize(m_window.maximumSize().boundedTo(room.size()));
                m_window.setMinimumSize(m_window.minimumSize().boundedTo(size));
                m_window.resize(size);
            }
        }
        place(QRect(clamped(m_place, m_window.size(), room), m_window.size()));
        m_fitting = false;
    }

    // Keeps the window, at its size, inside the area.
    void keepInside()
    {
        const QRect room = availableArea(m_window).marginsRemoved(frameOf(m_window));
        if (room.isEmpty())
            return;
        m_fitting = true;
        place(QRect(clamped(m_place, m_window.size(), room), m_window.size()));
        m_fitting = false;
    }

    // Puts the window at `target`, its size and place in one go, telling the window system as well
    // as the widget: the window system's idea of the place may be another (one it reported before
    // the window was framed, one it chose), and a resize alone would send the window there.
    void place(const QRect& target)
    {
        m_place = target.topLeft();
        m_target = target;
        if (m_window.geometry() != target)
            m_window.setGeometry(target);
        QWindow* handle = m_window.windowHandle();
        if (handle && handle->isVisible() && handle->geometry() != target)
            handle->setGeometry(target);
    }

    // Holds the window's place and size while the window system answers: as it shows, and after it
    // grew. An answer that has it elsewhere is set right, a few times at most; the hold ends with
    // the answer that has it where it was put, or after a while without one (a window system may
    // answer nothing where nothing changed), so that a move by the person then stays.
    void hold()
    {
        if (m_hold)
            m_hold->cancel();
        m_placings = 0;
        if (!m_scheduler)
            m_scheduler = holdScheduler() ? holdScheduler() : Scheduler::timers();
        m_hold = m_scheduler->after(holdTime, [this] { release(); });
    }

    bool holding() const { return m_hold.has_value(); }

    void check()
    {
        if (!holding())
            return;
        QWindow* handle = m_window.windowHandle();
        if (m_window.geometry() == m_target && (!handle || handle->geometry() == m_target)) {
            release(); // where it was put
        } else if (m_placings < placings) {
            ++m_placings;
            m_fitting = true;
            place(m_target);
            m_fitting = false;
        } else {
            release(); // the window system keeps it elsewhere: there it stays
        }
    }

    void release()
    {
        if (m_hold)
            m_hold->cancel();
        m_hold.reset();
        m_placings = 0;
        m_place = m_window.geometry().topLeft();
    }

    // Puts the window's content, as laid out, in a scroll area filling the window.
    void wrap()
    {
        QPointer<QWidget> focused = m_window.focusWidget();
        m_body = new QWidget;
        m_body->setLayout(m_window.layout()); // takes the layout and every widget in it
        m_body->setAutoFillBackground(false);
        m_scroll = new QScrollArea(&m_window);
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setFocusPolicy(Qt::NoFocus); // Tab goes from control to control, scrolling to each
        m_scroll->setWidgetResizable(true);
        m_scroll->setWidget(m_body);
        m_scroll->viewport()->setAutoFillBackground(false);
        m_body->setAutoFillBackground(false); // setWidget() turns it on
        auto* column = new QVBoxLayout(&m_window);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(m_scroll);
        m_scroll->show();
        m_body->installEventFilter(this);
        if (focused && m_window.isAncestorOf(focused))
            focused->setFocus();
    }

    QWidget& m_window;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_body = nullptr;
    QSize m_asked;  // the size the window last took by itself
    QPoint m_place; // where the window stands (its top-left corner inside its frame)
    QRect m_target; // where it was last put
    int m_placings = 0;
    std::shared_ptr<Scheduler> m_scheduler;
    std::optional<TaskHandle> m_hold; // while the window system's answers are checked
    bool m_fitting = false;
    bool m_fitPending = false;
    bool m_checkPending = false;
    bool m_showing = false; // from its showing to the next turn of the event loop
};

Fitter* fitterOf(const QWidget& window)
{
    for (QObject* child : window.children())
        if (auto* fitter = dynamic_cast<Fitter*>(child))
            return fitter;
    return nullptr;
}

} // namespace

void install(QWidget& window)
{
    if (!fitterOf(window))
        new Fitter(window);
}

QRect availableArea(const QWidget& window)
{
    if (areaSource())
        return areaSource()(window);
    const QWidget* parent = window.parentWidget();
    const QScreen* screen = parent ? parent->window()->screen() : window.screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void setAvailableAreaSource(std::function<QRect(const QWidget&)> source)
{
    areaSource() = std::move(source);
}

void setHoldScheduler(std::shared_ptr<Scheduler> scheduler)
{
    holdScheduler() = std::move(scheduler);
}

QMargins frameOf(const QWidget& window)
{
    if (window.windowFlags() & Qt::FramelessWindowHint || window.windowType() == Qt::Popup ||
        window.windowType() == Qt::ToolTip)
        return {};
    const QWindow* handle = window.windowHandle();
    const QMargins margins = handle ? handle->frameMargins() : QMargins();
    return margins.isNull() ? usualFrame : margins;
}

QScrollArea* scrollArea(const QWidget& window)
{
    const Fitter* fitter = fitterOf(window);
    return fitter ? fitter->scroll() : nullptr;
}

ShrinkingScrollArea::ShrinkingScrollArea(QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed); // as tall as its content, never stretched
    viewport()->setAutoFillBackground(false);
}

void ShrinkingScrollArea::setHeights(int least, int tallest)
{
    m_least = least;
    m_tallest = tallest;
    updateGeometry();
}

int ShrinkingScrollArea::naturalHeight() const
{
    const int content = widget() ? widget()->sizeHint().height() : 0;
    return std::min(m_tallest, content + 2 * frameWidth());
}

QSize ShrinkingScrollArea::sizeHint() const
{
    return QSize(QScrollArea::sizeHint().width(), naturalHeight());
}

bool ShrinkingScrollArea::eventFilter(QObject* watched, QEvent* event)
{
    // The content's rows changed: the list asks for its new height.
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

} // namespace ScreenFit
