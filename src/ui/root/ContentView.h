#pragma once

#include "platform/core/TaskHandle.h"
#include "ui/root/FeedbackPromptCard.h"
#include "ui/root/LoadProblemBanner.h"
#include "ui/root/OrganizingViews.h"
#include "ui/root/SaveProblemBanner.h"
#include "ui/root/ToastView.h"
#include "ui/root/WelcomeView.h"

#include <QPointer>
#include <QWidget>

struct UserActivity;
class AmbientBackground;
class FilePanels;
class LibraryStore;

// The main window's content: the backdrop until the library has loaded, then the welcome screen for
// an empty library or the library view; above it the organizing overlay, the load-problem banner at
// the top, the sorting pill and the toast at the bottom, and the highlight of a drag over the window.
// Links and bookmark files dropped anywhere on it go to the store. It times the feedback prompt card,
// and asks for the tips and feedback windows (windowRequested) without knowing them.
class ContentView : public QWidget {
    Q_OBJECT
public:
    // `library` is the library view; the content view takes it over.
    ContentView(LibraryStore& store, FilePanels& panels, QWidget* library, QWidget* parent = nullptr);

    QWidget* currentContent() const;
    AmbientBackground* backdrop() const { return m_backdrop; }
    WelcomeView* welcome() const { return m_welcome; }
    QWidget* library() const { return m_library; }
    OrganizingOverlay* overlay() const { return m_overlay; }
    SortingPill* pill() const { return m_pill; }
    ToastView* toastView() const { return m_toast; }
    LoadProblemBanner* banner() const { return m_banner; }
    SaveProblemBanner* saveBanner() const { return m_saveBanner; }
    FeedbackPromptCard* feedbackCard() const { return m_card; }
    bool isFeedbackPromptDue() const { return m_feedbackPrompt; }
    bool isDropTargeted() const { return m_dropTargeted; }
    // Hands dropped URLs, in the order of the drag, to the store; whether it took the drop.
    bool dropURLs(const QList<QUrl>& urls);

    // A few seconds from now, shows the feedback prompt card when nothing else claims the window and
    // it was never answered. The returned handle can cancel the wait.
    TaskHandle considerFeedbackPrompt();
    // The global hot key: Quick Open over a library that has bookmarks.
    void quickOpenHotKeyPressed();
    // The application came to the front: the prompt is considered again, and the browsers are checked
    // for changes (after looking for the stores again while one of them could not be read).
    void applicationBecameActive();
    // A result chosen in the system's search: its bookmark opens in the default browser. An activity
    // without a bookmark, or for one no longer in the library, does nothing.
    void continueUserActivity(const UserActivity& activity);

signals:
    // "tips" or "feedback": a window the root asks for.
    void windowRequested(const QString& identifier);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void updateContent();
    void updateOverlays();
    void updateToast();
    void updateBanner();
    void updateSaveBanner();
    void updateFeedbackCard();
    void checkFeedbackPrompt();
    void answerFeedbackPrompt(bool openFeedback);
    void considerFeedbackPromptWhileShown();
    void place();
    void setDropTargeted(bool targeted);

    LibraryStore& m_store;
    FilePanels& m_panels;
    AmbientBackground* m_backdrop;
    QWidget* m_library;
    QPointer<WelcomeView> m_welcome;
    bool m_showsLibrary = false; // the library was the content at the last update
    QPointer<OrganizingOverlay> m_overlay;
    QPointer<QWidget> m_overlayFocusOrigin; // where the keyboard focus was when the overlay took it
    QPointer<SortingPill> m_pill;
    QPointer<ToastView> m_toast;
    QPointer<LoadProblemBanner> m_banner;
    QPointer<SaveProblemBanner> m_saveBanner;
    QPointer<FeedbackPromptCard> m_card;
    QWidget* m_dropHighlight;
    bool m_dropTargeted = false;
    bool m_feedbackPrompt = false;
    bool m_shownBefore = false;
    bool m_sheetPresented = false;
    std::optional<TaskHandle> m_shownPromptWait; // the wait tied to the view, restarted when the load ends
};
