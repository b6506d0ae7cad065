/*
 * Handles user accounts: hashes passwords with libsodium's Argon2id, verifies both those hashes
 * and plain stored passwords, and rehashes a plain one at its first accepted login. Failed logins
 * are counted per user in process memory to space out retries. It also finds administrators still
 * holding the configured first password, checks and stores new passwords, and at the start makes
 * sure an administrator exists and no account holds key 0. Hashing is done before a transaction
 * opens so the write lock stays short.
 */
#include "core/lib/accounts.h"

#include "core/lib/conversions.h"
#include "core/lib/database.h"
#include "core/lib/globals.h"
#include "core/lib/helpers.h"
#include "core/lib/recordbinding.h"
#include "core/lib/settings.h"
#include "core/lib/texts.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

#include <sodium.h>

#include <atomic>
#include <stdexcept>

#include <QHash>

namespace vlt {

namespace {

const QString HashPrefix = QStringLiteral("$argon2id$");

// Atomic, so setting and reading the cost from different threads do not race.
std::atomic<PasswordCost> s_cost{PasswordCost::Interactive};

void RequireSodium()
{
    // sodium_init runs once, on the first call; a failure is kept and every later call throws
    // again.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("The password hash library can't be initialised.");
}

// A fixed-size digest, so plain passwords compare in constant time whatever their length.
QByteArray Digest(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    QByteArray digest(crypto_generichash_BYTES, Qt::Uninitialized);
    // An unkeyed generic hash of the UTF-8 bytes, crypto_generichash_BYTES long whatever the
    // input.
    crypto_generichash(reinterpret_cast<unsigned char *>(digest.data()), size_t(digest.size()),
                       reinterpret_cast<const unsigned char *>(bytes.constData()), size_t(bytes.size()), nullptr, 0);
    return digest;
}

struct UsersState
{
    bool hasAdministrator = false;
    bool hasKeyZero = false;
};

UsersState ReadUsersState()
{
    UsersState state;
    state.hasAdministrator = !OpenRecordset(QStringLiteral("SELECT UserID FROM tbl_Users WHERE UserTypeFX=1"))->EOF_();
    state.hasKeyZero = !OpenRecordset(QStringLiteral("SELECT UserID FROM tbl_Users WHERE UserID=0"))->EOF_();
    return state;
}

QString Setting(const char *key, const char *defaultValue)
{
    return GetIniValue(QLatin1String(AccountsSection), QLatin1String(key), QLatin1String(defaultValue));
}

} // namespace

void SetPasswordCost(PasswordCost cost)
{
    s_cost = cost;
}

QString HashPassword(const QString &password)
{
    RequireSodium();
    const bool cheap = s_cost == PasswordCost::Cheap;
    // Cheap takes the library's minimum passes and memory, otherwise its interactive limits; the
    // encoded string records its own parameters, so VerifyPassword needs no cost setting.
    const unsigned long long passes = cheap ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const size_t memory = cheap ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    const QByteArray bytes = password.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(hash, bytes.constData(), size_t(bytes.size()), passes, memory,
                              crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        throw std::runtime_error("The password hash can't be computed (out of memory).");
    // The encoded hash is ASCII and begins with HashPrefix, which is how IsPasswordHash tells it
    // from a plain password.
    return QString::fromLatin1(hash);
}

bool IsPasswordHash(const QString &stored)
{
    return stored.startsWith(HashPrefix);
}

bool VerifyPassword(const Variant &stored, const QString &entered)
{
    // No password is the empty one, not a password that anything matches.
    if (stored.isNull())
        return entered.isEmpty();
    const QString text = stored.toText();
    if (!IsPasswordHash(text)) {
        // A stored text without the prefix is a plain password; both sides are digested so
        // sodium_memcmp compares equal lengths.
        RequireSodium();
        const QByteArray a = Digest(text);
        const QByteArray b = Digest(entered);
        return sodium_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
    }
    const QByteArray hash = text.toLatin1();
    // A text this long can't be one HashPassword made, whose buffer holds crypto_pwhash_STRBYTES
    // bytes with the terminator; it is refused without calling the verifier.
    if (hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    RequireSodium();
    const QByteArray bytes = entered.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), bytes.constData(), size_t(bytes.size())) == 0;
}

LoginResult CheckLogin(int userID, const QString &password, LoginUser *user)
{
    // Key 0 and below are never accounts; EnsureDefaultAccount moves key 0 away.
    if (userID <= 0)
        return LoginResult::NoSuchUser;
    try {
        auto rs = OpenRecordset(QStringLiteral("SELECT * FROM tbl_Users WHERE UserID=") + QString::number(userID));
        if (rs->EOF_())
            return LoginResult::NoSuchUser;
        const Variant stored = rs->Field(QStringLiteral("Password"));
        if (!VerifyPassword(stored, password))
            return LoginResult::WrongPassword;
        // A plain password that matched is replaced by its hash in the same row; a Null password
        // stays Null.
        if (!stored.isNull() && !IsPasswordHash(stored.toText())) {
            try {
                rs->SetField(QStringLiteral("Password"), HashPassword(password));
                rs->Update();
            } catch (const std::exception &) {
                // Still plain: the next login stores the hash.
                rs->CancelUpdate();
            }
        }
        if (user) {
            user->userID = userID;
            user->displayName = (rs->Field(QStringLiteral("FirstName")).toText() + QLatin1Char(' ')
                                 + rs->Field(QStringLiteral("LastName")).toText())
                                    .trimmed();
            user->userType = int(ToLong(rs->Field(QStringLiteral("UserTypeFX"))));
        }
        return LoginResult::Accepted;
    } catch (const std::exception &) {
        return LoginResult::NoSuchUser;
    }
}

namespace {

struct Failures
{
    int count = 0;
    quint32 at = 0;   // tick of the last failure
};

QHash<int, Failures> &FailedLogins()
{
    static QHash<int, Failures> failures;
    return failures;
}

} // namespace

quint32 LoginThrottle::DelayAfter(int failures)
{
    constexpr quint32 cap = 30000;
    if (failures <= 0)
        return 0;
    if (failures > 6)
        return cap;
    // The delay doubles from one second: 1 failure gives 1000 ms, 5 give 16000, 6 would give 32000
    // and is capped at 30000; counts above 6 return the cap directly so the shift stays small.
    return qMin(cap, quint32(1000) << (failures - 1));
}

quint32 LoginThrottle::WaitLeft(int userID, quint32 now)
{
    const auto it = FailedLogins().constFind(userID);
    if (it == FailedLogins().constEnd())
        return 0;
    const quint32 delay = DelayAfter(it->count);
    // Unsigned subtraction stays right across the wrap: a failure at 0xFFFFFF00 and now at 0x100
    // give 512 ms passed.
    const quint32 passed = now - it->at;   // the tick count wraps
    return passed >= delay ? 0 : delay - passed;
}

void LoginThrottle::Failed(int userID, quint32 now)
{
    Failures &f = FailedLogins()[userID];
    ++f.count;
    f.at = now;
}

void LoginThrottle::Succeeded(int userID)
{
    FailedLogins().remove(userID);
}

void LoginThrottle::Reset()
{
    FailedLogins().clear();
}

bool HasFirstPassword(int userID)
{
    try {
        auto rs = OpenRecordset(QStringLiteral("SELECT Password FROM tbl_Users WHERE UserID=") + QString::number(userID));
        return !rs->EOF_()
               && VerifyPassword(rs->Field(QStringLiteral("Password")), Setting(DefaultPasswordKey, DefaultPasswordValue));
    } catch (const std::exception &) {
        // A failed read counts as not having the first password.
        return false;
    }
}

bool AdministratorHasFirstPassword()
{
    return !AdministratorsWithFirstPassword().isEmpty();
}

QList<int> AdministratorsWithFirstPassword()
{
    QList<int> users;
    try {
        const QString first = Setting(DefaultPasswordKey, DefaultPasswordValue);
        for (auto rs = OpenRecordset(QStringLiteral("SELECT UserID, Password FROM tbl_Users WHERE UserTypeFX=1 "
                                                    "ORDER BY UserID"));
             !rs->EOF_(); rs->MoveNext())
            if (VerifyPassword(rs->Field(QStringLiteral("Password")), first))
                users << int(ToLong(rs->Field(QStringLiteral("UserID"))));
    } catch (const std::exception &) {
    }
    // After a failed read the list holds the administrators found before it, possibly none.
    return users;
}

int CheckNewPassword(const QString &password, const QString &repeated)
{
    // As the users editor: blanks alone are no password.
    if (password.trimmed().isEmpty())
        return 138;
    // The checks run in this order, so a blank password is reported before a mismatch and the
    // first password is refused only once both entries agree; 0 accepts.
    if (password != repeated)
        return 1270;
    if (password == Setting(DefaultPasswordKey, DefaultPasswordValue))
        return 1271;
    return 0;
}

void SetPassword(int userID, const QString &password)
{
    // Hashed before the transaction, so the write lock is held briefly.
    const QString hash = HashPassword(password);
    db::TransactionScope scope(RequireConnection());
    const RecordsetPtr rs = OpenRowForSave(QStringLiteral("tbl_Users"), QStringLiteral("UserID"), userID, nullptr);
    // No row under this key is reported as a RecordConflict and nothing is written.
    if (rs->EOF_())
        throw RecordConflict(QStringLiteral("tbl_Users"), userID, true);
    try {
        rs->SetField(QStringLiteral("Password"), hash);
        StampBookkeeping(*rs, false);
        rs->Update();
    } catch (...) {
        // The pending edit is cancelled before the error goes on; the scope is committed only
        // after Update returns.
        rs->CancelUpdate();
        throw;
    }
    scope.Commit();
}

bool IsAdministrator(int userType)
{
    return userType == kAdministratorType;
}

void SetCurrentUser(const LoginUser &user)
{
    GlobalState &g = G();
    g.CurrentUserName = user.displayName;
    g.CurrentUserType = user.userType;
    g.CurrentUserID = user.userID;
}

bool EnsureDefaultAccount()
{
    const auto &conn = G().DbConnection;
    if (!conn)
        return false;
    try {
        // Most starts change nothing: no write lock, no hash then.
        const UsersState before = ReadUsersState();
        if (before.hasAdministrator && !before.hasKeyZero)
            return true;
        // Hashed before the transaction, so the write lock is held briefly,
        // and without the start's read lock: nobody waits for the hash.
        conn->EndYieldingRead();
        const QString login = Setting(DefaultLoginKey, DefaultLoginValue);
        const auto defaultHash = [] { return HashPassword(Setting(DefaultPasswordKey, DefaultPasswordValue)); };
        // The hash is made here only when the first read found no administrator.
        QString hash = before.hasAdministrator ? QString() : defaultHash();

        db::TransactionScope scope(*conn);
        // Read again inside the transaction, since another workstation may have changed the table
        // after the first read.
        const UsersState state = ReadUsersState();
        // Key 0 means "no user chosen" in the drop-downs; no account may have it.
        if (state.hasKeyZero)
            ExecuteSQL(QStringLiteral("UPDATE tbl_Users SET UserID=")
                       + QString::number(NextID(QStringLiteral("tbl_Users"), QStringLiteral("UserID")))
                       + QStringLiteral(" WHERE UserID=0"));
        if (!state.hasAdministrator) {
            // This query serves only to open the table for AddNew; after the renumbering no row
            // holds key 0.
            auto rs = OpenRecordset(QStringLiteral("SELECT * FROM tbl_Users WHERE UserID=0"));
            rs->AddNew();
            rs->SetField(QStringLiteral("UserID"), NextID(QStringLiteral("tbl_Users"), QStringLiteral("UserID")));
            rs->SetField(QStringLiteral("Login"), login);
            // An empty hash means the first read saw an administrator that the second did not, so
            // the hash is made now, inside the transaction.
            rs->SetField(QStringLiteral("Password"), hash.isEmpty() ? defaultHash() : hash);
            rs->SetField(QStringLiteral("LastName"), GetText(6));
            rs->SetField(QStringLiteral("UserTypeFX"), 1);
            rs->SetField(QStringLiteral("MutUser"), QStringLiteral("System"));
            rs->Update();
        }
        scope.Commit();
        return true;
    } catch (const std::exception &) {
        // Any exception gives false; Commit is reached only when every step succeeded.
        return false;
    }
}

} // namespace vlt
