// The customer page on a schema database of nine customers: the list and its
// order, the search over nine fields (its condition, all words in one field
// first, else any word), the search without result, opening the editor, the
// delete question and what a delete leaves, and the requery other forms call.

#include "editorfixture.h"

#include "controls/list/kvlist.h"
#include "editors/customers.h"
#include "editors/editorcustomer.h"
#include "platform/codes/inputcodes.h"
#include "platform/forms/label.h"
#include "platform/forms/pushbutton.h"
#include "platform/forms/textbox.h"

#include <QLabel>

using namespace vlt;

namespace {

// Nine customers chosen for sorting and search. A lowercase 'alpha' and 'Ärger' test the alphabet,
// and O'Brien tests quoting. Two Annas and two Bergs make word searches overlap. Customer 9 holds
// both words only in its e-mail address, and the two phone numbers serve the number searches.
const char *const kCustomers =
    "INSERT INTO tbl_Clients (ClientID, SalutationFX, LastName, FirstName, City, Phone, Email) VALUES "
    "(1, 1, 'Müller', 'Hans', 'Basel', '061 111', NULL), "
    "(2, 1, 'O''Brien', 'Sean', 'Dublin', NULL, NULL), "
    "(3, 2, 'alpha', 'Ada', 'Bern', NULL, NULL), "
    "(4, 2, 'Ärger', 'Eva', 'Chur', NULL, NULL), "
    "(5, 1, 'Zeta', 'Zeno', 'Thun', NULL, NULL), "
    "(6, 2, 'Berg', 'Anna', 'Zug', '041 222', NULL), "
    "(7, 2, 'Keller', 'Anna', 'Bern', NULL, NULL), "
    "(8, 1, 'Berg', 'Peter', 'Thun', NULL, NULL), "
    "(9, 2, 'Zimmer', 'Lea', 'Zug', NULL, 'anna.berg@example.org')";

// Collects the ClientID of each row in the list's own record set, in list order. It returns an
// empty list when the list has no record set. The walk leaves that record set past its last row.
QList<int> Keys(kv_List &list)
{
    QList<int> keys;
    const auto rs = list.RecordSet();
    if (!rs)
        return keys;
    for (rs->MoveFirst(); !rs->EOF_(); rs->MoveNext())
        keys << int(rs->Field(QStringLiteral("ClientID")).toInteger());
    return keys;
}

// Takes the list by value and sorts the copy, for checks that compare the found set rather than
// its order.
QList<int> Sorted(QList<int> keys)
{
    std::sort(keys.begin(), keys.end());
    return keys;
}

// The condition of one field for the words, as the page puts it together.
QString FieldCondition(const QString &field, const QStringList &words)
{
    // For the field "City" and the words Anna and Berg this gives "( City like '%Anna%' @@AND@@
    // City like '%Berg%')". Each word becomes one like-part, and the parts are joined inside one
    // pair of parentheses.
    QStringList parts;
    for (const QString &w : words)
        parts << QStringLiteral(" %1 like '%%2%'").arg(field, w);
    return QStringLiteral("(") + parts.join(QStringLiteral(" @@AND@@")) + QStringLiteral(")");
}

} // namespace

// init gives each test function a fresh session with the nine customers. cleanup destroys the
// session, which unloads the editor and the page before its database closes.
class TestCustomers : public QObject
{
    Q_OBJECT

    using Session = editors::Session<vlt::frm_EditorCustomer, vlt::frm_Customers>;
    // Held by pointer so that it can be rebuilt for every test function and dropped in cleanup.
    std::unique_ptr<Session> m_s;

    // Because the session unloads the page at cleanup, the first call in each test builds the page
    // on that test's database.
    frm_Customers &Page() { return forms::Get<frm_Customers>(); }

private slots:
    // Run once: the language file, the texts and the pictures must be in place, or no test runs.
    void initTestCase() { QVERIFY(editors::SetUpProgram()); }

    void init()
    {
        m_s = std::make_unique<Session>();
        QVERIFY(m_s->db.IsOpen());
        // The rows go in after the database opens and before any test asks for the page, so the
        // page reads all nine.
        fixture::Exec(QString::fromUtf8(kCustomers));
    }

    void cleanup() { m_s.reset(); }

