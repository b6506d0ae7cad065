// The venue editor on a schema database with three venues (the third
// inactive) and four objects: showing a venue and its objects; adding,
// renaming, (de)activating and deleting venues with the renumbering of Sort;
// a blank name, also by Enter; adding, editing and deleting objects and the
// persons check in German and English number notation; reordering both lists
// by drag and drop and the drops that are refused; the current venue that the
// close, a delete, a deactivation and the first-run unload hand to the pages.

#include "editorfixture.h"

#include "controls/list/kvcombo.h"
#include "controls/list/kvlist.h"
#include "controls/list/mouseinput.h"
#include "core/lib/conversions.h"
#include "editors/editorvenues.h"
#include "platform/base/vlocale.h"
#include "platform/codes/inputcodes.h"
#include "platform/forms/checkbox.h"
#include "platform/forms/label.h"
#include "platform/forms/pushbutton.h"
#include "platform/forms/textbox.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>

using namespace vlt;

namespace {

// Venue 3 is inactive; Sort is stored out of key order for venues 1 and 2 so
// that an order by key would show.
const char *const kVenues =
    "INSERT INTO tbl_Venues (VenueID, VenueText, Active, Sort, Created, MutDate, MutUser) VALUES "
    "(1, 'Saal', 1, 20, 45000, 45100, 'Ben'), "
    "(2, 'Terrasse', 1, 10, 45001, 45101, 'Ben'), "
    "(3, 'Keller', 0, 30, 45002, 45102, 'Ben')";
const char *const kObjects =
    "INSERT INTO tbl_VenueObjects (VenueObjectID, VenueFX, ObjectText, ObjectTypeFX, Persons, Sort) VALUES "
    "(11, 1, 'Tisch 1', 1, 4, 10), (12, 1, 'Tisch 2', 1, 2, 20), (13, 1, 'Bühne', 2, 20, 30), "
    "(21, 2, 'Lounge', 3, 8, 10)";

// The keys of a table in their display order, as "2,1,3".
QString Order(const QString &sql)
{
    QStringList keys;
    auto rs = G().DbConnection->OpenRecordset(sql);
    for (; !rs->EOF_(); rs->MoveNext())
        keys << rs->Field(QStringLiteral("k")).toText();
    return keys.join(QLatin1Char(','));
}

QString VenueOrder()
{
    return Order(QStringLiteral("SELECT VenueID AS k FROM tbl_Venues ORDER BY Sort"));
}

QString VenueSorts()
{
    return Order(QStringLiteral("SELECT Sort AS k FROM tbl_Venues ORDER BY Sort"));
}

QString ObjectOrder(int venueID)
{
    return Order(QStringLiteral("SELECT VenueObjectID AS k FROM tbl_VenueObjects WHERE VenueFX=%1 ORDER BY Sort")
                     .arg(venueID));
}

// The keys a list shows, top to bottom.
QString ListOrder(kv_List *list)
{
    QStringList keys;
    for (int pos = 1; pos <= list->RecordCount(); ++pos)
        keys << QString::number(list->GetIDFromPos(pos));
    return keys.join(QLatin1Char(','));
}

// Which of a level's buttons are offered, as "add save delete" flags.
QString Buttons(const QWidget &f, const forms::PushButton *add, const forms::PushButton *save,
                const forms::PushButton *del)
{
    return QStringLiteral("%1%2%3")
        .arg(add->isVisibleTo(&f) ? QLatin1Char('A') : QLatin1Char('-'))
        .arg(save->isVisibleTo(&f) ? QLatin1Char('S') : QLatin1Char('-'))
        .arg(del->isVisibleTo(&f) ? QLatin1Char('D') : QLatin1Char('-'));
}

QString VenueButtons(const frm_EditorVenues &f)
{
    return Buttons(f, f.btn_AddVenue, f.btn_SaveVenue, f.btn_DeleteVenue);
}

QString ObjectButtons(const frm_EditorVenues &f)
{
    return Buttons(f, f.btn_AddObject, f.btn_SaveObject, f.btn_DeleteObject);
}

// The y of the middle of a row (1 = top) under the header; rows of 20 pixels.
int RowY(int row)
{
    return kv_List::HeaderHeight + (row - 1) * 20 + 10;
}

// Drags row `row` of source (a click selects it, a press and a move of 3
// pixels start the drag) and drops it on target at dy pixels from the middle
// of targetRow. Returns the effect the drop reported.
int DragAndDrop(kv_List *source, int row, kv_List *target, int targetRow, int dy)
{
    int effect = -1;
    kv_List::SetDragRunner([&](kv_List &, QMimeData *data, int) {
        const QPoint at(50, RowY(targetRow) + dy);
        QDragEnterEvent enter(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        QDragMoveEvent move(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &move);
        QDropEvent drop(QPointF(at), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        effect = drop.isAccepted() && drop.dropAction() == Qt::MoveAction ? 2 : 0;
        return effect;
    });
    testing::Click(source, QPointF(50, RowY(row)));
    testing::Press(source, QPointF(50, RowY(row)));
    testing::Move(source, QPointF(53, RowY(row)), Qt::LeftButton);
    testing::Release(source, QPointF(53, RowY(row)));
    kv_List::SetDragRunner({});
    return effect;
}

void PressKey(QWidget *target, Qt::Key key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

struct HandOver
{
    int venueID;
    QString text;
};

} // namespace

class TestEditorVenues : public QObject
{
    Q_OBJECT

    std::unique_ptr<editors::Database> m_db;
    std::unique_ptr<editors::Dialogs> m_dialogs;
    QList<HandOver> m_handed;

    frm_EditorVenues &Open()
    {
        frm_EditorVenues &f = forms::Get<frm_EditorVenues>();
        f.ShowModeless();
        return f;
    }

    // Answers the delete question with yes or no and clicks delete.
    void Delete(forms::PushButton *button, bool yes)
    {
        m_dialogs->Queue(yes ? DialogAnswer::OK : DialogAnswer::Cancel);
        button->PerformClick();
    }

    // Puts the cursor of a list on the row with that key, selected.
    static void Select(kv_List *list, int id)
    {
        list->SelectedRows.Clear();
        list->SelectedRows.Add(Variant(id), true);
        list->SetCursorID(Variant(id));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(editors::SetUpProgram());
        VLocale::Pin(QStringLiteral("de_DE"));
    }

    void init()
    {
        m_db = std::make_unique<editors::Database>();
        QVERIFY(m_db->IsOpen());
        fixture::Exec(QString::fromUtf8(kVenues));
        fixture::Exec(QString::fromUtf8(kObjects));
        m_dialogs = std::make_unique<editors::Dialogs>();
        G().HideWizard = true;
        G().CurrentVenueID = 0;
        G().CurrentVenueText.clear();
        m_handed.clear();
        SetVenueHandOver([this](int id, const QString &text) { m_handed.append({id, text}); });
    }

    void cleanup()
    {
        kv_List::SetDragRunner({});
        SetVenueHandOver({});
        forms::Unload<frm_EditorVenues>();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_dialogs.reset();
        m_db.reset();
        VLocale::Pin(QStringLiteral("de_DE"));
    }

    void opensWithoutVenue()
    {
        frm_EditorVenues &f = Open();
        QCOMPARE(f.EditVenueID(), 0);
        QCOMPARE(f.tbx_VenueText->Text(), QString());
        QCOMPARE(f.chk_Active->Value(), 1);
        QVERIFY(!f.cont_Tables->isVisibleTo(&f));
        QCOMPARE(VenueButtons(f), QStringLiteral("A--"));
        QVERIFY(f.btn_Cancel->isVisibleTo(&f));
        QVERIFY(!f.btn_OK->isVisibleTo(&f));
        QVERIFY(f.btn_MoveTop->isVisibleTo(&f));
        // Every venue, inactive ones too, in the order of Sort.
        QCOMPARE(ListOrder(f.kvl_Venues), QStringLiteral("2,1,3"));
        QCOMPARE(f.kvl_Venues->Columns.Item(1)->ColumnText(), GetText(139));
        QCOMPARE(f.kvl_Venues->Columns.Item(2)->ColumnText(), GetText(140));
        QCOMPARE(f.lbl_Title->Caption(), QStringLiteral("RÄUME UND OBJEKTE"));
        QCOMPARE(f.btn_SaveVenue->geometry(), f.btn_AddVenue->geometry());
        QCOMPARE(f.btn_SaveObject->geometry(), f.btn_AddObject->geometry());
    }

    // Every line of the form in both language files finds its control.
    void translatesFromBothLanguages_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("active");
        QTest::newRow("German") << "Deutsch" << "RÄUME UND OBJEKTE" << "Aktiv (in der Raumauswahl angeboten)";
        QTest::newRow("English") << "English" << "VENUES AND OBJECTS" << "Active (offered in the venue picker)";
    }

    void translatesFromBothLanguages()
    {
        QFETCH(QString, file);
        QFETCH(QString, title);
        QFETCH(QString, active);
        const QString path = QStringLiteral(VLT_SOURCE_DIR "/language/%1.language").arg(file);
        G().LanguageFilePath = path;
        LoadLanguageLines(path);
        frm_EditorVenues &f = Open();
        G().LanguageFilePath.clear();
        LoadLanguageLines(QStringLiteral(VLT_SOURCE_DIR "/language/Deutsch.language"));
        QVERIFY2(m_dialogs->Asked().isEmpty(), qPrintable(m_dialogs->Asked().value(0).message));
        QCOMPARE(f.lbl_Title->Caption(), title);
        QCOMPARE(f.chk_Active->Caption(), active);
        QVERIFY(!f.btn_AddObject->Caption().isEmpty());
    }

    // A venue on show lists its objects in their order under text 141 with
    // its name; an inactive one shows the box unticked; a key without a row
    // shows the empty new venue.
    void showsVenue_data()
    {
        QTest::addColumn<int>("venueID");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("active");
        QTest::addColumn<bool>("objectArea");
        QTest::addColumn<QString>("objects");
        QTest::addColumn<QString>("buttons");

        QTest::newRow("active venue") << 1 << "Saal" << 1 << true << "11,12,13" << "A-D";
        QTest::newRow("the other venue") << 2 << "Terrasse" << 1 << true << "21" << "A-D";
        QTest::newRow("inactive, without objects") << 3 << "Keller" << 0 << true << "" << "A-D";
        QTest::newRow("key without a row") << 99 << "" << 1 << false << "" << "A--";
    }

    void showsVenue()
    {
        QFETCH(int, venueID);
        QFETCH(QString, name);
        QFETCH(int, active);
        QFETCH(bool, objectArea);
        QFETCH(QString, objects);
        QFETCH(QString, buttons);
        frm_EditorVenues &f = Open();
        f.ShowVenueID(venueID);
        QCOMPARE(f.EditVenueID(), venueID);
        QCOMPARE(f.tbx_VenueText->Text(), name);
        QCOMPARE(f.chk_Active->Value(), active);
        QCOMPARE(f.cont_Tables->isVisibleTo(&f), objectArea);
        QCOMPARE(VenueButtons(f), buttons);
        QVERIFY(f.tbx_VenueText->SelectOnFocus());
        if (!objectArea)
            return;
        QCOMPARE(ListOrder(f.kvl_Objects), objects);
        QCOMPARE(f.kvl_Objects->Columns.Item(1)->ColumnText(), GetText(141, name));
        QCOMPARE(f.kvl_Objects->Columns.Item(2)->ColumnText(), GetText(120));
        QCOMPARE(f.kvl_Objects->Columns.Item(3)->ColumnText(), GetText(117));
        // The object fields wait for a new object.
        QCOMPARE(f.EditObjectID(), 0);
        QCOMPARE(f.tbx_ObjectText->Text(), QString());
        QCOMPARE(f.tbx_Persons->Text(), QStringLiteral("1"));
        QCOMPARE(int(ToLong(f.drp_Type->ID())), 1);
        QCOMPARE(ObjectButtons(f), QStringLiteral("A--"));
        QCOMPARE(f.lbl_MutUser->Caption(), GetText(87) + QStringLiteral(" Ben"));
    }

    void clickInListShowsVenueAndObject()
    {
        frm_EditorVenues &f = Open();
        testing::Click(f.kvl_Venues, QPointF(50, RowY(2)));
        QCOMPARE(f.EditVenueID(), 1);
        testing::Click(f.kvl_Objects, QPointF(50, RowY(3)));
        QCOMPARE(f.EditObjectID(), 13);
        QCOMPARE(f.tbx_ObjectText->Text(), QStringLiteral("Bühne"));
        QCOMPARE(f.tbx_Persons->Text(), QStringLiteral("20"));
        QCOMPARE(int(ToLong(f.drp_Type->ID())), 2);
        QCOMPARE(ObjectButtons(f), QStringLiteral("A-D"));
        // The next venue's objects, with the object fields empty again.
        emit f.btn_MoveTop->DblClick();
        QCOMPARE(f.EditVenueID(), 2);
        QCOMPARE(ListOrder(f.kvl_Objects), QStringLiteral("21"));
        QCOMPARE(f.EditObjectID(), 0);
    }

    void f5ReadsBothListsAnew()
    {
        frm_EditorVenues &f = Open();
        f.ShowVenueID(2);
        fixture::Exec(QStringLiteral("INSERT INTO tbl_Venues (VenueID, VenueText, Active, Sort) VALUES (8, 'Extern', 1, 40)"));
        fixture::Exec(QStringLiteral("INSERT INTO tbl_VenueObjects (VenueObjectID, VenueFX, ObjectText, Persons, Sort) "
                                     "VALUES (30, 2, 'Neu', 2, 20)"));
        QCOMPARE(ListOrder(f.kvl_Venues), QStringLiteral("2,1,3"));
        f.kvl_Venues->SendKey(KeyF5, 0);
        f.kvl_Objects->SendKey(KeyF5, 0);
        QCOMPARE(ListOrder(f.kvl_Venues), QStringLiteral("2,1,3,8"));
        QCOMPARE(ListOrder(f.kvl_Objects), QStringLiteral("21,30"));
    }

    // Each save writes the row in the program's way and renumbers all venues
    // 10, 20, 30 ...; a new venue comes first. The form then shows no venue.
    void savesVenue_data()
    {
        QTest::addColumn<int>("show");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("tick");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("active");
        QTest::addColumn<QString>("order");

        QTest::newRow("add goes last") << 0 << "Wintergarten" << true << 4 << 1 << "2,1,3,4";
        QTest::newRow("add inactive goes last") << 0 << "Lager" << false << 4 << 0 << "2,1,3,4";
        QTest::newRow("rename") << 1 << "Großer Saal" << true << 1 << 1 << "2,1,3";
        QTest::newRow("deactivate") << 2 << "Terrasse" << false << 2 << 0 << "2,1,3";
        QTest::newRow("activate") << 3 << "Keller" << true << 3 << 1 << "2,1,3";
    }

    void savesVenue()
    {
        QFETCH(int, show);
        QFETCH(QString, name);
        QFETCH(bool, tick);
        QFETCH(int, key);
        QFETCH(int, active);
        QFETCH(QString, order);
        frm_EditorVenues &f = Open();
        f.ShowVenueID(show);
        f.tbx_VenueText->SetText(name);
        f.chk_Active->SetValue(tick ? 1 : 0);
        QCOMPARE(VenueButtons(f), show ? QStringLiteral("-SD") : QStringLiteral("-S-"));
        f.btn_SaveVenue->PerformClick();

        QVERIFY(m_dialogs->Asked().isEmpty());
        const QString row = QStringLiteral("SELECT * FROM tbl_Venues WHERE VenueID=%1").arg(key);
        QCOMPARE(editors::Value(row, QStringLiteral("VenueText")).toText(), name);
        QCOMPARE(int(ToLong(editors::Value(row, QStringLiteral("Active")))) != 0, active != 0);
        QCOMPARE(editors::Value(row, QStringLiteral("MutDate")).toDate(), Today());
        QCOMPARE(editors::Value(row, QStringLiteral("MutUser")).toText(), editors::kUser);
        QCOMPARE(editors::Value(row, QStringLiteral("Created")).toDate(), show ? 45000.0 + show - 1 : Today());
        QCOMPARE(VenueOrder(), order);
        QCOMPARE(VenueSorts(), show ? QStringLiteral("10,20,30") : QStringLiteral("10,20,30,40"));
        QCOMPARE(ListOrder(f.kvl_Venues), order);
        QCOMPARE(f.EditVenueID(), 0);
        QCOMPARE(f.tbx_VenueText->Text(), QString());
        QVERIFY(!f.cont_Tables->isVisibleTo(&f));
        QCOMPARE(VenueButtons(f), QStringLiteral("A--"));
        // The objects stay with their venue.
        QCOMPARE(ObjectOrder(1), QStringLiteral("11,12,13"));
    }

    // Enter saves like the button, also while the button is hidden; a name
    // that is blank after trimming is never saved.
    void enterInNameBox_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("venues");
        QTest::newRow("a name") << "Galerie" << 4;
        QTest::newRow("empty") << "" << 3;
        QTest::newRow("blanks") << "   " << 3;
    }

    void enterInNameBox()
    {
        QFETCH(QString, name);
        QFETCH(int, venues);
        frm_EditorVenues &f = Open();
        f.tbx_VenueText->SetText(name);
        PressKey(f.tbx_VenueText->Editor(), Qt::Key_Return);
        // A second Enter on the empty new venue adds nothing more.
        PressKey(f.tbx_VenueText->Editor(), Qt::Key_Return);
        QCOMPARE(editors::Count(QStringLiteral("SELECT Count(*) AS n FROM tbl_Venues")), venues);
        QVERIFY(m_dialogs->Asked().isEmpty());
    }

    void enterSavesUnchangedVenue()
    {
        frm_EditorVenues &f = Open();
        f.ShowVenueID(3);
        QVERIFY(!f.btn_SaveVenue->isVisibleTo(&f));
        PressKey(f.tbx_VenueText->Editor(), Qt::Key_Return);
        QCOMPARE(editors::Value(QStringLiteral("SELECT MutDate FROM tbl_Venues WHERE VenueID=3"),
                                QStringLiteral("MutDate"))
                     .toDate(),
                 Today());
        QCOMPARE(f.EditVenueID(), 0);
    }

    // A save the database refuses is rolled back, renumbering included, and
    // reported under text 30; the input stays.
    void failedVenueSaveIsReported()
    {
        QVERIFY(m_db->Run("CREATE TRIGGER refuse BEFORE UPDATE OF VenueText ON tbl_Venues "
                          "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END;"));
        frm_EditorVenues &f = Open();
        f.ShowVenueID(1);
        f.tbx_VenueText->SetText(QStringLiteral("Neu"));
        f.btn_SaveVenue->PerformClick();
        QCOMPARE(m_dialogs->Asked().size(), 1);
        QCOMPARE(m_dialogs->Asked()[0].dialogType, 1);
        QCOMPARE(m_dialogs->Asked()[0].title, GetText(30).toUpper());
        QVERIFY2(m_dialogs->Asked()[0].message.contains(QStringLiteral("the disk is full")),
                 qPrintable(m_dialogs->Asked()[0].message));
        QCOMPARE(f.EditVenueID(), 1);
        QCOMPARE(f.tbx_VenueText->Text(), QStringLiteral("Neu"));
        QCOMPARE(VenueSorts(), QStringLiteral("10,20,30"));
        QCOMPARE(editors::Value(QStringLiteral("SELECT VenueText FROM tbl_Venues WHERE VenueID=1"),
                                QStringLiteral("VenueText"))
                     .toText(),
                 QStringLiteral("Saal"));
    }

    // A venue goes with its objects, after the question over the main window;
    // the other venues' objects stay.
    void deletesVenueWithItsObjects_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<int>("venues");
        QTest::addColumn<int>("objects");
        QTest::newRow("yes") << true << 2 << 1;
        QTest::newRow("no") << false << 3 << 4;
    }

