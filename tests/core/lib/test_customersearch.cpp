// The customer search condition over the nine fields, as text and as the
// customers an AND/OR opening finds with it.
#include <QTemporaryDir>
#include <QtTest>

#include "core/lib/customersearch.h"
#include "core/lib/database.h"
#include "platform/base/vlocale.h"
#include "platform/db/recordset.h"
#include "schemafixture.h"

class TestCustomerSearch : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // The last names of the customers the search text finds, sorted.
    static QString Found(const QString &text)
    {
        // Opens the clients through OpenRecordsetAndOr. As the "either word" row shows, when no
        // customer has all the words, it finds those with any of them.
        auto rs = vlt::OpenRecordsetAndOr(QStringLiteral("SELECT * FROM tbl_Clients WHERE ")
                                          + vlt::CustomerSearchCondition(text) + QStringLiteral(" ORDER BY LastName"));
        // A null recordset means the query failed, and "<failed>" keeps that apart from an empty
        // result.
        if (!rs)
            return QStringLiteral("<failed>");
        QStringList names;
        for (; !rs->EOF_(); rs->MoveNext())
            names << rs->Field("LastName").toText();
        return names.join(QLatin1Char(','));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        vlt::VLocale::Pin(QStringLiteral("de_DE"));
        const QString path = m_dir.filePath(QStringLiteral("search.mdb"));
        QVERIFY(fixture::MakeDatabase(path));
        fixture::UseDatabase(path);
        // Four customers with a quote in one name, umlauts in name, firm and city, and one phone,
        // fax, mobile number, ZIP and e-mail to search for.
        fixture::Exec(QStringLiteral(
            "INSERT INTO tbl_Clients (ClientID, LastName, FirstName, Firm, ZIP, City, Mobile, Fax, Phone, Email) VALUES "
            "(1, 'O''Brien', 'Sean', '', '', 'Dublin', '', '', '', ''),"
            "(2, 'Müller', 'Jörg', 'Bäckerei Süd', '80331', 'München', '0171 555', '', '', ''),"
            "(3, 'Berg', 'Anna', 'Anna Berg GmbH', '', 'Bern', '', '', '030 1234', 'anna@berg.example'),"
            "(4, 'Weiss', 'Otto', '', '', 'Berlin', '', '089 777', '', '')"));
    }

    void cleanupTestCase() { fixture::CloseDatabase(); }

    void conditionText()
    {
        // Blank or empty text gives no condition at all.
        QCOMPARE(vlt::CustomerSearchCondition(QStringLiteral("  ")), QString());
        QCOMPARE(vlt::CustomerSearchCondition(QString()), QString());
        // Each of the nine fields gets a group with its words joined by the @@AND@@ marker, and
        // the groups are joined by " OR ". That gives 8 ORs, starting with Firm and ending with
        // Email.
        const QString two = vlt::CustomerSearchCondition(QStringLiteral("Anna Berg"));
        QVERIFY(two.startsWith(QStringLiteral("( Firm like '%Anna%' @@AND@@ Firm like '%Berg%') OR ( FirstName like")));
        QCOMPARE(two.count(QStringLiteral(" OR ")), 8);
        QVERIFY(two.endsWith(QStringLiteral("( Email like '%Anna%' @@AND@@ Email like '%Berg%')")));
        // The quote is doubled inside the literal.
        QVERIFY(vlt::CustomerSearchCondition(QStringLiteral("O'Brien")).startsWith(QStringLiteral("( Firm like '%O''Brien%')")));
    }

    void customersFound_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("found");
        QTest::newRow("a quote in the name") << "O'Brien" << "O'Brien";
        QTest::newRow("an umlaut in another case") << "müller" << "Müller";
        QTest::newRow("an umlaut in the firm") << "SÜD" << "Müller";
        // The firm "Anna Berg GmbH" holds both words, so the AND form already finds Berg.
        QTest::newRow("first and last name in different fields") << "anna berg" << "Berg";
        QTest::newRow("all words in one field first") << "Anna GmbH" << "Berg";
        // No field holds both Dublin and Weiss, so the AND opening is empty and the OR one finds
        // each customer with either word.
        QTest::newRow("no one has both words: either word") << "Dublin Weiss" << "O'Brien,Weiss";
        QTest::newRow("the phone") << "1234" << "Berg";
        QTest::newRow("the fax") << "777" << "Weiss";
        QTest::newRow("the mobile") << "0171" << "Müller";
        QTest::newRow("the zip") << "80331" << "Müller";
        QTest::newRow("the e-mail") << "@berg" << "Berg";
        // "Ber" matches anywhere in a field: Berg through the name and the city Bern, Weiss
        // through Berlin.
        QTest::newRow("a city part") << "Ber" << "Berg,Weiss";
        // The quote is doubled, so the text is searched as it stands and finds no one.
        QTest::newRow("a quote that ends a literal") << "x' OR 1=1 --" << "";
        // With a backslash the whole text is searched as one piece, which no customer holds.
        QTest::newRow("a backslash: one piece") << "a\\b" << "";
    }

    void customersFound()
    {
        QFETCH(QString, text);
        QFETCH(QString, found);
        QCOMPARE(Found(text), found);
    }

    void searchLimits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("refusal");
        // Twenty times "Berg " is 100 characters and exactly 20 words.
        const QString twenty = QStringLiteral("Berg ").repeated(20);
        QTest::newRow("normal") << "Anna Berg" << 0;
        QTest::newRow("200 characters") << QString(200, QLatin1Char('a')) << 0;
        // The limit is 200 characters after trimming, refused with 1263. More than 20 words is
        // refused with 1264.
        QTest::newRow("201 characters") << QString(201, QLatin1Char('a')) << 1263;
        QTest::newRow("blanks around do not count") << "   " + QString(200, QLatin1Char('a')) + "   " << 0;
        QTest::newRow("100,000 characters") << QString(100000, QLatin1Char('a')) << 1263;
        QTest::newRow("20 words") << twenty << 0;
        QTest::newRow("21 words") << twenty + "Anna" << 1264;
        QTest::newRow("double blanks are no words") << "Anna  Berg   Bern" << 0;
        // 5,000 short words break both limits, and the length refusal is the one returned.
        QTest::newRow("5,000 short words") << QStringLiteral("a ").repeated(5000) << 1263;
        // 100 one-letter words fit in 199 characters but exceed 20 words.
        QTest::newRow("100 one-letter words") << QStringLiteral("a ").repeated(100).trimmed() << 1264;
    }

    void searchLimits()
    {
        // Whatever the limits let through can be searched for: the database
        // runs the condition (5,000 words nest it too deep for it).
        QFETCH(QString, text);
        QFETCH(int, refusal);
        QCOMPARE(vlt::SearchTextRefusal(text), refusal);
        if (refusal == 0)
            QVERIFY(Found(text) != QLatin1String("<failed>"));
    }

    void theLimitsKeepTheConditionRunnable()
    {
        // The most blank-separated pieces 200 characters hold.
        const QString most = QStringLiteral("a ").repeated(100).trimmed();
        // 100 words over nine fields give 900 LIKE terms in one condition, which the database
        // still runs.
        QVERIFY(Found(most) != QLatin1String("<failed>"));
        QCOMPARE(Found(QStringLiteral("a ").repeated(5000).trimmed()), QStringLiteral("<failed>"));
    }
};

QTEST_GUILESS_MAIN(TestCustomerSearch)
#include "test_customersearch.moc"
