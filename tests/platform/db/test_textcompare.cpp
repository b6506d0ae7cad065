// Text comparison as the database and Find use it: letter case ignored for
// every letter, order of the user's language, LIKE with % and _.

#include "platform/db/textcompare.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace vlt::db;

class TestTextCompare : public QObject
{
    Q_OBJECT

private slots:
    void compare_data();
    void compare();
    void asciiTableGivesTheCollatorsOrder_data();
    void asciiTableGivesTheCollatorsOrder();
    void like_data();
    void like();
};

void TestTextCompare::compare_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("sign");
    // sign is -1, 0 or 1, and compare also checks the reversed pair, so each row tests both
    // directions.
    QTest::newRow("alpha before Ärger") << "alpha" << "Ärger" << -1;
    QTest::newRow("Ärger before Zeta") << "Ärger" << "Zeta" << -1;
    QTest::newRow("Zeta after alpha") << "Zeta" << "alpha" << 1;
    QTest::newRow("umlaut, letter case ignored") << "ärger" << "ÄRGER" << 0;
    QTest::newRow("umlaut inside, letter case ignored") << "Müller" << "MÜLLER" << 0;
    QTest::newRow("accents count") << "Muller" << "Müller" << -1;
    // Letters decide before case: "a" sorts before "B" even though 'B' comes before 'a' in ASCII.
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
    // Swapping the arguments must flip the sign: "alpha" against "Ärger" gives -1, and "Ärger"
    // against "alpha" gives 1.
    QCOMPARE(comparer.Compare(b, a), -sign);
    // As SQLite hands the texts over: UTF-8 with lengths, no terminator.
    const QByteArray ua = a.toUtf8() + "garbage";
    const QByteArray ub = b.toUtf8() + "more";
    QCOMPARE(comparer.CompareUtf8(ua.constData(), int(a.toUtf8().size()), ub.constData(), int(b.toUtf8().size())), sign);
}

namespace {

// Texts close to each other, as a sort compares them: mostly printable ASCII
// in both letter cases, now and then a character the table doesn't know.
QString RandomText(QRandomGenerator &random)
{
    // rare.at picks a single UTF-16 unit, so the character beyond 16 bits can yield a lone
    // surrogate half; the test's UTF-8 round trip turns that into U+FFFD.
    static const QString rare = QStringLiteral("äÄöÖüÜßéÉèçñ\u0308\u0301\t\u0001\u007f\u00a0\U0001F600");
    static const QString common = QStringLiteral("aAbBcChHsSzZ eEiIyY'-_.,0912@~()");
    QString s;
    // The length runs from 0 to 7, so the empty text occurs too.
    const int length = int(random.bounded(8));
    for (int i = 0; i < length; ++i) {
        // About 3% of characters come from rare, 57% from common, and 40% from printable ASCII,
        // since 0x20 plus bounded(0x5f) gives 0x20 to 0x7e.
        const quint32 pick = random.bounded(100);
        if (pick < 3)
            s += rare.at(qsizetype(random.bounded(quint32(rare.size()))));
        else if (pick < 60)
            s += common.at(qsizetype(random.bounded(quint32(common.size()))));
        else
            s += QChar(char16_t(0x20 + random.bounded(0x5f)));
    }
    return s;
}

// A neighbour of s: one character changed, its letter case flipped, one
// added (often one the table doesn't know, an accent or one the collator
// ignores) or dropped.
QString Neighbour(const QString &s, QRandomGenerator &random)
{
    static const QString odd = QStringLiteral("\u0308\u0301\u0001\u007f\u00adé");
    QString t = s;
    // The cases that write through at check for an empty string first, and removing at 0 from an
    // empty string changes nothing.
    const qsizetype at = t.isEmpty() ? 0 : qsizetype(random.bounded(quint32(t.size())));
    switch (random.bounded(4)) {
    case 0:
        if (!t.isEmpty())
            t[at] = t[at].isUpper() ? t[at].toLower() : t[at].toUpper();
        break;
    case 1:
        // The insert position runs from 0 to size, so the end is included; half the time the
        // inserted character comes from odd.
        t.insert(qsizetype(random.bounded(quint32(t.size() + 1))),
                 random.bounded(2) ? odd.at(qsizetype(random.bounded(quint32(odd.size()))))
                                   : QChar(char16_t(0x20 + random.bounded(0x5f))));
        break;
    case 2:
        t.remove(at, 1);
        break;
    default:
        if (!t.isEmpty())
            t[at] = QChar(char16_t(0x20 + random.bounded(0x5f)));
        break;
    }
    return t;
}

} // namespace

