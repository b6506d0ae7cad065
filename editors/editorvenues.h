#pragma once
// The venue editor: the venues of tbl_Venues in the list on the left, the
// bookable objects (tbl_VenueObjects) of the venue on show in the object area
// on the right. Each level has its own inputs and its own add, save and delete
// buttons, with the editing states of the record editors (recordeditor.h):
// add and save share one place, save shows once the input is worth saving.
//
// Both lists keep their rows in the order of Sort (10, 20, 30 ...); dragging a
// row onto another row of the same list puts it before that row (upper half)
// or after it (lower half). A row dragged from anywhere else is refused.
//
// The current venue of the work pages (G().CurrentVenueID) follows the
// editor: deleting or deactivating the current venue falls back to all
// venues at once, closing by the close button with all venues current
// refreshes the caption (text 1, or text 2 when no venue is active), and the
// first-run chain's unload makes the first active venue the current one. The
// editor reaches the pages and the venue picker through the hand-over the
// program sets (SetVenueHandOver).

#include "editors/recordeditor.h"

#include <functional>

namespace vlt {

class kv_Combo;

namespace forms {
class CheckBox;
}

// Tells the venue picker and the current work page that the current venue is
// now venueID (0: all venues) with that caption; the page adopts it into
// G().CurrentVenueID and CurrentVenueText and lists anew. Returns the one set
// before; an empty one makes the editor set only G().
using VenueHandOver = std::function<void(int venueID, const QString &venueText)>;
VenueHandOver SetVenueHandOver(VenueHandOver handOver);

class frm_EditorVenues : public EditorForm
{
    Q_OBJECT
public:
    // The text that names what it reads: the venues and their objects.
    static constexpr int kReadWhat = 1721;
    frm_EditorVenues();

    // The venue level.
    QWidget *pic_Venues;
    kv_List *kvl_Venues;
    forms::TextBox *tbx_VenueText;
    forms::CheckBox *chk_Active;
    forms::PushButton *btn_AddVenue;
    forms::PushButton *btn_SaveVenue;
    forms::PushButton *btn_DeleteVenue;
    forms::PushButton *btn_MoveTop;
    forms::PushButton *btn_MoveUp;
    forms::PushButton *btn_MoveDown;
    forms::PushButton *btn_MoveBottom;

    // The object area, shown only while a saved venue is on show.
    QWidget *cont_Tables;
    QWidget *pic_Objects;
    kv_List *kvl_Objects;
    forms::TextBox *tbx_ObjectText;
    forms::TextBox *tbx_Persons;
    kv_Combo *drp_Type;
    forms::PushButton *btn_AddObject;
    forms::PushButton *btn_SaveObject;
    forms::PushButton *btn_DeleteObject;
    forms::PushButton *obtn_MoveTop;
    forms::PushButton *obtn_MoveUp;
    forms::PushButton *obtn_MoveDown;
    forms::PushButton *obtn_MoveBottom;

    forms::PushButton *btn_Cancel;
    // Never shown; a click unloads the form.
    forms::PushButton *btn_OK;

    // The venue on show (0: a new venue being entered) and the object on show
    // in the object fields (0: a new object).
    int EditVenueID() const { return CurrentID(); }
    int EditObjectID() const { return m_editObjectID; }

    // Shows that venue, or an empty new venue for 0 or a key without a row;
    // false, all as it was, when it could not be read (another workstation's
    // lock, a damaged file; the user is told), or shown in part (ShowID).
    bool ShowVenueID(int vVenueID);
    // Shows that object in the object fields, or an empty new object; false
    // as ShowVenueID.
    bool ShowVenueObjectID(int vVenueObjectID);

    // The button reactions, as a click (Enter, the lists' Delete key) runs them.
    void SaveVenue();
    void DeleteVenue();
    void SaveObject();
    void DeleteObject();
    // Close: with all venues current, the pages' caption is made right and
    // the current page shown again; then the editor unloads.
    void CancelClick();

protected:
    void Form_Load() override;
    void Form_LanguageChanged() override;
    void Form_KeyDown(int &keyCode, int shift) override;
    void ShowDetails(int id) override;
    void EditorUnload() override;
    QStringList ShownColumns(const QString &table) const override;
    void ReloadRecord(const RecordConflict &conflict) override;

private:
    // Which list a drag started in.
    enum DragSource { NoList = 0, VenueList = 1, ObjectList = 2 };

    void ConfigureVenueList();
    void ConfigureObjectList();
    void CheckVenueInput();
    void CheckObjectInput();
    bool ObjectInputValid() const;
    // After the objects were saved, deleted or reloaded: shows that object,
    // or, when it could not be read (the user has been told), leaves the
    // object fields empty and disabled, without save or delete, until a
    // click in the object list or Add shows one. The venue's fields keep
    // their input.
    void ShowObjectAgain(int vVenueObjectID);
    // Lets a list reorder its rows by drag and drop.
    void WireDrag(kv_List *list, DragSource code);
    void DropOn(kv_List *list, DragSource code);
    // Deletes the cursor row of that list after asking; statements run in one
    // transaction, and only while the row of table (found by keyField) is as
    // the list shows it. False when nothing was deleted.
    bool DeleteCursorRow(kv_List *list, const QString &textField, const QString &table, const QString &keyField,
                         const std::function<void(int id)> &deleteRows);
    // The current venue becomes all venues, with text 1 or, when no venue is
    // active, text 2; the picker and the current page are told.
    void ShowAllVenues();
    // The current venue is gone or inactive: the pages go back to all venues.
    void LeaveVenue(int venueID);

    // The hint under the object area; the area hides it while shown.
    forms::Label *m_hint = nullptr;
    int m_editObjectID = 0;
    DragSource m_dragSource = NoList;
    int m_dragItemID = 0;
};

} // namespace vlt
