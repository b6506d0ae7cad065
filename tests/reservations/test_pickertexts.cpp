// The pickers and the series question in each shipped language: their titles,
// the cancel button and the texts the code sets come from the language file,
// and the file's lines for these forms fit them (nothing is reported).

#include "pickerfixture.h"

#include "core/lib/language.h"
#include "platform/forms/label.h"
#include "platform/forms/pushbutton.h"
#include "reservations/dialogserie.h"
#include "reservations/venueselect.h"

using namespace vlt;

// Checks, once per shipped language, that the date, time and venue pickers and the series question
// take their titles and button captions from the language file. Each data row loads its file into
// a fresh text table, builds the forms, gathers the shown texts in a fixed order and compares them
// with the row's list. The report collector must stay empty for the whole row.
class PickerTextsTest : public QObject
{
    Q_OBJECT

private slots:
    // Unloading every form after each row makes the next language build its forms anew rather than
    // keep the old captions.
    void cleanup() { forms::UnloadAll(); }

    void texts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("expected");   // date, time, venue titles, cancel, all venues, series
        QTest::newRow("Deutsch") << "Deutsch"
                                 << QStringList{"Datum wählen", "Zeitfenster wählen", "Raum wählen", "Abbrechen",
                                                "Alle Räume", "Ganze Serie"};
        QTest::newRow("English") << "English"
                                 << QStringList{"Choose a date", "Choose a time window", "Choose a venue", "Cancel",
                                                "All venues", "Whole series"};
    }

    void texts()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, expected);
        // Clears the table before loading, so no text from the previous row's language survives.
        ClearTexts();
        G().LanguageFilePath = QStringLiteral(VLT_SOURCE_DIR "/language/") + language + QStringLiteral(".language");
        LoadLanguageLines(G().LanguageFilePath);
        BuildTextTable();
        pickers::Database db;
        QVERIFY(db.IsOpen());
        QVERIFY(db.Run("INSERT INTO tbl_Venues (VenueID, VenueText, Active, Sort) VALUES (1, 'Saal', 1, 10);"));
        fixture::Reports reports;

        auto &date = forms::Get<frm_DateSelector>();
        date.ShowReset();
        QStringList shown{date.lbl_Title->text(), forms::Get<frm_TimeSelect>().lbl_Title->text()};
        auto &venues = forms::Get<frm_VenueSelect>();
        shown << venues.lbl_Title->text();
        // With the one venue inserted above, the picker holds three buttons, and index 1 carries
        // the all-venues caption read below.
        QCOMPARE(venues.btn_Select.size(), 3);
        pickers::ShowModal(forms::Get<frm_DialogSerie>(),
                           std::function<void(frm_DialogSerie &)>(
                               [&](frm_DialogSerie &dialog) { shown << dialog.btn_Cancel->Caption(); }));
        shown << venues.btn_Select[1]->Caption() << GetText(82);
        QCOMPARE(shown, expected);
        // The go-today caption must be text 81 followed by a space and an opening bracket.
        QVERIFY(date.btn_GoToday->Caption().startsWith(GetText(81) + QStringLiteral(" (")));
        QCOMPARE(reports.entries.size(), 0);
    }
};

QTEST_MAIN(PickerTextsTest)
#include "test_pickertexts.moc"
