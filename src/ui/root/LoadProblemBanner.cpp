/*
 * Shows a load problem as a message card and passes its two answers to the store.
 * RootPresenter::bannerText picks the words and the symbol, layOutMessage places them, and the
 * constructor adds the buttons. The text is set at construction, so a changed problem needs a new
 * banner.
 */
#include "ui/root/LoadProblemBanner.h"

#include "platform/core/PlatformWording.h"
#include "platform/core/Workspace.h"
#include "platform/gui/SymbolFont.h"
#include "ui/root/RootPresenter.h"
#include "ui/theme/Accessibility.h"
#include "ui/theme/GlassButton.h"
#include "ui/theme/Look.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QPushButton>

LoadProblemBanner::LoadProblemBanner(LibraryStore& store, const LibraryStore::LoadProblem& problem,
                                     QWidget* parent)
    : GlassPanel(18, 0.15, 16, 8, parent)
{
    Accessibility::provide("LoadProblemBanner", &Accessibility::withRole<QAccessible::AlertMessage>);
    const RootPresenter::BannerText text = RootPresenter::bannerText(problem, QLocale());
    // An alert to screen readers, announced with its title and explanation.
    setAccessibleName(text.title);
    setAccessibleDescription(text.explanation);
    // Green for a library restored from a backup, orange for every other outcome.
    const QColor tint = text.restored ? QColor(52, 199, 89) : QColor(255, 149, 0);
    const MessageLayout layout =
        layOutMessage(SymbolFont::icon(text.symbol, tint, 22).pixmap(22, 22), text.title, text.explanation);
    m_reveal = new GlassButton(PlatformWording::text(QStringLiteral("Show in Finder")),
                               GlassButton::Kind::glass, GlassButton::Size::regular, this);
    m_ok =
        new GlassButton(QStringLiteral("OK"), GlassButton::Kind::prominent, GlassButton::Size::regular, this);
    m_ok->setDefault(true);
    layout.buttons->addWidget(m_reveal);
    layout.buttons->addWidget(m_ok);
    layout.buttons->addStretch();

    // Copied because a click comes after the constructor returns, when the referenced problem may
    // be gone.
    const QString keptAt = problem.keptAt;
    connect(m_reveal, &QPushButton::clicked, &store,
            [&store, keptAt] { store.workspace().revealFile(keptAt); });
    // Clears the problem in the store; the banner doesn't hide itself.
    connect(m_ok, &QPushButton::clicked, &store, [&store] { store.setLoadProblem(std::nullopt); });
}
