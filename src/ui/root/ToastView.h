#pragma once

#include "store/LibraryStore.h"
#include "ui/root/GlassPanel.h"

#include <QPointer>

class QLabel;
class QPushButton;

// The store's current toast: symbol, message (two lines at most) and the optional action button.
// It stays while the pointer is over it or its action has the keyboard focus; when it goes, the
// focus goes back to where it was before it came to the action.
class ToastView : public GlassPanel {
    Q_OBJECT
public:
    ToastView(LibraryStore& store, const LibraryStore::Toast& toast, QWidget* parent = nullptr);
    ~ToastView() override;
    QLabel* messageLabel() const { return m_message; }
    QPushButton* actionButton() const { return m_action; } // null without an action title

    // Called before the toast goes: with the focus on its action, the focus goes back to the
    // control it came from (else on along the Tab order), never to nothing.
    void handFocusBack();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void updateHold();

    QPointer<LibraryStore> m_store;
    QUuid m_id;
    QLabel* m_message;
    QPushButton* m_action = nullptr;
    QPointer<QWidget> m_focusOrigin; // where the keyboard focus came to the action from
    bool m_pointerOver = false;
    QMetaObject::Connection m_focusWatch;
};
