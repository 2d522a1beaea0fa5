#pragma once

#include <QAccessible>
#include <QAccessibleInterface>
#include <QAccessibleWidget>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>

// What assistive technology is told about widgets that paint their content instead of holding
// child widgets: interfaces of our own, made by one factory, and the painted parts that act as
// buttons of their own.
namespace Accessibility {

using Creator = QAccessibleInterface* (*)(QObject* object);

// Qt builds `create(object)` as the interface of every object whose class (its Q_OBJECT name) is
// `className`. Installs the factory on first use; a class is registered once, later calls are
// ignored. Widgets call this first thing in their constructors, so the interface exists wherever
// they do, before anything could ask for it.
void provide(const char* className, Creator create);

// Qt builds `create(object)` as this one object's interface, whatever its class (a window, or a
// widget whose class has no name of its own). Call it first thing in the object's constructor, as
// provide().
void provideFor(QObject* object, Creator create);

// `popup` (a popup window of the application's own, as the tray's search) is one of the application's
// windows to assistive technology while it shows: Qt lists no popup among them, since menus are
// popups.
void exposeWindow(QWidget* popup);

// A widget's interface that differs from Qt's own in its role only: its name and description are
// the widget's accessibleName and accessibleDescription. Inside a scroll area's viewport its parent
// is the scroll area, which lists it among its children.
class RoleAccessible : public QAccessibleWidget {
public:
    RoleAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}
    QAccessibleInterface* parent() const override;
};

template <QAccessible::Role role> QAccessibleInterface* withRole(QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    return widget ? new RoleAccessible(widget, role) : nullptr;
}

// A widget-local rectangle on the screen, as interfaces report their places.
QRect onScreen(const QWidget* widget, const QRect& local);

} // namespace Accessibility

// A painted region of a widget that is a button to assistive technology (a card's star, the remove
// mark of a tag chip). It has no object of its own; its owner creates it, registers it and deletes
// it with QAccessible::deleteAccessibleInterface when the owner goes.
class PaintedButtonAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    struct Hooks {
        std::function<bool()> present; // false once the button is no longer drawn
        std::function<QString()> name;
        std::function<QRect()> screenRect;
        std::function<void()> press;
        // Set for a button that takes the keyboard focus (through its owner): whether it has it.
        std::function<bool()> focused;
    };
    PaintedButtonAccessible(QWidget* widget, QAccessibleInterface* parent, Hooks hooks);

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return m_parent; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<QWidget> m_widget;
    QAccessibleInterface* m_parent;
    Hooks m_hooks;
};

// The one painted button an interface owns (a card's star, a chip's remove mark): made when first
// asked for, deleted with its owner.
class PaintedButtonSlot {
public:
    PaintedButtonSlot() = default;
    PaintedButtonSlot(const PaintedButtonSlot&) = delete;
    PaintedButtonSlot& operator=(const PaintedButtonSlot&) = delete;
    ~PaintedButtonSlot();

    // The button; `hooks` is called to make it the first time.
    QAccessibleInterface* button(QWidget* widget, QAccessibleInterface* owner,
                                 const std::function<PaintedButtonAccessible::Hooks()>& hooks) const;
    // The owner's child index of `child`: 0 for this button, else -1.
    int indexOf(const QAccessibleInterface* child) const;
    // `button` when the screen point lies on it.
    static QAccessibleInterface* hit(QAccessibleInterface* button, int x, int y);

private:
    mutable QAccessible::Id m_id = 0;
};
