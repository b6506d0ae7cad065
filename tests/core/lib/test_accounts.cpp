// User accounts: the password hash, the login check with its upgrade of plain
// passwords, and the default administrator account.
#include <QTemporaryDir>
#include <QtTest>

#include "core/lib/accounts.h"
#include "core/lib/database.h"
#include "core/lib/globals.h"
#include "core/lib/profile.h"
#include "core/lib/recordbinding.h"
#include "core/lib/texts.h"
#include "schemafixture.h"

using vlt::G;
using vlt::LoginResult;

// Lets LoginResult travel through QTest data columns, since loginCases_data adds a column of that
// type and loginCases fetches it.
Q_DECLARE_METATYPE(vlt::LoginResult)

namespace {

using fixture::Exec;

// Joins the row texts of a query with line breaks, so a whole result compares as one string. The
// expected strings in these tests show a row's columns separated by '|', as in "3|anna\n4|Brisk".
QString Rows(const QString &sql)
{
    return fixture::RowTexts(sql).join(QLatin1Char('\n'));
}

// Reads one user's Password column as text. It gives an empty text both for an empty password and
// for a key without a row, so the tests check Null separately with "Password IS NULL".
QString StoredPassword(int userID)
{
    return Rows(QStringLiteral("SELECT Password FROM tbl_Users WHERE UserID=%1").arg(userID));
}

} // namespace

