// kv_List's property pages: filled from the first selected list, written
// back to it, the Changed flag, and values or properties a control lacks.
#include <QCheckBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "controls/list/kvlist.h"
#include "controls/list/proppage.h"
#include "core/lib/schemafixture.h"

using namespace vlt;

namespace {

// A control with only some of the Data page's properties.
class PartList : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString SQLSelect MEMBER sqlSelect)
    Q_PROPERTY(QString IDField MEMBER idField)
    Q_PROPERTY(QString InitSQLWhere MEMBER initSQLWhere)
public:
    // Starts with a select text and an ID field so the Data page has text to show. It has no
    // UseDefaultSQLWhere, UseDefaultSQLOrder or InitSQLOrder property.
    QString sqlSelect = QStringLiteral("SELECT * FROM tbl_States");
    QString idField = QStringLiteral("StateID");
    QString initSQLWhere;
};

// Each name is also the object name of a check box with a "chk" prefix, which is how
// behaviourChecks finds the box.
const QStringList kBehaviourChecks{QStringLiteral("StretchIcons"), QStringLiteral("ShowHeader"),
                                   QStringLiteral("Enabled"), QStringLiteral("AutoRedraw"),
                                   QStringLiteral("MultiSelect"), QStringLiteral("AllowColumnReorder"),
                                   QStringLiteral("AllowColumnResize")};
// All properties the Data page fills and writes, compared before and after an apply.
const QStringList kDataProperties{QStringLiteral("SQLSelect"), QStringLiteral("UseDefaultSQLWhere"),
                                  QStringLiteral("UseDefaultSQLOrder"), QStringLiteral("IDField"),
                                  QStringLiteral("InitSQLOrder"), QStringLiteral("InitSQLWhere")};

// Reads each name through QObject::property. A name the object lacks gives an invalid QVariant, so
// two maps still compare equal when both objects lack it.
QVariantMap Values(QObject *o, const QStringList &names)
{
    QVariantMap m;
    for (const QString &n : names)
        m.insert(n, o->property(n.toLatin1().constData()));
    return m;
}

// RowHeight is a text field, not a check box, so it is added here rather than kept in
// kBehaviourChecks, which also feeds the data rows.
QStringList BehaviourProperties()
{
    return kBehaviourChecks + QStringList{QStringLiteral("RowHeight")};
}

} // namespace

class TestPropPage : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Gives a list one known set of values. Later tests compare against a second list passed
    // through SetUp, so any property it leaves alone must still match between two lists built this
    // way.
    static void SetUp(kv_List &list)
    {
        list.SetAutoRedraw(false);
        list.SetInitSQLOrder(QStringLiteral("StateText"));
        list.SetInitSQLWhere(QStringLiteral("StateID>1"));
        list.SetSQLSelect(QStringLiteral("SELECT * FROM tbl_States"));
        list.SetIDField(QStringLiteral("StateID"));
        list.SetRowHeight(20);
        list.SetShowHeader(false);
        list.SetMultiSelect(true);
    }

