// The availability view over a fixture database: which cards a listing shows,
// in what order and where, the canvas height, the command buttons and the
// notices; the overlap rule at the window's edges; the search; the selection
// with its pictures and colours; card reuse; and the failures.

#include "core/lib/globals.h"
#include "core/lib/helpers.h"
#include "core/lib/schemafixture.h"
#include "core/lib/texts.h"
#include "platform/base/oledate.h"
#include "platform/base/progpath.h"
#include "platform/base/vlocale.h"
#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/recordset.h"
#include "platform/forms/controlbase.h"
#include "platform/forms/form.h"
#include "platform/forms/label.h"
#include "platform/forms/pics.h"
#include "platform/forms/pushbutton.h"
#include "reservations/availability.h"
#include "reservations/dateselector.h"

#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using namespace vlt;

namespace {

const double Day = MakeSerial(2024, 3, 4);   // a Monday

double At(double day, int hour, int minute = 0)
{
    const DateParts p = SplitSerial(day);
    return MakeSerial(p.year, p.month, p.day, hour, minute);
}

void Exec(const QString &sql)
{
    G().DbConnection->Execute(sql);
}

void AddObject(int id, int venue, const QString &text, int type, int persons, int sort)
{
    Exec(QStringLiteral("INSERT INTO tbl_VenueObjects (VenueObjectID, VenueFX, ObjectText, ObjectTypeFX, Persons, "
                        "Sort) VALUES (%1, %2, %3, %4, %5, %6)")
             .arg(id)
             .arg(venue)
             .arg(db::SqlText(text))
             .arg(type)
             .arg(persons)
             .arg(sort));
}

// A reservation of the objects; an end below 0 is none.
void AddReservation(int id, const QList<int> &objects, double begin, double end, bool active = true)
{
    Exec(QStringLiteral("INSERT INTO tbl_Reservations (ReservationID, BeginDate, EndDate, Active) "
                        "VALUES (%1, %2, %3, %4)")
             .arg(id)
             .arg(db::SqlDate(begin), end < 0 ? QStringLiteral("Null") : db::SqlDate(end))
             .arg(active ? 1 : 0));
    for (int object : objects)
        Exec(QStringLiteral("INSERT INTO tbl_ResvObjects (VenueObjectFX, ReservationFX) VALUES (%1, %2)")
                 .arg(object)
                 .arg(id));
}

// The fixture. Venue 1 around a window of 10:00 to 11:00 on Day: each object
// stands for one case of the overlap rule. Venue 2 holds one object that
// shares a reservation with "Tisch 1". Venue 3 has twelve places, two taken.
void Populate()
{
    Exec(QStringLiteral("INSERT INTO tbl_Venues (VenueID, VenueText, Active, Sort) VALUES "
                        "(1, 'Saal', 1, 10), (2, 'Garten', 1, 20), (3, 'Halle', 1, 30)"));
    AddObject(1, 1, QStringLiteral("Tisch 1"), 1, 4, 10);           // 09:00-12:00 spans the window
    AddObject(2, 1, QStringLiteral("Tisch 2"), 1, 2, 20);           // 08:00-10:00 ends at its start
    AddObject(3, 1, QStringLiteral("Tisch 3"), 1, 6, 30);           // 11:00-13:00 begins at its end
    AddObject(4, 1, QStringLiteral("Tisch 4"), 2, 12, 40);          // 10:00-11:00, cancelled
    AddObject(5, 1, QStringLiteral("Bar"), 3, 1, 50);               // 10:30-10:45 inside it
    AddObject(6, 1, QStringLiteral("O'Brien's Ecke"), 2, 0, 60);    // nothing
    AddObject(7, 1, QStringLiteral("Lounge"), 3, 2, 70);            // from 10:15, no end
    AddObject(8, 1, QStringLiteral("Terrasse"), 7, 4, 80);          // 23:00 to 01:00 next day; no picture set
    AddObject(9, 2, QStringLiteral("Pavillon"), 1, 8, 10);
    AddReservation(1, {1, 9}, At(Day, 9), At(Day, 12));
    AddReservation(2, {2}, At(Day, 8), At(Day, 10));
    AddReservation(3, {3}, At(Day, 11), At(Day, 13));
    AddReservation(4, {4}, At(Day, 10), At(Day, 11), false);
    AddReservation(5, {5}, At(Day, 10, 30), At(Day, 10, 45));
    AddReservation(6, {7}, At(Day, 10, 15), -1);
    AddReservation(7, {7}, At(Day, 9), -1);
    AddReservation(8, {8}, At(Day, 23), At(Day + 1, 1));
    for (int i = 1; i <= 12; ++i)
        AddObject(100 + i, 3, QStringLiteral("Platz %1").arg(i), (i % 3) + 1, 2, i * 10);
    AddReservation(9, {103}, At(Day, 10), At(Day, 12));
    AddReservation(10, {107}, At(Day, 8), At(Day, 10, 30));
}

frm_Availability &View()
{
    return forms::Get<frm_Availability>();
}

// The listing as the user sees it: the shown cards' names, top row first.
QStringList ShownCards()
{
    frm_Availability &v = View();
    QList<std::size_t> shown;
    for (std::size_t i = 1; i < v.pic_Object.size(); ++i)
        if (!v.pic_Object[i]->isHidden())
            shown << i;
    std::sort(shown.begin(), shown.end(), [&v](std::size_t a, std::size_t b) {
        const QPoint pa = v.pic_Object[a]->pos(), pb = v.pic_Object[b]->pos();
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    QStringList names;
    for (std::size_t i : shown)
        names << v.lbl_Object[i]->Caption();
    return names;
}

// The shown card of the object, 0 for none.
int CardOf(const QString &name)
{
    frm_Availability &v = View();
    for (std::size_t i = 1; i < v.pic_Object.size(); ++i)
        if (!v.pic_Object[i]->isHidden() && v.lbl_Object[i]->Caption() == name)
            return int(i);
    return 0;
}

// Lists venue's objects for the window from..to (decimal hours).
void List(int venue, double from, double to, bool showOK, const QString &search = QString(), bool clear = false)
{
    G().CurrentVenueID = venue;
    G().SelectedDate = Day;
    View().ShowTimeBar(from, to);
    View().SetShowOK(showOK);
    if (search.isNull())
        View().SetTimeFilter(clear);
    else
        View().SetFilter(search, clear);
}

QColor PanelColour(int card)
{
    return View().pic_Object[std::size_t(card)]->palette().color(QPalette::Window);
}

QColor NameColour(int card)
{
    return View().lbl_Object[std::size_t(card)]->palette().color(QPalette::WindowText);
}

bool SamePicture(const QPixmap &a, const QPixmap &b)
{
    return !a.isNull() && a.toImage() == b.toImage();
}

// The button shows the three pictures of the store's "<array><type>".
bool HasLook(int card, const QString &array, int type)
{
    const forms::PushButton *b = View().btn_Object[std::size_t(card)];
    const QString name = array + QString::number(type);
    return SamePicture(b->Picture(), forms::Pics::Get(name))
           && SamePicture(b->PictureNormal(), forms::Pics::Get(name + QStringLiteral("_normal")))
           && SamePicture(b->PictureActive(), forms::Pics::Get(name + QStringLiteral("_active")));
}

// The button shows the store's rest picture in all three places.
bool HasRest(int card, const QString &array, int type)
{
    const forms::PushButton *b = View().btn_Object[std::size_t(card)];
    const QPixmap rest = forms::Pics::Get(array + QString::number(type));
    return SamePicture(b->Picture(), rest) && SamePicture(b->PictureNormal(), rest)
           && SamePicture(b->PictureActive(), rest);
}

QStringList Selection()
{
    QStringList items;
    for (const auto &entry : View().ObjectSelected)
        items << entry.key + QLatin1Char('>') + *entry.item;
    return items;
}

const QColor Unselected(221, 202, 162);
const QColor SelectedPanel(170, 92, 46);

} // namespace

class TestAvailability : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_path;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        VLocale::Pin(QStringLiteral("de_DE"));
        SetProgramFolder(QStringLiteral(VLT_DIST_DIR));
        forms::Pics::ClearCache();
        QVERIFY2(forms::Pics::Has(QStringLiteral("pic_ObjectOK1")), "the staged card pictures");
        SetText(64, QStringLiteral("Keine freien Objekte gefunden."));
        SetText(65, QStringLiteral("Keine belegten Objekte gefunden."));
        SetText(110, QStringLiteral("Personen"));
        SetText(114, QStringLiteral("Person"));
        SetText(1640, QStringLiteral("Die Objekte konnten nicht gelesen werden."));
        SetText(1166, QStringLiteral("Technische Angabe: @1"));
        SetText(1250, QStringLiteral("@1 (@2 - @3 Uhr)"));

        m_path = m_dir.filePath(QStringLiteral("data.mdb"));
        QVERIFY(fixture::MakeDatabase(m_path));
        fixture::UseDatabase(m_path);
        Populate();
        G().TimeGridHours = 0.5;
        G().DefaultDurationHours = 1.0;
        G().CurrentVenueID = 1;
        G().CurrentVenueText = QStringLiteral("Saal");
        G().SelectedDate = Day;

        frm_Availability &v = View();
        v.show();
        QVERIFY(v.ShowOK());
        QCOMPARE(v.btn_Edit->x(), v.btn_AddSelect->x());
        QCOMPARE(Selection(), QStringList());
    }

