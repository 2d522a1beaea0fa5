/*
 * Keeps the layers of the main window in step with the library store. Store signals call small
 * update functions; each one compares the store's state with the widgets that exist, creates,
 * replaces or removes its own layer, and ends in place(), which sets the geometry and stacking.
 * The optional layers sit in guarded pointers, so a null pointer means "not there" and is what the
 * next update tests. The feedback prompt takes a slower path: an event starts a delayed wait, the
 * check after it sets a flag, and the card is derived from that flag and the two problem banners.
 * Dragged URLs light the highlight and go to the store on the drop.
 */
#include "ui/root/ContentView.h"

#include "platform/core/Scheduler.h"
#include "platform/core/Settings.h"
#include "platform/gui/SymbolFont.h"
#include "services/SpotlightMirror.h"
#include "store/LibraryStore.h"
#include "ui/app/DisplayPreferences.h"
#include "ui/root/LoadProblemBanner.h"
#include "ui/root/OrganizingViews.h"
#include "ui/root/RootPresenter.h"
#include "ui/root/SaveProblemBanner.h"
#include "ui/root/ToastView.h"
#include "ui/root/WelcomeView.h"
#include "ui/theme/AmbientBackground.h"
#include "ui/theme/Focus.h"
#include "ui/theme/Look.h"
#include "ui/theme/Palette.h"

#include <QApplication>
#include <QCoroTask>
#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>

namespace {

// Distance from the window's top edge to the visible glass of a panel, not to the widget around
// it, which also holds the shadow.
constexpr int bannerTop = 60;
constexpr int cardTop = 60;

// A preview store never loads: it shows what it was filled with (screenshots, tests).
bool shownAsLoaded(const LibraryStore& store)
{
    return store.hasLoaded() || store.isPreview();
}

// The dashed frame and the label capsule shown while something is dragged over the window; it takes
// no mouse input.
class DropHighlight : public QWidget {
public:
    explicit DropHighlight(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAccessibleName(text());
    }
    static QString text() { return QStringLiteral("Drop links or a bookmarks file to add them"); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(Palette::accent(), 3);
        // With the pen 3 wide, 10/3 gives dashes of 10 pixels and 6/3 gaps of 6. A change of pen
        // width has to change both divisors.
        pen.setDashPattern({10.0 / 3, 6.0 / 3}); // Qt measures dashes in pen widths
        painter.setPen(pen);
        // The stroke is centred on its path, so half the pen width (1.5) is added to the inset;
        // the outer edge of the frame then lies 8 pixels inside the widget.
        painter.drawPath(
            Look::roundedRect(QRectF(rect()).adjusted(8 + 1.5, 8 + 1.5, -8 - 1.5, -8 - 1.5), 18));

        const QString text = DropHighlight::text();
        const QFont font = Look::font(Look::title3, QFont::DemiBold);
        const QFontMetrics metrics(font);
        const int iconSide = 18;
        // Padding 20, icon, gap 6, text, padding 20: a text 200 pixels wide gives 20 + 18 + 6 +
        // 200 + 20 = 264. The icon and text offsets below repeat these numbers and must change
        // with them.
        const int width = 20 + iconSide + 6 + metrics.horizontalAdvance(text) + 20;
        const int height = 12 + std::max(iconSide, metrics.height()) + 12;
        // The locals width and height hide the widget's functions of the same name, hence this->
        // for the widget's own size.
        const QRectF capsule(QPointF((this->width() - width) / 2.0, (this->height() - height) / 2.0),
                             QSizeF(width, height));
        Look::fillGlass(painter, Look::roundedRect(capsule, height / 2.0), palette());
        const QColor ink = palette().color(QPalette::WindowText);
        SymbolFont::draw(painter, QRectF(capsule.left() + 20, capsule.top(), iconSide, capsule.height()),
                         QStringLiteral("plus.circle"), ink, iconSide);
        painter.setFont(font);
        painter.setPen(ink);
        painter.drawText(capsule.adjusted(20 + iconSide + 6, 0, -20, 0), Qt::AlignVCenter | Qt::AlignLeft,
                         text);
    }
};

} // namespace

