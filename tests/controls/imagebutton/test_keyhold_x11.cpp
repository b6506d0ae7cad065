// The image button's key state from a real X server: the program runs on a
// private Xvfb of its own (its number chosen by the server, so parallel runs
// keep apart), keys are pressed and released there through XTEST, and the
// button asks the server's keymap as it does on a desktop. The holds of
// test_keyhold, and the key-state query itself, key by key.
#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

#include "keyholdsteps.h"
#include "platform/keys/keystate.h"
#include "platform/keys/privatexserver.h"

using namespace vlt;
using vlt::test::FakeKey;
using vlt::test::kSpaceScanCode;

class TestKeyHoldX11 : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    vlt::test::DropServerKeys m_drop;
    QList<quint32> m_pressed;

    void Press(quint32 keycode, bool down)
    {
        FakeKey(keycode, down);
        m_pressed.removeAll(keycode);
        if (down)
            m_pressed << keycode;
    }

private slots:
    void initTestCase()
    {
        const QString noServer = vlt::test::NoKeyServer();
        if (!noServer.isEmpty())
            QFAIL(qPrintable(noServer));
        qApp->installEventFilter(&m_drop);
    }

    void cleanup()
    {
        for (quint32 k : QList<quint32>(m_pressed))
            Press(k, false);
    }

    // One key down on the server: the query says so for that key and for no
    // other, whichever bit of its keymap byte the key has; up again, none.
    void keyStateQuery_data()
    {
        QTest::addColumn<quint32>("keycode");
        for (quint32 k : {8u, 17u, 26u, 35u, 44u, 53u, 62u, 71u, 65u, 255u})
            QTest::addRow("keycode %u", k) << k;
    }
    void keyStateQuery()
    {
        QFETCH(quint32, keycode);
        Press(keycode, true);
        for (quint32 k = 8; k <= 255; ++k)
            QVERIFY2(keys::KeyIsDown(k) == std::optional<bool>(k == keycode), qPrintable(QString::number(k)));
        Press(keycode, false);
        for (quint32 k = 8; k <= 255; ++k)
            QVERIFY2(keys::KeyIsDown(k) == std::optional<bool>(false), qPrintable(QString::number(k)));
        // Codes that no X key has.
        QCOMPARE(keys::KeyIsDown(0), std::optional<bool>());
        QCOMPARE(keys::KeyIsDown(7), std::optional<bool>());
        QCOMPARE(keys::KeyIsDown(256), std::optional<bool>());
    }

    void hold_data() { vlt::test::KeyHoldRows(); }
    void hold()
    {
        QFETCH(QString, steps);
        QFETCH(QString, expected);
        QFETCH(bool, clicksOnly);
        if (steps.contains(QLatin1String("unknown")))
            QSKIP("an X server always knows its keys");
        const QString log = vlt::test::RunKeyHold(steps, clicksOnly, m_dir.path(), [&](std::optional<bool> state) {
            Press(kSpaceScanCode, state.value_or(false));
        });
        QCOMPARE(log, expected);
    }
};

int main(int argc, char **argv)
{
    return vlt::test::RunOnPrivateXServer<TestKeyHoldX11>(argc, argv);
}

#include "test_keyhold_x11.moc"
