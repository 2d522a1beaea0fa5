#include "ui/root/ToastView.h"

#include "platform/gui/SymbolFont.h"
#include "ui/theme/Accessibility.h"
#include "ui/theme/Look.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {
constexpr int maxTextWidth = 520;

// The message cut at the end of its second line at the widest the toast allows.
QString twoLines(const QString& message, const QFont& font)
{
    const QFontMetrics metrics(font);
    QString result;
    QString rest = message;
    for (int line = 0; line < 2 && !rest.isEmpty(); ++line) {
        if (line == 1) {
            result += QLatin1Char('\n') + metrics.elidedText(rest, Qt::ElideRight, maxTextWidth);
            break;
        }
        if (metrics.horizontalAdvance(rest) <= maxTextWidth)
            return rest;
        int cut = rest.size();
        while (cut > 0 && metrics.horizontalAdvance(rest.left(cut)) > maxTextWidth)
            cut = rest.lastIndexOf(QLatin1Char(' '), cut - 1);
        if (cut <= 0) // one long word: cut it where the width ends
            for (cut = rest.size(); cut > 1 && metrics.horizontalAdvance(rest.left(cut)) > maxTextWidth; --cut) {
            }
        result = rest.left(cut);
        rest = rest.mid(cut).trimmed();
    }
    return result;
}
} // namespace

ToastView::ToastView(LibraryStore& store, const LibraryStore::Toast& toast, QWidget* parent)
    : GlassPanel(-1, 0.12, 12, 6, parent)
{
    Accessibility::provide("ToastView", &Accessibility::withRole<QAccessible::Notification>);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(12);
    const QFont font = Look::font(Look::callout, QFont::Medium);
    auto* icon = new QLabel(this);
    icon->setPixmap(SymbolFont::icon(toast.symbol, palette().color(QPalette::WindowText), 16).pixmap(16, 16));
    row->addWidget(icon);
    m_message = new QLabel(this);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setFont(font);
    m_message->setText(twoLines(toast.message, font));
    m_message->setToolTip(toast.message);
    // Shown cut at two lines; heard whole. The panel is a notification, so screen readers announce it.
    m_message->setAccessibleName(toast.message);
    setAccessibleName(toast.message);
    row->addWidget(m_message, 1);
    if (toast.actionTitle) {
        m_action = new QPushButton(*toast.actionTitle, this);
        m_action->setDefault(true);
        m_action->setFont(Look::font(Look::callout, QFont::DemiBold));
        connect(m_action, &QPushButton::clicked, &store, [&store] { store.runToastAction(); });
        row->addWidget(m_action);
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}
