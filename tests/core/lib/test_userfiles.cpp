// The user's folder of saved files: readable names, a new file for every
// printout or draft (never one written over or through a link), the user's
// own modes, and the old cache folders removed.
#include "core/lib/userfiles.h"
#include "platform/base/oledate.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace vlt;

namespace {
// lstat reports a symbolic link's own mode, not that of its target. Only the permission bits are
// kept, e.g. 0600; a path that can't be read gives -1.
int ModeOf(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}
} // namespace

class TestUserFiles : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString At(const QString &name) const { return m_dir.filePath(name); }

private slots:
    // Each test starts from an empty temporary folder, with HOME and the XDG config and cache
    // folders pointed inside it. There is then no documents folder, no user-dirs file and no cache
    // left by an earlier test.
    void init()
    {
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
        qputenv("HOME", QFile::encodeName(At("home")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(At("config")));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(At("cache")));
    }

    void names_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("date");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("name");
        // The time 18:30 never shows in the expected names; only the date part is written, as
        // 2026-12-24.
        const double day = MakeSerial(2026, 12, 24, 18, 30);
        // The two blanks in the customer's name come out as one.
        QTest::newRow("kind, date and customer") << "Reservierung" << day << "Dvořák  Anna" << "Reservierung 2026-12-24 Dvořák Anna";
        QTest::newRow("no customer") << "Monatsübersicht" << day << "" << "Monatsübersicht 2026-12-24";
        QTest::newRow("no date") << "E-Mail" << 0.0 << "Nguyễn" << "E-Mail Nguyễn";
        QTest::newRow("characters a name can't hold") << "Liste" << day << "A/B: \"C\" <D>|*?\\" << "Liste 2026-12-24 A-B- -C- -D-----";
        // With no kind and no date, only the customer is left. Its leading dots are dropped, so
        // the name can't start with a dot.
        QTest::newRow("no hidden file") << "" << 0.0 << "..x" << "x";
        // With nothing given at all, the name falls back to Vorlanta.
        QTest::newRow("nothing at all") << "" << 0.0 << "" << "Vorlanta";
        // Cut at 200 bytes: "Liste 2026-12-24 " is 17 of them.
        const QString a181(181, QLatin1Char('a'));
        // "Liste 2026-12-24 " plus 182 letters is 199 bytes. The blank would make 200 and the
        // first b 201, so the cut falls at the blank, and the blank is not kept at the end.
        const QString a182(182, QLatin1Char('a'));
        QTest::newRow("cut at a blank") << "Liste" << day << a182 + QStringLiteral(" bbbb")
                                        << QStringLiteral("Liste 2026-12-24 ") + a182;
        // 17 + 181 is 198 bytes. An emoji is 4 bytes in UTF-8, so even the first one would reach
        // 202; it is dropped whole, never split.
        QTest::newRow("cut in an emoji") << "Liste" << day << a181 + QStringLiteral("\U0001F600\U0001F600")
                                         << QStringLiteral("Liste 2026-12-24 ") + a181;
        // 17 + 182 is 199 bytes. The e fits at 200, but its combining accent adds 2 bytes, so the
        // e goes with it and is not left bare.
        QTest::newRow("cut in a letter with its accent")
            << "Liste" << day << a182 + QStringLiteral("e\u0301") << QStringLiteral("Liste 2026-12-24 ") + a182;
        // 17 + 181 is 198 bytes. The first two-byte ü reaches exactly 200 and stays; the second
        // would reach 202.
        QTest::newRow("cut after a two-byte letter")
            << "Liste" << day << a181 + QStringLiteral("\u00fc\u00fc") << QStringLiteral("Liste 2026-12-24 ") + a181 + QStringLiteral("\u00fc");
    }

    void names()
    {
        QFETCH(QString, kind);
        QFETCH(double, date);
        QFETCH(QString, customer);
        QFETCH(QString, name);
        QCOMPARE(UserFileName(kind, date, customer), name);
    }

    void savedInTheDocumentsFolder()
    {
        // With no user-dirs file, the folder is Documents/Vorlanta under HOME.
        QCOMPARE(UserFilesFolder(), At("home") + QStringLiteral("/Documents/Vorlanta"));
        // The desktop's own documents folder, where the user set one.
        QVERIFY(QDir().mkpath(At("config")));
        QFile dirs(At("config/user-dirs.dirs"));
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        // $HOME in the desktop's setting is expanded to the HOME set in init.
        dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
        dirs.close();
        QCOMPARE(UserFilesFolder(), At("home") + QStringLiteral("/Dokumente/Vorlanta"));
    }

    void newFileEachTime()
    {
        QString failure;
        // The same name saved twice gives a second file with " (2)" before the extension; the
        // first is not written over.
        const QString first = SaveUserFile("one", QStringLiteral("Liste 2026-12-24"), QStringLiteral("docx"), &failure);
        const QString second = SaveUserFile("two", QStringLiteral("Liste 2026-12-24"), QStringLiteral("docx"), &failure);
        const QString folder = UserFilesFolder();
        QCOMPARE(first, folder + QStringLiteral("/Liste 2026-12-24.docx"));
        QCOMPARE(second, folder + QStringLiteral("/Liste 2026-12-24 (2).docx"));
        // The folder is made private to the user (0700) and each file readable and writable by the
        // user only (0600).
        QCOMPARE(ModeOf(folder), 0700);
        QCOMPARE(ModeOf(first), 0600);
        QFile f(first);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("one"));

        // A link where a name is free is never written through.
        const QString target = At("elsewhere.txt");
        // The link points to a file that doesn't exist. The save must skip the name "(3)" and take
        // "(4)", and the link's target must stay uncreated.
        QVERIFY(QFile::link(target, folder + QStringLiteral("/Liste 2026-12-24 (3).docx")));
        const QString fourth = SaveUserFile("four", QStringLiteral("Liste 2026-12-24"), QStringLiteral("docx"), &failure);
        QCOMPARE(fourth, folder + QStringLiteral("/Liste 2026-12-24 (4).docx"));
        QVERIFY(!QFile::exists(target));
    }

    void folderThatIsALink()
    {
        const QString elsewhere = At("elsewhere");
        QVERIFY(QDir().mkpath(elsewhere));
        QVERIFY(QDir().mkpath(At("home/Documents")));
        // UserFilesFolder itself is made a link to another folder. The save is then refused: it
        // returns an empty path, fills failure and writes nothing into the link's target.
        QVERIFY(QFile::link(elsewhere, UserFilesFolder()));
        QString failure;
        QCOMPARE(SaveUserFile("x", QStringLiteral("x"), QStringLiteral("eml"), &failure), QString());
        QVERIFY(!failure.isEmpty());
        QVERIFY(QDir(elsewhere).isEmpty());
    }

    // The hidden folders older versions left in the cache go; nothing else.
    void oldCacheFilesRemoved()
    {
        const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        QVERIFY(cache.startsWith(At("cache")));
        // Two of these are the old hidden cache folders, documents and mail; keep/other.txt stands
        // for anything else in the cache, which must survive.
        for (const char *old : {"documents/Reservation_Deutsch-a8Kq2Z.docx", "mail/Mail-x1.eml", "keep/other.txt"}) {
            QVERIFY(QDir().mkpath(QFileInfo(cache + QLatin1Char('/') + QLatin1String(old)).path()));
            QFile f(cache + QLatin1Char('/') + QLatin1String(old));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        const QString outside = At("outside");
        QVERIFY(QDir().mkpath(outside));
        QFile(outside + QStringLiteral("/kept.txt")).open(QIODevice::WriteOnly);
        // The real mail folder is moved aside and a link to a folder outside the cache takes its
        // place. The removal must take away the link without following it into that folder.
        QVERIFY(QDir(cache).rename(QStringLiteral("mail"), QStringLiteral("mail.old")));
        QVERIFY(QFile::link(outside, cache + QStringLiteral("/mail")));
        RemoveOldCacheFiles();
        QVERIFY(!QFileInfo::exists(cache + QStringLiteral("/documents")));
        // After the removal, mail is no longer a link, and kept.txt in the outside folder is still
        // there.
        QVERIFY(!QFileInfo(cache + QStringLiteral("/mail")).isSymLink());
        QVERIFY(QFile::exists(outside + QStringLiteral("/kept.txt")));
        QVERIFY(QFile::exists(cache + QStringLiteral("/keep/other.txt")));
    }
};

QTEST_GUILESS_MAIN(TestUserFiles)
#include "test_userfiles.moc"
