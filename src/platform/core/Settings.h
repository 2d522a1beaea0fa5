#pragma once

#include <QJsonObject>
#include <QString>

#include <memory>
#include <optional>

class Clock;

// The user's preferences, kept as a JSON object in one file. Values keep their JSON type, so a
// Boolean reads back as a Boolean and a text as a text (Qt's INI format turns every Boolean into
// text, and some keys treat "not a Boolean" differently from false). Main thread only.
class Settings {
public:
    static inline const QString unreadablePrefix = QStringLiteral("settings-unreadable");
    // No real settings file comes near this size; a larger one is unreadable and never read into memory.
    static constexpr qint64 largestFile = qint64(16) << 20;

    // Reads the file once; a missing file gives no values. An empty path keeps the values in memory
    // only. A file that cannot be read as a JSON object is moved aside beside it, as
    // "settings-unreadable-<stamp>.json" (the time from `clock`), so that nothing overwrites it, and
    // the settings start from the defaults. When it cannot be moved, nothing is written over it:
    // changes are kept in memory only.
    explicit Settings(QString filePath, std::shared_ptr<Clock> clock = {});

    // ~/.config/Tidewell/settings.json (the platform's configuration folder).
    static QString defaultFilePath();
    static std::shared_ptr<Settings> standard();
    static std::shared_ptr<Settings> inMemory();

    const QString& filePath() const { return m_path; }
    // Where an unreadable file was moved at creation; empty when the file was read or missing.
    const QString& setAsidePath() const { return m_setAside; }
    // The file was unreadable at creation (whether or not it could be moved aside).
    bool startedFromDefaults() const { return m_unreadable; }

    bool contains(const QString& key) const { return m_values.contains(key); }
    // The stored value when it is a JSON text; none when missing or of another type.
    std::optional<QString> string(const QString& key) const;
    // The stored value when it is a JSON Boolean; none when missing or of another type.
    std::optional<bool> boolean(const QString& key) const;
    // The stored value when it is a JSON number with an integral value; none otherwise. JSON
    // numbers hold integers exactly up to 2^53 in magnitude.
    std::optional<qint64> integer(const QString& key) const;

    // Each change is written to the file at once, atomically. Returns false when the file could not
    // be written; the value is kept in memory either way.
    bool setString(const QString& key, const QString& value);
    bool setBoolean(const QString& key, bool value);
    bool setInteger(const QString& key, qint64 value);
    bool remove(const QString& key);

private:
    bool write() const;

    QString m_path;
    QJsonObject m_values;
    QString m_setAside;
    bool m_unreadable = false;
    bool m_writable = true;
};
