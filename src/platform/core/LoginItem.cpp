/*
 * Turns start at login on and off through one desktop entry, with no state kept beyond two paths:
 * isEnabled() reads the file afresh each time, and setEnabled() removes or replaces it whole. Exec
 * isn't compared with the program path, so an entry naming another path still counts as on.
 */
#include "platform/core/LoginItem.h"

#include "platform/core/DesktopEntry.h"
#include "platform/core/FileSystem.h"

#include <QCoreApplication>
#include <QDir>

#include <utility>

LoginItem::LoginItem(QString folder, QString program)
    : m_folder(std::move(folder)), m_program(std::move(program))
{
}

QString LoginItem::standardFolder()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // Unset, empty and relative values all fall back: "conf" gives ~/.config/autostart.
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(config + QStringLiteral("/autostart"));
}

LoginItem LoginItem::standard()
{
    // Needs the QCoreApplication to exist already, as the path comes from it.
    return LoginItem(standardFolder(), QCoreApplication::applicationFilePath());
}

QString LoginItem::filePath() const
{
    return m_folder + u'/' + fileName;
}

bool LoginItem::isEnabled() const
{
    const std::optional<QByteArray> contents = FileSystem::readAll(filePath());
    if (!contents)
        return false;
    const auto keys = DesktopEntry::keys(*contents);
    // An entry without a Hidden key counts as on; unreadable keys count as off.
    return keys && keys->value(QStringLiteral("Hidden")) != u"true";
}

std::optional<QString> LoginItem::setEnabled(bool enabled) const
{
    QString error;
    if (!enabled) {
        if (!FileSystem::removeFile(filePath(), &error))
            return error;
        return std::nullopt;
    }
    if (!FileSystem::createFolder(m_folder, &error))
        return error;
    // The new entry has no Hidden line, so this also switches on one that was marked Hidden.
    if (!FileSystem::writeAtomically(filePath(), entry(m_program), &error))
        return error;
    return std::nullopt;
}

QByteArray LoginItem::entry(const QString& program)
{
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Tidewell\n"
           "Exec=" +
           DesktopEntry::execValue({program}).toUtf8() +
           "\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}
