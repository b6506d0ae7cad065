// What a long read keeps of the turns it gives: whether it may give its lock
// up now, whether a turn it gave was a waiter's, and whether another
// connection committed in one of its turns.

#include "platform/db/readturns.h"

#include <QtTest>

using namespace vlt::db;

class TestReadTurns : public QObject
{
    Q_OBJECT

private slots:
    void steps_data();
    void steps();
};

// Each row is a script of steps; the steps that ask something add a letter:
//   gives       G  it may give its lock up now, g  not
//   retake:V    W  the turn retaken at the file's count V was a waiter's, -  not
//   seen        S  another connection committed in a turn, s  not
// and the steps that tell: begin+ / begin- (a read that gives or not),
// end, hold, release, give:w:V / give:r:V (for a waiter / a writer, the
// file's count then V).
void TestReadTurns::steps_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("answers");
    QTest::newRow("a read that gives") << "begin+ gives" << "G";
    QTest::newRow("a read that doesn't") << "begin- gives" << "g";
    QTest::newRow("a scope inside holds it") << "begin+ hold gives release gives" << "gG";
    QTest::newRow("two scopes inside") << "begin+ hold hold release gives release gives" << "gG";
    QTest::newRow("ended") << "begin+ end gives" << "g";
    QTest::newRow("a waiter's turn, nothing committed") << "begin+ give:w:5 retake:5 seen" << "Ws";
    QTest::newRow("a writer's turn that committed") << "begin+ give:r:5 retake:6 seen" << "-S";
    QTest::newRow("a waiter's turn that committed") << "begin+ give:w:5 retake:7 seen" << "WS";
    QTest::newRow("retaken twice: the turn ended once") << "begin+ give:w:5 retake:5 retake:5" << "W-";
    QTest::newRow("retaken with nothing given") << "begin+ retake:7 seen" << "-s";
    QTest::newRow("writes seen stay for the read")
        << "begin+ give:r:5 retake:6 give:w:6 retake:6 seen" << "-WS";
    QTest::newRow("a new read starts afresh")
        << "begin+ give:r:5 retake:6 seen begin+ seen" << "-Ss";
    QTest::newRow("a new read forgets a turn given") << "begin+ give:w:5 begin+ retake:9 seen" << "-s";
}

void TestReadTurns::steps()
{
    QFETCH(QString, script);
    QFETCH(QString, answers);
    ReadTurns turns;
    QString said;
    for (const QString &step : script.split(QLatin1Char(' '))) {
        const QStringList part = step.split(QLatin1Char(':'));
        if (step == QLatin1String("begin+") || step == QLatin1String("begin-"))
            turns.Begin(step.endsWith(QLatin1Char('+')));
        else if (step == QLatin1String("end"))
            turns.End();
        else if (step == QLatin1String("hold"))
            turns.Hold();
        else if (step == QLatin1String("release"))
            turns.Release();
        else if (step == QLatin1String("gives"))
            said += turns.Gives() ? u'G' : u'g';
        else if (step == QLatin1String("seen"))
            said += turns.WritesSeen() ? u'S' : u's';
        else if (part.size() == 2 && part[0] == QLatin1String("retake"))
            said += turns.Retaken(part[1].toUInt()) ? u'W' : u'-';
        else if (part.size() == 3 && part[0] == QLatin1String("give"))
            turns.Give(part[1] == QLatin1String("w"), part[2].toUInt());
        else
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
    }
    QCOMPARE(said, answers);
}

QTEST_GUILESS_MAIN(TestReadTurns)
#include "test_readturns.moc"
