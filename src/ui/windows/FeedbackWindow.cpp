/*
 * Shows a feedback form and a thank-you page in one stack and keeps both in step with a presenter.
 * Edits go from the fields to the presenter's setters; its changed() signal leads back to
 * showState(), which rewrites fields only where they differ, shows or hides parts by phase and
 * ends in fitHeight(). Writes made by the code must not count as edits, so they go through a
 * signal blocker or past signals that only the user's input sends. The window has a fixed size,
 * measured afresh from the page that is current.
 */
#include "ui/windows/FeedbackWindow.h"

#include "models/Text.h"
#include "platform/core/PlatformWording.h"
#include "ui/theme/Accessibility.h"
#include "ui/theme/GlassButton.h"
#include "ui/theme/Look.h"
#include "ui/theme/Palette.h"
#include "ui/windows/FeedbackPresenter.h"
#include "ui/windows/WindowKeys.h"
#include "ui/windows/WindowText.h"

#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>

using WindowText::Tone;

namespace {

// A rounded box painted behind what it holds. The track of the segmented picker is tinted with the
// text colour. The box of a text field is the window's colour with an edge that reads (3:1), in the
// accent colour while the field it holds has the focus.
class RoundedBox : public QWidget {
public:
    enum class Kind { track, field };
    RoundedBox(Kind kind, qreal radius, QWidget* parent) : QWidget(parent), m_kind(kind), m_radius(radius) {}
    void hold(QWidget* field, const QMargins& padding)
    {
        // Call this once for each box: a widget can have only one layout.
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(padding);
        layout->addWidget(field);
        // The focus goes to the field and not to the box, so the box watches the field's events to
        // know when its edge must be repainted.
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            update();
        // The event is only watched: the base class returns false, and the field still gets it.
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool field = m_kind == Kind::field;
        // A field's edge lies half a pixel in, so that its one-pixel pen covers whole pixels.
        const qreal inset = field ? 0.5 : 0;
        const QPainterPath shape =
            Look::roundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), m_radius);
        QColor fill = palette().color(field ? QPalette::Window : QPalette::WindowText);
        if (!field)
            fill.setAlphaF(Look::isDark(palette()) ? 0.12f : 0.07f);
        painter.fillPath(shape, fill);
        if (!field)
            return;
        const QWidget* focused = QApplication::focusWidget();
        // The focus is asked for at each painting instead of being stored, so the edge cannot fall
        // out of step with it.
        const bool focus = focused && isAncestorOf(focused);
        painter.setPen(QPen(focus ? Look::focusRing(palette()) : Look::fieldEdge(palette()), 1));
        painter.drawPath(shape);
    }

private:
    Kind m_kind;
    qreal m_radius;
};

// The segmented picker: segments on a rounded track, the chosen one raised on it.
class Segment : public QAbstractButton {
public:
    explicit Segment(const QString& text, QWidget* parent) : QAbstractButton(parent)
    {
        setText(text);
        setCheckable(true);
        // A click does not take the keyboard focus, so someone writing the message can pick a kind
        // with the pointer and type on.
        setFocusPolicy(Qt::TabFocus);
        setFont(Look::font(Look::body));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // Ten pixels on each side of the text: a title 40 wide asks for 60 by 24. The width is only a
    // wish, as the expanding policy lets the segments share the whole track.
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(text()) + 20, 24}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool dark = Look::isDark(palette());
        // With keyboard focus the segment draws in a pixel: its ring lies on the two outermost pixels,
        // a pixel of the track apart from it.
        const qreal inset = hasFocus() ? 3 : 2;
        const QRectF area = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
        if (isChecked()) {
            // The shadow is painted first and half a pixel lower, so that it shows along the lower
            // edge of the raised fill that goes over it.
            painter.fillPath(Look::roundedRect(area.translated(0, 0.5), 5), QColor(0, 0, 0, dark ? 60 : 22));
            painter.fillPath(Look::roundedRect(area, 5),
                             dark ? QColor(255, 255, 255, 46) : QColor(Qt::white));
        } else if (underMouse()) {
            QColor hover = palette().color(QPalette::WindowText);
            hover.setAlphaF(0.05f);
            painter.fillPath(Look::roundedRect(area, 5), hover);
        }
        if (hasFocus()) {
            painter.setPen(QPen(Look::focusRing(palette()), 2));
            painter.drawPath(Look::roundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6));
        }
        painter.setPen(palette().color(QPalette::WindowText));
        painter.setFont(font());
        // Centred in the whole segment and not in the inset area, so the title stays still when
        // the focus changes the inset.
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

} // namespace

