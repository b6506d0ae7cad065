/*
 * Keeps a registry-like tree of keys and values in one INI file through QSettings. Each key name
 * becomes a group "k" plus its encoded name, and each value a key "v" plus its encoded name. Every
 * existing key carries the marker "e", which keyExists() and subkeys() rely on and which
 * createKey() writes along the whole chain. Changes stay in QSettings until sync(), and if that
 * fails the in-memory state is turned back to what the file holds.
 */
#include "tools/iconlayout/regstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QSettings>
#include <QStandardPaths>

namespace layvault {

namespace {

// Stored forms: subkeys are groups "k<name>", values keys "v<name>", and every
// existing key holds the marker "e" (INI files know no empty groups).
const QString KeyMarker = QStringLiteral("e");

// The prefix letters keep subkeys, values and the marker "e" apart within one group, since every
// encoded name carries a prefix.
QString Group(const QString &name)
{
    return QLatin1Char('k') + RegStore::EncodeName(name);
}

QString Entry(const QString &name)
{
    return QLatin1Char('v') + RegStore::EncodeName(name);
}

// One type letter followed by the bytes: "S" for strings and "B" for everything else, so a None
// value is stored as Binary. readValue() reverses this.
QByteArray Pack(const RegValue &value)
{
    return (value.type == RegType::String ? QByteArray("S") : QByteArray("B")) + value.data;
}

} // namespace

// Letters a-z and digits stay; an upper-case letter becomes "_" and its lower
// case; every other byte of the UTF-8 form "-" and two hex digits. The result
// holds only characters the INI form keeps as they are and that differ
// whatever the letter case of a reader.
QString RegStore::EncodeName(const QString &name)
{
    // Example: "Ab c" becomes "_ab-20c", because 'A' gives "_a", 'b' stays, and the space byte
    // 0x20 gives "-20".
    static const char hex[] = "0123456789abcdef";
    QString out;
    const QByteArray utf8 = name.toUtf8();
    // Reserves twice the byte count; each byte becomes one, two or three characters.
    out.reserve(utf8.size() * 2);
    for (char ch : utf8) {
        const uchar c = uchar(ch);
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            out += QLatin1Char(char(c));
        } else if (c >= 'A' && c <= 'Z') {
            out += QLatin1Char('_');
            out += QLatin1Char(char(c - 'A' + 'a'));
        } else {
            out += QLatin1Char('-');
            out += QLatin1Char(hex[c >> 4]);
            out += QLatin1Char(hex[c & 15]);
        }
    }
    return out;
}

bool RegStore::DecodeName(const QString &encoded, QString &name)
{
    // Reverses EncodeName(), so "_ab-20c" gives back "Ab c". Anything EncodeName() cannot produce
    // returns false, such as "_" before a non-letter or a trailing "_", and name is written only
    // on success.
    QByteArray utf8;
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        const QChar c = encoded[i];
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))) {
            utf8 += char(c.unicode());
        } else if (c == QLatin1Char('_') && i + 1 < encoded.size()) {
            const QChar l = encoded[++i];
            if (l < QLatin1Char('a') || l > QLatin1Char('z'))
                return false;
            utf8 += char(l.unicode() - 'a' + 'A');
        } else if (c == QLatin1Char('-') && i + 2 < encoded.size()) {
            bool ok = false;
            const int byte = encoded.mid(i + 1, 2).toInt(&ok, 16);
            if (!ok)
                return false;
            utf8 += char(byte);
            i += 2;
        } else {
            return false;
        }
    }
    name = QString::fromUtf8(utf8);
    return true;
}

QString RegStore::FilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/KWendrin/Layvault.ini");
}

RegStore::RegStore() : RegStore(FilePath()) {}

// A missing file reads as an empty store; nothing is written to disk before sync().
RegStore::RegStore(const QString &file) : m_file(file), m_settings(std::make_unique<QSettings>(file, QSettings::IniFormat)) {}

RegStore::~RegStore() = default;

QString RegStore::path(const RegKey &key) const
{
    // Example: {"A","b"} gives "k_a/kb". The empty key gives "", which is why callers handle {} on
    // its own.
    QStringList parts;
    parts.reserve(key.size());
    for (const QString &name : key)
        parts << Group(name);
    return parts.join(QLatin1Char('/'));
}

bool RegStore::keyExists(const RegKey &key) const
{
    // The tool's own key is the root of the file, so its marker is the top-level "e".
    if (key.isEmpty())
        return m_settings->contains(KeyMarker);
    return m_settings->contains(path(key) + QLatin1Char('/') + KeyMarker);
}

