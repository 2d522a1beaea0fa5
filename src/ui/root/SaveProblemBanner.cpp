/*
 * Turns the reason a save failed into a warning panel with two buttons, all set up in the
 * constructor. The wording comes from RootPresenter, and the same title and explanation serve as
 * the accessible name and description. Both clicks go straight to the store, so the panel holds no
 * saving state of its own.
 */
#include "ui/root/SaveProblemBanner.h"

#include "platform/core/PlatformWording.h"
#include "platform/core/Workspace.h"
#include "platform/gui/SymbolFont.h"
#include "store/Persistence.h"
#include "ui/root/RootPresenter.h"
#include "ui/theme/Accessibility.h"
#include "ui/theme/GlassButton.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>

SaveProblemBanner::SaveProblemBanner(LibraryStore& store, const QString& reason, QWidget* parent)
    : GlassPanel(18, 0.15, 16, 8, parent)
{
    Accessibility::provide("SaveProblemBanner", &Accessibility::withRole<QAccessible::AlertMessage>);
    const RootPresenter::BannerText text = RootPresenter::saveProblemText(reason);
    setAccessibleName(text.title);
    setAccessibleDescription(text.explanation);
    const MessageLayout layout = layOutMessage(
        SymbolFont::icon(text.symbol, QColor(255, 59, 48), 22).pixmap(22, 22), text.title, text.explanation);
    m_reveal = new GlassButton(PlatformWording::text(QStringLiteral("Show in Finder")),
                               GlassButton::Kind::glass, GlassButton::Size::regular, this);
    m_retry = new GlassButton(QStringLiteral("Try Again"), GlassButton::Kind::prominent,
                              GlassButton::Size::regular, this);
    layout.buttons->addWidget(m_reveal);
    layout.buttons->addWidget(m_retry);
    layout.buttons->addStretch();

    // With the store as context, the connection ends when the store is destroyed, so the captured
    // reference cannot outlive it.
    connect(m_reveal, &QPushButton::clicked, &store, [&store] {
        // The file when it is there, else its folder, else the nearest folder that exists.
        QString target = store.persistence().libraryFilePath();
        // If /data/lib/file and /data/lib are both missing, the target climbs to /data. The last
        // test ends the loop at a root, which is its own absolutePath().
        while (!target.isEmpty() && !QFileInfo::exists(target) && QFileInfo(target).absolutePath() != target)
            target = QFileInfo(target).absolutePath();
        store.workspace().revealFile(target);
    });
    connect(m_retry, &QPushButton::clicked, &store, &LibraryStore::retrySave);
}
