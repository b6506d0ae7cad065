// The venue picker and, on it, the button menu it is built on: the buttons
// built from the active venues in display order, their places and the form's
// height, the reuse of idle buttons, the choice handed to the view named by
// CalenderMode after the picker has gone, Esc, and a table without active
// venues.

#include "pickerfixture.h"

#include "platform/forms/pushbutton.h"
#include "reservations/venueselect.h"

#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QWheelEvent>

using namespace vlt;

namespace {

// Shows the picker modally; answer acts on it as the user would.
void ShowVenuePicker(int calenderMode, const std::function<void(frm_VenueSelect &)> &answer)
{
    frm_VenueSelect::CalenderMode = calenderMode;
    pickers::ShowModal(forms::Get<frm_VenueSelect>(), answer);
}

// The selection buttons (members from 1) that are shown, in index order.
QList<forms::PushButton *> ShownButtons(const frm_VenueSelect &picker)
{
    QList<forms::PushButton *> shown;
    for (int i = 1; i < picker.btn_Select.size(); ++i)
        if (picker.btn_Select[i]->isVisibleTo(&picker))
            shown.append(picker.btn_Select[i]);
    return shown;
}

} // namespace

class VenueSelectTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<pickers::Database> m_db;

    // Three active venues out of sort order by key, one inactive, one
    // active without a name.
    void FillVenues(bool withUnnamed = false)
    {
        QByteArray sql = "DELETE FROM tbl_Venues;"
                         "INSERT INTO tbl_Venues (VenueID, VenueText, Active, Sort) VALUES"
                         " (1, 'Terrasse', 1, 30), (2, 'Saal', 1, 10), (3, 'Keller', 0, 5),"
                         " (4, 'Bar', 1, 20);";
        if (withUnnamed)
            sql += "INSERT INTO tbl_Venues (VenueID, VenueText, Active, Sort) VALUES (9, NULL, 1, 40);";
        QVERIFY(m_db->Run(sql));
    }

