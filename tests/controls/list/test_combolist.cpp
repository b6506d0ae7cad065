// The drop-down list of kv_Combo: where it opens and how the combo sets its
// list up, the row it marks, the picks by key, Enter and click, the ways it
// closes without a pick, and the drop-down button as a toggle.
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>

#include "combofixture.h"
#include "controls/list/combolist.h"
#include "controls/list/kvlist.h"
#include "platform/codes/inputcodes.h"
#include "core/lib/texts.h"
#include "platform/db/actiondeadline.h"

#include <QPointer>
#include <optional>

using namespace vlt;
using fixture::Durations;

namespace {

struct ChangeLog
{
    QList<int> ids;
    QStringList texts;
    explicit ChangeLog(kv_Combo *c)
    {
        QObject::connect(c, &kv_Combo::Change, c, [this](Variant &i, QString &t) {
            ids << int(i.toInteger());
            texts << t;
        });
    }
};

// A press and release of the left button at a point of the widget.
void Click(QWidget *w, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(w->mapToGlobal(at)), button, button, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(w->mapToGlobal(at)), button, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(w, &release);
}

// A press that the open popup receives at a point of the screen outside it,
// as the window system hands it over while the popup holds the mouse.
void PressOutside(frm_ComboList *popup, QPoint global)
{
    const QPoint local = popup->mapFromGlobal(global);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(local), QPointF(global), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(popup, &press);
}

// The keys of the rows the list shows now, top to bottom.
QList<int> ShownKeys(kv_List *list)
{
    QList<int> keys;
    for (int y = list->RowHeight() / 2; y < list->height(); y += list->RowHeight()) {
        const qint64 k = list->GetIDFromY(float(y)).toInteger();
        if (k > 0 && !keys.contains(int(k)))
            keys << int(k);
    }
    return keys;
}

// The list's own mouse events for a click at Y, as the list raises them:
// the press moves the cursor to the row under the pointer.
void ListClick(kv_List *list, float y, short button = LeftButton)
{
    const Variant under = list->GetIDFromY(y);
    if (under.toInteger() > 0 && button == LeftButton)
        list->SetCursorID(under);
    short b = button, shift = 0;
    float x = 10, yy = y;
    emit list->MouseDown(b, shift, x, yy);
    emit list->MouseUp(b, shift, x, yy);
}

// The list reports a row once its own handler has returned: what the
// event loop runs next.
void Reported()
{
    QCoreApplication::processEvents();
}

} // namespace

class TestComboList : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    static kv_List *OpenList(fixture::ComboForm &f)
    {
        f.combo->DropDown();
        return f.combo->IsDroppedDown() ? f.combo->ListWindow()->List() : nullptr;
    }