// Pasted and dropped text arrives here, and a huge one is shortened before the document has to lay
// it out. The textChanged handler does the rest: with 10 characters already there, a paste as long
// as the limit is still 10 over and is cut there.
void FeedbackMessageEditor::insertFromMimeData(const QMimeData* source)
{
    if (!source || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    // More than the whole message may hold can never stay; the exact cut follows the change.
    textCursor().insertText(Text::leftCharacters(source->text(), Feedback::messageLimit));
    // A long paste can end below the visible lines, so the view follows the cursor.
    ensureCursorVisible();
}

// The presenter is kept by reference and has to outlive the window.
FeedbackWindow::FeedbackWindow(FeedbackPresenter& presenter, QWidget* parent)
    : QWidget(parent), m_presenter(presenter)
{
    Accessibility::provideFor(this, &Accessibility::withRole<QAccessible::Window>);
    setWindowTitle(title);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(padding, padding, padding, padding);
    m_pages = new QStackedWidget(this);
    outer->addWidget(m_pages);
    m_form = buildForm();
    m_thanks = buildThanks();
    m_pages->addWidget(m_form);
    m_pages->addWidget(m_thanks);

    // In the message a plain Return starts a new line, because the editor claims that key before a
    // shortcut can have it; the Ctrl forms send from there. Key_Enter is the one on the number
    // pad.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter), QKeySequence(Qt::CTRL | Qt::Key_Return),
          QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, &FeedbackWindow::primaryAction);
    }
    // Closing by key takes the same way as the Cancel button: the presenter answers with
    // closeRequested(), and that closes the window.
    WindowKeys::closeWith(this, [this] { m_presenter.cancel(); });

    connect(&m_presenter, &FeedbackPresenter::changed, this, &FeedbackWindow::showState);
    connect(&m_presenter, &FeedbackPresenter::closeRequested, this, &QWidget::close);
    // The first fill writes into widgets of both pages without checking them, so it has to come
    // after both are built.
    showState();
}

