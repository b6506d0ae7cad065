// kv_List over a database made from the delivered schema: the property bag,
// the composed SQL (the customer list's worked example word for word),
// sorting by column and back, the AND-then-OR search, range selection,
// single-field reads and writes, the cursor and the deferred paint.
#include <QDir>
#include <QMimeData>
#include <QTemporaryDir>
#include <QtTest>

#include "clientsdb.h"
#include "controls/list/kvlist.h"
#include "core/lib/database.h"
#include "core/lib/globals.h"
#include "platform/db/connection.h"
#include "platform/forms/clock.h"

using namespace vlt;
// Registers Variant with Qt's meta-type system so it can be held in a QVariant.
Q_DECLARE_METATYPE(vlt::Variant)

namespace {

// Minimal host for the list. Tests change ambient directly, with UserMode switching between run
// time and design time. extender carries the Name property the list reports, and every
// PropertyChanged call is appended to changed in call order.
class Site : public IControlSite
{
public:
    AmbientProperties ambient;
    QObject extender;
    QStringList changed;

    AmbientProperties Ambient() const override { return ambient; }
    QObject *Extender() override { return &extender; }
    void PropertyChanged(const QString &name) override { changed << name; }
    // Returns an empty path for any picture name.
    QString PicturePath(const QString &) const override { return QString(); }
};

// The fixture's customers, keys 1 .. 8; every order is free of ties.
const QList<testing::ClientRow> kClients = {
    {1, "Meier", "Peter", "Basel"},    {2, "Berg", "Anna", "Bern"},      {3, "Huber", "Lea", "Chur"},
    {4, "Arnold", "Sara", "Thun"},     {5, "Bergmann", "Jonas", "Zug"},  {6, "Zeller", "Annika", "Olten"},
    {7, "Keller", "Marco", "Biel"},    {8, "Graf", "Eva", "Aarau"},
};

// The keys of the recordset's rows in their order: "4,2,5,8,...".
QString Keys(const std::shared_ptr<db::Recordset> &rs)
{
    if (!rs)
        return QStringLiteral("<none>");
    QStringList keys;
    // Walks the recordset itself, so afterwards its position is past the last row. An empty
    // recordset gives an empty string.
    rs->MoveFirst();
    while (!rs->EOF_()) {
        keys << rs->Field(QStringLiteral("ClientID")).toText();
        rs->MoveNext();
    }
    return keys.join(QLatin1Char(','));
}

} // namespace

class TestKvList : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_path;
    Site *m_site = nullptr;
    kv_List *m_list = nullptr;

    // The customer list as its host configures it: columns with sort templates.
    void Configure(kv_List &list)
    {
        // AutoRedraw is off for the writes so only the closing Refresh paints.
        // hostConfigurationOrder expects exactly one paint pass.
        list.SetAutoRedraw(false);
        list.SetInitSQLOrder(QStringLiteral("LastName"));
        list.SetSQLSelect(QStringLiteral("SELECT * FROM tbl_Clients"));
        list.SetIDField(QStringLiteral("ClientID"));
        list.SetKeybSearchField(QStringLiteral("LastName"));
        list.SetRowHeight(16);
        list.Columns.Clear();
        // The @ in each sort template takes the direction: workedExample shows "FirstName @"
        // composing to "FirstName " ascending and "FirstName DESC" descending. Columns are
        // addressed 1-based in insertion order: 1 LastName, 2 FirstName, 3 City, 4 Plain.
        list.Columns.Add("LastName", "Name", "LastName", 0, "LastName @", "", 120);
        list.Columns.Add("FirstName", "Vorname", "FirstName", 0, "FirstName @", "", 100);
        list.Columns.Add("City", "Ort", "City", 0, "City @", "", 100);
        // Plain has neither condition nor template, so activating it does not mark it as sorting
        // (columnsThatCannotSort).
        list.Columns.Add("Plain", "Nr", "ClientID", 0, "", "", 40);
        list.SetAutoRedraw(true);
        list.Refresh();
    }
    QString Source() const { return m_list->RecordSet() ? m_list->RecordSet()->Source() : QStringLiteral("<none>"); }

