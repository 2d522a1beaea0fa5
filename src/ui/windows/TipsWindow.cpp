#include "ui/windows/TipsWindow.h"

#include "ui/theme/Accessibility.h"
#include "ui/theme/Look.h"
#include "ui/windows/WindowKeys.h"
#include "ui/windows/WindowText.h"

#include <QEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>

using WindowText::Tone;

TipsWindow::TipsWindow(const QList<Tip>& tips, const QList<ShortcutTip>& shortcuts, QWidget* parent)
    : QWidget(parent)
{
    Accessibility::provideFor(this, &Accessibility::withRole<QAccessible::Window>);
    setWindowTitle(title);
    WindowKeys::closeWith(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(margin, margin, margin, margin);
    row->setSpacing(margin);

    auto* tipsColumn = new QWidget(this);
    // As designed; wider only where a screen too low for the window has the width, so the tips
    // wrap onto fewer lines (ScreenFit).
    tipsColumn->setMinimumWidth(tipsWidth);
    m_tips = new QVBoxLayout(tipsColumn);
    m_tips->setContentsMargins(0, 0, 0, 0);
    m_tips->setSpacing(16);
    for (const Tip& tip : tips) {
        auto* tipRow = new QHBoxLayout;
        tipRow->setSpacing(12);
        auto* symbolBox = new QWidget(tipsColumn);
        symbolBox->setFixedWidth(26);
        auto* symbolLayout = new QHBoxLayout(symbolBox);
        symbolLayout->setContentsMargins(0, 0, 0, 0);
        auto* symbol = new QLabel(symbolBox);
        WindowText::setSymbol(symbol, tip.symbol, 18, Tone::accent);
        symbolLayout->addWidget(symbol, 0, Qt::AlignHCenter | Qt::AlignTop);
        tipRow->addWidget(symbolBox, 0, Qt::AlignTop);
        auto* words = new QVBoxLayout;
        words->setSpacing(3);
        words->addWidget(WindowText::label(tip.title, Look::headline, QFont::DemiBold));
        words->addWidget(WindowText::label(tip.text, Look::callout, QFont::Normal, Tone::secondary, true));
        tipRow->addLayout(words, 1);
        m_tips->addLayout(tipRow);
    }
    m_tips->addStretch(1);
    row->addWidget(tipsColumn, 0, Qt::AlignTop);

    auto* shortcutsColumn = new QWidget(this);
    auto* column = new QVBoxLayout(shortcutsColumn);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(WindowText::label(QStringLiteral("Shortcuts"), Look::headline, QFont::DemiBold));
    m_grid = new QGridLayout;
    m_grid->setHorizontalSpacing(14);
    m_grid->setVerticalSpacing(7);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(int(Look::callout));
    for (int i = 0; i < shortcuts.size(); ++i) {
        m_grid->addWidget(WindowText::label(shortcuts[i].action, Look::callout), i, 0, Qt::AlignLeft);
        QLabel* keys = WindowText::label(shortcuts[i].keys, Look::callout, QFont::Normal, Tone::secondary);
        keys->setFont(mono);
        m_grid->addWidget(keys, i, 1, Qt::AlignLeft);
    }
    m_grid->setColumnStretch(1, 1);
    column->addLayout(m_grid);
    column->addStretch(1);
    // Keys are written out here ("Ctrl+Shift+I", not three glyphs), so the column takes the width
    // its longest row needs rather than cutting it.
    m_shortcutsWidth = std::max(shortcutsWidth, m_grid->sizeHint().width());
    shortcutsColumn->setFixedWidth(m_shortcutsWidth);
    row->addWidget(shortcutsColumn, 0, Qt::AlignTop);

    WindowText::applyTones(this);
    // As tall as the taller column with the text wrapped at the column widths; never resized.
    const int width = margin + tipsWidth + margin + m_shortcutsWidth + margin;
    setFixedSize(width, row->totalHeightForWidth(width));
}

void TipsWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        WindowText::applyTones(this);
}
