#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStringList>
#include <QTabWidget>
#include <QWidget>

// Every text a window shows or offers: labels, buttons, picker entries, tab titles, placeholders,
// tooltips and menu entries, of the window and all its children.
inline QStringList shownTexts(const QWidget* window)
{
    QStringList texts{window->windowTitle(), window->toolTip()};
    QList<const QWidget*> widgets{window};
    for (const QWidget* child : window->findChildren<QWidget*>())
        widgets.append(child);
    for (const QWidget* widget : widgets) {
        texts.append(widget->toolTip());
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            texts.append(label->text());
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            texts.append(button->text());
        if (const auto* box = qobject_cast<const QComboBox*>(widget))
            for (int i = 0; i < box->count(); ++i)
                texts.append(box->itemText(i));
        if (const auto* field = qobject_cast<const QLineEdit*>(widget))
            texts.append(field->placeholderText());
        if (const auto* editor = qobject_cast<const QPlainTextEdit*>(widget))
            texts.append(editor->placeholderText());
        if (const auto* tabs = qobject_cast<const QTabWidget*>(widget))
            for (int i = 0; i < tabs->count(); ++i)
                texts.append(tabs->tabText(i));
    }
    for (const QAction* action : window->findChildren<QAction*>())
        texts << action->text() << action->toolTip();
    texts.removeAll(QString());
    return texts;
}

// The texts that name a facility of another desktop system, which a person here does not have.
inline QStringList namingAnotherSystem(const QStringList& texts)
{
    static const QRegularExpression foreign(QStringLiteral(
        "\\b(Mac|macOS|Finder|Apple Intelligence|Spotlight|SF Symbols?|menu bar|Full Disk Access|"
        "System Settings)\\b|[⌘⌥]"));
    QStringList result;
    for (const QString& text : texts)
        if (foreign.match(text).hasMatch())
            result.append(text);
    return result;
}
