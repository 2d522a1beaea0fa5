#pragma once

#include "store/LibraryStore.h"
#include "ui/root/GlassPanel.h"

class QPushButton;

// While the library cannot be written: the reason, "Show in Folder" (the library folder) and
// "Try Again". It stays until a write succeeds; the store retries by itself meanwhile.
class SaveProblemBanner : public GlassPanel {
    Q_OBJECT
public:
    SaveProblemBanner(LibraryStore& store, const QString& reason, QWidget* parent = nullptr);
    QPushButton* revealButton() const { return m_reveal; }
    QPushButton* retryButton() const { return m_retry; }

private:
    QPushButton* m_reveal;
    QPushButton* m_retry;
};