// Connects first, then runs the updates once by hand, because the signals report only later
// changes and the store may already hold bookmarks, a problem or a toast.
ContentView::ContentView(LibraryStore& store, FilePanels& panels, QWidget* library, QWidget* parent)
    : QWidget(parent), m_store(store), m_panels(panels), m_library(library)
{
    setAcceptDrops(true);
    m_backdrop = new AmbientBackground(this);
    m_backdrop->setTint(Palette::colors()[0]);
    m_backdrop->setIntensity(AmbientBackground::fullIntensity);
    // Reparenting hides a widget in Qt; updateContent() below decides whether the library shows.
    m_library->setParent(this);
    m_dropHighlight = new DropHighlight(this);
    m_dropHighlight->hide();

    connect(&store, &LibraryStore::hasLoadedChanged, this, &ContentView::updateContent);
    connect(&store, &LibraryStore::bookmarksChanged, this, &ContentView::updateContent);
    connect(&store, &LibraryStore::isOrganizingChanged, this, &ContentView::updateOverlays);
    connect(&store, &LibraryStore::progressChanged, this, &ContentView::updateOverlays);
    connect(&store, &LibraryStore::toastChanged, this, &ContentView::updateToast);
    connect(&store, &LibraryStore::loadProblemChanged, this, &ContentView::updateBanner);
    connect(&store, &LibraryStore::loadProblemChanged, this, &ContentView::updateFeedbackCard);
    connect(&store, &LibraryStore::saveProblemChanged, this, &ContentView::updateSaveBanner);
    connect(&store, &LibraryStore::saveProblemChanged, this, &ContentView::updateFeedbackCard);
    connect(&store, &LibraryStore::tipsRequestsChanged, this,
            [this] { emit windowRequested(QStringLiteral("tips")); });
    // A wait asked for before the load ends at once without a check, so the end of the load has to
    // ask again.
    connect(&store, &LibraryStore::hasLoadedChanged, this, &ContentView::considerFeedbackPromptWhileShown);
    // A run that ended, or a sheet that closed, leaves the window free for the prompt.
    connect(&store, &LibraryStore::isOrganizingChanged, this, [this] {
        if (!m_store.isOrganizing())
            considerFeedbackPrompt();
    });
    // Remembers only whether some sheet is up. One sheet replacing another leaves the value at
    // true and is ignored; only the step from true to false considers the prompt.
    m_sheetPresented = store.presentedSheet().has_value();
    connect(&store, &LibraryStore::presentedSheetChanged, this, [this] {
        const bool presented = m_store.presentedSheet().has_value();
        if (presented == m_sheetPresented)
            return;
        m_sheetPresented = presented;
        if (!presented)
            considerFeedbackPrompt();
    });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            applicationBecameActive();
    });
    // The feedback card needs no first update: its flag starts out false, so there is nothing to
    // show yet.
    updateContent();
    updateOverlays();
    updateBanner();
    updateSaveBanner();
    updateToast();
}

// Works the answer out from the store on each call instead of reading which widget is visible. For
// the welcome case the result is null if updateContent() has not created that screen yet.
QWidget* ContentView::currentContent() const
{
    switch (RootPresenter::content(shownAsLoaded(m_store), m_store.bookmarks().size())) {
    case RootPresenter::Content::backdrop:
        return m_backdrop;
    case RootPresenter::Content::welcome:
        return m_welcome;
    case RootPresenter::Content::library:
        return m_library;
    }
    return nullptr;
}

void ContentView::updateContent()
{
    const auto content = RootPresenter::content(shownAsLoaded(m_store), m_store.bookmarks().size());
    if (content == RootPresenter::Content::welcome && !m_welcome) {
        m_welcome = new WelcomeView(m_store, m_panels, this);
        // A new child starts on top of its siblings; lowering it keeps it beneath the layers that
        // are already up.
        m_welcome->lower();
        // The load found the browsers' stores for the first welcome screen; a library emptied since
        // (erased, or its last bookmark deleted) shows what the browsers hold now.
        if (m_showsLibrary)
            m_store.discover();
    } else if (content != RootPresenter::Content::welcome && m_welcome) {
        // A new welcome screen (and its switches) each time the library becomes empty.
        m_welcome->deleteLater();
        // Deferred deletion leaves the guarded pointer set until the event loop runs, so it is
        // cleared by hand; otherwise the code below would show and place the outgoing screen.
        m_welcome = nullptr;
    }
    // Stored only after the check above, which needs the previous value: library to welcome looks
    // for the browsers again, backdrop to welcome does not.
    m_showsLibrary = content == RootPresenter::Content::library;
    m_backdrop->setVisible(content == RootPresenter::Content::backdrop);
    m_library->setVisible(m_showsLibrary);
    if (m_welcome)
        m_welcome->setVisible(true);
    place();
}

