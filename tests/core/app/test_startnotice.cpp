// The program's start on a full disk that meets the search index's build of
// an earlier version's file, with the program's own wiring: the start goes
// on to its main window with no box on the way, nothing is told while
// nobody is at the desk, the first input there brings the full disk once, in
// the user's language, and Enter closes it; once there is room the next
// quiet moment builds the index. With a display (bash scripts/xvfb-program.sh
// build/tests/core/app/core_app_test_startnotice) the main window and the
// notice over it are saved as pictures into the artifacts folder.
#include "programfixture.h"
#include "core/app/languagetext.h"
#include "core/lib/schemafixture.h"
#include "tests/core/ui/screengrab.h"

#include "core/app/program.h"
#include "core/lib/database.h"
#include "core/lib/globals.h"
#include "core/lib/searchindex.h"
#include "core/lib/startup.h"
#include "core/lib/upkeep.h"
#include "core/ui/dialogs_seam.h"
#include "core/ui/idleupkeep.h"
#include "core/ui/mainwindow.h"
#include "core/ui/startprogress.h"
#include "platform/base/progpath.h"
#include "platform/base/smalldisk.h"
#include "platform/forms/form.h"
#include "platform/forms/label.h"

#include <QDir>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace vlt;

namespace {

// How long a wait for what the event loop brings about may take: ample for
// a busy machine (the wait ends as soon as it comes).
constexpr int kSlowMachineMs = 60000;

// The window's texts as shown, without the marks where a long word may wrap.
QString Shown(const forms::Form &form, const char *label)
{
    const auto *text = form.findChild<QLabel *>(QString::fromLatin1(label));
    return text ? text->text().remove(QChar(0x200B)) : QString();
}

// What a user returning to the desk does first: moves the mouse.
void MoveMouse(QWidget &window)
{
    const QPointF at(window.width() / 2.0, window.height() / 2.0);
    QMouseEvent move(QEvent::MouseMove, at, window.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &move);
}

} // namespace

class StartNoticeTest : public QObject
{
    Q_OBJECT

    bool m_ownMounts = false;
    bool m_display = false;

    void Shot(const QString &name)
    {
        if (!m_display)
            return;
        const QString folder = QStringLiteral(VLT_ARTIFACTS_DIR "/start-notice");
        QDir().mkpath(folder);
        demo::Wait(600);
        QVERIFY(demo::SaveScreen(QGuiApplication::primaryScreen()->geometry(),
                                 QDir(folder).filePath(name + QStringLiteral(".png"))));
    }

public:
    explicit StartNoticeTest(bool ownMounts) : m_ownMounts(ownMounts) {}

private slots:
    void initTestCase()
    {
        m_display = QGuiApplication::platformName() == QLatin1String("xcb");
        WireProgram();
        SetProgramEndHandler([](int) {});
    }

    void cleanup()
    {
        SetStartProgressHandler({});
        forms::SetModalHandler(nullptr);
        SetSearchIndexPartRows(0);
        IdleUpkeep::SetTimes(-1, -1);
    }

