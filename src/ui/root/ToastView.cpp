#include "ui/root/ToastView.h"

#include "platform/gui/SymbolFont.h"
#include "ui/theme/Accessibility.h"
#include "ui/theme/BoundedText.h"
#include "ui/theme/Focus.h"
#include "ui/theme/Look.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {
constexpr int maxTextWidth = 520;
} // namespace

ToastView::ToastView(LibraryStore& store, const LibraryStore::Toast& toast, QWidget* parent)
    : GlassPanel(-1, 0.12, 12, 6, parent), m_store(&store), m_id(toast.id)
{
    Accessibility::provide("ToastView", &Accessibility::withRole<QAccessible::Notification>);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(12);
    const QFont font = Look::font(Look::callout, QFont::Medium);
    auto* icon = new QLabel(this);
    Inks::setSymbol(icon, toast.symbol, Ink::primary(), 16);
    row->addWidget(icon);
    m_message = new QLabel(this);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setFont(font);
    // At most two lines at the widest the toast allows, the second elided.
    m_message->setText(BoundedText::wrapped(toast.message, font, maxTextWidth, 2).join(u'\n'));
    // Shown cut at two lines; heard as a line. The panel is a notification, so screen readers announce it.
    const QString heard = BoundedText::cut(toast.message);
    m_message->setToolTip(heard);
    m_message->setAccessibleName(heard);
    setAccessibleName(heard);
    row->addWidget(m_message, 1);
    if (toast.actionTitle) {
        // A button reads "&" as the mark of its key; the title may name a site.
        const QFont buttonFont = Look::font(Look::callout, QFont::DemiBold);
        m_action = new QPushButton(BoundedText::elided(*toast.actionTitle, QFontMetrics(buttonFont), 260)
                                       .replace(u'&', QStringLiteral("&&")),
                                   this);
        // Not a default button: Fusion edges one in the accent, which reads as the focus ring.
        m_action->setFont(buttonFont);
        connect(m_action, &QPushButton::clicked, &store, [&store] { store.runToastAction(); });
        row->addWidget(m_action);
        m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
            if (now == m_action && old && old != m_action && !isAncestorOf(old))
                m_focusOrigin = old;
            updateHold();
        });
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

ToastView::~ToastView()
{
    // Deleting the button moves the focus: no longer this toast's business.
    disconnect(m_focusWatch);
    if (m_store)
        m_store->holdToast(m_id, false);
}

void ToastView::updateHold()
{
    if (m_store)
        m_store->holdToast(m_id, m_pointerOver || (m_action && m_action->hasFocus()));
}

void ToastView::enterEvent(QEnterEvent* event)
{
    GlassPanel::enterEvent(event);
    m_pointerOver = true;
    updateHold();
}

void ToastView::leaveEvent(QEvent* event)
{
    GlassPanel::leaveEvent(event);
    m_pointerOver = false;
    updateHold();
}

void ToastView::handFocusBack()
{
    // Only the action takes the focus here.
    Focus::handBack(this, m_focusOrigin);
}
