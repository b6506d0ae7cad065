/*
 * A combo box: a text box with a drop-down button over its right end and a drop-down list window,
 * choosing a row of the query built from SQLSelect, SQLWhere and SQLOrder by its key field
 * (BoundID) and showing its text field (BoundText). Key, text and row position change through
 * SetID and SetText, through typing (TypeAhead), the arrow and page keys (Navigate) and picks in
 * the list (OnListChange); the last three report through RaiseChange, which emits Change and then
 * settles the state UndoChange goes back to. Each lookup opens the query afresh, and a read
 * another workstation's lock held up is told to the user. ShowText writes the box with
 * m_suppressTypeAhead set so the program's own writes start no lookup.
 */
#include "controls/list/kvcombo.h"
#include "platform/codes/palette.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include "controls/list/combolist.h"
#include "controls/list/kvlist.h"
#include "controls/list/sqlcompose.h"
#include "platform/base/conversions.h"
#include "platform/codes/inputcodes.h"
#include "platform/component/container.h"
#include "platform/db/lockstop.h"
#include "platform/db/programqueries.h"
#include "platform/db/recordset.h"
#include "platform/db/textcompare.h"
#include "platform/draw/drawkit.h"
#include "platform/forms/events.h"

namespace vlt {

namespace {

// The frame round the whole control.
const QColor kFrame(192, 192, 192);

// The drop-down button's look, the same on every combo.
constexpr uint kButtonFace = palette::kComboButtonFace;
constexpr uint kButtonOver = palette::kComboButtonOver;
constexpr uint kButtonText = palette::kDarkText;
// The classic design draws Marlett's "6"; this platform's fonts have the
// same down-pointing triangle as a character of its own.
const QString kButtonCaption = QString(QChar(0x25BC));

// The text that names what a lock kept from being read: the choices.
constexpr int kChoicesNotRead = frm_ComboList::kChoicesNotRead;

// Rows a page key moves.
constexpr int kPageRows = 20;

// The caption font of the button in its normal state; CreateButton gives the over, down and
// disabled states the control's plain font.
QFont ButtonFont()
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(9.75);
    f.setWeight(QFont::Bold);
    return f;
}

// The text of a field value; Null and Empty give "".
QString TextOf(const Variant &v)
{
    return v.isNull() || v.isEmpty() ? QString() : v.toText();
}

} // namespace

kv_Combo::kv_Combo(QWidget *parent) : UserControl(parent)
{
    setObjectName(QStringLiteral("kv_Combo"));
    setFocusPolicy(Qt::NoFocus);

    tbx_Text = new QLineEdit(this);
    tbx_Text->setObjectName(QStringLiteral("tbx_Text"));
    tbx_Text->installEventFilter(this);
    // Every change of the text reaches TypeAhead, the program's own included; only ShowText's flag
    // keeps those from starting a lookup.
    connect(tbx_Text, &QLineEdit::textChanged, this, [this] { TypeAhead(); });
    // Focus given to the combo goes to the text box; the control itself takes none.
    setFocusProxy(tbx_Text);

    fList = new frm_ComboList(this);
    // Direct, so OnListChange and the combo's own Change handlers run within the list's emission.
    connect(fList, &frm_ComboList::Change, this, &kv_Combo::OnListChange, Qt::DirectConnection);
    // The keyboard goes back to the form when the list closes, also where no
    // window manager hands it back (the window system's focus may have left
    // while the toolkit still counts the form as active).
    connect(fList, &frm_ComboList::FormUnloaded, this, [this] {
        // Whatever closed the list, the next click on the button opens it.
        m_listOpenOnEnter = false;
        // After the event that closed it, unless another list opened meanwhile.
        forms::Defer(this, [this] {
            if (QWidget *form = window(); form && form->isVisible() && !QApplication::activePopupWidget())
                form->activateWindow();
        });
    });

    // Creation goes on without a button when its library is missing.
    try {
        CreateButton();
    } catch (...) {
    }
    // Colours and layout need the text box and, when it was made, the button; both exist by now.
    ApplyColors();
    Layout();
}

kv_Combo::~kv_Combo() = default;