    void cleanupTestCase()
    {
        forms::Unload<frm_Availability>();
        fixture::CloseDatabase();
    }

    void init() { View().SetShowOK(true); }

    void listing_data()
    {
        QTest::addColumn<int>("venue");
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<bool>("showOK");
        QTest::addColumn<QString>("search");   // a null text: no search
        QTest::addColumn<QStringList>("cards");
        QTest::addColumn<int>("scrollMax");
        QTest::addColumn<bool>("reserveButtons");
        QTest::addColumn<bool>("editButton");
        QTest::addColumn<QString>("notice");   // empty: no notice

        const QStringList freeInSaal{"Tisch 2", "Tisch 3", "Tisch 4", "O'Brien's Ecke", "Terrasse"};
        QTest::newRow("free at 10-11: touching, cancelled and ended-before stay free")
            << 1 << 10.0 << 11.0 << true << QString() << freeInSaal << 127 << true << false << "";
        QTest::newRow("taken at 10-11: spanning, inside and open-ended")
            << 1 << 10.0 << 11.0 << false << QString() << QStringList{"Tisch 1", "Bar", "Lounge"} << 127 << false
            << true << "";
        QTest::newRow("window to midnight reaches into the next day")
            << 1 << 22.0 << 24.0 << false << QString() << QStringList{"Terrasse"} << 127 << false << true << "";
        QTest::newRow("early window: only what overlaps 08:00-09:00")
            << 1 << 8.0 << 9.0 << false << QString() << QStringList{"Tisch 2"} << 127 << false << true << "";
        QTest::newRow("nothing taken late in the afternoon")
            << 1 << 15.0 << 16.0 << false << QString() << QStringList() << 0 << false << false
            << "Keine belegten Objekte gefunden.";
        QTest::newRow("all venues, taken, by venue and sort")
            << 0 << 10.0 << 11.0 << false << QString()
            << QStringList{"Tisch 1", "Bar", "Lounge", "Pavillon", "Platz 3", "Platz 7"} << 254 << false << true << "";
        QTest::newRow("twelve places, ten free: two rows")
            << 3 << 10.0 << 11.0 << true << QString()
            << QStringList{"Platz 1", "Platz 2", "Platz 4", "Platz 5", "Platz 6",
                           "Platz 8", "Platz 9", "Platz 10", "Platz 11", "Platz 12"}
            << 254 << true << false << "";
        QTest::newRow("venue without objects") << 99 << 10.0 << 11.0 << true << QString() << QStringList() << 0
                                               << false << false << "Keine freien Objekte gefunden.";

        QTest::newRow("search: persons as a number") << 1 << 10.0 << 11.0 << true << "2" << QStringList{"Tisch 2"}
                                                     << 127 << true << false << "";
        QTest::newRow("search: number with blanks around") << 1 << 10.0 << 11.0 << true << " 12 "
                                                           << QStringList{"Tisch 4"} << 127 << true << false << "";
        QTest::newRow("search: a German decimal is a number too")
            << 1 << 10.0 << 11.0 << true << "2,5" << QStringList() << 0 << false << false
            << "Keine freien Objekte gefunden.";
        QTest::newRow("search: part of the name") << 1 << 10.0 << 11.0 << true << "isch"
                                                  << QStringList{"Tisch 2", "Tisch 3", "Tisch 4"} << 127 << true
                                                  << false << "";
        QTest::newRow("search: a quote in the name") << 1 << 10.0 << 11.0 << true << "O'Brien"
                                                     << QStringList{"O'Brien's Ecke"} << 127 << true << false << "";
        QTest::newRow("search: text that tries to end the literal")
            << 1 << 10.0 << 11.0 << true << "x' OR '1'='1" << QStringList() << 0 << false << false
            << "Keine freien Objekte gefunden.";
        QTest::newRow("search: blanks only list everything") << 1 << 10.0 << 11.0 << true << "   " << freeInSaal
                                                             << 127 << true << false << "";
        QTest::newRow("search: taken objects by name, any letter case")
            << 1 << 10.0 << 11.0 << false << "bAR" << QStringList{"Bar"} << 127 << false << true << "";
    }

