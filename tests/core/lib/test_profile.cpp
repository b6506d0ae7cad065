// The profile file reader and writer behind the settings file.
#include <QTemporaryDir>
#include <QtTest>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/lib/profile.h"
#include "platform/base/filefixture.h"

using namespace vlt;

// Qt Test cases for ReadProfileString and WriteProfileString. Each row works in a fresh
// QTemporaryDir, so no row sees a file left by another, and each test slot reads the table its
// matching _data slot fills.
class TestProfile : public QObject
{
    Q_OBJECT
private slots:
    void read_data()
    {
        QTest::addColumn<QByteArray>("file");   // "<none>": no file at all
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");

        // CRLF line ends and a backslash path: the expected value shows the reader keeps
        // backslashes as they are and leaves the line's carriage return out of the value.
        const QByteArray ini = "[Database]\r\nAccessDatabase=C:\\Data\\data.mdb\r\n";
        QTest::newRow("missing file") << QByteArray("<none>") << "Database" << "AccessDatabase" << "dflt";
        QTest::newRow("value") << ini << "Database" << "AccessDatabase" << "C:\\Data\\data.mdb";
        // Section and key names match without regard to case, so "DATABASE" and "accessdatabase"
        // still find the entry spelled "Database" and "AccessDatabase".
        QTest::newRow("names in other case") << ini << "DATABASE" << "accessdatabase" << "C:\\Data\\data.mdb";
        QTest::newRow("missing key") << ini << "Database" << "Other" << "dflt";
        QTest::newRow("missing section") << ini << "Other" << "AccessDatabase" << "dflt";
        // A key is looked up only inside the asked section: y stands under [B], so asking for it
        // under [A] gives the default.
        QTest::newRow("key of another section")
            << QByteArray("[A]\r\nx=1\r\n[B]\r\ny=2\r\n") << "A" << "y" << "dflt";
        // An entry with nothing after = yields an empty string, not the default "dflt".
        QTest::newRow("empty value is no default")
            << QByteArray("[Database]\r\nAccessDatabase=\r\n") << "Database" << "AccessDatabase" << "";
        // Blanks around the brackets, the names and the value are dropped, and one pair of
        // enclosing double quotes is removed, while the blank inside "my data.mdb" stays.
        QTest::newRow("blanks and quotes")
            << QByteArray("  [ Database ]  \r\n  AccessDatabase =  \"/srv/my data.mdb\"  \r\n")
            << "Database" << "AccessDatabase" << "/srv/my data.mdb";
        // With a section given twice, the first one's entry is returned.
        QTest::newRow("first of two sections")
            << QByteArray("[D]\nk=first\n[D]\nk=second\n") << "D" << "k" << "first";
        // Only the first = splits key from value, so the rest, "a=b", is the value.
        QTest::newRow("value with =") << QByteArray("[D]\nk=a=b\n") << "D" << "k" << "a=b";
        // A byte that is not valid UTF-8 is read as ANSI, giving "ü", while the next row's valid
        // UTF-8 sequence is read as UTF-8.
        QTest::newRow("ANSI umlaut")
            << QByteArray("[D]\r\nk=/home/J\xfcrgen/data.mdb\r\n") << "D" << "k" << "/home/Jürgen/data.mdb";
        QTest::newRow("UTF-8 line")
            << QByteArray("[D]\r\nk=/home/\xc5\x81ukasz/data.mdb\r\n") << "D" << "k" << "/home/Łukasz/data.mdb";
    }
    void read()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("vorlanta.ini"));
        if (file != "<none>")
            QVERIFY(fixture::WriteFile(path, file));
        QCOMPARE(ReadProfileString(path, section, key, QStringLiteral("dflt")), expected);
    }

    void write_data()
    {
        QTest::addColumn<QByteArray>("before");   // "<none>": no file yet
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");

        // Writing to an absent file creates it with the section header and the entry, each ended
        // by CRLF.
        QTest::newRow("creates the file") << QByteArray("<none>") << "Database" << "AccessDatabase"
                                          << "/x/data.mdb" << QByteArray("[Database]\r\nAccessDatabase=/x/data.mdb\r\n");
        // Names match without case, yet the line keeps the file's spelling "AccessDatabase"; only
        // its value changes, and the comment, the ANSI byte in Other, the blank line and [Z] come
        // back byte for byte.
        QTest::newRow("replaces the key, keeps other lines")
            << QByteArray("; note\r\n[Database]\r\nAccessDatabase=old\r\nOther = \xe4\r\n\r\n[Z]\r\nq=1\r\n")
            << "database" << "ACCESSDATABASE" << "new"
            << QByteArray("; note\r\n[Database]\r\nAccessDatabase=new\r\nOther = \xe4\r\n\r\n[Z]\r\nq=1\r\n");
        // A new key goes right after the section's last entry, ahead of the blank line that
        // separates it from [Z].
        QTest::newRow("adds the key after the section's last entry")
            << QByteArray("[Database]\r\nx=1\r\n\r\n[Z]\r\nq=1\r\n") << "Database" << "AccessDatabase" << "v"
            << QByteArray("[Database]\r\nx=1\r\nAccessDatabase=v\r\n\r\n[Z]\r\nq=1\r\n");
        // An absent section is appended at the end in the file's own LF style, after a line end is
        // first added to the unterminated "q=1".
        QTest::newRow("adds the section at the end")
            << QByteArray("[Z]\nq=1") << "Database" << "AccessDatabase" << "v"
            << QByteArray("[Z]\nq=1\n[Database]\nAccessDatabase=v\n");
        // A value that fits ANSI is stored as ANSI, ü as one byte; "Łukasz" has no ANSI form, so
        // the value is written as UTF-8.
        QTest::newRow("ANSI where it fits") << QByteArray("<none>") << "D" << "k" << "/home/Jürgen"
                                            << QByteArray("[D]\r\nk=/home/J\xfcrgen\r\n");
        QTest::newRow("UTF-8 where ANSI lacks a character")
            << QByteArray("<none>") << "D" << "k" << "/home/Łukasz"
            << QByteArray("[D]\r\nk=/home/\xc5\x81ukasz\r\n");
    }
    void write()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("vorlanta.ini"));
        if (before != "<none>")
            QVERIFY(fixture::WriteFile(path, before));
        QVERIFY(WriteProfileString(path, section, key, value));
        QCOMPARE(fixture::ReadFile(path), after);
        // Reading back the written value checks that the chosen encoding round-trips through the
        // reader.
        QCOMPARE(ReadProfileString(path, section, key), value);
    }

    // Names and values that would change the file's structure are refused
    // and leave the file as it was.
    void refuses_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // Each row would add a line, split a key at =, give a blank key, or end a section header
        // early if written as is.
        QTest::newRow("value with a line break") << "D" << "k" << "a\r\n[X]";
        QTest::newRow("key with =") << "D" << "k=v" << "a";
        QTest::newRow("empty key") << "D" << " " << "a";
        QTest::newRow("section with ]") << "D]x" << "k" << "a";
        QTest::newRow("section with line break") << "D\nE" << "k" << "a";
    }
    void refuses()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("vorlanta.ini"));
        const QByteArray before("[D]\r\nk=1\r\n");
        QVERIFY(fixture::WriteFile(path, before));
        // Refusal returns false, and the comparison that follows shows the file's bytes unchanged.
        QVERIFY(!WriteProfileString(path, section, key, value));
        QCOMPARE(fixture::ReadFile(path), before);
    }

    // A path in a folder that does not exist can't be written, and reading it falls back to the
    // given default.
    void unwritable_folder()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("missing/vorlanta.ini"));
        QVERIFY(!WriteProfileString(path, QStringLiteral("D"), QStringLiteral("k"), QStringLiteral("v")));
        QCOMPARE(ReadProfileString(path, QStringLiteral("D"), QStringLiteral("k"), QStringLiteral("d")),
                 QStringLiteral("d"));
    }

    // A settings file in a folder shared by a group, owned by another member:
    // the writing member, not the superuser, replaces it. Two members and the
    // group are made up; only the superuser can stand for them, in a child
    // process that drops to the writing member.
    void sharedFileOfAnotherMember_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("writerInGroup");
        QTest::addColumn<bool>("written");
        QTest::newRow("group may write: written, group and mode kept") << 0664 << true << true;
        QTest::newRow("set-group-id file: bits kept") << 02664 << true << true;
        QTest::newRow("group may only read: left alone") << 0644 << true << false;
        QTest::newRow("writer outside the group: left alone") << 0666 << false << false;
    }

    void sharedFileOfAnotherMember()
    {
        QFETCH(int, mode);
        QFETCH(bool, writerInGroup);
        QFETCH(bool, written);
        if (::geteuid() != 0)
            QSKIP("Standing for two members of a group needs the superuser.");
        // The ids need not belong to real accounts: as superuser, chown, setgid and setuid accept
        // any number.
        constexpr uid_t kOwner = 54321;
        constexpr uid_t kWriter = 54322;
        constexpr gid_t kGroup = 54320;
        constexpr gid_t kOtherGroup = 54329;

        QTemporaryDir dir;
        const QByteArray folder = QFile::encodeName(dir.path());
        // The shared folder: the group's, writable by its members.
        QCOMPARE(::chown(folder.constData(), 0, kGroup), 0);
        // 02770 sets set-group-id on the folder, so files made in it take the folder's group, and
        // gives owner and group full access, others none.
        QCOMPARE(::chmod(folder.constData(), 02770), 0);
        const QString path = dir.filePath(QStringLiteral("vorlanta.ini"));
        const QByteArray before("[Database]\r\nAccessDatabase=/old/data.mdb\r\n");
        QVERIFY(fixture::WriteFile(path, before));
        const QByteArray file = QFile::encodeName(path);
        QCOMPARE(::chown(file.constData(), kOwner, kGroup), 0);
        // The mode comes from the row, so 02664 also checks that the set-group-id bit survives.
        QCOMPARE(::chmod(file.constData(), mode_t(mode)), 0);

        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        // The child drops groups, then group id, then user id, since after setuid to a
        // non-superuser the other two calls would be refused; exit 3 marks a failed drop and fails
        // the status comparison; _exit skips the parent's Qt teardown in the forked copy.
        if (child == 0) {
            const gid_t groups[] = {writerInGroup ? kGroup : kOtherGroup};
            if (::setgroups(1, groups) != 0 || ::setgid(groups[0]) != 0 || ::setuid(kWriter) != 0)
                ::_exit(3);
            const bool ok = WriteProfileString(path, QStringLiteral("Database"), QStringLiteral("AccessDatabase"),
                                               QStringLiteral("/new/data.mdb"));
            ::_exit(ok ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        // Exit 0 means WriteProfileString returned true, exit 1 that it refused.
        QCOMPARE(WEXITSTATUS(status), written ? 0 : 1);

        struct stat now {};
        QCOMPARE(::stat(file.constData(), &now), 0);
        // Group and every permission bit, set-group-id included, must survive whether the file was
        // replaced or left alone.
        QCOMPARE(now.st_gid, kGroup);
        QCOMPARE(int(now.st_mode & 07777), mode);
        if (written) {
            QCOMPARE(ReadProfileString(path, QStringLiteral("Database"), QStringLiteral("AccessDatabase")),
                     QStringLiteral("/new/data.mdb"));
            // Only the superuser gives a file away: the writer owns it now.
            QCOMPARE(now.st_uid, kWriter);
        } else {
            // Left alone, the file keeps its bytes and its owner.
            QCOMPARE(fixture::ReadFile(path), before);
            QCOMPARE(now.st_uid, kOwner);
        }
        // No replacement left behind in the shared folder.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("vorlanta.ini")});
    }
};

// Builds a main that runs the slots without a GUI application; the moc include supplies the
// meta-object code Q_OBJECT needs for a class defined in this .cpp.
QTEST_GUILESS_MAIN(TestProfile)
#include "test_profile.moc"
