#pragma once
// A fixture database with rows in every table a backup holds, and a dump of
// tables in one comparable text form.

#include "core/lib/schemafixture.h"
#include "platform/db/connection.h"
#include "platform/db/dbfixture.h"
#include "platform/db/recordset.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace backupfixture {

// The rows beyond the delivered ones: quotes, "=", line breaks, umlauts and
// the euro sign, Null in text, number and date columns, midnight and dates
// with a time. tbl_Durations is left empty.
inline const QStringList &FixtureStatements()
{
    static const QStringList statements{
        "UPDATE tbl_Settings SET Company='Gasthof \"Zur Krone\"', SignPerson='Anna Müller', "
        "JobDescription='Geschäftsführerin', City='Zürich', UseUserManagement=1, ToolTips=0, "
        "Created=CDate('2024-05-03 10:15:00'), MutDate=CDate('2024-05-03 10:15:00'), MutUser='System' "
        "WHERE SettingsID=1",
        "INSERT INTO tbl_ClosedDays (DayName, ClosedDate, Yearly, Created, MutDate, MutUser) VALUES "
        "('Weihnachten', CDate('2026-12-24'), 1, CDate('2024-05-03 10:15:00'), CDate('2024-05-03 10:15:00'), 'Anna')",
        "INSERT INTO tbl_ClosedDays (DayName, ClosedDate, Yearly, Created, MutDate, MutUser) VALUES "
        "('Betriebsferien', CDate('2026-07-01'), 0, NULL, NULL, NULL)",
        "UPDATE tbl_OpenHours SET Time1='11:00', Time2='14:00', DayClosed=1 WHERE OpenHourID=7",
        "INSERT INTO tbl_Users (UserID, SalutationFX, LastName, FirstName, Address, Login, Password, "
        "UserTypeFX, Created, MutDate, MutUser) VALUES (1, 2, 'Müller', 'Anna', 'Hauptstrasse 1\r\n8000 Zürich', "
        "'anna', '$argon2id$v=19$m=8,t=1,p=1$c2FsdHNhbHQ$aGFzaGhhc2g', 1, CDate('2024-05-03 10:15:00'), "
        "CDate('2024-05-03 10:15:00'), 'System')",
        "INSERT INTO tbl_Users (UserID, SalutationFX, LastName, FirstName, Login, Password, UserTypeFX) "
        "VALUES (2, 1, 'Keller', 'Jon', 'jon', NULL, 2)",
        "DELETE FROM tbl_Durations",
        "INSERT INTO tbl_Venues (VenueID, VenueText, Active, Sort, Created, MutDate, MutUser) VALUES "
        "(1, 'Saal', 1, 10, CDate('2024-05-03 10:15:00'), CDate('2024-05-03 10:15:00'), 'Anna')",
        "INSERT INTO tbl_Venues (VenueID, VenueText, Active, Sort) VALUES (2, 'Terrasse = Garten', 0, 20)",
        "INSERT INTO tbl_VenueObjects (VenueObjectID, VenueFX, ObjectText, ObjectTypeFX, Persons, Sort) VALUES "
        "(1, 1, 'Tisch 1', 1, 4, 10)",
        "INSERT INTO tbl_VenueObjects (VenueObjectID, VenueFX, ObjectText, ObjectTypeFX, Persons, Sort) VALUES "
        "(2, 1, 'Tisch 2', 1, NULL, 20)",
        "INSERT INTO tbl_Groups (GroupID, GroupName, Comments) VALUES (1, 'Stammgäste', NULL)",
        "INSERT INTO tbl_Groups (GroupID, GroupName, Comments) VALUES (2, 'Club \"Nord\"', '5 € Rabatt')",
        "INSERT INTO tbl_Clients (ClientID, SalutationFX, LastName, FirstName, Firm, Address, ZIP, City, Phone, "
        "Mobile, Fax, Email, Country, Comments, ClientNo, GroupFX, Created, MutDate, MutUser) VALUES "
        "(1, 2, 'Müller', 'Anna', NULL, 'Hauptstrasse 1\r\n8000 Zürich', '8000', 'Zürich', '+41 44 123 45 67', "
        "NULL, '', 'anna@example.org', 'Schweiz', 'Mag \"Fenster\"; ruhig\r\nZweite Zeile = wichtig', 'K-001', 1, "
        "CDate('2024-05-03 10:15:00'), CDate('2024-05-03 10:15:00'), 'System')",
        "INSERT INTO tbl_Clients (ClientID, SalutationFX, LastName, FirstName, Firm, City, GroupFX) VALUES "
        "(2, 1, 'O''Brien', 'Sean', 'Firma & Co', 'Bern', 2)",
        "INSERT INTO tbl_ClientsPrefs (ClientFX, PrefFX) VALUES (1, 2)",
        "INSERT INTO tbl_ClientsPrefs (ClientFX, PrefFX) VALUES (1, 8)",
        "INSERT INTO tbl_Reservations (ReservationID, ClientFX, BeginDate, EndDate, ListDate, ListClient, "
        "LastName, Persons, ListPersons, ObjectsCount, ListReserved, ReservedLetter, RepParentID, Recurrency, "
        "Repetitions, RepModified, ListRepeats, State, ListState, Prefs, Active, Created, MutDate, MutUser) "
        "VALUES (1, 1, CDate('2026-12-24 18:30:00'), CDate('2026-12-24 22:00:00'), '24.12.2026 18:30 - 22:00', "
        "'Müller Anna', 'Müller', 4, 4, 1, 'Tisch 1', 'Tisch 1\r\nSaal', 0, 1, 0, 0, '', 2, 'Bestätigt', "
        "'Vegan', 1, CDate('2024-05-03 10:15:00'), CDate('2024-05-03 10:15:00'), 'Anna')",
        "INSERT INTO tbl_Reservations (ReservationID, ClientFX, BeginDate, EndDate, ListClient, LastName, "
        "Persons, RepParentID, Recurrency, Repetitions, State, Active) VALUES (2, 2, CDate('2026-12-31'), NULL, "
        "'O''Brien Sean', 'O''Brien', NULL, 2, 4, 3, 1, 0)",
        "INSERT INTO tbl_ResvObjects (VenueObjectFX, ReservationFX) VALUES (1, 1)",
        "INSERT INTO tbl_ResvObjects (VenueObjectFX, ReservationFX) VALUES (2, 2)",
    };
    return statements;
}