void kv_Combo::CreateButton()
{
    m_buttonHost = new ControlContainer(this, DesignData(), this);
    QString error;
    ControlSite *site = m_buttonHost->PlaceByProgID(QStringLiteral("btn_DropDown"), QString::fromLatin1(ButtonProgID),
                                                    &error);
    // Without a placed site btn_DropDown stays null, and every later use of it checks for that.
    if (!site)
        return;
    btn_DropDown = site->Control();
    QWidget *b = btn_DropDown;
    const QFont plain = FontDesc().ToQFont();
    b->setProperty("Caption", kButtonCaption);
    b->setProperty("Font", ButtonFont());
    for (const char *p : {"FontOver", "FontDown", "FontDis"})
        b->setProperty(p, plain);
    for (const char *p : {"BackColor", "GradientFrom", "GradientTo", "GradientDownFrom", "GradientDownTo"})
        b->setProperty(p, kButtonFace);
    for (const char *p : {"GradientOverFrom", "GradientOverTo"})
        b->setProperty(p, kButtonOver);
    for (const char *p : {"BorderColor", "ForeColor", "ForeColorOver", "ForeColorDown", "ForeColorDis"})
        b->setProperty(p, kButtonText);
    b->setProperty("CornerColor", 0u);
    b->setProperty("ShowBorder", false);
    b->setFocusPolicy(Qt::NoFocus);
    // String-based connections: the button's signals are looked up by name at run time, so a
    // button without them connects nothing.
    connect(b, SIGNAL(Click()), this, SLOT(OnButtonClick()), Qt::DirectConnection);
    connect(b, SIGNAL(MouseEnter()), this, SLOT(OnButtonMouseEnter()), Qt::DirectConnection);
    connect(b, SIGNAL(MouseLeave()), this, SLOT(OnButtonMouseLeave()), Qt::DirectConnection);
    // While the list is open, presses on the button are taken by the list window and close it
    // instead of reaching the button.
    fList->SetToggleWidget(b);
}

// ---- layout and look ----

void kv_Combo::Layout()
{
    const int w = width();
    const int h = height();
    // Example: a combo of 100 by 20 gives the text box 96 by 17 at (3, 2); qMax keeps the sizes
    // from going negative on a tiny control.
    tbx_Text->setGeometry(3, 2, qMax(0, w - 4), qMax(0, h - 3));
    if (btn_DropDown) {
        // One pixel past the right edge: the button covers the text box's end.
        btn_DropDown->setGeometry(w - 20, 1, 21, qMax(0, h - 2));
        // Example: at width 100 the button spans columns 80 to 100, the control's last column
        // being 99; raised so it stays above the text box it overlaps.
        btn_DropDown->raise();
        btn_DropDown->setProperty("CornerColor", m_backColor);
    }
}

void kv_Combo::resizeEvent(QResizeEvent *event)
{
    UserControl::resizeEvent(event);
    Layout();
}

void kv_Combo::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // BackStyle 1 fills with the back colour; with 0 ApplyColors sets WA_NoSystemBackground and
    // only the frame is painted.
    if (m_backStyle == 1)
        p.fillRect(rect(), QColor(draw::ColorOrBlack(m_backColor)));
    p.setPen(kFrame);
    // Shrunk by one so the right and bottom lines fall inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void kv_Combo::ApplyColors()
{
    QPalette pal = tbx_Text->palette();
    pal.setColor(QPalette::Base, QColor(draw::ColorOrBlack(m_boxBackColor)));
    pal.setColor(QPalette::Text, QColor(draw::ColorOrBlack(m_foreColor)));
    tbx_Text->setPalette(pal);
    // The text box has a frame of its own only with BorderStyle 1; the control's grey frame is
    // drawn either way.
    tbx_Text->setFrame(m_borderStyle == 1);
    setAttribute(Qt::WA_NoSystemBackground, m_backStyle == 0);
    update();
}

// ---- the query ----

QString kv_Combo::GetSQLString() const
{
    // Example: select "SELECT ID, Name FROM T", where "A = 1", order "Name" give "SELECT ID, Name
    // FROM T WHERE A = 1 Order by Name"; an empty where or order leaves its clause out.
    QString sql = m_sqlSelect;
    if (!m_sqlWhere.isEmpty())
        sql += QStringLiteral(" WHERE ") + m_sqlWhere;
    if (!m_sqlOrder.isEmpty())
        sql += QStringLiteral(" Order by ") + m_sqlOrder;
    return sql;
}

// ---- the value ----