void RegStore::createKey(const RegKey &key)
{
    // n runs up to the size inclusive, so the root and every ancestor get a marker. For example,
    // {"a","b"} marks the root, "ka" and "ka/kb".
    for (qsizetype n = 0; n <= key.size(); ++n) {
        const RegKey part = key.mid(0, n);
        if (!keyExists(part))
            m_settings->setValue(part.isEmpty() ? KeyMarker : path(part) + QLatin1Char('/') + KeyMarker, 1);
    }
}

void RegStore::deleteKey(const RegKey &key)
{
    // Deleting the root empties the whole store.
    if (key.isEmpty())
        m_settings->clear();
    else
        m_settings->remove(path(key));
}

QStringList RegStore::valueNames(const RegKey &key) const
{
    QStringList names;
    if (!keyExists(key))
        return names;
    m_settings->beginGroup(path(key));
    // Names that do not decode are skipped, so keys in the file that do not follow this form are
    // ignored.
    for (const QString &k : m_settings->childKeys()) {
        QString name;
        if (k.startsWith(QLatin1Char('v')) && DecodeName(k.mid(1), name))
            names << name;
    }
    m_settings->endGroup();
    return names;
}

QStringList RegStore::subkeys(const RegKey &key) const
{
    QStringList names;
    if (!keyExists(key))
        return names;
    m_settings->beginGroup(path(key));
    for (const QString &g : m_settings->childGroups()) {
        QString name;
        // A group counts as a subkey only if it holds the marker.
        if (g.startsWith(QLatin1Char('k')) && DecodeName(g.mid(1), name)
            && m_settings->contains(g + QLatin1Char('/') + KeyMarker))
            names << name;
    }
    m_settings->endGroup();
    return names;
}

bool RegStore::readValue(const RegKey &key, const QString &name, RegValue &value) const
{
    const QString p = key.isEmpty() ? Entry(name) : path(key) + QLatin1Char('/') + Entry(name);
    const QVariant v = m_settings->value(p);
    if (!v.isValid())
        return false;
    const QByteArray packed = v.toByteArray();
    // An empty stored value has no type letter and reads as absent.
    if (packed.isEmpty())
        return false;
    value.type = packed.at(0) == 'S' ? RegType::String : RegType::Binary;
    value.data = packed.mid(1);
    return true;
}

bool RegStore::hasValue(const RegKey &key, const QString &name) const
{
    RegValue ignored;
    return readValue(key, name, ignored);
}

void RegStore::setValue(const RegKey &key, const QString &name, const RegValue &value)
{
    // The key chain is created first, so a value always sits under a key that exists.
    createKey(key);
    const QString p = key.isEmpty() ? Entry(name) : path(key) + QLatin1Char('/') + Entry(name);
    m_settings->setValue(p, Pack(value));
}

void RegStore::setBinary(const RegKey &key, const QString &name, const QByteArray &data)
{
    setValue(key, name, RegValue{RegType::Binary, data});
}

void RegStore::setString(const RegKey &key, const QString &name, const QString &text)
{
    setValue(key, name, RegValue{RegType::String, text.toUtf8()});
}

bool RegStore::deleteValue(const RegKey &key, const QString &name)
{
    if (!hasValue(key, name))
        return false;
    m_settings->remove(key.isEmpty() ? Entry(name) : path(key) + QLatin1Char('/') + Entry(name));
    return true;
}

void RegStore::deleteAllValues(const RegKey &key)
{
    // valueNames() returns its own list, so deleting while looping does not disturb it.
    for (const QString &name : valueNames(key))
        deleteValue(key, name);
}

bool RegStore::sync()
{
    // Creates the file's folder first so that the write has a place to go.
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    m_settings->sync();
    if (m_settings->status() == QSettings::NoError)
        return true;
    // Qt keeps unwritten changes in memory for every later reader of the
    // file in this process: they are turned back to what the file holds, so
    // nothing reads as stored that is not.
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("store.ini"));
    // The file is read through a copy in a temporary folder, opened as a separate QSettings. If
    // there is no file, the copy path does not exist and the disk view is empty, so every key in
    // memory is removed. If the copy fails, memory keeps the unwritten changes.
    if (dir.isValid() && (!QFileInfo::exists(m_file) || QFile::copy(m_file, copy))) {
        const QSettings disk(copy, QSettings::IniFormat);
        for (const QString &key : m_settings->allKeys()) {
            if (!disk.contains(key))
                m_settings->remove(key);
        }
        for (const QString &key : disk.allKeys()) {
            if (m_settings->value(key) != disk.value(key))
                m_settings->setValue(key, disk.value(key));
        }
    }
    // False even after memory has been turned back.
    return false;
}

} // namespace layvault
