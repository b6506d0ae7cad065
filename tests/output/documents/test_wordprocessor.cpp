// The desktop's word processor: the default application for .docx documents
// found through the MIME associations of XDG folders built here, its print
// command run and waited for, and the private folder the documents are
// handed over in.

#include "core/lib/texts.h"
#include "output/documents/package.h"
#include "output/documents/wordprocessor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace vlt;
using namespace vlt::docs;

namespace {

// The .docx MIME type, written by the rows into the mimeinfo.cache and mimeapps.list files.
const QString Mime = QString::fromLatin1(DocxMimeType);

// Makes the parent folders first and truncates the file. It succeeds only when every byte was
// written.
bool Write(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
}

// lstat reports a link's own mode instead of following it, and gives -1 when nothing is at the
// path.
int ModeOf(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// A minimal application entry; printCommand varies only its Exec line.
QByteArray DesktopEntry(const QString &exec)
{
    return "[Desktop Entry]\nType=Application\nName=Writer\nExec=" + exec.toUtf8() + "\n";
}

} // namespace

class WordProcessorTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;

    QString At(const QString &relative) const { return m_root.filePath(relative); }

private slots:
    void init()
    {
        // Every XDG folder below a fresh root, nothing of the machine's own.
        QVERIFY(m_root.isValid());
        // The root is emptied and made again for each test, so files written for one row can't
        // answer for the next.
        QDir(m_root.path()).removeRecursively();
        QDir().mkpath(m_root.path());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(At("config")));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(At("sysconfig")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(At("data")));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(At("sysdata")));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(At("cache")));
        // With no current desktop set, desktop-specific association lists play no part.
        qputenv("XDG_CURRENT_DESKTOP", "");
        SetText(960, QStringLiteral("folder @1: @2"));
        // As the expected failures show, 963 takes the entry's id, and 964 takes the program path
        // and the exit code.
        SetText(963, QStringLiteral("no print command for @1"));
        SetText(964, QStringLiteral("print command @1 failed: @2"));
    }

    void defaultApplication_data()
    {
        QTest::addColumn<QStringList>("files");   // "relative path=content" with \n for line ends
        QTest::addColumn<QString>("expected");
        // This writer.desktop names no type, so only a cache or an association list can tie it to
        // .docx.
        const QString writer = QStringLiteral("sysdata/applications/writer.desktop=x");
        const QString cache = QStringLiteral("sysdata/applications/mimeinfo.cache=[MIME Cache]\n%1=writer.desktop;").arg(Mime);
        QTest::newRow("nothing associated") << QStringList{writer} << "";
        QTest::newRow("the installed applications' cache") << QStringList{writer, cache}
                                                            << "sysdata/applications/writer.desktop";
        // The user's default wins over the cache, but only when that entry is installed, as the
        // next row shows.
        QTest::newRow("the user's default first")
            << QStringList{writer, cache, "data/applications/other.desktop=x",
                           "config/mimeapps.list=[Default Applications]\n" + Mime + "=other.desktop"}
            << "data/applications/other.desktop";
        QTest::newRow("a default not installed is passed over")
            << QStringList{writer, cache, "config/mimeapps.list=[Default Applications]\n" + Mime + "=gone.desktop"}
            << "sysdata/applications/writer.desktop";
        // Added associations in the system config count without any cache. The missing
        // gone.desktop is skipped and the next id is taken.
        QTest::newRow("an added association")
            << QStringList{"data/applications/other.desktop=x",
                           "sysconfig/mimeapps.list=[Added Associations]\n" + Mime + "=gone.desktop;other.desktop;"}
            << "data/applications/other.desktop";
        // A removal in the user's list cancels the cache's association, and nothing else is left
        // to choose.
        QTest::newRow("a removed association")
            << QStringList{writer, cache, "config/mimeapps.list=[Removed Associations]\n" + Mime + "=writer.desktop"}
            << "";
        QTest::newRow("other types don't count")
            << QStringList{writer, "sysdata/applications/mimeinfo.cache=[MIME Cache]\napplication/zip=writer.desktop;"}
            << "";
        // Without a cache the entries' MimeType lines are read, and the type may stand anywhere in
        // that list.
        QTest::newRow("an entry naming the type, without a cache")
            << QStringList{"sysdata/applications/viewer.desktop=[Desktop Entry]\nMimeType=application/pdf;",
                           "sysdata/applications/writer.desktop=[Desktop Entry]\nMimeType=text/plain;" + Mime + ";"}
            << "sysdata/applications/writer.desktop";
        QTest::newRow("a hidden entry naming the type")
            << QStringList{"sysdata/applications/writer.desktop=[Desktop Entry]\nHidden=true\nMimeType=" + Mime + ";"}
            << "";
        // Desktop ids join subfolders with '-', so office-writer.desktop is found at
        // office/writer.desktop.
        QTest::newRow("a vendor's subfolder")
            << QStringList{"sysdata/applications/office/writer.desktop=x",
                           "sysdata/applications/mimeinfo.cache=[MIME Cache]\n" + Mime + "=office-writer.desktop;"}
            << "sysdata/applications/office/writer.desktop";
    }

    void defaultApplication()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, expected);
        for (const QString &file : files) {
            // Each entry is split at its first '=', so the content after it may hold '=' itself,
            // as the association lines do.
            const int eq = file.indexOf(QLatin1Char('='));
            QVERIFY(Write(At(file.left(eq)), file.mid(eq + 1).toUtf8()));
        }
        // An empty result means no application, and Available() follows that result.
        QCOMPARE(DefaultDocxApplication(), expected.isEmpty() ? QString() : At(expected));
        QCOMPARE(CurrentWordProcessor().Available(), !expected.isEmpty());
    }

    void printCommand_data()
    {
        QTest::addColumn<QString>("program");   // the file name of the application's program
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("printed");
        QTest::addColumn<QString>("failure");
        // The print command is chosen by the program's file name: soffice and lowriter get one,
        // wordpad none.
        QTest::newRow("the office suite prints") << "soffice" << 0 << true << "";
        QTest::newRow("its print command fails") << "lowriter" << 3 << false << "print command %1 failed: 3";
        QTest::newRow("no print command known") << "wordpad" << 0 << false << "no print command for writer";
    }

    void printCommand()
    {
        QFETCH(QString, program);
        QFETCH(int, exitCode);
        QFETCH(bool, printed);
        QFETCH(QString, failure);
        // A stand-in program that notes its arguments.
        const QString bin = At("bin/" + program);
        // The script writes each argument on its own line into a .args file next to itself, then
        // exits with the row's code.
        QVERIFY(Write(bin, QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\nexit %1\n")
                               .arg(exitCode)
                               .toUtf8()));
        // Owner-only permissions that include execute, so the script can be run.
        QVERIFY(QFile::setPermissions(bin, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        // The program path is quoted and followed by %U. The expected arguments show %U replaced
        // by -p and the document.
        QVERIFY(Write(At("sysdata/applications/writer.desktop"), DesktopEntry("\"" + bin + "\" --writer %U")));
        QVERIFY(Write(At("sysdata/applications/mimeinfo.cache"), "[MIME Cache]\n" + Mime.toUtf8() + "=writer.desktop;"));
        const QString document = At("a document.docx");
        QVERIFY(Write(document, "docx"));

        QString reason;
        QCOMPARE(CurrentWordProcessor().Print(document, &reason), printed);
        // A failure holding %1 is completed with the program's path, which lies in the temporary
        // root.
        QCOMPARE(reason, failure.contains(QLatin1String("%1")) ? failure.arg(bin) : failure);
        QFile args(bin + ".args");
        // For wordpad no command is run, so its .args file must not exist.
        if (program != QLatin1String("wordpad")) {
            QVERIFY(args.open(QIODevice::ReadOnly));
            QCOMPARE(QString::fromUtf8(args.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                     (QStringList{"--writer", "-p", document}));
        } else {
            QVERIFY(!args.exists());
        }
    }

    // The document is saved under its name in the user's folder, never over
    // another file.
    void userDocuments()
    {
        // Gives the documents folder a home below the temporary root.
        qputenv("HOME", QFile::encodeName(At("home")));
        const QString folder = At("home") + QStringLiteral("/Documents/Vorlanta");
        const QByteArray bytes("PK the document");
        const QString first = WriteUserDocument(bytes, QStringLiteral("Reservierung 2026-12-24 Müller Anna"));
        // The same name a second time gets " (2)" before the extension instead of overwriting the
        // first file.
        const QString second = WriteUserDocument(bytes, QStringLiteral("Reservierung 2026-12-24 Müller Anna"));
        QCOMPARE(first, folder + QStringLiteral("/Reservierung 2026-12-24 Müller Anna.docx"));
        QCOMPARE(second, folder + QStringLiteral("/Reservierung 2026-12-24 Müller Anna (2).docx"));
        // Saved readable and writable by its owner only.
        QCOMPARE(ModeOf(first), 0600);
        QFile f(first);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), bytes);

        // A folder that can't be made is described with its path.
        SetText(960, QStringLiteral("folder @1: @2"));
        // Both files and the folder go, so a plain file can take the folder's place.
        QVERIFY(QFile::remove(first) && QFile::remove(second) && QDir(folder).removeRecursively());
        QFile blocker(folder);   // a file where the folder belongs
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        try {
            // Writing must throw a DocumentError whose description is text 960 filled with the
            // folder's path.
            WriteUserDocument("x", QStringLiteral("x"));
            QFAIL("written without a folder");
        } catch (const DocumentError &e) {
            QVERIFY2(e.description().startsWith(QStringLiteral("folder ") + folder + ": "), qPrintable(e.description()));
        }
    }
};

QTEST_GUILESS_MAIN(WordProcessorTest)
#include "test_wordprocessor.moc"