    void deletesVenueWithItsObjects()
    {
        QFETCH(bool, yes);
        QFETCH(int, venues);
        QFETCH(int, objects);
        QWidget main;
        forms::SetMainWindow(&main);
        frm_EditorVenues &f = Open();
        testing::Click(f.kvl_Venues, QPointF(50, RowY(2)));   // Saal
        Delete(f.btn_DeleteVenue, yes);
        forms::SetMainWindow(nullptr);

        QCOMPARE(m_dialogs->Asked().size(), 1);
        QCOMPARE(m_dialogs->Asked()[0].dialogType, 2);
        QCOMPARE(m_dialogs->Asked()[0].title, GetText(94, QStringLiteral("Saal")).toUpper());
        QCOMPARE(m_dialogs->Asked()[0].message, GetText(135, QStringLiteral("Saal")));
        QCOMPARE(m_dialogs->shown[0].owner, &main);
        QCOMPARE(editors::Count(QStringLiteral("SELECT Count(*) AS n FROM tbl_Venues")), venues);
        QCOMPARE(editors::Count(QStringLiteral("SELECT Count(*) AS n FROM tbl_VenueObjects")), objects);
        QCOMPARE(ObjectOrder(2), QStringLiteral("21"));
        QCOMPARE(f.kvl_Venues->RecordCount(), venues);
        QCOMPARE(f.EditVenueID(), yes ? 0 : 1);
        QCOMPARE(f.cont_Tables->isVisibleTo(&f), !yes);
    }

