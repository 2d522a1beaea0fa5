#pragma once

#include "store/LibraryStore.h"
#include "ui/root/GlassPanel.h"

class QLabel;
class QPushButton;

// The store's current toast: symbol, message (two lines at most) and the optional action button.
class ToastView : public GlassPanel {
    Q_OBJECT
public:
    ToastView(LibraryStore& store, const LibraryStore::Toast& toast, QWidget* parent = nullptr);
    QLabel* messageLabel() const { return m_message; }
    QPushButton* actionButton() const { return m_action; } // null without an action title

private:
    QLabel* m_message;
    QPushButton* m_action = nullptr;
};
