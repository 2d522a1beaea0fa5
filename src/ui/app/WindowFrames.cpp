/*
 * Gives a window its flags and then hands it to ScreenFit. A sheet has no frame, so a child widget
 * as large as the sheet draws its edge. That child filters the sheet's events to follow its size
 * and to stay above children added later, and the sheet owns it as its parent.
 */
#include "ui/app/WindowFrames.h"

#include "platform/gui/ScreenFit.h"
#include "ui/theme/Look.h"

#include <QChildEvent>
#include <QDialog>
#include <QEvent>
#include <QPainter>

namespace {

// The edge of a frameless sheet: a line in the separator colour around it, above its content.
class SheetEdge : public QWidget {
public:
    explicit SheetEdge(QWidget& sheet) : QWidget(&sheet)
    {
        // The edge covers the whole sheet and would otherwise take the clicks meant for the
        // controls under it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(sheet.rect());
        sheet.installEventFilter(this);
        raise();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent()) {
            if (event->type() == QEvent::Resize)
                setGeometry(parentWidget()->rect());
            else if (event->type() == QEvent::ChildAdded && static_cast<QChildEvent*>(event)->child() != this)
                raise(); // content made later stays below the edge
        }
        return false;
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QColor line = palette().color(QPalette::WindowText);
        line.setAlphaF(Look::isDark(palette()) ? 0.35f : 0.25f);
        painter.setPen(line);
        // A one-pixel outline reaches one pixel beyond the given width and height, so a 380 by 200
        // sheet is outlined as 379 by 199 to keep the right and bottom lines inside.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

} // namespace

namespace WindowFrames {

void fixedSize(QWidget& window)
{
    window.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint);
    ScreenFit::install(window);
}

void sheet(QDialog& dialog)
{
    dialog.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    new SheetEdge(dialog);
    ScreenFit::install(dialog);
}

} // namespace WindowFrames
