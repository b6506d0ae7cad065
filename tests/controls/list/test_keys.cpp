// kv_List's keyboard: cursor moves and selection by key sequences, the
// events the keys raise, type-ahead search on the manual clock, and the
// lookups between keys and positions.
//
// 30 customers in key order, so a key is its 1-based position; a list of
// 400 x 181 pixels shows the header and ten whole rows of 16 pixels.
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QtTest>

#include "clientsdb.h"
#include "controls/list/kvlist.h"
#include "core/lib/globals.h"
#include "paintfixture.h"
#include "platform/codes/inputcodes.h"
#include "platform/forms/clock.h"

using namespace vlt;

namespace {

// Number of customers in the fixture. Selected probes keys 1 through kRows, and the multi-select
// Ctrl+A row in keySequence expects exactly this many selected keys.
constexpr int kRows = 30;

// Builds customers with keys 1 to 30. The first six carry the listed last names in key order, and
// the rest get "Name" plus their key, so no later name starts with A, B, O, Z, Q, % or _. The
// searches rely on this: the list is ordered by key, so "a" finds Adams (3) before Abbot (4).
QList<testing::ClientRow> Clients()
{
    QList<testing::ClientRow> rows;
    const QStringList named{QStringLiteral("Zeller"), QStringLiteral("Baker"), QStringLiteral("Adams"),
                            QStringLiteral("Abbot"), QStringLiteral("O'Brien"), QStringLiteral("Bach")};
    for (int id = 1; id <= kRows; ++id) {
        const QString last = id <= named.size() ? named[id - 1] : QStringLiteral("Name%1").arg(id);
        rows.append({id, last, QStringLiteral("F"), QStringLiteral("C")});
    }
    return rows;
}

// "D" down, "U" up, "H" home, "E" end, "PD"/"PU" pages, "A" the letter A,
// "F5"; a prefix "S+" holds Shift, "C+" Ctrl.
QPair<short, short> Key(QString token)
{
    // Modifier masks from any number of prefixes are ORed together, so "S+C+D" gives Shift and
    // Ctrl at once and leaves "D".
    short shift = 0;
    // The size check leaves at least one character after a prefix, so a bare "C+" is not stripped
    // and fails the lookup. Any prefix letter other than S counts as Ctrl. Example: "C+A" has size
    // 3, adds CtrlMask and leaves "A".
    while (token.size() > 2 && token[1] == QLatin1Char('+')) {
        shift |= token[0] == QLatin1Char('S') ? ShiftMask : CtrlMask;
        token = token.mid(2);
    }
    // "A" maps to 65, the character code of the letter, rather than to a named key constant.
    // Ctrl+A in the sequences and in ctrlAWithoutSelectAll uses this value.
    static const QHash<QString, short> codes{{"D", KeyDown},    {"U", KeyUp},       {"H", KeyHome}, {"E", KeyEnd},
                                              {"PD", KeyPageDown}, {"PU", KeyPageUp}, {"A", 65},      {"F5", KeyF5}};
    // A token missing from the table yields -1. keySequence rejects that with the token as its
    // failure message, so a typo in the data fails before any key is sent.
    return {codes.value(token, -1), shift};
}

// Probes every key with IsIDSelected, so the result is in ascending key order whatever order the
// list selected rows in. The expected lists in keySequence_data are written in that order.
QList<int> Selected(kv_List &list)
{
    QList<int> keys;
    for (int k = 1; k <= kRows; ++k)
        if (list.IsIDSelected(Variant(k)))
            keys << k;
    return keys;
}

// Sends one KeyPress per character with Qt::Key_unknown and the character only as event text, so
// the list has to go by the text. sendEvent delivers synchronously, so the search state is already
// updated when Type returns.
void Type(QWidget *w, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &press);
    }
}

} // namespace

