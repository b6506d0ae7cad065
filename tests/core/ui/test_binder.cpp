// The widget side of the record binding: which controls are bound, what is
// collected from them, and how a row fills and clears them.
#include <QTemporaryDir>
#include <QVariant>
#include <QtTest>

#include "core/lib/database.h"
#include "core/lib/schemafixture.h"
#include "core/ui/binder.h"
#include "platform/base/vlocale.h"
#include "platform/db/recordset.h"
#include "platform/forms/checkbox.h"
#include "platform/forms/label.h"
#include "platform/forms/textbox.h"

namespace fake {

// Stands in for the list library's combo: known by its class name, reached
// through ID and Tag.
class kv_Combo : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QVariant ID READ ID WRITE SetID)
    Q_PROPERTY(QString Tag READ Tag WRITE SetTag)

public:
    using QWidget::QWidget;
    // The ID property reads and writes this value; vlt::ComboID turns it into the number the tests
    // compare, with 0 for a null value and 7 for the text "7".
    QVariant ID() const { return m_id; }
    void SetID(const QVariant &id) { m_id = id; }
    QString Tag() const { return m_tag; }
    void SetTag(const QString &tag) { m_tag = tag; }

private:
    // Starts at 0, so a combo nothing has set reads as no row chosen.
    QVariant m_id = 0;
    QString m_tag;
};

} // namespace fake

using vlt::forms::Label;
using vlt::forms::TextBox;

namespace {

// A widget tree with bound controls at two depths, so the tests show that binding searches nested
// children and keeps the order the controls were made in.
struct Form
{
    // Declared first, so it exists before the constructor hangs the controls on it; as their Qt
    // parent it deletes them along with itself.
    QWidget root;
    TextBox *lastName;
    TextBox *untagged;
    TextBox *city;
    Label *mutUser;
    fake::kv_Combo *salutation;
    vlt::forms::CheckBox *tick;

    Form()
    {
        lastName = new TextBox(&root);
        lastName->SetTag(QStringLiteral("LastName"));
        untagged = new TextBox(&root);
        // Holds the combo and City one level down, between LastName and MutUser, so the expected
        // order (LastName, SalutationFX, City, MutUser) shows the search enters the panel in
        // place.
        auto *panel = new QWidget(&root);
        salutation = new fake::kv_Combo(panel);
        salutation->SetTag(QStringLiteral("SalutationFX"));
        city = new TextBox(panel);
        city->SetTag(QStringLiteral("City"));
        mutUser = new Label(&root);
        mutUser->SetTag(QStringLiteral("MutUser"));
        tick = new vlt::forms::CheckBox(&root);
        tick->SetTag(QStringLiteral("Comments"));   // not a bound kind
    }
};

} // namespace