// Builds the form as one column of rows and leaves it to showState() what is visible in which
// phase. pageHeight() adds up the direct items of this column, so a new row has to be one of them
// to be counted.
QWidget* FeedbackWindow::buildForm()
{
    auto* form = new QWidget(this);
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    auto* heading = new QVBoxLayout;
    heading->setSpacing(4);
    heading->addWidget(WindowText::label(QStringLiteral("Send Feedback"), Look::title3, QFont::Bold));
    heading->addWidget(WindowText::label(
        QStringLiteral("Something broken, something missing, something you love? We read every message."),
        Look::callout, QFont::Normal, Tone::secondary, true));
    column->addLayout(heading);

    // The kind picker: one segment per kind, titled "Kind" for screen readers.
    auto* track = new RoundedBox(RoundedBox::Kind::track, 7, form);
    auto* segments = new QHBoxLayout(track);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    m_kinds = new QButtonGroup(form);
    m_kinds->setExclusive(true);
    const QList<Feedback::Kind> kinds = Feedback::allKinds();
    for (int i = 0; i < kinds.size(); ++i) {
        auto* segment = new Segment(Feedback::label(kinds[i]), track);
        segment->setAccessibleName(QStringLiteral("Kind: ") + Feedback::label(kinds[i]));
        // The id is the kind's place in allKinds(). showState() finds the segment by that same
        // place, so both have to use the one order.
        m_kinds->addButton(segment, i);
        segments->addWidget(segment);
    }
    // idClicked follows a click and not setChecked(), so showState() can check a segment without
    // the choice coming back as a new one.
    connect(m_kinds, &QButtonGroup::idClicked, this,
            [this, kinds](int id) { m_presenter.setKind(kinds.value(id, Feedback::Kind::general)); });
    column->addWidget(track);

    auto* box = new RoundedBox(RoundedBox::Kind::field, 8, form);
    // With a fixed height a long message scrolls inside its box, and typing does not make the
    // window grow.
    box->setFixedHeight(150);
    m_message = new FeedbackMessageEditor(box);
    m_message->setFrameShape(QFrame::NoFrame);
    m_message->setFont(Look::font(Look::body));
    m_message->setAccessibleName(QStringLiteral("Message"));
    // Tab goes on to the next control instead of putting a tab into the message, which would trap
    // keyboard users here.
    m_message->setTabChangesFocus(true);
    // The editor paints no background of its own; otherwise its square fill would cover the
    // rounded box behind it.
    m_message->viewport()->setAutoFillBackground(false);
    QPalette transparent = m_message->palette();
    transparent.setColor(QPalette::Base, Qt::transparent);
    m_message->setPalette(transparent);
    box->hold(m_message, QMargins(6, 6, 6, 6));
    column->addWidget(box);
    connect(m_message, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_message->toPlainText();
        // With the report already at the limit no changed() follows, so the surplus has to be
        // taken out of the field here. The blocker keeps this handler from calling itself, and the
        // cursor is moved because setPlainText() puts it at the start, where further typing would
        // land.
        if (m_presenter.setMessage(text)) {
            const QSignalBlocker blocker(m_message);
            m_message->setPlainText(m_presenter.report().message);
            m_message->moveCursor(QTextCursor::End);
            showState();
        }
    });

    auto* emailBlock = new QVBoxLayout;
    emailBlock->setSpacing(4);
    // The rounded-border field: our box around a field without a frame of its own (the style's frame
    // all but vanishes on a dark window).
    auto* emailBox = new RoundedBox(RoundedBox::Kind::field, 6, form);
    m_email = new QLineEdit(emailBox);
    m_email->setFrame(false);
    m_email->setPlaceholderText(QStringLiteral("Your email, if you'd like a reply"));
    m_email->setAccessibleName(QStringLiteral("Your email"));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_email->setFont(Look::font(Look::body));
    QPalette clear = m_email->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    m_email->setPalette(clear);
    emailBox->hold(m_email, QMargins(4, 3, 4, 3));
    // textEdited comes only from the user's own edits, so the setText() in showState() does not
    // call the setter again.
    connect(m_email, &QLineEdit::textEdited, &m_presenter, &FeedbackPresenter::setEmail);
    connect(m_email, &QLineEdit::returnPressed, this, &FeedbackWindow::primaryAction);
    emailBlock->addWidget(emailBox);
    m_warning = WindowText::label(FeedbackPresenter::addressWarning, Look::caption, QFont::Normal, Tone::red);
    emailBlock->addWidget(m_warning);
    column->addLayout(emailBlock);

    // The failure line is a layout, not a widget of its own: it is measured afresh whenever its text changes.
    auto* failure = new QHBoxLayout;
    failure->setSpacing(6);
    m_failure = new QLabel(form);
    WindowText::setSymbol(static_cast<QLabel*>(m_failure), QStringLiteral("exclamationmark.triangle.fill"),
                          14, Tone::orange);
    // Aligned to the top, the symbol stays beside the first line when the text runs over several.
    failure->addWidget(m_failure, 0, Qt::AlignTop);
    m_failureText = WindowText::label(QString(), Look::callout, QFont::Normal, Tone::orange, true, form);
    failure->addWidget(m_failureText, 1);
    column->addLayout(failure);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(WindowText::label(PlatformWording::text(FeedbackPresenter::privacyNote), Look::caption,
                                         QFont::Normal, Tone::secondary, true),
                       1);
    buttons->addSpacing(12);
    m_emailInstead = new GlassButton(QStringLiteral("Email Instead"), GlassButton::Kind::glass,
                                     GlassButton::Size::regular, form);
    connect(m_emailInstead, &QPushButton::clicked, &m_presenter, &FeedbackPresenter::emailInstead);
    buttons->addWidget(m_emailInstead);
    m_cancel =
        new GlassButton(QStringLiteral("Cancel"), GlassButton::Kind::glass, GlassButton::Size::regular, form);
    connect(m_cancel, &QPushButton::clicked, &m_presenter, &FeedbackPresenter::cancel);
    buttons->addWidget(m_cancel);
    m_send = new GlassButton(QStringLiteral("Send"), GlassButton::Kind::prominent, GlassButton::Size::regular,
                             form);
    m_send->setMinimumWidth(40);
    m_send->setDefault(true);
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle. The result arrives through the presenter's phase.
    connect(m_send, &QPushButton::clicked, this, [this] { m_presenter.send(); });
    buttons->addWidget(m_send);
    m_sending = new QProgressBar(form);
    // An empty range makes the bar a busy indicator, as there is no progress to measure. It takes
    // the place of Send: showState() shows one or the other.
    m_sending->setRange(0, 0);
    m_sending->setTextVisible(false);
    m_sending->setFixedSize(40, 6);
    m_sending->setAccessibleName(QStringLiteral("Sending"));
    buttons->addWidget(m_sending);
    column->addLayout(buttons);
    return form;
}