    void listing()
    {
        QFETCH(int, venue);
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(bool, showOK);
        QFETCH(QString, search);
        QFETCH(QStringList, cards);
        QFETCH(int, scrollMax);
        QFETCH(bool, reserveButtons);
        QFETCH(bool, editButton);
        QFETCH(QString, notice);

        List(venue, from, to, showOK, search);
        frm_Availability &v = View();
        QCOMPARE(ShownCards(), cards);
        QCOMPARE(v.lScrollMax, scrollMax);
        // The canvas carries the rows and fills the viewport at least.
        QCOMPARE(v.pic_Scroller->height(), std::max(scrollMax, v.pic_List->height()));
        QCOMPARE(!v.btn_AddSelect->isHidden(), reserveButtons);
        QCOMPARE(!v.btn_CancelSelect->isHidden(), reserveButtons);
        QCOMPARE(!v.btn_Edit->isHidden(), editButton);
        QCOMPARE(!v.pic_AvailState->isHidden(), !notice.isEmpty());
        if (!notice.isEmpty())
            QCOMPARE(v.lbl_AvailState->Caption(), notice);
        // Every shown card carries its state; idle cards carry no object.
        for (std::size_t i = 1; i < v.pic_Object.size(); ++i) {
            if (v.pic_Object[i]->isHidden())
                QVERIFY(v.pic_Object[i]->Tag().isEmpty());
            else
                QCOMPARE(v.btn_Object[i]->Tag(), showOK ? QStringLiteral("OK") : QStringLiteral("NOK"));
        }
    }

    void cardLayout()
    {
        List(3, 10.0, 11.0, true);
        const QList<QPoint> expected{{0, 0},   {177, 0},   {354, 0},   {531, 0},   {708, 0},
                                     {0, 127}, {177, 127}, {354, 127}, {531, 127}, {708, 127}};
        const QStringList names = ShownCards();
        QCOMPARE(names.size(), expected.size());
        frm_Availability &v = View();
        for (int k = 0; k < names.size(); ++k) {
            const int card = CardOf(names[k]);
            QCOMPARE(v.pic_Object[std::size_t(card)]->geometry(), QRect(expected[k], QSize(176, 126)));
            QCOMPARE(v.btn_Object[std::size_t(card)]->geometry(), QRect(48, 9, 82, 77));
        }
        // The outlines show in the pixel between the cards: right and bottom
        // edges of each card, black on the canvas.
        const QImage canvas = v.pic_Scroller->Surface();
        QCOMPARE(v.lScrollMax, 254);
        // Below the last row the canvas shows the background.
        QCOMPARE(canvas.height(), 380);
        QCOMPARE(QColor(canvas.pixel(QPoint(60, 300))), forms::OleColor(forms::kColorBackground));
        for (const QPoint &at : {QPoint(176, 40), QPoint(353, 100), QPoint(60, 126), QPoint(176, 126), QPoint(700, 253)})
            QCOMPARE(QColor(canvas.pixel(at)), QColor(Qt::black));
        QVERIFY(QColor(canvas.pixel(QPoint(170, 40))) != QColor(Qt::black));

        // Eleven cards need three rows.
        Exec(QStringLiteral("DELETE FROM tbl_ResvObjects WHERE ReservationFX=9"));
        List(3, 10.0, 11.0, true);
        QCOMPARE(View().lScrollMax, 381);
        QCOMPARE(View().pic_Object[std::size_t(CardOf(QStringLiteral("Platz 12")))]->pos(), QPoint(0, 254));
        Exec(QStringLiteral("INSERT INTO tbl_ResvObjects (VenueObjectFX, ReservationFX) VALUES (103, 9)"));
    }

