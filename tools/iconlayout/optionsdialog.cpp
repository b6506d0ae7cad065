/*
 * Builds the options dialog in a full or a small form and moves values between its controls and
 * the shared OptionValues from Options(). The constructor gives every control its numeric id as
 * object name, so control() finds it and setTexts() can label it in the current language. The
 * switches start from IsOn(), and the language combo writes to Options().Language at once, so the
 * texts change while the dialog is open. accept() copies the ticked states back and turns
 * autostart on or off, while reject() puts back the language and export folder saved when the
 * dialog was built. The buttons run the shell-extension toggle, registry cleaning, the folder
 * picker, the About window and the start of the tray program.
 */
#include "tools/iconlayout/optionsdialog.h"

#include "tools/iconlayout/aboutwindow.h"
#include "tools/iconlayout/cleanregistry.h"
#include "tools/iconlayout/common.h"
#include "tools/iconlayout/layoutstore.h"
#include "tools/iconlayout/options.h"
#include "tools/iconlayout/regstore.h"
#include "tools/iconlayout/shellext.h"

#include "vlt_version.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>

#include <cerrno>
#include <memory>

namespace layvault {

namespace {

// Set only by cleanRegistry() and reached through RegistryCleaned(); it is false until then.
bool g_registryCleaned = false;

// The switches with the option each one shows.
struct Switch {
    // The check box's id, which is also its object name.
    int id;
    // The OptionValues member this switch mirrors, read by IsOn() through the member-pointer
    // operator.
    quint8 OptionValues::*value;
    bool fullOnly;  // only in "#200"
};
// check() looks a box up here by id, and an id missing from this table gives a box that starts
// unticked.
const Switch Switches[] = {
    {1000, &OptionValues::RestoreAtStart, true},   {1017, &OptionValues::RestoreAtResume, true},
    {1001, &OptionValues::RestoreAtChange, true},  {1002, &OptionValues::Autostart, true},
    {1004, &OptionValues::QueryRestore, false},    {1005, &OptionValues::QuerySave, false},
    {1006, &OptionValues::QueryGrid, false},       {1014, &OptionValues::DirectUndo, false},
    {1008, &OptionValues::SaveNotification, false},
};

// Ticked when the option does what the switch says: the questions are asked
// for any value but 0, the rest act on 1 only.
bool IsOn(const Switch &s)
{
    // Reads the in-memory options, so a box shows the value as it was when the dialog was built.
    const quint8 value = Options().*s.value;
    const bool query = s.id == 1004 || s.id == 1005 || s.id == 1006;
    // Example: a QueryRestore of 2 ticks box 1004, but a RestoreAtStart of 2 leaves box 1000
    // unticked.
    return query ? value != 0 : value == 1;
}

// Object names are the decimal ids, so 1004 gives "1004", which is the string control() searches
// for.
QString Name(int id)
{
    return QString::number(id);
}

// Added after a blank line to every failure message about the shell extension and registry
// cleaning.
QString AskAdministrator()
{
    return PickLangText(QStringLiteral("Bitte wenden Sie sich an Ihren Systemadministrator!"),
                        QStringLiteral("Please contact your system administrator!"));
}

} // namespace

// Returns a reference, so callers can both read the flag and set it.
bool &RegistryCleaned()
{
    return g_registryCleaned;
}

ExportLocationLabel::ExportLocationLabel(QWidget *parent) : QWidget(parent)
{
    // Named "2015" so that control(2015) finds this label.
    setObjectName(Name(2015));
}

QSize ExportLocationLabel::sizeHint() const
{
    // Wide enough for about forty average characters, and four pixels taller than one line of
    // text.
    return QSize(fontMetrics().averageCharWidth() * 40, fontMetrics().height() + 4);
}

QRect ExportLocationLabel::textRect() const
{
    // Four pixels in at the left, flush at the right.
    return rect().adjusted(4, 0, 0, 0);
}

QString ExportLocationLabel::shownText() const
{
    // With no folder set, a language-dependent placeholder is shown instead. Middle elision to the
    // text rectangle's width keeps both ends of a long path visible.
    QString text = Options().ExportLocation;
    if (text.isEmpty())
        text = PickLangText(QStringLiteral("Kein Zielort gewählt."), QStringLiteral("No location selected."));
    return fontMetrics().elidedText(text, Qt::ElideMiddle, textRect().width());
}

void ExportLocationLabel::paintEvent(QPaintEvent *)
{
    // Draws the current text on every paint, so after ExportLocation changes a call to update() is
    // enough. The area is first filled with the window colour so that no old text shows through.
    QPainter p(this);
    p.fillRect(textRect(), palette().window());
    p.setPen(palette().windowText().color());
    p.drawText(textRect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shownText());
}

// Any template name other than "#201" gives the full form.
OptionsDialog::OptionsDialog(const QString &templateName, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_full(templateName != QLatin1String("#201"))
{
    setWindowIcon(LayvaultIcon());
    // Saved before any control can change them, because the combo and the folder picker write to
    // Options() directly and reject() must undo that.
    m_savedLanguage = Options().Language;
    m_savedExportLocation = Options().ExportLocation;

    // Each group box gets a vertical layout, which check() and button() add their controls to.
    const auto group = [this](int id) {
        auto *box = new QGroupBox(this);
        box->setObjectName(Name(id));
        new QVBoxLayout(box);
        return box;
    };
    // Adds a check box to the group and ticks it from the matching Switches entry, if there is
    // one.
    const auto check = [this](QGroupBox *box, int id) {
        auto *c = new QCheckBox(box);
        c->setObjectName(Name(id));
        box->layout()->addWidget(c);
        for (const Switch &s : Switches) {
            if (s.id == id)
                c->setChecked(IsOn(s));
        }
    };
    const auto button = [this](QWidget *parentWidget, int id) {
        auto *b = new QPushButton(parentWidget);
        b->setObjectName(Name(id));
        // Auto-default is off, so Enter reaches keyPressEvent() instead of pressing a default
        // button. A parent without a layout, such as the dialog itself, leaves the caller to place
        // the button.
        b->setAutoDefault(false);
        if (parentWidget->layout())
            parentWidget->layout()->addWidget(b);
        return b;
    };

    // The three question switches, which both forms show.
    QGroupBox *confirm = group(1010);
    check(confirm, 1004);
    check(confirm, 1005);
    check(confirm, 1006);
    QGroupBox *additional = group(1011);
    QGroupBox *language = group(1012);
    m_language = new QComboBox(language);
    m_language->setObjectName(Name(2013));
    m_language->addItems({QStringLiteral("Deutsch"), QStringLiteral("English")});
    // The item order matches the stored values: accept() writes 0 for the first item and 1 for any
    // other.
    m_language->setCurrentIndex(Lang());
    language->layout()->addWidget(m_language);

    // Two columns: the full form puts groups side by side, and the small form spans each group
    // across both columns.
    auto *grid = new QGridLayout(this);
    if (m_full) {
        // Restore, autostart, shell extension, registry cleaning and the export folder exist only
        // in this form, so m_location stays null in the small form.
        QGroupBox *restore = group(1009);
        check(restore, 1000);
        check(restore, 1017);
        check(restore, 1001);
        check(additional, 1002);
        check(additional, 1014);
        check(additional, 1008);
        connect(button(additional, 1007), &QPushButton::clicked, this, &OptionsDialog::toggleShellExtension);
        connect(button(additional, 1003), &QPushButton::clicked, this, &OptionsDialog::cleanRegistry);
        QGroupBox *location = group(1016);
        // A widget holds only one layout, so the vertical one from group() is deleted before the
        // label and the "..." button are put in a row.
        delete location->layout();
        auto *row = new QHBoxLayout(location);
        m_location = new ExportLocationLabel(location);
        // Stretch 1 gives the label all the spare width, so the elided path can be as long as
        // possible.
        row->addWidget(m_location, 1);
        QPushButton *browse = button(location, 2014);
        browse->setText(QStringLiteral("..."));
        // The width of the "..." text plus 24 pixels of padding.
        browse->setFixedWidth(browse->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);
        connect(browse, &QPushButton::clicked, this, &OptionsDialog::browseExportFolder);
        grid->addWidget(restore, 0, 0);
        grid->addWidget(confirm, 1, 0);
        grid->addWidget(additional, 0, 1);
        grid->addWidget(language, 1, 1);
        grid->addWidget(location, 2, 0, 1, 2);
    } else {
        // The small form has no restore group, and its extra buttons start the tray program and
        // show About.
        check(additional, 1014);
        check(additional, 1008);
        connect(button(additional, 1015), &QPushButton::clicked, this, &OptionsDialog::startTray);
        connect(button(additional, 1013), &QPushButton::clicked, this, &OptionsDialog::showAbout);
        grid->addWidget(confirm, 0, 0, 1, 2);
        grid->addWidget(additional, 1, 0, 1, 2);
        grid->addWidget(language, 2, 0, 1, 2);
    }
    // The desktop the tool works with.
    m_desktop = new QLabel(this);
    m_desktop->setObjectName(QStringLiteral("desktop"));
    // Shown greyed as information only; setTexts() fills in its text.
    m_desktop->setEnabled(false);

    auto *buttons = new QHBoxLayout;
    // Ids 1 and 2 give OK and Cancel their object names. OK keeps its fixed text, while Cancel is
    // labelled in setTexts().
    QPushButton *ok = button(this, 1);
    ok->setText(QStringLiteral("OK"));
    QPushButton *cancel = button(this, 2);
    connect(ok, &QPushButton::clicked, this, &OptionsDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &OptionsDialog::reject);
    // The full form puts the desktop label in the OK/Cancel row, where it takes the spare width.
    // The small form gives it a row of its own above the buttons.
    if (m_full) {
        buttons->addWidget(m_desktop, 1);
        buttons->addWidget(ok);
        buttons->addWidget(cancel);
        grid->addLayout(buttons, 3, 0, 1, 2);
    } else {
        grid->addWidget(m_desktop, 3, 0, 1, 2);
        buttons->addWidget(ok);
        buttons->addWidget(cancel);
        grid->addLayout(buttons, 4, 0, 1, 2);
    }
    // The dialog follows the layout's size hint and cannot be resized, so it grows or shrinks by
    // itself when setTexts() changes the texts.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    // Switches stay at the top of a box that its neighbour makes taller.
    for (QGroupBox *box : findChildren<QGroupBox *>()) {
        // The export folder group holds a horizontal layout, so this cast fails for it and it gets
        // no stretch.
        if (auto *column = qobject_cast<QVBoxLayout *>(box->layout()))
            column->addStretch(1);
    }

    // The language changes while the dialog is open, before OK. An index of -1, from an emptied
    // combo, is ignored.
    connect(m_language, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0)
            return;
        Options().Language = quint8(index);
        setTexts();
    });
    // The first labelling comes after all controls exist, because setTexts() looks them up by id.
    setTexts();
}