    void startOnAFullDisk_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("Deutsch") << "Deutsch";
        QTest::newRow("English") << "English";
    }
    void startOnAFullDisk()
    {
        QFETCH(QString, language);
        if (!m_ownMounts)
            QSKIP("The system lets this test have no disk of its own.");
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("program"));
        QVERIFY(QDir().mkpath(folder));
        QString failed;
        QVERIFY2(fixture::CopyProgramFolder(QStringLiteral(VLT_DIST_DIR), folder, &failed), qPrintable(failed));
        const QString data = QDir(folder).filePath(QStringLiteral("Data"));
        const QString dbFile = QDir(data).filePath(QStringLiteral("data.mdb"));
        QFile::remove(dbFile + QStringLiteral(".lock"));
        const QByteArray delivered = fixture::ReadFile(dbFile);
        QVERIFY(fixture::MountSmallDisk(data, 16 << 20));
        const auto unmount = qScopeGuard([&data] {
            // The shutdown, so the next start loads a new main window.
            forms::SetModalHandler(nullptr);
            const DialogSeam answers(DialogAnswer::OK);
            if (frm_Main *main = forms::Loaded<frm_Main>())
                main->Unload();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            fixture::CloseDatabase();
            ReleaseDatabaseLock();
            fixture::UnmountSmallDisk(data);
        });
        QVERIFY(fixture::WriteFile(dbFile, delivered));
        SetProgramFolder(folder);

        // An earlier version's file, started once in the user's language
        // while there was room: the start itself has nothing else to write.
        if (language != QLatin1String("Deutsch"))
            QVERIFY(fixture::WriteFile(QDir(data).filePath(QStringLiteral("Language.ini")), language.toUtf8() + "\r\n"));
        QCOMPARE(RunStartSteps(), int(StartupOK));
        QCOMPARE(G().LanguageName, language);
        fixture::WithoutIndex(3000);
        fixture::Exec(QStringLiteral("UPDATE tbl_Settings SET HideWizard=1"));
        fixture::CloseDatabase();
        ReleaseDatabaseLock();
        QVERIFY(fixture::ResizeSmallDisk(data, fixture::SmallDiskUsed(data)));

        // The start as the program makes it, its progress window included.
        ResetUpkeep();
        SetSearchIndexPartRows(500);
        IdleUpkeep::SetTimes(3600000, -1);
        int reports = 0;
        SetStartProgressHandler([&reports](SearchIndexWork work, qint64 done, qint64 total) {
            ++reports;
            frm_StartProgress::Report(work, done, total);
        });
        QStringList shown;
        bool closedByEnter = false;
        forms::SetModalHandler([&](forms::Form &form) {
            shown << form.objectName() + QLatin1Char('|') + Shown(form, "lbl_Title") + QLatin1Char('|')
                         + Shown(form, "lbl_Message");
            // Over the main window it counts as active at once; the keys go
            // to it once the window system has made it so.
            QTRY_COMPARE(QApplication::activeWindow(), &form);
            Shot(QStringLiteral("notice-") + language);
            QWidget *focus = QApplication::focusWidget();
            QVERIFY(focus && form.isAncestorOf(focus));
            QTest::keyClick(focus, Qt::Key_Return);
            closedByEnter = !form.IsLoaded();
        });
        QCOMPARE(StartProgram(), int(StartupOK));
        QCOMPARE(shown, QStringList());
        QVERIFY(reports > 0);
        QVERIFY(!forms::IsLoaded<frm_StartProgress>());
        frm_Main *main = forms::Loaded<frm_Main>();
        QVERIFY(main && main->isVisible());
        QVERIFY(UpkeepDue(UpkeepJob::SearchIndex));
        QVERIFY(SearchIndexDue(*G().DbConnection));
        Shot(QStringLiteral("main-") + language);

        // Nobody at the desk: nothing is told.
        QTest::qWait(100);
        QCOMPARE(shown, QStringList());

        // The first input: the full disk, once, in the user's language.
        const QString languageFile = QDir(folder).filePath(QStringLiteral("language/") + language
                                                           + QStringLiteral(".language"));
        const QString title = LanguageFileText(languageFile, 1740);
        const QString opening = LanguageFileText(languageFile, 1741).section(QStringLiteral("@1"), 0, 0);
        QVERIFY(!title.isEmpty() && !opening.isEmpty());
        MoveMouse(*main);
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, kSlowMachineMs);
        const QStringList told = shown[0].split(QLatin1Char('|'));
        QCOMPARE(told.value(0), QStringLiteral("frm_Dialog"));
        QCOMPARE(told.value(1), title.toUpper());
        QVERIFY2(told.value(2).startsWith(opening), qPrintable(told.value(2)));
        QCOMPARE(told.value(2).count(QStringLiteral("disk is full")), 1);
        QVERIFY(told.value(2).contains(QDir::toNativeSeparators(dbFile)));
        QVERIFY(closedByEnter);
        MoveMouse(*main);
        QTest::keyClick(main, Qt::Key_Shift);
        QTest::qWait(100);
        QCOMPARE(shown.size(), 1);

        // Room made: the next quiet moment builds the index, and tells nothing.
        QVERIFY(fixture::ResizeSmallDisk(data, 64 << 20));
        IdleUpkeep::SetTimes(0, 0);
        QTRY_VERIFY_WITH_TIMEOUT(!SearchIndexDue(*G().DbConnection), 30000);
        QVERIFY(!UpkeepDue(UpkeepJob::SearchIndex));
        const QString term = QStringLiteral("Gast 2345");
        QCOMPARE(fixture::SearchKeys(ReservationSearchCondition(term)),
                 fixture::SearchKeys(ReservationSearchCondition(term, false)));
        QCOMPARE(shown.size(), 1);
    }
};

int main(int argc, char *argv[])
{
    // While the process has one thread.
    const bool ownMounts = fixture::EnterOwnMounts();
    ProgramApplication app(argc, argv);
    StartNoticeTest test(ownMounts);
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_startnotice.moc"
