// The first-run chain: after the restore of a backup whose settings row says
// the chain is not done, closing an editor opens the next one, up to the
// settings editor, whose close stores the end of the chain.

#include "editorfixture.h"

#include "core/lib/settings.h"
#include "core/ui/filedialogs.h"
#include "editors/editorgroups.h"
#include "editors/editoropenhours.h"
#include "editors/editorsettings.h"
#include "editors/editorusers.h"
#include "editors/editorvenues.h"
#include "editors/settingselect.h"
#include "output/backup/backupfile.h"
#include "platform/forms/pushbutton.h"
#include "platform/forms/textbox.h"

using namespace vlt;

class TestFirstRun : public QObject
{
    Q_OBJECT

    using Session = editors::Session<frm_EditorGroups, frm_EditorUser, frm_EditorVenues, frm_EditorOpenHours, frm_EditorSettings>;
    std::unique_ptr<Session> m_s;
    QWidget m_main;

    static bool WizardStored()
    {
        return ReadSetting(QStringLiteral("HideWizard")).toInteger() != 0;
    }

    // The open editor's form name; "" when none or several are open.
    static QString OpenEditor()
    {
        const QList<forms::Form *> open = forms::LoadedForms();
        return open.size() == 1 && open.first()->isVisible() ? open.first()->objectName() : QString();
    }

    // Restores, through the settings editor's button, a backup of the
    // database as it is now, marked as a first run; the program had stored
    // the flag at its start.
    void RestoreFirstRunBackup()
    {
        fixture::Exec(QStringLiteral("INSERT INTO tbl_Venues (VenueID, VenueText, Active, Sort) VALUES "
                                     "(1, 'Saal', 0, 10), (2, 'Terrasse', -1, 20), (3, 'Bar', -1, 30)"));
        fixture::Exec(QStringLiteral("UPDATE tbl_Settings SET HideWizard=0, Company='Aus der Sicherung'"));
        const QString path = m_s->db.FilePath(QStringLiteral("erststart.bak"));
        QString error;
        QVERIFY2(WriteBackupFile(*G().DbConnection, path, &error), qPrintable(error));
        fixture::Exec(QStringLiteral("UPDATE tbl_Settings SET HideWizard=1, Company='Vorher'"));
        G().HideWizard = true;

        const FileDialogHandler files = SetFileDialogHandler([&](const FileDialogRequest &, QString *chosen) {
            *chosen = path;
            return true;
        });
        QVERIFY(OpenSettingsEditor(5));
        auto &settings = forms::Get<frm_EditorSettings>();
        m_s->dialogs.Queue(DialogAnswer::OK);   // restore? yes
        m_s->dialogs.Queue(DialogAnswer::OK);   // restored
        settings.btn_RestoreSettings->PerformClick();
        SetFileDialogHandler(files);

        QVERIFY(!G().HideWizard);
        QVERIFY(!WizardStored());
        // The editor shows the restored row.
        QCOMPARE(settings.tbx_Company->Text(), QStringLiteral("Aus der Sicherung"));
        // Its close (the chain's end) is the test's, not the restore's.
        const PauseFirstRunLinks paused;
        settings.Unload();
        G().HideWizard = false;
        fixture::Exec(QStringLiteral("UPDATE tbl_Settings SET HideWizard=0"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(editors::SetUpProgram());
        forms::SetMainWindow(&m_main);
        InstallFirstRunChain();
    }

    void init()
    {
        m_s = std::make_unique<Session>();
        QVERIFY(m_s->db.IsOpen());
        G().UseUserManagement = false;
        G().HideWizard = true;
        G().AppClosing = false;
    }

    void cleanup()
    {
        m_s.reset();
        G().HideWizard = true;
        G().AppClosing = false;
    }

    // After the restore, closing the groups (or the user) editor leads
    // through venues (the first active venue made current) and opening hours
    // to the settings editor, whose close stores the chain's end; then closing
    // an editor opens nothing.
    void chainAfterRestore_data()
    {
        QTest::addColumn<int>("first");
        QTest::newRow("from the customer groups") << 3;
        QTest::newRow("from the users") << 2;
    }

    void chainAfterRestore()
    {
        QFETCH(int, first);
        RestoreFirstRunBackup();
        G().CurrentVenueID = 0;
        QVERIFY(OpenSettingsEditor(first));
        if (first == 3)
            forms::Get<frm_EditorGroups>().btn_Cancel->PerformClick();
        else
            forms::Get<frm_EditorUser>().btn_Cancel->PerformClick();
        QCOMPARE(OpenEditor(), QStringLiteral("frm_EditorVenues"));

        forms::Get<frm_EditorVenues>().btn_Cancel->PerformClick();
        QCOMPARE(G().CurrentVenueID, 2);
        QCOMPARE(OpenEditor(), QStringLiteral("frm_EditorOpenHours"));

        forms::Get<frm_EditorOpenHours>().btn_Cancel->PerformClick();
        QCOMPARE(OpenEditor(), QStringLiteral("frm_EditorSettings"));
        QVERIFY(!G().HideWizard);
        QVERIFY(!WizardStored());

        forms::Get<frm_EditorSettings>().btn_Cancel->PerformClick();
        QVERIFY(forms::LoadedForms().isEmpty());
        QVERIFY(G().HideWizard);
        QVERIFY(WizardStored());

        QVERIFY(OpenSettingsEditor(3));
        forms::Get<frm_EditorGroups>().btn_Cancel->PerformClick();
        QVERIFY(forms::LoadedForms().isEmpty());
    }

    // Neither the shutdown nor the lock leads on to another editor.
    void noLinkWhileClosingOrLocking_data()
    {
        QTest::addColumn<bool>("closing");
        QTest::newRow("shutdown") << true;
        QTest::newRow("lock") << false;
    }

    void noLinkWhileClosingOrLocking()
    {
        QFETCH(bool, closing);
        G().HideWizard = false;
        QVERIFY(OpenSettingsEditor(3));
        if (closing) {
            G().AppClosing = true;
            forms::Unload<frm_EditorGroups>();
        } else {
            CloseSettingsEditors();
        }
        QVERIFY(forms::LoadedForms().isEmpty());
        QVERIFY(!G().HideWizard);
    }
};

QTEST_MAIN(TestFirstRun)
#include "test_firstrun.moc"