    // When the venue row can't go, its objects stay too, and the user is told.
    void failedVenueDeleteKeepsObjects()
    {
        QVERIFY(m_db->Run("CREATE TRIGGER refuse BEFORE DELETE ON tbl_Venues "
                          "BEGIN SELECT RAISE(ABORT, 'locked'); END;"));
        frm_EditorVenues &f = Open();
        Select(f.kvl_Venues, 1);
        Delete(f.btn_DeleteVenue, true);
        QCOMPARE(m_dialogs->Asked().size(), 2);
        QCOMPARE(m_dialogs->Asked()[1].title, GetText(30).toUpper());
        QVERIFY(m_dialogs->Asked()[1].message.contains(QStringLiteral("locked")));
        QCOMPARE(editors::Count(QStringLiteral("SELECT Count(*) AS n FROM tbl_VenueObjects WHERE VenueFX=1")), 3);
        QCOMPARE(editors::Count(QStringLiteral("SELECT Count(*) AS n FROM tbl_Venues")), 3);
    }

    void deleteWithoutCursorRowAsksNothing()
    {
        frm_EditorVenues &f = Open();
        f.DeleteVenue();
        f.kvl_Venues->SelectedRows.Add(Variant(2), true);   // selected, no cursor row
        f.DeleteVenue();
        f.kvl_Venues->SendKey(KeyDelete, 0);
        QVERIFY(m_dialogs->Asked().isEmpty());
        QCOMPARE(editors::Count(QStringLiteral("SELECT Count(*) AS n FROM tbl_Venues")), 3);
    }

