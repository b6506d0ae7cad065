#pragma once
// The restore of a backup file. The file is read and checked first, piece by
// piece (its encoding, every item, the counts of each block, the end item,
// the references kept whole); only a file that passes is applied, read again
// from the same open file in one transaction, and only when it still has the
// size and checksum it had when it was checked. A truncated, damaged, changed
// or foreign file leaves the database as it was. Neither the file nor its
// rows are ever held in memory whole: memory stays the same for any size.
//
//   const BackupContent content = ReadBackupFile(path);   // throws BackupError
//   ApplyBackup(*G().DbConnection, content, pending);     // throws BackupError
//
// How a record is written depends on its table: the ten tables of users,
// opening hours, groups, customers, their guest information, venues, objects,
// reservations, their objects and closed days are emptied and refilled; the
// settings row (always SettingsID 1) and the lookup rows of time filters,
// states, salutations, guest information and durations are updated by their
// keys, a missing row added with the record's own key. Values from the file
// never become SQL text: keys are read as whole numbers, dates as dates.

#include "output/backup/backupfile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QIODevice;

namespace vlt {

// One block of the file: its table, its counts and the item keys of its
// records, such as "lng.GroupID" (none for a block without records).
struct BackupBlock
{
    QString table;
    int fields = 0;
    int records = 0;
    QStringList names;
};

// A value of a file without a byte-order mark that reads as UTF-8 as well
// (holding characters beyond ASCII), named to the user, who knows which
// reading is the right one.
struct TwoReadings
{
    qint64 line = 0;   // the line its item begins on
    QString table;
    QString column;
    QString windows1252;
    QString utf8;
};

// How the values of a file are read.
enum class BackupReading {
    Utf8,           // this version's file (its byte-order mark), or as the user chose
    Windows1252,    // as the user chose
    ValueByValue,   // a file without the mark that holds bytes that are no
                    // UTF-8: Windows-1252, but a value whose Windows-1252
                    // reading doesn't fit its column and whose UTF-8 reading
                    // does in UTF-8
};

// What a restore did beyond its file's reading: the values of a file read
// value by value that were stored in their UTF-8 reading, in file order,
// the first BackupContent::kMostNamed of them, and their count.
struct AppliedBackup
{
    std::vector<TwoReadings> takenAsUtf8;
    qint64 takenAsUtf8Count = 0;
};

// A checked backup file, still open: what ApplyBackup writes.
class BackupContent
{
public:
    // The values named in the restore's message: at most this many.
    static constexpr int kMostNamed = 20;

    const std::vector<BackupBlock> &Blocks() const { return m_blocks; }
    // The value text of one field of one record, as the file holds it. Reads
    // the file again up to that record: for checks and tests, not for loops.
    QString Value(const BackupBlock &block, int record, int field) const;
    // Whether the file has its byte-order mark (this version's file).
    bool Marked() const { return m_marked; }
    // A file without the mark that is UTF-8 throughout and holds values
    // beyond ASCII: this version's file that lost its mark, a file saved by
    // a program that writes UTF-8, or rarely an older Windows-1252 file all
    // of whose accents pair up as UTF-8. Only the user can tell: the restore
    // asks, and ChooseReading must be called before ApplyBackup.
    bool AsksReading() const { return !m_marked && m_notUtf8Line < 0 && m_twoWayCount > 0; }
    void ChooseReading(BackupReading reading) { m_chosen = reading; }
    // The reading the values are restored in; nullopt while the file asks
    // and the user has not chosen.
    std::optional<BackupReading> Reading() const;
    // The line of the first byte of a file without the mark that is no UTF-8; -1 when none.
    qint64 NotUtf8Line() const { return m_notUtf8Line; }
    const QString &Name() const { return m_name; }
    // The first kMostNamed values of the tables the restore writes that also
    // read as UTF-8, in file order; their count.
    const std::vector<TwoReadings> &ReadTwoWays() const { return m_twoWays; }
    qint64 TwoWayCount() const { return m_twoWayCount; }

private:
    friend class BackupPass;