private slots:
    void initTestCase() { pickers::SetPickerTexts(); }

    void init()
    {
        forms::UnloadAll();
        m_db = std::make_unique<pickers::Database>();
        QVERIFY(m_db->IsOpen());
        frm_VenueSelect::VenueID = 77;
        frm_VenueSelect::VenueText = QStringLiteral("before");
    }

    void cleanup()
    {
        forms::UnloadAll();
        m_db.reset();
    }

    void buildsAllVenuesThenActiveOnesBySort()
    {
        FillVenues(true);
        auto &picker = forms::Get<frm_VenueSelect>();
        const QList<forms::PushButton *> shown = ShownButtons(picker);
        QStringList tags, captions;
        for (const forms::PushButton *b : shown) {
            tags << b->Tag();
            captions << b->Caption();
        }
        QCOMPARE(tags, (QStringList{"0", "2", "4", "1", "9"}));
        QCOMPARE(captions, (QStringList{"Alle Räume", "Saal", "Bar", "Terrasse", ""}));
        // The template stays hidden and carries no choice.
        QVERIFY(!picker.btn_Select[0]->isVisibleTo(&picker));
        QVERIFY(picker.btn_Select[0]->Tag().isEmpty());
    }

    void layoutOfFourButtons()
    {
        FillVenues();
        auto &picker = forms::Get<frm_VenueSelect>();
        const QList<forms::PushButton *> shown = ShownButtons(picker);
        QCOMPARE(shown.size(), 4);
        const int title = picker.img_Title->height();
        for (int i = 0; i < shown.size(); ++i) {
            QCOMPARE(shown[i]->geometry(), QRect(22, title + 5 + 62 * i, 335, 52));
            // The selection look: 14-point captions in every state.
            QCOMPARE(shown[i]->CaptionFont().pixelSize(), 19);
            QCOMPARE(shown[i]->CaptionFontDown().pixelSize(), 19);
            // Clear of the accent mark at the face's left.
            QCOMPARE(shown[i]->MarginText(), QStringLiteral("22;6;22;11"));
        }
        // The running top ends at title + 5 + 4 x 62; the height is
        // 15 x (top + 6) twips plus the title's pixels as twips, in pixels.
        const int top = title + 5 + 4 * 62;
        const int twips = 15 * (top + 6) + title;
        QCOMPARE(ButtonMenu::MenuHeightTwips(top, title), twips);
        QCOMPARE(picker.height(), qRound(twips / 15.0));
        QCOMPARE(picker.MyBorder->geometry(), QRect(0, 0, picker.width(), picker.height()));
        QCOMPARE(picker.width(), 379);
    }

    void noActiveVenueBuildsNothing_data()
    {
        QTest::addColumn<QByteArray>("sql");
        QTest::newRow("no venue") << QByteArray("DELETE FROM tbl_Venues;");
        QTest::newRow("only inactive venues")
            << QByteArray("DELETE FROM tbl_Venues;"
                          "INSERT INTO tbl_Venues (VenueID, VenueText, Active, Sort) VALUES (1, 'Keller', 0, 10);");
        QTest::newRow("table missing") << QByteArray("DROP TABLE tbl_Venues;");
    }

    void noActiveVenueBuildsNothing()
    {
        QFETCH(QByteArray, sql);
        QVERIFY(m_db->Run(sql));
        auto &picker = forms::Get<frm_VenueSelect>();
        QCOMPARE(picker.btn_Select.size(), 1);
        QCOMPARE(picker.size(), ButtonMenu::kDesignSize);
        QCOMPARE(picker.MyBorder->geometry(), QRect(QPoint(0, 0), ButtonMenu::kDesignSize));
    }

    void selectButtonReusesIdleMembers()
    {
        FillVenues();
        auto &picker = forms::Get<frm_VenueSelect>();
        QCOMPARE(picker.btn_Select.size(), 5);
        // Every member carries a choice: a new hidden copy of the template.
        const int added = picker.SelectButton();
        QCOMPARE(added, 5);
        QCOMPARE(picker.btn_Select.size(), 6);
        forms::PushButton *copy = picker.btn_Select[added];
        QVERIFY(!copy->isVisibleTo(&picker));
        QCOMPARE(copy->size(), QSize(335, 52));
        QCOMPARE(copy->objectName(), QStringLiteral("btn_Select"));
        QCOMPARE(copy->property("Index").toInt(), 5);
        // The new member has no tag yet, so it is the first idle one.
        QCOMPARE(picker.SelectButton(), 5);
        picker.btn_Select[2]->SetTag(QString());
        QCOMPARE(picker.SelectButton(), 2);
        QCOMPARE(picker.btn_Select.size(), 6);
    }

    void choiceGoesToTheViewOfTheMode_data()
    {
        QTest::addColumn<int>("calenderMode");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("venueID");
        QTest::addColumn<QString>("venueText");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("reservation list, one venue")
            << 1 << 3 << 4 << "Bar" << QStringList{"1:SetVenue(4,Bar)"};
        QTest::newRow("availability view, all venues")
            << 2 << 1 << 0 << "Alle Räume" << QStringList{"2:SetVenue(0,Alle Räume)"};
        QTest::newRow("another mode refreshes nothing") << 3 << 4 << 1 << "Terrasse" << QStringList{};
    }

    void choiceGoesToTheViewOfTheMode()
    {
        QFETCH(int, calenderMode);
        QFETCH(int, button);
        QFETCH(int, venueID);
        QFETCH(QString, venueText);
        QFETCH(QStringList, calls);
        FillVenues();
        pickers::RecordingViews views;
        views.pickerLoaded = [] { return forms::IsLoaded<frm_VenueSelect>(); };
        ShowVenuePicker(calenderMode, [&](frm_VenueSelect &picker) { picker.btn_Select[button]->PerformClick(); });
        QCOMPARE(frm_VenueSelect::VenueID, venueID);
        QCOMPARE(frm_VenueSelect::VenueText, venueText);
        QCOMPARE(views.calls, calls);
        // The view is called once the picker has unloaded.
        QCOMPARE(views.loadedAtCall, QList<bool>(calls.size(), false));
        QVERIFY(!forms::IsLoaded<frm_VenueSelect>());
    }

    // The venue editor's hand-over: the picker's choice, then the view of
    // the current page (page 1 availability = mode 2, page 2 = mode 1).
    void handOverGoesToTheCurrentPage_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("availability page") << 1 << QStringList{"2:SetVenue(0,Alle Räume)"};
        QTest::newRow("reservation list") << 2 << QStringList{"1:SetVenue(0,Alle Räume)"};
        QTest::newRow("customer page") << 3 << QStringList{};
    }

    void handOverGoesToTheCurrentPage()
    {
        QFETCH(int, page);
        QFETCH(QStringList, calls);
        pickers::RecordingViews views;
        const int before = G().CurrentPage;
        G().CurrentPage = page;
        frm_VenueSelect::HandOver(0, QStringLiteral("Alle Räume"));
        G().CurrentPage = before;
        QCOMPARE(frm_VenueSelect::VenueID, 0);
        QCOMPARE(frm_VenueSelect::VenueText, QStringLiteral("Alle Räume"));
        QCOMPARE(views.calls, calls);
    }

    void escapeChangesNothing()
    {
        FillVenues();
        pickers::RecordingViews views;
        bool loadedAfterEsc = true;
        ShowVenuePicker(2, [&](frm_VenueSelect &picker) {
            QTest::keyClick(&picker, Qt::Key_Escape);
            loadedAfterEsc = forms::IsLoaded<frm_VenueSelect>();
        });
        QVERIFY(!loadedAfterEsc);
        QCOMPARE(frm_VenueSelect::VenueID, 77);
        QCOMPARE(frm_VenueSelect::VenueText, QStringLiteral("before"));
        QVERIFY(views.calls.isEmpty());
    }

    void nextShowingReadsTheTablesAgain()
    {
        FillVenues();
        pickers::RecordingViews views;
        ShowVenuePicker(1, [](frm_VenueSelect &picker) { QTest::keyClick(&picker, Qt::Key_Escape); });
        QVERIFY(m_db->Run("INSERT INTO tbl_Venues (VenueID, VenueText, Active, Sort) VALUES (5, 'Garten', 1, 15);"
                          "UPDATE tbl_Venues SET Active=0 WHERE VenueID=1;"));
        QStringList captions;
        ShowVenuePicker(1, [&](frm_VenueSelect &picker) {
            for (const forms::PushButton *b : ShownButtons(picker))
                captions << b->Caption();
            picker.btn_Select[3]->PerformClick();
        });
        QCOMPARE(captions, (QStringList{"Alle Räume", "Saal", "Garten", "Bar"}));
        QCOMPARE(views.calls, QStringList{"1:SetVenue(5,Garten)"});
    }

    // More venues than one column holds at the program's full-screen size,
    // 1024 x 768: every choice lies on the screen, in further columns or in
    // a scrolling area, and the last one is chosen by the mouse.
    void manyVenuesReachableByMouse_data()
    {
        QTest::addColumn<int>("venues");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("20 venues: two columns") << 20 << false;
        QTest::newRow("60 venues: columns that scroll") << 60 << true;
    }

    void manyVenuesReachableByMouse()
    {
        QFETCH(int, venues);
        QFETCH(bool, scrolls);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        if (screen.size() != QSize(1024, 768))
            QSKIP("Needs the offscreen screen of 1024 x 768 that this test's main sets up.");
        QByteArray sql = "DELETE FROM tbl_Venues;";
        for (int i = 1; i <= venues; ++i)
            sql += QStringLiteral("INSERT INTO tbl_Venues (VenueID, VenueText, Active, Sort) VALUES (%1, 'Raum %1', 1, %1);")
                       .arg(i)
                       .toUtf8();
        QVERIFY(m_db->Run(sql));
        pickers::RecordingViews views;
        int shownCount = 0;
        ShowVenuePicker(2, [&](frm_VenueSelect &picker) {
            const QList<forms::PushButton *> shown = ShownButtons(picker);
            shownCount = int(shown.size());
            QVERIFY(screen.contains(picker.geometry()));
            auto *area = picker.findChild<QScrollArea *>(QStringLiteral("scr_Select"));
            QCOMPARE(area != nullptr && area->isVisibleTo(&picker), scrolls);
            // Where a button can be hit: its middle is the picker's topmost
            // widget there.
            const auto reachable = [&](forms::PushButton *b) {
                const QPoint middle = b->mapTo(&picker, b->rect().center());
                return picker.rect().contains(middle) && picker.childAt(middle) == b;
            };
            forms::PushButton *last = shown.last();
            if (!scrolls) {
                for (forms::PushButton *b : shown)
                    QVERIFY2(reachable(b), qPrintable(b->Caption()));
            } else {
                QVERIFY(!reachable(last));
                // The mouse wheel over the buttons brings it up.
                for (int turn = 0; turn < 100 && !reachable(last); ++turn) {
                    const QPoint at = area->viewport()->rect().center();
                    QWheelEvent wheel(at, area->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                                      Qt::NoModifier, Qt::NoScrollPhase, false);
                    QApplication::sendEvent(area->viewport(), &wheel);
                }
                QVERIFY(reachable(last));
            }
            QTest::mouseClick(last, Qt::LeftButton, {}, last->rect().center());
        });
        QCOMPARE(shownCount, venues + 1);
        QCOMPARE(views.calls, QStringList{QStringLiteral("2:SetVenue(%1,Raum %1)").arg(venues)});
    }
};

// The program's full-screen size, 1024 x 768, as the offscreen platform's
// screen; another platform keeps its own and the test above is skipped.
int main(int argc, char *argv[])
{
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    if (file.open(QIODevice::WriteOnly))
        file.write(R"({"screens": [{"name": "Screen", "x": 0, "y": 0, "width": 1024, "height": 768,
                       "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    file.close();
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    QTEST_SET_MAIN_SOURCE_PATH
    VenueSelectTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_venueselect.moc"
