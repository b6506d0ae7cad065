#pragma once
// The availability view: for the current venue, the working date and the
// time window, the venue's bookable objects as cards on a scrolling canvas,
// five to a row, each free or taken by the overlap rule. The view lists the
// free objects or the taken ones, never both. Clicking a card selects it; the
// selection is what the toolbar's commands reserve or edit.
//
// Cards are control arrays: index i (from 1) of pic_Object, btn_Object,
// lbl_Object and lbl_Persons is one card; index 0 of each is the hidden
// template. Cards are made when every existing one is in use and never
// destroyed; an empty tag on pic_Object(i) marks an idle card. A card is shown
// while its panel is not hidden; the canvas paints it.

#include "controls/list/keyedcollection.h"
#include "core/lib/windowcondition.h"
#include "core/ui/mainwindow.h"
#include "platform/db/connection.h"
#include "platform/forms/form.h"
#include "reservations/cardcanvas.h"
#include "reservations/timeselect.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace vlt {

class TimeBar;

// The objects the page lists: the venue's (all venues' when venueID is 0),
// narrowed by search (a condition starting with " AND "), in card order.
QString ListedObjectsSql(int venueID, const QString &search);
// The keys of the objects that active reservations take in the window, each
// with one such reservation; one object's alone when objectID is not 0.
QString TakenObjectsSql(const TimeWindow &window, int objectID);
// The reservations that take the object in the window, the earliest first.
QString TakingReservationSql(int objectID, const TimeWindow &window);

// The wait after each step of the eased scroll; by default one millisecond
// without processing events. Tests record the steps through it. Returns the
// previous one; an empty function restores the default.
using ScrollPause = std::function<void()>;
ScrollPause SetScrollPause(ScrollPause pause);

class frm_Availability : public forms::Form, public AvailabilityPage, public PickerView
{
    Q_OBJECT
public:
    // Card geometry: the panel and its pitch on the canvas (one pixel between
    // neighbours), five to a row.
    static constexpr int kCardWidth = 176;
    static constexpr int kCardHeight = 126;
    static constexpr int kCardPitchX = CardCanvas::kPitchX;
    static constexpr int kCardPitchY = CardCanvas::kPitchY;
    static constexpr int kCardsPerRow = 5;

    frm_Availability();

    // The window as times of day (date part 0), written by the time-window
    // bar: its start, its end (0:00 when it ends at 24:00) and whether it ends
    // at 24:00, so the end bound is the next day's midnight.
    double GDATEFROM = 0.0;
    double GDATETO = 0.0;
    bool BDATETOIS24 = false;
    // Set by the opening-hours editor so the bar redraws the opening hours.
    bool BRESETOPENHOURS = false;
    // The selected objects in the order they were selected: key "ID=<id>",
    // item the VenueObjectID as text.
    KeyedCollection<QString> ObjectSelected;
    // Scroll offset of the canvas in pixels (0 = top) and the height of its
    // cards, the number of card rows times 127 (the canvas itself is at
    // least as tall as the viewport).
    int lScrollStart = 0;
    int lScrollMax = 0;

    forms::Form &PageForm() override { return *this; }

    // After the date picker closed: its date becomes the working date, the
    // bar is redrawn and the objects are listed again.
    void RefreshReservations(bool vClearSelected);
    // Whether the selection holds the key; false on any error.
    bool IsSelected(const QString &vIndex) const;
    // Drops the key from the selection; a missing key is ignored.
    void RemoveSelected(const QString &vIndex);
    // Lists with the current window, restricted by a search text: blank
    // restricts nothing, a number (as the locale reads it, blanks around
    // allowed) keeps the objects of that many persons, any other text the
    // objects whose name contains it.
    void SetFilter(const QString &vSearchString, bool vClearSelected) override;
    // Lists with the current window and no search text; the venue's name
    // goes into the header.
    void SetTimeFilter(bool vClearSelected) override;
    // Builds the cards of the current venue's objects that are free (or,
    // while taken ones are listed, taken) in the window. vSearch is an SQL
    // condition that begins with " AND ", or empty.
    void ShowObjectsList(const TimeWindow &window, const QString &vSearch, bool vClearSelected);
    // Whether the object is free in the window. Taken: vReservationID is one
    // reservation that overlaps. A probe that fails counts as taken, so a
    // failure never offers an object for reservation.
    bool IsObjectOK(int vVenueObjectID, const TimeWindow &window, int &vReservationID);
    // Hides every card and marks it idle.
    void UnloadAllButtons();
    // The first idle card, or a new one when every card is in use.
    int SelectButton();
    // The venue chosen in the venue picker (or set by the venue editor)
    // becomes the current venue; the objects are listed again from the top
    // with the selection cleared.
    void SetVenue(int venueID, const QString &venueText) override;
    // After the time picker closed with a preset (0 whole day, 1 to 3 the
    // quick periods, -1 now): the time buttons' pictures, the bar, the
    // listing and the header.
    void RefreshTimeFilter(int timeMode) override;
    // The header: the working date as a long date and the window.
    void ShowResvHeader();
    // The time-window bar: sets the window, writes it back into both
    // arguments and redraws the bar and the header.
    void ShowTimeBar(double &timeFrom, double &timeTo) override;
    void RefreshTimeBar() override;
    void ShowOpenHours();

    // The selection toggle of card i: a click on its button, panel or labels.
    void btn_Object_Click(int index);

