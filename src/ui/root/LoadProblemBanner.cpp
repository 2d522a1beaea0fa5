#include "ui/root/LoadProblemBanner.h"

#include "platform/core/Workspace.h"
#include "platform/gui/SymbolFont.h"
#include "ui/theme/Accessibility.h"
#include "ui/root/RootPresenter.h"
#include "ui/theme/Look.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

LoadProblemBanner::LoadProblemBanner(LibraryStore& store, const LibraryStore::LoadProblem& problem, QWidget* parent)
    : GlassPanel(18, 0.15, 16, 8, parent)
{
    Accessibility::provide("LoadProblemBanner", &Accessibility::withRole<QAccessible::AlertMessage>);
    const RootPresenter::BannerText text = RootPresenter::bannerText(problem, QLocale());
    // An alert to screen readers, announced with its title and explanation.
    setAccessibleName(text.title);
    setAccessibleDescription(text.explanation);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(12);
    row->setAlignment(Qt::AlignTop);
    auto* icon = new QLabel(this);
    const QColor tint = text.restored ? QColor(52, 199, 89) : QColor(255, 149, 0);
    icon->setPixmap(SymbolFont::icon(text.symbol, tint, 22).pixmap(22, 22));
    row->addWidget(icon, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    auto* title = new QLabel(text.title, this);
    title->setTextFormat(Qt::PlainText);
    title->setFont(Look::font(Look::headline, QFont::DemiBold));
    column->addWidget(title);
    auto* explanation = new QLabel(text.explanation, this);
    explanation->setTextFormat(Qt::PlainText);
    explanation->setWordWrap(true);
    explanation->setFont(Look::font(Look::callout));
    QPalette secondary = explanation->palette();
    secondary.setColor(QPalette::WindowText, Look::secondaryText(palette()));
    explanation->setPalette(secondary);
    explanation->setFixedWidth(520 - 16 * 2 - 22 - 12);
    column->addWidget(explanation);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 4, 0, 0);
    m_reveal = new QPushButton(QStringLiteral("Show in Finder"), this);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setDefault(true);
    buttons->addWidget(m_reveal);
    buttons->addWidget(m_ok);
    buttons->addStretch();
    column->addLayout(buttons);
    row->addLayout(column, 1);

    const QString keptAt = problem.keptAt;
    connect(m_reveal, &QPushButton::clicked, &store, [&store, keptAt] { store.workspace().revealFile(keptAt); });
    connect(m_ok, &QPushButton::clicked, &store, [&store] { store.setLoadProblem(std::nullopt); });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}
