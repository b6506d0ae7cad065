#pragma once
// User accounts: the password hash, the check of a login, and the
// administrator account that must always exist.
//
// tbl_Users.Password holds "$argon2id$v=19$m=<KiB>,t=<passes>,p=1$<salt>$<hash>"
// (Argon2id with a random salt). A value without that prefix is a plain
// password from an older file; the first login that matches it stores its
// hash instead. A Password without a value (Null, or the empty text) accepts
// only an empty entry.

#include "platform/base/variant.h"

#include <QList>
#include <QString>

namespace vlt {

// The cost of new hashes. Interactive (the program's: 64 MiB, 2 passes)
// unless a test sets Cheap; stored hashes carry their own cost.
enum class PasswordCost { Interactive, Cheap };
void SetPasswordCost(PasswordCost cost);

// The salted hash of a password as stored in tbl_Users.Password. Throws
// std::runtime_error when it can't be computed (out of memory).
QString HashPassword(const QString &password);

// True for a stored value that is a hash of HashPassword.
bool IsPasswordHash(const QString &stored);

// The entry against a stored Password value: a hash is verified in constant
// time, a plain password compared exactly (letter case counts), Null accepts
// only an empty entry.
bool VerifyPassword(const Variant &stored, const QString &entered);

enum class LoginResult { NoSuchUser, WrongPassword, Accepted };

// Who logged in, as the global state keeps it.
struct LoginUser
{
    int userID = 0;
    // The trimmed first name, a blank and the last name.
    QString displayName;
    // UserTypeFX: 1 administrator, 2 user, 0 none.
    int userType = 0;
};

// The password of the user with that key. Key 0 or less ("no user chosen"),
// a key no row has and a failed query give NoSuchUser. Accepting a plain
// password stores its hash in its place; user, when given, receives the
// account on Accepted.
LoginResult CheckLogin(int userID, const QString &password, LoginUser *user = nullptr);

// Failed logins, per user and in memory only: after the n-th failure in a
// row the user's next try must wait 2^(n-1) seconds (1 s, 2 s, 4 s ...), at
// most 30 s; a successful login forgets them. Times are tick counts in ms
// (forms::Clock's), so tests move a clock of their own.
class LoginThrottle
{
public:
    // The wait after that many failures in a row; 0 for none.
    static quint32 DelayAfter(int failures);
    // How many ms the user must still wait at now; 0 when a try may go ahead.
    static quint32 WaitLeft(int userID, quint32 now);
    static void Failed(int userID, quint32 now);
    static void Succeeded(int userID);
    static void Reset();
};

// Whether the user's stored password is still the first one the default
// administrator account was given (the settings file's, or the built-in one).
bool HasFirstPassword(int userID);
// Whether any administrator still has it, and which (their UserIDs).
bool AdministratorHasFirstPassword();
QList<int> AdministratorsWithFirstPassword();

// Why a new password can't be taken: 0 when it can, else the number of the
// text that says why (empty, the entries differ, the first password again).
int CheckNewPassword(const QString &password, const QString &repeated);
// Stores the hash of password as the user's password, with the bookkeeping,
// in one transaction. Raises DbError when it can't (RecordConflict when the
// user's row is gone).
void SetPassword(int userID, const QString &password);

// The user type of an administrator.
inline constexpr int kAdministratorType = 1;
// Only an administrator (type 1) is offered the settings; a user without a
// type is none.
bool IsAdministrator(int userType);

// An accepted login makes the user the current one: G().CurrentUserName,
// CurrentUserType and CurrentUserID.
void SetCurrentUser(const LoginUser &user);

// Settings file keys of the default administrator account.
inline constexpr const char *AccountsSection = "Accounts";
inline constexpr const char *DefaultLoginKey = "DefaultLogin";
inline constexpr const char *DefaultPasswordKey = "DefaultPassword";
inline constexpr const char *DefaultLoginValue = "Brisk";
inline constexpr const char *DefaultPasswordValue = "Brisk";

// Gives a tbl_Users row with UserID 0 (from an older file) a key of NextID,
// and adds the default administrator account when no user of type 1 exists:
// key NextID, Login and the hash of the password from the settings file
// ([Accounts] DefaultLogin and DefaultPassword, both "Brisk" when missing),
// LastName text 6, UserTypeFX 1, MutUser "System". One transaction: a
// failure changes nothing. True when an administrator exists afterwards.
bool EnsureDefaultAccount();

} // namespace vlt