QWidget *OptionsDialog::control(int id) const
{
    // Searches every descendant, including controls inside group boxes. It returns null for ids
    // this form lacks, such as 1000 in the small form.
    return findChild<QWidget *>(Name(id));
}

quintptr OptionsDialog::ownerId()
{
    // The native window id, passed as the owner of the message boxes.
    return quintptr(winId());
}

void OptionsDialog::setTexts()
{
    // Ids this form has no control for give null, which both casts skip. 1007 is left out because
    // its text has a placeholder that updateShellExtButtonText() fills.
    for (int id = 1000; id <= 1017; ++id) {
        if (id == 1007)
            continue;
        QWidget *w = control(id);
        if (auto *box = qobject_cast<QGroupBox *>(w))
            box->setTitle(LangTextById(id));
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            b->setText(LangTextById(id));
    }
    updateShellExtButtonText();
    // Cancel's id, 2, lies outside the loop's range.
    if (auto *cancel = qobject_cast<QAbstractButton *>(control(2)))
        cancel->setText(LangTextById(2));
    setWindowTitle(QStringLiteral("Layvault %1 - ").arg(QStringLiteral(VLT_VERSION_TEXT))
                   + PickLangText(QStringLiteral("Optionen"), QStringLiteral("Options")));
    // Room for the whole title beside the window buttons.
    if (auto *grid = qobject_cast<QGridLayout *>(layout())) {
        // Example: a title 300 pixels wide plus 130 gives 215 per column, so the two columns
        // together are at least 430 pixels wide.
        const int half = (fontMetrics().horizontalAdvance(windowTitle()) + 130) / 2;
        grid->setColumnMinimumWidth(0, half);
        grid->setColumnMinimumWidth(1, half);
    }
    // The desktop is probed again on every relabelling. If attach() fails, the "not found" text is
    // shown instead of a name.
    std::unique_ptr<DesktopHost> host = MakeDesktop();
    m_desktop->setText(host->attach()
                           ? ReplacePlaceholder(PickLangText(QStringLiteral("Desktop: %s"), QStringLiteral("Desktop: %s")),
                                                host->displayName())
                           : PickLangText(QStringLiteral("Kein unterstützter Desktop gefunden"),
                                          QStringLiteral("No supported desktop found")));
    // Repaints the folder label so that its placeholder text follows the new language. The label
    // is null in the small form.
    if (m_location)
        m_location->update();
}

