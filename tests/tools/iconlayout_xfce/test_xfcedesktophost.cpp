// Which desktop LAYVAULT_DESKTOP and the session pick, how the Xfce desktop
// reports that it isn't running, and the store over its icon file: a save
// right after a move waits for the desktop's own save, layouts stored under
// this user's full paths are read as this user's, and an exchange file of
// that older form imported over a stored layout replaces its icons' values.
#include "tools/iconlayout/layvaultfixture.h"
#include "tools/iconlayout_xfce/iconfiletext.h"

#include "tools/iconlayout/desktophost.h"
#include "tools/iconlayout/exportimport.h"
#include "tools/iconlayout/xfcedesktophost.h"
#include "tools/iconlayout/xfce/xfceworkarea.h"

#include <QtTest>

#include <tuple>

using namespace layvault;
using namespace layvault_test;

namespace {

const QString Res = QStringLiteral("1280x1024");
// A Desktop folder that holds the files the icon files name: an entry whose
// file is gone is no icon.
const QTemporaryDir Home;
const QString Desk = Home.filePath(QStringLiteral("anna/Desktop"));
const QSize ViewSize(1264, 1008);

// The Xfce desktop over its icon files in a folder, as found once the
// session is (attach reads no bus, no X server). Its restart is left out:
// commit only notes the moves placed ("name x y").
class FilesOnlyHost final : public DesktopHost {
public:
    FilesOnlyHost(QString folder, QStringList *moves = nullptr)
        : m_folder(std::move(folder)), m_moves(moves), m_host(Desk, QStringLiteral("/home/anna"))
    {
    }
    bool attach() override { return m_host.attachFiles(m_folder, ViewSize); }
    QString errorCode() const override { return m_host.errorCode(); }
    bool open() override { return m_host.open(); }
    void close() override { m_host.close(); }
    int count() const override { return m_host.count(); }
    bool readItem(int index, DesktopItem &item) override { return m_host.readItem(index, item); }
    bool setItemPosition(int index, quint32 position) override
    {
        DesktopItem item;
        if (m_moves && m_host.readItem(index, item))
            *m_moves << QStringLiteral("%1 %2 %3").arg(item.name).arg(PositionX(position)).arg(PositionY(position));
        return m_host.setItemPosition(index, position);
    }
    bool alignToGrid() const override { return m_host.alignToGrid(); }
    bool autoArrange() const override { return m_host.autoArrange(); }
    void toggleAlignToGrid() override { m_host.toggleAlignToGrid(); }
    void toggleAutoArrange() override { m_host.toggleAutoArrange(); }
    bool commit() override { return true; }
    QString displayName() const override { return m_host.displayName(); }
    QString layoutName(const QString &storedName) const override { return m_host.layoutName(storedName); }

private:
    QString m_folder;
    QStringList *m_moves;
    XfceDesktopHost m_host;
};

// The desktop's own saves in virtual time: each writes the icon file at its
// moment (ms from the command's start, negative: before it) with that
// modification time. The waits' clock runs on it, so a test takes no time.
struct SavingDesktop {
    QString path;
    QDateTime wallStart = QDateTime::currentDateTime();
    qint64 now = 0;
    QList<std::tuple<qint64, QByteArray>> saves;  // by time

    void write(qint64 at, const QByteArray &text)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(file.write(text) == text.size() && file.flush());
        QVERIFY(file.setFileTime(wallStart.addMSecs(at), QFileDevice::FileModificationTime));
    }
    // Writes what was saved up to now.
    void catchUp()
    {
        while (!saves.isEmpty() && std::get<0>(saves.first()) <= now) {
            const auto [at, text] = saves.takeFirst();
            write(at, text);
        }
    }
    void install()
    {
        catchUp();
        SetXfceWaitClock({[this] { return now; }, [this] { return wallStart.addMSecs(now); },
                          [this](int ms) {
                              now += ms;
                              catchUp();
                          }});
    }
};

} // namespace

