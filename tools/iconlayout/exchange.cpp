/*
 * Reads and writes the .lyv exchange file between the layout store and the options. Export builds
 * the whole text in memory: options first, then one line per value directly under each resolution
 * key. It writes that text through QSaveFile, so a failure leaves any earlier file in place.
 * Import splits the file into lines and parses every line into a copy of the options and a list of
 * layout lines. The store and the options change only after that succeeds, with values written
 * under the name the desktop host's layoutName gives.
 */
#include "tools/iconlayout/exchange.h"

#include "tools/iconlayout/common.h"
#include "tools/iconlayout/layoutstore.h"
#include "tools/iconlayout/options.h"
#include "tools/iconlayout/regstore.h"

#include "platform/base/cp1252.h"
#include "vlt_version.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QSaveFile>

namespace layvault {

namespace {

// Defaults to true, so options are exported unless the export dialog clears this flag; the setting
// persists for later exports in the same process.
bool g_exportOptions = true;

// A line longer than this is no line of an exchange file.
constexpr qsizetype MaxLineLength = 4 * PathMax;
// Nor is a file larger than this.
constexpr qint64 MaxFileSize = 64 * 1024 * 1024;

// One parsed layout line, kept until every line of the file has been checked.
struct LayoutLine {
    QString resolution;
    QString name;
    quint32 value;
};

// The file's own syntax is tried first, so a negative decimal wraps: "-1" yields 4294967295.
// Decimal values above 2147483647, as the export writes them, fail that syntax and are taken by
// the plain branch, which needs a digit first and no blanks.
bool ParseUnsigned32(const QString &text, quint32 &value)
{
    qint64 v = 0;
    if (ParseLyvInteger(text, v)) {
        value = quint32(v);
        return true;
    }
    // Also a plain decimal number up to 4294967295.
    bool ok = false;
    const qulonglong u = text.toULongLong(&ok, 10);
    if (!ok || u > 0xFFFFFFFFull || text.isEmpty() || !text[0].isDigit())
        return false;
    value = quint32(u);
    return true;
}

} // namespace

bool &ExportOptions()
{
    return g_exportOptions;
}

QString ExchangeHeader()
{
    return QStringLiteral("Layvault Version ") + QStringLiteral(VLT_VERSION_TEXT);
}

// Decimal accepts only -2147483648 to 2147483647. Hex accepts one to eight digits and is never
// negative, so "$FFFFFFFF" gives 4294967295 and "-$1" fails. Only leading spaces are skipped.
bool ParseLyvInteger(const QString &text, qint64 &value)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    const QString rest = text.mid(i);
    if (rest.isEmpty())
        return false;
    QString hex;
    // The "0x" check comes first; without it "0x1F" would be read as decimal and fail at the "x".
    if (rest.startsWith(QLatin1String("0x")) || rest.startsWith(QLatin1String("0X")))
        hex = rest.mid(2);
    else if (rest[0] == QLatin1Char('$') || rest[0] == QLatin1Char('x') || rest[0] == QLatin1Char('X'))
        hex = rest.mid(1);
    else {
        qsizetype d = 0;
        if (rest[0] == QLatin1Char('+') || rest[0] == QLatin1Char('-'))
            d = 1;
        if (d >= rest.size())
            return false;
        for (qsizetype k = d; k < rest.size(); ++k) {
            if (rest[k] < QLatin1Char('0') || rest[k] > QLatin1Char('9'))
                return false;
        }
        bool ok = false;
        const qlonglong v = rest.toLongLong(&ok, 10);
        if (!ok || v < -2147483648LL || v > 2147483647LL)
            return false;
        value = v;
        return true;
    }
    if (hex.isEmpty() || hex.size() > 8)
        return false;
    for (QChar c : hex) {
        if (!c.isDigit() && !(c >= QLatin1Char('a') && c <= QLatin1Char('f')) && !(c >= QLatin1Char('A') && c <= QLatin1Char('F')))
            return false;
    }
    value = qint64(hex.toULongLong(nullptr, 16));
    return true;
}

