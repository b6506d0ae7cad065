// OK and save clicked with the mouse while another workstation holds the
// database file alone, with the real allowance and the program's own
// hourglass during each wait: the click is never lost, even when the field
// left by the click read the database first. The busy message comes and
// the input stays, in the reservation editor and in a master-data editor.
//
// The mouse's release reaches the program while it still handles the press
// (the field's leave handler waiting for the lock): here it is queued before
// the press, as the window system queues it.
#include "programstart.h"
#include "core/lib/schemafixture.h"

#include "core/app/program.h"
#include "core/lib/database.h"
#include "core/lib/globals.h"
#include "core/lib/startup.h"
#include "core/lib/texts.h"
#include "core/ui/dialogs_seam.h"
#include "core/ui/mainwindow.h"
#include "controls/list/kvcombo.h"
#include "editors/editorgroups.h"
#include "platform/base/progpath.h"
#include "platform/db/actiondeadline.h"
#include "platform/db/connection.h"
#include "platform/forms/form.h"
#include "platform/forms/label.h"
#include "platform/forms/pushbutton.h"
#include "platform/forms/textbox.h"
#include "reservations/editorreservation.h"

#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace vlt;

namespace {

// A left click on the widget's middle: the release is already queued when
// the press is handled.
void ClickWithTheMouse(QWidget *widget)
{
    const QPointF at = QRectF(widget->rect()).center();
    QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at),
                                                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, at.toPoint());
    QCoreApplication::processEvents();
}

// Puts the focus into the box and types text over what it holds.
void TypeInto(QWidget *window, forms::TextBox *box, const QString &text)
{
    window->activateWindow();
    QApplication::setActiveWindow(window);
    box->Editor()->setFocus(Qt::MouseFocusReason);
    box->SelectAll();
    QTest::keyClicks(box->Editor(), text);
}

} // namespace

