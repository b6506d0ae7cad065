// Every window of the program in the language of the start (VLT_WALK_LANGUAGE,
// Deutsch unless set), on a copy of the delivered program folder: no window shows a text that only the other language's file
// holds (a caption, tool tip, column header, drop-down text or window title
// left in the other language). A change of the language in the settings
// reaches the forms already open, at once, and keeps what was typed.
#include "formwalk.h"
#include "programstart.h"

#include "controls/list/kvcombo.h"
#include "controls/list/kvlist.h"
#include "core/app/program.h"
#include "core/lib/database.h"
#include "core/lib/globals.h"
#include "core/lib/language.h"
#include "core/lib/settings.h"
#include "core/lib/startup.h"
#include "core/ui/filedialogs.h"
#include "core/ui/formstyle.h"
#include "output/backup/backupfile.h"
#include "core/ui/tooltip.h"
#include "platform/base/oledate.h"
#include "platform/base/progpath.h"
#include "platform/base/vlocale.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/forms/checkbox.h"
#include "platform/forms/label.h"
#include "platform/forms/textbox.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace vlt;

namespace {

// The parts a text is compared by, folded to lower case: the whole, each
// line, and the pieces between colons, brackets and " - ", without a count
// in front ("4 Personen" is "personen"). Placeholders split like brackets.
QStringList Pieces(QString text)
{
    text.replace(QLatin1String("/n"), QLatin1String("\n"));
    static const QRegularExpression marker(QStringLiteral("@[1-4]"));
    static const QRegularExpression split(QStringLiteral("[\\r\\n:()]| - |@[1-4]"));
    static const QRegularExpression count(QStringLiteral("^[0-9.,]+\\s+"));
    QStringList pieces;
    const QString whole = text.trimmed().toCaseFolded();
    if (!whole.isEmpty() && !whole.contains(marker))
        pieces << whole;
    for (QString piece : text.split(split)) {
        piece = piece.trimmed().remove(count).trimmed().toCaseFolded();
        if (piece.size() > 1)
            pieces << piece;
    }
    return pieces;
}

// Every text of a language file, numbered and of the forms, in pieces.
QSet<QString> FileTexts(const QString &language)
{
    QSet<QString> texts;
    QFile f(LanguageFileOf(language));
    if (!f.open(QIODevice::ReadOnly))
        return texts;
    for (const QString &line : QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"))) {
        if (line.startsWith(QLatin1Char('\'')) || !line.contains(QLatin1Char('=')))
            continue;
        for (const QString &piece : Pieces(line.section(QLatin1Char('='), 1)))
            texts.insert(piece);
    }
    return texts;
}

// Input boxes hold what users typed and the database's rows: not the
// program's texts.
bool HoldsData(const QObject *o)
{
    return qobject_cast<const forms::TextBox *>(o) || qobject_cast<const QLineEdit *>(o)
           || qobject_cast<const QPlainTextEdit *>(o);
}

QString StringProperty(const QObject *o, const char *name)
{
    const int index = o->metaObject()->indexOfProperty(name);
    if (index < 0)
        return QString();
    const QVariant v = o->metaObject()->property(index).read(o);
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

} // namespace

class LanguageWalkTest : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // The language of the start; CTest runs the walk once per language.
    const QString m_start = qEnvironmentVariable("VLT_WALK_LANGUAGE", QStringLiteral("Deutsch"));
    // The tool-tip texts the form dressing hands to the balloons, per control;
    // the guard drops a tip whose control is gone (its address may be reused).
    QHash<const QObject *, QPair<QPointer<const QObject>, QString>> m_tips;

    // The texts a window shows, each with where it shows.
    QList<QPair<QString, QString>> ShownTexts(QWidget *window) const
    {
        QList<QPair<QString, QString>> shown;
        shown.append({QStringLiteral("title"), window->windowTitle()});
        for (QWidget *w : window->findChildren<QWidget *>()) {
            if (!w->isVisible() || HoldsData(w) || HoldsData(w->parent()))
                continue;
            const QString where = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                            : w->objectName();
            for (const char *name : {"Caption", "text", "title", "Text"})
                if (const QString text = StringProperty(w, name); !text.isEmpty())
                    shown.append({where, text});
            if (const auto tip = m_tips.value(w); tip.first && !tip.second.isEmpty())
                shown.append({where + QStringLiteral(" tip"), tip.second});
            if (!w->toolTip().isEmpty())
                shown.append({where + QStringLiteral(" tip"), w->toolTip()});
            if (auto *list = qobject_cast<kv_List *>(w))
                for (const auto &e : list->Columns)
                    shown.append({where + QStringLiteral(" header ") + e.key, e.item->ColumnText()});
        }
        return shown;
    }

