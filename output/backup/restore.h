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
// (holding characters beyond ASCII): restored as Windows-1252 reads it, and
// named to the user, who knows which reading is the right one.
struct TwoReadings
{
    qint64 line = 0;   // the line its item begins on
    QString table;
    QString column;
    QString windows1252;   // as restored
    QString utf8;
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
};

// Reads and checks a backup file. A file that begins with UTF-8's byte-order
// mark is this version's and is read as UTF-8 throughout (one that isn't
// valid UTF-8 is damaged: refused, naming its first bad line). A file
// without the mark is read as the older version writes it, in Windows-1252,
// item by item whatever its bytes; the values that also read as UTF-8 are
// kept for the message (ReadTwoWays). Throws BackupError, naming the item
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

// The message of a restore that has run: text 44, and for a file without a
// byte-order mark the values that also read as UTF-8, each with its line,
// table, column and both readings, at most kMostNamed and then their count.
QString RestoredMessage(const BackupContent &content);

// Writes the content into the database in one transaction: the ten tables
// are emptied, then every record of a known table is written, read again
// from the file. Blocks of other tables are passed over. Plain passwords are
// stored as hashes. Object rows of a reservation the restored rows lack are
// not kept. pending runs after every 30th record of a block. Throws
// BackupError, with the database rolled back, when a value doesn't fit its
// column, a record can't be stored or the file is no longer the one that
// was checked.
void ApplyBackup(db::Connection &connection, const BackupContent &content, const PendingEvents &pending = {});

} // namespace vlt
