#pragma once

#include "ui/root/GlassPanel.h"

class QPushButton;
class QToolButton;

// A card at the top of the window that asks once how Tidewell is working and offers the feedback
// window. It decides nothing: the root view says when it shows and what its answers do.
class FeedbackPromptCard : public GlassPanel {
    Q_OBJECT
public:
    explicit FeedbackPromptCard(QWidget* parent = nullptr);
    QPushButton* notNowButton() const { return m_notNow; }
    QPushButton* feedbackButton() const { return m_feedback; }
    QToolButton* closeButton() const { return m_close; }

signals:
    void feedbackChosen(); // "Send Feedback…"
    void dismissed();      // "Not Now" or the close button

private:
    QPushButton* m_notNow;
    QPushButton* m_feedback;
    QToolButton* m_close;
};