private slots:
    void initTestCase()
    {
        // The manual clock makes the deferred paint in scrollChangesPaintOnceDeferred happen only
        // on Clock::Advance.
        forms::Clock::UseManual();
        QVERIFY(m_dir.isValid());
    }
    void init()
    {
        m_path = m_dir.filePath(QStringLiteral("list.mdb"));
        QString error;
        // Creates the database from the schema file in the source tree, fills it with the eight
        // customers and sets it as the global connection. The tests' own INSERT, UPDATE and DELETE
        // statements run through that connection.
        QVERIFY2(testing::CreateClientsDatabase(QStringLiteral(VLT_SOURCE_DIR "/data/schema.sql"), m_path, kClients,
                                                &error),
                 qPrintable(error));
        G().DbConnection = db::Connection::Open(m_path);
        m_site = new Site;
        // The extender's Name is what Name(), the drag text and the debug log lines show.
        m_site->extender.setProperty("Name", QStringLiteral("kvl_Customers"));
        m_list = new kv_List;
        m_list->SetSite(m_site);
        m_list->resize(300, 200);
    }
    void cleanup()
    {
        // Deletes the list before the site it was given, then drops the connection so the next
        // init opens its new file.
        delete m_list;
        delete m_site;
        G().DbConnection.reset();
    }

    // ---- properties and the bag ----

    void bagDefaults_data()
    {
        // Each row names a property and the value a new list reports for it.
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("AllowColumnResize") << "AllowColumnResize" << QVariant(true);
        QTest::newRow("AllowColumnReorder") << "AllowColumnReorder" << QVariant(true);
        QTest::newRow("ForeColor") << "ForeColor" << QVariant(0x80000012u);
        QTest::newRow("Enabled") << "Enabled" << QVariant(true);
        QTest::newRow("BorderStyle") << "BorderStyle" << QVariant(0);
        QTest::newRow("RowHeight") << "RowHeight" << QVariant(16);
        QTest::newRow("ShowHeader") << "ShowHeader" << QVariant(true);
        QTest::newRow("Appearance") << "Appearance" << QVariant(1);
        QTest::newRow("BackColor") << "BackColor" << QVariant(0x8000000Fu);
        QTest::newRow("InitSQLWhere") << "InitSQLWhere" << QVariant(QString());
        QTest::newRow("InitSQLOrder") << "InitSQLOrder" << QVariant(QString());
        QTest::newRow("StretchIcons") << "StretchIcons" << QVariant(false);
        QTest::newRow("IDField") << "IDField" << QVariant(QString());
        QTest::newRow("MultiSelect") << "MultiSelect" << QVariant(false);
        QTest::newRow("UseDefaultSQLOrder") << "UseDefaultSQLOrder" << QVariant(true);
        QTest::newRow("UseDefaultSQLWhere") << "UseDefaultSQLWhere" << QVariant(true);
        QTest::newRow("SelectedColor") << "SelectedColor" << QVariant(0x8000000Du);
        QTest::newRow("SQLSelect") << "SQLSelect" << QVariant(QString());
        QTest::newRow("AutoRedraw") << "AutoRedraw" << QVariant(true);
        QTest::newRow("HeaderGradientFrom") << "HeaderGradientFrom" << QVariant(0x8000000Fu);
        QTest::newRow("HeaderGradientTo") << "HeaderGradientTo" << QVariant(0x80000015u);
        QTest::newRow("HeaderGradientDirection") << "HeaderGradientDirection" << QVariant(1);
        QTest::newRow("OLEDropMode") << "OLEDropMode" << QVariant(0);
        QTest::newRow("OLEDragMode") << "OLEDragMode" << QVariant(0);
        QTest::newRow("DragStyle") << "DragStyle" << QVariant(0);
        QTest::newRow("NoInternalDrag") << "NoInternalDrag" << QVariant(false);
        QTest::newRow("KeybSearchField") << "KeybSearchField" << QVariant(QString());
        QTest::newRow("BooleanImageEditable") << "BooleanImageEditable" << QVariant(true);
        QTest::newRow("AltIDField") << "AltIDField" << QVariant(QString());
        QTest::newRow("KeyboardSelect") << "KeyboardSelect" << QVariant(false);
        QTest::newRow("HooverSelect") << "HooverSelect" << QVariant(false);
        QTest::newRow("UseSelectAll") << "UseSelectAll" << QVariant(true);
    }
    void bagDefaults()
    {
        QFETCH(QString, property);
        QFETCH(QVariant, value);
        // Values are read through QObject::property, so each name must also be a Qt property of
        // kv_List.
        const QByteArray name = property.toLatin1();
        // A new list, one read from an empty bag and one placed new all give the default.
        m_list->InitProperties();
        QCOMPARE(m_list->property(name), value);
        kv_List loaded;
        loaded.ReadProperties(PropertyBag());
        QCOMPARE(loaded.property(name), value);
        // The default is left out of the bag.
        PropertyBag bag;
        // A list loaded from an empty bag has no site, and it must still come out the same as one
        // given InitProperties.
        loaded.WriteProperties(bag);
        // On failure the message lists every key that was written.
        QVERIFY2(!bag.Contains(property), qPrintable(bag.Keys().join(' ')));
    }

    void bagRoundTripKeepsChangedValuesUnderTheirNames()
    {
        m_site->ambient.UserMode = false;   // design time: nothing opens
        // With UserMode false, setting SQLSelect and IDField opens no recordset, so the bag holds
        // only stored values.
        m_list->InitProperties();
        m_list->SetRowHeight(20);
        m_list->SetBackColor(0x00A2CADD);
        m_list->SetMultiSelect(true);
        m_list->SetSQLSelect(QStringLiteral("SELECT * FROM tbl_Clients"));
        m_list->SetIDField(QStringLiteral("ClientID"));
        m_list->SetBorderStyle(1);
        m_list->SetUseSelectAll(false);
        QVERIFY(!m_list->RecordSet());
        PropertyBag bag;
        m_list->WriteProperties(bag);
        // Only the seven changed properties are written. They come in the list's own write order,
        // the order of bagDefaults_data, not the order of the setter calls.
        QCOMPARE(bag.Keys(), (QStringList{"BorderStyle", "RowHeight", "BackColor", "IDField", "MultiSelect",
                                          "SQLSelect", "UseSelectAll"}));
        // BackColor is stored as a colour value rather than a plain integer.
        QCOMPARE(bag.Find("BackColor")->kind(), PropertyValue::Kind::Color);
        kv_List loaded;
        Site site;
        site.ambient.UserMode = true;
        // The loaded list sits in run mode, yet reading the bag opens nothing and paints nothing.
        loaded.SetSite(&site);
        loaded.ReadProperties(bag);
        QCOMPARE(loaded.RowHeight(), 20);
        QCOMPARE(loaded.BackColor(), 0x00A2CADDu);
        QCOMPARE(loaded.MultiSelect(), true);
        QCOMPARE(loaded.BorderStyle(), 1);
        QCOMPARE(loaded.UseSelectAll(), false);
        QCOMPARE(loaded.SQLSelect(), QStringLiteral("SELECT * FROM tbl_Clients"));
        // Loading stores the query without opening it.
        QVERIFY(!loaded.RecordSet());
        QCOMPARE(loaded.PaintPasses(), 0);
        // Loading does not report the properties it reads as changed.
        QVERIFY(site.changed.isEmpty());
    }

    // RowHeight "tall" and MultiSelect "maybe" cannot be converted, so they leave 16 and false,
    // while the readable ShowHeader false is taken.
    void unreadableBagValuesKeepTheDefault()
    {
        PropertyBag bag;
        bag.WriteProperty("RowHeight", Variant("tall"));
        bag.WriteProperty("MultiSelect", Variant("maybe"));
        bag.WriteProperty("ShowHeader", Variant(false));
        kv_List loaded;
        loaded.ReadProperties(bag);
        QCOMPARE(loaded.RowHeight(), 16);
        QCOMPARE(loaded.MultiSelect(), false);
        QCOMPARE(loaded.ShowHeader(), false);
    }

    void everyWriteIsReportedUnderItsName()
    {
        // Design time keeps SQLSelect from opening. Each write of a new value is reported once, in
        // call order.
        m_site->ambient.UserMode = false;
        m_list->SetKeybSearchField(QStringLiteral("LastName"));
        m_list->SetAutoRedraw(false);
        m_list->SetHeaderGradientTo(0);
        m_list->SetOLEDropMode(1);
        m_list->SetSQLSelect(QStringLiteral("SELECT * FROM tbl_Clients"));
        // A text that differs only in letter case counts as unchanged and is not reported.
        m_list->SetSQLSelect(QStringLiteral("select * from TBL_CLIENTS"));   // the same text: nothing
        QCOMPARE(m_site->changed, (QStringList{"KeybSearchField", "AutoRedraw", "HeaderGradientTo", "OLEDropMode",
                                               "SQLSelect"}));
        // OLEDropMode 1 also turns on the widget's drop acceptance.
        QVERIFY(m_list->acceptDrops());
    }

    void rowHeightBelowOneIsOne_data()
    {
        QTest::addColumn<int>("written");
        QTest::addColumn<int>("read");
        // Heights of 0 or below are stored as 1, and 1 and above are kept.
        QTest::newRow("0") << 0 << 1;
        QTest::newRow("negative") << -7 << 1;
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("24") << 24 << 24;
    }
    void rowHeightBelowOneIsOne()
    {
        QFETCH(int, written);
        QFETCH(int, read);
        m_list->SetRowHeight(written);
        QCOMPARE(m_list->RowHeight(), read);
    }

    // The colour value has red in its low byte: 0x00102030 gives red 0x30, green 0x20 and blue
    // 0x10 in the window palette. Switching Appearance either way does not replace it.
    void appearanceKeepsTheBackground()
    {
        m_list->SetBackColor(0x00102030);
        m_list->SetAppearance(0);
        QCOMPARE(m_list->BackColor(), 0x00102030u);
        m_list->SetAppearance(1);
        QCOMPARE(m_list->BackColor(), 0x00102030u);
        QCOMPARE(m_list->palette().color(QPalette::Window), QColor(0x30, 0x20, 0x10));
    }

    void headerAndColumnWidths()
    {
        // The header is 21 pixels high while shown and 0 when hidden.
        QCOMPARE(m_list->GetHeaderHeight(), 21);
        m_list->SetShowHeader(false);
        QCOMPARE(m_list->GetHeaderHeight(), 0);
        m_list->Columns.Add("A", "", "", 0, "", "", 100);
        m_list->Columns.Add("B", "", "", 0, "", "", 50)->SetVisible(false);
        m_list->Columns.Add("C", "", "", 0, "", "", 30);
        // Only visible columns count: 100 plus 30, with the hidden 50 left out.
        QCOMPARE(m_list->GetTotalColumnWidth(), 130);
        // Adding this width to 130 exceeds the int range, so the sum throws std::overflow_error
        // instead of wrapping.
        m_list->Columns.Add("D", "", "", 0, "", "", 2147483600.0);
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, m_list->GetTotalColumnWidth());
    }

    void nameAndHandle()
    {
        QCOMPARE(m_list->Name(), QStringLiteral("kvl_Customers"));
        bool ok = false;
        // hWnd is returned as text that parses as an unsigned 64-bit number.
        m_list->hWnd().toULongLong(&ok);
        QVERIFY(ok);
    }

    // RecordCount cannot be written. The setter throws ControlError with one code under the site's
    // default ambient and with another once UserMode is false.
    void recordCountCannotBeWritten()
    {
        QCOMPARE(m_list->RecordCount(), 0);
        try {
            m_list->SetRecordCount(5);
            QFAIL("accepted at run time");
        } catch (const ControlError &e) {
            QCOMPARE(int(e.code()), 382);
        }
        m_site->ambient.UserMode = false;
        try {
            m_list->SetRecordCount(5);
            QFAIL("accepted at design time");
        } catch (const ControlError &e) {
            QCOMPARE(int(e.code()), 387);
        }
    }

    // ---- the query ----

    void anUnconfiguredListHoldsNoRows()
    {
        // Without SQLSelect nothing opens: there is no recordset, the count is 0 and any key gives
        // row -1.
        QVERIFY(!m_list->RecordSet());
        QCOMPARE(m_list->RecordCount(), 0);
        QCOMPARE(m_list->GetRowFromID(Variant(1)), -1);
        m_list->ChangeRecordset();   // no SQLSelect: the query fails, nothing else happens
        QVERIFY(!m_list->RecordSet());
    }

    void hostConfigurationOrder()
    {
        Configure(*m_list);
        // The source is SQLSelect plus InitSQLOrder as ORDER BY. In last-name order the keys run
        // Arnold 4, Berg 2, Bergmann 5, Graf 8, Huber 3, Keller 7, Meier 1, Zeller 6.
        QCOMPARE(Source(), QStringLiteral("SELECT * FROM tbl_Clients ORDER BY LastName"));
        QCOMPARE(m_list->RecordCount(), 8);
        QCOMPARE(Keys(m_list->RecordSet()), QStringLiteral("4,2,5,8,3,7,1,6"));
        // Writes under AutoRedraw False did not paint; Refresh did, once.
        QCOMPARE(m_list->PaintPasses(), 1);
        // Before any cursor move the cursor key reads -1 and its row 0.
        QCOMPARE(m_list->CursorID().rawInteger(), qint64(-1));
        QCOMPARE(m_list->CursorRow(), 0);
    }

    void designTimeOpensNothing()
    {
        // In design time neither Configure nor an explicit ChangeRecordset opens a recordset.
        m_site->ambient.UserMode = false;
        Configure(*m_list);
        QVERIFY(!m_list->RecordSet());
        m_list->ChangeRecordset();
        QVERIFY(!m_list->RecordSet());
    }

    void workedExample()
    {
        Configure(*m_list);
        const QString select = QStringLiteral("SELECT * FROM tbl_Clients");
        QCOMPARE(Source(), select + " ORDER BY LastName");

        // A header click on the first-name column, then a second one.
        m_list->ActivateSQLofColumn(2, false);
        m_list->ChangeRecordset();
        QCOMPARE(Source(), select + " ORDER BY FirstName ");
        QCOMPARE(Keys(m_list->RecordSet()), QStringLiteral("2,6,8,5,3,7,1,4"));
        // A second activation of the same column flips it to descending, and while a column sorts
        // the default order is off.
        m_list->ActivateSQLofColumn(2, false);
        m_list->ChangeRecordset();
        QCOMPARE(Source(), select + " ORDER BY FirstName DESC");
        QCOMPARE(m_list->UseDefaultSQLOrder(), false);

        // The last-name column with a modifier: two sorting columns in insertion order.
        m_list->ActivateSQLofColumn(1, true);
        // With the modifier, the last-name column joins the active first-name column instead of
        // replacing it. The last names have no ties, so the first-name part never changes the
        // order.
        m_list->ChangeRecordset();
        QCOMPARE(Source(), select + " ORDER BY LastName, FirstName DESC");
        QCOMPARE(Keys(m_list->RecordSet()), QStringLiteral("4,2,5,8,3,7,1,6"));

        // A search keeps the sort settings; AND finds rows.
        m_list->SetAutoRedraw(false);
        // AutoRedraw is off so the condition write and the requery paint once, on Refresh. @@AND@@
        // marks the join: the first composition puts AND there, and only Anna Berg of Bern, key 2,
        // matches both parts.
        m_list->SetInitSQLWhere(QStringLiteral("(FirstName like '%Anna%' @@AND@@ City like '%Bern%')"));
        m_list->SetUseDefaultSQLWhere(true);
        m_list->ChangeRecordset();
        m_list->SetAutoRedraw(true);
        m_list->Refresh();
        QCOMPARE(Source(), select + " WHERE (FirstName like '%Anna%' AND City like '%Bern%') ORDER BY LastName, FirstName DESC");
        QCOMPARE(Keys(m_list->RecordSet()), QStringLiteral("2"));
        QCOMPARE(m_list->UseDefaultSQLWhere(), true);

        // No row for AND: the same text with OR.
        m_list->SetInitSQLWhere(QStringLiteral("(FirstName like '%Anna%' @@AND@@ City like '%Chur%')"));
        // Anna lives in Bern and Lea in Chur, so AND finds no row. The list composes the same text
        // again with OR and gets keys 2 and 3, still in the kept sort.
        m_list->ChangeRecordset();
        QCOMPARE(Source(), select + " WHERE (FirstName like '%Anna%' OR City like '%Chur%') ORDER BY LastName, FirstName DESC");
        QCOMPARE(Keys(m_list->RecordSet()), QStringLiteral("2,3"));
    }

    void sortByAColumnAndBack()
    {
        Configure(*m_list);
        const QString byName = Keys(m_list->RecordSet());
        // City ascending gives Aarau 8, Basel 1, Bern 2, Biel 7, Chur 3, Olten 6, Thun 4, Zug 5.
        m_list->ActivateSQLofColumn(3, false);   // City
        m_list->ChangeRecordset();
        QCOMPARE(Keys(m_list->RecordSet()), QStringLiteral("8,1,2,7,3,6,4,5"));
        QVERIFY(m_list->Columns.Item(3)->SortActive());
        QCOMPARE(m_list->Columns.Item(3)->ColumnSortAsc(), true);
        // Another column without a modifier resets the city column's direction.
        m_list->ActivateSQLofColumn(2, false);
        QCOMPARE(m_list->Columns.Item(3)->SortActive(), false);
        QCOMPARE(m_list->Columns.Item(3)->ColumnSortAsc(), false);
        // DeactivateSQLofAllColumns returns 0, requeries with the default order and paints exactly
        // once.
        const int before = m_list->PaintPasses();
        QCOMPARE(m_list->DeactivateSQLofAllColumns(), 0);
        QCOMPARE(m_list->PaintPasses(), before + 1);
        QCOMPARE(Source(), QStringLiteral("SELECT * FROM tbl_Clients ORDER BY LastName"));
        QCOMPARE(Keys(m_list->RecordSet()), byName);
        QCOMPARE(m_list->UseDefaultSQLOrder(), true);
        // The directions stay for the next activation.
        QCOMPARE(m_list->Columns.Item(2)->ColumnSortAsc(), true);
    }

    void columnsThatCannotSort()
    {
        Configure(*m_list);
        m_list->ActivateSQLofColumn(2, false);
        m_list->ActivateSQLofColumn(4, false);   // no condition, no template
        m_list->ActivateSQLofColumn(0, false);   // no column
        m_list->ActivateSQLofColumn(99, false);  // no such column
        // Column 4 and the out-of-range calls leave the earlier activation of column 2 standing.
        QVERIFY(!m_list->Columns.Item(4)->SortActive());
        QVERIFY(m_list->Columns.Item(2)->SortActive());
        // Deactivating a single column clears both its activation and its direction.
        m_list->DeactivateSQLofColumn(2);
        QVERIFY(!m_list->Columns.Item(2)->SortActive());
        QCOMPARE(m_list->Columns.Item(2)->ColumnSortAsc(), false);
    }

    void columnConditionsReplaceTheDefault()
    {
        Configure(*m_list);
        m_list->Columns.Item(3)->SetSQLWhere(QStringLiteral("City='Bern'"));
        // With ClientID<5 the default condition keeps keys 1 to 4, which in last-name order are
        // Arnold 4, Berg 2, Huber 3, Meier 1.
        m_list->SetInitSQLWhere(QStringLiteral("ClientID<5"));
        m_list->ChangeRecordset();
        QCOMPARE(Keys(m_list->RecordSet()), QStringLiteral("4,2,3,1"));
        m_list->ActivateSQLofColumn(3, false);   // City: condition and sort
        m_list->ChangeRecordset();
        // The column's condition replaces the default condition instead of being joined to it, and
        // the column sort replaces the default order. Both default flags then read false.
        QCOMPARE(Source(), QStringLiteral("SELECT * FROM tbl_Clients WHERE City='Bern' ORDER BY City "));
        QCOMPARE(m_list->UseDefaultSQLWhere(), false);
        QCOMPARE(m_list->UseDefaultSQLOrder(), false);
        // Writing True to the default condition ends the column's activation,
        // condition and sort alike; the next composition uses the defaults.
        m_list->SetUseDefaultSQLWhere(true);
        QVERIFY(!m_list->Columns.Item(3)->SortActive());
        m_list->ChangeRecordset();
        QCOMPARE(Source(), QStringLiteral("SELECT * FROM tbl_Clients WHERE ClientID<5 ORDER BY LastName"));
        // The sort of a column without a condition ends with the default order.
        m_list->ActivateSQLofColumn(2, false);
        m_list->SetUseDefaultSQLWhere(true);
        // Column 2 has no condition, so switching the default condition back on leaves its sort
        // active.
        QVERIFY(m_list->Columns.Item(2)->SortActive());
        m_list->SetUseDefaultSQLOrder(true);
        QVERIFY(!m_list->Columns.Item(2)->SortActive());
        // False only stores; the next composition sets it again.
        m_list->SetUseDefaultSQLOrder(false);
        m_list->ChangeRecordset();
        // No column is active now, so composition turns the default order back on.
        QCOMPARE(m_list->UseDefaultSQLOrder(), true);
    }

    void requeryRunsTheOldText()
    {
        Configure(*m_list);
        m_list->SetInitSQLWhere(QStringLiteral("City='Bern'"));
        m_list->ChangeRecordset();
        m_list->SetInitSQLWhere(QStringLiteral("City='Zug'"));
        G().DbConnection->Execute(QStringLiteral("INSERT INTO tbl_Clients (ClientID, LastName, City) VALUES (9, 'Abt', 'Bern')"));
        // Requery reruns the stored source text, so the later InitSQLWhere for Zug is not used.
        // The inserted Abt of Bern sorts before Berg.
        m_list->Requery();
        QCOMPARE(Source(), QStringLiteral("SELECT * FROM tbl_Clients WHERE City='Bern' ORDER BY LastName"));
        QCOMPARE(Keys(m_list->RecordSet()), QStringLiteral("9,2"));
    }

    void requeryAfterAndKeepsAnd()
    {
        Configure(*m_list);
        m_list->SetInitSQLWhere(QStringLiteral("(FirstName like 'Anna' @@AND@@ City like 'Bern')"));
        m_list->ChangeRecordset();
        QCOMPARE(Keys(m_list->RecordSet()), QStringLiteral("2"));
        G().DbConnection->Execute(QStringLiteral("DELETE FROM tbl_Clients WHERE ClientID=2"));
        // Requery reruns the AND text that matched before. With row 2 deleted it returns no rows.
        m_list->Requery();
        QCOMPARE(Keys(m_list->RecordSet()), QString());   // no fall back to OR
    }

    void aFailingQueryLeavesNoRecordset()
    {
        Configure(*m_list);
        // The failing query drops the old recordset instead of keeping it.
        m_list->SetSQLSelect(QStringLiteral("SELECT * FROM tbl_NoSuchTable"));
        QVERIFY(!m_list->RecordSet());
        QCOMPARE(m_list->RecordCount(), 0);
        QCOMPARE(m_list->GetRowFromID(Variant(1)), -1);
        m_list->EnsureVisible(Variant(1));   // only paints
    }

    void handedOverRecordset()
    {
        Configure(*m_list);
        // The list takes this very recordset object and adopts its source as SQLSelect.
        auto rs = OpenRecordset(QStringLiteral("SELECT * FROM tbl_Clients WHERE City='Basel'"));
        m_list->SetRecordSet(rs);
        QCOMPARE(m_list->RecordSet().get(), rs.get());
        QCOMPARE(m_list->SQLSelect(), QStringLiteral("SELECT * FROM tbl_Clients WHERE City='Basel'"));
        QCOMPARE(m_list->RecordCount(), 1);
        // A null recordset is refused with ControlError, and the list is left holding none.
        QVERIFY_THROWS_EXCEPTION(ControlError, m_list->SetRecordSet(nullptr));
        QVERIFY(!m_list->RecordSet());
    }

    void detachAndAttach()
    {
        Configure(*m_list);
        auto rs = m_list->RecordSet();
        // Detaching closes the recordset, and the local shared pointer keeps the object alive for
        // the IsOpen check. AttachDatabase opens the query again with all 8 rows.
        m_list->DetachRecordset();
        QVERIFY(!m_list->RecordSet());
        QVERIFY(!rs->IsOpen());
        m_list->AttachDatabase();
        QCOMPARE(m_list->RecordCount(), 8);
    }

    void sqlExecuteLeavesTheListAlone()
    {
        Configure(*m_list);
        auto rs = m_list->RecordSet();
        // SQLExecute runs statements without replacing the list's recordset, and a failing one
        // raises nothing. GetFieldValue sees the new city because it runs its own query.
        m_list->SQLExecute(QStringLiteral("UPDATE tbl_Clients SET City='Olten' WHERE ClientID=3"));
        m_list->SQLExecute(QStringLiteral("UPDATE tbl_NoSuchTable SET x=1"));   // passes silently
        QCOMPARE(m_list->RecordSet().get(), rs.get());
        QCOMPARE(m_list->GetFieldValue(Variant(3), QStringLiteral("City")).toText(), QStringLiteral("Olten"));
    }

    // ---- rows by key and position ----

    void rowFromIdOutsideTheView()
    {
        Configure(*m_list);
        // Key 8 is Graf, fourth in last-name order. The key given as the text "8" finds the same
        // row.
        QCOMPARE(m_list->GetRowFromID(Variant(8)), 4);
        QCOMPARE(m_list->GetRowFromID(Variant("8")), 4);
        QCOMPARE(m_list->GetRowFromID(Variant(42)), -1);
        // Text that is not a plain key value finds no row.
        QCOMPARE(m_list->GetRowFromID(Variant("8 OR 1=1")), -1);
    }

    void selectRange_data()
    {
        // from and to are positions in last-name order. fromAfter is the value SelectRange leaves
        // in its by-reference from argument.
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("selected");   // keys in the order of LastName
        QTest::addColumn<int>("fromAfter");
        QTest::newRow("first row") << 1 << 1 << "4" << 1;
        // From 0 to 5, the missing bound takes the other's value, so only position 5, Huber (3),
        // is selected and from becomes 5.
        QTest::newRow("a bound of 0 takes the other") << 0 << 5 << "3" << 5;
        // Reversed bounds select positions 1 to 3 yet leave from at 3.
        QTest::newRow("reversed") << 3 << 1 << "4,2,5" << 3;
        QTest::newRow("to the last row") << 6 << 8 << "7,1,6" << 6;
        // The range is cut at the eighth row, so 7 to 20 selects Meier 1 and Zeller 6.
        QTest::newRow("past the last row") << 7 << 20 << "1,6" << 7;
        QTest::newRow("all") << 1 << 8 << "4,2,5,8,3,7,1,6" << 1;
        QTest::newRow("both 0: nothing") << 0 << 0 << "" << 0;
        QTest::newRow("beyond the end") << 10 << 12 << "" << 10;
    }
    void selectRange()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, selected);
        QFETCH(int, fromAfter);
        Configure(*m_list);
        // SelectRange takes its bounds by reference, so lvalues are needed. The range selected
        // here is dropped by the next call.
        int a = 2, b = 4;
        m_list->SelectRange(a, b);   // replaced by the next call
        const int paints = m_list->PaintPasses();
        m_list->SelectRange(from, to);
        QCOMPARE(m_list->GetSelectedIDs(), selected);
        QCOMPARE(from, fromAfter);
        // SelectRange does not paint itself.
        QCOMPARE(m_list->PaintPasses(), paints);   // the callers paint
    }

    void selectRangeNeedsKeyAndRows()
    {
        m_list->SelectedRows.Add(Variant(1), true);
        // Without a recordset the earlier selection is only cleared. The same happens once the key
        // field is empty.
        m_list->SelectRange(1, 3);   // no recordset: only cleared
        QCOMPARE(m_list->SelectedRows.Count(), 0);
        Configure(*m_list);
        m_list->SetIDField(QString());
        m_list->SelectRange(1, 3);
        QCOMPARE(m_list->SelectedRows.Count(), 0);
    }

    void selectRangeTakesTheAlternativeKey()
    {
        Configure(*m_list);
        // With City as the alternative key field, each selected entry records its row's city: key
        // 2, Berg, lives in Bern.
        m_list->SetAltIDField(QStringLiteral("City"));
        m_list->SelectRange(1, 2);
        QCOMPARE(m_list->SelectedRows.Item(Variant(2))->AltID.toText(), QStringLiteral("Bern"));
    }

    void selectedKeys()
    {
        QCOMPARE(m_list->GetSelectedIDs(), QString());
        // Entries added with false stay in SelectedRows but do not count as selected. No recordset
        // is open here, so the answers come from SelectedRows alone.
        m_list->SelectedRows.Add(Variant(4), true);
        m_list->SelectedRows.Add(Variant(7), false);
        m_list->SelectedRows.Add(Variant(9), true);
        m_list->SelectedRows.Add(Variant(12), true);
        // Selected keys come out in insertion order, joined by a comma unless another separator is
        // given.
        QCOMPARE(m_list->GetSelectedIDs(), QStringLiteral("4,9,12"));
        QCOMPARE(m_list->GetSelectedIDs(QStringLiteral(" OR ID=")), QStringLiteral("4 OR ID=9 OR ID=12"));
        QVERIFY(m_list->IsIDSelected(Variant(9)));
        QVERIFY(!m_list->IsIDSelected(Variant(7)));
        QVERIFY(!m_list->IsIDSelected(Variant(5)));
    }

    // ---- single fields ----

    void fieldValueByItsOwnQuery()
    {
        Configure(*m_list);
        const auto rs = m_list->RecordSet();
        // Moves the list's recordset to its last row so the lookups can be shown to leave it
        // there.
        rs->MoveLast();
        QCOMPARE(m_list->GetFieldValue(Variant(3), QStringLiteral("LastName")).toText(), QStringLiteral("Huber"));
        QCOMPARE(m_list->GetFieldValue(Variant("3"), QStringLiteral("City")).toText(), QStringLiteral("Chur"));
        QCOMPARE(rs->AbsolutePosition(), 8);   // the list's own recordset did not move
        // A key with no row gives an empty text, an unknown field gives an empty Variant, and a
        // key text carrying extra SQL gives an empty text.
        const Variant none = m_list->GetFieldValue(Variant(42), QStringLiteral("LastName"));
        QVERIFY(none.isText() && none.rawText().isEmpty());
        QVERIFY(m_list->GetFieldValue(Variant(3), QStringLiteral("NoSuchField")).isEmpty());
        const Variant refused = m_list->GetFieldValue(Variant("3 OR 1=1"), QStringLiteral("LastName"));
        QVERIFY(refused.isText() && refused.rawText().isEmpty());
    }

    void setFieldValue()
    {
        Configure(*m_list);
        QStringList events;
        // The direct connection runs the handler inside SetFieldValue, so events is already filled
        // when the call returns.
        connect(m_list, &kv_List::ValueChanged, this,
                [&](Variant &id, QString &field, Variant &value) {
                    events << QStringLiteral("%1 %2 %3").arg(id.toText(), field, value.toText());
                },
                Qt::DirectConnection);
        int paints = m_list->PaintPasses();
        // A changed value raises ValueChanged with key, field and new value and paints once. The
        // list's recordset is left on the written row, key 5.
        m_list->SetFieldValue(Variant(5), QStringLiteral("City"), Variant("Aarau"));
        QCOMPARE(events, QStringList{"5 City Aarau"});
        QCOMPARE(m_list->PaintPasses(), paints + 1);
        QCOMPARE(m_list->GetFieldValue(Variant(5), QStringLiteral("City")).toText(), QStringLiteral("Aarau"));
        QCOMPARE(m_list->RecordSet()->Field(QStringLiteral("ClientID")).rawInteger(), qint64(5));

        // The same value: written and painted, no event.
        paints = m_list->PaintPasses();
        // Writing the same value again still writes and paints but raises no event.
        m_list->SetFieldValue(Variant(5), QStringLiteral("City"), Variant("Aarau"));
        QCOMPARE(m_list->PaintPasses(), paints + 1);
        QCOMPARE(events.size(), 1);

        // No such row: nothing.
        m_list->SetFieldValue(Variant(42), QStringLiteral("City"), Variant("Genf"));
        // A key with no row changes nothing: no paint and no event.
        QCOMPARE(m_list->PaintPasses(), paints + 1);
        QCOMPARE(events.size(), 1);
    }

    void refusedWritesLeaveNothingPending()
    {
        Configure(*m_list);
        int events = 0;
        connect(m_list, &kv_List::ValueChanged, this, [&](Variant &, QString &, Variant &) { ++events; },
                Qt::DirectConnection);
        // A text longer than the column is refused.
        m_list->SetFieldValue(Variant(5), QStringLiteral("ZIP"), Variant(QString(80, QLatin1Char('9'))));
        QCOMPARE(m_list->GetFieldValue(Variant(5), QStringLiteral("ZIP")).toText(), QString());
        // A row that another writer changed since the list read it is not overwritten,
        // and the refused change does not come back with the next move.
        G().DbConnection->Execute(QStringLiteral("UPDATE tbl_Clients SET City='Wil' WHERE ClientID=5"));
        // The direct UPDATE has already changed row 5 outside the list, so this write is refused.
        // Moving the list's recordset to the first and last row afterwards still leaves Wil, and
        // no event is raised.
        m_list->SetFieldValue(Variant(5), QStringLiteral("City"), Variant("Aarau"));
        m_list->RecordSet()->MoveFirst();
        m_list->RecordSet()->MoveLast();
        QCOMPARE(m_list->GetFieldValue(Variant(5), QStringLiteral("City")).toText(), QStringLiteral("Wil"));
        QCOMPARE(events, 0);
    }

    // ---- the cursor ----

    void cursorRowWrites()
    {
        Configure(*m_list);
        // Position 2 is Berg, whose key is also 2.
        m_list->SetCursorRow(2);
        QCOMPARE(m_list->CursorID().rawInteger(), qint64(2));
        // A row past the last one is stored as the cursor row, while the cursor key stays 2.
        m_list->SetCursorRow(20);   // beyond the last row
        QCOMPARE(m_list->CursorRow(), 20);
        QCOMPARE(m_list->CursorID().rawInteger(), qint64(2));
    }

    void cursorIdWrites()
    {
        Configure(*m_list);
        m_list->SetAltIDField(QStringLiteral("City"));
        // Three painted rows (Arnold, Berg, Bergmann): Graf (8) lies below them
        // and is found in the recordset, which gives its alternative key too.
        m_list->resize(300, kv_List::HeaderHeight + 2 * 16);
        m_list->Refresh();
        m_list->SetCursorID(Variant(8));
        QCOMPARE(m_list->CursorRow(), 4);
        QCOMPARE(m_list->CursorAltID().toText(), QStringLiteral("Aarau"));
        // A painted row answers from the drawn rows and leaves the alternative key.
        m_list->SetCursorID(Variant(2));
        QCOMPARE(m_list->CursorRow(), 2);
        QCOMPARE(m_list->CursorAltID().toText(), QStringLiteral("Aarau"));
        // An unknown key gives row -1 and resets the alternative key to 0.
        m_list->SetCursorID(Variant(42));
        QCOMPARE(m_list->CursorRow(), -1);
        QCOMPARE(m_list->CursorAltID().rawInteger(), qint64(0));
    }

    // A host puts the list back on the row it shows: that row alone is
    // selected and under the cursor (none for 0), whatever was selected
    // before, and nothing raises when the list could not read its rows.
    void pointAt_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("readFailed");
        QTest::addColumn<int>("cursorRow");
        QTest::addColumn<QString>("selected");
        QTest::newRow("a listed row") << 8 << false << 4 << QStringLiteral("8");
        QTest::newRow("no row") << 0 << false << -1 << QString();
        QTest::newRow("a row of a list that could not read") << 8 << true << -1 << QStringLiteral("8");
    }
    void pointAt()
    {
        QFETCH(int, id);
        QFETCH(bool, readFailed);
        QFETCH(int, cursorRow);
        QFETCH(QString, selected);
        Configure(*m_list);
        // Keys 2 and 3 are selected and 3 is under the cursor before PointAt, so the result shows
        // both are replaced.
        m_list->SelectedRows.Add(Variant(2), true);
        m_list->SelectedRows.Add(Variant(3), true);
        m_list->SetCursorID(Variant(3));
        // Pointing the list at a missing table drops its recordset, which is the read-failure
        // case.
        if (readFailed)
            m_list->SetSQLSelect(QStringLiteral("SELECT * FROM tbl_NoSuchTable"));
        // PointAt sets the cursor key to id and leaves only id selected. The row comes out as 4
        // for Graf, and as -1 for key 0 or when no recordset could be read.
        m_list->PointAt(Variant(id));
        QCOMPARE(m_list->CursorID().rawInteger(), qint64(id));
        QCOMPARE(m_list->CursorRow(), cursorRow);
        QStringList keys;
        // Walks the selection entries themselves, including any stored as not selected.
        for (const auto &entry : m_list->SelectedRows)
            keys << entry.item->ID.toText();
        QCOMPARE(keys.join(QLatin1Char(',')), selected);
    }

    void resetKeepsTheSelection()
    {
        Configure(*m_list);
        m_list->ActivateSQLofColumn(2, false);
        m_list->ChangeRecordset();
        m_list->SelectedRows.Add(Variant(3), true);
        // Reset sets the cursor key and alternative key to 0 and the row to 1. It returns the
        // column sort to the default order and the vertical scroll to 0, but keeps the selected
        // key 3.
        m_list->Reset();
        QCOMPARE(m_list->CursorID().rawInteger(), qint64(0));
        QCOMPARE(m_list->CursorRow(), 1);
        QCOMPARE(m_list->CursorAltID().rawInteger(), qint64(0));
        QCOMPARE(Source(), QStringLiteral("SELECT * FROM tbl_Clients ORDER BY LastName"));
        QCOMPARE(m_list->SelectedRows.Count(), 1);
        QCOMPARE(m_list->ScrollBars().Value(cScrollBars::BarVertical), 0);
    }

    // ---- timers ----

    void scrollChangesPaintOnceDeferred()
    {
        Configure(*m_list);
        cScrollBars &bars = m_list->ScrollBars();
        // A maximum of 1000 keeps the values 16 and 32 in range.
        bars.SetMax(cScrollBars::BarVertical, 1000);
        const int paints = m_list->PaintPasses();
        bars.SetValue(cScrollBars::BarVertical, 16);
        bars.SetValue(cScrollBars::BarVertical, 32);
        bars.ScrollMessage(cScrollBars::BarVertical, cScrollBars::LineDown);
        // Neither the value writes nor the line scroll paint at once. The single deferred paint
        // comes after 1 ms of manual clock, and 50 ms later no further one has followed.
        QCOMPARE(m_list->PaintPasses(), paints);
        forms::Clock::Advance(1);
        QCOMPARE(m_list->PaintPasses(), paints + 1);
        forms::Clock::Advance(50);
        QCOMPARE(m_list->PaintPasses(), paints + 1);
        // Thumb tracking paints at every step.
        bars.ScrollMessage(cScrollBars::BarVertical, cScrollBars::ThumbTrack, 100);
        bars.ScrollMessage(cScrollBars::BarVertical, cScrollBars::ThumbTrack, 120);
        QCOMPARE(m_list->PaintPasses(), paints + 3);
        forms::Clock::Advance(10);
        QCOMPARE(m_list->PaintPasses(), paints + 3);
    }

    void dragData()
    {
        Configure(*m_list);
        // The cursor goes to Graf, key 8 at row 4.
        m_list->SetCursorID(Variant(8));
        QMimeData data;
        int seen = -1;
        connect(m_list, &kv_List::OLEStartDrag, this,
                [&](QMimeData *d, int &effects) {
                    QCOMPARE(d, &data);
                    seen = effects;
                    effects = 3;   // the host may widen the effects
                },
                Qt::DirectConnection);
        int effects = 0;
        QVERIFY(!m_list->DragSourceActive());
        // StartDragData fills the data with the list's name, cursor key and row as text, plus the
        // private format. It then raises OLEStartDrag with the same object: the handler sees
        // effects 2 although the caller passed 0, and its change to 3 comes back through the
        // reference.
        m_list->StartDragData(&data, effects);
        QCOMPARE(data.text(), QStringLiteral("kv_List=kvl_Customers ID=8 Row=4"));
        QVERIFY(data.hasFormat(QString::fromLatin1(kv_List::PrivateDragFormat)));
        QCOMPARE(seen, 2);
        QCOMPARE(effects, 3);
        // The list stays the drag source until it loses focus.
        QVERIFY(m_list->DragSourceActive());
        // Losing the focus clears it.
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(m_list, &out);
        QVERIFY(!m_list->DragSourceActive());
    }

    void formatDuration_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        // Zero shows "--:--". 59.6 s rounds to 60 and shows "01'00''". 3725 s is 1 h 2 min 5 s,
        // with the hours before the colon. 90061 s is one day plus 1 h 1 min 1 s, and the day is
        // dropped.
        QTest::newRow("0") << 0.0 << "--:--";
        QTest::newRow("59") << 59.0 << "00'59''";
        QTest::newRow("rounded") << 59.6 << "01'00''";
        QTest::newRow("an hour and more") << 3725.0 << "1:02'05''";
        QTest::newRow("a day drops out") << 90061.0 << "1:01'01''";
    }
    void formatDuration()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(kv_List::FormatDuration(seconds), text);
    }

    void debugLog()
    {
        const QString old = QDir::currentPath();
        // AddLog_ writes to a file in the current directory, so the directory is switched to the
        // temporary one and restored before any check on the file can fail.
        QVERIFY(QDir::setCurrent(m_dir.path()));
        m_list->AddLog_(QStringLiteral(" one"));
        m_list->AddLog_(QStringLiteral(" two"));
        QDir::setCurrent(old);
        QFile f(m_dir.filePath(QStringLiteral("EXE_kv_List_debug.txt")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Each line holds the list's Name, then the text as given with its leading space, then
        // CRLF. The second call appends to the first.
        QCOMPARE(f.readAll(), QByteArray("kvl_Customers one\r\nkvl_Customers two\r\n"));
    }
};

QTEST_MAIN(TestKvList)
#include "test_kvlist.moc"
