// kv_Command's held Space on a real X server: the program runs on a private
// Xvfb of its own, Space is held there through XTEST with the server's
// auto-repeat on, and the server's own key events reach the button, some of
// its repeats as a release and a press that Qt could not mark (the server
// and the program share one processor, as on a busy desktop). Each hold is
// one KeyUp and one Click at the release.
#include <QApplication>
#include <QtTest>

#include "heldcommand.h"
#include "platform/keys/privatexserver.h"

using vlt::test::HeldCommand;

class TestKvCommandX11 : public QObject
{
    Q_OBJECT

    int m_unmarkedPairs = 0;

private slots:
    void initTestCase()
    {
        const QString noRepeat = vlt::test::RepeatSpace();
        if (!noRepeat.isEmpty())
            QFAIL(qPrintable(noRepeat));
    }

    // Space held on the server, 1, 2 and 3 s, its repeats and all reaching
    // the button: it shows Down and does not click while the key is down,
    // and raises one KeyUp and one Click after the release.
    void heldOnTheServer_data() { vlt::test::ServerHoldRows(); }
    void heldOnTheServer()
    {
        QFETCH(int, ms);
        const QString notOneClick = Hold(ms, m_unmarkedPairs);
        QVERIFY2(notOneClick.isEmpty(), qPrintable(notOneClick));
    }

    // The holds above are worth their name only when the window system's
    // unmarked repeats reached the button (more holds where none did yet).
    void unmarkedRepeatsReachedTheButton()
    {
        VLT_VERIFY_UNMARKED_REPEAT(vlt::test::UnmarkedRepeatReached(m_unmarkedPairs, Hold));
    }

private:
    // One hold on a new button: what kept it from one KeyUp and one Click
    // at the release, or empty.
    static QString Hold(int ms, int &unmarkedPairs)
    {
        HeldCommand c;
        QString notOneClick = vlt::test::HoldOnServer(ms, c, unmarkedPairs);
        if (notOneClick.isEmpty() && c.log.count(QStringLiteral("KeyUp32")) != 1)
            notOneClick = QStringLiteral("%1 KeyUp").arg(c.log.count(QStringLiteral("KeyUp32")));
        if (notOneClick.isEmpty() && c.log.last() != QLatin1String("Click"))
            notOneClick = QStringLiteral("the log ends with ") + c.log.last();
        if (notOneClick.isEmpty() && c.down())
            notOneClick = QStringLiteral("still down");
        return notOneClick;
    }
};

int main(int argc, char **argv)
{
    // The server and the program on one processor: the server's repeats
    // reach the button unmarked, as on a busy desktop.
    return vlt::test::RunOnPrivateXServer<TestKvCommandX11>(argc, argv, "640x480x24", true);
}

#include "test_kvcommand_x11.moc"
