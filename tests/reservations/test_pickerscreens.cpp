// Pictures of the three pickers and the series question as the user sees
// them, saved into the artifacts folder. Needs a display:
//   bash scripts/xvfb-program.sh reservations_test_pickerscreens
// On the offscreen platform it is skipped.

#include "pickerfixture.h"
#include "core/ui/screengrab.h"

#include "platform/base/vlocale.h"
#include "reservations/dialogserie.h"
#include "reservations/venueselect.h"

#include <QDir>
#include <QScreen>

using namespace vlt;

// Produces PNG pictures of the date, time and venue pickers and of the series question by showing
// each form modally over a backdrop and saving the screen area around it. The single test slot
// first fixes the locale, texts, pictures, database rows, window alpha and clock, so every picture
// shows the same state. Shoot then runs once per form, and each shot presses Escape on its form
// before the next form is shown.
class PickerScreensTest : public QObject
{
    Q_OBJECT

private:
    // Shows the form modally over the backdrop and saves what the screen shows.
    void Shoot(forms::Form &form, const QString &file)
    {
        // ShowModal calls the lambda while the form is up, so the exposure wait, the grab and the
        // Escape press all happen inside it.
        pickers::ShowModal(form, std::function<void(forms::Form &)>([&](forms::Form &shown) {
            QVERIFY(QTest::qWaitForWindowExposed(&shown));
            QTest::qWait(300);
            // Grows the frame by 16 pixels on each side, so a 400×300 frame is saved as 432×332
            // with some of the backdrop around it.
            const QRect area = shown.frameGeometry().adjusted(-16, -16, 16, 16);
            QVERIFY(demo::SaveScreen(area, QStringLiteral(VLT_ARTIFACTS_DIR "/") + file));
            QTest::keyClick(&shown, Qt::Key_Escape);
        }));
    }

private slots:
    void screenshots()
    {
        // Only the xcb platform has a real screen to grab, so on any other platform the slot ends
        // as skipped.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs a display: bash scripts/xvfb-program.sh reservations_test_pickerscreens");
        VLocale::Pin(QStringLiteral("de_DE"));
        pickers::SetPickerTexts();
        QVERIFY(pickers::UseStagedPictures());
        QDir().mkpath(QStringLiteral(VLT_ARTIFACTS_DIR));

        pickers::Database db;
        QVERIFY(db.IsOpen());
        // Closes the day of opening-hour row 1, adds a closed day marked yearly, and leaves
        // exactly three active venues.
        QVERIFY(db.Run(QStringLiteral("UPDATE tbl_OpenHours SET DayClosed=1 WHERE OpenHourID=1;"
                                      "INSERT INTO tbl_ClosedDays (DayName, ClosedDate, Yearly) VALUES ('Weihnachten', %1, 1);"
                                      "DELETE FROM tbl_Venues;"
                                      "INSERT INTO tbl_Venues (VenueID, VenueText, Active, Sort) VALUES"
                                      " (1, 'Saal', 1, 10), (2, 'Terrasse', 1, 20), (3, 'Bar', 1, 30);")
                           .arg(MakeSerial(2001, 12, 25))
                           .toUtf8()));
        G().WindowAlpha = 245;

        demo::Backdrop backdrop;
        QVERIFY(QTest::qWaitForWindowExposed(&backdrop));

        pickers::FixedClock clock(MakeSerial(2023, 12, 14, 14, 30));
        frm_DateSelector::SelectedDate = MakeSerial(2023, 12, 22);
        frm_DateSelector::CalenderMode = 1;
        forms::Get<frm_DateSelector>().ShowReset();
        Shoot(forms::Get<frm_DateSelector>(), QStringLiteral("picker_date.png"));
        Shoot(forms::Get<frm_TimeSelect>(), QStringLiteral("picker_time.png"));
        Shoot(forms::Get<frm_VenueSelect>(), QStringLiteral("picker_venue.png"));
        frm_DialogSerie::Title = QStringLiteral("Serientermin löschen");
        frm_DialogSerie::Message = QStringLiteral(
            "Diese Reservation gehört zu einer Serie.\nSoll die ganze Serie oder nur dieser Termin gelöscht werden?");
        Shoot(forms::Get<frm_DialogSerie>(), QStringLiteral("dialog_series.png"));
        forms::UnloadAll();
    }
};

QTEST_MAIN(PickerScreensTest)
#include "test_pickerscreens.moc"
