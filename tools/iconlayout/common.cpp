/*
 * Holds the single ProcessState of the process and the hooks that tests replace: the box answerer,
 * the dialog answerer, the clock and the trace file, each a file-level global. Texts come from a
 * fixed German/English table chosen by the Language option. Every box goes through LangMessageBox,
 * which skips showing in switch mode without /D, or through ShowLangMessageBox, which counts open
 * boxes in BusyCount and hands the box to the answerer when one is set. The stamp helpers give the
 * 14-digit names the backups sort by, and the action helpers run work under a named lock shared by
 * all Layvault processes.
 */
#include "tools/iconlayout/common.h"

#include "tools/iconlayout/namedlock.h"
#include "tools/iconlayout/options.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QWindow>

#include <array>
#include <cstdio>

namespace layvault {

namespace {

ProcessState g_state;
BoxAnswerer g_answerer;
DialogAnswerer g_dialogAnswerer;
Clock g_clock;
// Set by the entry when /H named a window this platform can own boxes by.
QWindow *g_foreignOwner = nullptr;

// One row of the text table: the number used by menus and captions, and the text for each
// language.
struct LangItem {
    int id;
    const char *german;
    const char *english;
};

// The tool's own texts, in the order it has always kept them.
const std::array<LangItem, 31> &TextTable()
{
    // Searched linearly for the first row with a matching id; the ids are all distinct, so row
    // order does not change any result.
    static const std::array<LangItem, 31> table = {{
        {1000, "&Programmstart", "S&tart"},
        {1017, "Rüc&kkehr aus Standby", "Resume from standb&y"},
        {1001, "&Auflösungswechsel", "Resolution c&hange"},
        {1005, "&Sichern", "&Saving"},
        {1004, "&Restaurieren", "&Restoring"},
        {1006, "&Wiedereinschalten des Rasters", "Turning on 'Ali&gn to Grid'"},
        {1002, "A&utostart", "Start at log&in"},
        {1008, "&Meldung nach erfolgtem Sichern", "Notification &after saving"},
        {1007, "Shell-&Erweiterung %sschalten", "Turn %s Shell &Extension"},
        {500, "ein", "on"},
        {501, "aus", "off"},
        {1003, "Re&gistry bereinigen", "&Clean Registry"},
        {1009, "Automatisch restaurieren nach", "Auto restore after"},
        {1010, "Sicherheitsabfrage vor", "Confirmation before"},
        {1011, "Zusätzlich", "Additional"},
        {1012, "Sprache", "Language"},
        {1016, "Zielort für Exportdatei", "Location of export file"},
        {1013, "&Info", "A&bout"},
        {1015, "Im System-&Tray starten", "Start in System &Tray"},
        {2, "Abbrechen", "Cancel"},
        {1014, "Rückgängig &nach Restaurieren", "&Undo after restore"},
        {2016, "Optionen nicht exportieren, nur Layouts", "Do not export options settings, layouts only"},
        {3000, "Layout &sichern", "&Save Layout"},
        {3001, "Layout &restaurieren", "&Restore Layout"},
        {3005, "E&xportieren...", "E&xport..."},
        {3006, "Im&portieren...", "Im&port..."},
        {3002, "&Optionen", "&Options"},
        {3003, "&Info", "&About"},
        {3007, "&Backup restaurieren", "Restore &Backup"},
        {3008, "Alle Backups &löschen", "&Delete all Backups"},
        {3004, "Layvault b&eenden", "E&xit Layvault"},
    }};
    return table;
}

} // namespace

ProcessState &State()
{
    return g_state;
}

void ResetState()
{
    g_state = ProcessState();
}

int Lang()
{
    // Any Language value other than 0 means English.
    return Options().Language == 0 ? 0 : 1;
}

QString PickLangText(const QString &german, const QString &english)
{
    return Lang() == 0 ? german : english;
}

QString LangTextById(int id)
{
    // For example, id 3005 gives "E&xportieren..." in German and "E&xport..." otherwise; an
    // unknown id gives an empty string.
    for (const LangItem &item : TextTable()) {
        if (item.id == id)
            return QString::fromUtf8(Lang() == 0 ? item.german : item.english);
    }
    return QString();
}

QString ReplacePlaceholder(const QString &text, const QString &value)
{
    // Only the first "%s" is replaced: "Turn %s Shell &Extension" with "on" gives "Turn on Shell
    // &Extension".
    const qsizetype at = text.indexOf(QLatin1String("%s"));
    if (at < 0)
        return text;
    QString result = text;
    return result.replace(at, 2, value);
}

QString StripMenuText(const QString &text)
{
    QString result = text;
    // Every "&" and "." is removed, so "E&xport..." becomes "Export" and CommandCaption(3005)
    // reads "Layvault - Export".
    result.remove(QLatin1Char('&'));
    result.remove(QLatin1Char('.'));
    return result;
}

QString CommandCaption(int id)
{
    return QStringLiteral("Layvault - ") + StripMenuText(LangTextById(id));
}

BoxAnswerer SetBoxAnswerer(BoxAnswerer answerer)
{
    // The previous answerer is handed back so a test can put it back when done.
    BoxAnswerer previous = std::move(g_answerer);
    g_answerer = std::move(answerer);
    return previous;
}

void SetForeignOwner(QWindow *owner)
{
    g_foreignOwner = owner;
}

int LangMessageBox(quintptr owner, const QString &text, const QString &caption, int flags)
{
    // The silent answer is IdYes for every kind of box, OK-only boxes included.
    if (g_state.SwitchMode && !g_state.ShowDialogs)
        return IdYes;
    return ShowLangMessageBox(owner, text, caption, flags);
}

void ReportError(const QString &text)
{
    if (g_state.SwitchMode && !g_state.ShowDialogs) {
        QString line = text;
        // Line breaks become spaces so each error stays on one line of standard error.
        line.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\r'), QLatin1Char(' '));
        std::fprintf(stderr, "Layvault: %s\n", qPrintable(line));
        return;
    }
    LangMessageBox(g_state.OwnerWindow, text, ErrorCaption(), BoxOK | BoxIconStop);
}

QString ErrorCaption()
{
    return QStringLiteral("Layvault - ") + PickLangText(QStringLiteral("Fehler"), QStringLiteral("Error"));
}

int ShowLangMessageBox(quintptr owner, const QString &text, const QString &caption, int flags)
{
    // Raised before the answerer check; the guard below lowers it on every return, whether the box
    // was answered or shown.
    ++g_state.BusyCount;
    struct Leave {
        ~Leave() { --g_state.BusyCount; }
    } leave;
    if (g_answerer) {
        // A copy, as in RunDialog: the answerer may replace itself while it runs.
        const BoxAnswerer answerer = g_answerer;
        return answerer(BoxRecord{caption, text, flags, owner});
    }

    // A box owned by a window of the tool itself stays over it.
    QWidget *parent = owner != 0 ? QWidget::find(WId(owner)) : nullptr;
    QMessageBox box(parent);
    box.setWindowTitle(caption);
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box.setText(shown);
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // The low nibble picks the buttons and the high nibble the icon. BoxYesNo | BoxIconQuestion is
    // 0x24, giving icon 0x20 and buttons 0x4. Other button values, such as 0x1 or 0x2, fall
    // through to a single OK.
    switch (flags & 0xF0) {
    case BoxIconStop: box.setIcon(QMessageBox::Critical); break;
    case BoxIconQuestion: box.setIcon(QMessageBox::Question); break;
    case BoxIconExclamation: box.setIcon(QMessageBox::Warning); break;
    case BoxIconInformation: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    // No translator is loaded: the buttons carry the tool's own language.
    struct Button {
        int result;
        QString text;
        QMessageBox::ButtonRole role;
    };
    QList<Button> buttons;
    switch (flags & 0x0F) {
    case BoxYesNo:
        buttons = {{IdYes, PickLangText(QStringLiteral("&Ja"), QStringLiteral("&Yes")), QMessageBox::YesRole},
                   {IdNo, PickLangText(QStringLiteral("&Nein"), QStringLiteral("&No")), QMessageBox::NoRole}};
        break;
    case BoxYesNoCancel:
        buttons = {{IdYes, PickLangText(QStringLiteral("&Ja"), QStringLiteral("&Yes")), QMessageBox::YesRole},
                   {IdNo, PickLangText(QStringLiteral("&Nein"), QStringLiteral("&No")), QMessageBox::NoRole},
                   {IdCancel, LangTextById(2), QMessageBox::RejectRole}};
        break;
    default:
        buttons = {{IdOK, QStringLiteral("OK"), QMessageBox::AcceptRole}};
        break;
    }
    QList<QPair<QAbstractButton *, int>> made;
    for (const Button &b : buttons)
        made.append({box.addButton(b.text, b.role), b.result});
    // The first button, Yes or OK, is the default.
    box.setDefaultButton(qobject_cast<QPushButton *>(made.first().first));
    // A short text would make the box narrower than its title: the title
    // (and room for the frame's buttons) sets the least width.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout())) {
        // The caption's width in the title-bar font plus 160 pixels for the frame's buttons, added
        // as a spacer across every column of a new last row.
        const int titleWidth = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(caption) + 160;
        grid->addItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    // Escape is mapped to a button only when there is just one; a Yes/No box closed without a
    // click is handled after exec.
    if (made.size() == 1)
        box.setEscapeButton(made.first().first);
    if (!parent && g_foreignOwner && owner != 0) {
        // Forces the native window so that windowHandle() exists to take the foreign transient
        // parent. This happens only when no window of the tool owns the box and an owner was asked
        // for.
        box.winId();
        if (box.windowHandle())
            box.windowHandle()->setTransientParent(g_foreignOwner);
    }
    box.exec();
    // When no button was clicked, the loop finds nothing. The fallback is then Cancel for
    // Yes/No/Cancel, OK for a single button, and No otherwise.
    for (const auto &pair : made) {
        if (box.clickedButton() == pair.first)
            return pair.second;
    }
    // Closed without a button: Cancel where there is one, else the only button.
    return (flags & 0x0F) == BoxYesNoCancel ? IdCancel : (made.size() == 1 ? IdOK : IdNo);
}

DialogAnswerer SetDialogAnswerer(DialogAnswerer answerer)
{
    DialogAnswerer previous = std::move(g_dialogAnswerer);
    g_dialogAnswerer = std::move(answerer);
    return previous;
}

int RunDialog(QWidget *dialog)
{
    auto *modal = qobject_cast<QDialog *>(dialog);
    // A widget that is not a QDialog can't be run and counts as Rejected.
    if (!modal)
        return QDialog::Rejected;
    if (!g_dialogAnswerer)
        return modal->exec();
    // Shown modal but not exec'd, so the answerer can work with the live dialog and return the
    // result itself; the dialog is hidden again afterwards.
    modal->setModal(true);
    modal->show();
    // A copy: the answerer may set another one while it runs.
    const DialogAnswerer answerer = g_dialogAnswerer;
    const int result = answerer(modal);
    modal->hide();
    return result;
}

namespace {
QString g_traceFile;
}

void SetTraceFile(const QString &path)
{
    g_traceFile = path;
}

void Trace(const QString &what)
{
    if (g_traceFile.isEmpty())
        return;
    QFile file(g_traceFile);
    // A file that can't be opened loses the line with no report. Each line is appended, so several
    // runs can share one file.
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(what.toUtf8() + '\n');
}

Clock SetClock(Clock clock)
{
    Clock previous = std::move(g_clock);
    g_clock = std::move(clock);
    return previous;
}

QDateTime Now()
{
    // Without a set clock, the real local time is used.
    return g_clock ? g_clock() : QDateTime::currentDateTime();
}

namespace {

QString TimeStampOf(const QDateTime &when)
{
    // 14 digits, most significant first, so string order matches time order; LoadBackupList relies
    // on this when it sorts.
    return when.toString(QStringLiteral("yyyyMMddHHmmss"));
}

} // namespace

QString MakeTimeStamp()
{
    return TimeStampOf(Now());
}

QString FreeStampedName(const QString &suffix, const std::function<bool(const QString &)> &taken)
{
    // One reading of the clock: the names step on from it.
    QDateTime when = Now();
    QString name = TimeStampOf(when) + suffix;
    // Bounded: a day of taken names is no store anyone has.
    for (int i = 0; i < 86400 && taken(name); ++i) {
        when = when.addSecs(1);
        name = TimeStampOf(when) + suffix;
    }
    return name;
}

QString ActionLockName()
{
    return QStringLiteral("LayvaultAction{68D3542A-2CC9-46A2-8536-9B34FDAEB8A7}");
}

QString TrayLockName()
{
    return QStringLiteral("Layvault{68D3542A-2CC9-46A2-8536-9B34FDAEB8A7}");
}

void RunExclusiveAction(const std::function<void()> &action)
{
    NamedLock lock(ActionLockName());
    // Waits up to 2000 ms; when another process keeps the lock, the action is skipped with no
    // report.
    if (!lock.acquire(2000))
        return;
    action();
}

void RunTracedAction(const QString &name, const std::function<void()> &action)
{
    // The trace line is written inside the lock, so a skipped action leaves no line and the lines
    // follow the order in which actions ran.
    RunExclusiveAction([&] {
        Trace(name);
        action();
    });
}

} // namespace layvault
