// The reserve command of the availability view: the reservation editor opens
// on a new reservation of the selected objects in the order they were
// selected; nothing selected and objects of two venues are only reported, and
// an editor already filled is not changed under the user.

#include "core/lib/globals.h"
#include "core/lib/schemafixture.h"
#include "core/lib/texts.h"
#include "core/ui/dialogs_seam.h"
#include "platform/base/oledate.h"
#include "platform/base/progpath.h"
#include "platform/base/vlocale.h"
#include "platform/forms/form.h"
#include "platform/forms/label.h"
#include "platform/forms/pushbutton.h"
#include "reservations/availability.h"
#include "reservations/editorreservation.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace vlt;

namespace {

const double Day = MakeSerial(2024, 3, 4);

frm_Availability &View()
{
    return forms::Get<frm_Availability>();
}

frm_EditorReservation &Editor()
{
    return forms::Get<frm_EditorReservation>();
}

// Clicks the shown card of the object.
void Select(const QString &name)
{
    frm_Availability &v = View();
    for (std::size_t i = 1; i < v.pic_Object.size(); ++i)
        if (!v.pic_Object[i]->isHidden() && v.lbl_Object[i]->Caption() == name) {
            v.btn_Object_Click(int(i));
            return;
        }
    QFAIL(qPrintable(QStringLiteral("no card ") + name));
}

void ClickReserve()
{
    QTest::mouseClick(View().btn_AddSelect, Qt::LeftButton);
}

} // namespace

class TestAvailabilityReserve : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        VLocale::Pin(QStringLiteral("de_DE"));
        SetProgramFolder(QStringLiteral(VLT_DIST_DIR));
        SetText(56, QStringLiteral("Kein Objekt gewählt"));
        SetText(57, QStringLiteral("Bitte zuerst Objekte wählen."));
        SetText(58, QStringLiteral("Verschiedene Bereiche"));
        SetText(59, QStringLiteral("Nur Objekte eines Bereichs."));

        const QString path = m_dir.filePath(QStringLiteral("data.mdb"));
        QVERIFY(fixture::MakeDatabase(path));
        fixture::UseDatabase(path);
        fixture::Exec(QStringLiteral("INSERT INTO tbl_Venues (VenueID, VenueText, Active, Sort) VALUES "
                                     "(1, 'Saal', 1, 10), (2, 'Garten', 1, 20)"));
        fixture::Exec(QStringLiteral("INSERT INTO tbl_VenueObjects (VenueObjectID, VenueFX, ObjectText, ObjectTypeFX, "
                                     "Persons, Sort) VALUES (12, 1, 'Tisch 12', 1, 4, 10), (7, 1, 'Tisch 7', 1, 2, 20), "
                                     "(30, 1, 'Tisch 30', 1, 6, 30), (40, 2, 'Pavillon', 1, 8, 10)"));
        G().TimeGridHours = 0.5;
        G().DefaultDurationHours = 2.0;
        G().CurrentVenueID = 0;   // all venues, so objects of two can be selected
        G().SelectedDate = Day;
        View().show();
    }

    void init()
    {
        Editor().CloseEditor();
        double from = 10.0, to = 12.0;
        View().ShowTimeBar(from, to);
        View().SetShowOK(true);
        View().SetTimeFilter(true);
        QCOMPARE(View().ObjectSelected.Count(), 0);
    }

    void cleanupTestCase()
    {
        forms::Unload<frm_EditorReservation>();
        forms::Unload<frm_Availability>();
        fixture::CloseDatabase();
    }

    void refusals_data()
    {
        QTest::addColumn<QStringList>("cards");
        QTest::addColumn<int>("dialogType");
        QTest::addColumn<QString>("title");   // the dialog shows it in capitals
        QTest::addColumn<QString>("message");

        QTest::newRow("nothing selected") << QStringList() << 0 << "KEIN OBJEKT GEWÄHLT"
                                          << "Bitte zuerst Objekte wählen.";
        QTest::newRow("objects of two venues") << QStringList{"Tisch 7", "Pavillon"} << 1 << "VERSCHIEDENE BEREICHE"
                                               << "Nur Objekte eines Bereichs.";
    }

    void refusals()
    {
        QFETCH(QStringList, cards);
        QFETCH(int, dialogType);
        QFETCH(QString, title);
        QFETCH(QString, message);

        for (const QString &card : cards)
            Select(card);
        DialogSeam seam(DialogAnswer::OK);
        ClickReserve();
        QCOMPARE(seam.Asked().size(), 1);
        QCOMPARE(seam.Asked().first().dialogType, dialogType);
        QCOMPARE(seam.Asked().first().title, title);
        QCOMPARE(seam.Asked().first().message, message);
        QVERIFY(!Editor().isVisible());
        QCOMPARE(View().ObjectSelected.Count(), cards.size());
    }

    void opensEditorInSelectionOrder()
    {
        Select(QStringLiteral("Tisch 30"));
        Select(QStringLiteral("Tisch 12"));
        Select(QStringLiteral("Tisch 7"));
        // Properties an earlier opening left behind.
        Editor().SetReservationID(99);
        Editor().SetEditSerie(false);
        Editor().SetHideRepeats(true);

        DialogSeam seam(DialogAnswer::Escape);
        ClickReserve();
        QVERIFY(seam.Asked().isEmpty());
        QVERIFY(Editor().isVisible());
        QCOMPARE(Editor().ObjectIDs(), QStringLiteral("30,12,7"));
        QCOMPARE(Editor().ReservationID(), 0);
        QVERIFY(Editor().EditSerie());
        QVERIFY(!Editor().HideRepeats());
        // The selection stays for the listing after the save.
        QCOMPARE(View().SelectedObjectIDs(), QStringLiteral("30,12,7"));
    }

    // A second reserve while the editor shows a reservation brings it to the
    // front unchanged: it would otherwise save objects it doesn't show.
    void openEditorKeepsItsReservation()
    {
        Select(QStringLiteral("Tisch 12"));
        DialogSeam seam(DialogAnswer::Escape);
        ClickReserve();
        QVERIFY(Editor().isVisible());
        QCoreApplication::processEvents();   // the queued activation fills it
        QVERIFY(Editor().Activated());

        Select(QStringLiteral("Tisch 30"));
        ClickReserve();
        QVERIFY(Editor().isVisible());
        QCOMPARE(Editor().ObjectIDs(), QStringLiteral("12"));
    }
};

QTEST_MAIN(TestAvailabilityReserve)
#include "test_availabilityreserve.moc"
