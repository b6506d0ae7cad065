// A reservation from end to end, through the real editor and save: two free
// cards reserved on the availability page for a new customer appear in the
// reservation list for their window and only there, their cards are taken;
// deleted from the list, the reservation leaves nothing behind, so the cards
// are free again and the next reservation that takes the freed key holds
// only its own objects.

#include "commandfixture.h"
#include "controls/list/kvlist.h"
#include "core/lib/conversions.h"
#include "core/lib/database.h"
#include "core/lib/helpers.h"
#include "core/lib/lookups.h"
#include "core/lib/language.h"
#include "controls/list/kvcombo.h"
#include "core/ui/binder.h"
#include "platform/db/recordset.h"
#include "platform/forms/textbox.h"
#include "reservations/availability.h"
#include "reservations/editorreservation.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace vlt;

namespace {

const double Day = MakeSerial(2024, 3, 8);   // a Friday

frm_Availability &View()
{
    return forms::Get<frm_Availability>();
}

frm_Reservations &List()
{
    return forms::Get<frm_Reservations>();
}

// Both pages on the window from..to of Day, as the main window shows them.
void ShowWindow(double from, double to)
{
    G().SelectedDate = Day;
    View().ShowTimeBar(from, to);
    View().SetTimeFilter(true);
    List().ShowTimeBar(from, to);
    List().SetTimeFilter();
}

QList<int> Listed()
{
    QList<int> ids;
    const auto rs = List().kvl_Reservations->RecordSet();
    if (rs && rs->IsOpen())
        for (rs->MoveFirst(); !rs->EOF_(); rs->MoveNext())
            ids << int(ToLong(rs->Field(QStringLiteral("ReservationID"))));
    return ids;
}

// The names on the shown cards.
QStringList Cards()
{
    QStringList names;
    frm_Availability &v = View();
    for (std::size_t i = 1; i < v.pic_Object.size(); ++i)
        if (!v.pic_Object[i]->isHidden())
            names << v.lbl_Object[i]->Caption();
    names.sort();
    return names;
}

void SelectCard(const QString &name)
{
    frm_Availability &v = View();
    for (std::size_t i = 1; i < v.pic_Object.size(); ++i)
        if (!v.pic_Object[i]->isHidden() && v.lbl_Object[i]->Caption() == name)
            v.btn_Object_Click(int(i));
}

} // namespace

class TestReservationFlow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(commands::Prepare(m_dir.filePath(QStringLiteral("data.mdb")), {}));
        LoadLanguageLines(QStringLiteral(VLT_SOURCE_DIR "/language/Deutsch.language"));
        BuildTextTable();
        commands::Exec(QStringLiteral("INSERT INTO tbl_Venues (VenueID, VenueText, Active, Sort) VALUES "
                                      "(1, 'Restaurant', 1, 10)"));
        commands::Exec(QStringLiteral("INSERT INTO tbl_VenueObjects (VenueObjectID, VenueFX, ObjectText, ObjectTypeFX, "
                                      "Persons, Sort) VALUES (1, 1, 'Tisch 1', 1, 4, 10), (2, 1, 'Tisch 2', 1, 4, 20), "
                                      "(3, 1, 'Tisch 3', 1, 2, 30)"));
        GlobalState &g = G();
        g.TimeGridHours = 0.5;
        g.DefaultDurationHours = 2.0;
        g.CurrentVenueID = 1;
        g.CurrentVenueText = QStringLiteral("Restaurant");
        g.CurrentUserName = QStringLiteral("System");
        View().show();
        List().show();
    }

    void cleanupTestCase()
    {
        forms::Unload<frm_EditorReservation>();
        forms::Unload<frm_Reservations>();
        forms::Unload<frm_Availability>();
        fixture::CloseDatabase();
    }

    void reservedAppearsInTheList()
    {
        commands::ModalScript script;
        ShowWindow(18.0, 20.0);
        QCOMPARE(Listed(), QList<int>());
        SelectCard(QStringLiteral("Tisch 2"));
        SelectCard(QStringLiteral("Tisch 1"));
        View().btn_AddSelect->PerformClick();
        auto *editor = forms::Loaded<frm_EditorReservation>();
        QVERIFY(editor);
        QCoreApplication::processEvents();
        SetComboID(editor->drp_Salutation, 2);
        editor->tbx_LastName->SetText(QStringLiteral("Berger"));
        editor->tbx_FirstName->SetText(QStringLiteral("Anna"));
        editor->tbx_Phone->SetText(QStringLiteral("030 123456"));
        editor->btn_OK_Click();
        QCOMPARE(script.shown, QStringList());

        auto rs = OpenRecordset(QStringLiteral("SELECT ReservationID, ListClient FROM tbl_Reservations"));
        QVERIFY(!rs->EOF_());
        const int id = int(ToLong(rs->Field(QStringLiteral("ReservationID"))));
        QVERIFY(rs->Field(QStringLiteral("ListClient")).toText().contains(QLatin1String("Berger")));

        // The list of the window shows it with its display columns; a window
        // after it and the next day don't.
        ShowWindow(18.0, 20.0);
        QCOMPARE(Listed(), QList<int>{id});
        QVERIFY(List().kvl_Reservations->GetFieldValue(Variant(id), QStringLiteral("ListClient"))
                    .toText()
                    .contains(QLatin1String("Berger")));
        ShowWindow(19.5, 21.5);
        QCOMPARE(Listed(), QList<int>{id});
        ShowWindow(20.0, 22.0);
        QCOMPARE(Listed(), QList<int>());
        G().SelectedDate = Day + 1;
        List().SetTimeFilter();
        QCOMPARE(Listed(), QList<int>());

        // Its cards are taken in its window.
        ShowWindow(18.0, 20.0);
        QCOMPARE(Cards(), QStringList{"Tisch 3"});
    }

    void deletedLeavesNothingBehind()
    {
        commands::ModalScript script;
        ShowWindow(18.0, 20.0);
        const QList<int> listed = Listed();
        QCOMPARE(listed.size(), 1);
        const int id = listed.first();
        kv_List &list = *List().kvl_Reservations;
        list.SetCursorID(Variant(id));
        int from = list.GetRowPos(Variant(id)), to = from;
        list.SelectRange(from, to);
        script.Queue(QStringLiteral("btn_OK"));
        List().btn_Delete->PerformClick();
        QCOMPARE(script.shown.size(), 1);
        QCOMPARE(Listed(), QList<int>());
        ShowWindow(18.0, 20.0);
        QCOMPARE(Cards(), (QStringList{"Tisch 1", "Tisch 2", "Tisch 3"}));

        // The next reservation takes the freed key and holds only its own object.
        QCOMPARE(NextID(QStringLiteral("tbl_Reservations"), QStringLiteral("ReservationID")), id);
        commands::Add(commands::Resv{id, {3}, commands::At(Day, 18), commands::At(Day, 20), QStringLiteral("Neu")});
        QCOMPARE(GetReservationObjectIDs(id).Value(), QStringLiteral("3"));
        ShowWindow(18.0, 20.0);
        QCOMPARE(Cards(), (QStringList{"Tisch 1", "Tisch 2"}));
    }
};

QTEST_MAIN(TestReservationFlow)
#include "test_reservationflow.moc"
