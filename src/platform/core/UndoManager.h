#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

// The undo and redo history of one window. A step is a handler that, when performed, undoes (or
// redoes) a change and registers the step that reverses it again:
// - a registration made while undoing goes to the redo stack, one made while redoing to the undo
//   stack, and any other one to the undo stack, clearing the redo stack;
// - setActionName() names the step registered last;
// - the level limit drops the oldest steps; removeAllActions() clears both stacks.
// Steps are never grouped: every registration is one step. QUndoStack runs a command when it is
// pushed, which does not fit handlers that register their own reverse. Main thread only.
class UndoManager : public QObject {
    Q_OBJECT
public:
    explicit UndoManager(QObject* parent = nullptr) : QObject(parent) {}

    void registerUndo(std::function<void()> handler);
    void setActionName(const QString& name);

    bool canUndo() const { return !m_undo.isEmpty(); }
    bool canRedo() const { return !m_redo.isEmpty(); }
    QString undoActionName() const { return m_undo.isEmpty() ? QString() : m_undo.last().name; }
    QString redoActionName() const { return m_redo.isEmpty() ? QString() : m_redo.last().name; }
    qsizetype undoCount() const { return m_undo.size(); }
    qsizetype redoCount() const { return m_redo.size(); }

    // Performs the newest step of the stack; does nothing when it is empty or a step is running.
    void undo();
    void redo();
    bool isUndoing() const { return m_mode == Mode::undoing; }
    bool isRedoing() const { return m_mode == Mode::redoing; }

    // 0 means no limit.
    int levelsOfUndo() const { return m_levels; }
    void setLevelsOfUndo(int levels);
    // A window keeps at most `cap` levels: no limit or a larger one becomes `cap`, a smaller stays.
    void capLevelsOfUndo(int cap);

    void removeAllActions();

signals:
    // Any change of the stacks or their names, for the Edit menu.
    void changed();

private:
    struct Step {
        std::function<void()> handler;
        QString name;
    };
    enum class Mode { idle, undoing, redoing };

    void perform(QList<Step>& from, Mode mode);
    void trim(QList<Step>& stack) const;

    QList<Step> m_undo;
    QList<Step> m_redo;
    QList<Step>* m_lastRegistered = nullptr;
    Mode m_mode = Mode::idle;
    int m_levels = 0;
};