void OptionsDialog::updateShellExtButtonText()
{
    // Only a result of exactly 1 counts as registered. This flag decides whether
    // toggleShellExtension() registers or unregisters.
    m_shellExtRegistered = IsShellExtensionRegistered() == 1;
    // Text 1007 holds a placeholder, filled with text 501 when the extension is registered and
    // with text 500 when it is not.
    if (auto *b = qobject_cast<QAbstractButton *>(control(1007)))
        b->setText(ReplacePlaceholder(LangTextById(1007), LangTextById(m_shellExtRegistered ? 501 : 500)));
}

void OptionsDialog::accept()
{
    // A check box that is missing reads as 0. That is why the restore and autostart options are
    // written only in the full form, where those boxes exist.
    const auto ticked = [this](int id) {
        auto *c = qobject_cast<QCheckBox *>(control(id));
        return quint8(c && c->isChecked() ? 1 : 0);
    };
    OptionValues &o = Options();
    if (m_full) {
        o.RestoreAtStart = ticked(1000);
        o.RestoreAtChange = ticked(1001);
        o.RestoreAtResume = ticked(1017);
        o.Autostart = ticked(1002);
        // Autostart is applied to the system at once. Reading it back afterwards makes the option
        // show what actually took effect.
        if (o.Autostart == 1)
            EnableAutostart();
        else
            DisableAutostart();
        o.Autostart = IsAutostartEnabled() ? 1 : 0;
    }
    o.QueryRestore = ticked(1004);
    o.QuerySave = ticked(1005);
    o.QueryGrid = ticked(1006);
    o.SaveNotification = ticked(1008);
    o.DirectUndo = ticked(1014);
    // Any index other than 0 is stored as 1.
    o.Language = quint8(m_language->currentIndex() == 0 ? 0 : 1);
    // Only closes with Accepted; the options stay in memory and are not saved here.
    QDialog::accept();
}