    // A new object gets the next key and comes first; a shown one keeps its
    // key and place; both end as the selected cursor row with the fields
    // emptied for the next object.
    void savesObject_data()
    {
        QTest::addColumn<int>("show");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("persons");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("storedPersons");
        QTest::addColumn<QString>("order");

        QTest::newRow("add goes last") << 0 << "Tisch 3" << "6" << 22 << 6 << "11,12,13,22";
        QTest::newRow("edit") << 12 << "Fenstertisch" << "3" << 12 << 3 << "11,12,13";
        QTest::newRow("fraction rounds to even") << 12 << "Tisch 2" << "2,5" << 12 << 2 << "11,12,13";
        QTest::newRow("fraction rounds up") << 0 << "Ecke" << "3,5" << 22 << 4 << "11,12,13,22";
    }

    void savesObject()
    {
        QFETCH(int, show);
        QFETCH(QString, name);
        QFETCH(QString, persons);
        QFETCH(int, key);
        QFETCH(int, storedPersons);
        QFETCH(QString, order);
        frm_EditorVenues &f = Open();
        f.ShowVenueID(1);
        f.ShowVenueObjectID(show);
        f.tbx_ObjectText->SetText(name);
        f.tbx_Persons->SetText(persons);
        f.drp_Type->SetID(Variant(3));
        QCOMPARE(ObjectButtons(f), show ? QStringLiteral("-SD") : QStringLiteral("-S-"));
        f.btn_SaveObject->PerformClick();

        QVERIFY(m_dialogs->Asked().isEmpty());
        const QString row = QStringLiteral("SELECT * FROM tbl_VenueObjects WHERE VenueObjectID=%1").arg(key);
        QCOMPARE(editors::Value(row, QStringLiteral("ObjectText")).toText(), name);
        QCOMPARE(int(editors::Value(row, QStringLiteral("Persons")).toInteger()), storedPersons);
        QCOMPARE(int(editors::Value(row, QStringLiteral("ObjectTypeFX")).toInteger()), 3);
        QCOMPARE(int(editors::Value(row, QStringLiteral("VenueFX")).toInteger()), 1);
        QCOMPARE(editors::Value(row, QStringLiteral("MutUser")).toText(), editors::kUser);
        QCOMPARE(ObjectOrder(1), order);
        QCOMPARE(Order(QStringLiteral("SELECT Sort AS k FROM tbl_VenueObjects WHERE VenueFX=1 ORDER BY Sort")),
                 show ? QStringLiteral("10,20,30") : QStringLiteral("10,20,30,40"));
        QCOMPARE(ObjectOrder(2), QStringLiteral("21"));
        QCOMPARE(ListOrder(f.kvl_Objects), order);
        QCOMPARE(int(ToLong(f.kvl_Objects->CursorID())), key);
        QVERIFY(f.kvl_Objects->IsIDSelected(Variant(key)));
        QCOMPARE(f.EditObjectID(), 0);
        QCOMPARE(f.tbx_ObjectText->Text(), QString());
        QCOMPARE(f.tbx_Persons->Text(), QStringLiteral("1"));
        QCOMPARE(ObjectButtons(f), QStringLiteral("A--"));
    }

