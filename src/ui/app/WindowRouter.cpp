/*
 * Makes each window through its registered factory on demand and keeps only a QPointer to it, so a
 * destroyed window reads as null and is made again.
 */
#include "ui/app/WindowRouter.h"

void WindowRouter::add(const QString& identifier, Factory make)
{
    m_factories.insert(identifier, std::move(make));
}

bool WindowRouter::open(const QString& identifier)
{
    const auto factory = m_factories.constFind(identifier);
    if (factory == m_factories.cend())
        return false;
    QPointer<QWidget>& window = m_windows[identifier];
    if (!window)
        window = (*factory)();
    if (!window)
        return false;
    bringForward(window);
    return true;
}

void WindowRouter::bringForward(QWidget* window)
{
    // Clears only the minimised flag, so a maximised window stays maximised.
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}