void ContentView::updateOverlays()
{
    const bool organizing = m_store.isOrganizing();
    const auto phase = m_store.progress().phase;
    const bool overlay = RootPresenter::showsOrganizingOverlay(organizing, phase);
    const bool pill = RootPresenter::showsSortingPill(organizing, phase);
    if (overlay && !m_overlay) {
        // It takes the keys while it covers the window (Escape cancels), and gives them back as it goes.
        QWidget* focus = QApplication::focusWidget();
        // Settled before the overlay takes the focus, which would overwrite the answer. A focus
        // widget in another window counts as none.
        m_overlayFocusOrigin = focus && focus->window() == window() ? focus : nullptr;
        m_overlay = new OrganizingOverlay(m_store, this);
        m_overlay->show();
        m_overlay->setFocus();
    } else if (!overlay && m_overlay) {
        // Has to come before the delete, while the overlay still exists to give up the focus. The
        // delete then nulls the guarded pointer, so a later run can create a new overlay.
        Focus::handBack(m_overlay, m_overlayFocusOrigin);
        delete m_overlay;
    }
    if (pill && !m_pill) {
        m_pill = new SortingPill(m_store, this);
        m_pill->show();
    } else if (!pill && m_pill) {
        delete m_pill;
    }
    if (m_pill)
        m_pill->refresh(); // its new size, before it is placed
    // The pill takes the toast's place; the toast waits behind it and shows when it goes.
    if (m_toast)
        m_toast->setVisible(!m_pill);
    place();
}

void ContentView::updateToast()
{
    const auto& toast = m_store.toast();
    // The same toast keeps its view. When toast A gives way to B, the ids differ, so A's view is
    // deleted here and the block below, finding the pointer null, builds B's in the same call.
    if (m_toast && (!toast || m_toast->property("toastID").toUuid() != toast->id)) {
        m_toast->handFocusBack();
        delete m_toast;
    }
    if (toast && !m_toast) {
        m_toast = new ToastView(m_store, *toast, this);
        m_toast->setProperty("toastID", toast->id);
        m_toast->setVisible(!m_pill);
    }
    place();
}

void ContentView::updateBanner()
{
    // The banner is rebuilt on each change, so it carries the current problem. Deleting null is
    // harmless, and the guarded pointer is null afterwards if no problem is left.
    delete m_banner;
    if (const auto& problem = m_store.loadProblem()) {
        m_banner = new LoadProblemBanner(m_store, *problem, this);
        m_banner->show();
    }
    place();
}

void ContentView::updateSaveBanner()
{
    delete m_saveBanner;
    if (const auto& reason = m_store.saveProblem()) {
        m_saveBanner = new SaveProblemBanner(m_store, *reason, this);
        m_saveBanner->show();
    }
    place();
}

// Depends on the prompt flag and both problems, so it must run whenever one of the three changes.
void ContentView::updateFeedbackCard()
{
    // The banners win: the card waits behind them and shows once they are gone.
    const bool shown = m_feedbackPrompt && !m_store.loadProblem() && !m_store.saveProblem();
    if (shown && !m_card) {
        m_card = new FeedbackPromptCard(this);
        connect(m_card, &FeedbackPromptCard::feedbackChosen, this, [this] { answerFeedbackPrompt(true); });
        connect(m_card, &FeedbackPromptCard::dismissed, this, [this] { answerFeedbackPrompt(false); });
        m_card->show();
    } else if (!shown && m_card) {
        m_card->hide();
        // An answer arrives through the card's own signal, so the card is still on the call stack
        // here and must not be deleted directly. It is hidden at once and forgotten, so that a
        // later update can build a new one.
        m_card->deleteLater();
        m_card = nullptr;
    }
    place();
}

