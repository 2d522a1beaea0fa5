/*
 * Returns the key sequences of commands and turns keys into text for display. Letter, digit and
 * comma keys carry Ctrl, and Shift tells some pairs apart: Ctrl+R is organize(), Shift+Ctrl+R
 * sortNewBookmarks(). click() gets its modifier's name through text(), so both spell modifiers
 * alike.
 */
#include "ui/app/CommandKeys.h"

namespace CommandKeys {

// Command is Ctrl and Option is Alt (Qt maps them back on a Mac).
QKeySequence asGrid()
{
    return QKeySequence(Qt::CTRL | Qt::Key_1);
}
QKeySequence asList()
{
    return QKeySequence(Qt::CTRL | Qt::Key_2);
}
QKeySequence cut()
{
    return QKeySequence(Qt::CTRL | Qt::Key_X);
}
QKeySequence copy()
{
    return QKeySequence(Qt::CTRL | Qt::Key_C);
}
QKeySequence paste()
{
    return QKeySequence(Qt::CTRL | Qt::Key_V);
}
QKeySequence deleteSelection()
{
    return QKeySequence(Qt::Key_Delete);
}
QKeySequence selectAll()
{
    return QKeySequence(Qt::CTRL | Qt::Key_A);
}
QKeySequence find()
{
    return QKeySequence(Qt::CTRL | Qt::Key_F);
}
QKeySequence settings()
{
    return QKeySequence(Qt::CTRL | Qt::Key_Comma);
}
QKeySequence importFromBrowsers()
{
    return QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_I);
}
QKeySequence addLinkFromClipboard()
{
    return QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_V);
}
QKeySequence importFile()
{
    return QKeySequence(Qt::CTRL | Qt::Key_O);
}
QKeySequence exportBookmarks()
{
    return QKeySequence(Qt::CTRL | Qt::Key_E);
}
QKeySequence organize()
{
    return QKeySequence(Qt::CTRL | Qt::Key_R);
}
QKeySequence sortNewBookmarks()
{
    return QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_R);
}
QKeySequence newCategory()
{
    return QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_N);
}
QKeySequence tags()
{
    return QKeySequence(Qt::CTRL | Qt::Key_T);
}
QKeySequence insights()
{
    return QKeySequence(Qt::CTRL | Qt::Key_I);
}
QKeySequence quickOpen()
{
    return QKeySequence(Qt::CTRL | Qt::Key_K);
}
QKeySequence globalHotKey()
{
    return QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_B);
}
QKeySequence openBookmark()
{
    // Return is the main key; the keypad's Enter is Qt::Key_Enter, which this sequence does not
    // match.
    return QKeySequence(Qt::Key_Return);
}
QKeySequence toggleStar()
{
    return QKeySequence(Qt::Key_Space);
}
QKeySequence deleteBookmark()
{
    return QKeySequence(Qt::Key_Backspace);
}

QString text(const QKeySequence& keys)
{
    return keys.toString(QKeySequence::NativeText);
}

// Qt::ControlModifier gives "Ctrl+A", which loses its A and, ending in a plus, becomes
// "Ctrl+click". On a Mac it gives "⌘A", which leaves "⌘" and takes a hyphen: "⌘-click".
QString click(Qt::KeyboardModifier modifier)
{
    // The modifier's own text: the sequence with a letter, less the letter ("Ctrl+", "⌘").
    QString prefix = text(QKeySequence(QKeyCombination(modifier, Qt::Key_A)));
    // One character comes off, so the key above must be one whose name is a single letter.
    prefix.chop(1);
    return prefix + (prefix.endsWith(u'+') ? QStringLiteral("click") : QStringLiteral("-click"));
}

} // namespace CommandKeys