void kv_Combo::ShowText(const QString &text, int caret)
{
    // Set before the write so the textChanged it causes is taken by TypeAhead as the program's
    // own; cleared after, so a write that raised no signal leaves no flag behind.
    m_suppressTypeAhead = true;
    tbx_Text->setText(text);
    // A negative caret leaves the cursor where setText put it.
    if (caret >= 0)
        tbx_Text->setCursorPosition(caret);
    m_suppressTypeAhead = false;
}

bool kv_Combo::ReadRow(const Variant &id, QString &rowText, int &position)
{
    try {
        // Only a whole number is a key: anything else finds no row and
        // reaches no SQL.
        const std::optional<QString> criterion = KeyCondition(m_boundID, id);
        // An empty BoundID or a key that gives no condition returns false without opening the
        // query.
        if (criterion && !m_boundID.isEmpty()) {
            const RecordsetPtr rs = program::OpenRecordset(GetSQLString());
            // Find searches from the first row; on success the recordset stands on the found row,
            // whose text and position are read.
            if (rs && rs->IsOpen() && rs->Find(*criterion, db::FindStart::First)) {
                rowText = TextOf(rs->Field(m_boundText));
                position = rs->AbsolutePosition();
                return true;
            }
        }
    } catch (...) {
    }
    // Any failure (query, find or field read) gives false and leaves rowText and position as they
    // came in.
    return false;
}

void kv_Combo::SetID(const Variant &id)
{
    m_id = id;
    QString rowText;
    int position = 0;
    if (ReadRow(id, rowText, position)) {
        ShowText(rowText);
        m_text = tbx_Text->text();
        m_listIndex = position;
    } else {
        ShowText(QString());
        m_text.clear();
        m_listIndex = 0;
        m_id = Variant(0);
    }
    // Settled without a Change event: the value just set becomes the state UndoChange returns to.
    Settle();
    Changed("ID");
}

void kv_Combo::ReadBoundText()
{
    // A re-read that fails (a lock held too long, a row deleted meanwhile)
    // keeps the chosen key and its text: an open form loses nothing, and its
    // save meets the row's absence itself.
    if (ToLong(m_id) == 0)
        return;
    QString rowText;
    int position = 0;
    if (!ReadRow(m_id, rowText, position))
        return;
    ShowText(rowText);
    m_text = tbx_Text->text();
    m_listIndex = position;
    // Settled as in SetID, but no Changed notice is given.
    Settle();
}

QVariant kv_Combo::IDValue() const
{
    // A date comes out as its numeric value; Null and Empty as an invalid QVariant.
    switch (m_id.type()) {
    case Variant::Type::Integer:
        return QVariant(m_id.rawInteger());
    case Variant::Type::Double:
        return QVariant(m_id.rawDouble());
    case Variant::Type::Boolean:
        return QVariant(m_id.rawInteger() != 0);
    case Variant::Type::Text:
        return QVariant(m_id.rawText());
    case Variant::Type::Date:
        return QVariant(m_id.toDouble());
    case Variant::Type::Null:
    case Variant::Type::Empty:
        break;
    }
    return QVariant();
}

void kv_Combo::SetIDValue(const QVariant &id)
{
    // An invalid or null value goes to SetID as Null, which ends with the key at 0 unless a row is
    // found for it.
    if (!id.isValid() || id.isNull()) {
        SetID(Variant::null());
        return;
    }
    switch (id.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        // Every integer width is widened to 64 bits.
        SetID(Variant(qint64(id.toLongLong())));
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        SetID(Variant(id.toDouble()));
        return;
    // Anything else, booleans and dates included, goes in as its text.
    default:
        SetID(Variant(id.toString()));
    }
}

void kv_Combo::SetText(const QString &text)
{
    m_text = text;
    ShowText(text);
    // Only an empty text clears key and position; any other text is taken without a lookup and
    // leaves them as they were.
    if (text.isEmpty()) {
        m_listIndex = 0;
        m_id = Variant(0);
    }
    Settle();
    Changed("Text");
}

void kv_Combo::RaiseChange()
{
    // The handler gets copies: what it does to them leaves the combo alone.
    Variant id = m_id;
    QString text = m_text;
    emit Change(id, text);
    // What the handler took (or put back with UndoChange) is what a later
    // change starts from.
    Settle();
}

void kv_Combo::UndoChange()
{
    // No Change is raised: the restored values are already the settled ones.
    m_id = m_settled.id;
    m_text = m_settled.text;
    m_listIndex = m_settled.listIndex;
    ShowText(m_text);
}

