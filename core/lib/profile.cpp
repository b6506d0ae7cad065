#include "core/lib/profile.h"

#include <QFile>
#include <QSaveFile>
#include <QList>

#include <unistd.h>

#include "core/lib/filehelpers.h"
#include "platform/base/cp1252.h"

namespace vlt {

namespace {

// The file's lines without their line ends; remembers whether the file used CR LF.
struct ProfileLines
{
    QList<QByteArray> lines;
    bool crlf = true;
    bool endsWithBreak = true;
};

ProfileLines SplitLines(const QByteArray &data)
{
    ProfileLines out;
    if (data.isEmpty())
        return out;
    out.crlf = data.contains("\r\n") || !data.contains('\n');
    out.endsWithBreak = data.endsWith('\n');
    out.lines = data.split('\n');
    if (out.endsWithBreak)
        out.lines.removeLast();
    for (QByteArray &l : out.lines)
        if (l.endsWith('\r'))
            l.chop(1);
    return out;
}

// "[Name]" gives Name; anything else is no section line.
bool SectionName(const QString &line, QString *name)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return false;
    const qsizetype end = t.indexOf(QLatin1Char(']'));
    if (end < 0)
        return false;
    *name = t.mid(1, end - 1).trimmed();
    return true;
}

bool KeyValue(const QString &line, QString *key, QString *value)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    *key = line.left(eq).trimmed();
    QString v = line.mid(eq + 1).trimmed();
    if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\''))
        && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    *value = v;
    return true;
}

bool SameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Where section and key sit in the file: index of the section line and of
// the key's line (-1 when missing), and the line after the section's last entry.
struct Place
{
    qsizetype section = -1;
    qsizetype key = -1;
    qsizetype insertAt = -1;
    QString keyAsWritten;
    QString value;
};

Place Find(const QList<QByteArray> &lines, const QString &section, const QString &key)
{
    Place p;
    bool inSection = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = DecodeAnsi(lines[i]);
        QString name;
        if (SectionName(line, &name)) {
            if (inSection)
                break;              // the first section of that name is the one
            if (SameName(name, section)) {
                inSection = true;
                p.section = i;
                p.insertAt = i + 1;
            }
            continue;
        }
        if (!inSection)
            continue;
        if (!line.trimmed().isEmpty())
            p.insertAt = i + 1;
        QString k, v;
        if (KeyValue(line, &k, &v) && SameName(k, key)) {
            p.key = i;
            p.keyAsWritten = k;
            p.value = v;
            break;
        }
    }
    return p;
}

// The ANSI code page keeps the file readable by the old tools; a character
// that the code page lacks would become "?", so such a line goes in UTF-8.
QByteArray EncodeLine(const QString &line)
{
    const QByteArray ansi = EncodeAnsi(line);
    return DecodeAnsi(ansi) == line ? ansi : line.toUtf8();
}

bool UsableName(const QString &name, bool isSection)
{
    if (name.trimmed().isEmpty() || name.contains(QLatin1Char('\n')) || name.contains(QLatin1Char('\r')))
        return false;
    return isSection ? !name.contains(QLatin1Char(']')) : !name.contains(QLatin1Char('='));
}

} // namespace

QString ReadProfileString(const QString &path, const QString &section, const QString &key,
                          const QString &defaultValue)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return defaultValue;
    const Place p = Find(SplitLines(f.readAll()).lines, section, key);
    return p.key >= 0 ? p.value : defaultValue;
}

bool WriteProfileString(const QString &path, const QString &section, const QString &key,
                        const QString &value)
{
    if (!UsableName(section, true) || !UsableName(key, false)
        || value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')))
        return false;

    QByteArray data;
    QFile in(path);
    if (in.exists()) {
        if (!in.open(QIODevice::ReadOnly))
            return false;
        data = in.readAll();
        in.close();
    }
    ProfileLines file = SplitLines(data);
    const Place p = Find(file.lines, section, key.trimmed());
    if (p.key >= 0) {
        // The key keeps its spelling in the file; only the value changes.
        file.lines[p.key] = EncodeLine(p.keyAsWritten + QLatin1Char('=') + value);
    } else {
        const QByteArray entry = EncodeLine(key.trimmed() + QLatin1Char('=') + value);
        if (p.section >= 0) {
            file.lines.insert(p.insertAt, entry);
        } else {
            file.lines.append(EncodeLine(QLatin1Char('[') + section.trimmed() + QLatin1Char(']')));
            file.lines.append(entry);
        }
    }

    const QByteArray eol = file.crlf ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
    QByteArray out = file.lines.join(eol);
    out += eol;
    // A file this user may not write is not replaced, though the folder
    // would let it put a new one in its place.
    if (in.exists() && ::access(QFile::encodeName(path).constData(), W_OK) != 0)
        return false;
    QSaveFile save(path);
    if (!save.open(QIODevice::WriteOnly))
        return false;
    // The settings file in a shared folder stays the group's.
    if (!KeepOwnership(save.handle(), path)) {
        save.cancelWriting();
        qWarning("The settings file %s is not written: its group and permissions can't be kept.",
                 qUtf8Printable(path));
        return false;
    }
    if (save.write(out) != out.size())
        return false;
    return save.commit();
}

} // namespace vlt
