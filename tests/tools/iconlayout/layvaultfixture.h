#pragma once
// The ground every Layvault test stands on: a private configuration and lock
// folder, an offscreen screen of a chosen size, a fresh store and state per
// test, and boxes answered by script and recorded.

#include "tools/iconlayout/common.h"
#include "tools/iconlayout/fakedesktop.h"
#include "tools/iconlayout/layoutstore.h"
#include "tools/iconlayout/options.h"
#include "tools/iconlayout/regstore.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>

namespace layvault_test {

// Sets up the environment before the application exists, then runs the test
// object. The screen is width x height device pixels.
template <class T>
int RunLayvaultTest(int argc, char **argv, int width = 1280, int height = 1024)
{
    static QTemporaryDir root;
    const QString config = root.filePath(QStringLiteral("config"));
    const QString runtime = root.filePath(QStringLiteral("runtime"));
    QDir().mkpath(config);
    QDir().mkpath(runtime);
    ::chmod(QFile::encodeName(runtime).constData(), 0700);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    const QString screen = root.filePath(QStringLiteral("screen.json"));
    QFile file(screen);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QStringLiteral(R"({"screens":[{"name":"S","x":0,"y":0,"width":%1,"height":%2,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})")
                       .arg(width).arg(height).toUtf8());
        file.close();
    }
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screen));
    QApplication app(argc, argv);
    T test;
    return QTest::qExec(&test, argc, argv);
}

// Boxes shown during a test, answered from a script (IdYes when it runs out).
struct BoxScript {
    QList<layvault::BoxRecord> shown;
    QList<int> answers;
    void install()
    {
        layvault::SetBoxAnswerer([this](const layvault::BoxRecord &box) {
            shown << box;
            return answers.isEmpty() ? int(layvault::IdYes) : answers.takeFirst();
        });
    }
    QStringList captions() const
    {
        QStringList list;
        for (const auto &box : shown)
            list << box.caption;
        return list;
    }
};

// Commands act on the fake desktop and answer their boxes from the script;
// UseFakes at a test's start, DropFakes at its end.
inline void UseFakes(layvault::FakeDesktopState &desktop, BoxScript &boxes)
{
    desktop = layvault::FakeDesktopState();
    boxes = BoxScript();
    boxes.install();
    layvault::SetDesktopMaker([&desktop] { return std::make_unique<layvault::FakeDesktopHost>(desktop); });
}

inline void DropFakes()
{
    layvault::SetDesktopMaker({});
    layvault::SetBoxAnswerer({});
}

// Empty store, start state, English (or German) options with no questions
// unless a test turns them on.
inline void FreshStart(int language = 1)
{
    QFile::remove(layvault::RegStore::FilePath());
    {
        layvault::RegStore store;
        store.deleteKey({});
        store.sync();
    }
    layvault::ResetState();
    layvault::InitOptions(QStringLiteral("en_US"));
    layvault::Options().Language = quint8(language);
    layvault::SetClock([] { return QDateTime(QDate(2012, 12, 24), QTime(18, 30, 0)); });
}

inline layvault::FakeIcon Icon(const QString &name, int x, int y, const QString &text = QString())
{
    layvault::FakeIcon icon;
    icon.name = name;
    icon.text = text.isEmpty() ? name : text;
    icon.x = x;
    icon.y = y;
    return icon;
}

// Writes rows "name x y" into a layout key (the name may hold blanks).
inline void StoreLayout(const layvault::RegKey &key, const QStringList &rows)
{
    layvault::RegStore store;
    store.createKey(key);
    for (const QString &row : rows) {
        const qsizetype a = row.lastIndexOf(QLatin1Char(' '));
        const qsizetype b = row.lastIndexOf(QLatin1Char(' '), a - 1);
        store.setBinary(key, row.left(b),
                        layvault::PositionBytes(layvault::PackPosition(row.mid(b + 1, a - b - 1).toInt(), row.mid(a + 1).toInt())));
    }
    QVERIFY(store.sync());
}

// The icons of a fake desktop as "name x y", in desktop order.
inline QStringList DesktopRows(const layvault::FakeDesktopState &desktop)
{
    QStringList rows;
    for (const layvault::FakeIcon &icon : desktop.icons)
        rows << QStringLiteral("%1 %2 %3").arg(icon.name).arg(icon.x).arg(icon.y);
    return rows;
}

// The stored positions of a layout key as "name x y", sorted.
inline QStringList StoredLayout(const layvault::RegKey &key)
{
    layvault::RegStore store;
    QStringList rows;
    for (const QString &name : store.valueNames(key)) {
        layvault::RegValue value;
        quint32 packed = 0;
        if (store.readValue(key, name, value) && layvault::PositionFromBytes(value.data, packed))
            rows << QStringLiteral("%1 %2 %3").arg(name).arg(layvault::PositionX(packed)).arg(layvault::PositionY(packed));
    }
    rows.sort();
    return rows;
}

} // namespace layvault_test