void kv_Combo::TypeAhead()
{
    // A write by ShowText or OnListChange: the flag is spent on this one signal.
    if (m_suppressTypeAhead) {
        m_suppressTypeAhead = false;
        return;
    }
    // Only the part left of the caret counts. Example: typing "l" into "Berlin" with the caret at
    // 3 gives "Berllin", whose first 4 characters "Berl" go to MoveToPrefix; a found row "Berlin"
    // is shown again with the caret at 4.
    const int caret = tbx_Text->cursorPosition();
    const QString typed = tbx_Text->text().left(caret);
    // Nothing left of the caret: the last taken text is put back and no row is sought.
    if (typed.isEmpty()) {
        ShowText(m_text, caret);
        return;
    }
    bool found = false;
    Variant key;
    QString rowText;
    int position = 0;
    // Records whether a read made during its lifetime was stopped by another workstation's lock,
    // and the failure.
    const db::LockStopWatch watch;
    try {
        // The typed text is a value: compared character for character, never
        // part of the SQL.
        const RecordsetPtr rs = program::OpenRecordset(GetSQLString());
        // Both bound fields must exist in the query; otherwise nothing is found.
        if (rs && rs->IsOpen() && rs->FieldIndex(m_boundText) >= 0 && rs->FieldIndex(m_boundID) >= 0
            && MoveToPrefix(*rs, rs->FieldIndex(m_boundText), typed)) {
            key = rs->Field(m_boundID);
            rowText = rs->Field(m_boundText).toText();
            position = rs->AbsolutePosition();
            found = true;
        }
    } catch (...) {
        found = false;
    }
    if (!found) {
        // Not found: the box goes back to the last taken text with the caret kept, so the typed
        // character is taken back.
        ShowText(m_text, caret);
        if (watch.Stopped())
            program::TellReadStopped(kChoicesNotRead, watch.Failure());
        return;
    }
    // The key is kept as an int-sized whole number whatever type the field gave.
    const Variant newID(int(ToLong(key)));
    // Change only when the key differs: typing further within the same row raises nothing.
    const bool changed = !newID.equals(m_id);
    m_id = newID;
    m_text = rowText;
    m_listIndex = position;
    ShowText(m_text, caret);
    if (changed)
        RaiseChange();
}

void kv_Combo::Navigate(int code)
{
    if (fList->IsLoaded())
        fList->Unload();
    // m_listIndex is the row's AbsolutePosition, 0 while nothing is taken, and each move counts
    // from the first row. Example: at 5, up runs MoveFirst then Move(3) and down Move(5), reaching
    // the row before and after 5 when the first row is 1; page up runs Move(-16).
    const int l = m_listIndex;
    const db::LockStopWatch watch;
    try {
        const RecordsetPtr rs = program::OpenRecordset(GetSQLString());
        if (rs && rs->IsOpen() && rs->RecordCount() > 0) {
            auto onward = [&rs](int rows) {
                rs->MoveFirst();
                // Move(0) is skipped: with nothing taken yet (0), down stops on the first row.
                if (rows != 0)
                    rs->Move(rows);
            };
            switch (code) {
            case 0:
                onward(l - 2);
                break;
            case 1:
                onward(l);
                break;
            case 2:
                rs->MoveFirst();
                break;
            case 3:
                rs->MoveLast();
                break;
            case 4:
                onward(l - 1 - kPageRows);
                break;
            case 5:
                onward(l - 1 + kPageRows);
                break;
            default:
                break;
            }
            // A move past either end leaves BOF or EOF; the first or last row is taken instead, so
            // the keys stop at the ends.
            if (rs->BOF_())
                rs->MoveFirst();
            else if (rs->EOF_())
                rs->MoveLast();
            const Variant key = rs->Field(m_boundID);
            const QString rowText = TextOf(rs->Field(m_boundText));
            const int position = rs->AbsolutePosition();
            ShowText(rowText);
            m_id = key;
            m_listIndex = position;
        }
    } catch (...) {
        // A failed query changes nothing; Change still reports the values.
    }
    m_suppressTypeAhead = false;
    // Read back from the box, so a failed query keeps the text shown.
    m_text = tbx_Text->text();
    // Set only for the Change raised below and cleared right after it.
    m_readStopped = watch.Stopped();
    if (m_readStopped)
        program::TellReadStopped(kChoicesNotRead, watch.Failure());
    // Raised on every navigation key, even when the query failed or the row stayed the same.
    RaiseChange();
    m_readStopped = false;
}

