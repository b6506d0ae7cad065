/*
 * Parses the Xfce icon position file into raw lines, the group of each line, groups merged by name
 * and the icon entries derived from them, and writes the file back. Each change edits or drops raw
 * lines and then parses the whole text again, so m_lines, m_lineGroup, m_groups and m_icons always
 * describe the same text, and no stored line index goes stale. An icon is readable only when its
 * header has nothing after the first "]", its name survives a UTF-8 round trip, and both row and
 * col parse to values from 0 to 32767.
 */
#include "tools/iconlayout/xfce/xfceiconfile.h"

#include <limits>

namespace layvault::xfce {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

QByteArray TrimBlanks(const QByteArray &s)
{
    // Both ends are trimmed, so "  row = 3 \r" becomes "row = 3"; dropping the "\r" lets files
    // with CRLF line ends parse the same way.
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && IsBlank(s.at(b)))
        ++b;
    while (e > b && IsBlank(s.at(e - 1)))
        --e;
    return s.mid(b, e - b);
}

// The desktop keeps row and col as 16-bit numbers; -1 means "not placed".
constexpr int kMaxCell = std::numeric_limits<qint16>::max();

} // namespace

bool IconFile::keyValue(const QByteArray &line, QByteArray &key, QByteArray &value)
{
    // The split is at the first "=", so "a=b=c" gives key "a" and value "b=c"; a line without "="
    // or with an empty key is not a key line.
    const qsizetype eq = line.indexOf('=');
    if (eq < 0)
        return false;
    key = TrimBlanks(line.left(eq));
    value = TrimBlanks(line.mid(eq + 1));
    return !key.isEmpty();
}

bool IconFile::parseInt(const QByteArray &value, int &out)
{
    bool ok = false;
    // Base 10 with the whole value required, so "12x" or an out-of-range number fails and out
    // stays as it was; "-1" parses and is rejected later by the range check.
    const int v = value.toInt(&ok, 10);
    if (!ok)
        return false;
    out = v;
    return true;
}

IconFile IconFile::parse(const QByteArray &data)
{
    IconFile file;
    // split leaves an empty piece after a final "\n"; dropping it turns "a\nb\n" into two lines,
    // not three, and serialize adds that newline back.
    file.m_lines = data.split('\n');
    if (data.endsWith('\n'))
        file.m_lines.removeLast();

    // A blank or comment line takes the group above it, and lines before the first header get -1.
    file.m_lineGroup.fill(-1, file.m_lines.size());
    int current = -1;
    for (int i = 0; i < file.m_lines.size(); ++i) {
        file.m_lineGroup[i] = current;
        const QByteArray line = TrimBlanks(file.m_lines.at(i));
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            const qsizetype close = line.indexOf(']');
            if (close < 0)
                continue;  // the desktop ignores a header without "]"
            // For "[a]b]", raw is "a" and whole is "a]b"; for "[a]x", both are "a" because the
            // line does not end in "]". Both headers mark the group truncated.
            const QByteArray raw = line.mid(1, close - 1);
            const QByteArray whole = line.endsWith(']') ? line.mid(1, line.size() - 2) : raw;
            QString name = QString::fromUtf8(raw);
            // Bytes that are not valid UTF-8 decode to replacement characters and do not encode
            // back, so the group counts as truncated and is never read or written.
            const bool lossy = name.toUtf8() != raw;
            const bool truncated = close + 1 < line.size() || lossy;
            current = -1;
            // A repeated header joins the earlier group of the same name; rowLine and colLine then
            // point at the last row and col lines in any of its parts.
            for (int g = 0; g < file.m_groups.size(); ++g) {
                if (file.m_groups.at(g).name == name) {
                    current = g;
                    break;
                }
            }
            if (current < 0) {
                Group group;
                group.name = name;
                group.headerLine = i;
                file.m_groups.append(group);
                current = int(file.m_groups.size()) - 1;
            }
            Group &group = file.m_groups[current];
            group.truncated = group.truncated || truncated;
            group.lastLine = i;
            if (!group.wholeNames.contains(whole))
                group.wholeNames.append(whole);
            file.m_lineGroup[i] = current;
            continue;
        }
        // Key lines before the first header belong to no group and are kept only as text.
        if (current < 0)
            continue;
        QByteArray key;
        QByteArray value;
        if (!keyValue(line, key, value))
            continue;
        Group &group = file.m_groups[current];
        group.lastLine = i;
        if (key == "row")
            group.rowLine = i;
        else if (key == "col")
            group.colLine = i;
    }
    file.rebuildIcons();
    return file;
}

