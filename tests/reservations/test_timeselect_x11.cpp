// The time picker's quick period clicked with the real mouse while its row
// can't be read, on a private X server: the program's own message window
// and modal loops, the mouse and the keys through XTEST. One message, the
// picker stays open and alive behind it, and the message closed by Return
// or by a click on its OK leaves the choice, the window and the views as
// they were; once the row can be read, the same button takes the period.
#include "pickerfixture.h"

#include "core/lib/reportfixture.h"
#include "core/ui/demosetup.h"
#include "core/ui/dialogs.h"
#include "platform/db/connection.h"
#include "platform/forms/label.h"
#include "platform/forms/pushbutton.h"
#include "platform/forms/eventsteps.h"
#include "platform/keys/privatexserver.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

using namespace vlt;

namespace {

QPoint Centre(const QWidget *widget, int right = 0)
{
    return widget->mapToGlobal(widget->rect().center() + QPoint(right, 0));
}

bool Active(const QWidget *window)
{
    return window && window->isVisible() && QApplication::activeWindow() == window;
}

} // namespace

class TimeSelectX11Test : public QObject
{
    Q_OBJECT

    std::unique_ptr<pickers::Database> m_db;
    std::unique_ptr<demo::MainStandIn> m_main;
    QByteArray m_testMode;

private slots:
    void initTestCase()
    {
        const QString noServer = test::NoKeyServer();
        if (!noServer.isEmpty())
            QFAIL(qPrintable(noServer));
        QVERIFY(pickers::UseStagedPictures());
        demo::UseLanguage(QStringLiteral("Deutsch"));
        // The real modal loops, as the program runs them.
        m_testMode = qgetenv("VLT_TEST_MODE");
        qunsetenv("VLT_TEST_MODE");
        m_main = std::make_unique<demo::MainStandIn>();
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    }

    void cleanupTestCase()
    {
        m_main.reset();
        forms::SetMainWindow(nullptr);
        qputenv("VLT_TEST_MODE", m_testMode);
    }

    void init()
    {
        m_db = std::make_unique<pickers::Database>();
        QVERIFY(m_db->IsOpen());
        G().DbConnection->SetBusyTimeout(100);
        frm_TimeSelect::TimeMode = 99;
        G().TimeFromHours = 7.0;
        G().TimeToHours = 9.0;
    }

    void cleanup()
    {
        forms::UnloadAll(m_main.get());
        m_db.reset();
    }

    void periodNotReadByARealClick_data()
    {
        QTest::addColumn<pickers::Breakage>("breakage");
        QTest::addColumn<bool>("byReturn");   // else a click on the message's OK
        const pickers::Breakage lock = [] {
            return std::make_shared<fixture::OtherWorkstation>(G().DbConnection->Path(), true);
        };
        const pickers::Breakage tableGone = [] { return std::make_shared<fixture::TableGone>(QStringLiteral("tbl_TimeFilters")); };
        QTest::newRow("another workstation's lock, closed by Return") << lock << true;
        QTest::newRow("another workstation's lock, closed by OK") << lock << false;
        QTest::newRow("table gone, closed by Return") << tableGone << true;
        QTest::newRow("table gone, closed by OK") << tableGone << false;
    }

    void periodNotReadByARealClick()
    {
        QFETCH(pickers::Breakage, breakage);
        QFETCH(bool, byReturn);
        pickers::RecordingViews views;
        // The program's message window, each message counted.
        InstallDialogReports();
        const ReportHandler dialogs = SetReportHandler(nullptr);
        int told = 0;
        SetReportHandler([&](bool isError, const QString &title, const QString &message) {
            ++told;
            dialogs(isError, title, message);
        });

        frm_TimeSelect::CalenderMode = 2;
        auto &picker = forms::Get<frm_TimeSelect>();
        forms::PushButton *midday = pickers::ButtonWithTag(picker, QStringLiteral("1"));
        QVERIFY(midday);
        QPointer<frm_TimeSelect> alive(&picker);
        std::shared_ptr<void> broken;
        QStringList seen;
        QString message;
        const auto unchanged = [&](const char *when) {
            if (!alive || !alive->isVisible())
                seen << QStringLiteral("%1: the picker is gone").arg(QLatin1String(when));
            if (frm_TimeSelect::TimeMode != 99 || G().TimeFromHours != 7.0 || G().TimeToHours != 9.0)
                seen << QStringLiteral("%1: the choice is %2, %3 to %4")
                            .arg(QLatin1String(when))
                            .arg(frm_TimeSelect::TimeMode)
                            .arg(G().TimeFromHours)
                            .arg(G().TimeToHours);
            if (!views.calls.isEmpty())
                seen << QStringLiteral("%1: the views were called: %2").arg(QLatin1String(when), views.calls.join(u' '));
        };
        test::EventSteps script({
            {"the picker active", [&] { return Active(alive); },
             [&] {
                 broken = breakage();
                 test::FakeClick(Centre(midday, -40));
             }},
            {"the message active", [] { return Active(forms::Loaded<frm_Dialog>()); },
             [&] {
                 auto *dialog = forms::Loaded<frm_Dialog>();
                 message = dialog->lbl_Message->text();
                 unchanged("with the message");
                 if (byReturn) {
                     test::FakeKey(test::kReturnScanCode, true);
                     test::FakeKey(test::kReturnScanCode, false);
                 } else {
                     test::FakeClick(Centre(dialog->btn_OK));
                 }
             }},
            {"the message closed", [] { return !forms::IsLoaded<frm_Dialog>(); },
             [&] {
                 unchanged("after the message");
                 broken.reset();
                 // Far from the spot of the click before (and the next
                 // row's first): never a double click, however soon.
                 test::FakeClick(Centre(midday, 40));
             }},
        });
        // Should a step never come, the picker ends so that the test can say which.
        QTimer::singleShot(60000, &picker, [&] {
            forms::Unload<frm_Dialog>();
            if (alive)
                alive->Unload();
        });
        picker.ShowModal(m_main.get());
        broken.reset();
        SetReportHandler(nullptr);

        QVERIFY2(script.Done(), qPrintable(QStringLiteral("still waiting for ") + script.Waiting()));
        QVERIFY(!forms::IsLoaded<frm_TimeSelect>());
        QVERIFY2(seen.isEmpty(), qPrintable(seen.join(u'\n')));
        QCOMPARE(told, 1);
        QVERIFY2(message.contains(GetText(frm_TimeSelect::kPeriodNotRead)), qPrintable(message));
        QCOMPARE(frm_TimeSelect::TimeMode, 1);
        QCOMPARE(G().TimeFromHours, 11.0);
        QCOMPARE(G().TimeToHours, 14.0);
        QCOMPARE(views.calls, QStringList{QStringLiteral("2:RefreshTimeFilter(1)")});
    }
};

int main(int argc, char **argv)
{
    return vlt::test::RunOnPrivateXServer<TimeSelectX11Test>(argc, argv, "1024x768x24");
}

#include "test_timeselect_x11.moc"
