#pragma once

#include "ui/theme/GlassButton.h"
#include "ui/theme/ToggleSwitch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTabBar>
#include <QWidget>

// A window-coloured widget holding a glass button and a switch, and a push button, a drop-down, a
// check box and tabs drawn by the application's style, to look at their focus rings.
struct FocusRingHost {
    QWidget widget;
    GlassButton* button = new GlassButton(QStringLiteral("Cancel"), GlassButton::Kind::glass,
                                          GlassButton::Size::regular, &widget);
    ToggleSwitch* toggle = new ToggleSwitch(&widget);
    QPushButton* push = new QPushButton(QStringLiteral("Choose…"), &widget);
    QComboBox* combo = new QComboBox(&widget);
    QCheckBox* check = new QCheckBox(QStringLiteral("Keep folders"), &widget);
    QTabBar* tabs = new QTabBar(&widget);

    FocusRingHost()
    {
        widget.setAutoFillBackground(true);
        widget.resize(240, 290);
        button->setGeometry(20, 14, 160, 32);
        toggle->setGeometry(QRect(QPoint(20, 70), toggle->sizeHint()));
        combo->addItems({QStringLiteral("Automatic"), QStringLiteral("By hand")});
        push->setGeometry(QRect(QPoint(20, 110), push->sizeHint()));
        combo->setGeometry(QRect(QPoint(20, 150), combo->sizeHint()));
        check->setGeometry(QRect(QPoint(20, 200), check->sizeHint()));
        tabs->addTab(QStringLiteral("General"));
        tabs->addTab(QStringLiteral("Library"));
        tabs->setGeometry(QRect(QPoint(20, 240), tabs->sizeHint()));
    }
};
