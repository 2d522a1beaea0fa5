#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// One application's desktop entry (the freedesktop.org desktop entry format): the program it
// starts and how addresses are handed to it. Starting it never goes through a shell: the Exec
// line is split into an argument list here and each address becomes one whole argument, so an
// address can never turn into a command.
class DesktopEntry {
public:
    // The entry in that file; none when it describes no application that can be started: not
    // readable, no "[Desktop Entry]" group, another Type, Hidden, no or malformed Exec line, or a
    // program (or TryExec) that is not installed.
    static std::optional<DesktopEntry> read(const QString& path);
    // The same from the file's contents; the program is looked up as read() does.
    static std::optional<DesktopEntry> parse(const QByteArray& contents, const QString& path);

    const QString& path() const { return m_path; }
    // The program to start, as found on the system (absolute).
    const QString& program() const { return m_program; }
    // The arguments after the program, unquoted, with their field codes ("%u", "%U", …) in place.
    const QStringList& arguments() const { return m_arguments; }

    // What starting the application with these addresses runs: one argument list per start
    // (several when the entry takes one address at a time), each without the program.
    QList<QStringList> argumentLists(const QList<QUrl>& urls) const;
    // Starts the program detached, once per argument list. False when a start failed.
    bool launch(const QList<QUrl>& urls) const;

    // The Exec value split into arguments by the format's quoting rules; none when a
    // quote is left open or nothing is left.
    static std::optional<QStringList> splitExec(const QString& exec);
    // The Exec value, as written in the file, that starts exactly `arguments`: an argument with a
    // reserved character is quoted, literal percent signs are doubled, and the result is escaped
    // as a string value (so a backslash in a quoted argument takes four).
    static QString execValue(const QStringList& arguments);
    // The keys of the "[Desktop Entry]" group, unescaped; none when the contents have no such group.
    static std::optional<QHash<QString, QString>> keys(const QByteArray& contents);

private:
    QString m_path;
    QString m_program;
    QStringList m_arguments;
    QString m_name;
    QString m_icon;
    QString m_workingDirectory;
};