private slots:
    // The database file lives in m_dir, which stays alive with the test object, so the file
    // outlasts every test function.
    void initTestCase()
    {
        const QString path = m_dir.filePath(QStringLiteral("pages.mdb"));
        QVERIFY(fixture::MakeDatabase(path));
        fixture::UseDatabase(path);
    }
    void cleanupTestCase() { fixture::CloseDatabase(); }

    void pagesInOrder()
    {
        Data data;
        Behaviour behaviour;
        QCOMPARE(data.Caption(), QStringLiteral("Data"));
        QCOMPARE(behaviour.Caption(), QStringLiteral("Behaviour"));
        QCOMPARE(behaviour.chkShowHeader->text(), QStringLiteral("ShowHeader"));
        QCOMPARE(behaviour.findChild<QWidget *>(QStringLiteral("lblRowHeight"))->property("text").toString(),
                 QStringLiteral("RowHeight:"));
        QCOMPARE(data.findChild<QWidget *>(QStringLiteral("lblInitSQLWhere"))->property("text").toString(),
                 QStringLiteral("InitSQLWhere:"));
        // The Data page is expected to have no connection string field at all.
        QVERIFY(!data.findChild<QLineEdit *>(QStringLiteral("txtConnectionString")));
    }

    // SelectionChanged pulls the values of the selected list into the widgets. Filling them must
    // not count as an edit, so Changed stays false on both pages.
    void fillShowsTheList()
    {
        kv_List list;
        SetUp(list);
        Behaviour b;
        b.SetSelectedControls({&list});
        b.SelectionChanged();
        QVERIFY(!b.chkShowHeader->isChecked());
        QVERIFY(b.chkMultiSelect->isChecked());
        QVERIFY(b.chkEnabled->isChecked());
        QCOMPARE(b.txtRowHeight->text(), QStringLiteral("20"));
        QVERIFY2(!b.Changed(), "showing a selection is no edit");
        Data d;
        d.SetSelectedControls({&list});
        d.SelectionChanged();
        QCOMPARE(d.txtSQLSelect->text(), QStringLiteral("SELECT * FROM tbl_States"));
        QCOMPARE(d.txtInitSQLWhere->text(), QStringLiteral("StateID>1"));
        QCOMPARE(d.txtIDField->text(), QStringLiteral("StateID"));
        QVERIFY(!d.Changed());
    }

    // Filling a page and then applying it with no edits must write back exactly what was read, on
    // both pages together.
    void applyWithoutEditsWritesTheSame()
    {
        kv_List list;
        SetUp(list);
        const QVariantMap before = Values(&list, BehaviourProperties() + kDataProperties);
        Behaviour b;
        Data d;
        // The same steps run on each page through the common PropertyPage interface.
        for (PropertyPage *page : QList<PropertyPage *>{&b, &d}) {
            page->SetSelectedControls({&list});
            page->SelectionChanged();
            QVERIFY(page->ApplyChanges());
        }
        QCOMPARE(Values(&list, BehaviourProperties() + kDataProperties), before);
    }

    // Each check box of the Behaviour page turns its property over.
    void behaviourChecks_data()
    {
        // One row per check box, named after its property.
        QTest::addColumn<QString>("property");
        for (const QString &p : kBehaviourChecks)
            QTest::newRow(qPrintable(p)) << p;
    }
    void behaviourChecks()
    {
        QFETCH(QString, property);
        kv_List list;
        SetUp(list);
        const QByteArray name = property.toLatin1();
        const bool before = list.property(name).toBool();
        Behaviour b;
        // The spy is attached before the page is filled, so a count of exactly one after the click
        // also proves that filling sends no ChangedStateChanged.
        QSignalSpy changed(&b, &PropertyPage::ChangedStateChanged);
        b.SetSelectedControls({&list});
        b.SelectionChanged();
        auto *box = b.findChild<QCheckBox *>(QStringLiteral("chk") + property);
        QVERIFY(box);
        // click() toggles the box as a user would, which is what must set Changed.
        box->click();
        QVERIFY(b.Changed());
        QCOMPARE(changed.count(), 1);
        QVERIFY(b.ApplyChanges());
        // A successful apply clears Changed.
        QVERIFY(!b.Changed());
        QCOMPARE(list.property(name).toBool(), !before);
        // The other Behaviour properties are compared with a list passed through SetUp but never
        // edited, proving that only the clicked property was turned over.
        QVariantMap others = Values(&list, BehaviourProperties());
        others.remove(property);
        kv_List fresh;
        SetUp(fresh);
        QVariantMap expected = Values(&fresh, BehaviourProperties());
        expected.remove(property);
        QCOMPARE(others, expected);
    }

    void dataFieldsApply()
    {
        kv_List list;
        SetUp(list);
        Data d;
        d.SetSelectedControls({&list});
        d.SelectionChanged();
        d.txtSQLSelect->setText(QStringLiteral("SELECT * FROM tbl_Intervals"));
        d.txtIDField->setText(QStringLiteral("IntervalID"));
        d.txtInitSQLOrder->setText(QStringLiteral("IntervalText DESC"));
        // A cleared field must write an empty string, compared below with a null QString.
        d.txtInitSQLWhere->clear();
        QVERIFY(d.Changed());
        QVERIFY(d.ApplyChanges());
        QCOMPARE(list.SQLSelect(), QStringLiteral("SELECT * FROM tbl_Intervals"));
        QCOMPARE(list.IDField(), QStringLiteral("IntervalID"));
        QCOMPARE(list.InitSQLOrder(), QStringLiteral("IntervalText DESC"));
        QCOMPARE(list.InitSQLWhere(), QString());
    }

    void grayedIsFalse()
    {
        kv_List list;
        SetUp(list);
        Behaviour b;
        b.SetSelectedControls({&list});
        b.SelectionChanged();
        // A partially checked (grayed) box is written as false, not left unchanged.
        b.chkMultiSelect->setCheckState(Qt::PartiallyChecked);
        QVERIFY(b.ApplyChanges());
        QVERIFY(!list.MultiSelect());
    }

    // With two lists selected, the page shows and writes only the first. The second keeps its own
    // row height of 33 through both fill and apply.
    void onlyTheFirstOfTwo()
    {
        kv_List first, second;
        SetUp(first);
        SetUp(second);
        second.SetRowHeight(33);
        Behaviour b;
        b.SetSelectedControls({&first, &second});
        b.SelectionChanged();
        QCOMPARE(b.txtRowHeight->text(), QStringLiteral("20"));
        b.txtRowHeight->setText(QStringLiteral("25"));
        QVERIFY(b.ApplyChanges());
        QCOMPARE(first.RowHeight(), 25);
        QCOMPARE(second.RowHeight(), 33);
    }

    // A row height the list can't take writes nothing, not even the fields
    // before it.
    void refusedRowHeight_data()
    {
        // Each row is a text the list must refuse: not a number, empty, zero, or not a whole
        // number.
        QTest::addColumn<QString>("text");
        QTest::newRow("not a number") << "abc";
        QTest::newRow("empty") << "";
        QTest::newRow("zero") << "0";
        QTest::newRow("fraction") << "12.5";
    }
    void refusedRowHeight()
    {
        QFETCH(QString, text);
        kv_List list;
        SetUp(list);
        Behaviour b;
        b.SetSelectedControls({&list});
        b.SelectionChanged();
        // Two boxes are toggled before the bad row height so that a partial write would show in
        // the values compared below.
        b.chkStretchIcons->click();
        b.chkAutoRedraw->click();
        b.txtRowHeight->setText(text);
        const QVariantMap before = Values(&list, BehaviourProperties());
        // The apply fails as a whole. RefusedProperty names the field, Changed stays true, and
        // none of the earlier toggles reach the list.
        QVERIFY(!b.ApplyChanges());
        QCOMPARE(b.RefusedProperty(), QStringLiteral("RowHeight"));
        QVERIFY(b.Changed());
        QCOMPARE(Values(&list, BehaviourProperties()), before);
        // Spaces around a valid number are accepted, so 24 is written and RefusedProperty is reset
        // to an empty string.
        b.txtRowHeight->setText(QStringLiteral(" 24 "));
        QVERIFY(b.ApplyChanges());
        QCOMPARE(list.RowHeight(), 24);
        QCOMPARE(b.RefusedProperty(), QString());
    }

    // The fields the control lacks are skipped; every one it has is written.
    void controlWithSomeProperties()
    {
        // PartList lacks some Data properties. Their widgets are expected to be disabled, while
        // those it has stay enabled and are written through its MEMBER properties.
        PartList part;
        Data d;
        d.SetSelectedControls({&part});
        d.SelectionChanged();
        QVERIFY(!d.chkUseDefaultSQLWhere->isEnabled());
        QVERIFY(!d.txtInitSQLOrder->isEnabled());
        QVERIFY(d.txtInitSQLWhere->isEnabled());
        d.txtSQLSelect->setText(QStringLiteral("SELECT * FROM tbl_Durations"));
        d.txtIDField->setText(QStringLiteral("DurationID"));
        d.txtInitSQLWhere->setText(QStringLiteral("Minutes>60"));
        QVERIFY(d.ApplyChanges());
        QCOMPARE(part.sqlSelect, QStringLiteral("SELECT * FROM tbl_Durations"));
        QCOMPARE(part.idField, QStringLiteral("DurationID"));
        QCOMPARE(part.initSQLWhere, QStringLiteral("Minutes>60"));
    }

    // Applying with nothing selected succeeds.
    void noSelection()
    {
        Behaviour b;
        b.SelectionChanged();
        QVERIFY(b.ApplyChanges());
        // The selected control is deleted before SelectionChanged. The page is expected to cope,
        // and ApplyChanges still returns true.
        kv_List *gone = new kv_List;
        b.SetSelectedControls({gone});
        delete gone;
        b.SelectionChanged();
        QVERIFY(b.ApplyChanges());
    }
};

QTEST_MAIN(TestPropPage)
#include "test_proppage.moc"
