/*
 * Keeps two stacks of handlers: perform() takes the newest step off one and runs it, while m_mode
 * steers what that handler registers onto the other. Steps start unnamed, so setActionName() must
 * follow its registerUndo(). The level limit holds for each stack separately.
 */
#include "platform/core/UndoManager.h"

void UndoManager::registerUndo(std::function<void()> handler)
{
    QList<Step>* stack = &m_undo;
    if (m_mode == Mode::undoing) {
        stack = &m_redo;
    } else if (m_mode == Mode::idle) {
        m_redo.clear(); // a new change makes the undone steps unreachable
    }
    stack->append(Step{std::move(handler), QString()});
    trim(*stack);
    m_lastRegistered = stack;
    emit changed();
}

void UndoManager::setActionName(const QString& name)
{
    if (!m_lastRegistered || m_lastRegistered->isEmpty())
        return;
    m_lastRegistered->last().name = name;
    emit changed();
}

void UndoManager::undo()
{
    perform(m_undo, Mode::undoing);
}

void UndoManager::redo()
{
    perform(m_redo, Mode::redoing);
}

void UndoManager::perform(QList<Step>& from, Mode mode)
{
    if (m_mode != Mode::idle || from.isEmpty())
        return;
    // Taken off before it runs, so a handler that changes the stacks cannot destroy itself.
    Step step = from.takeLast();
    // Otherwise a handler that names without registering would rename an older step.
    m_lastRegistered = nullptr;
    m_mode = mode;
    step.handler();
    m_mode = Mode::idle;
    emit changed();
}

void UndoManager::setLevelsOfUndo(int levels)
{
    m_levels = qMax(0, levels);
    trim(m_undo);
    trim(m_redo);
    emit changed();
}

void UndoManager::capLevelsOfUndo(int cap)
{
    if (m_levels == 0 || m_levels > cap)
        setLevelsOfUndo(cap);
}

void UndoManager::removeAllActions()
{
    m_undo.clear();
    m_redo.clear();
    m_lastRegistered = nullptr;
    emit changed();
}

void UndoManager::trim(QList<Step>& stack) const
{
    // With a limit of 3 and 5 steps, the first 2 go.
    if (m_levels > 0 && stack.size() > m_levels)
        stack.remove(0, stack.size() - m_levels);
}