    // What of the window belongs to the other language only.
    QStringList Foreign(const QString &name, QWidget *window, const QString &language) const
    {
        const QString other = Other(language);
        static QHash<QString, QSet<QString>> texts;
        if (!texts.contains(language))
            texts[language] = FileTexts(language);
        if (!texts.contains(other))
            texts[other] = FileTexts(other);
        QStringList found;
        for (const auto &[where, text] : ShownTexts(window))
            for (const QString &piece : Pieces(text))
                if (texts[other].contains(piece) && !texts[language].contains(piece))
                    found << name + QLatin1Char('/') + where + QStringLiteral(": \"") + text + QLatin1Char('"');
        found.removeDuplicates();
        return found;
    }

    static QString Other(const QString &language)
    {
        return language == QLatin1String("English") ? QStringLiteral("Deutsch") : QStringLiteral("English");
    }

    QStringList WalkAll(const QString &language, int *visited = nullptr) const
    {
        QStringList foreign;
        int count = 0;
        formwalk::WalkAllWindows([&](const QString &name, QWidget *window) {
            ++count;
            foreign << Foreign(name, window, language);
        });
        formwalk::Unlock();
        if (visited)
            *visited = count;
        return foreign;
    }

private slots:
    void initTestCase()
    {
        QString failed;
        QVERIFY2(fixture::CopyProgramFolder(QStringLiteral(VLT_DIST_DIR), m_dir.path(), &failed), qPrintable(failed));
        SetProgramFolder(m_dir.path());
        // The program starts in the language the override file names.
        QFile override(QDir(m_dir.path()).filePath(QStringLiteral("Data/Language.ini")));
        QVERIFY(override.open(QIODevice::WriteOnly));
        override.write(m_start.toUtf8() + "\r\n");
        override.close();
        WireProgram();
        QCOMPARE(RunStartSteps(), int(StartupOK));
        SetApplyToolTipsHook([this](QWidget *form) {
            for (QObject *o : form->findChildren<QObject *>())
                if (const QString tip = StringProperty(o, "ToolTipText"); !tip.isEmpty())
                    m_tips[o] = {o, tip};
            ApplyToolTips(form);
        });
        formwalk::AddVenueWithTwoObjects();
        QCOMPARE(G().LanguageName, m_start);
        forms::Get<frm_Main>().ShowModeless();
    }
    void cleanupTestCase() { fixture::EndProgram(); }

    void everyWindowSpeaksTheLanguage()
    {
        int visited = 0;
        const QStringList foreign = WalkAll(m_start, &visited);
        QVERIFY(visited > 15);
        QVERIFY2(foreign.isEmpty(), qPrintable(foreign.join(QLatin1Char('\n'))));
    }