TaskHandle ContentView::considerFeedbackPrompt()
{
    if (!m_store.hasLoaded() || m_feedbackPrompt) {
        // Callers get a handle in either case; this one is already finished because there is
        // nothing to wait for. A preview store that never loads ends up here too.
        TaskHandle done = TaskHandle::create();
        done.markFinished();
        return done;
    }
    // The callback holds a guarded pointer because the view may be gone when the delay ends. Waits
    // may overlap, since the check ignores a result that changes nothing.
    const TaskHandle wait =
        m_store.scheduler().after(RootPresenter::feedbackPromptDelay, [self = QPointer<ContentView>(this)] {
            if (self)
                self->checkFeedbackPrompt();
        });
    return wait;
}

void ContentView::considerFeedbackPromptWhileShown()
{
    // Cutting the previous wait short runs its check all the same.
    if (m_shownPromptWait && !m_shownPromptWait->isFinished() && !m_shownPromptWait->isCancelled()) {
        // Cancelled before the check is run by hand, so the old wait does not run it a second
        // time.
        m_shownPromptWait->cancel();
        checkFeedbackPrompt();
    }
    m_shownPromptWait = considerFeedbackPrompt();
}

void ContentView::checkFeedbackPrompt()
{
    // The conditions are read when the wait ends, not when it starts, so a sheet opened meanwhile
    // counts. A missing setting means the prompt was not answered.
    const std::optional<bool> due = RootPresenter::feedbackPrompt(
        m_store.loadProblem().has_value() || m_store.saveProblem().has_value(),
        m_store.presentedSheet().has_value(), m_store.isOrganizing(),
        m_store.settings().boolean(RootPresenter::feedbackPromptAnsweredKey).value_or(false),
        m_store.bookmarks().size());
    // No value means the flag stays as it is; an unchanged value needs no update of the card.
    if (!due || *due == m_feedbackPrompt)
        return;
    m_feedbackPrompt = *due;
    updateFeedbackCard();
}

void ContentView::answerFeedbackPrompt(bool openFeedback)
{
    // Either answer is final: the card never comes back, also after later launches.
    m_store.settings().setBoolean(RootPresenter::feedbackPromptAnsweredKey, true);
    // Cleared before the update, which removes the card because the flag is false.
    m_feedbackPrompt = false;
    updateFeedbackCard();
    if (openFeedback)
        emit windowRequested(QStringLiteral("feedback"));
}

void ContentView::quickOpenHotKeyPressed()
{
    // Before the load, or with an empty library, the hot key has only brought the window forward.
    if (!m_store.bookmarks().isEmpty())
        m_store.setQuickOpenPresented(true);
}

void ContentView::applicationBecameActive()
{
    considerFeedbackPrompt();
    // The store is passed as a parameter, not captured: a coroutine copies its parameters into its
    // frame, while captures live in the lambda object, which is gone after this statement although
    // the coroutine may still be suspended.
    [](QPointer<LibraryStore> store) -> QCoro::Task<> {
        const bool blocked = std::any_of(store->detectedSources().cbegin(), store->detectedSources().cend(),
                                         [](const DetectedSource& source) { return source.needsPermission; });
        if (blocked) {
            // Access may have been granted while the application was in the background.
            QCoro::Task<> discovering = store->discover();
            co_await discovering;
            // The store may have been destroyed during the wait; the guarded pointer is then null
            // and must not be used below.
            if (!store)
                co_return;
        }
        QCoro::Task<> checking = store->checkForBrowserChanges();
        co_await checking;
    }(QPointer<LibraryStore>(&m_store));
}

void ContentView::continueUserActivity(const UserActivity& activity)
{
    const std::optional<QUuid> id = SpotlightMirror::bookmarkID(activity);
    if (!id)
        return;
    const QList<Bookmark>& bookmarks = m_store.bookmarks();
    const auto found = std::find_if(bookmarks.cbegin(), bookmarks.cend(),
                                    [&id](const Bookmark& bookmark) { return bookmark.id == *id; });
    if (found == bookmarks.cend())
        return;
    const Bookmark bookmark = *found; // opening records the open, which replaces the list
    m_store.open(bookmark);
}

