#include "editors/recordeditor.h"

#include "controls/list/kvcombo.h"
#include "controls/list/kvlist.h"
#include "core/lib/accounts.h"
#include "core/lib/conversions.h"
#include "core/lib/database.h"
#include "core/lib/globals.h"
#include "core/lib/openingreads.h"
#include "core/lib/recordbinding.h"
#include "core/lib/settings.h"
#include "core/lib/texts.h"
#include "core/ui/binder.h"
#include "core/ui/dialogs.h"
#include "core/ui/formstyle.h"
#include "core/ui/runwrites.h"
#include "core/ui/translateform.h"
#include "editors/editorstyle.h"
#include "platform/base/oledate.h"
#include "platform/base/vlocale.h"
#include "platform/codes/inputcodes.h"
#include "platform/db/connection.h"
#include "platform/forms/busycursor.h"
#include "platform/forms/checkbox.h"
#include "platform/forms/label.h"
#include "platform/forms/pushbutton.h"
#include "platform/forms/textbox.h"

#include <QCoreApplication>
#include <QHash>

namespace vlt {

namespace {

constexpr int kTitleHeight = 26;

int s_linksPaused = 0;

QHash<QString, FirstRunLink> &Links()
{
    static QHash<QString, FirstRunLink> links;
    return links;
}

// The bookkeeping date as a long date; an empty or unreadable one gives "".
QString BookkeepingDate(const Variant &value)
{
    bool ok = false;
    const double serial = value.isNull() || value.isEmpty() ? 0.0 : value.toDate(&ok);
    return ok ? VLocale::LongDate(DateOnly(serial)) : QString();
}

} // namespace

FirstRunLink SetFirstRunLink(const QString &formName, FirstRunLink link)
{
    FirstRunLink previous = Links().take(formName);
    if (link)
        Links().insert(formName, std::move(link));
    return previous;
}

PauseFirstRunLinks::PauseFirstRunLinks()
{
    ++s_linksPaused;
}

PauseFirstRunLinks::~PauseFirstRunLinks()
{
    --s_linksPaused;
}

// ---- EditorForm ----

bool SettingsRightsOrSay(QWidget *owner)
{
    if (MayChangeSettings())
        return true;
    ShowErrorDialog(GetText(1575), GetText(1576), owner);
    return false;
}

EditorForm::EditorForm(const QString &name, const QString &designTitle, QSize designSize, const QString &table,
                       const QString &keyField, int readWhat, int newReadWhat)
    : PopupForm(name, designTitle, designSize, kTitleHeight), m_table(table), m_keyField(keyField),
      m_readWhat(readWhat), m_newReadWhat(newReadWhat != 0 ? newReadWhat : readWhat)
{
    lbl_MutDate = nullptr;
    lbl_MutUser = nullptr;
}

forms::Label *EditorForm::AddCaption(int index, const QString &designText, const QRect &place)
{
    auto *label = new forms::Label(this, designText);
    label->setObjectName(QStringLiteral("Label"));
    label->setProperty(kControlIndexProperty, index);
    StyleCaption(label);
    label->setGeometry(place);
    return label;
}

forms::TextBox *EditorForm::AddTextBox(const char *name, const QString &tag, int maxLength, const QRect &place,
                                       bool multiLine)
{
    auto *box = new forms::TextBox(this, multiLine);
    box->setObjectName(QString::fromLatin1(name));
    box->SetTag(tag);
    box->SetMaxLength(maxLength);
    StyleTextBox(box);
    box->setGeometry(place);
    return box;
}

forms::PushButton *EditorForm::AddButton(const char *name, const QString &designCaption, const QRect &place)
{
    return AddCommandButton(this, name, designCaption, place);
}

forms::Label *EditorForm::AddInfoLabel(const char *name, const QRect &place)
{
    auto *label = new forms::Label(this);
    label->setObjectName(QString::fromLatin1(name));
    StyleInfoLabel(label);
    label->setGeometry(place);
    return label;
}

void EditorForm::ShowChangeStamp(bool shown, const QString &date, const QString &user)
{
    m_stampShown = shown;
    m_stampDate = date;
    m_stampUser = user;
    if (lbl_MutDate)
        lbl_MutDate->SetCaption(shown ? GetText(86) + QLatin1Char(' ') + date : QString());
    if (lbl_MutUser)
        lbl_MutUser->SetCaption(shown ? GetText(87) + QLatin1Char(' ') + user : QString());
}

void EditorForm::Form_LanguageChanged()
{
    ShowChangeStamp(m_stampShown, m_stampDate, m_stampUser);
}

bool EditorForm::ShowID(int vID)
{
    const forms::BusyCursor busy;
    // The row's read takes the lock the details' reads go on under.
    OpeningReads reads(vID != 0 ? m_readWhat : m_newReadWhat);
    RecordsetPtr rs;
    bool found = false;
    try {
        rs = OpenRecordset(QStringLiteral("SELECT * FROM %1 WHERE %2=%3").arg(m_table, m_keyField).arg(vID));
        found = !rs->EOF_();
    } catch (const std::exception &e) {
        // Not the empty record of a row that is gone: a failure, told.
        reads.Failed(e);
    }
    // Empty fields under the row's key would let a save overwrite it.
    if (reads.TellStopped())
        return false;
    m_currentID = vID;
    m_rowShown = found;
    bool stamped = false;
    QString mutDate;
    QString mutUser;
    ForgetShown(m_table);
    if (m_rowShown) {
        RememberShown(m_table, m_keyField, vID, *rs);
        FillBoundControls(this, *rs);
        try {
            mutDate = BookkeepingDate(rs->Field(QStringLiteral("MutDate")));
            mutUser = rs->Field(QStringLiteral("MutUser")).toText();
            stamped = true;
        } catch (const std::exception &) {
            // A row without bookkeeping shows none.
        }
    } else {
        ClearBoundControls(this);
    }
    ShowChangeStamp(stamped, mutDate, mutUser);
    rs.reset();
    ShowDetails(vID);
    // A read of the details that failed (noted in their own opening) is
    // told here, once: the row is shown in part, which no editor keeps.
    m_shownInPart = reads.TellStopped();
    return !m_shownInPart;
}

bool EditorForm::ShowPicked(int vID, kv_List *list)
{
    if (ShowID(vID))
        return true;
    if (m_shownInPart)
        return CloseUnlessShown(false);
    list->PointAt(Variant(m_currentID));
    return false;
}

bool EditorForm::RunSave(const std::function<void()> &writes)
{
    // A failure keeps the input, so the user can mend it or try again.
    return RunWrites(ChangeKind::Save, writes, SaveErrorTitle(), this, [this](const RecordConflict &conflict) {
        if (AskDialog(ConflictTitle(conflict.deleted()), GetText(conflict.deleted() ? 1202 : 1201), this) == 6)
            ReloadRecord(conflict);
    });
}

void EditorForm::ReloadRecord(const RecordConflict &conflict)
{
    if (conflict.table() == m_table)
        CloseUnlessShown(ShowID(conflict.deleted() ? 0 : conflict.id()));
}

bool EditorForm::CloseUnlessShown(bool shown)
{
    if (shown)
        return true;
    // The stopped read's message is the action's only one: no editor of the
    // first-run chain opens after it, to be stopped by the same lock.
    const PauseFirstRunLinks paused;
    Unload();
    return false;
}

void EditorForm::SetFieldsRead(std::initializer_list<QWidget *> fields, bool read)
{
    for (QWidget *field : fields) {
        if (auto *combo = qobject_cast<kv_Combo *>(field)) {
            // The empty text shows no row and reads none.
            if (!read)
                combo->SetText(QString());
            combo->SetEnabled(read);
            continue;
        }
        if (!read) {
            if (auto *box = qobject_cast<forms::TextBox *>(field))
                box->SetText(QString());
            else if (auto *tick = qobject_cast<forms::CheckBox *>(field))
                tick->SetValue(forms::CheckBox::Unchecked);
        }
        field->setEnabled(read);
    }
}

QStringList EditorForm::ShownColumns(const QString &table) const
{
    QStringList columns;
    if (table == m_table)
        for (const auto &bound : CollectBoundValues(this))
            columns << bound.first;
    return columns;
}

void EditorForm::RememberShown(const QString &table, const QString &keyField, int id, const db::Recordset &rs)
{
    const QStringList columns = ShownColumns(table);
    // An editor that names no column compares nothing rather than all.
    if (!columns.isEmpty())
        m_shown[{table, id}] = RememberRow(table, keyField, id, rs, columns);
}

void EditorForm::ForgetShown(const QString &table)
{
    for (auto it = m_shown.begin(); it != m_shown.end();)
        it = it->first.first == table ? m_shown.erase(it) : std::next(it);
}

const ShownRow *EditorForm::Shown(const QString &table, int id) const
{
    const auto it = m_shown.find({table, id});
    return it == m_shown.end() ? nullptr : &it->second;
}

RecordsetPtr EditorForm::OpenShownRow(const QString &table, const QString &keyField, int id) const
{
    return OpenRowForSave(table, keyField, id, Shown(table, id));
}

bool EditorForm::SaveRecord()
{
    int id = 0;
    if (!RunSave([&] {
            id = SaveBoundRow(m_table, m_keyField, m_currentID, CollectBoundValues(this), Shown(m_table, m_currentID));
            SaveDetails(id);
        }))
        return false;
    m_currentID = id;
    const ReadsAfterCommit committed(ChangeKind::Save);
    Saved();
    return true;
}

void EditorForm::Discard()
{
    m_discarding = true;
    Unload();
}

void EditorForm::Form_Unload()
{
    if (m_discarding)
        return;
    EditorUnload();
    if (G().HideWizard || G().AppClosing || s_linksPaused > 0)
        return;
    const FirstRunLink link = Links().value(objectName());
    if (!link)
        return;
    hide();
    QCoreApplication::processEvents();
    link();
}

// ---- RecordEditor ----

namespace {

// The design of the list editors: the list's panel on the left with the move
// buttons beside it, the inputs on the right, the button row below them.
constexpr QSize kDesignSize{640, 408};
constexpr QRect kListPanel{14, 40, 240, 354};
constexpr int kMoveLeft = 262;
constexpr int kMoveSize = 36;
// The button row lines up with the lowest move button and keeps clear of
// the move buttons' column.
constexpr int kButtonHeight = kMoveSize;
constexpr int kButtonTop = kListPanel.bottom() + 1 - kButtonHeight;
constexpr int kButtonWidth = 100;

} // namespace

RecordEditor::RecordEditor(const QString &name, const QString &designTitle, const QString &table,
                           const QString &keyField, const QString &listName, int readWhat)
    : EditorForm(name, designTitle, kDesignSize, table, keyField, readWhat), m_table(table), m_keyField(keyField)
{
    pic_Venues = new QWidget(this);
    pic_Venues->setObjectName(QStringLiteral("pic_Venues"));
    pic_Venues->setGeometry(kListPanel);
    List = new kv_List(pic_Venues);
    List->setObjectName(listName);
    StyleList(List);

    const MoveButtons move = AddMoveButtons(this, List, QRect(kMoveLeft, kListPanel.top(), kMoveSize,
                                                                kListPanel.height()), kMoveSize, 6);
    btn_MoveTop = move.top;
    btn_MoveUp = move.up;
    btn_MoveDown = move.down;
    btn_MoveBottom = move.bottom;

    const int right = kDesignSize.width() - 14;
    btn_Cancel = AddButton("btn_Cancel", QStringLiteral("Schlie\u00dfen"),
                           QRect(right - kButtonWidth, kButtonTop, kButtonWidth, kButtonHeight));
    btn_Delete = AddButton("btn_Delete", QStringLiteral("L\u00f6schen"),
                           QRect(right - 2 * kButtonWidth - 8, kButtonTop, kButtonWidth, kButtonHeight));
    // Save stands where add stands and shows instead of it.
    const QRect addPlace(right - 3 * kButtonWidth - 16, kButtonTop, kButtonWidth, kButtonHeight);
    btn_Add = AddButton("btn_Add", QStringLiteral("Neu"), addPlace);
    btn_Save = AddButton("btn_Save", QStringLiteral("Speichern"), addPlace);

    lbl_MutDate = AddInfoLabel("lbl_MutDate", QRect(306, 318, right - 306, 18));
    lbl_MutUser = AddInfoLabel("lbl_MutUser", QRect(306, 336, right - 306, 18));

    connect(btn_Add, &forms::PushButton::Click, this, &RecordEditor::AddClick);
    connect(btn_Save, &forms::PushButton::Click, this, &RecordEditor::SaveClick);
    connect(btn_Delete, &forms::PushButton::Click, this, &RecordEditor::DeleteClick);
    connect(btn_Cancel, &forms::PushButton::Click, this, &RecordEditor::CancelClick);

    // The list's own events: its arguments are not used, its cursor is.
    connect(List, &kv_List::ItemClick, this, [this](Variant &, int &, int &, int &, short &, short &) {
        const int id = int(ToLong(List->CursorID()));
        if (id > 0)
            ShowPicked(id, List);
    });
    connect(List, &kv_List::KeyDown, this, [this](short &keyCode, short &) {
        if (keyCode == KeyF5) {
            const forms::BusyCursor busy;
            List->Requery();
        } else if (keyCode == KeyDelete) {
            DeleteClick();
        }
    });
}

void RecordEditor::Form_LanguageChanged()
{
    EditorForm::Form_LanguageChanged();
    lbl_Title->SetCaption(lbl_Title->Caption().toUpper());
}

void RecordEditor::Form_Load()
{
    ApplyFormStyle(this);
    lbl_Title->SetCaption(lbl_Title->Caption().toUpper());
    FitBorder();
    // The list is a little wider than its panel: its scroll bar lies outside
    // and the move buttons take its place.
    List->setGeometry(0, 0, pic_Venues->width() + 20, pic_Venues->height());
    ConfigureList();
    // The editor opens on an empty record, without showing a row.
    m_currentID = 0;
    btn_Add->show();
    btn_Cancel->show();
    btn_Save->hide();
    btn_Delete->hide();
}

void RecordEditor::Form_KeyDown(int &keyCode, int)
{
    if (keyCode == KeyEscape) {
        keyCode = 0;
        Unload();
    }
}

void RecordEditor::WatchInput(forms::TextBox *box)
{
    connect(box, &forms::TextBox::Change, this, &RecordEditor::CheckForSave);
}

void RecordEditor::CheckForSave()
{
    btn_Add->hide();
    btn_Save->show();
}

void RecordEditor::ShowDetails(int)
{
    // After the filling, whose change notifications offered the save.
    btn_Add->show();
    btn_Delete->setVisible(RowShown());
    btn_Save->hide();
}

void RecordEditor::Saved()
{
    CloseUnlessShown(ShowID(0));
}

void RecordEditor::ReloadRecord(const RecordConflict &conflict)
{
    List->Requery();
    EditorForm::ReloadRecord(conflict);
}

void RecordEditor::AddClick()
{
    if (!ShowID(0))
        return;
    if (QWidget *input = FirstInput())
        input->setFocus();
}

void RecordEditor::SaveClick()
{
    // Under user management only an administrator changes master data.
    if (!CheckInput() || !SettingsRightsOrSay(this))
        return;
    if (SaveRecord() && IsLoaded())
        List->Requery();
}

void RecordEditor::DeleteClick()
{
    const int id = int(ToLong(List->CursorID()));
    if (List->SelectedRows.Count() < 1 || id <= 0 || !SettingsRightsOrSay(this))
        return;
    // The row as the list shows it: another workstation may change or delete
    // it while the question waits.
    const BoundValues listed = List->ListedRow(Variant(id));
    // The name the question shows is read as an opening: when it can't be
    // read (another workstation's lock, a damaged file) nothing is asked,
    // rather than a nameless question.
    QString message;
    {
        OpeningReads reads(ReadWhat());
        message = reads.Read([&] { return DeleteMessage(id); });
        if (reads.TellStopped())
            return;
    }
    // The question stands over the main window, never behind this editor.
    if (AskDialog(DeleteTitle(), message, forms::MainWindow()) != 6)
        return;
    // A delete refused keeps the editor on the row it shows.
    if (!RunListedChange(
            ChangeKind::Delete,
            [&] {
                CheckListedRow(m_table, m_keyField, id, listed);
                ExecuteSQL(QStringLiteral("DELETE FROM %1 WHERE %2=%3").arg(m_table, m_keyField).arg(id));
            },
            SaveErrorTitle(), this, [this] { List->Requery(); }))
        return;
    const ReadsAfterCommit committed(ChangeKind::Delete);
    CloseUnlessShown(ShowID(0));
}

void RecordEditor::CancelClick()
{
    EnsureDefaultAccount();
    Unload();
}

} // namespace vlt