    // To the other language and back, with the pages, the reservation editor
    // and the customer editor open and typed into.
    void switchReachesOpenFormsAndKeepsInput()
    {
        frm_Main &main = forms::Get<frm_Main>();
        G().DbConnection->Execute(QStringLiteral("UPDATE tbl_Prefs SET PrefText='Terrasse' WHERE PrefID=8"));
        auto &editor = formwalk::OpenNewReservation(&main);
        // Typed once the editor shows, as a user does.
        QTest::qWait(100);
        editor.tbx_LastName->SetText(QStringLiteral("Quast"));
        editor.tbx_Comments->SetText(QStringLiteral("am Fenster"));
        editor.tbx_Persons->SetText(QStringLiteral("7"));
        auto &customer = forms::Get<frm_EditorCustomer>();
        customer.ShowModeless(&main);
        QTest::qWait(100);
        customer.tbx_LastName->SetText(QStringLiteral("Ebner"));
        auto &venues = forms::Get<frm_EditorVenues>();
        venues.ShowModeless(&main);
        auto &groups = forms::Get<frm_EditorGroups>();
        groups.ShowModeless(&main);

        QStringList shownDates;
        for (const QString &language : {Other(m_start), m_start}) {
            formwalk::SwitchLanguage(language);
            QCOMPARE(G().LanguageName, language);
            QVERIFY(forms::Loaded<frm_EditorReservation>() == &editor);
            QVERIFY(forms::Loaded<frm_EditorCustomer>() == &customer);
            // The date box writes its date as the new locale does.
            QCOMPARE(editor.tbx_ResvDate->Text(), VLocale::ShortDate(DateOnly(G().SelectedDate)));
            shownDates << editor.tbx_ResvDate->Text();

            QStringList foreign;
            for (int tab : {1, 2, 3}) {
                main.ShowMainTab(tab);
                foreign << Foreign(QStringLiteral("main-%1").arg(tab), &main, language);
            }
            foreign << Foreign(QStringLiteral("reservation-editor"), &editor, language);
            foreign << Foreign(QStringLiteral("editor-customer"), &customer, language);
            foreign << Foreign(QStringLiteral("editor-venues"), &venues, language);
            foreign << Foreign(QStringLiteral("editor-groups"), &groups, language);
            QVERIFY2(foreign.isEmpty(), qPrintable(language + QLatin1Char('\n') + foreign.join(QLatin1Char('\n'))));

            // The texts the issue names, read back as the language has them.
            auto &availability = forms::Get<frm_Availability>();
            QCOMPARE(availability.btn_ShowNOK->Caption(), LanguageFileLine(language, "frm_Availability.btn_ShowNOK.Caption"));
            auto &reservations = forms::Get<frm_Reservations>();
            QCOMPARE(reservations.kvl_Reservations->Columns.Item(QStringLiteral("ListClient"))->ColumnText(), GetText(116));
            auto &customers = forms::Get<frm_Customers>();
            QCOMPARE(customers.kvl_Customers->Columns.Item(QStringLiteral("LastName"))->ColumnText(), GetText(72));
            QVERIFY(editor.lbl_Venue->Caption().startsWith(GetText(108) + QStringLiteral(": ")));
            QCOMPARE(editor.lbl_Title->Caption(), GetText(105).toUpper());
            // The editors' titles stay in capitals.
            for (const PopupForm *form : std::initializer_list<const PopupForm *>{&venues, &groups, &customer})
                QCOMPARE(form->lbl_Title->Caption(), form->lbl_Title->Caption().toUpper());

            // The delivered guest information follows the language; what the
            // user wrote in its place stays.
            QCOMPARE(PrefText(1), GetText(1304));
            QCOMPARE(PrefText(8), QStringLiteral("Terrasse"));

            // Nothing typed is lost.
            QCOMPARE(editor.tbx_LastName->Text(), QStringLiteral("Quast"));
            QCOMPARE(editor.tbx_Comments->Text(), QStringLiteral("am Fenster"));
            QCOMPARE(editor.tbx_Persons->Text(), QStringLiteral("7"));
            QCOMPARE(customer.tbx_LastName->Text(), QStringLiteral("Ebner"));
        }
        // Without regional settings of the system the languages write dates apart.
        if (qEnvironmentVariable("LANG").startsWith(QLatin1String("C")))
            QVERIFY2(shownDates.first() != shownDates.last(), qPrintable(shownDates.join(QLatin1Char(' '))));
        // A date being typed is not replaced by the switch.
        editor.tbx_ResvDate->SetText(QStringLiteral("1.2"));
        formwalk::SwitchLanguage(Other(m_start));
        QCOMPARE(editor.tbx_ResvDate->Text(), QStringLiteral("1.2"));
        formwalk::SwitchLanguage(m_start);
        editor.Unload();
        customer.Unload();
        venues.Unload();
        groups.Unload();
    }

    // After a switch every window opened from then on speaks the new
    // language too, the lookup rows included.
    void windowsOpenedAfterASwitch()
    {
        formwalk::SwitchLanguage(Other(m_start));
        const QStringList foreign = WalkAll(Other(m_start));
        formwalk::SwitchLanguage(m_start);
        QVERIFY2(foreign.isEmpty(), qPrintable(foreign.join(QLatin1Char('\n'))));
    }

