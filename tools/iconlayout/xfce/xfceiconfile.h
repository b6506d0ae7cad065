#pragma once
// The icon position file of the Xfce desktop (xfdesktop 4.18):
// "$XDG_CONFIG_HOME/xfce4/desktop/icons.screen0-<W>x<H>.rc", one group per
// icon named by its key (a path, a volume's UUID, or a label), each with
// "row" and "col". The desktop reads it with its own INI reader, whose rules
// this class follows: a group name ends at the first "]", key and value are
// split at the first "=", blanks around the value are dropped.
//
// Changes touch only the row and col lines of the groups they move; every
// other line (unknown groups, unknown keys, comments) is written back as read.

#include <QByteArray>
#include <QList>
#include <QString>

namespace layvault::xfce {

// The group whose presence tells the desktop to match icons by their key
// rather than by their label. Never dropped.
inline constexpr char kVersionGroup[] = "xfdesktop-version-4.10.3+-rcfile_format";

struct IconEntry {
    QString name;       // the group name as the desktop reads it
    bool readable = false;  // false: the name or its row/col can't be trusted
    int row = -1;
    int col = -1;
    // The names its group headers give in full (up to the last "]"), as the
    // bytes of a file's path: what tells whether its file still exists.
    QList<QByteArray> wholeNames;
};

class IconFile {
public:
    // Parses the file's bytes. Never fails: what the desktop would ignore is
    // kept as text and left alone.
    static IconFile parse(const QByteArray &data);

    // The icon groups in file order (the version group and entries before the
    // first group are not icons).
    const QList<IconEntry> &icons() const { return m_icons; }
    // Index of the icon named name, or -1.
    int indexOf(const QString &name) const;

    // Sets row and col of the icon named name. False (and nothing changed)
    // when there is no such icon, it is unreadable, or row/col is negative.
    bool setPosition(const QString &name, int row, int col);

    // Drops the row and col lines of the icon named name, so the desktop
    // places it in a free cell. False when there is no such writable icon.
    bool forgetPosition(const QString &name);

    // Drops the icon at index with every line of its group (an entry whose
    // icon is gone). False for an index out of range.
    bool removeIcon(int index);

    // The file's bytes, with the version group first when it was missing.
    QByteArray serialize() const;

    // Whether the desktop would read name back as written: not empty, no "]"
    // and no line break, valid UTF-8 round trip.
    static bool isWritableName(const QString &name);

private:
    struct Group {
        QString name;
        bool truncated = false;  // text followed the first "]"
        int headerLine = -1;
        int lastLine = -1;       // last line that belongs to the group
        int rowLine = -1;
        int colLine = -1;
        QList<QByteArray> wholeNames;
    };
    QList<QByteArray> m_lines;   // without line ends
    QList<int> m_lineGroup;      // per line: the group it belongs to, -1 before the first
    QList<Group> m_groups;       // one per distinct name, merged as the desktop merges them
    QList<IconEntry> m_icons;
    bool m_hasVersionGroup = false;

    void rebuildIcons();
    // The file without the lines of group g that drop says to drop.
    template <class Drop>
    IconFile without(int g, Drop drop) const;
    int writableGroup(const QString &name) const;
    static bool parseInt(const QByteArray &value, int &out);
    static bool keyValue(const QByteArray &line, QByteArray &key, QByteArray &value);
};

} // namespace layvault::xfce
