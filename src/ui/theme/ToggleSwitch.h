#pragma once

#include <QAbstractButton>

// An on/off switch: a rounded track with a round knob, the accent colour when on. It is a checkable
// button, so Space toggles it from the keyboard and screen readers read it as a toggle with its
// accessible name (give it the text of the row it stands in).
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    enum class Size { small, regular, large };
    // Room kept around the track on every side for the focus ring.
    static constexpr int ringRoom = 3;

    explicit ToggleSwitch(QWidget* parent = nullptr, Size size = Size::regular);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QSize trackSize() const;

    Size m_size;
};