QWidget* FeedbackWindow::buildThanks()
{
    auto* thanks = new QWidget(this);
    auto* column = new QVBoxLayout(thanks);
    column->setContentsMargins(0, 12, 0, 12);
    column->setSpacing(12);
    auto* check = new QLabel(thanks);
    WindowText::setSymbol(check, QStringLiteral("checkmark.circle.fill"), 44, Tone::green);
    column->addWidget(check, 0, Qt::AlignHCenter);
    column->addWidget(WindowText::label(QStringLiteral("Thanks, it's on its way"), Look::title3, QFont::Bold),
                      0, Qt::AlignHCenter);
    m_thanksText = WindowText::label(QString(), Look::callout, QFont::Normal, Tone::secondary, true, thanks);
    m_thanksText->setAlignment(Qt::AlignHCenter);
    // Added without an alignment, the label gets the full width to wrap in; its lines are centred
    // by the label itself.
    column->addWidget(m_thanksText);
    column->addSpacing(4);
    m_done = new GlassButton(QStringLiteral("Done"), GlassButton::Kind::prominent, GlassButton::Size::regular,
                             thanks);
    m_done->setDefault(true);
    // done() sets the phase back to editing before it asks to close, so a window shown again opens
    // on the form.
    connect(m_done, &QPushButton::clicked, &m_presenter, &FeedbackPresenter::done);
    column->addWidget(m_done, 0, Qt::AlignHCenter);
    return thanks;
}

QAbstractButton* FeedbackWindow::kindButton(int index) const
{
    // Null for an index that has no segment.
    return m_kinds->button(index);
}

bool FeedbackWindow::showsThanks() const
{
    return m_pages->currentWidget() == m_thanks;
}

