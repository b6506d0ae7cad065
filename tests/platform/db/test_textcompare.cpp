// Text comparison as the database and Find use it: letter case ignored for
// every letter, order of the user's language, LIKE with % and _.

#include "platform/db/textcompare.h"

#include <QtTest>

using namespace vlt::db;

class TestTextCompare : public QObject
{
    Q_OBJECT

private slots:
    void compare_data();
    void compare();
    void like_data();
    void like();
};

void TestTextCompare::compare_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("sign");
    QTest::newRow("alpha before Ärger") << "alpha" << "Ärger" << -1;
    QTest::newRow("Ärger before Zeta") << "Ärger" << "Zeta" << -1;
    QTest::newRow("Zeta after alpha") << "Zeta" << "alpha" << 1;
    QTest::newRow("umlaut, letter case ignored") << "ärger" << "ÄRGER" << 0;
    QTest::newRow("umlaut inside, letter case ignored") << "Müller" << "MÜLLER" << 0;
    QTest::newRow("accents count") << "Muller" << "Müller" << -1;
    QTest::newRow("letters before case") << "a" << "B" << -1;
    QTest::newRow("empty first") << "" << "a" << -1;
    QTest::newRow("prefix first") << "Müller" << "MÜLLERIN" << -1;
    QTest::newRow("equal") << "Zürich" << "Zürich" << 0;
}

void TestTextCompare::compare()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, sign);
    const TextComparer comparer{QLocale(QStringLiteral("de_DE"))};
    QCOMPARE(comparer.Compare(a, b), sign);
    QCOMPARE(comparer.Compare(b, a), -sign);
    // As SQLite hands the texts over: UTF-8 with lengths, no terminator.
    const QByteArray ua = a.toUtf8() + "garbage";
    const QByteArray ub = b.toUtf8() + "more";
    QCOMPARE(comparer.CompareUtf8(ua.constData(), int(a.toUtf8().size()), ub.constData(), int(b.toUtf8().size())), sign);
}

void TestTextCompare::like_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("escape");
    QTest::addColumn<bool>("match");
    QTest::newRow("umlaut in both cases") << "MÜLLER" << "%müller%" << "" << true;
    QTest::newRow("umlaut in both cases, other way") << "müller" << "%MÜLLER%" << "" << true;
    QTest::newRow("an umlaut is no plain letter") << "Muller" << "%müller%" << "" << false;
    QTest::newRow("one character for the umlaut") << "Müller" << "m_ller" << "" << true;
    QTest::newRow("ASCII, letter case") << "Zeta Lake Club" << "%LAKE%" << "" << true;
    QTest::newRow("prefix") << "abc" << "a%" << "" << true;
    QTest::newRow("inner run") << "abc" << "a%c" << "" << true;
    QTest::newRow("no suffix") << "abc" << "%b" << "" << false;
    QTest::newRow("empty pattern") << "abc" << "" << "" << false;
    QTest::newRow("empty with empty") << "" << "" << "" << true;
    QTest::newRow("empty text, run") << "" << "%" << "" << true;
    QTest::newRow("empty text, two runs") << "" << "%%" << "" << true;
    QTest::newRow("back to the last run") << "aaab" << "%ab" << "" << true;
    QTest::newRow("back to the last run, longer") << "abcabd" << "%abd" << "" << true;
    QTest::newRow("runs but no c") << "ab" << "%a%b%c" << "" << false;
    QTest::newRow("underscore needs one") << "ab" << "ab_" << "" << false;
    QTest::newRow("escaped percent") << "50%" << "50!%" << "!" << true;
    QTest::newRow("escaped percent is no run") << "500" << "50!%" << "!" << false;
    QTest::newRow("escaped underscore") << "a_b" << "a!_b" << "!" << true;
    QTest::newRow("escaped underscore is no one") << "axb" << "a!_b" << "!" << false;
    QTest::newRow("a character beyond 16 bits is one") << QString::fromUtf8("\xF0\x9F\x98\x80x") << "_x" << "" << true;
    QTest::newRow("decomposed umlaut") << QString::fromUtf8("Mu\xCC\x88ller") << "%MÜLLER%" << "" << true;
    QTest::newRow("apostrophe") << "O'Brien" << "%o'b%" << "" << true;
}

void TestTextCompare::like()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(QString, escape);
    QFETCH(bool, match);
    const char32_t esc = escape.isEmpty() ? 0 : char32_t(escape.at(0).unicode());
    QCOMPARE(TextComparer::Like(text, pattern, esc), match);
    QCOMPARE(TextComparer::LikeUtf8(text.toUtf8().constData(), pattern.toUtf8().constData(), esc), match);
}

QTEST_GUILESS_MAIN(TestTextCompare)
#include "test_textcompare.moc"
