#pragma once
// The desktop whose icons Layvault keeps: one interface over whatever draws
// the icons (a real desktop, or a fake one in tests), so the layout store
// never knows which.

#include <QString>
#include <QtGlobal>

#include <memory>

namespace layvault {

// One desktop icon as the layout store sees it.
struct DesktopItem {
    // The icon's unique, case-sensitive name on this desktop (for a file
    // icon on the Xfce desktop its path relative to the Desktop folder). The
    // layout store names its value by it.
    QString name;
    // The label the desktop shows under the icon.
    QString text;
    // The icon's position, packed as the store keeps it: x in the low 16 bits,
    // y in the high 16 bits, each the low 16 bits in two's complement.
    quint32 position = 0;
};

// Packs and unpacks a position the way the layout store keeps it.
quint32 PackPosition(int x, int y);
int PositionX(quint32 packed);
int PositionY(quint32 packed);

// Access to the icons of one desktop. Every operation of the layout store runs
// attach, open, the item calls, commit, close, in that order, on one object.
class DesktopHost {
public:
    virtual ~DesktopHost() = default;

    // Finds the running desktop. False when there is none; errorCode() then
    // tells where the search stopped.
    virtual bool attach() = 0;
    // After a failed attach: the step number the search stopped at, a blank,
    // and the system error number in decimal ("0 2" when no desktop runs).
    virtual QString errorCode() const = 0;
    // After a failed attach: the desktop runs but has not laid out its icons
    // for this screen size yet (told plainly instead of "not found").
    virtual bool notLaidOut() const { return false; }

    // Gets the desktop ready for item calls (reads its icons). False when that
    // is not possible; the caller then stops without a message.
    virtual bool open() = 0;
    // Lets go of what open took. Safe to call when open failed or never ran.
    virtual void close() = 0;

    // Number of icons; items are numbered 0 to count() - 1.
    virtual int count() const = 0;
    // Fills item with icon index's key, label and position. False when the
    // icon can't be read; item is then left as it was.
    virtual bool readItem(int index, DesktopItem &item) = 0;
    // Moves icon index to a packed position (see PackPosition). False when the
    // desktop refused.
    virtual bool setItemPosition(int index, quint32 position) = 0;

    // Whether the desktop snaps icons to its grid ("Align to Grid"); false on
    // a desktop that has no such thing.
    virtual bool alignToGrid() const = 0;
    // Whether the desktop arranges icons by itself ("Auto Arrange"); false on
    // a desktop that has no such thing.
    virtual bool autoArrange() const = 0;
    // Turns Align to Grid over (on becomes off and the other way round). No
    // effect where the desktop has no such setting.
    virtual void toggleAlignToGrid() = 0;
    // Turns Auto Arrange over. No effect where the desktop has no such setting.
    virtual void toggleAutoArrange() = 0;

    // Makes the positions set since open() take effect and last (a desktop
    // that applies each move at once returns true). False when that failed;
    // failure() then says why.
    virtual bool commit() = 0;
    // What went wrong in the last failed open or commit, in the desktop's
    // own terms (for the message that follows); may be empty.
    virtual QString failure() const { return QString(); }

    // The name a stored value has for this desktop: values written under an
    // older form of the icon's name (a file's absolute path in the user's
    // Desktop folder) are read under the name readItem gives now. Needs no
    // attach: the import names the values it writes by it.
    virtual QString layoutName(const QString &storedName) const { return storedName; }

    // A short name of the desktop served, for messages and logs
    // (e.g. "Xfce", "fake").
    virtual QString displayName() const = 0;
};

// The desktop host chosen by the environment variable LAYVAULT_DESKTOP:
// "fake" is the file-backed fake desktop (see fakedesktop.h); the name of a
// real backend takes that one; "auto" or unset takes the first real backend
// that finds its desktop running. With none, a host whose attach fails at
// step 0.
std::unique_ptr<DesktopHost> CreateDesktopHost();

} // namespace layvault