// ---- the list ----

bool kv_Combo::IsDroppedDown() const
{
    // Loaded alone is not enough: a loaded window may be hidden.
    return fList->IsLoaded() && fList->isVisible();
}

void kv_Combo::DropDown()
{
    // F4 or the button while the list is open closes it.
    if (IsDroppedDown()) {
        fList->Unload();
        return;
    }
    if (m_listOpenOnEnter) {
        // The press on the button that closed the list ends here.
        m_listOpenOnEnter = false;
        return;
    }
    // Every loaded drop-down of the application, this one's included, is unloaded first, so
    // opening one closes any other.
    frm_ComboList::UnloadAll();

    const QPoint origin = mapToGlobal(QPoint(0, 0));
    // A ListWidth of 0 means the combo's own width.
    const int width = m_listWidth != 0 ? m_listWidth : this->width();
    fList->SetIDField(m_boundID);
    fList->SetBoundField(m_boundText);
    fList->SetID(m_id);
    // Load hands back the list, configured below before the window is shown.
    kv_List *list = fList->Load();
    const db::LockStopWatch watch;
    try {
        list->SetFont(tbx_Text->font());
        // Emptied so the key "Column" added below is free: Add throws on a key already held.
        list->Columns.Clear();
        // The list's rows are striped beige whatever the combo's colours: its
        // text is the button's dark text, and the row under the cursor takes
        // the button's hover colour, so every row stays readable.
        list->SetForeColor(kButtonText);
        list->SetBackColor(m_backColor);
        list->SetSelectedColor(kButtonOver);
        // Redraw is off while the list is set up and back on before Refresh reads the rows.
        list->SetAutoRedraw(false);
        list->SetUseDefaultSQLOrder(true);
        list->SetInitSQLOrder(m_sqlOrder);
        list->SetUseDefaultSQLWhere(true);
        list->SetInitSQLWhere(m_sqlWhere);
        list->SetSQLSelect(m_sqlSelect);
        list->SetShowHeader(false);
        const int scrollBar = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        // Example: a 200-pixel list with a 16-pixel scroll bar gives its one column 181 pixels.
        list->Columns.Add(QStringLiteral("Column"), QStringLiteral("Header"), m_boundText, 0, QString(), QString(),
                          width - scrollBar - 3, 0);
        list->SetIDField(m_boundID);
        list->SetKeybSearchField(m_boundText);
        list->SetRowHeight(m_rowHeight);
        list->SetAutoRedraw(true);
        list->Refresh();
    } catch (...) {
        // A list that can't be set up still opens, empty.
    }
    // Choices another workstation's lock kept from being read: the list
    // would open empty, as if there were none.
    if (watch.Stopped()) {
        fList->Unload();
        program::TellReadStopped(kChoicesNotRead, watch.Failure());
        return;
    }
    // Always below the text box's lower edge.
    fList->setGeometry(origin.x(), origin.y() + tbx_Text->height() + 2, width, m_dropDownHeight + 1);
    fList->show();
    // Cleared again by FormUnloaded whenever the list closes.
    m_listOpenOnEnter = true;
}

void kv_Combo::OnListChange(Variant &ID, QString &BoundText, int &Row)
{
    // The list's key, text and position replace the combo's without a lookup of its own.
    m_id = ID;
    m_text = BoundText;
    m_listIndex = Row;
    // Set over the write so the picked text starts no type-ahead; RaiseChange then settles the
    // pick.
    m_suppressTypeAhead = true;
    tbx_Text->setText(m_text);
    RaiseChange();
    m_suppressTypeAhead = false;
}

void kv_Combo::OnButtonClick()
{
    DropDown();
}

void kv_Combo::OnButtonMouseEnter()
{
    // Records whether the list was open as the pointer came onto the button; DropDown reads it.
    m_listOpenOnEnter = IsDroppedDown();
}

void kv_Combo::OnButtonMouseLeave()
{
    // Leaving the button drops that record.
    m_listOpenOnEnter = false;
}

