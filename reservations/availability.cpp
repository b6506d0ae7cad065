#include "reservations/availability.h"
#include "platform/codes/palette.h"
#include "reservations/editorreservation.h"

#include "core/lib/conversions.h"
#include "core/lib/database.h"
#include "core/lib/errorseam.h"
#include "core/lib/globals.h"
#include "core/lib/helpers.h"
#include "core/lib/lookups.h"
#include "core/lib/openingreads.h"
#include "core/lib/startup.h"
#include "core/lib/texts.h"
#include "core/ui/dialogs.h"
#include "core/ui/formstyle.h"
#include "core/ui/translateform.h"
#include "platform/base/oledate.h"
#include "platform/base/vlocale.h"
#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/forms/busycursor.h"
#include "platform/forms/controlbase.h"
#include "platform/forms/fonts.h"
#include "platform/forms/label.h"
#include "platform/forms/pics.h"
#include "platform/forms/pushbutton.h"
#include "reservations/cardtexts.h"
#include "reservations/dateselector.h"
#include "reservations/pagekit.h"
#include "reservations/reservationlist.h"
#include "reservations/timebar.h"
#include "reservations/venueselect.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <utility>

namespace vlt {

using page::Fill;
using page::HoursOf;
using page::MakeButton;
using page::MakeLabel;
using page::MakeStrip;

namespace {

// The viewport of the cards on the page.
constexpr QRect kListRect{39, 180, 884, 380};

// Card colours, not selected and selected: the panel and its two labels.
const QColor kPanel = forms::OleColor(palette::kCardPanel);
const QColor kPanelSelected = forms::OleColor(palette::kCardPanelSelected);
constexpr std::uint32_t kText = palette::kDarkText;
constexpr std::uint32_t kTextSelected = palette::kCardTextSelected;

// The three pictures of a picture-store button: "<array><type>" shown at
// rest, "_normal" and "_active" the two state pictures. Types other than 1
// to 3 have no set of their own and take type 1's.
struct Look
{
    QPixmap rest;
    QPixmap normal;
    QPixmap active;
};

Look StoreLook(const char *array, int type)
{
    if (type < 1 || type > 3)
        type = 1;
    const QString name = QString::fromLatin1(array) + QString::number(type);
    return {forms::Pics::Get(name), forms::Pics::Get(name + QStringLiteral("_normal")),
            forms::Pics::Get(name + QStringLiteral("_active"))};
}

// The source's look: each picture from its own.
void CopyLook(forms::PushButton *button, const Look &look)
{
    button->SetPictureNormal(look.normal);
    button->SetPictureActive(look.active);
    button->SetPicture(look.rest);
}

// The source's rest picture in all three places.
void CopyRest(forms::PushButton *button, const Look &look)
{
    button->SetPictureNormal(look.rest);
    button->SetPictureActive(look.rest);
    button->SetPicture(look.rest);
}

// A number as SQL reads it, whatever the locale.
QString SqlNumber(double value)
{
    return QString::number(value, 'g', 15);
}

int Rows(int cards)
{
    return int(CeilToStep(cards / double(frm_Availability::kCardsPerRow), 1.0));
}

} // namespace

frm_Availability::frm_Availability()
{
    PreparePageForm(*this, "frm_Availability");

    const QColor accent = forms::OleColor(forms::kColorAccent);
    lbl_Venue = MakeLabel(this, "lbl_Venue", QRect(39, 10, 600, 30), forms::MakeFont(QStringLiteral("Tahoma"), 16, true),
                          forms::kColorAccent, Qt::AlignLeft | Qt::AlignVCenter);
    lbl_ReservationDate = MakeLabel(this, "lbl_ReservationDate", QRect(39, 44, 884, 22),
                                    forms::MakeFont(QStringLiteral("Tahoma"), 11), forms::kColorWhite,
                                    Qt::AlignLeft | Qt::AlignVCenter);

    lbl_Notice = page::MakeNoticeLine(this);
    pic_TimeBar = new TimeBar(this, TimeBarHost{&GDATEFROM, &GDATETO, &BDATETOIS24, &BRESETOPENHOURS,
                                                [this] { ShowResvHeader(); }, [this] { SetTimeFilter(false); },
                                                page::HoursReadNotice(lbl_Notice)});
    pic_TimeBar->move(7, 106);

    // The viewport, its frame and the canvas; the canvas's top is minus the
    // scroll offset.
    pic_Top = MakeStrip(this, "pic_Top", QRect(35, 176, 892, 4), accent.darker(160));
    pic_Bottom = MakeStrip(this, "pic_Bottom", QRect(35, 560, 892, 4), accent.darker(160));
    pic_Left = MakeStrip(this, "pic_Left", QRect(35, 180, 4, 380), accent.darker(160));
    pic_Right = MakeStrip(this, "pic_Right", QRect(923, 180, 4, 380), accent.darker(160));
    pic_List = new QWidget(this);
    pic_List->setObjectName(QStringLiteral("pic_List"));
    pic_List->setGeometry(kListRect);
    Fill(pic_List, forms::OleColor(forms::kColorBackground));
    pic_Scroller = new CardCanvas(pic_List);
    pic_Scroller->setGeometry(0, 0, kListRect.width(), 0);
    connect(pic_Scroller, &CardCanvas::InViewWanted, this, &frm_Availability::ScrollIntoView);

    pic_AvailState = new QWidget(this);
    pic_AvailState->setObjectName(QStringLiteral("pic_AvailState"));
    pic_AvailState->setGeometry(kListRect.left() + (kListRect.width() - 420) / 2, kListRect.top() + 130, 420, 80);
    Fill(pic_AvailState, forms::OleColor(forms::kColorButtonFace));
    lbl_AvailState = MakeLabel(pic_AvailState, "lbl_AvailState", QRect(12, 8, 396, 64),
                               forms::MakeFont(QStringLiteral("Tahoma"), 11, true), forms::kColorAccent,
                               Qt::AlignCenter);
    lbl_AvailState->setWordWrap(true);
    pic_AvailState->hide();

    // The toolbar. Its commands show the buttons they bring; the listing
    // shows and hides the reserve, drop and edit buttons.
    btn_AddSelect = MakeButton(this, "btn_AddSelect", QRect(39, 574, 64, 56));
    connect(btn_AddSelect, &forms::PushButton::Click, this, &frm_Availability::btn_AddSelect_Click);
    btn_CancelSelect = MakeButton(this, "btn_CancelSelect", QRect(111, 574, 64, 56));
    btn_Edit = MakeButton(this, "btn_Edit", QRect(183, 574, 64, 56));
    btn_ShowNOK = MakeButton(this, "btn_ShowNOK", QRect(763, 574, 160, 56));
    btn_ShowOK = MakeButton(this, "btn_ShowOK", QRect(763, 574, 160, 56));
    btn_Calendar = MakeButton(this, "btn_Calendar", QRect(643, 8, 90, 60));
    btn_Rooms = MakeButton(this, "btn_Rooms", QRect(738, 8, 90, 60));
    btn_SelectTime = MakeButton(this, "btn_SelectTime", QRect(833, 8, 90, 60));
    btn_MoveTop = MakeButton(this, "btn_MoveTop", QRect(935, 180, 44, 44));
    btn_MoveUp = MakeButton(this, "btn_MoveUp", QRect(935, 228, 44, 44));
    btn_MoveDown = MakeButton(this, "btn_MoveDown", QRect(935, 468, 44, 44));
    btn_MoveBottom = MakeButton(this, "btn_MoveBottom", QRect(935, 516, 44, 44));
    for (forms::PushButton *b : {btn_ShowNOK, btn_ShowOK, btn_Calendar, btn_Rooms, btn_SelectTime, btn_MoveTop,
                                 btn_MoveUp, btn_MoveDown, btn_MoveBottom})
        b->hide();
    const struct
    {
        forms::PushButton *button;
        const char *picture;
    } pictures[] = {{btn_AddSelect, "pic_AddSelect"}, {btn_CancelSelect, "pic_CancelSelect"}, {btn_Edit, "pic_Edit"}};
    for (const auto &b : pictures)
        page::SetCommandPictures(b.button, b.picture);

    // Index 0 of the card arrays: the template, never a card.
    AddCard();
    WireCommands();
    // The cards come after the toolbar in the Tab order, as buttons made
    // after it would.
    QWidget::setTabOrder(btn_MoveBottom, pic_Scroller);
}

void frm_Availability::Form_Load()
{
    ApplyFormStyle(this);
    // Reserve and edit share one place; the listing shows one of them.
    btn_Edit->move(btn_AddSelect->x(), btn_Edit->y());
    ObjectSelected.Clear();
    m_ShowOK = true;
    double from = HoursOf(FitStartToDay(TimeOnly(Now())));
    double to = 0.0;
    ShowTimeBar(from, to);
    SetTimeFilter(true);
}

void frm_Availability::Form_LanguageChanged()
{
    // The venue, the cards' texts and the state line; the selection stays.
    SetTimeFilter(false);
    RefreshTimeBar();
}

TimeWindow frm_Availability::CurrentWindow() const
{
    return WindowBounds(G().SelectedDate, GDATEFROM, GDATETO, BDATETOIS24);
}

void frm_Availability::RefreshReservations(bool vClearSelected)
{
    GlobalState &g = G();
    g.SelectedDate = DateOnly(frm_DateSelector::SelectedDate);
    ShowTimeBar(g.TimeFromHours, g.TimeToHours);
    SetTimeFilter(vClearSelected);
}

bool frm_Availability::IsSelected(const QString &vIndex) const
{
    return ObjectSelected.Contains(vIndex);
}

void frm_Availability::RemoveSelected(const QString &vIndex)
{
    if (ObjectSelected.Contains(vIndex))
        ObjectSelected.Remove(vIndex);
}

void frm_Availability::SetTimeFilter(bool vClearSelected)
{
    ReadCurrentVenueAgain();
    lbl_Venue->SetCaption(G().CurrentVenueText);
    ShowObjectsList(CurrentWindow(), QString(), vClearSelected);
}

void frm_Availability::SetFilter(const QString &vSearchString, bool vClearSelected)
{
    // The text reaches the SQL only as a number written in C form or as a
    // quoted literal.
    QString search;
    double persons = 0.0;
    // A search the database can't run says so, and the cards stay as they are.
    if (!AcceptSearchText(vSearchString))
        return;
    if (vSearchString.trimmed().isEmpty())
        search = QString();
    else if (VLocale::ParseNumber(vSearchString, &persons))
        search = QStringLiteral(" AND Persons=") + SqlNumber(persons);
    else
        search = QStringLiteral(" AND ObjectText Like ") + db::SqlText(QLatin1Char('%') + vSearchString + QLatin1Char('%'));
    ShowObjectsList(CurrentWindow(), search, vClearSelected);
}

QString ListedObjectsSql(int venueID, const QString &search)
{
    // Only the columns a card shows: a wider row costs the sort and the copy
    // of every listing. Equal Sort values keep the order of their keys, as
    // renumbering does.
    const QString columns = QStringLiteral("SELECT VenueObjectID, ObjectTypeFX, ObjectText, Persons FROM tbl_VenueObjects");
    if (venueID != 0)
        return columns + QStringLiteral(" WHERE VenueFX=") + QString::number(venueID) + search
               + QStringLiteral(" ORDER BY Sort, VenueObjectID");
    return columns + QStringLiteral(" WHERE 1=1 ") + search + QStringLiteral(" ORDER BY VenueFX, Sort, VenueObjectID");
}

QString TakenObjectsSql(const TimeWindow &window, int objectID)
{
    // The reservations are found through the date indexes first; the window
    // condition then decides, so the answer is the condition's own. For all
    // objects the query reads them straight: those with a begin date through
    // one range of its index, those without one (an end in the window takes
    // their objects) apart, since one condition for both makes the database
    // gather the keys of both first. For one object through a list of keys,
    // or the database would walk the object's whole history.
    if (objectID == 0) {
        const QString taken = QStringLiteral("SELECT VenueObjectFX, ReservationID FROM qry_Availability WHERE")
                              + WindowCondition(window) + QStringLiteral("AND");
        return taken + WindowBeginBound(window) + QStringLiteral("UNION ALL ") + taken
               + QStringLiteral(" BeginDate Is Null");
    }
    return QStringLiteral("SELECT VenueObjectFX, ReservationID FROM qry_Availability WHERE ReservationID IN "
                          "(SELECT ReservationID FROM tbl_Reservations WHERE")
           + WindowCondition(window) + QStringLiteral("AND") + WindowIndexBound(window)
           + QStringLiteral(") AND VenueObjectFX=") + QString::number(objectID);
}

QString TakingReservationSql(int objectID, const TimeWindow &window)
{
    // Through the window's reservations, not through the object's history.
    return TakenObjectsSql(window, objectID) + QStringLiteral(" ORDER BY BeginDate, ReservationID");
}

QHash<int, int> frm_Availability::ReadTakenObjects(const TimeWindow &window, int objectID) const
{
    QHash<int, int> taken;
    auto rs = OpenRecordset(TakenObjectsSql(window, objectID));
    const int objectField = rs->FieldIndex(QStringLiteral("VenueObjectFX"));
    const int reservationField = rs->FieldIndex(QStringLiteral("ReservationID"));
    for (; !rs->EOF_(); rs->MoveNext()) {
        const int object = int(ToLong(rs->Field(objectField)));
        if (!taken.contains(object))
            taken.insert(object, int(ToLong(rs->Field(reservationField))));
    }
    return taken;
}

std::optional<QHash<int, int>> frm_Availability::TakenObjects(const TimeWindow &window, int objectID) const
{
    try {
        return ReadTakenObjects(window, objectID);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

bool frm_Availability::IsObjectOK(int vVenueObjectID, const TimeWindow &window, int &vReservationID)
{
    vReservationID = 0;
    const auto taken = TakenObjects(window, vVenueObjectID);
    if (!taken)
        return false;
    const auto found = taken->constFind(vVenueObjectID);
    if (found == taken->constEnd())
        return true;
    vReservationID = found.value();
    return false;
}

void frm_Availability::UnloadAllButtons()
{
    for (std::size_t i = 1; i < pic_Object.size(); ++i) {
        pic_Object[i]->hide();
        pic_Object[i]->SetTag(QString());
        pic_Scroller->CardChanged(int(i));
    }
    m_firstIdleCard = 1;
}

int frm_Availability::SelectButton()
{
    for (std::size_t i = std::size_t(std::max(m_firstIdleCard, 1)); i < pic_Object.size(); ++i)
        if (pic_Object[i]->Tag().isEmpty()) {
            m_firstIdleCard = int(i);
            return int(i);
        }
    m_firstIdleCard = int(pic_Object.size());
    return AddCard();
}

int frm_Availability::AddCard()
{
    const int index = int(pic_Object.size());
    const auto indexed = [index](QWidget *w) {
        w->setProperty(kControlIndexProperty, index);
        return w;
    };
    // The canvas paints the card; its controls are never shown.
    auto *panel = new forms::Label(pic_Scroller->CardHolder());
    panel->setObjectName(QStringLiteral("pic_Object"));
    panel->setGeometry(0, 0, kCardWidth, kCardHeight);
    indexed(panel)->hide();
    auto *button = MakeButton(panel, "btn_Object", QRect(48, 9, 82, 77));
    indexed(button);
    auto *name = new CardText(panel);
    auto *persons = new CardText(panel);
    page::DressLabel(name, "lbl_Object", QRect(4, 89, 169, 15), forms::MakeFont(QStringLiteral("Tahoma"), 8, true),
                     kText, Qt::AlignCenter);
    page::DressLabel(persons, "lbl_Persons", QRect(4, 104, 169, 16), forms::MakeFont(QStringLiteral("Tahoma"), 8),
                     kText, Qt::AlignCenter);
    indexed(name);
    indexed(persons);
    pic_Scroller->AddCard(panel, button, name, persons);
    pic_Object.push_back(panel);
    m_cardFaces.emplace_back();
    btn_Object.push_back(button);
    lbl_Object.push_back(name);
    lbl_Persons.push_back(persons);
    ColourCard(index, false);
    if (index > 0) {
        connect(button, &forms::PushButton::Click, this, [this, index] { btn_Object_Click(index); });
        connect(panel, &forms::Label::Click, this, [this, index] { btn_Object_Click(index); });
    }
    return index;
}

void frm_Availability::ColourCard(int index, bool selected)
{
    forms::SetPaletteColor(pic_Object[std::size_t(index)], QPalette::Window, selected ? kPanelSelected : kPanel);
    lbl_Object[std::size_t(index)]->SetForeColor(selected ? kTextSelected : kText);
    lbl_Persons[std::size_t(index)]->SetForeColor(selected ? kTextSelected : kText);
}

void frm_Availability::ShowObjectsList(const TimeWindow &window, const QString &vSearch, bool vClearSelected)
{
    forms::BusyCursor busy;
    if (vClearSelected) {
        ObjectSelected.Clear();
        lScrollStart = 0;
        pic_Scroller->move(0, 0);
    }
    m_SQLWhere = window;

    const QString sql = ListedObjectsSql(G().CurrentVenueID, vSearch);
    const std::vector<ListedObject> *objects = nullptr;
    QHash<int, int> taken;
    QString failure;
    try {
        // Both reads under one lock, and of one state of the file.
        const db::ReadScope read(*RequireConnection());
        objects = &ListedObjects(sql);
        // Objects whose reservations could not be read are not listed as
        // taken (nor as free): the listing says it could not read.
        if (!objects->empty())
            taken = ReadTakenObjects(window, 0);
    } catch (const std::exception &e) {
        failure = ReadFailureNotice(1640, e);
    }

    const bool any = failure.isEmpty() && objects && !objects->empty();
    btn_Edit->setVisible(any && !m_ShowOK);
    btn_AddSelect->setVisible(any && m_ShowOK);
    btn_CancelSelect->setVisible(any && m_ShowOK);

    // First what each card is to show; then each card changes only in what
    // differs from what it shows, and the canvas takes its size once.
    std::vector<CardFace> faces;
    if (any) {
        const QString one = GetText(114), more = GetText(110);
        faces.reserve(objects->size());
        for (const ListedObject &object : *objects) {
            const bool free = !taken.contains(object.id);
            if (free != m_ShowOK)
                continue;

            bool sel = false;
            if (ObjectSelected.Count() > 0) {
                const QString key = QStringLiteral("ID=") + QString::number(object.id);
                sel = IsSelected(key);
                // A listed taken object never stays selected.
                if (!free) {
                    RemoveSelected(key);
                    sel = false;
                }
            }
            const int shown = int(faces.size());
            const QString &word = ToDouble(object.persons) > 1 ? more : one;
            faces.push_back(CardFace{object.id, object.type, free, sel, kCardPitchX * (shown % kCardsPerRow),
                                     kCardPitchY * (shown / kCardsPerRow), object.text, object.persons, word});
        }
    }

    // An object keeps the card that showed it last, also when it was not
    // listed meanwhile (the card kept its texts and look, hidden): on another
    // day the cards after a newly taken or freed object only move, and an
    // object free again only shows its card, rather than each card take
    // another's name, count and look. Objects without a card take the cards
    // left over, lowest first; those still left become idle and are hidden.
    const int shown = int(faces.size());
    std::vector<std::size_t> cardOf(faces.size(), 0);
    std::vector<bool> used(pic_Object.size(), false);
    {
        QHash<int, std::size_t> before;
        before.reserve(qsizetype(pic_Object.size()));
        for (std::size_t c = 1; c < pic_Object.size(); ++c)
            if (m_cardFaces[c].id != 0)
                before.insert(m_cardFaces[c].id, c);
        for (std::size_t k = 0; k < faces.size(); ++k) {
            const auto it = before.constFind(faces[k].id);
            if (it != before.constEnd() && !used[it.value()]) {
                cardOf[k] = it.value();
                used[it.value()] = true;
            }
        }
        std::size_t next = 1;
        for (std::size_t k = 0; k < faces.size(); ++k) {
            if (cardOf[k] != 0)
                continue;
            while (next < used.size() && used[next])
                ++next;
            if (next == used.size()) {
                AddCard();
                used.push_back(false);
            }
            cardOf[k] = next;
            used[next] = true;
        }
    }
    // Each look is looked up once per listing, whatever the cards share it.
    std::map<std::pair<const char *, int>, Look> looks;
    const auto lookOf = [&looks](const char *array, int type) -> const Look & {
        auto it = looks.find({array, type});
        if (it == looks.end())
            it = looks.emplace(std::pair{array, type}, StoreLook(array, type)).first;
        return it->second;
    };
    for (int k = 0; k < shown; ++k) {
        const std::size_t c = cardOf[std::size_t(k)];
        CardFace &face = faces[std::size_t(k)];
        CardFace &was = m_cardFaces[c];
        if (was.id != face.id || pic_Object[c]->Tag().isEmpty())
            pic_Object[c]->SetTag(QString::number(face.id));
        // A card used before changes only in what differs from what it
        // showed (hidden meanwhile or not); a new card is set whole, one
        // whose look a click changed gets its look.
        const bool whole = was.id == 0;
        const bool hidden = pic_Object[c]->isHidden();
        const bool look = whole || was.lookOwn || face.free != was.free || face.selected != was.selected
                          || face.type != was.type;
        const bool colour = whole || was.lookOwn || face.selected != was.selected;
        const bool place = whole || face.x != was.x || face.y != was.y;
        const bool name = whole || face.text != was.text;
        const bool count = whole || face.personsWord != was.personsWord || !face.persons.equalsExactly(was.persons);
        if (look) {
            if (face.free) {
                CopyLook(btn_Object[c], lookOf(face.selected ? "pic_ObjectSel" : "pic_ObjectOK", face.type));
                btn_Object[c]->SetTag(QStringLiteral("OK"));
            } else {
                CopyRest(btn_Object[c], lookOf("pic_ObjectNOK", face.type));
                btn_Object[c]->SetTag(QStringLiteral("NOK"));
            }
        }
        if (colour)
            ColourCard(int(c), face.selected);
        if (place)
            pic_Object[c]->move(face.x, face.y);
        if (name)
            lbl_Object[c]->SetCaption(face.text);
        if (whole || face.type != was.type)
            lbl_Object[c]->SetTag(QString::number(face.type));
        if (count)
            lbl_Persons[c]->SetCaption(QStringLiteral("(") + face.persons.toText() + QLatin1Char(' ')
                                       + face.personsWord + QLatin1Char(')'));
        if (hidden)
            pic_Object[c]->show();
        // The canvas paints what changed, where it was and where it is.
        if (look || colour || place || name || count || hidden)
            pic_Scroller->CardChanged(int(c), !(look || colour || name || count));
        was = std::move(face);
    }
    m_firstIdleCard = int(pic_Object.size());
    for (std::size_t i = pic_Object.size() - 1; i >= 1; --i) {
        if (used[i])
            continue;
        m_firstIdleCard = int(i);
        if (!pic_Object[i]->Tag().isEmpty())
            pic_Object[i]->SetTag(QString());
        if (!pic_Object[i]->isHidden()) {
            pic_Object[i]->hide();
            pic_Scroller->CardChanged(int(i));
        }
    }

    if (shown == 0) {
        lbl_AvailState->SetCaption(!failure.isEmpty() ? failure : GetText(m_ShowOK ? 64 : 65));
        FitStateBox();
        btn_Edit->hide();
        btn_AddSelect->hide();
        btn_CancelSelect->hide();
        pic_AvailState->show();
        pic_AvailState->raise();
    } else {
        pic_AvailState->hide();
    }
    lScrollMax = Rows(shown) * kCardPitchY;
    // At least as tall as the viewport: the canvas paints the background
    // below the last row itself, so a listing of another number of rows
    // resizes nothing the viewport shows.
    pic_Scroller->resize(kListRect.width(), std::max(lScrollMax, kListRect.height()));
    pic_Scroller->FollowMouse();
}

const std::vector<frm_Availability::ListedObject> &frm_Availability::ListedObjects(const QString &sql)
{
    db::Connection &connection = *RequireConnection();
    const std::optional<db::DataStamp> stamp = connection.SnapshotStamp();
    if (m_objects && stamp && m_objects->stamp == stamp && m_objects->sql == sql)
        return m_objects->rows;
    m_objects.reset();
    KeptObjects read{sql, stamp, {}};
    auto rs = OpenRecordset(sql);
    const int idField = rs->FieldIndex(QStringLiteral("VenueObjectID"));
    const int typeField = rs->FieldIndex(QStringLiteral("ObjectTypeFX"));
    const int textField = rs->FieldIndex(QStringLiteral("ObjectText"));
    const int personsField = rs->FieldIndex(QStringLiteral("Persons"));
    read.rows.reserve(std::size_t(rs->RecordCount()));
    for (; !rs->EOF_(); rs->MoveNext())
        read.rows.push_back(ListedObject{int(ToLong(rs->Field(idField))), int(ToLong(rs->Field(typeField))),
                                         rs->Field(textField).toText(), rs->Field(personsField)});
    m_objects = std::move(read);
    return m_objects->rows;
}

void frm_Availability::FitStateBox()
{
    const int width = lbl_AvailState->width();
    const QRect text = lbl_AvailState->fontMetrics().boundingRect(QRect(0, 0, width, 1000),
                                                                 Qt::AlignCenter | Qt::TextWordWrap,
                                                                 lbl_AvailState->Caption());
    const int height = std::max(64, text.height() + 8);
    lbl_AvailState->resize(width, height);
    // Centred where the one-line notice stands.
    pic_AvailState->setGeometry(pic_AvailState->x(), kListRect.top() + 170 - (height + 16) / 2,
                                pic_AvailState->width(), height + 16);
}

void frm_Availability::btn_Object_Click(int index)
{
    if (index < 1 || std::size_t(index) >= pic_Object.size())
        return;
    const std::size_t c = std::size_t(index);
    const QString id = pic_Object[c]->Tag();
    if (id.isEmpty())
        return;
    const int type = lbl_Object[c]->Tag().toInt();
    const QString key = QStringLiteral("ID=") + id;
    const bool selected = !IsSelected(key);
    // The click gives the card a look of its own: the next listing sets it
    // anew (the card keeps its object).
    m_cardFaces[c].lookOwn = true;
    if (selected)
        ObjectSelected.Add(key, std::make_shared<QString>(id));
    else
        RemoveSelected(key);

    if (btn_Object[c]->Tag() == QLatin1String("OK")) {
        if (selected)
            CopyLook(btn_Object[c], StoreLook("pic_ObjectSel", type));
        else
            CopyRest(btn_Object[c], StoreLook("pic_ObjectOK", type));
    } else {
        if (selected)
            CopyLook(btn_Object[c], StoreLook("pic_ObjectNOKSel", type));
        else
            CopyRest(btn_Object[c], StoreLook("pic_ObjectNOK", type));
    }
    ColourCard(index, selected);
    pic_Scroller->CardChanged(index);
}

QString frm_Availability::SelectedObjectIDs() const
{
    QStringList ids;
    for (int i = 1; i <= ObjectSelected.Count(); ++i)
        ids << *ObjectSelected.Item(i);
    return ids.join(QLatin1Char(','));
}

void frm_Availability::btn_AddSelect_Click()
{
    if (ObjectSelected.Count() == 0) {
        ShowInfoDialog(GetText(56), GetText(57), forms::MainWindow());
        return;
    }
    const QString ids = SelectedObjectIDs();
    // The click's reads and the editor's filling are one opening: a lock
    // that stops one tells once, and the editor doesn't open.
    OpeningReads reads(frm_EditorReservation::kNewReservationNotRead);
    const Lookup<bool> twoVenues = CountVenuesOfObjects(ids);
    if (reads.TellStopped())
        return;
    if (!twoVenues.Read()) {
        reads.EndLock();
        TellNotRead(frm_EditorReservation::kNewReservationNotRead, twoVenues.Failure());
        return;
    }
    if (twoVenues.Value()) {
        ShowErrorDialog(GetText(58), GetText(59), forms::MainWindow());
        return;
    }
    auto &editor = forms::Get<frm_EditorReservation>();
    // An editor already filled reads its properties when it saves: changing
    // them now would store other objects (or another reservation) than the
    // ones it shows. It only comes to the front.
    if (editor.Activated() && editor.isVisible()) {
        editor.ShowModeless(forms::MainWindow());
        return;
    }
    editor.SetHideRepeats(false);
    editor.SetEditSerie(true);
    editor.SetObjectIDs(ids);
    editor.SetReservationID(0);
    if (!editor.Open(forms::MainWindow()))
        reads.TellStopped();
}

void frm_Availability::SetVenue(int venueID, const QString &venueText)
{
    GlobalState &g = G();
    g.CurrentVenueID = venueID;
    g.CurrentVenueText = venueText;
    SetTimeFilter(true);
}

void frm_Availability::RefreshTimeFilter(int timeMode)
{
    SetTimeButtonPictures(timeMode);
    GlobalState &g = G();
    ShowTimeBar(g.TimeFromHours, g.TimeToHours);
    SetTimeFilter(false);
    ShowResvHeader();
}

void frm_Availability::ShowResvHeader()
{
    lbl_ReservationDate->SetCaption(page::WindowHeader(G().SelectedDate, GDATEFROM, GDATETO, BDATETOIS24));
}

// The window's numbers as the time-window bar settles them: whole minutes,
// snapped to the grid, at least the default duration, ending at 24:00 at the
// latest. The bar itself draws them.
void frm_Availability::ShowTimeBar(double &timeFrom, double &timeTo)
{
    pic_TimeBar->ShowTimeBar(timeFrom, timeTo);
    timeFrom = G().TimeFromHours;
    timeTo = G().TimeToHours;
}

void frm_Availability::RefreshTimeBar()
{
    pic_TimeBar->RefreshTimeBar();
}

void frm_Availability::ShowOpenHours()
{
    pic_TimeBar->ShowOpenHours();
}

// ---- the toolbar's commands other than reserving ----

namespace {

// One row of cards on the canvas.
constexpr int kRowPitch = frm_Availability::kCardPitchY;

ScrollPause &PauseSlot()
{
    static ScrollPause pause;
    return pause;
}

// Halves to even, as the scroll's numbers are rounded.
int RoundEven(double value)
{
    return int(std::nearbyint(value));
}

} // namespace

ScrollPause SetScrollPause(ScrollPause pause)
{
    ScrollPause previous = std::move(PauseSlot());
    PauseSlot() = std::move(pause);
    return previous;
}

void frm_Availability::WireCommands()
{
    const struct
    {
        forms::PushButton *button;
        const char *picture;
    } pictures[] = {{btn_ShowNOK, "pic_ShowNOK"},   {btn_ShowOK, "pic_ShowOK"},     {btn_Calendar, "pic_Calendar"},
                    {btn_Rooms, "pic_Rooms"},       {btn_MoveTop, "pic_MoveTop"},   {btn_MoveUp, "pic_MoveUp"},
                    {btn_MoveDown, "pic_MoveDown"}, {btn_MoveBottom, "pic_MoveBottom"}};
    for (const auto &b : pictures)
        page::SetCommandPictures(b.button, b.picture);
    // The switch's caption stands right of its symbol.
    for (forms::PushButton *b : {btn_ShowNOK, btn_ShowOK}) {
        b->SetMarginText(QStringLiteral("52;0;8;0"));
        b->SetCaptionFont(forms::MakeFont(QStringLiteral("Tahoma"), 9, true));
        b->SetCaptionFontHover(b->CaptionFont());
        b->SetCaptionFontDown(b->CaptionFont());
        b->SetForeColor(forms::kColorAccent);
        b->SetForeColorHover(forms::kColorWhite);
        b->SetForeColorDown(forms::kColorWhite);
    }
    // The free objects are listed first, so the switch offers the taken ones.
    for (forms::PushButton *b : {btn_ShowNOK, btn_Calendar, btn_Rooms, btn_SelectTime, btn_MoveTop, btn_MoveUp,
                                 btn_MoveDown, btn_MoveBottom})
        b->show();
    btn_ShowOK->hide();

    const auto on = [this](forms::PushButton *button, void (frm_Availability::*handler)()) {
        connect(button, &forms::PushButton::Click, this, handler);
    };
    on(btn_Edit, &frm_Availability::btn_Edit_Click);
    on(btn_CancelSelect, &frm_Availability::btn_CancelSelect_Click);
    on(btn_ShowNOK, &frm_Availability::btn_ShowNOK_Click);
    on(btn_ShowOK, &frm_Availability::btn_ShowOK_Click);
    on(btn_Calendar, &frm_Availability::btn_Calendar_Click);
    on(btn_Rooms, &frm_Availability::btn_Rooms_Click);
    on(btn_SelectTime, &frm_Availability::btn_SelectTime_Click);
    on(btn_MoveTop, &frm_Availability::btn_MoveTop_Click);
    on(btn_MoveUp, &frm_Availability::btn_MoveUp_Click);
    on(btn_MoveDown, &frm_Availability::btn_MoveDown_Click);
    on(btn_MoveBottom, &frm_Availability::btn_MoveBottom_Click);
}

void frm_Availability::btn_Edit_Click()
{
    if (ObjectSelected.Count() == 0) {
        ShowInfoDialog(GetText(56), GetText(60), forms::MainWindow());
        return;
    }
    if (ObjectSelected.Count() > 1) {
        ShowInfoDialog(GetText(61), GetText(62), forms::MainWindow());
        return;
    }
    bool isKey = false;
    const int object = ObjectSelected.Item(1)->toInt(&isKey);
    if (!isKey)
        return;
    // The reservation that makes the card taken in the listed window: an
    // object's past or cancelled reservations are not the one the user sees.
    OpeningReads reads(frm_EditorReservation::kReservationNotRead);
    int reservationID = 0;
    try {
        auto rs = OpenRecordset(TakingReservationSql(object, m_SQLWhere));
        if (!rs->EOF_())
            reservationID = int(ToLong(rs->Field(QStringLiteral("ReservationID"))));
    } catch (const std::exception &e) {
        // Not a card without a reservation: a failure, told.
        reads.Failed(e);
        reads.TellStopped();
        return;
    }
    if (reservationID != 0)
        forms::Get<frm_Reservations>().ShowReservationID(reservationID);
    reads.TellStopped();
}

void frm_Availability::btn_CancelSelect_Click()
{
    ObjectSelected.Clear();
    ShowObjectsList(m_SQLWhere, QString(), true);
}

void frm_Availability::btn_ShowNOK_Click()
{
    btn_ShowOK->show();
    btn_ShowNOK->hide();
    m_ShowOK = false;
    SetTimeFilter(true);
}

void frm_Availability::btn_ShowOK_Click()
{
    btn_ShowNOK->show();
    btn_ShowOK->hide();
    m_ShowOK = true;
    SetTimeFilter(true);
}

void frm_Availability::btn_Calendar_Click()
{
    if (page::PickDate())
        RefreshReservations(false);
}

void frm_Availability::btn_Rooms_Click()
{
    page::PickVenue(2, 63);
}

void frm_Availability::btn_SelectTime_Click()
{
    page::PickTime(2);
}

void frm_Availability::btn_MoveTop_Click()
{
    lScrollStart = 0;
    StartScrollToY(-lScrollStart);
}

void frm_Availability::btn_MoveUp_Click()
{
    ScrollRowUp();
}

void frm_Availability::btn_MoveDown_Click()
{
    ScrollRowDown();
}

void frm_Availability::btn_MoveBottom_Click()
{
    if (pic_List->height() >= pic_Scroller->height())
        lScrollStart = 0;
    else
        lScrollStart = pic_Scroller->height() - pic_List->height() - 1;
    StartScrollToY(-lScrollStart);
}

int frm_Availability::RowUpOffset(int offset) const
{
    return std::max(offset - kRowPitch, 0);
}

int frm_Availability::RowDownOffset(int offset) const
{
    offset += kRowPitch;
    if (pic_List->height() + offset >= lScrollMax)
        offset = std::max(pic_Scroller->height() - pic_List->height() - 1, 0);
    return offset;
}

void frm_Availability::ScrollRowUp()
{
    lScrollStart = RowUpOffset(lScrollStart);
    StartScrollToY(-lScrollStart);
}

void frm_Availability::ScrollRowDown()
{
    lScrollStart = RowDownOffset(lScrollStart);
    StartScrollToY(-lScrollStart);
}

void frm_Availability::ScrollIntoView(const QRect &place)
{
    // Row by row as the row commands go, so that they go on from the offset
    // shown; in one eased scroll.
    int offset = lScrollStart;
    while (place.top() < offset && offset > 0)
        offset = RowUpOffset(offset);
    for (int down = RowDownOffset(offset); place.bottom() >= offset + pic_List->height() && down > offset;
         down = RowDownOffset(offset))
        offset = down;
    if (offset == lScrollStart)
        return;
    lScrollStart = offset;
    StartScrollToY(-lScrollStart);
}

void frm_Availability::StartScrollToY(int vY)
{
    const int target = vY;
    int pos = pic_Scroller->y();
    double step = std::abs(target - pos) / 5.5;
    while (pos != target) {
        if (target > pos)
            pos = std::min(pos + RoundEven(step), target);
        else
            pos = std::max(pos - RoundEven(step), target);
        pic_Scroller->move(pic_Scroller->x(), pos);
        pic_Scroller->repaint();
        if (const ScrollPause &pause = PauseSlot())
            pause();
        else
            Pause(1, false);
        step = std::max(step * 0.82, 1.0);
    }
    pic_Scroller->FollowMouse();
}

} // namespace vlt