// All cases share one fixture database, made once with client 4; m_dir keeps its folder until the
// test object is gone.
class TestBinder : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        vlt::VLocale::Pin(QStringLiteral("de_DE"));
        const QString path = m_dir.filePath(QStringLiteral("binder.mdb"));
        QVERIFY(fixture::MakeDatabase(path));
        fixture::UseDatabase(path);
        // The doubled quote stores O'Brien, and City is NULL so the fill case can check what a
        // Null column gives.
        fixture::Exec(QStringLiteral("INSERT INTO tbl_Clients (ClientID, SalutationFX, LastName, City, MutUser) "
                                     "VALUES (4, 2, 'O''Brien', NULL, 'System')"));
    }

    void cleanupTestCase() { fixture::CloseDatabase(); }

    void boundControlsInControlOrder()
    {
        Form f;
        const QList<QWidget *> bound = vlt::BoundControls(&f.root);
        QCOMPARE(bound, (QList<QWidget *>{f.lastName, f.salutation, f.city, f.mutUser}));
        QVERIFY(vlt::IsBoundCombo(f.salutation));
        QVERIFY(!vlt::IsBoundCombo(f.lastName));
    }

    // Of the five texts set, three come back: the label's caption and the untagged box are left
    // out, the blank City still counts as an empty text, and the combo's ID counts as a number.
    void collectSkipsLabelsAndKeepsTextsAsTyped()
    {
        Form f;
        f.lastName->SetText(QStringLiteral(" Berg  "));
        f.city->SetText(QString());
        f.salutation->SetID(QVariant(2));
        f.mutUser->SetCaption(QStringLiteral("Anna"));
        f.untagged->SetText(QStringLiteral("never"));
        const vlt::BoundValues values = vlt::CollectBoundValues(&f.root);
        QCOMPARE(values.size(), size_t(3));
        QCOMPARE(values[0].first, QStringLiteral("LastName"));
        QCOMPARE(values[0].second.toText(), QStringLiteral(" Berg  "));
        QCOMPARE(values[1].first, QStringLiteral("SalutationFX"));
        QCOMPARE(values[1].second.toInteger(), 2);
        QVERIFY(values[1].second.isNumber());
        QCOMPARE(values[2].first, QStringLiteral("City"));
        QCOMPARE(values[2].second.toText(), QString());
    }

    void comboIdOfNoRowIsZero()
    {
        Form f;
        // A null ID, as a combo holding no row gives, must read as 0.
        f.salutation->SetID(QVariant());
        QCOMPARE(vlt::ComboID(f.salutation), 0);
        f.salutation->SetID(QVariant(QStringLiteral("7")));
        QCOMPARE(vlt::ComboID(f.salutation), 7);
    }

    // Fill and clear act only on tagged controls: the untagged box keeps "mine" through both,
    // while the stale City is overwritten by the row's NULL.
    void fillFromRowThenClear()
    {
        Form f;
        f.city->SetText(QStringLiteral("stale"));
        f.untagged->SetText(QStringLiteral("mine"));
        auto rs = vlt::OpenRecordset(QStringLiteral("SELECT * FROM tbl_Clients WHERE ClientID=4"));
        vlt::FillBoundControls(&f.root, *rs);
        QCOMPARE(f.lastName->Text(), QStringLiteral("O'Brien"));
        QCOMPARE(f.city->Text(), QString());   // Null gives ""
        QCOMPARE(vlt::ComboID(f.salutation), 2);
        QCOMPARE(f.mutUser->Caption(), QStringLiteral("System"));
        QCOMPARE(f.untagged->Text(), QStringLiteral("mine"));

        // Clearing empties texts and captions and sets the combo back to 0.
        vlt::ClearBoundControls(&f.root);
        QCOMPARE(f.lastName->Text(), QString());
        QCOMPARE(vlt::ComboID(f.salutation), 0);
        QCOMPARE(f.mutUser->Caption(), QString());
        QCOMPARE(f.untagged->Text(), QStringLiteral("mine"));
    }

    // A tag with no matching column leaves that control as it was, and the controls after it are
    // still filled.
    void fillGoesOnPastAMissingColumn()
    {
        Form f;
        f.mutUser->SetTag(QStringLiteral("NoSuchColumn"));
        f.mutUser->SetCaption(QStringLiteral("kept"));
        auto rs = vlt::OpenRecordset(QStringLiteral("SELECT * FROM tbl_Clients WHERE ClientID=4"));
        vlt::FillBoundControls(&f.root, *rs);
        QCOMPARE(f.mutUser->Caption(), QStringLiteral("kept"));
        QCOMPARE(f.lastName->Text(), QStringLiteral("O'Brien"));
    }

    // ClientID 99 matches no row, so the recordset is empty and every control keeps its value.
    void fillFromNoRowChangesNothing()
    {
        Form f;
        f.lastName->SetText(QStringLiteral("kept"));
        auto rs = vlt::OpenRecordset(QStringLiteral("SELECT * FROM tbl_Clients WHERE ClientID=99"));
        vlt::FillBoundControls(&f.root, *rs);
        QCOMPARE(f.lastName->Text(), QStringLiteral("kept"));
    }

    void collectedValuesSaveBack()
    {
        Form f;
        f.lastName->SetText(QStringLiteral("Müller"));
        f.city->SetText(QStringLiteral("Bern"));
        f.salutation->SetID(QVariant(1));
        // Key 0 asks for a new row; 5 is expected because client 4 is the only one in the table
        // when this runs.
        const int key = vlt::SaveBoundRow(QStringLiteral("tbl_Clients"), QStringLiteral("ClientID"), 0,
                                          vlt::CollectBoundValues(&f.root));
        QCOMPARE(key, 5);
        // A fresh form reads the saved row back, so the check does not depend on the values still
        // set in f.
        Form g;
        auto rs = vlt::OpenRecordset(QStringLiteral("SELECT * FROM tbl_Clients WHERE ClientID=5"));
        vlt::FillBoundControls(&g.root, *rs);
        QCOMPARE(g.lastName->Text(), QStringLiteral("Müller"));
        QCOMPARE(g.city->Text(), QStringLiteral("Bern"));
        QCOMPARE(vlt::ComboID(g.salutation), 1);
    }
};

// Makes the application the widgets need and runs the private slots in the order they are
// declared.
QTEST_MAIN(TestBinder)
#include "test_binder.moc"