    // A restore of a backup in the other language switches every open
    // window, the pages and the closing message to it, as a switch in the
    // settings does; the lock button follows the restored settings at once.
    void restoreOfAnotherLanguageSwitchesWholly()
    {
        frm_Main &main = forms::Get<frm_Main>();
        const QString other = Other(m_start);
        formwalk::SwitchLanguage(other);
        G().DbConnection->Execute(QStringLiteral("UPDATE tbl_Settings SET UseUserManagement=1"));
        const QString backup = QDir(m_dir.path()).filePath(QStringLiteral("Backup/other-language.bak"));
        QString error;
        QVERIFY2(WriteBackupFile(*G().DbConnection, backup, &error), qPrintable(error));
        G().DbConnection->Execute(QStringLiteral("UPDATE tbl_Settings SET UseUserManagement=0"));
        formwalk::SwitchLanguage(m_start);
        QVERIFY(!main.btn_Lock->isVisibleTo(&main));

        auto &venues = forms::Get<frm_EditorVenues>();
        venues.ShowModeless(&main);
        auto &settings = forms::Get<frm_EditorSettings>();
        settings.ShowModeless(&main);
        const FileDialogHandler previousFiles = SetFileDialogHandler([&](const FileDialogRequest &, QString *chosen) {
            *chosen = backup;
            return true;
        });
        // The question first, in the language of the start; then the message.
        QStringList messages;
        QStringList foreign;
        const forms::ModalHandler previousModal = forms::SetModalHandler([&](forms::Form &form) {
            auto *dialog = qobject_cast<frm_Dialog *>(&form);
            if (!dialog)
                return;
            messages << dialog->lbl_Message->Caption();
            if (messages.size() >= 2)
                foreign << Foreign(QStringLiteral("restored-message-%1").arg(messages.size()), dialog, other);
            dialog->btn_OK->PerformClick();
        });
        settings.btn_RestoreSettings->PerformClick();
        forms::SetModalHandler(previousModal);
        SetFileDialogHandler(previousFiles);

        QCOMPARE(G().LanguageName, other);
        // The restored settings switch user management on: its notice comes
        // last, in the restored language too.
        QCOMPARE(messages.size(), 3);
        QCOMPARE(messages.at(1), GetText(44));
        QCOMPARE(messages.at(2), GetText(1574));
        for (int tab : {1, 2, 3}) {
            main.ShowMainTab(tab);
            foreign << Foreign(QStringLiteral("main-%1").arg(tab), &main, other);
        }
        foreign << Foreign(QStringLiteral("editor-settings"), &settings, other);
        foreign << Foreign(QStringLiteral("editor-venues"), &venues, other);
        // The tabs are pictures of the language.
        QPixmap tab;
        QVERIFY(tab.load(MatchEntryCase(ProgramPath(QStringLiteral("\\Language\\") + other + QStringLiteral("\\")),
                                        QStringLiteral("reservation.jpg"))));
        const bool tabsFollow = main.btn_Reservation->PictureNormal().toImage() == tab.toImage();
        const bool lockShown = main.btn_Lock->isVisibleTo(&main);

        settings.Unload();
        venues.Unload();
        G().DbConnection->Execute(QStringLiteral("UPDATE tbl_Settings SET UseUserManagement=0"));
        LoadSettings();
        formwalk::SwitchLanguage(m_start);
        ApplyUserManagementButtons();
        QVERIFY2(foreign.isEmpty(), qPrintable(foreign.join(QLatin1Char('\n'))));
        QVERIFY(tabsFollow);
        QVERIFY(lockShown);
    }

private:
    static QString PrefText(int prefID)
    {
        const RecordsetPtr rs = OpenRecordset(QStringLiteral("SELECT * FROM tbl_Prefs WHERE PrefID=%1").arg(prefID));
        return rs->EOF_() ? QString() : rs->Field(QStringLiteral("PrefText")).toText();
    }

    static QString LanguageFileLine(const QString &language, const char *key)
    {
        QFile f(LanguageFileOf(language));
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        const QString prefix = QString::fromLatin1(key) + QLatin1Char('=');
        for (const QString &line : QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n")))
            if (line.startsWith(prefix))
                return line.mid(prefix.size()).trimmed();
        return QString();
    }
};

QTEST_MAIN(LanguageWalkTest)
#include "test_languagewalk.moc"
