/*
 * Holds the settings as one JSON object in memory, read once in the constructor. The getters look
 * only at that object; each setter changes it and then writes the whole of it to the file. An
 * empty path means there is no file at all. A file that cannot be read as an object is moved
 * aside, and if that fails, saving is switched off for this instance.
 */
#include "platform/core/Settings.h"

#include "models/Dates.h"
#include "platform/core/Clock.h"
#include "platform/core/FileSystem.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>

#include <cmath>

Settings::Settings(QString filePath, std::shared_ptr<Clock> clock) : m_path(std::move(filePath))
{
    if (m_path.isEmpty())
        return;
    const QFileInfo file(m_path);
    FileSystem::tightenPrivateFolder(file.absolutePath(),
                                     {file.fileName(), unreadablePrefix + QStringLiteral("-*.json")});
    FileSystem::removeStaleWrites(file.absolutePath(), {file.fileName()});
    // A missing file is not an error: the settings start empty and nothing is set aside.
    if (!FileSystem::exists(m_path))
        return;
    // Capped: a file of hundreds of megabytes would take twice that in memory as a JSON document.
    if (const FileSystem::ReadResult read = FileSystem::readFile(m_path, largestFile); read.ok()) {
        const QJsonDocument document = QJsonDocument::fromJson(read.bytes);
        // Valid JSON with an array at its root counts as unreadable too, and so does an empty
        // file.
        if (document.isObject()) {
            m_values = document.object();
            return;
        }
    }
    // Unreadable: keep it where the person can find it, never write over it.
    m_unreadable = true;
    const QDateTime now = (clock ? clock : Clock::system())->now();
    const QString keptAt = file.absolutePath() + u'/' + unreadablePrefix + u'-' + Dates::fileStamp(now) +
                           QStringLiteral(".json");
    // Once moved, the old name is free for new settings. Otherwise the file still stands there,
    // and write() must refuse or it would replace it.
    if (file.isFile() && FileSystem::moveNoReplace(m_path, keptAt))
        m_setAside = keptAt;
    else
        m_writable = false;
}

QString Settings::defaultFilePath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (folder.isEmpty())
        folder = QDir::homePath() + QStringLiteral("/.config");
    return folder + QStringLiteral("/Tidewell/settings.json");
}

std::shared_ptr<Settings> Settings::standard()
{
    return std::make_shared<Settings>(defaultFilePath());
}

std::shared_ptr<Settings> Settings::inMemory()
{
    return std::make_shared<Settings>(QString());
}

std::optional<QString> Settings::string(const QString& key) const
{
    const QJsonValue value = m_values.value(key);
    // A missing key and a value of another type give the same answer; the caller cannot tell them
    // apart.
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<bool> Settings::boolean(const QString& key) const
{
    const QJsonValue value = m_values.value(key);
    if (!value.isBool())
        return std::nullopt;
    return value.toBool();
}

std::optional<qint64> Settings::integer(const QString& key) const
{
    const QJsonValue value = m_values.value(key);
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // Accepts whole numbers only: 3.0 gives 3, 2.5 gives nothing. Beyond the bound, 2 to the power
    // 53, a double skips some whole numbers, so the value may not be the one written.
    if (number != std::floor(number) || std::abs(number) > 9007199254740992.0)
        return std::nullopt;
    return static_cast<qint64>(number);
}

bool Settings::setInteger(const QString& key, qint64 value)
{
    // The value in memory changes even when write() fails, so false means "not saved", not "not
    // set".
    m_values.insert(key, value);
    return write();
}

bool Settings::setString(const QString& key, const QString& value)
{
    m_values.insert(key, value);
    return write();
}

bool Settings::setBoolean(const QString& key, bool value)
{
    m_values.insert(key, value);
    return write();
}

bool Settings::remove(const QString& key)
{
    m_values.remove(key);
    return write();
}

bool Settings::write() const
{
    // Without a file there is nothing to save, so the setters report success.
    if (m_path.isEmpty())
        return true;
    if (!m_writable)
        return false;
    FileSystem::createPrivateFolder(QFileInfo(m_path).absolutePath());
    return FileSystem::writeAtomically(m_path, QJsonDocument(m_values).toJson(QJsonDocument::Indented));
}
