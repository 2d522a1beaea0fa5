#include "platform/core/UndoManager.h"

#include <gtest/gtest.h>

namespace {

// A value whose every change registers the step that reverses it, as the library store does.
struct Counter {
    UndoManager& manager;
    int value = 0;

    void set(int newValue, const QString& name)
    {
        const int old = value;
        value = newValue;
        manager.registerUndo([this, old, name] { set(old, name); });
        manager.setActionName(name);
    }
};

} // namespace

TEST(UndoManager, StepsRegisteredWhileUndoingBecomeRedoStepsAndBack)
{
    UndoManager manager;
    Counter counter{manager};
    counter.set(1, "One");
    counter.set(2, "Two");
    EXPECT_EQ(manager.undoActionName(), "Two");

    manager.undo();
    EXPECT_EQ(counter.value, 1);
    EXPECT_EQ(manager.undoCount(), 1);
    EXPECT_EQ(manager.redoActionName(), "Two");
    manager.undo();
    EXPECT_EQ(counter.value, 0);
    EXPECT_EQ(manager.redoCount(), 2);

    manager.redo(); // registered while redoing: back on the undo stack, redo stack kept
    EXPECT_EQ(counter.value, 1);
    EXPECT_EQ(manager.undoActionName(), "One");
    EXPECT_EQ(manager.redoActionName(), "Two");

    counter.set(5, "Five"); // a new change drops what was undone
    EXPECT_FALSE(manager.canRedo());
    EXPECT_EQ(manager.undoCount(), 2);
}

TEST(UndoManager, TheLevelLimitDropsTheOldestSteps)
{
    UndoManager manager;
    Counter counter{manager};
    for (int i = 1; i <= 5; ++i)
        counter.set(i, QString::number(i));
    manager.setLevelsOfUndo(3);
    EXPECT_EQ(manager.undoCount(), 3);
    counter.set(6, "6");
    EXPECT_EQ(manager.undoCount(), 3);
    while (manager.canUndo())
        manager.undo();
    EXPECT_EQ(counter.value, 3); // steps before the last three are gone

    manager.removeAllActions();
    EXPECT_FALSE(manager.canUndo());
    EXPECT_FALSE(manager.canRedo());
}

TEST(UndoManager, AWindowCapsTheLevels)
{
    struct Case {
        int levels;
        int capped;
    };
    for (const Case& c : {Case{0, 50}, Case{80, 50}, Case{50, 50}, Case{20, 20}}) {
        UndoManager manager;
        manager.setLevelsOfUndo(c.levels);
        manager.capLevelsOfUndo(50);
        EXPECT_EQ(manager.levelsOfUndo(), c.capped) << c.levels;
    }
}

TEST(UndoManager, ANameNamesOnlyTheStepJustRegistered)
{
    UndoManager manager;
    manager.registerUndo([] {});
    manager.setActionName("First");
    manager.registerUndo([] {});
    EXPECT_EQ(manager.undoActionName(), QString());
    manager.setActionName("Second");
    manager.undo(); // registers nothing
    EXPECT_EQ(manager.undoActionName(), "First");
    manager.setActionName("Renamed?"); // no step was just registered
    EXPECT_EQ(manager.undoActionName(), "First");
}
