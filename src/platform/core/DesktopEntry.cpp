/*
 * Reads desktop entry files and starts the programs they describe. A file passes through two
 * layers of decoding: mainGroup() undoes the string escapes of each value, then splitExec()
 * applies the quoting rules to the Exec value; execValue() writes the same layers in the opposite
 * order. parse() accepts an entry only if its program can be found, and keeps the arguments with
 * their field codes unexpanded. argumentLists() fills those codes in for given addresses, and
 * launch() starts one process for each resulting list.
 */
#include "platform/core/DesktopEntry.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <utility>

namespace {

// Desktop entries are a few kilobytes; anything far larger is not one.
constexpr qint64 maximumEntrySize = 1 << 20;

// The string escapes of a desktop entry value (\s, \n, \t, \r, \\).
QString unescapeValue(QStringView value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // A backslash that ends the value has nothing to escape and is kept as it is.
        if (c != u'\\' || i + 1 == value.size()) {
            out.append(c);
            continue;
        }
        const QChar next = value[++i];
        switch (next.unicode()) {
        case u's':
            out.append(u' ');
            break;
        case u'n':
            out.append(u'\n');
            break;
        case u't':
            out.append(u'\t');
            break;
        case u'r':
            out.append(u'\r');
            break;
        case u'\\':
            out.append(u'\\');
            break;
        default: // not an escape: kept as written, for the Exec quoting rules
            out.append(u'\\');
            out.append(next);
        }
    }
    return out;
}

// The keys of the "[Desktop Entry]" group; none when the group is missing. Localised keys
// ("Name[de]") are left out: none of the keys read here needs them.
std::optional<QHash<QString, QString>> mainGroup(const QString& text)
{
    QHash<QString, QString> keys;
    bool inGroup = false;
    bool seen = false;
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            // Any other group header ends the group, so keys of later groups, such as an action's
            // own Exec, don't mix with the main ones.
            inGroup = line == u"[Desktop Entry]";
            seen = seen || inGroup;
            continue;
        }
        if (!inGroup)
            continue;
        const qsizetype equals = line.indexOf(u'=');
        // Skips lines without "=" and lines with nothing before it.
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed().toString();
        if (key.contains(u'[') || keys.contains(key)) // the first of repeated keys counts
            continue;
        // Trimming comes before unescaping, so a space written as \s at either end of the value
        // survives.
        keys.insert(key, unescapeValue(line.mid(equals + 1).trimmed()));
    }
    if (!seen)
        return std::nullopt;
    return keys;
}

// The program as found on the system: an absolute path that is executable, or a name found in
// the search path.
std::optional<QString> findProgram(const QString& program)
{
    if (program.isEmpty())
        return std::nullopt;
    // A program containing a slash is never looked up in the search path; a relative one such as
    // bin/app is refused.
    if (program.contains(u'/')) {
        const QFileInfo info(program);
        if (info.isAbsolute() && info.isFile() && info.isExecutable())
            return info.absoluteFilePath();
        return std::nullopt;
    }
    const QString found = QStandardPaths::findExecutable(program);
    if (found.isEmpty())
        return std::nullopt;
    return found;
}

QString addressText(const QUrl& url)
{
    return QString::fromLatin1(url.toEncoded()); // ASCII only: no spaces, nothing a program splits
}

bool isSingleAddressCode(QChar code)
{
    return code == u'u' || code == u'f';
}

bool isListCode(QChar code)
{
    return code == u'U' || code == u'F';
}

} // namespace

std::optional<QStringList> DesktopEntry::splitExec(const QString& exec)
{
    QStringList arguments;
    QString current;
    // Tracked apart from the text in `current`, because a quoted empty string "" is an argument
    // although it adds no characters.
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == u'"') {
                // Inside quotes a backslash disappears only before a double quote, backtick,
                // dollar sign or backslash; before anything else it stays. Outside quotes it is an
                // ordinary character.
                quoted = false;
            } else if (c == u'\\' && i + 1 < exec.size() && QStringView(u"\"`$\\").contains(exec[i + 1])) {
                current.append(exec[++i]);
            } else {
                current.append(c);
            }
        } else if (c == u' ' || c == u'\t' || c == u'\n') {
            if (inArgument)
                arguments.append(std::exchange(current, QString()));
            inArgument = false;
        } else if (c == u'"') {
            quoted = true;
            inArgument = true;
        } else {
            current.append(c);
            inArgument = true;
        }
    }
    // An unclosed quote makes the whole value unusable, rather than giving a guessed last
    // argument.
    if (quoted)
        return std::nullopt;
    if (inArgument)
        arguments.append(current);
    if (arguments.isEmpty())
        return std::nullopt;
    return arguments;
}

// Builds an Exec value that reads back as exactly these arguments. The argument a$b is first
// quoted as "a\$b", then the backslash is doubled for the string layer, giving "a\\$b" in the
// file. Percent signs are doubled too, so 50% becomes 50%% and %u stays literal text instead of
// acting as a field code.
QString DesktopEntry::execValue(const QStringList& arguments)
{
    static const QStringView reserved = u" \t\n\"'\\><~|&;$*?#()`";
    QStringList words;
    for (const QString& argument : arguments) {
        QString word = argument;
        word.replace(u'%', QStringLiteral("%%"));
        // An empty argument needs the quotes as well, or it would vanish between the separating
        // spaces.
        const bool quote = word.isEmpty() || std::any_of(word.cbegin(), word.cend(),
                                                         [](QChar c) { return reserved.contains(c); });
        if (quote) {
            QString quoted = QStringLiteral("\"");
            for (const QChar c : std::as_const(word)) {
                if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                    quoted.append(u'\\');
                quoted.append(c);
            }
            word = quoted + u'"';
        }
        words.append(word);
    }
    // The string escapes apply before the quoting rules when the value is read.
    QString value;
    for (const QChar c : words.join(u' ')) {
        switch (c.unicode()) {
        case u'\\':
            value.append(QStringLiteral("\\\\"));
            break;
        case u'\n':
            value.append(QStringLiteral("\\n"));
            break;
        case u'\t':
            value.append(QStringLiteral("\\t"));
            break;
        case u'\r':
            value.append(QStringLiteral("\\r"));
            break;
        default:
            value.append(c);
        }
    }
    return value;
}

