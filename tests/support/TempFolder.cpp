/*
 * Writes, reads and lists files in a temporary folder, resolving each given name against it;
 * mode() instead takes a full path. Failing to create the folder or to write throws, so a test
 * stops there.
 */
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

#include <sys/stat.h>

TempFolder::TempFolder()
{
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
}

void TempFolder::write(const QString& name, const QByteArray& bytes) const
{
    QFile file(this->file(name));
    // A short write counts as a failure, just as a failed open does.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write test file");
}

QByteArray TempFolder::read(const QString& name) const
{
    QFile file(this->file(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool TempFolder::exists(const QString& name) const
{
    return QFile::exists(file(name));
}

QStringList TempFolder::entries() const
{
    return QDir(path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

unsigned TempFolder::mode(const QString& path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    // Drops the file type bits: 0100644 becomes 0644.
    return info.st_mode & 07777;
}
