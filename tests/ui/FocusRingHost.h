#pragma once

#include "ui/theme/GlassButton.h"
#include "ui/theme/ToggleSwitch.h"

#include <QWidget>

// A window-coloured widget holding a glass button and a switch, to look at their focus rings.
struct FocusRingHost {
    QWidget widget;
    GlassButton* button = new GlassButton(QStringLiteral("Cancel"), GlassButton::Kind::glass,
                                          GlassButton::Size::regular, &widget);
    ToggleSwitch* toggle = new ToggleSwitch(&widget);

    FocusRingHost()
    {
        widget.setAutoFillBackground(true);
        widget.resize(240, 120);
        button->setGeometry(20, 14, 160, 32);
        toggle->setGeometry(QRect(QPoint(20, 70), toggle->sizeHint()));
    }
};
