/*
 * Builds a message card from GlassPanel's shared layout, fills its button row and reports the
 * answer through signals. The constructor does all the work: the layout comes first, because the
 * buttons are placed into the row and button line it returns. Clicks pass straight on as signals;
 * the card neither hides itself nor remembers an answer.
 */
#include "ui/root/FeedbackPromptCard.h"

#include "platform/gui/SymbolFont.h"
#include "ui/theme/GlassButton.h"
#include "ui/theme/Look.h"
#include "ui/theme/Palette.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>

FeedbackPromptCard::FeedbackPromptCard(QWidget* parent) : GlassPanel(18, 0.15, 16, 8, parent)
{
    constexpr int closeSide = 16;
    const QString title = QStringLiteral("How's Tidewell working for you?");
    const QString explanation = QStringLiteral("Anything we could do better, or anything you love? A line or "
                                               "two helps us decide what to build next.");
    setAccessibleName(title);
    setAccessibleDescription(explanation);
    // Passing closeSide keeps room for the close button: the explanation would be 520 - 32 - 22 -
    // 12 = 454 wide, and 16 + 12 less makes 426.
    const MessageLayout layout = layOutMessage(
        SymbolFont::icon(QStringLiteral("bubble.left.and.text.bubble.right.fill"), Palette::accent(), 22)
            .pixmap(22, 22),
        title, explanation, closeSide);
    m_notNow = new GlassButton(QStringLiteral("Not Now"), GlassButton::Kind::glass,
                               GlassButton::Size::regular, this);
    m_feedback = new GlassButton(QStringLiteral("Send Feedback…"), GlassButton::Kind::prominent,
                                 GlassButton::Size::regular, this);
    m_feedback->setDefault(true);
    layout.buttons->addWidget(m_notNow);
    layout.buttons->addWidget(m_feedback);
    layout.buttons->addStretch();

    m_close = new QToolButton(this);
    m_close->setAutoRaise(true);
    m_close->setIcon(Inks::icon(QStringLiteral("xmark"), Ink::secondary(), 10));
    m_close->setIconSize(QSize(10, 10));
    m_close->setFixedSize(closeSide, closeSide);
    m_close->setAccessibleName(QStringLiteral("Close"));
    m_close->setToolTip(QStringLiteral("Close"));
    // Added after the text column, which holds the row's stretch, so the button ends up at the far
    // edge.
    layout.row->addWidget(m_close, 0, Qt::AlignTop);

    connect(m_notNow, &QPushButton::clicked, this, &FeedbackPromptCard::dismissed);
    connect(m_close, &QToolButton::clicked, this, &FeedbackPromptCard::dismissed);
    connect(m_feedback, &QPushButton::clicked, this, &FeedbackPromptCard::feedbackChosen);
}
