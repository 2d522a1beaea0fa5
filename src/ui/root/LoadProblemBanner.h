#pragma once

#include "store/LibraryStore.h"
#include "ui/root/GlassPanel.h"

class QPushButton;

// The outcome of a start-up load that did not go cleanly, with "Show in Folder" and "OK".
class LoadProblemBanner : public GlassPanel {
    Q_OBJECT
public:
    LoadProblemBanner(LibraryStore& store, const LibraryStore::LoadProblem& problem,
                      QWidget* parent = nullptr);
    QPushButton* revealButton() const { return m_reveal; }
    QPushButton* okButton() const { return m_ok; }

private:
    QPushButton* m_reveal;
    QPushButton* m_ok;
};
