// The customer page behind the reservation editor: a customer entered in the
// reservation editor and stored by the reservation save appears in the
// page's list at once, also while the list is filtered.

#include "editorfixture.h"

#include "controls/list/kvcombo.h"
#include "controls/list/kvlist.h"
#include "core/ui/binder.h"
#include "editors/customers.h"
#include "platform/forms/pushbutton.h"
#include "platform/forms/textbox.h"
#include "reservations/editorreservation.h"

using namespace vlt;

class TestReservationRequery : public QObject
{
    Q_OBJECT

    using Session = editors::Session<frm_EditorReservation, frm_Customers>;
    std::unique_ptr<Session> m_s;

    // A new reservation of object 4 for two hours from that hour of the
    // working day, for a new customer with that last name, stored through OK.
    void Reserve(const QString &lastName, int from)
    {
        G().TimeFromHours = from;
        G().TimeToHours = from + 2;
        auto &e = forms::Get<frm_EditorReservation>();
        e.CloseEditor();
        e.SetReservationID(0);
        e.SetObjectIDs(QStringLiteral("4"));
        e.ShowModeless();
        QCoreApplication::processEvents();
        SetComboID(e.drp_Salutation, 2);
        e.tbx_LastName->SetText(lastName);
        e.tbx_FirstName->SetText(QStringLiteral("Eva"));
        e.tbx_Phone->SetText(QStringLiteral("030 1234"));
        e.btn_OK_Click();
    }

private slots:
    void initTestCase() { QVERIFY(editors::SetUpProgram()); }

    void init()
    {
        m_s = std::make_unique<Session>();
        QVERIFY(m_s->db.IsOpen());
        fixture::Exec(QStringLiteral("INSERT INTO tbl_Venues (VenueID, VenueText, Active, Sort) VALUES (1, 'Saal', 1, 10)"));
        fixture::Exec(QStringLiteral("INSERT INTO tbl_VenueObjects (VenueObjectID, VenueFX, ObjectText, ObjectTypeFX, "
                                     "Persons, Sort) VALUES (4, 1, 'Tisch 4', 1, 4, 10)"));
        fixture::Exec(QStringLiteral("INSERT INTO tbl_Clients (ClientID, SalutationFX, LastName, Phone) VALUES "
                                     "(1, 1, 'Berg', '061'), (2, 2, 'Keller', '062')"));
        G().SelectedDate = MakeSerial(2026, 3, 10);
    }

    void cleanup() { m_s.reset(); }

    void savedCustomerAppearsInList()
    {
        frm_Customers &page = forms::Get<frm_Customers>();
        QCOMPARE(page.kvl_Customers->RecordCount(), 2);
        Reserve(QStringLiteral("Zander"), 20);
        QVERIFY(m_s->dialogs.Asked().isEmpty());
        QCOMPARE(editors::Count(QStringLiteral("SELECT Count(*) AS n FROM tbl_Reservations")), 1);
        QCOMPARE(page.kvl_Customers->RecordCount(), 3);
        QVERIFY(page.kvl_Customers->RecordSet()->Find(QStringLiteral("LastName = 'Zander'"), db::FindStart::First));
    }

    void filteredListKeepsItsFilter()
    {
        frm_Customers &page = forms::Get<frm_Customers>();
        page.SetFilter(QStringLiteral("er"));   // Berg, Keller
        QCOMPARE(page.kvl_Customers->RecordCount(), 2);
        Reserve(QStringLiteral("Berger"), 10);
        QCOMPARE(page.kvl_Customers->RecordCount(), 3);
        Reserve(QStringLiteral("Zoll"), 14);
        QCOMPARE(page.kvl_Customers->RecordCount(), 3);
        QVERIFY(m_s->dialogs.Asked().isEmpty());
        QCOMPARE(editors::Count(QStringLiteral("SELECT Count(*) AS n FROM tbl_Clients")), 4);
    }
};

QTEST_MAIN(TestReservationRequery)
#include "test_reservationrequery.moc"
