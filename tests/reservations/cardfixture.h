#pragma once
// What the card canvas's tests share: the fixture venues, the listing, and a
// Space held on the focused card through the steps of the held-key rows.
// The Saal has one object of each type, Tisch 1 to 3, Tisch 2 taken from
// 9:00 to 12:00; the Halle twenty free ones, Platz 1 to 20: four rows, of
// which the viewport shows three (15 cards).

#include "commandfixture.h"
#include "platform/keys/keyholdrows.h"
#include "reservations/availability.h"

#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <vector>

namespace cards {

using commands::At;
using commands::CardOf;
using commands::Day;
using commands::Exec;
using commands::Selection;
using commands::View;

constexpr int kSaal = 1;
constexpr int kHalle = 2;
constexpr int kHalleObjects = 20;
// The Halle's objects are 101 to 120.
constexpr int kFirstPlatz = 101;

// The program's setting and both venues in a new database at path.
inline bool Prepare(const QString &path)
{
    if (!commands::Prepare(path, {64, 65, 110, 114}))
        return false;
    Exec(QStringLiteral("INSERT INTO tbl_Venues (VenueID, VenueText, Active, Sort) VALUES (1, 'Saal', 1, 10), "
                        "(2, 'Halle', 1, 20)"));
    for (int i = 1; i <= 3; ++i)
        Exec(QStringLiteral("INSERT INTO tbl_VenueObjects (VenueObjectID, VenueFX, ObjectText, ObjectTypeFX, "
                            "Persons, Sort) VALUES (%1, 1, 'Tisch %1', %1, 4, %2)")
                 .arg(i)
                 .arg(i * 10));
    for (int i = 1; i <= kHalleObjects; ++i)
        Exec(QStringLiteral("INSERT INTO tbl_VenueObjects (VenueObjectID, VenueFX, ObjectText, ObjectTypeFX, "
                            "Persons, Sort) VALUES (%1, 2, 'Platz %2', 1, 2, %3)")
                 .arg(kFirstPlatz + i - 1)
                 .arg(i)
                 .arg(i * 10));
    commands::Add(commands::Resv{1, {2}, At(Day, 9), At(Day, 12), QStringLiteral("Berger")});
    vlt::G().TimeGridHours = 0.5;
    vlt::G().DefaultDurationHours = 1.0;
    return true;
}

// Lists the venue's free or taken objects for 10:00 to 11:00, the selection
// cleared and the canvas at its top.
inline void List(int venue, bool showOK)
{
    commands::List(venue, 10.0, 11.0, showOK);
}

// A Space held on the focused card: the steps' key events go to the canvas,
// its clicks are logged as "Click", and the step S tells whether the card
// shows its button pressed.
class HeldOnCard : public vlt::test::HeldControl
{
public:
    explicit HeldOnCard(std::function<void(std::optional<bool>)> setKey) : m_setKey(std::move(setKey))
    {
        vlt::frm_Availability &v = View();
        vlt::CardCanvas *canvas = v.pic_Scroller;
        m_card = canvas->FocusCard();
        QObject::connect(v.btn_Object[std::size_t(m_card)], &vlt::forms::PushButton::Click, &m_context,
                         [this] { Clicked(); });
        control = canvas;
        down = [canvas] { return canvas->PressedCard() != 0; };
    }
    int Card() const { return m_card; }
    // Runs the steps; the log, or the step it did not know.
    QString Run(const QString &steps) { return HeldControl::Run(steps, m_setKey); }

private:
    std::function<void(std::optional<bool>)> m_setKey;
    QObject m_context;
    int m_card = 0;
};

} // namespace cards
