#pragma once

#include "ui/windows/TipsContent.h"

#include <QWidget>

class QGridLayout;
class QVBoxLayout;

// The "Tidewell Tips" window: a column of tips beside a table of keys, as wide as the two columns
// and as tall as the taller one, not resizable. It holds no state and runs no command.
class TipsWindow : public QWidget {
    Q_OBJECT
public:
    static inline const QString title = QStringLiteral("Tidewell Tips");
    static constexpr int tipsWidth = 360, shortcutsWidth = 250, margin = 28;

    explicit TipsWindow(const QList<Tip>& tips = TipsContent::defaultTips(),
                        const QList<ShortcutTip>& shortcuts = TipsContent::defaultShortcuts(),
                        QWidget* parent = nullptr);

    QVBoxLayout* tipsColumn() const { return m_tips; }
    QGridLayout* shortcutGrid() const { return m_grid; }
    // At least shortcutsWidth; wider when the keys as written here need it.
    int shortcutsColumnWidth() const { return m_shortcutsWidth; }

protected:
    void changeEvent(QEvent* event) override;

private:
    QVBoxLayout* m_tips;
    QGridLayout* m_grid;
    int m_shortcutsWidth = shortcutsWidth;
};
