// The customer editor on a schema database: showing a customer with its
// guest-information ticks, the checks of OK in their order, a save of a new
// and of a shown customer with its ticks, a save the database refuses, and the
// list of the customer page after a save.

#include "editorfixture.h"

#include "controls/list/kvcombo.h"
#include "controls/list/kvlist.h"
#include "editors/customers.h"
#include "editors/editorcustomer.h"
#include "platform/forms/checkbox.h"
#include "platform/forms/label.h"
#include "platform/forms/pushbutton.h"
#include "platform/forms/textbox.h"

using namespace vlt;

namespace {

// Rows added on top of the schema before each test. Customers 6 and 11 are the only clients, so a
// new customer is expected under key 12, one above the largest key. Customer 6 has ticks 2, 3 and
// 5, and customer 11 has tick 1. Customer 6's address holds CR LF and its Created value is 45000;
// later tests check that both come back unchanged.
const char *const kSetUp[] = {
    "INSERT INTO tbl_Groups (GroupID, GroupName) VALUES (3, 'Firmen'), (4, 'Vereine')",
    "INSERT INTO tbl_Clients (ClientID, SalutationFX, LastName, FirstName, Firm, Address, Phone, GroupFX, Created, "
    "MutDate, MutUser) VALUES (6, 2, 'Berg', 'Anna', 'Berg AG', 'Hauptstrasse 1\r\n4000 Basel', '041 222', 4, "
    "45000, 45100, 'Ben'), (11, 1, 'Keller', 'Urs', NULL, NULL, '061', 0, 45000, 45100, 'Ben')",
    // Guest information 3 has no text any more; customer 6 keeps its tick.
    "UPDATE tbl_Prefs SET PrefText='  ' WHERE PrefID=3",
    "INSERT INTO tbl_ClientsPrefs (ClientFX, PrefFX) VALUES (6, 2), (6, 3), (6, 5), (11, 1)",
};

// Reads a customer's ticked guest-information keys straight from the database, in ascending order.
// This lets tests compare the result with a list literal whatever order the editor wrote them in.
// Customer 6 from the set-up gives {2, 3, 5}, and a customer without ticks gives an empty list.
QList<int> Ticks(int client)
{
    QList<int> ticks;
    auto rs = G().DbConnection->OpenRecordset(
        QStringLiteral("SELECT PrefFX FROM tbl_ClientsPrefs WHERE ClientFX=%1 ORDER BY PrefFX").arg(client));
    for (; !rs->EOF_(); rs->MoveNext())
        ticks << int(rs->Field(0).toInteger());
    return ticks;
}

// The focus may sit on a child of the control, such as the inner editor of a drop-down or text
// box, so a child counts as well. The result is false while no widget of the editor has focus.
bool HasFocus(const frm_EditorCustomer &f, const QWidget *control)
{
    const QWidget *focus = f.focusWidget();
    return focus && (focus == control || control->isAncestorOf(focus));
}

} // namespace

class TestEditorCustomer : public QObject
{
    Q_OBJECT

    using Session = editors::Session<vlt::frm_EditorCustomer, vlt::frm_Customers>;
    // Created in init and destroyed in cleanup, so every test function gets a fresh database
    // holding only the set-up rows.
    std::unique_ptr<Session> m_s;

    // Opens the editor the way the customer page does, through ShowCustomerID. Key 0 opens an
    // empty new customer, and any other key loads that customer's row and ticks.
    frm_EditorCustomer &Open(int id)
    {
        forms::Get<frm_Customers>().ShowCustomerID(id);
        frm_EditorCustomer *f = forms::Loaded<frm_EditorCustomer>();
        return *f;
    }

private slots:
    // Runs once for the whole class, before the first session is created.
    void initTestCase() { QVERIFY(editors::SetUpProgram()); }

    void init()
    {
        // The session must exist and its database be open before the set-up statements run, since
        // they write into that database.
        m_s = std::make_unique<Session>();
        QVERIFY(m_s->db.IsOpen());
        for (const char *sql : kSetUp)
            fixture::Exec(QString::fromUtf8(sql));
    }

    void cleanup() { m_s.reset(); }