    // The save is offered only for a name and a whole number of persons of
    // at least 1, read in the locale's notation.
    void objectInputCheck_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("persons");
        QTest::addColumn<bool>("offered");

        QTest::newRow("de: whole number") << "de_DE" << "Tisch" << "4" << true;
        QTest::newRow("de: decimal comma") << "de_DE" << "Tisch" << "1,5" << true;
        QTest::newRow("de: rounds to 0") << "de_DE" << "Tisch" << "0,4" << false;
        QTest::newRow("de: zero") << "de_DE" << "Tisch" << "0" << false;
        QTest::newRow("de: negative") << "de_DE" << "Tisch" << "-3" << false;
        QTest::newRow("de: letters") << "de_DE" << "Tisch" << "vier" << false;
        QTest::newRow("de: empty") << "de_DE" << "Tisch" << "" << false;
        QTest::newRow("de: past 32 bits") << "de_DE" << "Tisch" << "9999999999" << false;
        QTest::newRow("de: blank name") << "de_DE" << "   " << "4" << false;
        QTest::newRow("en: whole number") << "en_US" << "Table" << "12" << true;
        QTest::newRow("en: decimal point") << "en_US" << "Table" << "1.5" << true;
        QTest::newRow("en: rounds to 0") << "en_US" << "Table" << "0.4" << false;
        QTest::newRow("en: letters") << "en_US" << "Table" << "four" << false;
    }

    void objectInputCheck()
    {
        QFETCH(QString, locale);
        QFETCH(QString, name);
        QFETCH(QString, persons);
        QFETCH(bool, offered);
        VLocale::Pin(locale);
        frm_EditorVenues &f = Open();
        f.ShowVenueID(2);
        f.tbx_ObjectText->SetText(name);
        f.tbx_Persons->SetText(persons);
        // Invalid input greys the save out; the form keeps its button.
        QCOMPARE(ObjectButtons(f), QStringLiteral("-S-"));
        QCOMPARE(f.btn_SaveObject->isEnabled(), offered);
        // A save that reaches the greyed-out button saves nothing.
        f.SaveObject();
        QCOMPARE(editors::Count(QStringLiteral("SELECT Count(*) AS n FROM tbl_VenueObjects WHERE VenueFX=2")),
                 offered ? 2 : 1);
    }

    // A blank venue name greys the save out in the new button's place: the
    // form keeps a button there, and a new valid name enables it again.
    void blankVenueNameKeepsTheButton()
    {
        frm_EditorVenues &f = Open();
        f.ShowVenueID(1);
        f.tbx_VenueText->SetText(QStringLiteral("  "));
        QCOMPARE(VenueButtons(f), QStringLiteral("-SD"));
        QVERIFY(!f.btn_SaveVenue->isEnabled());
        f.tbx_VenueText->SetText(QStringLiteral("Saal"));
        QVERIFY(f.btn_SaveVenue->isEnabled());
    }

    void deletesObject()
    {
        frm_EditorVenues &f = Open();
        f.ShowVenueID(1);
        testing::Click(f.kvl_Objects, QPointF(50, RowY(2)));   // Tisch 2
        QCOMPARE(f.EditObjectID(), 12);
        Delete(f.btn_DeleteObject, true);
        QCOMPARE(m_dialogs->Asked()[0].message, GetText(135, QStringLiteral("Tisch 2")));
        QCOMPARE(ObjectOrder(1), QStringLiteral("11,13"));
        QCOMPARE(ListOrder(f.kvl_Objects), QStringLiteral("11,13"));
        QCOMPARE(f.EditObjectID(), 0);
        QCOMPARE(ObjectButtons(f), QStringLiteral("A--"));
        // The Delete key of the list asks too.
        Select(f.kvl_Objects, 13);
        m_dialogs->Queue(DialogAnswer::Cancel);
        f.kvl_Objects->SendKey(KeyDelete, 0);
        QCOMPARE(m_dialogs->Asked().size(), 2);
        QCOMPARE(ObjectOrder(1), QStringLiteral("11,13"));
    }

    // A row dropped in the upper half of another goes before it, in the
    // lower half after it; onto itself nothing changes. Sort is 10, 20, 30
    // again afterwards.
    void reordersByDragAndDrop_data()
    {
        QTest::addColumn<bool>("objects");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("targetRow");
        QTest::addColumn<int>("dy");
        QTest::addColumn<QString>("order");

        // Venues shown 2 (Terrasse), 1 (Saal), 3 (Keller).
        QTest::newRow("venue: first after the last") << false << 1 << 3 << 5 << "1,3,2";
        QTest::newRow("venue: first before the last") << false << 1 << 3 << -5 << "1,2,3";
        QTest::newRow("venue: last before the first") << false << 3 << 1 << -5 << "3,2,1";
        QTest::newRow("venue: onto itself") << false << 2 << 2 << 5 << "2,1,3";
        QTest::newRow("venue: below the rows, after the last") << false << 1 << 6 << 0 << "1,3,2";
        // Objects of Saal: 11, 12, 13.
        QTest::newRow("object: last before the first") << true << 3 << 1 << -5 << "13,11,12";
        QTest::newRow("object: first after the second") << true << 1 << 2 << 5 << "12,11,13";
    }

    void reordersByDragAndDrop()
    {
        QFETCH(bool, objects);
        QFETCH(int, row);
        QFETCH(int, targetRow);
        QFETCH(int, dy);
        QFETCH(QString, order);
        frm_EditorVenues &f = Open();
        kv_List *list = f.kvl_Venues;
        if (objects) {
            f.ShowVenueID(1);
            list = f.kvl_Objects;
        }
        QCOMPARE(DragAndDrop(list, row, list, targetRow, dy), 2);
        QVERIFY(m_dialogs->Asked().isEmpty());
        if (objects) {
            QCOMPARE(ObjectOrder(1), order);
            QCOMPARE(Order(QStringLiteral("SELECT Sort AS k FROM tbl_VenueObjects WHERE VenueFX=1 ORDER BY Sort")),
                     QStringLiteral("10,20,30"));
            QCOMPARE(ObjectOrder(2), QStringLiteral("21"));
        } else {
            QCOMPARE(VenueOrder(), order);
            QCOMPARE(VenueSorts(), QStringLiteral("10,20,30"));
        }
        QCOMPARE(ListOrder(list), order);
    }

    // Under user management a user who is no administrator changes nothing
    // here: no save, no delete (not even the question), no reorder; each
    // refusal says so.
    void onlyAnAdministratorChanges()
    {
        G().UseUserManagement = true;
        G().CurrentUserType = 2;
        QWidget main;
        forms::SetMainWindow(&main);
        frm_EditorVenues &f = Open();
        f.ShowVenueID(1);
        f.tbx_VenueText->SetText(QStringLiteral("Großer Saal"));
        f.btn_SaveVenue->PerformClick();
        f.ShowVenueObjectID(11);
        f.tbx_ObjectText->SetText(QStringLiteral("Tisch 99"));
        f.btn_SaveObject->PerformClick();
        testing::Click(f.kvl_Venues, QPointF(50, RowY(2)));
        f.btn_DeleteVenue->PerformClick();
        const int dropped = DragAndDrop(f.kvl_Venues, 1, f.kvl_Venues, 3, 5);
        forms::SetMainWindow(nullptr);
        G().UseUserManagement = false;
        G().CurrentUserType = 0;

        QCOMPARE(m_dialogs->Asked().size(), 4);
        for (const DialogRequest &asked : m_dialogs->Asked())
            QCOMPARE(asked.message, GetText(1576));
        QCOMPARE(editors::Value(QStringLiteral("SELECT * FROM tbl_Venues WHERE VenueID=1"), QStringLiteral("VenueText"))
                     .toText(),
                 QStringLiteral("Saal"));
        QCOMPARE(editors::Count(QStringLiteral("SELECT Count(*) AS n FROM tbl_VenueObjects WHERE ObjectText='Tisch 99'")),
                 0);
        QCOMPARE(editors::Count(QStringLiteral("SELECT Count(*) AS n FROM tbl_Venues")), 3);
        QVERIFY(dropped >= 0);
        QCOMPARE(VenueOrder(), QStringLiteral("2,1,3"));
    }

    // A row dragged into the other list, or from a list outside the editor,
    // is refused; so is a drop after a finished drag of the editor's own.
    void refusesForeignDrops_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::newRow("venue onto the object list") << "venues" << "objects";
        QTest::newRow("object onto the venue list") << "objects" << "venues";
        QTest::newRow("another list onto the venue list") << "other" << "venues";
        QTest::newRow("another list onto the object list") << "other" << "objects";
    }

    void refusesForeignDrops()
    {
        QFETCH(QString, source);
        QFETCH(QString, target);
        frm_EditorVenues &f = Open();
        f.ShowVenueID(1);
        kv_List *onto = target == QLatin1String("venues") ? f.kvl_Venues : f.kvl_Objects;
        kv_List *otherOwn = onto == f.kvl_Venues ? f.kvl_Objects : f.kvl_Venues;
        // An earlier drag in each list, the target's last: what it left must
        // not be dropped now.
        QCOMPARE(DragAndDrop(otherOwn, 1, otherOwn, 1, 5), 2);
        QCOMPARE(DragAndDrop(onto, 1, onto, 1, 5), 2);
        f.ShowVenueID(1);

        kv_List other;
        other.resize(320, 200);
        other.SetAutoRedraw(false);
        other.SetInitSQLOrder(QStringLiteral("VenueID DESC"));
        other.SetSQLSelect(QStringLiteral("SELECT * FROM tbl_Venues"));
        other.SetIDField(QStringLiteral("VenueID"));
        other.SetRowHeight(20);
        other.Columns.Add(QStringLiteral("VenueText"), QStringLiteral("Raum"), QStringLiteral("VenueText"), 0,
                          QString(), QString(), 280);
        other.SetOLEDragMode(1);
        other.SetAutoRedraw(true);
        other.Refresh();

        kv_List *from = source == QLatin1String("venues") ? f.kvl_Venues
                        : source == QLatin1String("objects") ? f.kvl_Objects
                                                              : &other;
        QCOMPARE(DragAndDrop(from, 1, onto, 1, -5), 0);
        QCOMPARE(VenueOrder(), QStringLiteral("2,1,3"));
        QCOMPARE(ObjectOrder(1), QStringLiteral("11,12,13"));
    }

    // With all venues current, the close button sets the caption: text 2
    // once no venue is active, text 1 again after one is activated.
    void closeWithAllVenuesCurrent()
    {
        frm_EditorVenues *f = &Open();
        for (int id : {2, 1}) {
            f->ShowVenueID(id);
            f->chk_Active->SetValue(0);
            f->btn_SaveVenue->PerformClick();
        }
        QVERIFY(m_handed.isEmpty());   // not the current venue
        f->btn_Cancel->PerformClick();
        QVERIFY(!forms::IsLoaded<frm_EditorVenues>());
        QCOMPARE(G().CurrentVenueID, 0);
        QCOMPARE(G().CurrentVenueText, GetText(2));
        QCOMPARE(m_handed.size(), 1);
        QCOMPARE(m_handed[0].venueID, 0);
        QCOMPARE(m_handed[0].text, GetText(2));

        f = &Open();
        f->ShowVenueID(3);
        f->chk_Active->SetValue(1);
        f->btn_SaveVenue->PerformClick();
        f->btn_Cancel->PerformClick();
        QCOMPARE(G().CurrentVenueText, GetText(1));
        QCOMPARE(m_handed.size(), 2);
        QCOMPARE(m_handed[1].text, GetText(1));
        QVERIFY(GetText(1) != GetText(2));
    }

    // With one venue current, closing leaves it; Esc skips the close steps.
    void closeKeepsChosenVenue_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<bool>("byEsc");
        QTest::addColumn<int>("handed");
        QTest::newRow("a venue current, close button") << 2 << false << 0;
        QTest::newRow("all venues, Esc") << 0 << true << 0;
        QTest::newRow("all venues, close button") << 0 << false << 1;
    }

    void closeKeepsChosenVenue()
    {
        QFETCH(int, current);
        QFETCH(bool, byEsc);
        QFETCH(int, handed);
        G().CurrentVenueID = current;
        G().CurrentVenueText = QStringLiteral("vorher");
        frm_EditorVenues &f = Open();
        if (byEsc)
            PressKey(f.tbx_VenueText->Editor(), Qt::Key_Escape);
        else
            f.btn_Cancel->PerformClick();
        QVERIFY(!forms::IsLoaded<frm_EditorVenues>());
        QCOMPARE(m_handed.size(), handed);
        QCOMPARE(G().CurrentVenueID, current);
        QCOMPARE(G().CurrentVenueText, handed ? GetText(1) : QStringLiteral("vorher"));
    }

    // Deleting or deactivating the current venue sends the pages back to all
    // venues at once; another venue's change leaves the current one.
    void currentVenueGoneFallsBackToAll_data()
    {
        QTest::addColumn<int>("venue");
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("current");
        QTest::newRow("current deleted") << 1 << "delete" << 0;
        QTest::newRow("current deactivated") << 1 << "deactivate" << 0;
        QTest::newRow("current renamed") << 1 << "rename" << 1;
        QTest::newRow("another deleted") << 2 << "delete" << 1;
        QTest::newRow("another deactivated") << 2 << "deactivate" << 1;
    }

    void currentVenueGoneFallsBackToAll()
    {
        QFETCH(int, venue);
        QFETCH(QString, change);
        QFETCH(int, current);
        G().CurrentVenueID = 1;
        G().CurrentVenueText = QStringLiteral("Saal");
        frm_EditorVenues &f = Open();
        f.ShowVenueID(venue);
        if (change == QLatin1String("delete")) {
            Select(f.kvl_Venues, venue);
            Delete(f.btn_DeleteVenue, true);
        } else {
            if (change == QLatin1String("deactivate"))
                f.chk_Active->SetValue(0);
            else
                f.tbx_VenueText->SetText(QStringLiteral("Festsaal"));
            f.btn_SaveVenue->PerformClick();
        }
        QCOMPARE(G().CurrentVenueID, current);
        QCOMPARE(m_handed.size(), current == 0 ? 1 : 0);
        if (current == 0) {
            QCOMPARE(m_handed[0].venueID, 0);
            QCOMPARE(m_handed[0].text, GetText(1));   // Terrasse is still active
            QCOMPARE(G().CurrentVenueText, GetText(1));
        }
    }

    // In the first-run chain the unload makes the first active venue in the
    // display order current; without an active venue the current one stays.
    void firstRunUnload_data()
    {
        QTest::addColumn<bool>("hideWizard");
        QTest::addColumn<QString>("deactivate");
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("text");
        QTest::newRow("chain") << false << "" << 2 << "Terrasse";
        QTest::newRow("chain, first one inactive") << false << "2" << 1 << "Saal";
        QTest::newRow("chain, none active") << false << "1,2" << 7 << "vorher";
        QTest::newRow("no chain") << true << "" << 7 << "vorher";
    }

    void firstRunUnload()
    {
        QFETCH(bool, hideWizard);
        QFETCH(QString, deactivate);
        QFETCH(int, current);
        QFETCH(QString, text);
        if (!deactivate.isEmpty())
            fixture::Exec(QStringLiteral("UPDATE tbl_Venues SET Active=0 WHERE VenueID IN (%1)").arg(deactivate));
        G().CurrentVenueID = 7;
        G().CurrentVenueText = QStringLiteral("vorher");
        frm_EditorVenues &f = Open();
        int linked = 0;
        SetFirstRunLink(QStringLiteral("frm_EditorVenues"), [&] { ++linked; });
        G().HideWizard = hideWizard;
        PressKey(&f, Qt::Key_Escape);
        SetFirstRunLink(QStringLiteral("frm_EditorVenues"), {});
        QVERIFY(!forms::IsLoaded<frm_EditorVenues>());
        QCOMPARE(G().CurrentVenueID, current);
        QCOMPARE(G().CurrentVenueText, text);
        QCOMPARE(m_handed.size(), current != 7 ? 1 : 0);
        // The next editor of the chain opens in every case.
        QCOMPARE(linked, hideWizard ? 0 : 1);
    }
};

QTEST_MAIN(TestEditorVenues)
#include "test_editorvenues.moc"