// A database from the delivered schema with the fixture's rows.
inline bool MakeFixtureDatabase(const QString &path)
{
    if (!fixture::MakeDatabase(path))
        return false;
    const auto conn = vlt::db::Connection::Open(path);
    for (const QString &sql : FixtureStatements())
        conn->Execute(sql);
    conn->Close();
    return true;
}

// A fresh copy of the database at from, as path, opened; nullptr when it
// can't be copied.
inline std::shared_ptr<vlt::db::Connection> FreshCopy(const QString &from, const QString &path)
{
    QFile::remove(path);
    if (!QFile::copy(from, path))
        return nullptr;
    return vlt::db::Connection::Open(path);
}

// The rows of a table, one text each, in the order given; the columns in skip
// are left out. Null and the empty text look alike, as a backup keeps them.
inline QStringList Dump(vlt::db::Connection &conn, const QString &table, const QString &orderBy,
                        const QStringList &skip = {})
{
    QStringList rows;
    const auto rs = conn.OpenRecordset("SELECT * FROM " + table + " ORDER BY " + orderBy);
    for (; !rs->EOF_(); rs->MoveNext()) {
        QStringList cells;
        for (int i = 0; i < rs->FieldCount(); ++i) {
            const QString name = rs->FieldInfo(i).Name();
            if (skip.contains(name, Qt::CaseInsensitive))
                continue;
            QString cell = vlt::dbtest::Canonical(rs->Field(i));
            if (cell == QLatin1String("(empty)"))
                cell = QStringLiteral("NULL");
            cells << name + '=' + cell;
        }
        rows << cells.join(QLatin1String(" | "));
    }
    return rows;
}

