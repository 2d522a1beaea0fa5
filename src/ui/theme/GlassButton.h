#pragma once

#include <QPushButton>

// A push button drawn as the design's glass buttons: a capsule of glass ("glass"), of the accent
// colour with white text ("prominent") or of nothing until pressed ("borderless"), with hover,
// press, focus and disabled looks. The large size is 36 points tall with 18 points of padding; the
// regular one 28 and 12. A button with a symbol and no title, made as wide as it is tall, is a circle
// with the symbol in its middle.
class GlassButton : public QPushButton {
    Q_OBJECT
public:
    enum class Kind { glass, prominent, borderless };
    enum class Size { regular, large };
    GlassButton(const QString& text, Kind kind, Size size, QWidget* parent = nullptr);
    Kind kind() const { return m_kind; }
    // A small widget shown before the title while it is visible (a busy indicator); the button
    // takes it as a child and makes room for it.
    void setLeading(QWidget* widget);
    // The darkest (light palette) or lightest (dark palette) a glass button gets, pressed: what its
    // title must read on.
    static QColor surface(const QPalette& palette);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int height() const;
    int padding() const;

    Kind m_kind;
    Size m_size;
    bool m_hovering = false;
    QWidget* m_leading = nullptr;
    int leadingWidth() const;
    // The room the symbol takes beside the title: none without a symbol, no gap without a title.
    int iconRoom(const QString& label) const;
};
