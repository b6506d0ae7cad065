// User accounts: the password hash, the login check with its upgrade of plain
// passwords, and the default administrator account.
#include <QTemporaryDir>
#include <QtTest>

#include "core/lib/accounts.h"
#include "core/lib/database.h"
#include "core/lib/globals.h"
#include "core/lib/profile.h"
#include "core/lib/texts.h"
#include "schemafixture.h"

using vlt::G;
using vlt::LoginResult;

Q_DECLARE_METATYPE(vlt::LoginResult)

namespace {

using fixture::Exec;

QString Rows(const QString &sql)
{
    auto rs = vlt::OpenRecordset(sql);
    QStringList rows;
    for (; !rs->EOF_(); rs->MoveNext()) {
        QStringList fields;
        for (int i = 0; i < rs->FieldCount(); ++i)
            fields << rs->Field(i).toText();
        rows << fields.join(QLatin1Char('|'));
    }
    return rows.join(QLatin1Char('\n'));
}

QString StoredPassword(int userID)
{
    return Rows(QStringLiteral("SELECT Password FROM tbl_Users WHERE UserID=%1").arg(userID));
}

} // namespace

class TestAccounts : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_db;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        vlt::SetPasswordCost(vlt::PasswordCost::Cheap);
        vlt::SetText(6, QStringLiteral("Administrator"));
        m_db = m_dir.filePath(QStringLiteral("accounts.mdb"));
    }

    void init()
    {
        G().SettingsFilePath = m_dir.filePath(QStringLiteral("vorlanta.ini"));
        QFile::remove(G().SettingsFilePath);
        QVERIFY(fixture::MakeDatabase(m_db));
        fixture::UseDatabase(m_db);
    }

    void cleanup() { fixture::CloseDatabase(); }

    void hashNamesItsAlgorithmAndSalt()
    {
        const QString a = vlt::HashPassword(QStringLiteral("Geheim"));
        const QString b = vlt::HashPassword(QStringLiteral("Geheim"));
        QVERIFY2(a.startsWith(QLatin1String("$argon2id$v=19$m=")), qPrintable(a));
        QVERIFY(vlt::IsPasswordHash(a));
        QVERIFY(a != b);   // each hash has its own salt
        QVERIFY(!a.contains(QLatin1String("Geheim")));
        QVERIFY(a.size() <= 255);   // fits tbl_Users.Password
    }

    void verifyPassword_data()
    {
        QTest::addColumn<QString>("kind");   // null, plain or hash
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("entered");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("no value accepts any entry") << "null" << "" << "irgendwas" << true;
        QTest::newRow("no value accepts an empty entry") << "null" << "" << "" << true;
        QTest::newRow("plain, equal") << "plain" << "Brisk" << "Brisk" << true;
        QTest::newRow("plain, other case") << "plain" << "Brisk" << "brisk" << false;
        QTest::newRow("plain, trailing blank") << "plain" << "Brisk" << "Brisk " << false;
        QTest::newRow("plain empty, empty entry") << "plain" << "" << "" << true;
        QTest::newRow("plain empty, some entry") << "plain" << "" << "x" << false;
        QTest::newRow("hash, equal") << "hash" << "Pässwort" << "Pässwort" << true;
        QTest::newRow("hash, without umlaut") << "hash" << "Pässwort" << "Passwort" << false;
        QTest::newRow("hash, other case") << "hash" << "Pässwort" << "pässwort" << false;
        QTest::newRow("hash, empty entry") << "hash" << "Pässwort" << "" << false;
        QTest::newRow("hash of the empty text") << "hash" << "" << "" << true;
        QTest::newRow("damaged hash") << "damaged" << "$argon2id$v=19$m=8,t=1,p=1$broken" << "broken" << false;
    }

    void verifyPassword()
    {
        QFETCH(QString, kind);
        QFETCH(QString, stored);
        QFETCH(QString, entered);
        QFETCH(bool, accepted);
        const vlt::Variant value = kind == QLatin1String("null")   ? vlt::Variant::null()
                                   : kind == QLatin1String("hash") ? vlt::Variant(vlt::HashPassword(stored))
                                                                   : vlt::Variant(stored);
        QCOMPARE(vlt::VerifyPassword(value, entered), accepted);
    }

    void freshDatabaseGetsDefaultAccount()
    {
        QVERIFY(vlt::EnsureDefaultAccount());
        QCOMPARE(Rows(QStringLiteral("SELECT Login, LastName, UserTypeFX, MutUser FROM tbl_Users")),
                 QStringLiteral("Brisk|Administrator|1|System"));
        const int id = Rows(QStringLiteral("SELECT UserID FROM tbl_Users")).toInt();
        QVERIFY(id > 0);
        QVERIFY(vlt::IsPasswordHash(StoredPassword(id)));
        QCOMPARE(vlt::CheckLogin(id, QStringLiteral("Brisk")), LoginResult::Accepted);
        QCOMPARE(vlt::CheckLogin(id, QStringLiteral("brisk")), LoginResult::WrongPassword);
        // "No user chosen" is never the administrator.
        QCOMPARE(vlt::CheckLogin(0, QStringLiteral("Brisk")), LoginResult::NoSuchUser);

        // A second run finds the administrator and adds nothing.
        QVERIFY(vlt::EnsureDefaultAccount());
        QCOMPARE(Rows(QStringLiteral("SELECT Count(*) FROM tbl_Users")), QStringLiteral("1"));
    }

    void settingsNameTheDefaultAccount()
    {
        QVERIFY(vlt::WriteProfileString(G().SettingsFilePath, QStringLiteral("Accounts"),
                                        QStringLiteral("DefaultLogin"), QStringLiteral("Chef")));
        QVERIFY(vlt::WriteProfileString(G().SettingsFilePath, QStringLiteral("Accounts"),
                                        QStringLiteral("DefaultPassword"), QStringLiteral("O'Neill")));
        QVERIFY(vlt::EnsureDefaultAccount());
        QCOMPARE(Rows(QStringLiteral("SELECT Login FROM tbl_Users")), QStringLiteral("Chef"));
        const int id = Rows(QStringLiteral("SELECT UserID FROM tbl_Users")).toInt();
        QCOMPARE(vlt::CheckLogin(id, QStringLiteral("O'Neill")), LoginResult::Accepted);
        QCOMPARE(vlt::CheckLogin(id, QStringLiteral("Brisk")), LoginResult::WrongPassword);
    }

    void legacyPlainPasswordIsReplacedByItsHash()
    {
        Exec(QStringLiteral("INSERT INTO tbl_Users (UserID, Login, Password, UserTypeFX) VALUES (5, 'anna', 'alt', 2)"));
        QCOMPARE(vlt::CheckLogin(5, QStringLiteral("falsch")), LoginResult::WrongPassword);
        QCOMPARE(StoredPassword(5), QStringLiteral("alt"));

        QCOMPARE(vlt::CheckLogin(5, QStringLiteral("alt")), LoginResult::Accepted);
        const QString hash = StoredPassword(5);
        QVERIFY2(vlt::IsPasswordHash(hash), qPrintable(hash));

        // From now on the hash is checked, and kept.
        QCOMPARE(vlt::CheckLogin(5, QStringLiteral("alt")), LoginResult::Accepted);
        QCOMPARE(vlt::CheckLogin(5, QStringLiteral("ALT")), LoginResult::WrongPassword);
        QCOMPARE(StoredPassword(5), hash);
    }

    void loginWithoutStoredPassword()
    {
        Exec(QStringLiteral("INSERT INTO tbl_Users (UserID, Login, Password, UserTypeFX) VALUES (6, 'gast', Null, 2)"));
        QCOMPARE(vlt::CheckLogin(6, QString()), LoginResult::Accepted);
        QCOMPARE(Rows(QStringLiteral("SELECT Password IS NULL FROM tbl_Users WHERE UserID=6")), QStringLiteral("1"));
        QCOMPARE(vlt::CheckLogin(7, QString()), LoginResult::NoSuchUser);
    }

    void keyZeroGetsNextID()
    {
        // An older file: the default administrator at key 0 with its plain password.
        Exec(QStringLiteral("INSERT INTO tbl_Users (UserID, Login, Password, UserTypeFX) VALUES "
                            "(0, 'Brisk', 'Brisk', 1), (3, 'anna', 'x', 2)"));
        QVERIFY(vlt::EnsureDefaultAccount());
        QCOMPARE(Rows(QStringLiteral("SELECT UserID, Login FROM tbl_Users ORDER BY UserID")),
                 QStringLiteral("3|anna\n4|Brisk"));
        QCOMPARE(vlt::CheckLogin(0, QStringLiteral("Brisk")), LoginResult::NoSuchUser);
        QCOMPARE(vlt::CheckLogin(4, QStringLiteral("Brisk")), LoginResult::Accepted);
    }

    void failureChangesNothing()
    {
        Exec(QStringLiteral("INSERT INTO tbl_Users (UserID, Login, UserTypeFX) VALUES (0, 'anna', 2)"));
        // Adding the administrator fails after the key 0 row was renumbered.
        QVERIFY(fixture::RunSql(m_db, "CREATE TRIGGER refuse BEFORE INSERT ON tbl_Users "
                                      "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
        QVERIFY(!vlt::EnsureDefaultAccount());
        QCOMPARE(Rows(QStringLiteral("SELECT UserID, Login FROM tbl_Users")), QStringLiteral("0|anna"));
    }

    void noConnection()
    {
        fixture::CloseDatabase();
        QVERIFY(!vlt::EnsureDefaultAccount());
        QCOMPARE(vlt::CheckLogin(1, QStringLiteral("Brisk")), LoginResult::NoSuchUser);
    }
};

QTEST_GUILESS_MAIN(TestAccounts)
#include "test_accounts.moc"
