// The push button's and the check box's held Space on a real X server: the
// program runs on a private Xvfb of its own, Space is held there through
// XTEST with the server's auto-repeat on, and the server's own key events
// reach the control, some of its repeats as a release and a press that Qt
// could not mark (the server and the program share one processor, as on a
// busy desktop). Each hold is one click (one toggle) at the release.
#include <QApplication>
#include <QHash>
#include <QtTest>

#include "heldformcontrol.h"
#include "platform/keys/privatexserver.h"

using vlt::test::HeldFormControl;

class TestHeldSpaceX11 : public QObject
{
    Q_OBJECT

    QHash<QString, int> m_unmarkedPairs;

private slots:
    void initTestCase()
    {
        const QString noRepeat = vlt::test::RepeatSpace();
        if (!noRepeat.isEmpty())
            QFAIL(qPrintable(noRepeat));
    }

    // Space held on the server, 1, 2 and 3 s, its repeats and all reaching
    // the control: it shows the key down and does not click while the key
    // is down, and clicks once after the release.
    void heldOnTheServer_data() { vlt::test::ServerHoldRows(vlt::test::kHeldFormControls); }
    void heldOnTheServer()
    {
        QFETCH(QString, control);
        QFETCH(int, ms);
        const QString notOneClick = Hold(control, ms, m_unmarkedPairs[control]);
        QVERIFY2(notOneClick.isEmpty(), qPrintable(notOneClick));
    }

    // The holds above are worth their name only when the window system's
    // unmarked repeats reached each control (more holds where none did yet).
    void unmarkedRepeatsReachedTheControl_data()
    {
        QTest::addColumn<QString>("control");
        for (const QString &control : vlt::test::kHeldFormControls)
            QTest::newRow(qPrintable(control)) << control;
    }
    void unmarkedRepeatsReachedTheControl()
    {
        QFETCH(QString, control);
        VLT_VERIFY_UNMARKED_REPEAT(vlt::test::UnmarkedRepeatReached(
            m_unmarkedPairs[control], [&control](int ms, int &unmarkedPairs) { return Hold(control, ms, unmarkedPairs); }));
    }

private:
    // One hold on a new control: what kept it from one click (one toggle)
    // at the release, or empty.
    static QString Hold(const QString &control, int ms, int &unmarkedPairs)
    {
        HeldFormControl c(control);
        QString notOneClick = vlt::test::HoldOnServer(ms, c, unmarkedPairs);
        if (notOneClick.isEmpty() && c.down())
            notOneClick = QStringLiteral("still down");
        if (notOneClick.isEmpty() && c.hasValue && c.changes != 1)
            notOneClick = QStringLiteral("%1 toggles").arg(c.changes);
        return notOneClick;
    }
};

int main(int argc, char **argv)
{
    // The server and the program on one processor: the server's repeats
    // reach the control unmarked, as on a busy desktop.
    return vlt::test::RunOnPrivateXServer<TestHeldSpaceX11>(argc, argv, "640x480x24", true);
}

#include "test_heldspace_x11.moc"