class TestListKeys : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Created in init and deleted in cleanup, so every test function and every data row starts
    // with a new site and list.
    testing::Site *m_site = nullptr;
    kv_List *m_list = nullptr;

    // Writes the query setup with AutoRedraw off and turns it back on at the end. Ordering by
    // ClientID makes a row's position equal its key, and LastName is the field type-ahead
    // searches. Passing false skips Refresh, which lookups uses to query before anything is
    // painted.
    void Configure(bool paint = true)
    {
        m_list->SetAutoRedraw(false);
        m_list->SetInitSQLOrder(QStringLiteral("ClientID"));
        m_list->SetSQLSelect(QStringLiteral("SELECT * FROM tbl_Clients"));
        m_list->SetIDField(QStringLiteral("ClientID"));
        m_list->SetKeybSearchField(QStringLiteral("LastName"));
        m_list->Columns.Add("Name", "Name", "LastName", 0, "", "", 150);
        m_list->SetAutoRedraw(true);
        if (paint)
            m_list->Refresh();
    }

private slots:
    void initTestCase()
    {
        // Switches to the manual clock before any list exists, so search resets move only with
        // Clock::Advance and the pauses in search_data are exact.
        forms::Clock::UseManual();
        QVERIFY(m_dir.isValid());
    }
    void init()
    {
        QString error;
        // Opens a new database file in the temporary directory for each test, filled from
        // Clients(), and shows the opener's error text on failure.
        QVERIFY2(testing::OpenClientsDatabase(m_dir.filePath(QStringLiteral("keys.mdb")), Clients(), &error),
                 qPrintable(error));
        m_site = new testing::Site;
        m_list = new kv_List;
        m_list->SetSite(m_site);
        m_list->SetFont(testing::TestFont());
        // 21 for the header plus ten rows of 16 gives 181, so rows 1 to 10 form the visible page
        // that the page-down rows in keySequence_data depend on.
        m_list->resize(400, 21 + 10 * 16);
    }
    void cleanup()
    {
        // Lets a full search-reset interval pass while the list still exists, so a type-ahead
        // search started here has lapsed on the shared manual clock before the next test runs.
        forms::Clock::Advance(kv_List::SearchResetInterval + 1);
        delete m_list;
        delete m_site;
        // Drops the global database connection so the next init starts without one.
        G().DbConnection.reset();
    }

    // Each row gives the select mode, the starting cursor row, a space-separated sequence of Key()
    // tokens, and the expected cursor row, selected keys and selection anchor, with 0 meaning no
    // anchor.
    void keySequence_data()
    {
        QTest::addColumn<bool>("multi");
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("row");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("anchor");

        QTest::newRow("up on the first row") << true << 1 << "U" << 1 << QList<int>{1} << 0;
        QTest::newRow("down on the last row") << true << 30 << "D" << 30 << QList<int>{30} << 0;
        // Shift extends from the starting row: from 3, three Shift+Down moves reach 6, select 3 to
        // 6 and keep the anchor on 3.
        QTest::newRow("shift down three times") << true << 3 << "S+D S+D S+D" << 6 << QList<int>{3, 4, 5, 6} << 3;
        // A plain move after a shifted range drops the range and the anchor and selects only the
        // new row, 7.
        QTest::newRow("then a plain down") << true << 3 << "S+D S+D S+D D" << 7 << QList<int>{7} << 0;
        QTest::newRow("shift up from the anchor") << true << 5 << "S+U S+U" << 3 << QList<int>{3, 4, 5} << 5;
        // The plain Down first moves to 4, selects it and sets the anchor there. Each Ctrl+Down
        // then adds its row, giving 4, 5 and 6 with the anchor still on 4.
        QTest::newRow("ctrl down adds") << true << 3 << "D C+D C+D" << 6 << QList<int>{4, 5, 6} << 4;
        // With single select the modifiers make no difference to selection: only the row under the
        // cursor is selected and no anchor is kept.
        QTest::newRow("ctrl down, single select") << false << 3 << "D C+D C+D" << 6 << QList<int>{6} << 0;
        QTest::newRow("shift down, single select") << false << 3 << "S+D S+D" << 5 << QList<int>{5} << 0;
        QTest::newRow("end then home") << true << 5 << "E H" << 1 << QList<int>{1} << 0;
        // From 3, Page Down stops on 10, the last whole row of the page. A second one moves to 19,
        // and from the last row it stays on 30.
        QTest::newRow("page down mid page") << true << 3 << "PD" << 10 << QList<int>{10} << 0;
        QTest::newRow("page down twice") << true << 3 << "PD PD" << 19 << QList<int>{19} << 0;
        QTest::newRow("page down at the end") << true << 3 << "E PD" << 30 << QList<int>{30} << 0;
        QTest::newRow("page up to the top row") << true << 3 << "PD PU" << 1 << QList<int>{1} << 0;
        // In multi-select mode this empty list is not used, because keySequence compares the count
        // with kRows instead. In single select Ctrl+A selects nothing and the cursor stays.
        QTest::newRow("ctrl+a") << true << 3 << "C+A" << 3 << QList<int>{} << 0;
        QTest::newRow("ctrl+a, single select") << false << 3 << "C+A" << 3 << QList<int>{} << 0;
        // F5 leaves the cursor on row 4 and keeps that row selected.
        QTest::newRow("F5 keeps cursor and selection") << true << 3 << "D F5" << 4 << QList<int>{4} << 0;
    }
    void keySequence()
    {
        QFETCH(bool, multi);
        QFETCH(int, start);
        QFETCH(QString, keys);
        QFETCH(int, row);
        QFETCH(QList<int>, selected);
        QFETCH(int, anchor);

        Configure();
        m_list->SetMultiSelect(multi);
        m_list->SetCursorRow(start);
        for (const QString &token : keys.split(QLatin1Char(' '))) {
            const auto key = Key(token);
            QVERIFY2(key.first >= 0, qPrintable(token));
            m_list->SendKey(key.first, key.second);
        }
        QCOMPARE(m_list->CursorRow(), row);
        // Because keys equal positions, the cursor's key must equal its row.
        QCOMPARE(m_list->CursorID().toInteger(), row);
        // For Ctrl+A in multi-select mode all 30 keys should be selected, so only the count is
        // compared.
        if (keys == QLatin1String("C+A") && multi) {
            QCOMPARE(Selected(*m_list).size(), kRows);
        } else {
            QCOMPARE(Selected(*m_list), selected);
        }
        QCOMPARE(m_list->SelectionAnchor(), anchor);
    }

    // With UseSelectAll off, Ctrl+A selects nothing but still reaches the host as a KeyDown event
    // with code 65.
    void ctrlAWithoutSelectAll()
    {
        Configure();
        m_list->SetMultiSelect(true);
        m_list->SetUseSelectAll(false);
        QList<short> codes;
        connect(m_list, &kv_List::KeyDown, this, [&](short &code, short &) { codes << code; });
        m_list->SendKey(65, CtrlMask);
        QVERIFY(Selected(*m_list).isEmpty());
        QCOMPARE(codes, QList<short>{65});
    }

    // ItemClick arguments are recorded as "id row column x button shift" text, and KeyDown codes
    // are recorded separately.
    void eventsOfKeys()
    {
        Configure();
        m_list->SetCursorRow(1);
        QStringList clicks;
        QList<short> downs;
        connect(m_list, &kv_List::ItemClick, this,
                [&](Variant &id, int &row, int &column, int &x, short &button, short &shift) {
                    clicks << QStringLiteral("%1 %2 %3 %4 %5 %6")
                                  .arg(id.toText())
                                  .arg(row)
                                  .arg(column)
                                  .arg(x)
                                  .arg(button)
                                  .arg(shift);
                });
        connect(m_list, &kv_List::KeyDown, this, [&](short &code, short &) { downs << code; });

        // From row 1, Ctrl+Down lands on key 2 and raises ItemClick with row 2, column 0, x 0 and
        // button 1. The modifier state is the last field: 2 here and 0 for the plain Up that
        // follows.
        m_list->SendKey(KeyDown, CtrlMask);
        m_list->SendKey(KeyUp, 0);
        // On the first row and already reported: no second ItemClick.
        m_list->SendKey(KeyUp, 0);
        QCOMPARE(clicks, (QStringList{"2 2 0 0 1 2", "1 1 0 0 1 0"}));
        // Every key reaches KeyDown, including the Up that raised no ItemClick.
        QCOMPARE(downs, (QList<short>{KeyDown, KeyUp, KeyUp}));
    }

    // Tab, Esc, Enter and F4 go to the list's KeyDown; Tab stays with the list.
    void keysReachTheList_data()
    {
        QTest::addColumn<int>("qtKey");
        QTest::addColumn<int>("code");
        QTest::newRow("tab") << int(Qt::Key_Tab) << int(KeyTab);
        QTest::newRow("esc") << int(Qt::Key_Escape) << int(KeyEscape);
        QTest::newRow("enter") << int(Qt::Key_Return) << int(KeyReturn);
        QTest::newRow("f4") << int(Qt::Key_F4) << int(KeyF4);
    }
    void keysReachTheList()
    {
        QFETCH(int, qtKey);
        QFETCH(int, code);
        Configure();
        QList<int> codes;
        connect(m_list, &kv_List::KeyDown, this, [&](short &c, short &) { codes << c; });
        // A real QKeyEvent goes through the widget's own key handling rather than SendKey, so the
        // Qt key has to be translated into the list's code before KeyDown is raised. Exactly one
        // event is expected.
        QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier);
        QCoreApplication::sendEvent(m_list, &press);
        QCOMPARE(codes, QList<int>{code});
    }

    // Typed text with pauses (ms before each character), on the manual clock.
    void search_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<int>>("pauses");
        QTest::addColumn<int>("found");

        // From row 10, "a" finds Adams (3), the first key whose last name starts with a.
        QTest::newRow("a") << "a" << QList<int>{0} << 3;
        // A 1000 ms pause keeps the search going, so "ab" finds Abbot (4). After a 1600 ms pause
        // the b starts a new search and finds Baker (2).
        QTest::newRow("a then b") << "ab" << QList<int>{0, 1000} << 4;
        QTest::newRow("a, pause, b") << "ab" << QList<int>{0, 1600} << 2;
        // The apostrophe stays part of the search text and finds O'Brien (5). After the long pause
        // only "z" remains, which finds Zeller (1).
        QTest::newRow("apostrophe") << "o'b" << QList<int>{0, 100, 100} << 5;
        QTest::newRow("apostrophe, pause, z") << "o'z" << QList<int>{0, 100, 1600} << 1;
        // When nothing matches, the cursor stays on row 10.
        QTest::newRow("no match keeps the cursor") << "q" << QList<int>{0} << 10;
        // Typed wildcards match themselves: no name begins with them.
        QTest::newRow("percent") << "%" << QList<int>{0} << 10;
        QTest::newRow("underscore") << "_" << QList<int>{0} << 10;
        // If the underscore stood for any one character, "_a" would find Baker (2), whose second
        // letter is a. The cursor staying on 10 shows it is matched literally.
        QTest::newRow("underscore, a") << "_a" << QList<int>{0, 100} << 10;
    }
    void search()
    {
        QFETCH(QString, typed);
        QFETCH(QList<int>, pauses);
        QFETCH(int, found);
        Configure();
        m_list->SetCursorRow(10);
        int itemClicks = 0;
        connect(m_list, &kv_List::ItemClick, this, [&](Variant &, int &, int &, int &, short &, short &) { ++itemClicks; });
        for (int i = 0; i < typed.size(); ++i) {
            // Each pause is added before its character, so every row needs one pause per typed
            // character, and a first pause of 0 adds no time.
            forms::Clock::Advance(quint32(pauses[i]));
            Type(m_list, typed.mid(i, 1));
        }
        QCOMPARE(m_list->CursorID().toInteger(), found);
        QCOMPARE(m_list->CursorRow(), found);
        // Type-ahead moves the cursor without raising ItemClick.
        QCOMPARE(itemClicks, 0);
        QVERIFY(Selected(*m_list).isEmpty());   // KeyboardSelect is off
        // After one full SearchResetInterval with no typing, the search text is empty again.
        forms::Clock::Advance(kv_List::SearchResetInterval);
        QCOMPARE(m_list->SearchText(), QString());
    }

    // With KeyboardSelect on, the found row is also selected. "ba" typed without a pause matches
    // Baker (2) and Bach (6), and the first in key order wins.
    void searchSelects()
    {
        Configure();
        m_list->SetKeyboardSelect(true);
        Type(m_list, QStringLiteral("ba"));
        QCOMPARE(m_list->CursorID().toInteger(), 2);
        QCOMPARE(Selected(*m_list), QList<int>{2});
    }

    void searchFieldBlankOrUnknown_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("blank") << "  ";
        QTest::newRow("no such column") << "Nope";
    }
    // A blank or unknown search field turns type-ahead off. Each character goes out as a KeyPress
    // with its character code, and the cursor stays on row 7.
    void searchFieldBlankOrUnknown()
    {
        QFETCH(QString, field);
        Configure();
        m_list->SetKeybSearchField(field);
        m_list->SetCursorRow(7);
        QList<short> presses;
        connect(m_list, &kv_List::KeyPress, this, [&](short &a) { presses << a; });
        Type(m_list, QStringLiteral("ab"));
        QCOMPARE(presses, (QList<short>{'a', 'b'}));
        QCOMPARE(m_list->CursorRow(), 7);
    }

    // Configure(false) leaves the list unpainted, so the first lookups are answered from the
    // recordset. After Refresh only rows 1 to 10 are drawn, yet key 25 and position 25 are still
    // resolved. Position 31 lies past the 30 rows and gives key 0.
    void lookups()
    {
        Configure(false);
        // Before the first paint the recordset answers.
        QCOMPARE(m_list->GetRowPos(Variant(7)), 7);
        QCOMPARE(m_list->GetRowPos(Variant(999)), -1);
        m_list->Refresh();
        QCOMPARE(m_list->GetRowPos(Variant(7)), 7);
        QCOMPARE(m_list->GetRowPos(Variant(25)), 25);
        QCOMPARE(m_list->GetRowPos(Variant(999)), -1);
        // No alternative key field is set, so the cursor's alternative key reads 0.
        QCOMPARE(m_list->CursorAltID().toInteger(), 0);
        QCOMPARE(m_list->GetIDFromPos(5), 5);
        QCOMPARE(m_list->GetIDFromPos(25), 25);
        QCOMPARE(m_list->GetIDFromPos(31), 0);
        // Without an alternative key field both answer 0.
        QCOMPARE(m_list->GetRowAltID(Variant(5)), 0);
        QCOMPARE(m_list->GetIDFromAltID(Variant(5)), 0);
        // Using the key itself as the alternative key field makes every alternative key equal its
        // row's key, so the expected values are the same numbers. 999 matches no row and gives 0.
        m_list->SetAltIDField(QStringLiteral("ClientID"));
        QCOMPARE(m_list->GetRowAltID(Variant(25)), 25);
        QCOMPARE(m_list->GetIDFromAltID(Variant(26)), 26);
        QCOMPARE(m_list->GetIDFromAltID(Variant(999)), 0);
    }
};

QTEST_MAIN(TestListKeys)
#include "test_keys.moc"