    void listsEveryCustomerByLastName()
    {
        // Collects reports during the page load; none may appear.
        const fixture::Reports reports;
        frm_Customers &page = Page();
        QCOMPARE(reports.entries.size(), 0);
        kv_List &list = *page.kvl_Customers;
        QCOMPARE(list.RecordCount(), 9);
        const QList<int> keys = Keys(list);
        // Letter case and umlauts do not break the alphabet.
        QVERIFY(keys.indexOf(3) < keys.indexOf(4));
        QVERIFY(keys.indexOf(4) < keys.indexOf(5));
        QCOMPARE(keys.first(), 3);
        QCOMPARE(keys.last(), 9);
        // Column items are counted from 1, and the seven headers run from text 72 to text 78.
        QCOMPARE(list.Columns.Count(), 7);
        QCOMPARE(list.Columns.Item(1)->ColumnText(), GetText(72));
        QCOMPARE(list.Columns.Item(7)->ColumnText(), GetText(78));
        QVERIFY(!page.pic_Search->isVisibleTo(&page));
    }

    void conditionOverNineFields_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("one word") << QStringLiteral("Anna") << QStringList{QStringLiteral("Anna")};
        QTest::newRow("two words, blanks around") << QStringLiteral("  Anna Berg ")
                                                  << QStringList{QStringLiteral("Anna"), QStringLiteral("Berg")};
        // The search is trimmed and split on blanks, and a single quote in a word is doubled for
        // SQL.
        QTest::newRow("a quote doubled") << QStringLiteral("O'Brien") << QStringList{QStringLiteral("O''Brien")};
    }

    void conditionOverNineFields()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, words);
        frm_Customers &page = Page();
        page.SetFilter(search);
        QStringList expected;
        // The expected where clause has one condition per field, in this order, joined by OR.
        for (const char *field : {"Firm", "FirstName", "LastName", "ZIP", "City", "Mobile", "Fax", "Phone", "Email"})
            expected << FieldCondition(QString::fromLatin1(field), words);
        QCOMPARE(page.kvl_Customers->InitSQLWhere(), expected.join(QStringLiteral(" OR ")));
        QVERIFY(page.kvl_Customers->RecordCount() > 0);
    }

    void search_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QList<int>>("found");
        QTest::newRow("a quote") << QString() << QStringLiteral("O'Brien") << QList<int>{2};
        QTest::newRow("umlaut in lower case") << QString() << QStringLiteral("müller") << QList<int>{1};
        QTest::newRow("a place") << QString() << QStringLiteral("basel") << QList<int>{1};
        QTest::newRow("a phone number part") << QString() << QStringLiteral("222") << QList<int>{6};
        // Both words in one field (the e-mail address) win over the names.
        QTest::newRow("both words in one field") << QString() << QStringLiteral("Anna Berg") << QList<int>{9};
        // Nobody holds both in one field: everyone with either word.
        QTest::newRow("either word") << QStringLiteral("DELETE FROM tbl_Clients WHERE ClientID=9")
                                     << QStringLiteral("Anna Berg") << QList<int>{6, 7, 8};
        // A search of blanks alone counts as no search and lists everyone.
        QTest::newRow("blank shows all") << QString() << QStringLiteral("   ")
                                         << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9};
    }

    void search()
    {
        QFETCH(QString, before);
        QFETCH(QString, search);
        QFETCH(QList<int>, found);
        if (!before.isEmpty())
            fixture::Exec(before);
        frm_Customers &page = Page();
        page.SetFilter(search);
        QCOMPARE(Sorted(Keys(*page.kvl_Customers)), found);
        // The search picture shows exactly when the search has text beyond blanks.
        QCOMPARE(page.pic_Search->isVisibleTo(&page), !search.trimmed().isEmpty());
        QVERIFY(m_s->dialogs.Asked().isEmpty());
    }

    void searchWithoutResultSaysSoAndListsAll()
    {
        frm_Customers &page = Page();
        page.SetFilter(QStringLiteral("Xylophon"));
        // A search that finds nothing asks one dialog of type 0, with text 70 in upper case as its
        // title and text 71 with the search as its message. The filter is then dropped and all
        // nine are listed.
        QCOMPARE(m_s->dialogs.Asked().size(), 1);
        QCOMPARE(m_s->dialogs.Asked()[0].dialogType, 0);
        QCOMPARE(m_s->dialogs.Asked()[0].title, GetText(70).toUpper());
        QCOMPARE(m_s->dialogs.Asked()[0].message, GetText(71, QStringLiteral("Xylophon")));
        QCOMPARE(page.kvl_Customers->RecordCount(), 9);
        QCOMPARE(page.kvl_Customers->InitSQLWhere(), QString());
        QVERIFY(!page.pic_Search->isVisibleTo(&page));
    }

    void longSearchesSaySo_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("title");
        QTest::addColumn<QString>("message");
        const QString word = QString(150, QLatin1Char('z'));
        // Rows that are refused take title 1265. Their message is text 1263 with 200 or text 1264
        // with 20.
        QTest::newRow("5,000 words") << QStringLiteral("Berg ").repeated(5000) << 1265 << GetText(1263, QStringLiteral("200"));
        QTest::newRow("100,000 characters") << QString(100000, QLatin1Char('q')) << 1265 << GetText(1263, QStringLiteral("200"));
        QTest::newRow("30 words") << QStringLiteral("Anna ").repeated(30) << 1265 << GetText(1264, QStringLiteral("20"));
        // Short enough to search for, too long to echo whole.
        QTest::newRow("150 characters found nowhere")
            << word << 70 << GetText(71, QString(59, QLatin1Char('z')) + QChar(0x2026));
    }

    void longSearchesSaySo()
    {
        // Not "nothing found" for what can't be searched for; the list stays.
        QFETCH(QString, search);
        QFETCH(int, title);
        QFETCH(QString, message);
        frm_Customers &page = Page();
        // "Berg" finds 6 and 8 by last name and 9 by e-mail address, three in all. This is the
        // search that a refused search must leave in force.
        page.SetFilter(QStringLiteral("Berg"));
        QCOMPARE(page.kvl_Customers->RecordCount(), 3);
        page.SetFilter(search);
        QCOMPARE(m_s->dialogs.Asked().size(), 1);
        QCOMPARE(m_s->dialogs.Asked()[0].title, GetText(title).toUpper());
        QCOMPARE(m_s->dialogs.Asked()[0].message, message);
        // Refused, the search in force stays; found nowhere, all are listed.
        QCOMPARE(page.kvl_Customers->RecordCount(), title == 70 ? 9 : 3);
        // A refused search must not leave the list in a failed read.
        QVERIFY(!page.kvl_Customers->ReadFailed());
    }

    void removeFilterListsAll()
    {
        frm_Customers &page = Page();
        page.SetFilter(QStringLiteral("Berg"));
        QCOMPARE(page.kvl_Customers->RecordCount(), 3);
        page.btn_RemoveFilter->PerformClick();
        QCOMPARE(page.kvl_Customers->RecordCount(), 9);
        QVERIFY(!page.pic_Search->isVisibleTo(&page));
    }

    void addNewOpensEmptyEditor()
    {
        frm_Customers &page = Page();
        page.btn_AddNew->PerformClick();
        frm_EditorCustomer *editor = forms::Loaded<frm_EditorCustomer>();
        QVERIFY(editor);
        // The static ID is 0 for a new customer, and the title is text 85 rather than the edit
        // title 84.
        QCOMPARE(frm_EditorCustomer::ID, 0);
        QCOMPARE(editor->lbl_Title->Caption(), GetText(85).toUpper());
        QCOMPARE(editor->tbx_LastName->Text(), QString());
        QVERIFY(editor->isVisible());
    }

    void editOpensCursorRowAndReplacesEditor()
    {
        frm_Customers &page = Page();
        // With no cursor yet, the first KeyDown lands on the first row.
        page.kvl_Customers->SendKey(KeyDown, 0);   // alpha (3)
        page.btn_Edit->PerformClick();
        frm_EditorCustomer *first = forms::Loaded<frm_EditorCustomer>();
        QVERIFY(first);
        QCOMPARE(first->tbx_LastName->Text(), QStringLiteral("alpha"));
        QCOMPARE(first->lbl_Title->Caption(), GetText(84).toUpper());
        // An edit that is never saved; after the switch, the database must still hold Ada.
        first->tbx_FirstName->SetText(QStringLiteral("ungespeichert"));
        // Enter in the list opens the next one; the unsaved input goes.
        page.kvl_Customers->SendKey(KeyDown, 0);   // Ärger (4)
        short enter = KeyReturn;
        emit page.kvl_Customers->KeyPress(enter);
        // Deferred deletes are flushed so the replaced editor is gone before Loaded is asked for
        // the editor in charge.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        frm_EditorCustomer *second = forms::Loaded<frm_EditorCustomer>();
        QVERIFY(second);
        QCOMPARE(second->tbx_LastName->Text(), QStringLiteral("Ärger"));
        QCOMPARE(editors::Value(QStringLiteral("SELECT FirstName FROM tbl_Clients WHERE ClientID=3"),
                                QStringLiteral("FirstName"))
                     .toText(),
                 QStringLiteral("Ada"));
    }

    void editAndDeleteWithoutRowSayNothingSelected_data()
    {
        QTest::addColumn<bool>("remove");
        QTest::newRow("edit") << false;
        QTest::newRow("delete") << true;
    }

    void editAndDeleteWithoutRowSayNothingSelected()
    {
        QFETCH(bool, remove);
        frm_Customers &page = Page();
        (remove ? page.btn_Delete : page.btn_Edit)->PerformClick();
        QCOMPARE(m_s->dialogs.Asked().size(), 1);
        QCOMPARE(m_s->dialogs.Asked()[0].title, GetText(66).toUpper());
        QCOMPARE(m_s->dialogs.Asked()[0].message, GetText(67));
        QVERIFY(!forms::IsLoaded<frm_EditorCustomer>());
        QCOMPARE(editors::Count(QStringLiteral("SELECT Count(*) AS n FROM tbl_Clients")), 9);
    }

    void deleteAsksAndLeavesReservationsAndTicks()
    {
        // Customer 6 gets a preference tick and a reservation; both rows must still be there after
        // the customer is deleted.
        fixture::Exec(QStringLiteral("INSERT INTO tbl_ClientsPrefs (ClientFX, PrefFX) VALUES (6, 2)"));
        fixture::Exec(QStringLiteral("INSERT INTO tbl_Reservations (ReservationID, ClientFX, Active) VALUES (1, 6, 1)"));
        QWidget main;
        // A main window is set so that the owner of the delete question can be compared with it.
        forms::SetMainWindow(&main);
        main.show();
        frm_Customers &page = Page();
        // "041" matches only customer 6 (phone 041 222), so the one KeyDown puts the cursor on it.
        page.SetFilter(QStringLiteral("041"));
        page.kvl_Customers->SendKey(KeyDown, 0);
        // The first question, raised by the Delete key, is answered Cancel and deletes nothing.
        m_s->dialogs.Queue(DialogAnswer::Cancel);
        page.kvl_Customers->SendKey(KeyDelete, 0);   // the Delete key asks as the button does
        QCOMPARE(editors::Count(QStringLiteral("SELECT Count(*) AS n FROM tbl_Clients")), 9);
        m_s->dialogs.Queue(DialogAnswer::OK);
        page.btn_Delete->PerformClick();

        QCOMPARE(m_s->dialogs.Asked().size(), 2);
        // The second question is type 2, titled with text 68, and names the customer as first name
        // plus last name in text 69. It is application modal and owned by the main window.
        QCOMPARE(m_s->dialogs.Asked()[1].dialogType, 2);
        QCOMPARE(m_s->dialogs.Asked()[1].title, GetText(68).toUpper());
        QCOMPARE(m_s->dialogs.Asked()[1].message, GetText(69, QStringLiteral("Anna Berg")));
        QCOMPARE(m_s->dialogs.shown[1].modality, Qt::ApplicationModal);
        QCOMPARE(m_s->dialogs.shown[1].owner, &main);
        QCOMPARE(editors::Count(QStringLiteral("SELECT Count(*) AS n FROM tbl_Clients WHERE ClientID=6")), 0);
        QCOMPARE(editors::Count(QStringLiteral("SELECT Count(*) AS n FROM tbl_ClientsPrefs WHERE ClientFX=6")), 1);
        QCOMPARE(editors::Count(QStringLiteral("SELECT Count(*) AS n FROM tbl_Reservations WHERE ClientFX=6")), 1);
        // The page is unloaded and the main window cleared while the local main widget still
        // exists.
        forms::Unload<frm_Customers>();
        forms::SetMainWindow(nullptr);
    }

    void f5Requeries()
    {
        frm_Customers &page = Page();
        fixture::Exec(QStringLiteral("INSERT INTO tbl_Clients (ClientID, LastName) VALUES (10, 'Neu')"));
        // A row inserted behind the page's back appears only after F5 reads the list again.
        page.kvl_Customers->SendKey(KeyF5, 0);
        QCOMPARE(page.kvl_Customers->RecordCount(), 10);
    }
};

// QTEST_MAIN makes the application object and runs every private slot of the class.
QTEST_MAIN(TestCustomers)
#include "test_customers.moc"