    void showsCustomerWithTicks()
    {
        // lbl_Prefs is indexed by guest-information key, and keys 1 to 8 are checked below.
        frm_EditorCustomer &f = Open(6);
        QCOMPARE(f.tbx_LastName->Text(), QStringLiteral("Berg"));
        QCOMPARE(f.tbx_Address->Text(), QStringLiteral("Hauptstrasse 1\r\n4000 Basel"));
        QCOMPARE(f.tbx_Email->Text(), QString());
        QCOMPARE(int(f.drp_Salutation->ID().toInteger()), 2);
        QCOMPARE(f.drp_Groups->Text(), QStringLiteral("Vereine"));
        // The caption joins text 87 and the last editor's name with one blank.
        QCOMPARE(f.lbl_MutUser->Caption(), GetText(87) + QStringLiteral(" Ben"));
        for (int i = 1; i <= 8; ++i) {
            // Customer 6 expects ticks on keys 2, 3 and 5 only. Key 3 is ticked but hidden,
            // because its text was blanked in the set-up.
            const forms::CheckBox *box = f.lbl_Prefs[std::size_t(i)];
            QCOMPARE(box->Value(), i == 2 || i == 3 || i == 5 ? 1 : 0);
            // A guest information without text is not offered, its tick kept.
            QCOMPARE(box->isVisibleTo(&f), i != 3);
        }
        // The caption starts with a blank, and the box keeps a fixed height of 27.
        QCOMPARE(f.lbl_Prefs[2]->Caption(), QStringLiteral(" Vegan"));
        QCOMPARE(f.lbl_Prefs[2]->height(), 27);
    }

    void newCustomerIsEmpty()
    {
        // Collects reports raised while the editor opens. Zero entries means every control was
        // found and filled without complaint.
        const fixture::Reports reports;
        frm_EditorCustomer &f = Open(0);
        QCOMPARE(reports.entries.size(), 0);
        // Only the label whose Index property is 5 is checked, since several labels share the
        // object name "Label".
        for (const forms::Label *caption : f.findChildren<forms::Label *>(QStringLiteral("Label")))
            if (caption->property("Index").toInt() == 5)
                QCOMPARE(caption->Caption(), QStringLiteral("Kundengruppe"));
        // The new customer's title is text 85 in upper case.
        QCOMPARE(f.lbl_Title->Caption(), GetText(85).toUpper());
        QCOMPARE(f.tbx_LastName->Text(), QString());
        QCOMPARE(int(f.drp_Salutation->ID().toInteger()), 0);
        QCOMPARE(int(f.drp_Groups->ID().toInteger()), 0);
        for (int i = 1; i <= 8; ++i)
            QCOMPARE(f.lbl_Prefs[std::size_t(i)]->Value(), 0);
        QCOMPARE(f.lbl_MutDate->Caption(), QString());
    }

    // The first failing check is told, its input focused, nothing written.
    void checksInOrder_data()
    {
        // A message of 0 means the save must go through. Otherwise the message is the text key of
        // the refusal, and focus names the control that must hold focus afterwards.
        QTest::addColumn<int>("salutation");
        QTest::addColumn<QString>("lastName");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<int>("message");
        QTest::addColumn<QString>("focus");
        // Salutation is checked first, then last name, then phone or mobile. A row stops at the
        // first failure, so "salutation before the rest" still gets 89 although the other fields
        // are filled. A phone of one blank counts as missing, just like an empty one.
        QTest::newRow("everything missing") << 0 << QString() << QString() << QString() << 89
                                            << QStringLiteral("drp_Salutation");
        QTest::newRow("last name blank") << 1 << QStringLiteral("  ") << QString() << QString() << 90
                                         << QStringLiteral("tbx_LastName");
        QTest::newRow("no phone, no mobile") << 1 << QStringLiteral("Roth") << QStringLiteral(" ") << QString() << 91
                                             << QStringLiteral("tbx_Phone");
        QTest::newRow("salutation before the rest") << 0 << QStringLiteral("Roth") << QStringLiteral("1") << QString()
                                                    << 89 << QStringLiteral("drp_Salutation");
        QTest::newRow("mobile is enough") << 2 << QStringLiteral("Roth") << QString() << QStringLiteral("079") << 0
                                          << QString();
        QTest::newRow("phone is enough") << 1 << QStringLiteral("Roth") << QStringLiteral("061") << QString() << 0
                                         << QString();
    }

