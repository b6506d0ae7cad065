#pragma once
// The backup's test of what it writes: each value as the restore would store
// it, and each reference the restore keeps whole, by the restore's own rules
// (output/backup/backuppass.h). What the restore would refuse ends the
// backup with a message that names the table, the record's key, the column,
// the start of the value and where the user corrects it.
//
//   BackupCheck check(connection);            // inside the backup's snapshot
//   check.TableBegins(table, names);          // "lng.GroupID", "str.GroupName", ...
//   check.Row(values);                        // each row's value texts, as written
//   check.Finish();                           // after the last table

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace vlt {

namespace db {
class Connection;
}

class BackupCheck
{
public:
    explicit BackupCheck(db::Connection &connection);
    ~BackupCheck();
    BackupCheck(const BackupCheck &) = delete;
    BackupCheck &operator=(const BackupCheck &) = delete;

    // A table's block begins; names: its item names in column order. Throws
    // db::DbError when the table can't be described.
    void TableBegins(const QString &table, const QStringList &names);
    // The table's next row as the value texts of its items. Throws
    // BackupError for a value the restore would refuse. A value of a number
    // or date column that is not in the file's own form (a text another
    // tool stored there, such as "1,5") becomes the value the column stores
    // from it, in that form ("2"), so it restores alike under any regional
    // settings.
    void Row(std::vector<QString> &values);
    // After the last table. Throws BackupError for the first row that refers
    // to a row the file doesn't hold where the restore keeps its rows whole.
    void Finish();

private:
    struct State;
    std::unique_ptr<State> m;
};

} // namespace vlt