void OptionsDialog::reject()
{
    // Both values may already have been changed by the combo and the folder picker. The switches
    // never write to Options() before OK, so they need nothing put back.
    Options().Language = m_savedLanguage;
    Options().ExportLocation = m_savedExportLocation;
    QDialog::reject();
}

void OptionsDialog::keyPressEvent(QKeyEvent *event)
{
    // Enter gives OK, unless a button has the focus: that one is pressed.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto *b = qobject_cast<QPushButton *>(focusWidget()))
            b->click();
        else
            accept();
        // The event is consumed here, so QDialog's own Enter handling never runs. Other keys, such
        // as Escape, still go to QDialog.
        return;
    }
    QDialog::keyPressEvent(event);
}

void OptionsDialog::toggleShellExtension()
{
    // The direction comes from m_shellExtRegistered as last read. On success the button text is
    // refreshed from a new check before the message is shown.
    if (!m_shellExtRegistered) {
        if (RegisterShellExtension()) {
            updateShellExtButtonText();
            ShowLangMessageBox(ownerId(),
                               PickLangText(QStringLiteral("Die Shell-Erweiterung wurde eingeschaltet."),
                                            QStringLiteral("Shell extension was turned on.")),
                               QStringLiteral("Layvault"), BoxOK | BoxIconInformation);
            return;
        }
        // The line naming the missing file is added only when RegisterShellExtension() set the
        // flag. "\r" serves as the line break in these messages.
        QString missing;
        if (ShellExtDllMissing())
            missing = QStringLiteral("\r") + ShellExtFileName() + QLatin1Char(' ')
                + PickLangText(QStringLiteral("fehlt!"), QStringLiteral("is missing!"));
        ShowLangMessageBox(ownerId(),
                           PickLangText(QStringLiteral("Die Registrierung der Shell-Erweiterung ist fehlgeschlagen!"),
                                        QStringLiteral("The registration of the shell extension failed!"))
                               + missing + QStringLiteral("\r\r") + AskAdministrator(),
                           ErrorCaption(), BoxOK | BoxIconStop);
        return;
    }
    // The removal path, taken when the extension was read as registered.
    if (UnregisterShellExtension()) {
        updateShellExtButtonText();
        ShowLangMessageBox(ownerId(),
                           PickLangText(QStringLiteral("Die Shell-Erweiterung wurde ausgeschaltet."),
                                        QStringLiteral("Shell extension was turned off.")),
                           QStringLiteral("Layvault"), BoxOK | BoxIconInformation);
        return;
    }
    ShowLangMessageBox(ownerId(),
                       PickLangText(QStringLiteral("Die Entfernung der Shell-Erweiterung ist fehlgeschlagen!"),
                                    QStringLiteral("The removal of the shell extension failed!"))
                           + QStringLiteral("\r\r") + AskAdministrator(),
                       ErrorCaption(), BoxOK | BoxIconStop);
}