QWidget *kv_Combo::GetParentForm(QObject *control) const
{
    // An extender stands for its control; the form is the control's window.
    QObject *o = control;
    // A non-widget object is taken for an extender: its Parent property stands for it when that
    // holds an object, its QObject parent otherwise.
    if (o && !o->isWidgetType()) {
        const QVariant parent = o->property("Parent");
        if (parent.canConvert<QObject *>())
            o = parent.value<QObject *>();
        else
            o = o->parent();
    }
    // Climbs to the first widget; nullptr when there is none.
    while (o && !o->isWidgetType())
        o = o->parent();
    if (!o)
        return nullptr;
    return static_cast<QWidget *>(o)->window();
}

// ---- keys and mouse of the text box ----

bool kv_Combo::HandleKey(QKeyEvent *event)
{
    short code = short(KeyCodeFromQt(event->key()));
    short shift = short(ShiftFromQt(event->modifiers()));
    // Kept so a host that zeroes KeyCode in KeyDown can be told apart from a key that had no code.
    const short pressed = code;
    // The host sees the key first and may change or zero KeyCode; the tests below use what it
    // left.
    emit KeyDown(code, shift);

    // F4 left by KeyDown toggles the list; the flag is cleared so DropDown does not swallow the
    // call.
    if (code == KeyF4) {
        m_listOpenOnEnter = false;
        DropDown();
        return true;
    }
    int navigate = -1;
    switch (code) {
    case vlt::KeyUp: navigate = 0; break;
    case vlt::KeyDown: navigate = 1; break;
    case KeyPageUp: navigate = 4; break;
    case KeyPageDown: navigate = 5; break;
    // Home and End jump to the first or last row only with Ctrl and no other modifier; otherwise
    // they go to the text box and move the caret.
    case KeyHome: navigate = shift == CtrlMask ? 2 : -1; break;
    case KeyEnd: navigate = shift == CtrlMask ? 3 : -1; break;
    default: break;
    }
    // Navigation keys never reach the text box.
    if (navigate >= 0) {
        Navigate(navigate);
        return true;
    }

    const QString typed = event->text();
    // A key with one character goes through KeyPress, whatever KeyDown did to KeyCode.
    if (!typed.isEmpty() && typed.size() == 1) {
        short ascii = short(typed.at(0).unicode());
        const short given = ascii;
        emit KeyPress(ascii);
        // A 0 from the host cancels the character.
        if (ascii == 0)
            return true;
        if (ascii != given) {
            // The host replaced the character.
            if (ascii >= 32 && !tbx_Text->isReadOnly())
                tbx_Text->insert(QString(QChar(ascii)));
            return true;
        }
        // Unchanged: the text box takes the key itself, and its textChanged runs type-ahead.
        return false;
    }
    // A host that set KeyCode to 0 keeps the key from the text box.
    return code == 0 && pressed != 0;
}

bool kv_Combo::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != tbx_Text)
        return UserControl::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
        return HandleKey(static_cast<QKeyEvent *>(event));
    case QEvent::KeyRelease: {
        auto *e = static_cast<QKeyEvent *>(event);
        short code = short(KeyCodeFromQt(e->key()));
        short shift = short(ShiftFromQt(e->modifiers()));
        emit KeyUp(code, shift);
        return false;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        auto *e = static_cast<QMouseEvent *>(event);
        // A move reports the buttons held, a press or release the one that changed.
        short button = short(ButtonFromQt(event->type() == QEvent::MouseMove ? e->buttons() : e->button()));
        short shift = short(ShiftFromQt(e->modifiers()));
        float x = float(e->position().x());
        float y = float(e->position().y());
        if (event->type() == QEvent::MouseButtonPress)
            emit MouseDown(button, shift, x, y);
        else if (event->type() == QEvent::MouseMove)
            emit MouseMove(button, shift, x, y);
        else
            emit MouseUp(button, shift, x, y);
        // Mouse events are reported, never eaten: the text box still handles them.
        return false;
    }
    case QEvent::MouseButtonDblClick:
        // A double-click toggles the list and is kept from the text box.
        DropDown();
        emit DblClick();
        return true;
    case QEvent::FocusIn:
        // Focus selects the whole text, so typing replaces it.
        tbx_Text->selectAll();
        return false;
    default:
        return false;
    }
}

// ---- look and input properties ----

void kv_Combo::SetEnabled(bool v)
{
    tbx_Text->setEnabled(v);
    // The button is reached only through its Enabled property.
    if (btn_DropDown)
        btn_DropDown->setProperty("Enabled", v);
    setEnabled(v);
    Changed("Enabled");
}