std::optional<QHash<QString, QString>> DesktopEntry::keys(const QByteArray& contents)
{
    return mainGroup(QString::fromUtf8(contents));
}

std::optional<DesktopEntry> DesktopEntry::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maximumEntrySize)
        return std::nullopt;
    // The read is bounded too, in case the file grows after its size was checked.
    return parse(file.read(maximumEntrySize), path);
}

std::optional<DesktopEntry> DesktopEntry::parse(const QByteArray& contents, const QString& path)
{
    const std::optional<QHash<QString, QString>> keys = mainGroup(QString::fromUtf8(contents));
    if (!keys)
        return std::nullopt;
    const QString type = keys->value(QStringLiteral("Type"));
    // A missing Type is accepted; only a different one rules the entry out.
    if (!type.isEmpty() && type != u"Application")
        return std::nullopt;
    if (keys->value(QStringLiteral("Hidden")) == u"true") // the entry was deleted
        return std::nullopt;
    const QString tryExec = keys->value(QStringLiteral("TryExec"));
    if (!tryExec.isEmpty() && !findProgram(tryExec))
        return std::nullopt;
    std::optional<QStringList> exec = splitExec(keys->value(QStringLiteral("Exec")));
    if (!exec)
        return std::nullopt;
    // takeFirst() removes the program from the list, so what is left in `exec` is the arguments
    // alone. parse() relies on this when it fills m_arguments below.
    const std::optional<QString> program = findProgram(exec->takeFirst());
    if (!program)
        return std::nullopt;

    DesktopEntry entry;
    entry.m_path = path;
    entry.m_program = *program;
    entry.m_arguments = *exec;
    entry.m_name = keys->value(QStringLiteral("Name"));
    entry.m_icon = keys->value(QStringLiteral("Icon"));
    entry.m_workingDirectory = keys->value(QStringLiteral("Path"));
    return entry;
}

// Gives one argument list per process to start. For the arguments --new-window %U and two
// addresses it is a single list of three; with %u instead, it is two lists of two. Without
// addresses, an entry started per address gives no list, and any other entry gives one.
QList<QStringList> DesktopEntry::argumentLists(const QList<QUrl>& urls) const
{
    QStringList addresses;
    for (const QUrl& url : urls)
        addresses.append(addressText(url));

    // An entry that takes one address at a time (%u or %f anywhere) is started once per address.
    bool perAddress = false;
    bool takesList = false;
    for (const QString& argument : m_arguments) {
        if (argument.size() == 2 && argument[0] == u'%' && isListCode(argument[1])) {
            takesList = true;
            continue;
        }
        for (qsizetype i = 0; i + 1 < argument.size(); ++i) {
            if (argument[i] != u'%')
                continue;
            // A list code inside a longer argument, as in --open=%U, can't spread over several
            // arguments, so it counts as taking one address at a time.
            perAddress = perAddress || isSingleAddressCode(argument[i + 1]) || isListCode(argument[i + 1]);
            // Steps over the code just examined, so that %%u is read as a literal percent sign
            // followed by u, not as %u.
            ++i;
        }
    }

    const auto expand = [this](const QStringList& given) {
        QStringList out;
        for (const QString& argument : m_arguments) {
            if (argument.size() == 2 && argument[0] == u'%') {
                const QChar code = argument[1];
                if (isListCode(code)) {
                    // Each address becomes an argument of its own. When the entry is started per
                    // address, `given` holds just one.
                    out.append(given);
                    continue;
                }
                // The icon code becomes two arguments, or none when the entry names no icon.
                if (code == u'i') {
                    if (!m_icon.isEmpty())
                        out << QStringLiteral("--icon") << m_icon;
                    continue;
                }
                if (QStringView(u"dDnNvm").contains(code))
                    continue; // deprecated: removed with its argument
            }
            QString expanded;
            // Codes within a longer argument are replaced in place, and a percent sign at the very
            // end is kept.
            for (qsizetype i = 0; i < argument.size(); ++i) {
                if (argument[i] != u'%' || i + 1 == argument.size()) {
                    expanded.append(argument[i]);
                    continue;
                }
                const QChar code = argument[++i];
                if (code == u'%')
                    expanded.append(u'%');
                else if (isSingleAddressCode(code) || isListCode(code))
                    expanded.append(given.value(0));
                else if (code == u'c')
                    expanded.append(m_name);
                else if (code == u'k')
                    expanded.append(m_path);
                // deprecated and unknown codes are dropped
            }
            out.append(expanded);
        }
        return out;
    };

    QList<QStringList> lists;
    if (perAddress) {
        for (const QString& address : addresses)
            lists.append(expand({address}));
    } else if (takesList) {
        lists.append(expand(addresses));
    } else {
        lists.append(expand({}) + addresses); // an entry without a field code gets them at the end
    }
    return lists;
}

bool DesktopEntry::launch(const QList<QUrl>& urls) const
{
    bool started = true;
    // The start comes first in the condition, so one failure doesn't keep the remaining processes
    // from being started; the result is true only if none failed. The processes are detached and
    // their later exit is not reported here.
    for (const QStringList& arguments : argumentLists(urls))
        started = QProcess::startDetached(m_program, arguments, m_workingDirectory) && started;
    return started;
}
