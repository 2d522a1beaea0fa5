#include "platform/gui/ScreenFit.h"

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

namespace ScreenFit {

namespace {

// A window's frame before the window manager has framed it once: a title bar and thin borders.
const QMargins usualFrame(2, 32, 2, 2);

std::function<QRect(const QWidget&)>& areaSource()
{
    static std::function<QRect(const QWidget&)> source;
    return source;
}

class Fitter : public QObject {
public:
    explicit Fitter(QWidget& window) : QObject(&window), m_window(window) { window.installEventFilter(this); }
    QScrollArea* scroll() const { return m_scroll; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_fitting)
            return false;
        if (watched == &m_window) {
            switch (event->type()) {
            case QEvent::Show:
                m_asked = m_window.size();
                fit(false);
                break;
            case QEvent::Resize:
                // The window asks for another size (its layout, or its own code).
                if (m_window.isVisible()) {
                    m_asked = m_window.size();
                    fitLater();
                }
                break;
            case QEvent::ScreenChangeInternal:
                fitLater();
                break;
            default:
                break;
            }
        } else if (watched == m_body && event->type() == QEvent::Resize && bodySizesItself()) {
            fitLater();
        }
        return false;
    }

private:
    // A content laid out at the size it asks for (a sheet whose height follows its content).
    bool bodySizesItself() const
    {
        return m_body && m_body->layout() && m_body->layout()->sizeConstraint() == QLayout::SetFixedSize;
    }

    QSize wanted() const { return bodySizesItself() ? m_body->size() : m_asked; }

    // Whether the window's layout lays out all its content at `size` without squeezing any of it.
    bool takes(QSize size) const
    {
        const QLayout* layout = m_window.layout();
        if (!layout || layout->sizeConstraint() == QLayout::SetFixedSize)
            return false;
        QSize least = layout->totalMinimumSize();
        if (layout->hasHeightForWidth())
            least.setHeight(std::max(least.height(), layout->totalHeightForWidth(size.width())));
        return least.width() <= size.width() && least.height() <= size.height();
    }

    void fitLater()
    {
        // Not while a layout is at work: it may be the one that resized the window.
        if (m_pending)
            return;
        m_pending = true;
        QTimer::singleShot(0, this, [this] {
            m_pending = false;
            if (m_window.isVisible())
                fit(true);
        });
    }

    void fit(bool mayMove)
    {
        const QMargins frame = frameOf(m_window);
        const QRect room = availableArea(m_window).marginsRemoved(frame);
        if (room.isEmpty())
            return;
        const QSize want = wanted();
        const bool fits = want.width() <= room.width() && want.height() <= room.height();
        if (fits && !m_scroll)
            return; // as made
        const QSize size = want.boundedTo(room.size());
        if (!fits && !m_scroll && !takes(size) && m_window.layout())
            wrap();
        m_fitting = true;
        if (m_window.minimumSize() == m_window.maximumSize() || m_scroll) {
            m_window.setFixedSize(size);
        } else {
            m_window.setMaximumSize(m_window.maximumSize().boundedTo(room.size()));
            m_window.setMinimumSize(m_window.minimumSize().boundedTo(size));
            m_window.resize(size);
        }
        if (mayMove) {
            // Grown while shown: moved back onto the area where it would leave it.
            const QRect at = m_window.geometry();
            QPoint corner = at.topLeft();
            corner.setX(
                std::clamp(corner.x(), room.left(), std::max(room.left(), room.right() + 1 - size.width())));
            corner.setY(
                std::clamp(corner.y(), room.top(), std::max(room.top(), room.bottom() + 1 - size.height())));
            if (corner != at.topLeft())
                m_window.move(corner - QPoint(frame.left(), frame.top()));
        }
        m_fitting = false;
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
    QSize m_asked; // the size the window last took by itself
    bool m_fitting = false;
    bool m_pending = false;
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

} // namespace ScreenFit