void ContentView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Appearance and the first prompt wait belong to the first showing only; hiding and showing
    // the window again skips them.
    if (m_shownBefore)
        return;
    m_shownBefore = true;
    Appearance::apply(Appearance::current(m_store.settings()));
    considerFeedbackPromptWhileShown();
}

// Each raise() puts its widget above the earlier ones, so the order of the blocks is the stacking
// order. Missing layers are skipped, which makes the function callable at any point once the
// constructor has created the fixed children.
void ContentView::place()
{
    const QRect area = rect();
    m_backdrop->setGeometry(area);
    m_library->setGeometry(area);
    if (m_welcome)
        m_welcome->setGeometry(area);
    // Layers from the bottom up: content, overlay, pill, toast, feedback card, banner, drop highlight.
    if (m_overlay) {
        m_overlay->setGeometry(area);
        m_overlay->raise();
    }
    // Floating layers are placed by their glass; each widget holds its shadow too.
    const auto atBottom = [&area](GlassPanel* panel, int bottom) {
        // In an area of 1000 by 700, glass of 300 by 40 with a bottom distance of 20 lands at x =
        // 350 and y = 700 - 20 - 40 = 640.
        const QSize size = panel->glassSizeHint();
        panel->setGlassGeometry(QRect((area.width() - size.width()) / 2,
                                      area.height() - bottom - size.height(), size.width(), size.height()));
        panel->raise();
    };
    const auto atTop = [&area](GlassPanel* panel, int top) {
        const QSize size = panel->glassSizeHint();
        panel->setGlassGeometry(QRect((area.width() - size.width()) / 2, top, size.width(), size.height()));
        panel->raise();
    };
    if (m_pill)
        atBottom(m_pill, RootPresenter::pillBottom);
    if (m_toast)
        atBottom(m_toast, RootPresenter::toastBottom);
    if (m_card)
        atTop(m_card, cardTop);
    if (m_banner)
        atTop(m_banner, bannerTop);
    // Sits below the load banner if there is one, so that banner must be placed first. Removing
    // the margins leaves its glass: top 60 and height 50 give a bottom() of 109, as QRect counts
    // the last row inside, and the save banner starts at 121.
    if (m_saveBanner)
        atTop(m_saveBanner,
              m_banner ? m_banner->geometry().marginsRemoved(m_banner->contentsMargins()).bottom() + 12
                       : bannerTop);
    m_dropHighlight->setGeometry(area);
    m_dropHighlight->raise();
}

void ContentView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

// Draws nothing itself; the child widgets paint what is seen.
void ContentView::paintEvent(QPaintEvent*) {}

void ContentView::setDropTargeted(bool targeted)
{
    m_dropTargeted = targeted;
    m_dropHighlight->setVisible(targeted);
    if (targeted)
        m_dropHighlight->raise();
}

void ContentView::dragEnterEvent(QDragEnterEvent* event)
{
    // Any URL item shows the highlight; the store decides on the drop what it takes.
    if (!event->mimeData()->hasUrls())
        return;
    // Qt delivers the later leave and drop events only to a widget that accepted the drag on
    // entering.
    event->acceptProposedAction();
    setDropTargeted(true);
}

void ContentView::dragLeaveEvent(QDragLeaveEvent* event)
{
    QWidget::dragLeaveEvent(event);
    setDropTargeted(false);
}

// Clears the highlight itself, so a direct call behaves like a real drop.
bool ContentView::dropURLs(const QList<QUrl>& urls)
{
    setDropTargeted(false);
    return m_store.handleDrop(urls);
}

void ContentView::dropEvent(QDropEvent* event)
{
    // Qt sends no leave event after a drop, so the highlight has to go here, also when the drop
    // carries no URLs.
    setDropTargeted(false);
    if (!event->mimeData()->hasUrls())
        return;
    // The drag's source learns from this whether the drop was taken.
    if (dropURLs(event->mimeData()->urls()))
        event->acceptProposedAction();
    else
        event->ignore();
}