void IconFile::rebuildIcons()
{
    m_icons.clear();
    m_hasVersionGroup = false;
    for (const Group &group : m_groups) {
        // The version group is no icon, but serialize needs to know it is there.
        if (group.name == QLatin1String(kVersionGroup)) {
            m_hasVersionGroup = true;
            continue;
        }
        IconEntry entry;
        entry.name = group.name;
        entry.wholeNames = group.wholeNames;
        QByteArray key;
        QByteArray value;
        // A missing or non-numeric value leaves entry.row at -1 and hasRow false, so the entry is
        // unreadable but still listed.
        const bool hasRow = group.rowLine >= 0 && keyValue(m_lines.at(group.rowLine), key, value)
            && parseInt(value, entry.row);
        const bool hasCol = group.colLine >= 0 && keyValue(m_lines.at(group.colLine), key, value)
            && parseInt(value, entry.col);
        // Example: row=5 with col=40000 is unreadable, since 40000 exceeds 32767.
        entry.readable = !group.truncated && isWritableName(group.name) && hasRow && hasCol
            && entry.row >= 0 && entry.row <= kMaxCell && entry.col >= 0 && entry.col <= kMaxCell;
        m_icons.append(entry);
    }
}

int IconFile::indexOf(const QString &name) const
{
    for (int i = 0; i < m_icons.size(); ++i) {
        if (m_icons.at(i).name == name)
            return i;
    }
    return -1;
}

bool IconFile::isWritableName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(kVersionGroup))
        return false;
    for (const QChar c : name) {
        if (c == u']' || c == u'\n' || c == u'\r' || c == u'\0')
            return false;
    }
    // The round trip refuses a name, such as one holding a lone surrogate, that UTF-8 cannot carry
    // unchanged.
    return QString::fromUtf8(name.toUtf8()) == name;
}

int IconFile::writableGroup(const QString &name) const
{
    if (!isWritableName(name))
        return -1;
    for (int i = 0; i < m_groups.size(); ++i) {
        if (m_groups.at(i).name == name)
            return m_groups.at(i).truncated ? -1 : i;
    }
    return -1;
}

template <class Drop>
IconFile IconFile::without(int g, Drop drop) const
{
    QList<QByteArray> lines;
    for (int i = 0; i < m_lines.size(); ++i) {
        // Lines of other groups are always kept, and drop sees each line of g trimmed; the joined
        // text ends in "\n", which parse removes again.
        if (m_lineGroup.at(i) != g || !drop(TrimBlanks(m_lines.at(i))))
            lines.append(m_lines.at(i));
    }
    return parse(lines.join('\n') + '\n');
}

bool IconFile::forgetPosition(const QString &name)
{
    const int g = writableGroup(name);
    if (g < 0)
        return false;
    // Every row and col line of the group goes (a repeated group may hold more).
    *this = without(g, [](const QByteArray &line) {
        QByteArray key;
        QByteArray value;
        return keyValue(line, key, value) && (key == "row" || key == "col");
    });
    return true;
}

bool IconFile::removeIcon(int index)
{
    if (index < 0 || index >= m_icons.size())
        return false;
    // Every icon comes from a group with the same name, so this loop always ends; no writable
    // check is made, so truncated groups can be removed too.
    int g = 0;
    while (m_groups.at(g).name != m_icons.at(index).name)
        ++g;
    *this = without(g, [](const QByteArray &) { return true; });
    return true;
}

bool IconFile::setPosition(const QString &name, int row, int col)
{
    // The range is checked before anything else, so a failure leaves the file unchanged.
    if (row < 0 || col < 0 || row > kMaxCell || col > kMaxCell)
        return false;
    const int g = writableGroup(name);
    if (g < 0)
        return false;

    Group &group = m_groups[g];
    const QByteArray rowLine = "row=" + QByteArray::number(row);
    const QByteArray colLine = "col=" + QByteArray::number(col);
    // A missing key goes right after the group's last line; line numbers
    // after it shift, so the file is parsed again below.
    QList<QByteArray> lines = m_lines;
    QList<QByteArray> insert;
    if (group.rowLine >= 0)
        lines[group.rowLine] = rowLine;
    else
        insert.append(rowLine);
    if (group.colLine >= 0)
        lines[group.colLine] = colLine;
    else
        insert.append(colLine);
    // lastLine counts only header and key lines, so new lines come before trailing blanks and
    // comments. Example: with lastLine 7 and neither key present, row goes in at 8 and col at 9.
    for (int k = 0; k < insert.size(); ++k)
        lines.insert(group.lastLine + 1 + k, insert.at(k));

    *this = parse(lines.join('\n') + '\n');
    return true;
}

QByteArray IconFile::serialize() const
{
    QByteArray out;
    // The version group is added in front only when missing; once the output is parsed again it is
    // present and is not added twice.
    if (!m_hasVersionGroup)
        out += QByteArray("[") + kVersionGroup + "]\n4.10.3+=true\n\n";
    out += m_lines.join('\n');
    if (!m_lines.isEmpty())
        out += '\n';
    return out;
}

} // namespace layvault::xfce