    // Reserve: the reservation editor opens on a new reservation of the
    // selected objects, keys in the order they were selected. Nothing
    // selected, or objects of two venues, is only reported. The selection
    // stays; the editor lists again after its save.
    void btn_AddSelect_Click();
    // The selected objects' keys in selection order: "12,7,30".
    QString SelectedObjectIDs() const;

    // True lists the free objects, false the taken ones; the free and taken
    // commands switch it.
    bool ShowOK() const { return m_ShowOK; }
    void SetShowOK(bool showOK) { m_ShowOK = showOK; }

    TimeBar *pic_TimeBar;
    forms::Label *lbl_Venue;
    forms::Label *lbl_ReservationDate;
    // The viewport and the canvas inside it that carries the cards.
    QWidget *pic_List;
    CardCanvas *pic_Scroller;
    // The frame around the viewport.
    QWidget *pic_Top;
    QWidget *pic_Left;
    QWidget *pic_Right;
    QWidget *pic_Bottom;
    // The notice shown when the listing has no card: none found, or why the
    // objects could not be read.
    QWidget *pic_AvailState;
    forms::Label *lbl_AvailState;
    // The page's notice line: why the time bar shows no opening hours.
    forms::Label *lbl_Notice;

    // The toolbar; the listing shows and hides the first three.
    forms::PushButton *btn_AddSelect;
    forms::PushButton *btn_CancelSelect;
    forms::PushButton *btn_Edit;
    forms::PushButton *btn_ShowNOK;
    forms::PushButton *btn_ShowOK;
    forms::PushButton *btn_Calendar;
    forms::PushButton *btn_Rooms;
    forms::PushButton *btn_MoveTop;
    forms::PushButton *btn_MoveUp;
    forms::PushButton *btn_MoveDown;
    forms::PushButton *btn_MoveBottom;

    // The card arrays; index 0 is the template.
    std::vector<forms::Label *> pic_Object;
    std::vector<forms::PushButton *> btn_Object;
    std::vector<forms::Label *> lbl_Object;
    std::vector<forms::Label *> lbl_Persons;

    // ---- the toolbar's commands other than reserving ----
    // Moves the canvas's top to vY (0 or negative) in eased steps: the first
    // covers 1/5.5 of the distance, each later one 0.82 times the one before
    // and at least one pixel, with a short wait after each.
    void StartScrollToY(int vY);
    // Edits the reservation that makes the one selected object taken in the
    // listed window.
    void btn_Edit_Click();
    // Drops the selection and lists the last window again from the top.
    void btn_CancelSelect_Click();
    // Switch to the taken objects, and back to the free ones.
    void btn_ShowNOK_Click();
    void btn_ShowOK_Click();
    // The date, venue and time pickers.
    void btn_Calendar_Click();
    void btn_Rooms_Click();
    void btn_SelectTime_Click();
    // Scrolls the canvas to the top, a row up or down, to the bottom.
    void btn_MoveTop_Click();
    void btn_MoveUp_Click();
    void btn_MoveDown_Click();
    void btn_MoveBottom_Click();

protected:
    void Form_Load() override;
    void Form_LanguageChanged() override;

private:
    void WireCommands();
    void ScrollRowUp();
    void ScrollRowDown();
    // The scroll offsets one row up and one row down from the offset.
    int RowUpOffset(int offset) const;
    int RowDownOffset(int offset) const;
    // Scrolls the canvas by whole rows, as the row commands do, until the
    // place on it is in view: a card that takes the focus by the keyboard.
    void ScrollIntoView(const QRect &place);

    // Appends a card to the arrays (hidden, idle) and returns its index.
    int AddCard();
    // Objects of the window's overlapping active reservations, each with one
    // of its reservations; only the object when objectID is not 0. Throws
    // the database's error.
    QHash<int, int> ReadTakenObjects(const TimeWindow &window, int objectID) const;
    // The same; nullopt when the query fails.
    std::optional<QHash<int, int>> TakenObjects(const TimeWindow &window, int objectID) const;
    // The state box as high as its text.
    void FitStateBox();
    void ColourCard(int index, bool selected);
    TimeWindow CurrentWindow() const;

    // The window of the last listing, which the selection's cancel lists again.
    TimeWindow m_SQLWhere;
    bool m_ShowOK = true;
    // No card below this index is idle (cards are taken in order).
    int m_firstIdleCard = 1;
    // What each card shows, as the listing set it last (an id of 0: unknown).
    struct CardFace
    {
        int id = 0;
        int type = 0;
        bool free = false;
        bool selected = false;
        int x = 0;
        int y = 0;
        QString text;
        Variant persons;     // its caption is made only when this
        QString personsWord; // or the word differs from the card's
        bool lookOwn = false; // a click changed its look

    };
    std::vector<CardFace> m_cardFaces;
    // The objects of the last listing's query, kept while the file is as it
    // was when they were read: the next day's listing of the same venue and
    // search reads only the reservations.
    struct ListedObject
    {
        int id = 0;
        int type = 0;
        QString text;
        Variant persons;
    };
    struct KeptObjects
    {
        QString sql;
        std::optional<db::DataStamp> stamp;   // none: read where no stamp tells
        std::vector<ListedObject> rows;
    };
    std::optional<KeptObjects> m_objects;
    // The objects of the query as the open read snapshot holds them: kept
    // ones when still current, else read (and kept; used again only under
    // an equal stamp).
    const std::vector<ListedObject> &ListedObjects(const QString &sql);
};

} // namespace vlt