    void checksInOrder()
    {
        QFETCH(int, salutation);
        QFETCH(QString, lastName);
        QFETCH(QString, phone);
        QFETCH(QString, mobile);
        QFETCH(int, message);
        QFETCH(QString, focus);
        frm_EditorCustomer &f = Open(0);
        // The inputs are set directly, without any keyboard events.
        f.drp_Salutation->SetID(Variant(salutation));
        f.tbx_LastName->SetText(lastName);
        f.tbx_Phone->SetText(phone);
        f.tbx_Mobile->SetText(mobile);
        f.btn_OK->PerformClick();
        // A new customer would get key 12, so counting that key tells whether anything was
        // written.
        const int saved = editors::Count(QStringLiteral("SELECT Count(*) AS n FROM tbl_Clients WHERE ClientID=12"));
        // On success no dialog appears, the row exists and the editor is unloaded.
        if (message == 0) {
            QVERIFY(m_s->dialogs.Asked().isEmpty());
            QCOMPARE(saved, 1);
            QVERIFY(!forms::IsLoaded<frm_EditorCustomer>());
            return;
        }
        // Exactly one dialog is shown: title text 47 in upper case and the row's message text. The
        // named control has focus and no row is written.
        QCOMPARE(m_s->dialogs.Asked().size(), 1);
        QCOMPARE(m_s->dialogs.Asked()[0].title, GetText(47).toUpper());
        QCOMPARE(m_s->dialogs.Asked()[0].message, GetText(message));
        QVERIFY(HasFocus(f, f.findChild<QWidget *>(focus)));
        QCOMPARE(saved, 0);
        QVERIFY(f.IsLoaded());
    }

    void savesNewCustomerAndRequeriesPage()
    {
        frm_Customers &page = forms::Get<frm_Customers>();
        // Checked before the save, so the later 3 shows the page's list was read again after
        // saving.
        QCOMPARE(page.kvl_Customers->RecordCount(), 2);
        frm_EditorCustomer &f = Open(0);
        f.drp_Salutation->SetID(Variant(1));
        f.drp_Groups->SetID(Variant(3));
        // The trailing blank is typed on purpose; the stored value below keeps it.
        f.tbx_LastName->SetText(QStringLiteral("Roth "));
        f.tbx_FirstName->SetText(QStringLiteral("Samuel"));
        f.tbx_Mobile->SetText(QStringLiteral("079 555"));
        f.tbx_Comments->SetText(QStringLiteral("erste\r\nzweite"));
        // Ticks 4 and 8 become rows in tbl_ClientsPrefs for key 12, and no other tick is set.
        f.lbl_Prefs[4]->SetValue(1);
        f.lbl_Prefs[8]->SetValue(1);
        f.btn_OK->PerformClick();

        QVERIFY(m_s->dialogs.Asked().isEmpty());
        QVERIFY(!forms::IsLoaded<frm_EditorCustomer>());
        // The static edit flag is cleared once the editor closes after a save.
        QVERIFY(!frm_EditorCustomer::UserEditOn);
        const QString row = QStringLiteral("SELECT * FROM tbl_Clients WHERE ClientID=12");
        QCOMPARE(editors::Value(row, QStringLiteral("LastName")).toText(), QStringLiteral("Roth "));
        QCOMPARE(editors::Value(row, QStringLiteral("Mobile")).toText(), QStringLiteral("079 555"));
        QCOMPARE(editors::Value(row, QStringLiteral("Comments")).toText(), QStringLiteral("erste\r\nzweite"));
        QCOMPARE(editors::Value(row, QStringLiteral("SalutationFX")).toInteger(), 1);
        QCOMPARE(editors::Value(row, QStringLiteral("GroupFX")).toInteger(), 3);
        // Created and MutDate are both today for a new row, and MutUser is the session's user.
        QCOMPARE(editors::Value(row, QStringLiteral("Created")).toDate(), Today());
        QCOMPARE(editors::Value(row, QStringLiteral("MutDate")).toDate(), Today());
        QCOMPARE(editors::Value(row, QStringLiteral("MutUser")).toText(), editors::kUser);
        QCOMPARE(Ticks(12), (QList<int>{4, 8}));
        // The static ID holds the new customer's key after the save.
        QCOMPARE(frm_EditorCustomer::ID, 12);
        QCOMPARE(page.kvl_Customers->RecordCount(), 3);
    }

    // The hidden box's tick is saved again; the others as the user set them.
    void ticksSurviveSave()
    {
        // Starting ticks are 2, 3 and 5. The user unticks 5 and ticks 1, and hidden 3 is
        // untouched, so the saved result is {1, 2, 3}.
        frm_EditorCustomer &f = Open(6);
        f.lbl_Prefs[5]->SetValue(0);
        f.lbl_Prefs[1]->SetValue(1);
        f.tbx_City->SetText(QStringLiteral("Luzern"));
        f.btn_OK->PerformClick();
        QVERIFY(m_s->dialogs.Asked().isEmpty());
        QCOMPARE(Ticks(6), (QList<int>{1, 2, 3}));
        // Another customer's ticks are unaffected by the save.
        QCOMPARE(Ticks(11), QList<int>{1});
        const QString row = QStringLiteral("SELECT * FROM tbl_Clients WHERE ClientID=6");
        QCOMPARE(editors::Value(row, QStringLiteral("City")).toText(), QStringLiteral("Luzern"));
        // Created keeps its old value and the client count stays 2, so the shown customer was
        // updated, not inserted again.
        QCOMPARE(editors::Value(row, QStringLiteral("Created")).toDate(), 45000.0);
        QCOMPARE(editors::Count(QStringLiteral("SELECT Count(*) AS n FROM tbl_Clients")), 2);
    }

