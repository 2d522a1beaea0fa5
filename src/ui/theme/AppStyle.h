#pragma once

#include <QProxyStyle>

// Fusion, with the controls that must not look like its defaults: thin overlay scroll bars without
// arrow buttons, laid over the content instead of taking its width (so a grid's column count does
// not change when a bar comes or goes), text fields (of one line or several), check boxes, push
// buttons and drop-downs whose edges stand out from their fills and from what is around them in both
// palettes, and keyboard focus on fields, buttons, drop-downs, check boxes and tabs marked in the
// focus ring.
class AppStyle : public QProxyStyle {
    Q_OBJECT
public:
    AppStyle();
    // Makes it the application's style.
    static void install();

    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;

private:
    // `element` as the base style draws it without keyboard focus.
    void drawUnfocused(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const;
};