void OptionsDialog::cleanRegistry()
{
    const QString question = PickLangText(
        QStringLiteral("Achtung!\r\rAlle von Layvault angelegten Registry-Einträge werden gelöscht!\r"
                       "Damit gehen auch alle gespeicherten Icon-Layouts verloren!\r"
                       "Layvault wird danach automatisch beendet.\r\rMöchten Sie wirklich die Registry bereinigen?"),
        QStringLiteral("Caution!\r\rAll registry entries created by\rLayvault are about to be deleted,\r"
                       "including all icon layouts!\rLayvault will be terminated afterwards.\r\r"
                       "Do you really want to clean the registry?"));
    const QString caption = QStringLiteral("Layvault - ")
        + PickLangText(QStringLiteral("Registry bereinigen"), QStringLiteral("Clean registry"));
    // Any answer other than Yes leaves everything unchanged.
    if (ShowLangMessageBox(ownerId(), question, caption, BoxYesNo | BoxIconExclamation) != IdYes)
        return;
    QStringList kept;
    // CleanRegistry() fills kept and returns flag bits. Both bits can be set, which shows two
    // messages one after the other.
    const int result = CleanRegistry(&kept);
    if (result & CleanShellExtKept)
        ShowLangMessageBox(ownerId(),
                           PickLangText(QStringLiteral("Die Registry konnte nicht komplett bereinigt werden,\r"
                                                       "da die Entfernung der Shell-Erweiterung fehlgeschlagen ist!"),
                                        QStringLiteral("The registry could not be cleaned completely,\r"
                                                       "because the removal of the shell extension failed!"))
                               + QStringLiteral("\r\r") + AskAdministrator(),
                           ErrorCaption(), BoxOK | BoxIconStop);
    if (result & CleanStoreKept)
        ShowLangMessageBox(ownerId(),
                           PickLangText(QStringLiteral("Die Registry konnte nicht komplett bereinigt werden,\r"
                                                       "da Einträge nicht gelöscht werden konnten:"),
                                        QStringLiteral("The registry could not be cleaned completely,\r"
                                                       "because entries could not be deleted:"))
                               + QStringLiteral("\r") + (kept.isEmpty() ? RegStore::FilePath() : kept.join(QStringLiteral(", "))),
                           ErrorCaption(), BoxOK | BoxIconStop);
    // Set even when the cleaning was only partial, so the tray program ends after any confirmed
    // clean.
    g_registryCleaned = true;
    // Ends without putting back the language and the export folder.
    QDialog::done(QDialog::Rejected);
}