bool IsResolutionName(const QString &name)
{
    // Splits at the first "x": "1920x1080" passes, but "0x10x20" does not, because its right part
    // "10x20" is no number.
    const qsizetype x = name.indexOf(QLatin1Char('x'));
    qint64 ignored = 0;
    return x >= 0 && ParseLyvInteger(name.left(x), ignored) && ParseLyvInteger(name.mid(x + 1), ignored);
}

QString DefaultExportFileName(const QString &folder)
{
    // The base is "Layvault_" plus the first eight characters of MakeTimeStamp. The loop tries
    // base.lyv, then base[1].lyv to base[49].lyv; when all of them exist, base[50].lyv is returned
    // without being checked.
    const QString base = QStringLiteral("Layvault_") + MakeTimeStamp().left(8);
    const QDir dir(folder);
    for (int n = 0; n < 50; ++n) {
        const QString candidate = base + (n ? QStringLiteral("[%1]").arg(n) : QString()) + QStringLiteral(".lyv");
        if (!QFileInfo::exists(dir.filePath(candidate)))
            return candidate;
    }
    return base + QStringLiteral("[50].lyv");
}

bool LayoutKeyExists(const QString &path)
{
    // Only the first backslash splits: "1920x1080\b1" checks subkey "b1" under "1920x1080", and a
    // path without one checks the top key alone.
    const qsizetype slash = path.indexOf(QLatin1Char('\\'));
    RegKey key{slash < 0 ? path : path.left(slash)};
    if (slash >= 0)
        key << path.mid(slash + 1);
    return RegStore().keyExists(key);
}

int ExportLayoutsToFile(const QString &fileName)
{
    // QSaveFile writes to a temporary file that replaces fileName only on commit, so each early
    // return discards it.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return 9;
    QString text = ExchangeHeader() + QStringLiteral("\r\n");
    if (ExportOptions()) {
        // Each table option is written with its current value from Options(); ExportLocation
        // follows them as plain text.
        for (const TLyOption &option : OptionTable())
            text += QStringLiteral("[Opt]%1 %2\r\n").arg(QString::fromLatin1(option.name)).arg(Options().*option.value);
        text += QStringLiteral("[Opt]ExportLocation ") + Options().ExportLocation + QStringLiteral("\r\n");
    }
    RegStore store;
    // Only values directly under each resolution key are exported; deeper keys are not read.
    for (const QString &resolution : store.subkeys({})) {
        for (const QString &name : store.valueNames({resolution})) {
            RegValue value;
            if (!store.readValue({resolution}, name, value))
                return 3;
            // Shorter values are padded with zeros; longer ones are no position.
            if (value.data.size() > 4)
                return 3;
            quint32 number = 0;
            // A two-byte value gets two zero bytes appended so that PositionFromBytes always sees
            // four bytes.
            PositionFromBytes(value.data + QByteArray(4 - value.data.size(), '\0'), number);
            // The number is written in unsigned decimal. The name after the one blank may itself
            // contain blanks, and import reads it back as everything after the first blank.
            text += QStringLiteral("[%1]%2 %3\r\n").arg(resolution).arg(number).arg(name);
        }
    }
    if (file.write(text.toUtf8()) < 0 || !file.commit())
        return 9;
    return 0;
}