class LockClickTest : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<DialogSeam> m_dialogs;
    int m_leaveReads = 0;

    QString DbFile() const { return m_dir.filePath(QStringLiteral("Data/data.mdb")); }

    static bool IsBusyMessage(const QString &message)
    {
        return message.startsWith(GetText(1430)) && message.contains(QStringLiteral("database is locked"));
    }

    // A leave handler of the test's own that reads the database, as leave
    // handlers may.
    void ReadOnLeave(forms::TextBox *box, bool on)
    {
        box->disconnect(this);
        if (on)
            connect(box, &forms::TextBox::LostFocus, this, [this] {
                ++m_leaveReads;
                try {
                    OpenRecordset(QStringLiteral("SELECT Count(*) FROM tbl_Venues"))->RecordCount();
                } catch (const std::exception &) {
                }
            });
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(db::ActionDeadline::Bound(), db::ActionDeadline::DefaultBoundMs);
        m_dialogs = std::make_unique<DialogSeam>(DialogAnswer::OK);
        QString failed;
        QVERIFY2(fixture::StartProgramCopy(m_dir.path(), &failed), qPrintable(failed));
        const auto &conn = G().DbConnection;
        conn->Execute(QStringLiteral("INSERT INTO tbl_Groups (GroupID, GroupName) VALUES (2, 'Stammgäste')"));
        conn->Execute(QStringLiteral("INSERT INTO tbl_Venues (VenueID, VenueText, Active, Sort) VALUES (1, 'Saal', 1, 1)"));
        conn->Execute(QStringLiteral("INSERT INTO tbl_VenueObjects (VenueObjectID, VenueFX, ObjectText, ObjectTypeFX, "
                                     "Persons, Sort) VALUES (1, 1, 'Tisch 1', 1, 4, 1)"));
    }
    void cleanupTestCase() { fixture::EndProgram(); }

    void reservationEditor_data()
    {
        QTest::addColumn<bool>("leaveReads");
        QTest::newRow("persons typed") << false;
        QTest::newRow("persons typed, the field's leave reads") << true;
    }

    void reservationEditor()
    {
        QFETCH(bool, leaveReads);
        auto &editor = forms::Get<frm_EditorReservation>();
        editor.CloseEditor();
        editor.SetObjectIDs(QStringLiteral("1"));
        editor.SetReservationID(0);
        editor.SetEditSerie(true);
        editor.SetHideRepeats(false);
        editor.ShowModeless(&forms::Get<frm_Main>());
        QCoreApplication::processEvents();
        QVERIFY(editor.Activated());
        editor.drp_Salutation->SetID(Variant(1));
        editor.tbx_LastName->SetText(QStringLiteral("Kessler"));
        editor.tbx_Phone->SetText(QStringLiteral("0711 12345"));
        const QString objects = editor.lbl_Objects->Caption();
        const QString state = editor.lbl_State->Caption();
        QVERIFY(objects.size() > GetText(111).size() + 2);
        TypeInto(&editor, editor.tbx_Persons, QStringLiteral("7"));
        ReadOnLeave(editor.tbx_Persons, leaveReads);
        m_leaveReads = 0;

        const qsizetype before = m_dialogs->Asked().size();
        {
            const fixture::OtherWorkstation other(DbFile(), true);
            ClickWithTheMouse(editor.btn_OK);
        }
        QCOMPARE(m_leaveReads, leaveReads ? 1 : 0);
        QCOMPARE(m_dialogs->Asked().size(), before + 1);
        QVERIFY2(IsBusyMessage(m_dialogs->Asked().last().message), qPrintable(m_dialogs->Asked().last().message));
        // The input stays, and so does what the summary showed.
        QVERIFY(editor.isVisible());
        QCOMPARE(editor.tbx_Persons->Text(), QStringLiteral("7"));
        QCOMPARE(editor.Persons(), 7);
        QCOMPARE(editor.tbx_LastName->Text(), QStringLiteral("Kessler"));
        QCOMPARE(editor.lbl_Objects->Caption(), objects);
        QCOMPARE(editor.lbl_State->Caption(), state);
        QCOMPARE(G().DbConnection->OpenRecordset(QStringLiteral("SELECT Count(*) FROM tbl_Reservations"))
                     ->Field(0)
                     .toInteger(),
                 0);
        ReadOnLeave(editor.tbx_Persons, false);
        editor.CloseEditor();
    }

    void masterDataEditor_data()
    {
        QTest::addColumn<bool>("leaveReads");
        QTest::newRow("name typed") << false;
        QTest::newRow("name typed, the field's leave reads") << true;
    }

    void masterDataEditor()
    {
        QFETCH(bool, leaveReads);
        auto &editor = forms::Get<frm_EditorGroups>();
        editor.ShowModeless(&forms::Get<frm_Main>());
        editor.ShowID(2);
        TypeInto(&editor, editor.tbx_GroupName, QStringLiteral("Gruppe A"));
        QVERIFY(editor.btn_Save->isVisible());
        ReadOnLeave(editor.tbx_GroupName, leaveReads);
        m_leaveReads = 0;

        const qsizetype before = m_dialogs->Asked().size();
        {
            const fixture::OtherWorkstation other(DbFile(), true);
            ClickWithTheMouse(editor.btn_Save);
        }
        QCOMPARE(m_leaveReads, leaveReads ? 1 : 0);
        QCOMPARE(m_dialogs->Asked().size(), before + 1);
        QVERIFY2(IsBusyMessage(m_dialogs->Asked().last().message), qPrintable(m_dialogs->Asked().last().message));
        QCOMPARE(editor.tbx_GroupName->Text(), QStringLiteral("Gruppe A"));
        auto rs = G().DbConnection->OpenRecordset(QStringLiteral("SELECT GroupName FROM tbl_Groups WHERE GroupID=2"));
        QCOMPARE(rs->Field(0).toText(), QStringLiteral("Stammgäste"));
        ReadOnLeave(editor.tbx_GroupName, false);
        editor.Unload();
    }
};

int main(int argc, char *argv[])
{
    ProgramApplication app(argc, argv);
    LockClickTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_lockclick.moc"