void OptionsDialog::browseExportFolder()
{
    QFileDialog dialog(this);
    // Qt's own dialog is used so that every label can be set in the current language.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setWindowTitle(PickLangText(QStringLiteral("Bitte den Zielort für Exportdatei wählen:"),
                                       QStringLiteral("Please select location of export file:")));
    dialog.setLabelText(QFileDialog::Accept, PickLangText(QStringLiteral("Auswählen"), QStringLiteral("Choose")));
    dialog.setLabelText(QFileDialog::Reject, LangTextById(2));
    dialog.setLabelText(QFileDialog::LookIn, PickLangText(QStringLiteral("Suchen in:"), QStringLiteral("Look in:")));
    dialog.setLabelText(QFileDialog::FileName, PickLangText(QStringLiteral("Ordner:"), QStringLiteral("Folder:")));
    // The saved folder is preselected only if it still exists as a directory.
    if (!Options().ExportLocation.isEmpty() && QFileInfo(Options().ExportLocation).isDir())
        dialog.setDirectory(Options().ExportLocation);
    // Cancel, or an empty selection, leaves ExportLocation unchanged.
    if (RunDialog(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // Stored at once, which is why reject() has to put the old value back.
    Options().ExportLocation = TrimExportLocation(dialog.selectedFiles().first());
    m_location->update();
}

void OptionsDialog::showAbout()
{
    // Records this dialog in AboutOwner() before ShowAboutWindow runs through
    // RunExclusiveAction().
    AboutOwner() = this;
    RunExclusiveAction(ShowAboutWindow);
}

void OptionsDialog::startTray()
{
    const QString program = ExecutablePath();
    // Starts the program's own executable with no arguments, detached, so it keeps running after
    // this process ends.
    if (QProcess::startDetached(program, {})) {
        // The options are saved as they are in memory, the switches unread.
        QDialog::done(QDialog::Accepted);
        return;
    }
    const QFileInfo info(program);
    // The code comes from checking the file. A missing file gives ENOENT, a file that is not
    // executable gives EACCES, and any other failure gives ENOEXEC.
    const int code = !info.exists() ? ENOENT : (!info.isExecutable() ? EACCES : ENOEXEC);
    ShowLangMessageBox(ownerId(),
                       PickLangText(QStringLiteral("Fehler beim Starten von Layvault!"), QStringLiteral("Error starting Layvault!"))
                           + QStringLiteral("\r") + ReplacePlaceholder(QStringLiteral("Code: %s"), QString::number(code)),
                       QStringLiteral("Layvault"), BoxOK | BoxIconStop);
}

} // namespace layvault