int ImportLayoutsFromFile(const QString &fileName)
{
    QFile file(fileName);
    // The size limit is checked before anything is read, so an oversized file is never loaded into
    // memory.
    if (!QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly) || file.size() > MaxFileSize)
        return 9;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return 9;
    // The bytes are decoded with vlt::DecodeAnsi before being split into lines.
    const QString content = vlt::DecodeAnsi(bytes);

    // Lines end at LF or CR LF; a lone CR is dropped; Ctrl-Z where a line
    // begins ends the file.
    QStringList lines;
    QString line;
    bool lineStart = true;
    for (qsizetype i = 0; i < content.size(); ++i) {
        const QChar c = content[i];
        // Character 26 ends the file only at a line start; inside a line it is kept.
        if (lineStart && c == QChar(26))
            break;
        lineStart = false;
        if (c == QLatin1Char('\n')) {
            lines << line;
            line.clear();
            lineStart = true;
        } else if (c != QLatin1Char('\r')) {
            line += c;
            // A line longer than MaxLineLength (16384 characters) rejects the whole file with 9.
            if (line.size() > MaxLineLength)
                return 9;
        }
    }
    // The last line is kept when the content does not end right after a newline, so a trailing
    // newline adds no empty line.
    if (!lineStart || !line.isEmpty())
        lines << line;

    // Only the prefix "Layvault" is required; the version after it is not compared.
    if (lines.isEmpty() || !lines[0].startsWith(QLatin1String("Layvault")))
        return 1;

    // Everything is checked before anything changes.
    OptionValues options = Options();
    // The options change only on the copy above, and layout lines are collected here; both are
    // applied after the loop.
    QList<LayoutLine> layouts;
    for (qsizetype n = 1; n < lines.size(); ++n) {
        const QString &l = lines[n];
        // Empty lines and lines starting with "#" are skipped; any other line must start with "[".
        if (l.isEmpty() || l[0] == QLatin1Char('#'))
            continue;
        if (l[0] != QLatin1Char('['))
            return 5;
        // The section ends at the first "]", so a line such as "[Opt" with no "]" yields 2.
        const qsizetype close = l.indexOf(QLatin1Char(']'));
        if (close < 0)
            return 2;
        const QString section = l.mid(1, close - 1);
        const QString rest = l.mid(close + 1);
        if (section == QLatin1String("Opt")) {
            const qsizetype blank = rest.indexOf(QLatin1Char(' '));
            if (blank < 0)
                return 3;
            const QString name = rest.left(blank);
            const QString valueText = rest.mid(blank + 1);
            // ExportLocation takes the rest of the line verbatim, blanks included, and needs no
            // number.
            if (name == QLatin1String("ExportLocation")) {
                options.ExportLocation = valueText;
                continue;
            }
            qint64 number = 0;
            // The number is parsed before the name is looked up, so even an unknown option with a
            // bad number returns 4.
            if (!ParseLyvInteger(valueText, number))
                return 4;
            // An unknown option name is ignored. A known one keeps only the low byte, so "0x1FF"
            // and "-1" both store 255.
            for (const TLyOption &option : OptionTable()) {
                if (name == QLatin1String(option.name))
                    options.*option.value = quint8(number & 0xFF);
            }
        } else if (IsResolutionName(section)) {
            const qsizetype blank = rest.indexOf(QLatin1Char(' '));
            if (blank < 0)
                return 3;
            quint32 value = 0;
            if (!ParseUnsigned32(rest.left(blank), value))
                return 4;
            // The icon name is everything after the first blank and may be empty.
            layouts.append({section, rest.mid(blank + 1), value});
        } else {
            return 6;
        }
    }

    // A value replaces the stored value of its icon under either form of the
    // icon's name (an older form read under today's, see
    // DesktopHost::layoutName) and is kept under today's: one value per icon.
    const std::unique_ptr<DesktopHost> desktop = MakeDesktop();
    RegStore store;
    QHash<QString, QHash<QString, QStringList>> storedByName;  // resolution -> today's name -> stored names
    for (const LayoutLine &layout : layouts) {
        const RegKey key{layout.resolution};
        // The stored names of a resolution are read once, on its first layout line, and grouped by
        // the name layoutName gives them today.
        auto stored = storedByName.find(layout.resolution);
        if (stored == storedByName.end()) {
            stored = storedByName.insert(layout.resolution, {});
            for (const QString &name : store.valueNames(key))
                (*stored)[desktop->layoutName(name)].append(name);
        }
        const QString name = desktop->layoutName(layout.name);
        QStringList &forms = (*stored)[name];
        // Every stored form other than today's name is deleted. Example: if stored "P" maps to
        // "N", a line for "P" or for "N" deletes "P" and writes "N".
        for (const QString &form : std::as_const(forms)) {
            if (form != name)
                store.deleteValue(key, form);
        }
        // Narrowing the list to today's name means a later line for the same icon deletes nothing
        // more, and the last such line wins.
        forms = QStringList{name};
        store.setBinary(key, name, PositionBytes(layout.value));
    }
    // The store is synced only when the file had layout lines, so a file of options alone never
    // returns 7.
    if (!layouts.isEmpty() && !store.sync())
        return 7;
    // Any nonzero Language becomes 1, so only 0 and 1 reach the options.
    options.Language = options.Language == 0 ? 0 : 1;
    Options() = options;
    SaveOptions();
    return 0;
}

} // namespace layvault