class TestXfceDesktopHost : public QObject
{
    Q_OBJECT
    BoxScript m_boxes;

private slots:
    void initTestCase()
    {
        // No session bus: the tests never reach a desktop of the machine.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
        QVERIFY(QDir().mkpath(Desk + QStringLiteral("/Ordner")));
        for (const QString &name : {QStringLiteral("plan.txt"), QStringLiteral("Notiz.txt")}) {
            QFile file(Desk + u'/' + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
    }
    void init()
    {
        FreshStart();
        Options().SaveNotification = 0;
        m_boxes = BoxScript();
        m_boxes.install();
    }
    void cleanup()
    {
        SetXfceWaitClock({});
        DropFakes();
    }

    // A save started right after icons were dragged stores where the desktop
    // put them, though the desktop writes a move only a second after it:
    // the save waits at least 1.5 s from the command's start, and until the
    // file has been left alone longer than that second.
    void saveWaitsForTheDesktopsSave_data()
    {
        QTest::addColumn<QList<qint64>>("times");
        QTest::addColumn<QStringList>("contents");
        const QString old = QStringLiteral("plan.txt 0 0|Ordner 1 0");
        const QString planMoved = QStringLiteral("plan.txt 0 5|Ordner 1 0");
        const QString bothMoved = QStringLiteral("plan.txt 0 5|Ordner 1 7");
        QTest::newRow("saved 1.2 s after the start") << QList<qint64>{-60000, 1200} << QStringList{old, bothMoved};
        QTest::newRow("saved 0.5 s before, another move 1 s after")
            << QList<qint64>{-60000, -500, 1000} << QStringList{old, planMoved, bothMoved};
        QTest::newRow("still saving when 1.5 s have passed")
            << QList<qint64>{-60000, 1000, 1900} << QStringList{old, planMoved, bothMoved};
    }
    void saveWaitsForTheDesktopsSave()
    {
        QFETCH(QList<qint64>, times);
        QFETCH(QStringList, contents);
        QTemporaryDir dir;
        SavingDesktop desktop;
        desktop.path = dir.filePath(xfce::IconFileName(ViewSize));
        for (int i = 0; i < times.size(); ++i)
            desktop.saves.append({times[i], IconFileText(Desk, contents[i].split(u'|'))});
        desktop.install();
        SetDesktopMaker([&dir] { return std::make_unique<FilesOnlyHost>(dir.path()); });

        SaveLayout(false);
        QCOMPARE(m_boxes.captions(), QStringList());
        QCOMPARE(State().ExitCode, 0);
        QVERIFY2(desktop.saves.isEmpty(), "the save ended before the desktop's last save");
        QCOMPARE(StoredLayout({Res}), (QStringList{QStringLiteral("Ordner 7 1"), QStringLiteral("plan.txt 5 0")}));
    }

    // Layouts stored while icons were named by their full path in this
    // user's Desktop folder are read under today's names, by the comparison
    // and by the restore; another user's full paths name no icon here.
    void storedFullPathsAreThisUsers_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<bool>("differs");
        QTest::addColumn<QStringList>("moves");
        const QStringList moved{QStringLiteral("plan.txt 5 0"), QStringLiteral("Ordner 7 1")};
        QTest::newRow("this user's full paths") << QStringList{Desk + "/plan.txt 5 0", Desk + "/Ordner 7 1"} << false << moved;
        QTest::newRow("this user's full paths, one cell elsewhere")
            << QStringList{Desk + "/plan.txt 5 0", Desk + "/Ordner 8 1"} << true
            << QStringList{QStringLiteral("plan.txt 5 0"), QStringLiteral("Ordner 8 1")};
        QTest::newRow("relative names") << QStringList{"plan.txt 5 0", "Ordner 7 1"} << false << moved;
        QTest::newRow("another user's full paths")
            << QStringList{"/home/bert/Desktop/plan.txt 5 0", "/home/bert/Desktop/Ordner 7 1"} << true << QStringList{};
    }
    void storedFullPathsAreThisUsers()
    {
        QFETCH(QStringList, stored);
        QFETCH(bool, differs);
        QFETCH(QStringList, moves);
        QTemporaryDir dir;
        SavingDesktop desktop;
        desktop.path = dir.filePath(xfce::IconFileName(ViewSize));
        desktop.saves.append({-60000, IconFileText(Desk, {QStringLiteral("plan.txt 0 5"), QStringLiteral("Ordner 1 7")})});
        desktop.install();
        StoreLayout({Res}, stored);
        SetDesktopMaker([&dir] { return std::make_unique<FilesOnlyHost>(dir.path()); });
        QCOMPARE(DesktopDiffersFromMainLayout(), differs);

        // The icons dragged away, then restored.
        desktop.write(-30000, IconFileText(Desk, {QStringLiteral("plan.txt 3 3"), QStringLiteral("Ordner 4 4")}));
        QStringList placed;
        SetDesktopMaker([&dir, &placed] { return std::make_unique<FilesOnlyHost>(dir.path(), &placed); });
        RestoreLayout(QString());
        QCOMPARE(m_boxes.captions(), QStringList());
        QCOMPARE(State().ExitCode, 0);
        QCOMPARE(placed, moves);
    }

    // /I of an exchange file that names icons by either form over a layout
    // stored under either form: each icon the file names goes to the file's
    // cell and keeps one value, under today's name; an icon the file does not
    // name keeps its stored cell (and the form of its name).
    void importOverAStoredLayout_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("filePrefix");
        QTest::addColumn<QStringList>("storedAfter");
        const QStringList today{"plan.txt 0 0", "Ordner 1 0", "Notiz.txt 2 0"};
        const QStringList older{Desk + "/plan.txt 0 0", Desk + "/Ordner 1 0", Desk + "/Notiz.txt 2 0"};
        const QStringList afterToday{"Notiz.txt 2 0", "Ordner 7 1", "plan.txt 5 0"};
        const QStringList afterOlder{Desk + "/Notiz.txt 2 0", "Ordner 7 1", "plan.txt 5 0"};
        QTest::newRow("older file over today's names") << today << Desk + "/" << afterToday;
        QTest::newRow("older file over older names") << older << Desk + "/" << afterOlder;
        QTest::newRow("today's file over older names") << older << QString() << afterOlder;
        QTest::newRow("older file over mixed names")
            << QStringList{"plan.txt 0 0", Desk + "/plan.txt 0 0", Desk + "/Ordner 1 0", "Notiz.txt 2 0"} << Desk + "/"
            << afterToday;
    }
    void importOverAStoredLayout()
    {
        QFETCH(QStringList, stored);
        QFETCH(QString, filePrefix);
        QFETCH(QStringList, storedAfter);
        QTemporaryDir dir;
        SavingDesktop desktop;
        desktop.path = dir.filePath(xfce::IconFileName(ViewSize));
        // The desktop as stored: row and column.
        desktop.saves.append({-60000, IconFileText(Desk, {"plan.txt 0 0", "Ordner 0 1", "Notiz.txt 0 2"})});
        desktop.install();
        StoreLayout({Res}, stored);
        QFile file(dir.filePath(QStringLiteral("older.lyv")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // plan.txt to column 5, Ordner to column 7, row 1.
        file.write(QStringLiteral("Layvault Version 7.2.3\r\n[%1]5 %2plan.txt\r\n[%1]65543 %2Ordner\r\n")
                       .arg(Res, filePrefix).toUtf8());
        file.close();

        QStringList placed;
        SetDesktopMaker([&dir, &placed] { return std::make_unique<FilesOnlyHost>(dir.path(), &placed); });
        State().SwitchMode = true;
        State().ImportFileName = file.fileName();
        ImportAction();
        QCOMPARE(m_boxes.captions(), QStringList());
        QCOMPARE(State().ExitCode, 0);
        QCOMPARE(placed, (QStringList{"plan.txt 5 0", "Ordner 7 1", "Notiz.txt 2 0"}));
        QCOMPARE(StoredLayout({Res}), storedAfter);
    }

    // An entry of the icon file whose file is gone (deleted while the
    // desktop did not run) is dropped; entries that name no file are kept.
    void goneIconsDropped_data()
    {
        QTest::addColumn<QByteArray>("group");
        QTest::addColumn<QByteArray>("file");  // made in the test's folder first; empty: none
        QTest::addColumn<bool>("kept");
        QTest::newRow("a file there") << QByteArray("@/plan.txt") << QByteArray("plan.txt") << true;
        QTest::newRow("a file gone") << QByteArray("@/plan.txt") << QByteArray() << false;
        QTest::newRow("a name with ], its file there") << QByteArray("@/x]y.txt") << QByteArray("x]y.txt") << true;
        QTest::newRow("a name with ], its file gone") << QByteArray("@/x]y.txt") << QByteArray("x") << false;
        QTest::newRow("a link to nothing") << QByteArray("@/link") << QByteArray("link ->") << true;
        QTest::newRow("a folder gone") << QByteArray("@/gone/plan.txt") << QByteArray() << false;
        QTest::newRow("the file system") << QByteArray("/") << QByteArray() << true;
        QTest::newRow("the home folder") << QByteArray("@") << QByteArray() << true;
        QTest::newRow("the trash") << QByteArray("trash:///") << QByteArray() << true;
        QTest::newRow("a volume") << QByteArray("1c4f-2a9e") << QByteArray() << true;
    }
    void goneIconsDropped()
    {
        QFETCH(QByteArray, group);
        QFETCH(QByteArray, file);
        QFETCH(bool, kept);
        QTemporaryDir dir;
        const QByteArray folder = QFile::encodeName(dir.path());
        QFile there(dir.filePath(QStringLiteral("other")));
        QVERIFY(there.open(QIODevice::WriteOnly));
        if (file.endsWith(" ->")) {
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("nothing")), dir.filePath(QString::fromUtf8(file.chopped(3)))));
        } else if (!file.isEmpty()) {
            QFile made(dir.filePath(QString::fromUtf8(file)));
            QVERIFY(made.open(QIODevice::WriteOnly));
        }
        group.replace('@', folder);
        const QByteArray other = "[" + folder + "/other]\nrow=0\ncol=0\n\n";
        const QByteArray entry = "[" + group + "]\nrow=1\ncol=0\n\n";
        xfce::IconFile icons = xfce::IconFile::parse(QByteArray("[xfdesktop-version-4.10.3+-rcfile_format]\n4.10.3+=true\n\n")
                                                     + entry + other);
        DropGoneIcons(icons);
        QCOMPARE(icons.serialize().contains(entry), kept);
        QVERIFY(icons.serialize().endsWith(other));
    }

    // What a save stores and a comparison counts: no icon whose file is gone.
    void goneIconIsNoIcon()
    {
        QTemporaryDir dir;
        SavingDesktop desktop;
        desktop.path = dir.filePath(xfce::IconFileName(ViewSize));
        desktop.saves.append({-60000, IconFileText(Desk, {"plan.txt 0 5", "gone.txt 2 0", "Ordner 1 7"})});
        desktop.install();
        SetDesktopMaker([&dir] { return std::make_unique<FilesOnlyHost>(dir.path()); });
        SaveLayout(false);
        QCOMPARE(State().ExitCode, 0);
        QCOMPARE(StoredLayout({Res}), (QStringList{QStringLiteral("Ordner 7 1"), QStringLiteral("plan.txt 5 0")}));
        QVERIFY(!DesktopDiffersFromMainLayout());
    }

    // A restore whose moves are all left undone moves nothing: the commit
    // reaches for no desktop (there is no session bus here), leaves the
    // icon file as it was and says why each icon stayed, in the tool's
    // language.
    void everyMoveLeftUndone_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("icons");
        QTest::addColumn<QStringList>("moves");  // "name row col"
        QTest::addColumn<QString>("says");
        const QStringList chain{"Ordner 2 4", "plan.txt 0 5", "x]y.txt 0 3"};
        const QStringList chainMoves{"Ordner 0 5", "plan.txt 0 3"};
        QTest::newRow("a chain from an icon that can't move")
            << 1 << chain << chainMoves
            << QStringLiteral("an icon the restore cannot move stands where plan.txt belongs; "
                              "plan.txt, which stays where it is, stands where Ordner belongs");
        QTest::newRow("a chain from an icon that can't move, in German")
            << 0 << chain << chainMoves
            << QStringLiteral("ein Icon, das beim Restaurieren nicht verschoben werden kann, steht an dem Platz, an den "
                              "plan.txt gehört; plan.txt bleibt, wo es ist, und steht an dem Platz, an den Ordner gehört");
        QTest::newRow("one move into the cell of an icon in its own")
            << 1 << QStringList{"Notiz.txt 3 1", "plan.txt 4 1"} << QStringList{"Notiz.txt 3 1", "plan.txt 3 1"}
            << QStringLiteral("Notiz.txt, which stays where it is, stands where plan.txt belongs");
    }
    void everyMoveLeftUndone()
    {
        QFETCH(int, language);
        QFETCH(QStringList, icons);
        QFETCH(QStringList, moves);
        QFETCH(QString, says);
        QFile odd(Desk + QStringLiteral("/x]y.txt"));
        QVERIFY(odd.open(QIODevice::WriteOnly));
        Options().Language = quint8(language);
        QTemporaryDir dir;
        SavingDesktop desktop;
        desktop.path = dir.filePath(xfce::IconFileName(ViewSize));
        const QByteArray before = IconFileText(Desk, icons);
        desktop.saves.append({-60000, before});
        desktop.install();

        XfceDesktopHost host(Desk, QStringLiteral("/home/anna"));
        QVERIFY(host.attachFiles(dir.path(), ViewSize));
        QVERIFY(host.open());
        for (const QString &move : moves) {
            const QStringList w = move.split(u' ');
            bool placed = false;
            for (int i = 0; i < host.count() && !placed; ++i) {
                DesktopItem item;
                if (host.readItem(i, item) && item.name == w[0])
                    placed = host.setItemPosition(i, PackPosition(w[2].toInt(), w[1].toInt()));
            }
            QVERIFY2(placed, qPrintable(move));
        }
        QVERIFY(!host.commit());
        QCOMPARE(host.failure(), says);
        host.close();
        QFile file(desktop.path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }

    void session_data()
    {
        QTest::addColumn<QByteArray>("current");
        QTest::addColumn<bool>("xfce");
        QTest::newRow("XFCE") << QByteArray("XFCE") << true;
        QTest::newRow("lower case") << QByteArray("xfce") << true;
        QTest::newRow("in a list") << QByteArray("Debian:XFCE") << true;
        QTest::newRow("GNOME") << QByteArray("GNOME") << false;
        QTest::newRow("prefix only") << QByteArray("XFCE4") << false;
        QTest::newRow("unset") << QByteArray() << false;
    }
    void session()
    {
        QFETCH(QByteArray, current);
        QFETCH(bool, xfce);
        qputenv("XDG_CURRENT_DESKTOP", current);
        QCOMPARE(XfceDesktopRuns(), xfce);
    }

    void choice_data()
    {
        QTest::addColumn<QByteArray>("choice");
        QTest::addColumn<QByteArray>("current");
        QTest::addColumn<QString>("displayName");
        QTest::newRow("auto under Xfce") << QByteArray("auto") << QByteArray("XFCE") << "Xfce";
        QTest::newRow("unset under Xfce") << QByteArray() << QByteArray("XFCE") << "Xfce";
        QTest::newRow("named") << QByteArray("xfce") << QByteArray("KDE") << "Xfce";
        QTest::newRow("auto elsewhere: none") << QByteArray("auto") << QByteArray("KDE") << "";
        QTest::newRow("fake only when asked") << QByteArray("fake") << QByteArray("XFCE") << "fake";
    }
    void choice()
    {
        QFETCH(QByteArray, choice);
        QFETCH(QByteArray, current);
        QFETCH(QString, displayName);
        QTemporaryDir dir;
        qputenv("LAYVAULT_FAKE_DESKTOP_FILE", dir.filePath(QStringLiteral("desktop.json")).toUtf8());
        qputenv("LAYVAULT_DESKTOP", choice);
        qputenv("XDG_CURRENT_DESKTOP", current);
        const std::unique_ptr<DesktopHost> host = CreateDesktopHost();
        QVERIFY(host);
        QCOMPARE(host->displayName(), displayName);
        if (displayName.isEmpty()) {
            QVERIFY(!host->attach());
            QCOMPARE(host->errorCode(), QStringLiteral("0 2"));
        }
    }

    // The names values get: the same for the same icons of another user,
    // and a value stored under this user's full path read under the new one.
    void layoutName_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        QTest::newRow("file on the Desktop") << "/home/anna/Desktop/plan.txt" << "plan.txt";
        QTest::newRow("in a subfolder name") << "/home/anna/Desktop/a b/c.txt" << "a b/c.txt";
        QTest::newRow("the Desktop itself") << "/home/anna/Desktop/" << "/home/anna/Desktop/";
        QTest::newRow("a sibling folder") << "/home/anna/Desktop2/x" << "/home/anna/Desktop2/x";
        QTest::newRow("another user's path") << "/home/bert/Desktop/plan.txt" << "/home/bert/Desktop/plan.txt";
        QTest::newRow("file system") << "/" << "File System";
        QTest::newRow("home") << "/home/anna" << "Home";
        QTest::newRow("trash") << "trash:///" << "Trash";
        QTest::newRow("a volume") << "1c4f-2a9e" << "1c4f-2a9e";
        QTest::newRow("already relative") << "plan.txt" << "plan.txt";
    }
    void layoutName()
    {
        QFETCH(QString, key);
        QFETCH(QString, name);
        QCOMPARE(XfceLayoutName(key, QStringLiteral("/home/anna/Desktop"), QStringLiteral("/home/anna")), name);
    }

    // The file a size is read from: its own, else the desktop's latest; with
    // neither the desktop has not laid out this size (no "not found").
    void iconSource_data()
    {
        QTest::addColumn<bool>("own");
        QTest::addColumn<bool>("latest");
        QTest::addColumn<bool>("ownIsFolder");
        QTest::addColumn<int>("source");
        QTest::newRow("own file") << true << true << false << int(XfceIconSource::Own);
        QTest::newRow("own file only") << true << false << false << int(XfceIconSource::Own);
        QTest::newRow("latest only") << false << true << false << int(XfceIconSource::Latest);
        QTest::newRow("neither: not laid out") << false << false << false << int(XfceIconSource::None);
        QTest::newRow("own is a folder") << false << true << true << int(XfceIconSource::Unreadable);
    }
    void iconSource()
    {
        QFETCH(bool, own);
        QFETCH(bool, latest);
        QFETCH(bool, ownIsFolder);
        QFETCH(int, source);
        QTemporaryDir dir;
        const QString ownPath = dir.filePath(QStringLiteral("icons.screen0-1264x768.rc"));
        const QString latestPath = dir.filePath(QStringLiteral("icons.screen.latest.rc"));
        const auto create = [](const QString &path) {
            QFile f(path);
            return f.open(QIODevice::WriteOnly) && f.write("[Home]\nrow=0\ncol=0\n") > 0;
        };
        if (own)
            QVERIFY(create(ownPath));
        if (ownIsFolder)
            QVERIFY(QDir().mkdir(ownPath));
        if (latest)
            QVERIFY(create(latestPath));
        QCOMPARE(int(FindXfceIconFile(ownPath, latestPath)), source);
    }

    // Under Xfce without a running xfdesktop the search stops at its first step.
    void notRunning()
    {
        XfceDesktopHost host;
        QVERIFY(!host.attach());
        QCOMPARE(host.errorCode(), QStringLiteral("0 2"));
        QVERIFY(!host.open());
        QCOMPARE(host.count(), 0);
        DesktopItem item;
        QVERIFY(!host.readItem(0, item));
        QVERIFY(!host.setItemPosition(0, PackPosition(1, 1)));
        QVERIFY(!host.commit());
        QVERIFY(!host.alignToGrid());
        QVERIFY(!host.autoArrange());
    }
};

int main(int argc, char **argv)
{
    return RunLayvaultTest<TestXfceDesktopHost>(argc, argv);
}
#include "test_xfcedesktophost.moc"