class TestAccounts : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The database file inside m_dir. init builds it anew before each test, so every test starts
    // without any user.
    QString m_db;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Set before the first hash is made, so every hash these tests create uses the cheap cost,
        // including those made while running data rows.
        vlt::SetPasswordCost(vlt::PasswordCost::Cheap);
        // Gives text 6 a fixed value. The default account made in freshDatabaseGetsDefaultAccount
        // is expected to carry this word as its last name.
        vlt::SetText(6, QStringLiteral("Administrator"));
        m_db = m_dir.filePath(QStringLiteral("accounts.mdb"));
    }

    void init()
    {
        // Points the settings at a file in the test folder and removes it. EnsureDefaultAccount
        // then finds no [Accounts] entries and uses the login and password Brisk, unless a test
        // writes its own.
        G().SettingsFilePath = m_dir.filePath(QStringLiteral("vorlanta.ini"));
        QFile::remove(G().SettingsFilePath);
        // Each test gets a freshly made database, so users inserted by one test, such as keys 5 or
        // 6, never collide with those of the next.
        QVERIFY(fixture::MakeDatabase(m_db));
        fixture::UseDatabase(m_db);
    }

    // Closes the connection after every test, even one that failed midway, before init makes the
    // file again.
    void cleanup() { fixture::CloseDatabase(); }

    void hashNamesItsAlgorithmAndSalt()
    {
        // Two hashes of the same text must differ, which holds only if each call draws its own
        // salt. The prefix check pins the argon2id form with its version and parameters.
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
        // With no stored value (Null), only the empty entry passes. A single blank or any text is
        // refused.
        QTest::newRow("no value refuses any other entry") << "null" << "" << "irgendwas" << false;
        QTest::newRow("no value refuses a blank") << "null" << "" << " " << false;
        QTest::newRow("no value accepts an empty entry") << "null" << "" << "" << true;
        // Plain stored text is compared exactly. Letter case and a trailing blank both make the
        // entry wrong, and an empty stored text accepts only the empty entry.
        QTest::newRow("plain, equal") << "plain" << "Brisk" << "Brisk" << true;
        QTest::newRow("plain, other case") << "plain" << "Brisk" << "brisk" << false;
        QTest::newRow("plain, trailing blank") << "plain" << "Brisk" << "Brisk " << false;
        QTest::newRow("plain empty, empty entry") << "plain" << "" << "" << true;
        QTest::newRow("plain empty, some entry") << "plain" << "" << "x" << false;
        // For kind "hash", verifyPassword stores a fresh hash of the stored column. The entry must
        // match letter for letter, so dropping the umlaut or changing case fails.
        QTest::newRow("hash, equal") << "hash" << "Pässwort" << "Pässwort" << true;
        QTest::newRow("hash, without umlaut") << "hash" << "Pässwort" << "Passwort" << false;
        QTest::newRow("hash, other case") << "hash" << "Pässwort" << "pässwort" << false;
        QTest::newRow("hash, empty entry") << "hash" << "Pässwort" << "" << false;
        QTest::newRow("hash of the empty text") << "hash" << "" << "" << true;
        // A value that starts like a hash but cannot be parsed is refused. The entry equals the
        // broken tail to show that the value is not compared as plain text either.
        QTest::newRow("damaged hash") << "damaged" << "$argon2id$v=19$m=8,t=1,p=1$broken" << "broken" << false;
    }

    void verifyPassword()
    {
        QFETCH(QString, kind);
        QFETCH(QString, stored);
        QFETCH(QString, entered);
        QFETCH(bool, accepted);
        // Turns the row's kind into the stored value: Null for "null", a new hash for "hash", and
        // the text itself for both "plain" and "damaged".
        const vlt::Variant value = kind == QLatin1String("null")   ? vlt::Variant::null()
                                   : kind == QLatin1String("hash") ? vlt::Variant(vlt::HashPassword(stored))
                                                                   : vlt::Variant(stored);
        QCOMPARE(vlt::VerifyPassword(value, entered), accepted);
    }

    void freshDatabaseGetsDefaultAccount()
    {
        // On an empty table this adds the administrator. The expected row shows login Brisk, user
        // type 1 and "System" as the one who last changed it.
        QVERIFY(vlt::EnsureDefaultAccount());
        QCOMPARE(Rows(QStringLiteral("SELECT Login, LastName, UserTypeFX, MutUser FROM tbl_Users")),
                 QStringLiteral("Brisk|Administrator|1|System"));
        // The key is read back, not assumed, and must be positive. keyZeroGetsNextID shows that a
        // row at key 0 is moved away.
        const int id = Rows(QStringLiteral("SELECT UserID FROM tbl_Users")).toInt();
        QVERIFY(id > 0);
        QVERIFY(vlt::IsPasswordHash(StoredPassword(id)));
        // The first password is stored as a hash yet still accepts Brisk, and only in exactly that
        // letter case.
        QCOMPARE(vlt::CheckLogin(id, QStringLiteral("Brisk")), LoginResult::Accepted);
        QCOMPARE(vlt::CheckLogin(id, QStringLiteral("brisk")), LoginResult::WrongPassword);
        // "No user chosen" is never the administrator.
        QCOMPARE(vlt::CheckLogin(0, QStringLiteral("Brisk")), LoginResult::NoSuchUser);

        // A second run finds the administrator and adds nothing.
        QVERIFY(vlt::EnsureDefaultAccount());
        // The second call leaves exactly one row.
        QCOMPARE(Rows(QStringLiteral("SELECT Count(*) FROM tbl_Users")), QStringLiteral("1"));
    }

    void settingsNameTheDefaultAccount()
    {
        // The [Accounts] entries are written before the account is made, and they replace both the
        // default login and the default password.
        QVERIFY(vlt::WriteProfileString(G().SettingsFilePath, QStringLiteral("Accounts"),
                                        QStringLiteral("DefaultLogin"), QStringLiteral("Chef")));
        QVERIFY(vlt::WriteProfileString(G().SettingsFilePath, QStringLiteral("Accounts"),
                                        QStringLiteral("DefaultPassword"), QStringLiteral("O'Neill")));
        // The apostrophe in the password has to survive storing and hashing. After that, Brisk no
        // longer opens the account.
        QVERIFY(vlt::EnsureDefaultAccount());
        QCOMPARE(Rows(QStringLiteral("SELECT Login FROM tbl_Users")), QStringLiteral("Chef"));
        const int id = Rows(QStringLiteral("SELECT UserID FROM tbl_Users")).toInt();
        QCOMPARE(vlt::CheckLogin(id, QStringLiteral("O'Neill")), LoginResult::Accepted);
        QCOMPARE(vlt::CheckLogin(id, QStringLiteral("Brisk")), LoginResult::WrongPassword);
    }

    void legacyPlainPasswordIsReplacedByItsHash()
    {
        // An account as an older database holds it, with the password as plain text. A wrong entry
        // must leave that text untouched.
        Exec(QStringLiteral("INSERT INTO tbl_Users (UserID, Login, Password, UserTypeFX) VALUES (5, 'anna', 'alt', 2)"));
        QCOMPARE(vlt::CheckLogin(5, QStringLiteral("falsch")), LoginResult::WrongPassword);
        QCOMPARE(StoredPassword(5), QStringLiteral("alt"));

        // The right entry is accepted. As part of the check, the plain text is replaced by its
        // hash.
        QCOMPARE(vlt::CheckLogin(5, QStringLiteral("alt")), LoginResult::Accepted);
        const QString hash = StoredPassword(5);
        QVERIFY2(vlt::IsPasswordHash(hash), qPrintable(hash));

        // From now on the hash is checked, and kept.
        QCOMPARE(vlt::CheckLogin(5, QStringLiteral("alt")), LoginResult::Accepted);
        QCOMPARE(vlt::CheckLogin(5, QStringLiteral("ALT")), LoginResult::WrongPassword);
        // The stored hash is the same string as before. A successful login against a hash
        // therefore does not write a new one with a new salt.
        QCOMPARE(StoredPassword(5), hash);
    }

    void newPasswordRules_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("repeated");
        // 0 means the new password is accepted. Any other value is the refusal number, one per
        // rule, as the row names give them.
        QTest::addColumn<int>("refusal");
        QTest::newRow("empty") << "" << "" << 138;
        QTest::newRow("blanks alone") << "   " << "   " << 138;
        QTest::newRow("entries differ") << "Sonne7" << "Sonne8" << 1270;
        QTest::newRow("letter case differs") << "Sonne7" << "sonne7" << 1270;
        // The first password Brisk is refused even when typed twice alike, but only in that exact
        // case. "brisk" counts as a password of its own.
        QTest::newRow("the first password again") << "Brisk" << "Brisk" << 1271;
        QTest::newRow("a password of its own") << "Sonne7" << "Sonne7" << 0;
        QTest::newRow("the first one in other letters") << "brisk" << "brisk" << 0;
    }

    void newPasswordRules()
    {
        QFETCH(QString, password);
        QFETCH(QString, repeated);
        QFETCH(int, refusal);
        QCOMPARE(vlt::CheckNewPassword(password, repeated), refusal);
    }

    void setPasswordStoresItsHash()
    {
        QVERIFY(vlt::EnsureDefaultAccount());
        // On a fresh database the only administrator still has the first password, so the list
        // holds exactly one key.
        const QList<int> admins = vlt::AdministratorsWithFirstPassword();
        QCOMPARE(admins.size(), 1);
        const int id = admins.first();
        QVERIFY(vlt::HasFirstPassword(id));
        // SetPassword records the current user's name as MutUser, which is checked below.
        G().CurrentUserName = QStringLiteral("Eva Berg");

        vlt::SetPassword(id, QStringLiteral("Sonne7"));
        const QString stored = StoredPassword(id);
        QVERIFY2(vlt::IsPasswordHash(stored), qPrintable(stored));
        QVERIFY(!stored.contains(QLatin1String("Sonne7")));
        QCOMPARE(Rows(QStringLiteral("SELECT MutUser FROM tbl_Users WHERE UserID=%1").arg(id)), QStringLiteral("Eva Berg"));
        QCOMPARE(vlt::CheckLogin(id, QStringLiteral("Sonne7")), LoginResult::Accepted);
        QCOMPARE(vlt::CheckLogin(id, QStringLiteral("Brisk")), LoginResult::WrongPassword);
        // Once the password is changed, neither this user nor any administrator counts as having
        // the first password.
        QVERIFY(!vlt::HasFirstPassword(id));
        QVERIFY(!vlt::AdministratorHasFirstPassword());

        // A user deleted meanwhile is not brought back.
        Exec(QStringLiteral("DELETE FROM tbl_Users WHERE UserID=%1").arg(id));
        // Once the row is gone, SetPassword throws RecordConflict instead of writing. The empty
        // StoredPassword shows no row was created again.
        QVERIFY_THROWS_EXCEPTION(vlt::RecordConflict, vlt::SetPassword(id, QStringLiteral("Mond8")));
        QCOMPARE(StoredPassword(id), QString());
    }

    void loginWithoutStoredPassword()
    {
        Exec(QStringLiteral("INSERT INTO tbl_Users (UserID, Login, Password, UserTypeFX) VALUES (6, 'gast', Null, 2)"));
        // A Null password refuses any text but accepts the empty entry.
        QCOMPARE(vlt::CheckLogin(6, QStringLiteral("irgendwas")), LoginResult::WrongPassword);
        QCOMPARE(vlt::CheckLogin(6, QString()), LoginResult::Accepted);
        // Unlike a plain password, a Null one is not turned into a hash by the accepted login; it
        // stays Null.
        QCOMPARE(Rows(QStringLiteral("SELECT Password IS NULL FROM tbl_Users WHERE UserID=6")), QStringLiteral("1"));
        // A key without a row gives NoSuchUser, not a wrong password.
        QCOMPARE(vlt::CheckLogin(7, QString()), LoginResult::NoSuchUser);
    }

    // The login over a table of accounts: what each entry gives, who becomes
    // the current user, whether the settings are offered, and what stays
    // stored as the password afterwards.
    void loginCases_data()
    {
        QTest::addColumn<int>("userID");
        QTest::addColumn<QString>("entered");
        QTest::addColumn<LoginResult>("result");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("administrator");
        QTest::addColumn<QString>("storedAfter");   // "hash", "null" or the plain text

        const auto accepted = LoginResult::Accepted;
        const auto wrong = LoginResult::WrongPassword;
        const auto none = LoginResult::NoSuchUser;
        // Each row gives the key and the entry. Then come what CheckLogin returns, the display
        // name and type it fills in (empty and 0 on refusal), whether that type is an
        // administrator, and the password stored afterwards.
        QTest::newRow("hash, right") << 1 << "Geheim" << accepted << "Eva Berg" << 1 << true << "hash";
        QTest::newRow("hash, wrong case") << 1 << "geheim" << wrong << "" << 0 << false << "hash";
        QTest::newRow("hash, empty entry") << 1 << "" << wrong << "" << 0 << false << "hash";
        QTest::newRow("plain, right, becomes hash") << 2 << "alt" << accepted << "Keller" << 2 << false << "hash";
        QTest::newRow("plain, wrong, stays") << 2 << "ALT" << wrong << "" << 0 << false << "alt";
        QTest::newRow("null, empty entry") << 3 << "" << accepted << "Gast" << 2 << false << "null";
        QTest::newRow("null, any entry") << 3 << "x" << wrong << "" << 0 << false << "null";
        // An empty stored text behaves differently from Null. The accepted empty entry replaces it
        // with a hash, while a refused entry leaves it empty.
        QTest::newRow("empty, empty entry") << 4 << "" << accepted << "Tom" << 0 << false << "hash";
        QTest::newRow("empty, any entry") << 4 << "x" << wrong << "" << 0 << false << "";
        // A Null user type is read as 0, and the plain password is still upgraded to a hash.
        QTest::newRow("type missing") << 5 << "pw" << accepted << "Ohne Typ" << 0 << false << "hash";
        // Keys 0, 9 and -1 have no row. All stored-password checks below are skipped for them.
        QTest::newRow("no user chosen") << 0 << "" << none << "" << 0 << false << "";
        QTest::newRow("key of no row") << 9 << "Geheim" << none << "" << 0 << false << "";
        QTest::newRow("negative key") << -1 << "" << none << "" << 0 << false << "";
    }

    void loginCases()
    {
        QFETCH(int, userID);
        QFETCH(QString, entered);
        QFETCH(LoginResult, result);
        QFETCH(QString, name);
        QFETCH(int, type);
        QFETCH(bool, administrator);
        QFETCH(QString, storedAfter);

        // Sets up five accounts: 1 an administrator with a hashed password, 2 a plain password
        // with an empty first name, 3 a Null password and Null first name, 4 an empty password and
        // Null last name, and 5 (inserted separately) a Null user type. The expected display names
        // show how first and last name join when one is empty or Null.
        Exec(QStringLiteral("INSERT INTO tbl_Users (UserID, Login, Password, FirstName, LastName, UserTypeFX) VALUES "
                            "(1, 'chef', '%1', 'Eva', 'Berg', 1), (2, 'anna', 'alt', '', 'Keller', 2), "
                            "(3, 'gast', Null, Null, 'Gast', 2), (4, 'leer', '', 'Tom', Null, 0)")
                 .arg(vlt::HashPassword(QStringLiteral("Geheim"))));
        Exec(QStringLiteral("INSERT INTO tbl_Users (UserID, Login, Password, FirstName, LastName, UserTypeFX) "
                            "VALUES (5, 'typlos', 'pw', 'Ohne', 'Typ', Null)"));
        // The current user is set to fixed values first, so the checks after SetCurrentUser prove
        // that it replaced them.
        G().CurrentUserName = QStringLiteral("Administrator");
        G().CurrentUserType = 0;
        G().CurrentUserID = 0;

        vlt::LoginUser user;
        // The LoginUser is filled even when the login is refused. The row then expects an empty
        // name and type 0.
        QCOMPARE(vlt::CheckLogin(userID, entered, &user), result);
        QCOMPARE(user.displayName, name);
        QCOMPARE(user.userType, type);
        QCOMPARE(vlt::IsAdministrator(user.userType), administrator);
        if (result == LoginResult::Accepted) {
            QCOMPARE(user.userID, userID);
            // Only an accepted login is made the current user.
            vlt::SetCurrentUser(user);
            QCOMPARE(G().CurrentUserName, name);
            QCOMPARE(G().CurrentUserType, type);
            QCOMPARE(G().CurrentUserID, userID);
            // The same entry logs in again, now against what is stored.
            QCOMPARE(vlt::CheckLogin(userID, entered), LoginResult::Accepted);
        }

        // An empty storedAfter means the stored text must be empty, checked only for keys 1 to 8.
        // The keys without a row fall through every branch, and only the count below applies to
        // them.
        if (storedAfter.isEmpty() && userID > 0 && userID < 9)
            QCOMPARE(StoredPassword(userID), QString());
        else if (storedAfter == QLatin1String("hash"))
            QVERIFY2(vlt::IsPasswordHash(StoredPassword(userID)), qPrintable(StoredPassword(userID)));
        else if (storedAfter == QLatin1String("null"))
            QCOMPARE(Rows(QStringLiteral("SELECT Password IS NULL FROM tbl_Users WHERE UserID=%1").arg(userID)),
                     QStringLiteral("1"));
        else if (!storedAfter.isEmpty())
            QCOMPARE(StoredPassword(userID), storedAfter);
        // Nothing but the login's own row changes.
        QCOMPARE(Rows(QStringLiteral("SELECT Count(*) FROM tbl_Users")), QStringLiteral("5"));
    }

    void administratorIsTypeOneOnly_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("administrator");
        // Only type 1 makes an administrator. 0, 2, a negative value and an unknown value do not.
        QTest::newRow("none") << 0 << false;
        QTest::newRow("administrator") << 1 << true;
        QTest::newRow("user") << 2 << false;
        QTest::newRow("negative") << -1 << false;
        QTest::newRow("unknown") << 3 << false;
    }

    void administratorIsTypeOneOnly()
    {
        QFETCH(int, type);
        QFETCH(bool, administrator);
        QCOMPARE(vlt::IsAdministrator(type), administrator);
    }

    void keyZeroGetsNextID()
    {
        // An older file: the default administrator at key 0 with its plain password.
        Exec(QStringLiteral("INSERT INTO tbl_Users (UserID, Login, Password, UserTypeFX) VALUES "
                            "(0, 'Brisk', 'Brisk', 1), (3, 'anna', 'x', 2)"));
        // The administrator at key 0 moves to one above the highest key: with 3 the highest, it
        // becomes 4. Its plain Brisk still opens the account at the new key, and no second
        // administrator is added.
        QVERIFY(vlt::EnsureDefaultAccount());
        QCOMPARE(Rows(QStringLiteral("SELECT UserID, Login FROM tbl_Users ORDER BY UserID")),
                 QStringLiteral("3|anna\n4|Brisk"));
        QCOMPARE(vlt::CheckLogin(0, QStringLiteral("Brisk")), LoginResult::NoSuchUser);
        QCOMPARE(vlt::CheckLogin(4, QStringLiteral("Brisk")), LoginResult::Accepted);
    }

    void failureChangesNothing()
    {
        // anna sits at key 0 and is not an administrator, so the call must both renumber her and
        // insert a new row.
        Exec(QStringLiteral("INSERT INTO tbl_Users (UserID, Login, UserTypeFX) VALUES (0, 'anna', 2)"));
        // Adding the administrator fails after the key 0 row was renumbered.
        QVERIFY(fixture::RunSql(m_db, "CREATE TRIGGER refuse BEFORE INSERT ON tbl_Users "
                                      "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
        // The call returns false and anna is back at key 0. The renumbering and the refused insert
        // were undone together.
        QVERIFY(!vlt::EnsureDefaultAccount());
        QCOMPARE(Rows(QStringLiteral("SELECT UserID, Login FROM tbl_Users")), QStringLiteral("0|anna"));
    }

    void noConnection()
    {
        // Without a connection both calls fail quietly: false, and NoSuchUser rather than an
        // exception.
        fixture::CloseDatabase();
        QVERIFY(!vlt::EnsureDefaultAccount());
        QCOMPARE(vlt::CheckLogin(1, QStringLiteral("Brisk")), LoginResult::NoSuchUser);
    }

    void loginDelays_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<uint>("delay");
        // Delays are in milliseconds. The first failure gives 1000, each further failure doubles
        // it (2000, 4000, then 16000 after the fifth), and the sixth would give 32000 but is
        // capped at 30000.
        QTest::newRow("none") << 0 << 0u;
        QTest::newRow("first") << 1 << 1000u;
        QTest::newRow("second") << 2 << 2000u;
        QTest::newRow("third") << 3 << 4000u;
        QTest::newRow("fifth") << 5 << 16000u;
        QTest::newRow("sixth: capped") << 6 << 30000u;
        QTest::newRow("many") << 1000 << 30000u;
    }
    void loginDelays()
    {
        QFETCH(int, failures);
        QFETCH(uint, delay);
        QCOMPARE(vlt::LoginThrottle::DelayAfter(failures), quint32(delay));
        // The same through the failures themselves, the clock at its wrap.
        vlt::LoginThrottle::Reset();
        // The clock value lies 256 below the 32-bit wrap, so start + expected wraps for any delay
        // above 256. For example, 0xFFFFFF00 + 1000 gives 744, and WaitLeft must still count from
        // start.
        const quint32 start = 0xFFFFFF00u;
        // At most 20 failures are recorded. The row with 1000 failures therefore stays quick,
        // while its delay is already at the cap.
        for (int i = 0; i < qMin(failures, 20); ++i)
            vlt::LoginThrottle::Failed(7, start);
        const quint32 expected = vlt::LoginThrottle::DelayAfter(qMin(failures, 20));
        // WaitLeft counts down from the last failure: the full delay at start, 1 millisecond one
        // tick before the end, and 0 at the end.
        QCOMPARE(vlt::LoginThrottle::WaitLeft(7, start), expected);
        QCOMPARE(vlt::LoginThrottle::WaitLeft(7, start + expected), 0u);
        if (expected > 0)
            QCOMPARE(vlt::LoginThrottle::WaitLeft(7, start + expected - 1), 1u);
        // Failures are kept per user key: key 8 never failed and has no wait.
        QCOMPARE(vlt::LoginThrottle::WaitLeft(8, start), 0u);
        // A success clears the failures of key 7, so its wait ends at once.
        vlt::LoginThrottle::Succeeded(7);
        QCOMPARE(vlt::LoginThrottle::WaitLeft(7, start), 0u);
    }

};

QTEST_GUILESS_MAIN(TestAccounts)
#include "test_accounts.moc"