private slots:
    void initTestCase()
    {
        SetProgramFolder(QStringLiteral(VLT_DIST_DIR));
        QVERIFY(fixture::MakeComboDatabase(m_dir.filePath(QStringLiteral("combolist.mdb"))));
    }
    void cleanupTestCase() { fixture::CloseDatabase(); }
    void cleanup() { frm_ComboList::UnloadAll(); }

    void placeAndSize_data()
    {
        QTest::addColumn<int>("listWidth");
        QTest::addColumn<int>("width");
        QTest::newRow("as wide as the combo") << 0 << 200;
        QTest::newRow("own width") << 260 << 260;
    }
    void placeAndSize()
    {
        QFETCH(int, listWidth);
        QFETCH(int, width);
        fixture::ComboForm f;
        f.combo->SetListWidth(listWidth);
        QVERIFY(OpenList(f));
        const QPoint origin = f.combo->mapToGlobal(QPoint(0, 0));
        frm_ComboList *w = f.combo->ListWindow();
        QCOMPARE(w->geometry(), QRect(origin.x(), origin.y() + f.combo->TextBox()->height() + 2, width, 121));
        QCOMPARE(w->List()->geometry(), QRect(1, 1, width - 2, 119));
    }

    void opensDownwardsAtTheScreenBottom()
    {
        fixture::ComboForm f;
        const QRect screen = f.form.screen()->geometry();
        f.form.move(0, screen.bottom() - 40);
        QVERIFY(OpenList(f));
        QCOMPARE(f.combo->ListWindow()->y(), f.combo->mapToGlobal(QPoint(0, 0)).y() + f.combo->TextBox()->height() + 2);
    }

    void listIsSetUp()
    {
        fixture::ComboForm f;
        f.combo->SetSQLWhere(QStringLiteral("Minutes<=120"));
        f.combo->SetBackColor(0x00A2CADD);
        f.combo->SetForeColor(0x00292A33);
        kv_List *list = OpenList(f);
        QVERIFY(list);
        QCOMPARE(list->RecordCount(), 4);
        QCOMPARE(list->SQLSelect(), QStringLiteral("SELECT * FROM tbl_Durations"));
        QCOMPARE(list->InitSQLWhere(), QStringLiteral("Minutes<=120"));
        QCOMPARE(list->InitSQLOrder(), QStringLiteral("Minutes"));
        QVERIFY(!list->ShowHeader());
        QCOMPARE(list->IDField(), QStringLiteral("DurationID"));
        QCOMPARE(list->KeybSearchField(), QStringLiteral("DurationText"));
        QCOMPARE(list->RowHeight(), 20);
        QCOMPARE(list->BackColor(), 0x00A2CADDu);
        QCOMPARE(list->ForeColor(), 0x00292A33u);
        QCOMPARE(list->Columns.Count(), 1);
        const int bar = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        QCOMPARE(list->Columns.Item(1)->Field(), QStringLiteral("DurationText"));
        QCOMPARE(list->Columns.Item(1)->ColumnWidth(), 200 - bar - 3);
        QCOMPARE(ShownKeys(list), (QList<int>{1, 2, 3, 4}));
        QCOMPARE(f.combo->ListWindow()->IDField(), QStringLiteral("DurationID"));
        QCOMPARE(f.combo->ListWindow()->BoundField(), QStringLiteral("DurationText"));
    }

    // Each drop-down opens the query anew: a row added meanwhile shows.
    void eachDropDownReadsAgain()
    {
        fixture::ComboForm f;
        QVERIFY(OpenList(f));
        QCOMPARE(f.combo->ListWindow()->List()->RecordCount(), Durations().size());
        f.combo->DropDown();
        QVERIFY(!f.combo->IsDroppedDown());
        fixture::Exec(QStringLiteral("INSERT INTO tbl_Durations (DurationID, DurationText, Minutes) VALUES (17, 'Neu', 5000)"));
        kv_List *list = OpenList(f);
        QVERIFY(list);
        QCOMPARE(list->RecordCount(), Durations().size() + 1);
        fixture::Exec(QStringLiteral("DELETE FROM tbl_Durations WHERE DurationID=17"));
    }

    void openedOnAnEmptyValue()
    {
        fixture::ComboForm f;
        kv_List *list = OpenList(f);
        QVERIFY(list);
        QCOMPARE(list->SelectedRows.Count(), 0);
        QVERIFY(list->CursorID().toInteger() <= 0);
    }

    void openedOnTheThirtiethOfForty()
    {
        fixture::Exec(QStringLiteral("DELETE FROM tbl_Clients"));
        for (int k = 1; k <= 40; ++k)
            fixture::Exec(QStringLiteral("INSERT INTO tbl_Clients (ClientID, LastName) VALUES (%1, 'N%2')")
                              .arg(k)
                              .arg(k, 2, 10, QLatin1Char('0')));
        fixture::ComboForm f;
        f.combo->SetSQLSelect(QStringLiteral("SELECT ClientID, LastName FROM tbl_Clients"));
        f.combo->SetBoundID(QStringLiteral("ClientID"));
        f.combo->SetBoundText(QStringLiteral("LastName"));
        f.combo->SetSQLOrder(QStringLiteral("ClientID"));
        f.combo->SetID(Variant(30));
        kv_List *list = OpenList(f);
        QVERIFY(list);
        QCOMPARE(list->SelectedRows.Count(), 1);
        QVERIFY(list->IsIDSelected(Variant(30)));
        QCOMPARE(list->CursorID().toInteger(), 30);
        QVERIFY(ShownKeys(list).contains(30));
        QVERIFY(!ShownKeys(list).contains(1));
    }

    // The keys in the open list carry the combo along; Enter takes the row
    // once more and closes.
    void keysCarryTheCombo()
    {
        fixture::ComboForm f;
        f.combo->SetID(Variant(2));
        ChangeLog log(f.combo);
        kv_List *list = OpenList(f);
        QVERIFY(list);
        for (int i = 0; i < 3; ++i)
            fixture::Press(list, Qt::Key_Down);
        // Nothing reported inside the list's own handlers.
        QVERIFY(log.ids.isEmpty());
        Reported();
        QCOMPARE(log.ids, (QList<int>{3, 4, 5}));
        QCOMPARE(log.texts.last(), QStringLiteral("3 Stunden"));
        QVERIFY(f.combo->IsDroppedDown());
        QCOMPARE(f.combo->ID().toInteger(), 5);
        QCOMPARE(f.combo->TextBox()->text(), QStringLiteral("3 Stunden"));
        QCOMPARE(f.combo->ListIndex(), 5);
        fixture::Press(list, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        Reported();
        QCOMPARE(log.ids, (QList<int>{3, 4, 5, 5}));
        QVERIFY(!f.combo->IsDroppedDown());
    }

    void closingKeysPickNothing_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("esc") << int(Qt::Key_Escape);
        QTest::newRow("tab") << int(Qt::Key_Tab);
        QTest::newRow("f4") << int(Qt::Key_F4);
    }
    void closingKeysPickNothing()
    {
        QFETCH(int, key);
        fixture::ComboForm f;
        f.combo->SetID(Variant(6));
        kv_List *list = OpenList(f);
        QVERIFY(list);
        fixture::Press(list, Qt::Key_Up);
        fixture::Press(list, Qt::Key_Up);
        Reported();
        ChangeLog log(f.combo);
        fixture::Press(list, key);
        Reported();
        QVERIFY(!f.combo->IsDroppedDown());
        QVERIFY(log.ids.isEmpty());
        // The combo keeps the row the keys reached.
        QCOMPARE(f.combo->ID().toInteger(), 4);
        QCOMPARE(f.combo->Text(), QStringLiteral("2 Stunden"));
    }

    // Enter or a click without a row under the cursor closes without a pick.
    void noRowNoPick_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("enter") << "enter";
        QTest::newRow("click below the rows") << "below";
    }
    void noRowNoPick()
    {
        QFETCH(QString, how);
        fixture::ComboForm f;
        f.combo->SetSQLWhere(QStringLiteral("Minutes<=90"));
        kv_List *list = OpenList(f);
        QVERIFY(list);
        ChangeLog log(f.combo);
        if (how == QLatin1String("enter"))
            fixture::Press(list, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        else
            ListClick(list, float(list->height() - 5));
        Reported();
        QVERIFY(!f.combo->IsDroppedDown());
        QVERIFY(log.ids.isEmpty());
        QCOMPARE(f.combo->ID().toInteger(), 0);
        QCOMPARE(f.combo->Text(), QString());
    }

    void leftClickOnARowPicks()
    {
        fixture::ComboForm f;
        f.combo->SetID(Variant(1));
        kv_List *list = OpenList(f);
        QVERIFY(list);
        ChangeLog log(f.combo);
        ListClick(list, 2.5f * 20);   // the third row
        Reported();
        QCOMPARE(log.ids, QList<int>{3});
        QCOMPARE(f.combo->Text(), QStringLiteral("1.5 Stunden"));
        QCOMPARE(f.combo->ListIndex(), 3);
        QVERIFY(!f.combo->IsDroppedDown());
    }

    void otherButtonsPickNothing()
    {
        fixture::ComboForm f;
        f.combo->SetID(Variant(1));
        kv_List *list = OpenList(f);
        QVERIFY(list);
        ChangeLog log(f.combo);
        ListClick(list, 2.5f * 20, RightButton);
        ListClick(list, 2.5f * 20, MiddleButton);
        Reported();
        QVERIFY(log.ids.isEmpty());
        QVERIFY(f.combo->IsDroppedDown());
        QCOMPARE(f.combo->ID().toInteger(), 1);
    }

    // A mouse click raises ItemClick with the pointer's place in the column:
    // that is no key step and reports nothing by itself.
    void itemClickOfTheMouseIsNoStep()
    {
        fixture::ComboForm f;
        kv_List *list = OpenList(f);
        QVERIFY(list);
        ChangeLog log(f.combo);
        Variant id(3);
        int row = 3, column = 1, columnX = 12;
        short button = LeftButton, shift = 0;
        emit list->ItemClick(id, row, column, columnX, button, shift);
        Reported();
        QVERIFY(log.ids.isEmpty());
        QVERIFY(f.combo->IsDroppedDown());
    }

    void clickOutsideClosesWithoutAPick()
    {
        fixture::ComboForm f;
        f.combo->SetID(Variant(2));
        QVERIFY(OpenList(f));
        ChangeLog log(f.combo);
        PressOutside(f.combo->ListWindow(), f.form.mapToGlobal(QPoint(300, 190)));
        QVERIFY(!f.combo->IsDroppedDown());
        QVERIFY(log.ids.isEmpty());
        QCOMPARE(f.combo->ID().toInteger(), 2);
        QVERIFY(!f.combo->ListWindow()->testAttribute(Qt::WA_NoMouseReplay));
    }

    void f4OpensAndCloses()
    {
        fixture::ComboForm f;
        fixture::Press(f.combo->TextBox(), Qt::Key_F4);
        QVERIFY(f.combo->IsDroppedDown());
        kv_List *list = f.combo->ListWindow()->List();
        fixture::Press(list, Qt::Key_F4);
        QVERIFY(!f.combo->IsDroppedDown());
    }

    void doubleClickOpens()
    {
        fixture::ComboForm f;
        int dbl = 0;
        QObject::connect(f.combo, &kv_Combo::DblClick, f.combo, [&dbl] { ++dbl; });
        QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(f.combo->TextBox()->mapToGlobal(QPoint(5, 5))),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(f.combo->TextBox(), &e);
        QVERIFY(f.combo->IsDroppedDown());
        QCOMPARE(dbl, 1);
    }

    // The button as a toggle: it opens the list; a press on it while the
    // list is open closes it and reaches nothing else; Esc closes it with the
    // pointer still on the button. Either way the next click opens it again.
    void buttonToggles_data()
    {
        QTest::addColumn<bool>("byButton");
        QTest::newRow("press on the button") << true;
        QTest::newRow("esc on the button") << false;
    }
    void buttonToggles()
    {
        QFETCH(bool, byButton);
        fixture::ComboForm f;
        QWidget *button = f.combo->DropDownButton();
        QVERIFY(button);
        const QPoint mid(button->width() / 2, button->height() / 2);
        QVERIFY(QMetaObject::invokeMethod(button, "MouseEnter"));
        Click(button, mid);
        QVERIFY(f.combo->IsDroppedDown());
        if (byButton)
            PressOutside(f.combo->ListWindow(), button->mapToGlobal(mid));
        else
            fixture::Press(f.combo->ListWindow()->List(), Qt::Key_Escape);
        QVERIFY(!f.combo->IsDroppedDown());
        QCOMPARE(f.combo->ListWindow()->testAttribute(Qt::WA_NoMouseReplay), byButton);
        Click(button, mid);
        QVERIFY(f.combo->IsDroppedDown());
    }

    void openingOneClosesTheOther()
    {
        fixture::ComboForm f;
        auto *second = new kv_Combo(&f.form);
        second->setGeometry(10, 60, 200, 21);
        second->SetSQLSelect(QStringLiteral("SELECT * FROM tbl_States"));
        second->SetBoundID(QStringLiteral("StateID"));
        second->SetBoundText(QStringLiteral("StateText"));
        second->show();
        QVERIFY(OpenList(f));
        second->DropDown();
        QVERIFY(second->IsDroppedDown());
        QVERIFY(!f.combo->IsDroppedDown());
        QCOMPARE(second->ListWindow()->List()->RecordCount(), 4);
    }

    // A host that closes the list by a call can open it by the next.
    void dropDownCallsToggle()
    {
        fixture::ComboForm f;
        for (int i = 0; i < 4; ++i) {
            f.combo->DropDown();
            QCOMPARE(f.combo->IsDroppedDown(), i % 2 == 0);
        }
    }

    void navigationKeyClosesTheList()
    {
        fixture::ComboForm f;
        f.combo->SetID(Variant(3));
        QVERIFY(OpenList(f));
        f.combo->Navigate(1);
        QVERIFY(!f.combo->IsDroppedDown());
        QCOMPARE(f.combo->ID().toInteger(), 4);
    }

    void lockedStillPicks()
    {
        fixture::ComboForm f;
        f.combo->SetLocked(true);
        kv_List *list = OpenList(f);
        QVERIFY(list);
        fixture::Press(list, Qt::Key_Down);
        fixture::Press(list, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        Reported();
        QCOMPARE(f.combo->ID().toInteger(), 1);
        QCOMPARE(f.combo->Text(), QStringLiteral("30 Minuten"));
    }

    // A row picked while another workstation holds the file alone: its text
    // can't be read, so the combo keeps its row (never the key with an
    // empty text) and the user reads why, once. Without the lock the same
    // pick is taken.
    void pickUnderALock_data()
    {
        QTest::addColumn<bool>("click");   // else Enter
        QTest::newRow("Enter") << false;
        QTest::newRow("a click") << true;
    }
    void pickUnderALock()
    {
        QFETCH(bool, click);
        SetText(1166, QStringLiteral("Technische Angabe: @1"));
        SetText(1710, QStringLiteral("Ein anderer Arbeitsplatz arbeitet gerade mit der Datenbank. @1/n/nBitte gleich noch einmal."));
        SetText(1754, QStringLiteral("Die gewählte Zeile dieser Liste konnte nicht gelesen werden."));
        db::ActionDeadline::SetBound(50);
        fixture::ComboForm f;
        f.combo->SetID(Variant(2));
        ChangeLog log(f.combo);
        // A row below the combo's picked in the list opened before: "3 Stunden".
        const auto pick = [&](kv_List *list) {
            if (click) {
                float y = 0.5f * 20;
                while (list->GetIDFromY(y).toInteger() != 5 && y < list->height())
                    y += 20;
                ListClick(list, y);
            } else {
                list->SetCursorID(Variant(5));
                fixture::Press(list, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            }
        };
        const fixture::Reports reports;
        kv_List *list = OpenList(f);
        QVERIFY(list);
        {
            const fixture::OtherWorkstation other(m_dir.filePath(QStringLiteral("combolist.mdb")), true);
            const db::ActionDeadline action;
            pick(list);
        }
        Reported();
        db::ActionDeadline::SetBound(db::ActionDeadline::DefaultBoundMs);
        QVERIFY(log.ids.isEmpty());
        QCOMPARE(f.combo->ID().toInteger(), 2);
        QCOMPARE(f.combo->Text(), QStringLiteral("1 Stunde"));
        QCOMPARE(f.combo->TextBox()->text(), QStringLiteral("1 Stunde"));
        QCOMPARE(reports.entries.size(), 1);
        QVERIFY2(reports.entries[0].message.contains(QStringLiteral("Die gewählte Zeile dieser Liste konnte nicht gelesen werden.")),
                 qPrintable(reports.entries[0].message));

        frm_ComboList::UnloadAll();
        list = OpenList(f);
        QVERIFY(list);
        pick(list);
        Reported();
        QCOMPARE(log.ids, QList<int>{5});
        QCOMPARE(f.combo->Text(), QStringLiteral("3 Stunden"));
        QCOMPARE(reports.entries.size(), 1);
    }

    // A row is reported, and one not read is told, once the list's own
    // handler has returned: what the host does then (a message whose window
    // takes the focus, closing the list, whose loop lets the list go) meets
    // no handler of the list still running. The host here closes every list
    // and lets them go at once, as such a message would. A row not read
    // closes the list before it is told, and the combo keeps its row.
    void reportedAfterTheListsHandler_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("locked");
        for (const char *way : {"the down key", "Enter", "a click"}) {
            QTest::addRow("%s", way) << QString::fromLatin1(way) << false;
            QTest::addRow("%s, under a lock", way) << QString::fromLatin1(way) << true;
        }
    }
    void reportedAfterTheListsHandler()
    {
        QFETCH(QString, way);
        QFETCH(bool, locked);
        SetText(1754, QStringLiteral("Die gewählte Zeile dieser Liste konnte nicht gelesen werden."));
        fixture::ComboForm f;
        f.combo->SetID(Variant(2));
        kv_List *list = OpenList(f);
        QVERIFY(list);
        const QPointer<kv_List> alive(list);
        bool inList = false;
        QList<bool> changedInList, toldInList, openWhenTold;
        const auto asAMessage = [] {
            frm_ComboList::UnloadAll();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
        ChangeLog log(f.combo);
        QObject::connect(f.combo, &kv_Combo::Change, f.combo, [&](Variant &, QString &) {
            changedInList << inList;
            asAMessage();
        });
        fixture::Reports reports;
        const ReportHandler record = SetReportHandler([&](bool isError, const QString &title, const QString &message) {
            reports.entries.append({isError, title, message});
            toldInList << inList;
            openWhenTold << f.combo->IsDroppedDown();
            asAMessage();
        });
        db::ActionDeadline::SetBound(50);
        {
            std::optional<fixture::OtherWorkstation> other;
            if (locked)
                other.emplace(m_dir.filePath(QStringLiteral("combolist.mdb")), true);
            const db::ActionDeadline action;
            inList = true;
            if (way == QLatin1String("the down key")) {
                fixture::Press(list, Qt::Key_Down);
            } else if (way == QLatin1String("Enter")) {
                list->SetCursorID(Variant(5));
                fixture::Press(list, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            } else {
                // The list's own mouse events, the row of key 5 under them.
                float y = 0.5f * 20;
                while (list->GetIDFromY(y).toInteger() != 5 && y < list->height())
                    y += 20;
                QTest::mouseClick(list, Qt::LeftButton, Qt::NoModifier, QPoint(40, int(y)));
            }
            inList = false;
        }
        db::ActionDeadline::SetBound(db::ActionDeadline::DefaultBoundMs);
        QVERIFY(log.ids.isEmpty());
        QVERIFY(reports.entries.isEmpty());
        Reported();
        SetReportHandler(record);
        const int picked = way == QLatin1String("the down key") ? 3 : 5;
        QCOMPARE(changedInList, QList<bool>(locked ? 0 : 1, false));
        QCOMPARE(toldInList, QList<bool>(locked ? 1 : 0, false));
        QCOMPARE(openWhenTold, QList<bool>(locked ? 1 : 0, false));
        QCOMPARE(log.ids, locked ? QList<int>{} : QList<int>{picked});
        QCOMPARE(f.combo->ID().toInteger(), locked ? 2 : picked);
        QCOMPARE(f.combo->TextBox()->text(), f.combo->Text());
        QVERIFY(!f.combo->IsDroppedDown());
        QVERIFY(alive.isNull());
        if (locked)
            QVERIFY2(reports.entries[0].message.contains(QStringLiteral("Die gewählte Zeile dieser Liste konnte nicht gelesen werden.")),
                     qPrintable(reports.entries[0].message));
    }

    // Steps of the keys that came before their reports: a step whose row
    // could not be read is told once and ends them; the steps after it are
    // not taken, so the combo keeps the row before it.
    void aStepNotReadEndsTheSteps()
    {
        SetText(1754, QStringLiteral("Die gewählte Zeile dieser Liste konnte nicht gelesen werden."));
        fixture::ComboForm f;
        f.combo->SetID(Variant(2));
        kv_List *list = OpenList(f);
        QVERIFY(list);
        ChangeLog log(f.combo);
        const fixture::Reports reports;
        fixture::Press(list, Qt::Key_Down);
        db::ActionDeadline::SetBound(50);
        {
            const fixture::OtherWorkstation other(m_dir.filePath(QStringLiteral("combolist.mdb")), true);
            const db::ActionDeadline action;
            fixture::Press(list, Qt::Key_Down);
            fixture::Press(list, Qt::Key_Down);
        }
        fixture::Press(list, Qt::Key_Down);
        db::ActionDeadline::SetBound(db::ActionDeadline::DefaultBoundMs);
        Reported();
        QCOMPARE(log.ids, QList<int>{3});
        QCOMPARE(reports.entries.size(), 1);
        QVERIFY(!f.combo->IsDroppedDown());
        QCOMPARE(f.combo->ID().toInteger(), 3);
        QCOMPARE(f.combo->Text(), QStringLiteral("1.5 Stunden"));
    }

    // A click whose press lies on the column's first pixel (its place in
    // the column 0, as a key's step has it) is one pick, not a step and a
    // pick.
    void clickOnTheColumnsFirstPixel()
    {
        fixture::ComboForm f;
        f.combo->SetID(Variant(1));
        kv_List *list = OpenList(f);
        QVERIFY(list);
        ChangeLog log(f.combo);
        int columnXOfThePress = -1;
        QObject::connect(list, &kv_List::ItemClick, list,
                         [&](Variant &, int &, int &, int &columnX, short &, short &) { columnXOfThePress = columnX; });
        QTest::mouseClick(list, Qt::LeftButton, Qt::NoModifier, QPoint(1, 50));   // the third row
        QCOMPARE(columnXOfThePress, 0);
        Reported();
        QCOMPARE(log.ids, QList<int>{3});
        QVERIFY(!f.combo->IsDroppedDown());
    }

    void unloadRaisesFormUnloaded()
    {
        fixture::ComboForm f;
        int unloaded = 0;
        QObject::connect(f.combo->ListWindow(), &frm_ComboList::FormUnloaded, f.combo, [&unloaded] { ++unloaded; });
        QVERIFY(OpenList(f));
        QPointer<kv_List> list = f.combo->ListWindow()->List();
        f.combo->DropDown();
        QCOMPARE(unloaded, 1);
        QVERIFY(!f.combo->ListWindow()->List());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(list.isNull());
    }
};

QTEST_MAIN(TestComboList)
#include "test_combolist.moc"