// This can run in the middle of the user's typing, as each edit emits changed(). A field whose
// text already matches is therefore left alone: setting it again would move the cursor and empty
// the undo history.
void FeedbackWindow::showState()
{
    using Phase = FeedbackPresenter::Phase;
    const Feedback::Report& report = m_presenter.report();
    const Phase phase = m_presenter.phase();
    const int kindIndex = int(Feedback::allKinds().indexOf(report.kind));
    // Before the first run nothing is checked and checkedId() is -1, so the report's kind gets its
    // segment then. Each kind a report can have must be in allKinds(), or its index would be -1
    // too, which belongs to no button.
    if (m_kinds->checkedId() != kindIndex)
        m_kinds->button(kindIndex)->setChecked(true);
    if (m_message->placeholderText() != m_presenter.placeholder()) {
        m_message->setPlaceholderText(m_presenter.placeholder());
        // Qt 6.4 repaints the placeholder only when it appears or goes, not when its text changes.
        m_message->viewport()->update();
    }
    if (m_message->toPlainText() != report.message) {
        const QSignalBlocker blocker(m_message);
        m_message->setPlainText(report.message);
    }
    if (m_email->text() != report.email)
        m_email->setText(report.email);
    m_warning->setVisible(m_presenter.showsAddressWarning());
    m_failure->setVisible(phase == Phase::failed);
    m_failureText->setVisible(phase == Phase::failed);
    m_failureText->setText(m_presenter.failureText());
    m_emailInstead->setVisible(phase == Phase::failed);
    m_send->setVisible(phase != Phase::sending);
    m_sending->setVisible(phase == Phase::sending);
    m_send->setEnabled(m_presenter.canSendNow());
    m_thanksText->setText(m_presenter.thanksText());
    // The page is changed before the call below, which measures the current page, and after the
    // texts are set, as their length decides the height.
    m_pages->setCurrentWidget(phase == Phase::sent ? m_thanks : m_form);
    fitHeight();
}

void FeedbackWindow::primaryAction()
{
    // No check is needed for an unfinished report or one under way: send() returns at once when
    // canSendNow() is false.
    if (showsThanks())
        m_presenter.done();
    else
        m_presenter.send();
}

// Adds up the rows, the spacing between them and the margins. Rows of 20, 30 and 40 with a spacing
// of 14 and no margins give 20 + 30 + 14 + 40 + 14 = 118.
int FeedbackWindow::pageHeight(QWidget* page)
{
    // The cast is unchecked, so the layout of each page has to be a box layout, as both build
    // methods make it.
    auto* column = static_cast<QBoxLayout*>(page->layout());
    const QMargins margins = column->contentsMargins();
    // The width the rows will really get; wrapped text measured at another width would come out
    // with the wrong number of lines.
    const int inner = windowWidth - 2 * padding - margins.left() - margins.right();
    int height = margins.top() + margins.bottom();
    int rows = 0;
    for (int i = 0; i < column->count(); ++i) {
        QLayoutItem* item = column->itemAt(i);
        // An empty item, such as the failure line while both its labels are hidden, takes neither
        // height nor spacing.
        if (item->isEmpty())
            continue;
        height += item->hasHeightForWidth() ? item->heightForWidth(inner) : item->sizeHint().height();
        if (rows++ > 0)
            height += column->spacing();
    }
    return height;
}

void FeedbackWindow::fitHeight()
{
    // The shown page's rows at the form's width, each as tall as its text needs. A row whose
    // buttons just came or went keeps its old answer until its layout is told.
    QWidget* page = m_pages->currentWidget();
    for (QLayout* layout : page->findChildren<QLayout*>())
        layout->invalidate();
    const int height = pageHeight(page);
    // A stack asks for room for its largest page. Ignoring the sizes of the others lets the window
    // shrink when a shorter page comes up.
    for (int i = 0; i < m_pages->count(); ++i) {
        const QSizePolicy::Policy policy =
            m_pages->widget(i) == page ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        m_pages->widget(i)->setSizePolicy(policy, policy);
    }
    m_pages->setFixedHeight(height);
    // The padding is added twice for the top and bottom margins set on the outer layout. Being
    // fixed, the size changes only through this call and not by dragging.
    setFixedSize(windowWidth, height + 2 * padding);
}

void FeedbackWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    WindowText::applyTones(this);
    fitHeight(); // the wrapped texts know their lines only once the window is polished
    // The message takes the focus so that typing can start at once; on the thank-you page it is
    // hidden.
    if (!showsThanks())
        m_message->setFocus();
}

void FeedbackWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The tones are applied again when the palette changes, for instance between light and dark,
    // while the window is open.
    if (event->type() == QEvent::PaletteChange)
        WindowText::applyTones(this);
}
