#pragma once
// Layvault's own registry: a tree of keys holding named values, kept in one
// INI file under the user's configuration folder ("KWendrin/Layvault.ini").
// Key and value names are case-sensitive and round-trip whatever they hold;
// a key exists even without values. Changes stay in memory until sync().

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class QSettings;

namespace layvault {

enum class RegType { None, Binary, String };

struct RegValue {
    RegType type = RegType::None;
    QByteArray data;  // Binary: the raw bytes; String: the text as UTF-8
    QString text() const { return QString::fromUtf8(data); }
};

// A key is the list of names from the tool's key down ({} is the tool's key).
using RegKey = QStringList;

class RegStore {
public:
    // Opens the store file (a missing file is an empty store).
    RegStore();
    // Opens another store file of the same form.
    explicit RegStore(const QString &file);
    ~RegStore();
    RegStore(const RegStore &) = delete;
    RegStore &operator=(const RegStore &) = delete;

    // The store file: <configuration folder>/KWendrin/Layvault.ini.
    static QString FilePath();

    bool keyExists(const RegKey &key) const;
    // Creates the key and the keys above it.
    void createKey(const RegKey &key);
    // Deletes the key with its values and subkeys.
    void deleteKey(const RegKey &key);

    // Names in the order of the store (sorted by their stored form).
    QStringList valueNames(const RegKey &key) const;
    QStringList subkeys(const RegKey &key) const;

    // False when the key or the value does not exist.
    bool readValue(const RegKey &key, const QString &name, RegValue &value) const;
    bool hasValue(const RegKey &key, const QString &name) const;
    // Writes a value, creating the key when needed.
    void setValue(const RegKey &key, const QString &name, const RegValue &value);
    void setBinary(const RegKey &key, const QString &name, const QByteArray &data);
    void setString(const RegKey &key, const QString &name, const QString &text);
    bool deleteValue(const RegKey &key, const QString &name);
    void deleteAllValues(const RegKey &key);

    // Writes the changes to the file in one piece; false when that failed
    // (the file then keeps its previous content).
    bool sync();

    // The stored forms of a name (reversible, case-proof, group-safe).
    static QString EncodeName(const QString &name);
    static bool DecodeName(const QString &encoded, QString &name);

private:
    QString path(const RegKey &key) const;
    QString m_file;
    std::unique_ptr<QSettings> m_settings;
};

} // namespace layvault