bool kv_Combo::Locked() const
{
    return tbx_Text->isReadOnly();
}

void kv_Combo::SetLocked(bool v)
{
    tbx_Text->setReadOnly(v);
    Changed("Locked");
}

void kv_Combo::SetFont(const QFont &v)
{
    setFont(v);
    tbx_Text->setFont(v);
    Layout();
    Changed("Font");
}

void kv_Combo::SetBackColor(uint v)
{
    // One colour for the control and its text box; the button's corners follow it.
    m_backColor = v;
    m_boxBackColor = v;
    ApplyColors();
    if (btn_DropDown)
        btn_DropDown->setProperty("CornerColor", v);
    Changed("BackColor");
}

QString kv_Combo::SelText() const
{
    return tbx_Text->selectedText();
}

void kv_Combo::SetSelText(const QString &v)
{
    // Cleared so the inserted text runs type-ahead as typing does.
    m_suppressTypeAhead = false;
    tbx_Text->insert(v);
    Changed("SelText");
}

int kv_Combo::SelStart() const
{
    // With no selection, the caret's position.
    return tbx_Text->hasSelectedText() ? tbx_Text->selectionStart() : tbx_Text->cursorPosition();
}

void kv_Combo::SetSelStart(int v)
{
    tbx_Text->setCursorPosition(v);
    Changed("SelStart");
}

int kv_Combo::SelLength() const
{
    return tbx_Text->selectionLength();
}

void kv_Combo::SetSelLength(int v)
{
    // Measured from SelStart, which is the caret when nothing is selected.
    tbx_Text->setSelection(SelStart(), v);
    Changed("SelLength");
}

QWidget *kv_Combo::ActiveControl() const
{
    QWidget *f = QApplication::focusWidget();
    // Null unless the focus is inside the combo.
    return f && isAncestorOf(f) ? f : nullptr;
}

// ---- persistence ----

void kv_Combo::InitProperties()
{
    // The control's defaults: ambient font, no query, key 0, a drop-down height of 100 and a row
    // height of 16.
    const QFont f = Ambient().Font.ToQFont();
    setFont(f);
    tbx_Text->setFont(f);
    m_boundText.clear();
    m_boundID.clear();
    m_sqlSelect.clear();
    m_text.clear();
    m_sqlOrder.clear();
    m_sqlWhere.clear();
    m_dropDownHeight = 100;
    m_rowHeight = 16;
    m_id = Variant(0);
    m_listIndex = 0;
    m_listWidth = 0;
    // Settled so UndoChange returns to this empty state.
    Settle();
    // At design time the box shows the control's name instead of m_text.
    if (!Ambient().UserMode && Extender())
        ShowText(Extender()->property("Name").toString());
    Layout();
}

void kv_Combo::ReadProperties(const PropertyBag &bag)
{
    const FontDesc ambient = Ambient().Font;
    auto readInt = [&bag](const char *name, int def) {
        bool ok = false;
        // A stored value that is not a whole number gives the default.
        const qint64 v = bag.ReadProperty(QString::fromLatin1(name), Variant(def)).toInteger(&ok);
        return ok ? int(v) : def;
    };
    auto readText = [&bag](const char *name) { return TextOf(bag.ReadProperty(QString::fromLatin1(name), Variant(QString()))); };

    // "BackColor" and "Font" stand twice: the text box's, then the control's.
    m_boxBackColor = bag.ReadColor(QStringLiteral("BackColor"), 0x80000005);
    m_foreColor = bag.ReadColor(QStringLiteral("ForeColor"), 0x80000008);
    const bool enabled = bag.ReadProperty(QStringLiteral("Enabled"), Variant(true)).toBool();
    tbx_Text->setFont(bag.ReadFont(QStringLiteral("Font"), ambient).ToQFont());
    m_backStyle = readInt("BackStyle", 1);
    m_borderStyle = readInt("BorderStyle", 1);
    tbx_Text->setReadOnly(bag.ReadProperty(QStringLiteral("Locked"), Variant(false)).toBool());
    setFont(bag.ReadFont(QStringLiteral("Font"), ambient).ToQFont());
    m_backColor = bag.ReadColor(QStringLiteral("BackColor"), 0x8000000F);
    m_boundText = readText("BoundText");
    m_boundID = readText("BoundID");
    m_sqlSelect = readText("SQLSelect");
    m_dropDownHeight = readInt("DropDownHeight", 100);
    m_rowHeight = readInt("RowHeight", 16);
    m_id = bag.ReadProperty(QStringLiteral("ID"), Variant(0));
    m_text = readText("Text");
    m_sqlOrder = readText("SQLOrder");
    m_sqlWhere = readText("SQLWhere");
    m_listIndex = readInt("ListIndex", 0);
    // The stored key and text become the state UndoChange returns to.
    Settle();
    // The stored text shows until the host sets a value; no lookup is made.
    ShowText(m_text);
    const QString selText = readText("SelText");
    // Stored selected text is put back in at the caret.
    if (!selText.isEmpty())
        ShowText(tbx_Text->text().insert(tbx_Text->cursorPosition(), selText));
    // SelStart and SelLength are applied after the text has been shown, so the selection falls on
    // it.
    tbx_Text->setCursorPosition(readInt("SelStart", 0));
    if (const int length = readInt("SelLength", 0); length > 0)
        tbx_Text->setSelection(readInt("SelStart", 0), length);
    m_listWidth = readInt("ListWidth", 0);

    // Enabled is applied to the box, the button and the control from the value read at the start.
    tbx_Text->setEnabled(enabled);
    if (btn_DropDown)
        btn_DropDown->setProperty("Enabled", enabled);
    setEnabled(enabled);
    ApplyColors();
    if (!Ambient().UserMode && Extender())
        ShowText(Extender()->property("Name").toString());
    Layout();
}

