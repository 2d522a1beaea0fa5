#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Starting Tidewell when the person logs in: an autostart desktop entry (the freedesktop.org
// autostart rules), ~/.config/autostart/tidewell.desktop. It is on while that file exists and is
// not marked Hidden. The file is written atomically; its Exec line names the running program by
// its absolute path, quoted by the desktop entry rules.
class LoginItem {
public:
    static inline const QString fileName = QStringLiteral("tidewell.desktop");

    // `folder`: the autostart folder; `program`: the absolute path of the program to start.
    LoginItem(QString folder, QString program);
    // $XDG_CONFIG_HOME/autostart (~/.config/autostart) and the running program.
    static LoginItem standard();
    static QString standardFolder();

    QString filePath() const;
    bool isEnabled() const;
    // Writes or removes the entry. None when that worked; otherwise the system's description of
    // what failed.
    std::optional<QString> setEnabled(bool enabled) const;

    // The entry that starts `program`.
    static QByteArray entry(const QString& program);

private:
    QString m_folder;
    QString m_program;
};