void TestTextCompare::asciiTableGivesTheCollatorsOrder_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("table");
    // table says whether the comparer must report an ASCII table for that locale; the last four
    // rows must go without one.
    QTest::newRow("German") << "de_DE" << true;
    QTest::newRow("Swiss German") << "de_CH" << true;
    QTest::newRow("English") << "en_US" << true;
    QTest::newRow("Swiss French") << "fr_CH" << true;
    QTest::newRow("C") << "C" << true;
    // Languages with letters of two ASCII characters or their own letter case.
    QTest::newRow("Czech: ch") << "cs_CZ" << false;
    QTest::newRow("Danish: aa") << "da_DK" << false;
    QTest::newRow("Turkish: dotless i") << "tr_TR" << false;
    QTest::newRow("Breton: c'h") << "br_FR" << false;
}

void TestTextCompare::asciiTableGivesTheCollatorsOrder()
{
    // The table must give the collator's order for every pair of texts, not
    // just for most; the collator itself is the reference.
    QFETCH(QString, locale);
    QFETCH(bool, table);
    const TextComparer comparer{QLocale(locale)};
    QCOMPARE(comparer.HasAsciiTable(), table);
    // The fixed seed makes a failure repeat with the same texts.
    QRandomGenerator random(20240613);
    for (int n = 0; n < 40000; ++n) {
        // As SQLite hands them over: a split surrogate pair is U+FFFD by then.
        const QString a = QString::fromUtf8(RandomText(random).toUtf8());
        // Every fourth pair is two independent texts. The others are near neighbours, where a
        // shortcut is most likely to disagree with the collator.
        const QString b = QString::fromUtf8((n % 4 == 0 ? RandomText(random) : Neighbour(a, random)).toUtf8());
        // The QString comparison is the reference, and CompareUtf8 must return exactly the same
        // value, not just the same sign, for locales with or without a table.
        const int want = comparer.Compare(a, b);
        const QByteArray ua = a.toUtf8();
        const QByteArray ub = b.toUtf8();
        const int got = comparer.CompareUtf8(ua.constData(), int(ua.size()), ub.constData(), int(ub.size()));
        if (got != want)
            QFAIL(qPrintable(QStringLiteral("\"%1\" against \"%2\": %3 instead of %4").arg(a, b).arg(got).arg(want)));
    }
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
    // An empty pattern matches only the empty text.
    QTest::newRow("empty pattern") << "abc" << "" << "" << false;
    QTest::newRow("empty with empty") << "" << "" << "" << true;
    QTest::newRow("empty text, run") << "" << "%" << "" << true;
    QTest::newRow("empty text, two runs") << "" << "%%" << "" << true;
    // The first 'a' starts a match that then fails, so the matcher must retry the run from later
    // positions until the last 'a' before 'b'.
    QTest::newRow("back to the last run") << "aaab" << "%ab" << "" << true;
    QTest::newRow("back to the last run, longer") << "abcabd" << "%abd" << "" << true;
    QTest::newRow("runs but no c") << "ab" << "%a%b%c" << "" << false;
    QTest::newRow("underscore needs one") << "ab" << "ab_" << "" << false;
    QTest::newRow("escaped percent") << "50%" << "50!%" << "!" << true;
    QTest::newRow("escaped percent is no run") << "500" << "50!%" << "!" << false;
    QTest::newRow("escaped underscore") << "a_b" << "a!_b" << "!" << true;
    QTest::newRow("escaped underscore is no one") << "axb" << "a!_b" << "!" << false;
    // A character beyond 16 bits counts as one '_', though it is two UTF-16 units and four UTF-8
    // bytes.
    QTest::newRow("a character beyond 16 bits is one") << QString::fromUtf8("\xF0\x9F\x98\x80x") << "_x" << "" << true;
    // A plain u followed by a combining diaeresis must match the single character Ü in the
    // pattern.
    QTest::newRow("decomposed umlaut") << QString::fromUtf8("Mu\xCC\x88ller") << "%MÜLLER%" << "" << true;
    QTest::newRow("apostrophe") << "O'Brien" << "%o'b%" << "" << true;
}

void TestTextCompare::like()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(QString, escape);
    QFETCH(bool, match);
    // The escape is taken as a single UTF-16 unit, and 0 means there is no escape character.
    const char32_t esc = escape.isEmpty() ? 0 : char32_t(escape.at(0).unicode());
    QCOMPARE(TextComparer::Like(text, pattern, esc), match);
    // LikeUtf8 gets terminated strings with no lengths, and must agree with Like on every row.
    QCOMPARE(TextComparer::LikeUtf8(text.toUtf8().constData(), pattern.toUtf8().constData(), esc), match);
}

QTEST_GUILESS_MAIN(TestTextCompare)
#include "test_textcompare.moc"