void kv_Combo::WriteProperties(PropertyBag &bag) const
{
    // Written in the order and under the names ReadProperties reads, each with the default it
    // reads back: the text box's BackColor and Font first, the control's after.
    const FontDesc ambient = Ambient().Font;
    const FontDesc boxFont = FontDesc::FromQFont(tbx_Text->font());
    bag.WriteColor(QStringLiteral("BackColor"), m_boxBackColor, 0x80000005);
    bag.WriteColor(QStringLiteral("ForeColor"), m_foreColor, 0x80000008);
    bag.WriteProperty(QStringLiteral("Enabled"), Variant(isEnabled()), Variant(true));
    bag.WriteFont(QStringLiteral("Font"), boxFont, ambient);
    bag.WriteProperty(QStringLiteral("BackStyle"), Variant(m_backStyle), Variant(1));
    bag.WriteProperty(QStringLiteral("BorderStyle"), Variant(m_borderStyle), Variant(1));
    bag.WriteProperty(QStringLiteral("Locked"), Variant(tbx_Text->isReadOnly()), Variant(false));
    bag.WriteFont(QStringLiteral("Font"), FontDesc::FromQFont(font()), ambient);
    bag.WriteColor(QStringLiteral("BackColor"), m_backColor, 0x8000000F);
    bag.WriteProperty(QStringLiteral("BoundText"), Variant(m_boundText), Variant(QString()));
    bag.WriteProperty(QStringLiteral("BoundID"), Variant(m_boundID), Variant(QString()));
    bag.WriteProperty(QStringLiteral("SQLSelect"), Variant(m_sqlSelect), Variant(QString()));
    bag.WriteProperty(QStringLiteral("DropDownHeight"), Variant(m_dropDownHeight), Variant(100));
    bag.WriteProperty(QStringLiteral("RowHeight"), Variant(m_rowHeight), Variant(16));
    bag.WriteProperty(QStringLiteral("ID"), m_id, Variant(0));
    bag.WriteProperty(QStringLiteral("Text"), Variant(m_text), Variant(QString()));
    bag.WriteProperty(QStringLiteral("SQLOrder"), Variant(m_sqlOrder), Variant(QString()));
    bag.WriteProperty(QStringLiteral("SQLWhere"), Variant(m_sqlWhere), Variant(QString()));
    bag.WriteProperty(QStringLiteral("ListIndex"), Variant(m_listIndex), Variant(0));
    bag.WriteProperty(QStringLiteral("SelText"), Variant(SelText()), Variant(QString()));
    // The selection is taken from the text box as it stands now.
    bag.WriteProperty(QStringLiteral("SelStart"), Variant(SelStart()), Variant(0));
    bag.WriteProperty(QStringLiteral("SelLength"), Variant(SelLength()), Variant(0));
    bag.WriteProperty(QStringLiteral("ListWidth"), Variant(m_listWidth), Variant(0));
}

} // namespace vlt