    void cardTexts_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("persons");
        QTest::addColumn<QString>("pictures");
        QTest::addColumn<int>("type");
        QTest::newRow("several persons") << "Tisch 3" << "(6 Personen)" << "pic_ObjectOK" << 1;
        QTest::newRow("no one") << "O'Brien's Ecke" << "(0 Person)" << "pic_ObjectOK" << 2;
        QTest::newRow("type without pictures takes type 1's") << "Terrasse" << "(4 Personen)" << "pic_ObjectOK" << 1;
        QTest::newRow("one person, taken: the rest picture") << "Bar" << "(1 Person)" << "pic_ObjectNOK" << 3;
    }

    void cardTexts()
    {
        QFETCH(QString, object);
        QFETCH(QString, persons);
        QFETCH(QString, pictures);
        QFETCH(int, type);
        List(1, 10.0, 11.0, pictures == QLatin1String("pic_ObjectOK"));
        const int card = CardOf(object);
        QVERIFY(card > 0);
        QCOMPARE(View().lbl_Persons[std::size_t(card)]->Caption(), persons);
        QVERIFY(pictures == QLatin1String("pic_ObjectOK") ? HasLook(card, pictures, type) : HasRest(card, pictures, type));
        QCOMPARE(PanelColour(card), Unselected);
        QCOMPARE(NameColour(card), QColor(51, 42, 41));
    }

    // The same listing after another language's words came in shows them,
    // though every card keeps its object and its count.
    void personsWordFollowsTheLanguage()
    {
        List(1, 10.0, 11.0, true);
        const int several = CardOf(QStringLiteral("Tisch 3"));
        const int none = CardOf(QStringLiteral("O'Brien's Ecke"));
        QVERIFY(several > 0 && none > 0);
        SetText(110, QStringLiteral("persons"));
        SetText(114, QStringLiteral("person"));
        List(1, 10.0, 11.0, true);
        const QString severalCaption = View().lbl_Persons[std::size_t(several)]->Caption();
        const QString noneCaption = View().lbl_Persons[std::size_t(none)]->Caption();
        SetText(110, QStringLiteral("Personen"));
        SetText(114, QStringLiteral("Person"));
        QCOMPARE(severalCaption, QStringLiteral("(6 persons)"));
        QCOMPARE(noneCaption, QStringLiteral("(0 person)"));
        List(1, 10.0, 11.0, true);
        QCOMPARE(View().lbl_Persons[std::size_t(several)]->Caption(), QStringLiteral("(6 Personen)"));
    }

    void clickToggles_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("button") << "button";
        QTest::newRow("panel") << "panel";
        QTest::newRow("name") << "name";
        QTest::newRow("persons") << "persons";
    }

    void clickToggles()
    {
        QFETCH(QString, target);
        frm_Availability &v = View();
        v.show();
        List(1, 10.0, 11.0, true, QString(), true);
        const int card = CardOf(QStringLiteral("Tisch 4"));
        const std::size_t c = std::size_t(card);
        // The canvas takes the clicks for the card's controls: a point of the
        // target that no other control of the card covers, on the canvas.
        const QPoint inCard = target == QLatin1String("button")  ? v.btn_Object[c]->geometry().center()
                              : target == QLatin1String("panel") ? QPoint(10, 10)
                              : target == QLatin1String("name")  ? v.lbl_Object[c]->geometry().center()
                                                                 : v.lbl_Persons[c]->geometry().center();
        const QPoint at = v.pic_Object[c]->pos() + inCard;
        QWidget *widget = v.pic_Scroller;
        QTest::mouseClick(widget, Qt::LeftButton, {}, at);
        QCOMPARE(Selection(), QStringList{"ID=4>4"});
        QVERIFY(HasLook(card, QStringLiteral("pic_ObjectSel"), 2));
        QCOMPARE(PanelColour(card), SelectedPanel);
        QCOMPARE(NameColour(card), QColor(251, 248, 242));
        QCOMPARE(v.lbl_Persons[c]->palette().color(QPalette::WindowText), QColor(251, 248, 242));

        QTest::mouseClick(widget, Qt::LeftButton, {}, at);
        QCOMPARE(Selection(), QStringList());
        QVERIFY(HasRest(card, QStringLiteral("pic_ObjectOK"), 2));
        QCOMPARE(PanelColour(card), Unselected);
        QCOMPARE(NameColour(card), QColor(51, 42, 41));

        // A later listing gives the free card its full look again.
        v.SetTimeFilter(false);
        QVERIFY(HasLook(CardOf(QStringLiteral("Tisch 4")), QStringLiteral("pic_ObjectOK"), 2));
        v.hide();
    }

    // A press that leaves the button before its release clicks nothing, as
    // on a shown button, and a double click is one click.
    void buttonFollowsTheMouse()
    {
        frm_Availability &v = View();
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        List(1, 10.0, 11.0, true, QString(), true);
        const std::size_t c = std::size_t(CardOf(QStringLiteral("Tisch 4")));
        const QRect button = v.btn_Object[c]->geometry().translated(v.pic_Object[c]->pos());
        const auto shown = [&v, &button] { return v.pic_Scroller->grab(button).toImage(); };
        const QImage rest = shown();

        QTest::mouseMove(v.pic_Scroller, button.center());
        // Under the mouse the button shows its outline.
        QVERIFY(shown() != rest);
        QTest::mousePress(v.pic_Scroller, Qt::LeftButton, {}, button.center());
        QTest::mouseMove(v.pic_Scroller, button.bottomRight() + QPoint(20, 20));
        QTest::mouseRelease(v.pic_Scroller, Qt::LeftButton, {}, button.bottomRight() + QPoint(20, 20));
        QCOMPARE(Selection(), QStringList());

        // A double click (press, release, second press, release) is one click.
        QTest::mouseClick(v.pic_Scroller, Qt::LeftButton, {}, button.center());
        QTest::mouseDClick(v.pic_Scroller, Qt::LeftButton, {}, button.center());
        QTest::mouseRelease(v.pic_Scroller, Qt::LeftButton, {}, button.center());
        QCOMPARE(Selection(), QStringList{"ID=4>4"});
        v.btn_Object_Click(int(c));
        v.hide();
    }

    // The cards take the keyboard as their buttons did: Tab comes to the
    // first card in listing order and goes on card by card, Space clicks the
    // card that has the focus.
    void cardsTakeTheKeys()
    {
        frm_Availability &v = View();
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        List(1, 10.0, 11.0, true, QString(), true);
        const QStringList cards = ShownCards();
        QVERIFY(cards.size() >= 3);
        // The focus arriving by the Tab key (as the active window would send
        // it; whether the test's window is active depends on the ones before).
        QFocusEvent tabbedIn(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(v.pic_Scroller, &tabbedIn);
        QCOMPARE(v.pic_Scroller->FocusCard(), CardOf(cards[0]));
        QTest::keyClick(v.pic_Scroller, Qt::Key_Tab);
        QTest::keyClick(v.pic_Scroller, Qt::Key_Tab);
        QCOMPARE(v.pic_Scroller->FocusCard(), CardOf(cards[2]));
        QTest::keyClick(v.pic_Scroller, Qt::Key_Backtab);
        QCOMPARE(v.pic_Scroller->FocusCard(), CardOf(cards[1]));
        QTest::keyClick(v.pic_Scroller, Qt::Key_Space);
        QCOMPARE(Selection().size(), 1);
        QCOMPARE(Selection().first(), QStringLiteral("ID=") + v.pic_Object[std::size_t(CardOf(cards[1]))]->Tag()
                                          + QLatin1Char('>') + v.pic_Object[std::size_t(CardOf(cards[1]))]->Tag());
        QTest::keyClick(v.pic_Scroller, Qt::Key_Space);
        QCOMPARE(Selection(), QStringList());
        v.pic_Scroller->clearFocus();
        v.hide();
    }

    void selectionAcrossListings()
    {
        frm_Availability &v = View();
        List(1, 10.0, 11.0, true, QString(), true);
        v.btn_Object_Click(CardOf(QStringLiteral("Tisch 3")));
        v.btn_Object_Click(CardOf(QStringLiteral("Tisch 2")));
        QCOMPARE(Selection(), (QStringList{"ID=3>3", "ID=2>2"}));

        // Taken cards are selectable alike ...
        List(1, 10.0, 11.0, false);
        const int bar = CardOf(QStringLiteral("Bar"));
        v.btn_Object_Click(bar);
        QVERIFY(HasLook(bar, QStringLiteral("pic_ObjectNOKSel"), 3));
        QCOMPARE(PanelColour(bar), SelectedPanel);
        QCOMPARE(Selection(), (QStringList{"ID=3>3", "ID=2>2", "ID=5>5"}));
        // ... but a listing of taken objects drops them again; the free
        // ones it doesn't show stay selected.
        v.SetTimeFilter(false);
        QCOMPARE(Selection(), (QStringList{"ID=3>3", "ID=2>2"}));
        QVERIFY(HasRest(CardOf(QStringLiteral("Bar")), QStringLiteral("pic_ObjectNOK"), 3));
        QCOMPARE(PanelColour(CardOf(QStringLiteral("Bar"))), Unselected);

        // Free again: the still-selected cards show selected.
        List(1, 10.0, 11.0, true);
        QVERIFY(HasLook(CardOf(QStringLiteral("Tisch 2")), QStringLiteral("pic_ObjectSel"), 1));
        QCOMPARE(PanelColour(CardOf(QStringLiteral("Tisch 2"))), SelectedPanel);
        QCOMPARE(PanelColour(CardOf(QStringLiteral("Tisch 4"))), Unselected);

        // A selected object that became taken stays selected, unshown.
        List(1, 12.0, 13.0, true);
        QCOMPARE(CardOf(QStringLiteral("Tisch 3")), 0);
        QCOMPARE(Selection(), (QStringList{"ID=3>3", "ID=2>2"}));

        QVERIFY(v.IsSelected(QStringLiteral("id=2")));
        v.RemoveSelected(QStringLiteral("ID=77"));
        v.RemoveSelected(QStringLiteral("ID=3"));
        QCOMPARE(Selection(), QStringList{"ID=2>2"});

        // A new venue starts without selection.
        v.SetVenue(3, QStringLiteral("Halle"));
        QCOMPARE(Selection(), QStringList());
        QCOMPARE(G().CurrentVenueID, 3);
        QCOMPARE(G().CurrentVenueText, QStringLiteral("Halle"));
        QCOMPARE(v.lbl_Venue->Caption(), QStringLiteral("Halle"));
        QCOMPARE(ShownCards().size(), 12);
    }

    void scrollKeptOrReset()
    {
        frm_Availability &v = View();
        List(3, 10.0, 11.0, true, QString(), true);
        v.lScrollStart = 127;
        v.pic_Scroller->move(0, -127);
        // Without clearing: the offset stays, even on a shorter canvas.
        List(1, 10.0, 11.0, true);
        QCOMPARE(v.lScrollStart, 127);
        QCOMPARE(v.pic_Scroller->y(), -127);
        QCOMPARE(v.lScrollMax, 127);
        // Clearing lists from the top.
        List(1, 10.0, 11.0, true, QString(), true);
        QCOMPARE(v.lScrollStart, 0);
        QCOMPARE(v.pic_Scroller->y(), 0);
    }

    void cardsReused()
    {
        frm_Availability &v = View();
        // Fifteen free objects in all venues.
        List(0, 10.0, 11.0, true);
        QCOMPARE(ShownCards().size(), 15);
        const std::size_t made = v.pic_Object.size();
        List(1, 10.0, 11.0, false);
        List(3, 10.0, 11.0, true);
        List(0, 10.0, 11.0, true);
        QCOMPARE(ShownCards().size(), 15);
        QCOMPARE(v.pic_Object.size(), made);
        QCOMPARE(v.btn_Object.size(), made);
        QCOMPARE(v.lbl_Object.size(), made);
        QCOMPARE(v.lbl_Persons.size(), made);
        QVERIFY(v.pic_Object[0]->isHidden());
        // Cards are control arrays: their index is theirs.
        QCOMPARE(v.pic_Object[3]->property("Index").toInt(), 3);
        QCOMPARE(v.pic_Object[3]->objectName(), QStringLiteral("pic_Object"));
        v.UnloadAllButtons();
        QCOMPARE(ShownCards(), QStringList());
        QCOMPARE(v.SelectButton(), 1);
    }

    // A listing on cards that showed other listings before (other objects,
    // taken ones, a selection clicked on and off) looks exactly like the
    // same listing on new cards.
    void reusedCardsLookNew_data()
    {
        QTest::addColumn<int>("venue");
        QTest::addColumn<bool>("showOK");
        QTest::newRow("free objects of all venues") << 0 << true;
        QTest::newRow("taken objects of the first venue") << 1 << false;
    }

    void reusedCardsLookNew()
    {
        QFETCH(int, venue);
        QFETCH(bool, showOK);
        // The canvas with every card, also those scrolled out of sight.
        const auto picture = [] { return View().pic_Scroller->grab().toImage(); };
        // The pictures each shown object's button holds for the mouse over it
        // and pressed, which no still picture shows (by object: which card
        // shows which object depends on the listing the page opened with,
        // which is the time of day's).
        const auto held = [] {
            frm_Availability &v = View();
            QMap<QString, QList<qint64>> keys;
            for (std::size_t i = 1; i < v.pic_Object.size(); ++i)
                if (!v.pic_Object[i]->isHidden())
                    keys.insert(v.lbl_Object[i]->Caption(), {v.btn_Object[i]->PictureNormal().cacheKey(),
                                                             v.btn_Object[i]->PictureActive().cacheKey()});
            return keys;
        };
        forms::Unload<frm_Availability>();
        // Shown, as the user sees it: a hidden canvas takes its new size late.
        View().show();
        List(venue, 10.0, 11.0, showOK, QString(), true);
        const QImage fresh = picture();
        const QStringList cards = ShownCards();
        const auto looks = held();

        List(1, 10.0, 11.0, !showOK, QString(), true);
        List(0, 10.0, 11.0, true, QString(), true);
        frm_Availability &v = View();
        v.btn_Object_Click(CardOf(QStringLiteral("Tisch 2")));
        List(0, 10.0, 11.0, true);
        List(3, 10.0, 11.0, true, QString(), true);
        List(0, 10.0, 11.0, true, QString(), true);
        v.btn_Object_Click(CardOf(QStringLiteral("Tisch 2")));
        v.btn_Object_Click(CardOf(QStringLiteral("Tisch 2")));
        List(venue, 10.0, 11.0, showOK, QString(), true);
        QCOMPARE(ShownCards(), cards);
        QVERIFY(picture() == fresh);
        QCOMPARE(held(), looks);
        View().hide();
    }

    // A reservation without a begin date takes its objects in a window its
    // end lies in, in the listing as in the one object's probe, and not in a
    // window it ended before.
    void undatedReservationTakes_data()
    {
        QTest::addColumn<double>("end");   // hours on Day
        QTest::addColumn<bool>("taken");
        QTest::newRow("ends inside the window") << 10.5 << true;
        QTest::newRow("ends before it") << 9.5 << false;
    }

    void undatedReservationTakes()
    {
        QFETCH(double, end);
        QFETCH(bool, taken);
        Exec(QStringLiteral("INSERT INTO tbl_Reservations (ReservationID, BeginDate, EndDate, Active) "
                            "VALUES (40, Null, %1, 1)")
                 .arg(db::SqlDate(Day + end / 24.0)));
        Exec(QStringLiteral("INSERT INTO tbl_ResvObjects (VenueObjectFX, ReservationFX) VALUES (105, 40)"));
        List(3, 10.0, 11.0, true, QString(), true);
        const bool listedFree = CardOf(QStringLiteral("Platz 5")) != 0;
        List(3, 10.0, 11.0, false, QString(), true);
        const bool listedTaken = CardOf(QStringLiteral("Platz 5")) != 0;
        int found = -1;
        const bool free = View().IsObjectOK(105, TimeWindow{Day + 10 / 24.0, Day + 11 / 24.0}, found);
        Exec(QStringLiteral("DELETE FROM tbl_ResvObjects WHERE ReservationFX=40"));
        Exec(QStringLiteral("DELETE FROM tbl_Reservations WHERE ReservationID=40"));
        QCOMPARE(listedTaken, taken);
        QCOMPARE(listedFree, !taken);
        QCOMPARE(free, !taken);
        QCOMPARE(found, taken ? 40 : 0);
    }

    void isObjectOK_data()
    {
        QTest::addColumn<int>("object");
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<bool>("free");
        QTest::addColumn<int>("reservation");
        QTest::newRow("spanning") << 1 << 10.0 << 11.0 << false << 1;
        QTest::newRow("ends at the start") << 2 << 10.0 << 11.0 << true << 0;
        QTest::newRow("begins at the end") << 3 << 10.0 << 11.0 << true << 0;
        QTest::newRow("cancelled") << 4 << 10.0 << 11.0 << true << 0;
        QTest::newRow("inside") << 5 << 10.0 << 11.0 << false << 5;
        QTest::newRow("no end, begins inside") << 7 << 10.0 << 11.0 << false << 6;
        QTest::newRow("no end, begins before") << 7 << 8.0 << 9.0 << true << 0;
        QTest::newRow("no length, inside a reservation") << 1 << 11.0 << 11.0 << false << 1;
        QTest::newRow("no length, at a reservation's end") << 2 << 10.0 << 10.0 << false << 2;
        QTest::newRow("overnight, seen from the next day") << 8 << 24.5 << 25.5 << false << 8;
        QTest::newRow("object without reservations") << 6 << 0.0 << 24.0 << true << 0;
    }

    void isObjectOK()
    {
        QFETCH(int, object);
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(bool, free);
        QFETCH(int, reservation);
        int found = -1;
        const TimeWindow window{Day + from / 24.0, Day + to / 24.0};
        QCOMPARE(View().IsObjectOK(object, window, found), free);
        QCOMPARE(found, reservation);
    }

    // The taken objects can't be read: the listing says so, in the user's
    // words with the database's on the last line, rather than showing every
    // object as taken and none as free. The one object's probe still counts
    // it as taken, so a failure never offers it for a reservation.
    void failingProbeIsNamed()
    {
        frm_Availability &v = View();
        QString view;
        {
            auto rs = G().DbConnection->OpenRecordset(
                QStringLiteral("SELECT sql FROM sqlite_master WHERE name='qry_Availability'"));
            view = rs->Field(0).toText();
        }
        QVERIFY(!view.isEmpty());
        Exec(QStringLiteral("DROP VIEW qry_Availability"));

        for (const bool free : {true, false}) {
            List(1, 15.0, 16.0, free);
            QCOMPARE(ShownCards(), QStringList());
            const QString notice = v.lbl_AvailState->Caption();
            QVERIFY2(notice.startsWith(QStringLiteral("Die Objekte konnten nicht gelesen werden.")), qPrintable(notice));
            QCOMPARE(notice.section(QLatin1Char('\n'), -1),
                     QStringLiteral("Technische Angabe: no such table: qry_Availability"));
            QVERIFY(v.btn_AddSelect->isHidden() && v.btn_Edit->isHidden());
        }
        int found = -1;
        QVERIFY(!v.IsObjectOK(6, TimeWindow{Day + 0.5, Day + 0.6}, found));
        QCOMPARE(found, 0);

        Exec(view);
        List(1, 15.0, 16.0, false);
        QCOMPARE(ShownCards(), QStringList());
        QCOMPARE(v.lbl_AvailState->Caption(), GetText(65));
    }

    void failingObjectQueryIsNamed()
    {
        frm_Availability &v = View();
        const auto connection = G().DbConnection;
        G().DbConnection.reset();
        List(1, 10.0, 11.0, true);
        G().DbConnection = connection;
        QCOMPARE(ShownCards(), QStringList());
        QVERIFY(!v.pic_AvailState->isHidden());
        const QString notice = v.lbl_AvailState->Caption();
        QVERIFY2(notice.startsWith(QStringLiteral("Die Objekte konnten nicht gelesen werden.")), qPrintable(notice));
        QVERIFY2(notice.section(QLatin1Char('\n'), -1).startsWith(QStringLiteral("Technische Angabe: ")),
                 qPrintable(notice));
        QVERIFY(v.btn_AddSelect->isHidden() && v.btn_CancelSelect->isHidden() && v.btn_Edit->isHidden());
        QCOMPARE(v.lScrollMax, 0);
    }

    void timeWindow_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<double>("duration");
        QTest::addColumn<double>("fitFrom");
        QTest::addColumn<double>("fitTo");
        QTest::addColumn<bool>("to24");
        QTest::addColumn<QString>("header");
        QTest::newRow("no length gets the default duration")
            << 8.0 << 8.0 << 2.0 << 8.0 << 10.0 << false << "Montag, 4. März 2024 (08:00 - 10:00 Uhr)";
        QTest::newRow("end before start") << 10.0 << 9.0 << 2.0 << 10.0 << 12.0 << false
                                          << "Montag, 4. März 2024 (10:00 - 12:00 Uhr)";
        QTest::newRow("start snaps to the grid") << 8.2 << 9.0 << 2.0 << 8.0 << 10.0 << false
                                                 << "Montag, 4. März 2024 (08:00 - 10:00 Uhr)";
        QTest::newRow("to midnight") << 22.0 << 24.0 << 2.0 << 22.0 << 24.0 << true
                                     << "Montag, 4. März 2024 (22:00 - 24:00 Uhr)";
        QTest::newRow("short before midnight") << 23.5 << 30.0 << 2.0 << 23.5 << 24.0 << true
                                               << "Montag, 4. März 2024 (23:30 - 24:00 Uhr)";
    }

    void timeWindow()
    {
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(double, duration);
        QFETCH(double, fitFrom);
        QFETCH(double, fitTo);
        QFETCH(bool, to24);
        QFETCH(QString, header);
        G().SelectedDate = Day;
        G().DefaultDurationHours = duration;
        frm_Availability &v = View();
        v.ShowTimeBar(from, to);
        G().DefaultDurationHours = 1.0;
        QCOMPARE(from, fitFrom);
        QCOMPARE(to, fitTo);
        QCOMPARE(G().TimeFromHours, fitFrom);
        QCOMPARE(G().TimeToHours, fitTo);
        QCOMPARE(v.BDATETOIS24, to24);
        QCOMPARE(v.GDATEFROM, HoursToTime(fitFrom));
        QCOMPARE(v.GDATETO, to24 ? 0.0 : HoursToTime(fitTo));
        QCOMPARE(v.lbl_ReservationDate->Caption(), header);

        // A start of 24 keeps the start before.
        double again = 24.0, end = fitTo;
        v.ShowTimeBar(again, end);
        QCOMPARE(again, fitFrom);
    }

    void pickedDateAndVenueCaption()
    {
        frm_Availability &v = View();
        G().CurrentVenueID = 1;
        G().CurrentVenueText = QStringLiteral("Saal");
        v.SetShowOK(false);
        double from = 10.0, to = 11.0;
        v.ShowTimeBar(from, to);
        frm_DateSelector::SelectedDate = At(Day + 1, 15, 30);
        v.RefreshReservations(false);
        QCOMPARE(G().SelectedDate, Day + 1);
        QCOMPARE(v.lbl_Venue->Caption(), QStringLiteral("Saal"));
        QVERIFY(v.lbl_ReservationDate->Caption().startsWith(QStringLiteral("Dienstag, 5. März 2024")));
        // Nothing is booked on the next day at 10:00.
        QCOMPARE(ShownCards(), QStringList());
        frm_DateSelector::SelectedDate = Day;
        v.RefreshReservations(false);
        QCOMPARE(ShownCards(), (QStringList{"Tisch 1", "Bar", "Lounge"}));
    }

    // The main window's search passes its text and False.
    void searchKeepsSelection()
    {
        frm_Availability &v = View();
        List(1, 10.0, 11.0, true, QString(), true);
        v.btn_Object_Click(CardOf(QStringLiteral("Tisch 2")));
        v.SetFilter(QStringLiteral("Tisch 3"), false);
        QCOMPARE(ShownCards(), QStringList{"Tisch 3"});
        QCOMPARE(Selection(), QStringList{"ID=2>2"});
        v.SetFilter(QStringLiteral("Tisch"), false);
        QCOMPARE(PanelColour(CardOf(QStringLiteral("Tisch 2"))), SelectedPanel);
    }

    // A hall of more cards than the viewport shows, for the tests below
    // (removed again after them).
    void addHall()
    {
        Exec(QStringLiteral("INSERT INTO tbl_Venues (VenueID, VenueText, Active, Sort) VALUES (4, 'Saal B', 1, 40)"));
        for (int i = 1; i <= 30; ++i)
            AddObject(200 + i, 4, QStringLiteral("Stuhl %1").arg(i), (i % 3) + 1, i % 5, i * 10);
        // Taken at 10:00-11:00: one card in the first row, one far below the
        // viewport.
        AddReservation(20, {202}, At(Day, 10), At(Day, 11));
        AddReservation(21, {225}, At(Day, 10), At(Day, 11));
    }

    // On another day the objects listed again keep their cards, which only
    // move: the listing is the same as on new cards, in order.
    void cardsFollowTheirObjects()
    {
        frm_Availability &v = View();
        List(4, 12.0, 13.0, true, QString(), true);
        QCOMPARE(ShownCards().size(), 30);
        QHash<QString, int> cards;
        for (int i = 1; i <= 30; ++i)
            cards.insert(QStringLiteral("Stuhl %1").arg(i), CardOf(QStringLiteral("Stuhl %1").arg(i)));
        List(4, 10.0, 11.0, true);
        QStringList expected;
        for (int i = 1; i <= 30; ++i)
            if (i != 2 && i != 25)
                expected << QStringLiteral("Stuhl %1").arg(i);
        QCOMPARE(ShownCards(), expected);
        for (const QString &name : expected)
            QCOMPARE(CardOf(name), cards.value(name));
        // Stuhl 3 took the place of Stuhl 2, on its own card.
        QCOMPARE(v.pic_Object[std::size_t(CardOf(QStringLiteral("Stuhl 3")))]->pos(), QPoint(177, 0));
        QCOMPARE(v.lbl_Persons[std::size_t(CardOf(QStringLiteral("Stuhl 3")))]->Caption(), QStringLiteral("(3 Personen)"));
        // Listed again, alone or with the others, an object comes back on
        // the card it had.
        List(4, 10.0, 11.0, false, QStringLiteral("Stuhl 25"));
        QCOMPARE(ShownCards(), QStringList{"Stuhl 25"});
        QCOMPARE(CardOf(QStringLiteral("Stuhl 25")), cards.value(QStringLiteral("Stuhl 25")));
        List(4, 12.0, 13.0, true);
        QCOMPARE(ShownCards().size(), 30);
        for (auto it = cards.cbegin(); it != cards.cend(); ++it)
            QCOMPARE(CardOf(it.key()), it.value());
    }

    // Cards below the viewport change without being painted; what the screen
    // shows of the viewport is after every step what the cards are (drawn
    // anew from them), in view from the start and scrolled into it.
    void cardsOutOfViewShowWhenScrolled_data()
    {
        QTest::addColumn<QList<double>>("windows");   // from, to, from, to, ...
        QTest::newRow("a card in view and one below it taken, then free again")
            << QList<double>{12.0, 13.0, 10.0, 11.0, 12.0, 13.0};
        QTest::newRow("the hall from a listing of another venue") << QList<double>{10.0, 11.0};
    }
    void cardsOutOfViewShowWhenScrolled()
    {
        QFETCH(QList<double>, windows);
        const ScrollPause previous = SetScrollPause([] {});
        frm_Availability &v = View();
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        // The viewport as the screen shows it, once painted, and as its
        // cards are now.
        const auto onScreen = [&v] {
            // What waits to be painted, and no more.
            QCoreApplication::processEvents();
            const QRect place(v.pic_List->mapTo(v.window(), QPoint(0, 0)), v.pic_List->size());
            return v.screen()->grabWindow(v.window()->winId()).toImage().copy(place).convertToFormat(
                QImage::Format_RGB32);
        };
        // The viewport with the canvas drawn anew from the cards' controls.
        const auto drawn = [&v] {
            QImage image = v.pic_List->grab().toImage().convertToFormat(QImage::Format_RGB32);
            QPainter p(&image);
            p.drawImage(v.pic_Scroller->pos(), v.pic_Scroller->Surface());
            return image;
        };
        const auto same = [&](const char *step) {
            const QImage screen = onScreen();
            if (screen == drawn())
                return true;
            screen.save(QStringLiteral(VLT_ARTIFACTS_DIR "/availability-scrolled-screen.png"));
            drawn().save(QStringLiteral(VLT_ARTIFACTS_DIR "/availability-scrolled-drawn.png"));
            qWarning("%s: the screen differs from the cards", step);
            return false;
        };
        List(1, 10.0, 11.0, true, QString(), true);
        QVERIFY(same("venue 1"));
        for (qsizetype i = 0; i + 1 < windows.size(); i += 2) {
            List(4, windows[i], windows[i + 1], true);
            QVERIFY(same("listing"));
        }
        v.btn_MoveBottom_Click();
        QVERIFY(same("scrolled to the bottom"));
        v.btn_MoveTop_Click();
        QVERIFY(same("scrolled back to the top"));
        SetScrollPause(previous);
    }

    // The venue's objects as a listing shows them follow every change of
    // them between two listings, by this workstation or by any other.
    void objectsFollowChanges_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("undo");
        QTest::addColumn<QString>("first");   // the first card: name and count
        QTest::addColumn<QString>("last");
        const QString rename = QStringLiteral("UPDATE tbl_VenueObjects SET ObjectText='Platz 1a' WHERE VenueObjectID=101");
        const QString back = QStringLiteral("UPDATE tbl_VenueObjects SET ObjectText='Platz 1' WHERE VenueObjectID=101");
        const QString plain = QStringLiteral("Platz 1 (2 Personen)"), last = QStringLiteral("Platz 12 (2 Personen)");
        QTest::newRow("nothing") << "here" << QString() << QString() << plain << last;
        QTest::newRow("renamed here") << "here" << rename << back << "Platz 1a (2 Personen)" << last;
        QTest::newRow("renamed at another workstation") << "connection" << rename << back << "Platz 1a (2 Personen)"
                                                         << last;
        QTest::newRow("renamed by another program") << "program" << rename << back << "Platz 1a (2 Personen)" << last;
        QTest::newRow("count at another workstation")
            << "connection" << "UPDATE tbl_VenueObjects SET Persons=7 WHERE VenueObjectID=101"
            << "UPDATE tbl_VenueObjects SET Persons=2 WHERE VenueObjectID=101" << "Platz 1 (7 Personen)" << last;
        QTest::newRow("added by another program")
            << "program"
            << "INSERT INTO tbl_VenueObjects (VenueObjectID, VenueFX, ObjectText, ObjectTypeFX, Persons, Sort) "
               "VALUES (113, 3, 'Platz 13', 1, 1, 130)"
            << "DELETE FROM tbl_VenueObjects WHERE VenueObjectID=113" << plain << "Platz 13 (1 Person)";
        QTest::newRow("reordered by another program")
            << "program" << "UPDATE tbl_VenueObjects SET Sort=5 WHERE VenueObjectID=112"
            << "UPDATE tbl_VenueObjects SET Sort=120 WHERE VenueObjectID=112" << "Platz 12 (2 Personen)"
            << "Platz 11 (2 Personen)";
        QTest::newRow("moved to another venue here") << "here"
                                                     << "UPDATE tbl_VenueObjects SET VenueFX=2 WHERE VenueObjectID=112"
                                                     << "UPDATE tbl_VenueObjects SET VenueFX=3 WHERE VenueObjectID=112"
                                                     << plain << "Platz 11 (2 Personen)";
    }

    void objectsFollowChanges()
    {
        QFETCH(QString, who);
        QFETCH(QString, change);
        QFETCH(QString, undo);
        QFETCH(QString, first);
        QFETCH(QString, last);
        const auto card = [](const QString &name) {
            const int c = CardOf(name);
            return c == 0 ? QString() : name + QLatin1Char(' ') + View().lbl_Persons[std::size_t(c)]->Caption();
        };
        const auto run = [&who, this](const QString &sql) {
            if (sql.isEmpty())
                return;
            if (who == QLatin1String("here"))
                Exec(sql);
            else if (who == QLatin1String("connection"))
                db::Connection::Open(m_path)->Execute(sql);
            else
                QCOMPARE(QProcess::execute(QStringLiteral("sqlite3"), {m_path, sql}), 0);
        };
        // All twelve places are free from 12:00.
        List(3, 12.0, 13.0, true, QString(), true);
        QCOMPARE(ShownCards().size(), 12);
        run(change);
        List(3, 12.5, 13.5, true);
        const QStringList shown = ShownCards();
        run(undo);
        QVERIFY(!shown.isEmpty());
        QCOMPARE(card(shown.first()), first);
        QCOMPARE(card(shown.last()), last);
        // And back as it was, on the next listing.
        List(3, 12.0, 13.0, true);
        QCOMPARE(ShownCards().size(), 12);
        QCOMPARE(card(ShownCards().first()), QStringLiteral("Platz 1 (2 Personen)"));
    }

    // Each card paints its own name and count, also after other listings gave
    // its card other objects: equal texts paint alike, other texts otherwise.
    void cardsPaintTheirOwnTexts()
    {
        frm_Availability &v = View();
        for (int venue : {3, 1, 3, 0}) {
            List(venue, 12.0, 13.0, true, QString(), true);
            // The canvas as it paints itself, the part out of sight included.
            const QImage canvas = v.pic_Scroller->grab().toImage();
            QList<std::pair<QString, QImage>> painted;
            for (std::size_t i = 1; i < v.pic_Object.size(); ++i)
                if (!v.pic_Object[i]->isHidden())
                    for (forms::Label *label : {v.lbl_Object[i], v.lbl_Persons[i]})
                        painted.append({label->Caption(),
                                        canvas.copy(QRect(v.pic_Object[i]->pos() + label->pos(), label->size()))});
            QVERIFY(painted.size() >= 8);
            for (qsizetype a = 0; a < painted.size(); ++a)
                for (qsizetype b = a + 1; b < painted.size(); ++b)
                    QVERIFY2((painted[a].first == painted[b].first) == (painted[a].second == painted[b].second),
                             qPrintable(painted[a].first + QStringLiteral(" / ") + painted[b].first));
        }
    }

    void removeHall()
    {
        Exec(QStringLiteral("DELETE FROM tbl_ResvObjects WHERE ReservationFX IN (20, 21)"));
        Exec(QStringLiteral("DELETE FROM tbl_Reservations WHERE ReservationID IN (20, 21)"));
        Exec(QStringLiteral("DELETE FROM tbl_VenueObjects WHERE VenueFX=4"));
        Exec(QStringLiteral("DELETE FROM tbl_Venues WHERE VenueID=4"));
    }
};

QTEST_MAIN(TestAvailability)
#include "test_availability.moc"