// Every table a backup holds, as Dump shows them.
inline QStringList DumpAll(vlt::db::Connection &conn)
{
    QStringList all;
    const QList<std::pair<QString, QString>> tables{
        {"tbl_Settings", "SettingsID"},       {"tbl_ClosedDays", "ClosedDayID"},
        {"tbl_OpenHours", "OpenHourID"},      {"tbl_Users", "UserID"},
        {"tbl_TimeFilters", "TimeFilterID"},  {"tbl_States", "StateID"},
        {"tbl_Salutations", "SalutationID"},  {"tbl_Prefs", "PrefID"},
        {"tbl_Durations", "DurationID"},      {"tbl_Venues", "VenueID"},
        {"tbl_VenueObjects", "VenueObjectID"}, {"tbl_Groups", "GroupID"},
        {"tbl_Clients", "ClientID"},          {"tbl_ClientsPrefs", "ClientPrefID"},
        {"tbl_Reservations", "ReservationID"}, {"tbl_ResvObjects", "ResvObjectID"},
    };
    for (const auto &[table, key] : tables) {
        all << "# " + table;
        all << Dump(conn, table, key);
    }
    return all;
}

// The permission bits of a file; -1 when it isn't there.
inline int ModeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// The umask for the life of the scope.
class UmaskScope
{
public:
    explicit UmaskScope(mode_t mask) : m_previous(::umask(mask)) {}
    ~UmaskScope() { ::umask(m_previous); }
    UmaskScope(const UmaskScope &) = delete;
    UmaskScope &operator=(const UmaskScope &) = delete;

private:
    mode_t m_previous;
};

// The rows of a file made as any new file of its folder: 0666 less the
// umask, also over an older file of the owner alone, the folder's group
// where the folder passes it on (set-group-ID).
inline void NewFileModeRows()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<bool>("olderFile");   // an older file of the name, mode 0600
    QTest::addColumn<bool>("groupFolder"); // a folder of another group that passes it on
    QTest::addColumn<int>("mode");
    QTest::newRow("umask 022") << 022 << false << false << 0644;
    QTest::newRow("umask 002") << 002 << false << false << 0664;
    QTest::newRow("umask 022, over an older 0600 file") << 022 << true << false << 0644;
    QTest::newRow("umask 002, over an older 0600 file") << 002 << true << false << 0664;
    QTest::newRow("umask 077") << 077 << false << false << 0600;
    QTest::newRow("umask 002, a group's folder, over an older 0600 file") << 002 << true << true << 0664;
}

// One row of NewFileModeRows: write makes the file at the path it is given
// and returns whether it did.
inline void CheckNewFileMode(const std::function<bool(const QString &path)> &write)
{
    QFETCH(int, mask);
    QFETCH(bool, olderFile);
    QFETCH(bool, groupFolder);
    QFETCH(int, mode);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("shared"));
    QVERIFY(QDir().mkpath(folder));
    const gid_t group = 4242;   // not the user's own
    if (groupFolder) {
        if (::chown(QFile::encodeName(folder).constData(), uid_t(-1), group) != 0)
            QSKIP("no other group can be given to a folder here");
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 02775) == 0);
    }
    const QString path = folder + QStringLiteral("/file");
    if (olderFile) {
        QFile older(path);
        QVERIFY(older.open(QIODevice::WriteOnly));
        older.write("older");
        older.close();
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0600) == 0);
        QVERIFY(::chown(QFile::encodeName(path).constData(), uid_t(-1), ::getegid()) == 0 || !groupFolder);
    }
    {
        const UmaskScope umask{mode_t(mask)};
        QVERIFY(write(path));
    }
    QCOMPARE(ModeOf(path), mode);
    struct stat st {};
    QVERIFY(::stat(QFile::encodeName(path).constData(), &st) == 0);
    QCOMPARE(st.st_gid, groupFolder ? group : ::getegid());
    // Nothing left beside it.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("file")});
}

// The bytes of a backup file as a test writes them by hand.
inline const QByteArray kBuild = "\"------------- vorlanta - Build 1.2.40\"\r\n";

inline QByteArray Item(const QByteArray &text)
{
    return '"' + text + "\"\r\n";
}

// A block of a table with its records, each a list of field items.
inline QByteArray Block(const QByteArray &table, const QList<QList<QByteArray>> &records)
{
    QByteArray bytes = kBuild + Item("Table=" + table) + Item("Recordcount=" + QByteArray::number(records.size()))
                       + Item("Fields=" + QByteArray::number(records.isEmpty() ? 1 : records.first().size()));
    for (const auto &record : records)
        for (const QByteArray &field : record)
            bytes += Item(field);
    return bytes;
}

// The end item and the rule of hyphens.
inline QByteArray End()
{
    return Item("End Of QZV") + Item(QByteArray(61, '-'));
}

} // namespace backupfixture