    std::shared_ptr<QIODevice> m_device;   // the file, read from its start by each pass
    QString m_name;                        // the file in messages
    qint64 m_start = 0;                    // after the byte-order mark
    qint64 m_size = 0;
    QByteArray m_checksum;                 // BLAKE2b of every byte
    bool m_marked = false;
    std::vector<BackupBlock> m_blocks;
    std::vector<TwoReadings> m_twoWays;
    qint64 m_twoWayCount = 0;
    qint64 m_notUtf8Line = -1;
    std::optional<BackupReading> m_chosen;
};

// Reads and checks a backup file. A file that begins with UTF-8's byte-order
// mark is this version's and is read as UTF-8 throughout (one that isn't
// valid UTF-8 is damaged: refused, naming its first bad line). A file
// without the mark that holds bytes that are no UTF-8 is read as the older
// version writes it, in Windows-1252, value by value whatever its bytes; one
// that is UTF-8 throughout asks for its reading (AsksReading). The values of
// a file without the mark that read as UTF-8 too are kept for the question
// and the message (ReadTwoWays). Throws BackupError, naming the item
// and its line, for a file that can't be read, is empty, holds text outside
// items or a NUL inside one, ends before its end item, or whose block heads,
// counts or field items are not as a backup writes them; and, naming the
// first, for a reference to a row the file doesn't hold where the restore
// keeps its rows whole (CheckReferences with KeptWhole), in any block of
// either table.
BackupContent ReadBackupFile(const QString &path);
// The same for the bytes of a file; name stands for the file in messages.
BackupContent ParseBackup(const QByteArray &bytes, const QString &name);

// Throws BackupError for the first record that refers to a row the file
// lacks: an object to its venue, a customer to its group, a customer's guest
// information to the customer, a reservation to its customer and series
// head, a reservation's object to the reservation and the object. A key of 0
// refers to no row. Every block of a table counts. KeptWhole checks only the
// references that every delete of the program keeps whole (an object's
// venue, an occurrence's series head); a deleted customer, group or object
// and a reservation the shutdown's auto-delete removed leave the others
// behind on purpose, and such files must still restore.
enum class References { All, KeptWhole };
void CheckReferences(const BackupContent &content, References which = References::All);

// A value text of the file as a value for a field of that ADO type: dates
// in the file's form ("yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd", "HH:mm:ss") or,
// for older files, the locale's; numbers with "." or, for older files, the
// locale's decimal separator; other types as the text. *readable is false
// for a date or number that reads in neither form.
Variant BackupValue(const QString &text, int adoType, bool *readable);

// The value text of the record's field of that column name (the key from
// its 5th character on, letter case counting); "" when there is none. Reads
// the file again, as BackupContent::Value.
QString LookupBackupField(const BackupContent &content, const BackupBlock &block, int record,
                          const QString &column);

// The message of a restore that has run: text 44, and for a file read value
// by value the values stored in their UTF-8 reading, then the other values
// that also read as UTF-8, each with its line, table, column and both
// readings, at most kMostNamed of each and then their count.
QString RestoredMessage(const BackupContent &content, const AppliedBackup &applied = {});

// The question of a file that asks for its reading: text 1760, then one or
// two of its values (of two columns where it has them), each a paragraph with
// its line, table, column and both readings.
QString ReadingQuestion(const BackupContent &content);

// Writes the content into the database in one transaction: the ten tables
// are emptied, then every record of a known table is written, read again
// from the file in its reading. Blocks of other tables are passed over.
// Plain passwords are stored as hashes. Object rows of a reservation the
// restored rows lack are not kept. pending runs after every 30th record of a
// block. Throws BackupError, with the database rolled back, when a value
// doesn't fit its column (saying, for a value beyond ASCII, which reading
// was used and why), a record can't be stored, the file is no longer the one
// that was checked or its reading is still to be chosen.
AppliedBackup ApplyBackup(db::Connection &connection, const BackupContent &content,
                          const PendingEvents &pending = {});

} // namespace vlt