    // The ticks can't be written: the customer's row is not written either,
    // the error is told under text 88 and the editor stays with the input.
    void failedSaveKeepsDataAndInput_data()
    {
        // Key 0 tests the insert of a new customer, and key 6 the update of an existing one.
        QTest::addColumn<int>("client");
        QTest::newRow("new customer") << 0;
        QTest::newRow("shown customer") << 6;
    }

    void failedSaveKeepsDataAndInput()
    {
        QFETCH(int, client);
        // The trigger aborts every insert into tbl_ClientsPrefs, so any save that writes ticks
        // fails. Tick 7 is set below, so at least one insert is attempted.
        QVERIFY(m_s->db.Run("CREATE TRIGGER refuse BEFORE INSERT ON tbl_ClientsPrefs "
                          "BEGIN SELECT RAISE(ABORT, 'no room for the ticks'); END;"));
        frm_EditorCustomer &f = Open(client);
        f.drp_Salutation->SetID(Variant(1));
        f.tbx_LastName->SetText(QStringLiteral("Neumann"));
        f.tbx_Phone->SetText(QStringLiteral("031"));
        f.lbl_Prefs[7]->SetValue(1);
        f.btn_OK->PerformClick();

        QCOMPARE(m_s->dialogs.Asked().size(), 1);
        QCOMPARE(m_s->dialogs.Asked()[0].dialogType, 1);
        QCOMPARE(m_s->dialogs.Asked()[0].title, GetText(88).toUpper());
        // The database's own error text must reach the message. On failure it is printed to make
        // the cause visible.
        QVERIFY2(m_s->dialogs.Asked()[0].message.contains(QStringLiteral("no room for the ticks")),
                 qPrintable(m_s->dialogs.Asked()[0].message));
        QVERIFY(forms::IsLoaded<frm_EditorCustomer>());
        QCOMPARE(f.tbx_LastName->Text(), QStringLiteral("Neumann"));
        QCOMPARE(f.lbl_Prefs[7]->Value(), 1);
        // The client count is still 2 and no Neumann row exists, so neither the new row nor the
        // changed last name of customer 6 was kept. Customer 6's ticks are also back at {2, 3, 5}.
        QCOMPARE(editors::Count(QStringLiteral("SELECT Count(*) AS n FROM tbl_Clients")), 2);
        QCOMPARE(editors::Count(QStringLiteral("SELECT Count(*) AS n FROM tbl_Clients WHERE LastName='Neumann'")), 0);
        QCOMPARE(Ticks(6), (QList<int>{2, 3, 5}));
        // Mended, the same input saves.
        fixture::Exec(QStringLiteral("DROP TRIGGER refuse"));
        // The editor is still loaded with the same input, so a second click repeats the save once
        // the trigger is gone.
        f.btn_OK->PerformClick();
        QCOMPARE(editors::Count(QStringLiteral("SELECT Count(*) AS n FROM tbl_Clients WHERE LastName='Neumann'")), 1);
    }

    void cancelWritesNothing()
    {
        frm_EditorCustomer &f = Open(6);
        // Marks the editor as edited before cancelling. Cancel must still close it and clear the
        // flag.
        frm_EditorCustomer::UserEditOn = true;
        f.tbx_LastName->SetText(QStringLiteral("Anders"));
        f.lbl_Prefs[2]->SetValue(0);
        f.btn_Cancel->PerformClick();
        QVERIFY(!forms::IsLoaded<frm_EditorCustomer>());
        QVERIFY(!frm_EditorCustomer::UserEditOn);
        // Cancel leaves the static ID on the shown customer.
        QCOMPARE(frm_EditorCustomer::ID, 6);
        // The changed last name and the removed tick 2 are both absent from the database.
        QCOMPARE(editors::Value(QStringLiteral("SELECT LastName FROM tbl_Clients WHERE ClientID=6"),
                                QStringLiteral("LastName"))
                     .toText(),
                 QStringLiteral("Berg"));
        QCOMPARE(Ticks(6), (QList<int>{2, 3, 5}));
    }
};

QTEST_MAIN(TestEditorCustomer)
#include "test_editorcustomer.moc"
