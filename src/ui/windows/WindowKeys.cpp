#include "ui/windows/WindowKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <QShortcut>
#include <QWidget>

namespace WindowKeys {

namespace {

// Claims Escape for the open popup before any shortcut sees it: a shortcut override that is
// accepted sends the key on as a key press, which Qt gives to the popup, and the popup closes.
class PopupEscape : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ShortcutOverride && QApplication::activePopupWidget() &&
            static_cast<QKeyEvent*>(event)->matches(QKeySequence::Cancel)) {
            event->accept();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void popupsTakeEscape()
{
    static QPointer<PopupEscape> installed;
    if (installed || !qApp)
        return;
    installed = new PopupEscape(qApp);
    qApp->installEventFilter(installed);
}

void closeWith(QWidget* window, std::function<void()> close)
{
    popupsTakeEscape();
    if (!close)
        close = [window] { window->close(); };
    QList<QKeySequence> keys{QKeySequence(Qt::Key_Escape)};
    keys += QKeySequence::keyBindings(QKeySequence::Close);
    if (!keys.contains(QKeySequence(Qt::CTRL | Qt::Key_W)))
        keys.append(QKeySequence(Qt::CTRL | Qt::Key_W));
    for (const QKeySequence& key : keys) {
        auto* shortcut = new QShortcut(key, window);
        QObject::connect(shortcut, &QShortcut::activated, window, close);
    }
}

} // namespace WindowKeys
