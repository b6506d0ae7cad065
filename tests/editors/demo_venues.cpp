// A new business sets itself up: on a database with one inactive venue the venue
// editor opens over the availability page, a venue is entered and saved,
// clicked, and given three objects through the editor's own inputs and
// buttons; the close button hands all venues to the page, which then shows
// the three objects as cards. Both windows are grabbed from the screen.
//
//   bash scripts/xvfb-program.sh build/tests/editors/demo_venues [folder]
//
// writes venues-editor-empty.png (as it opens), venues-editor.png and
// venues-availability.png into the folder
// (default build/artifacts); the exit status is 0 only when the page shows
// exactly the three new objects.
#include "controls/list/kvcombo.h"
#include "controls/list/kvlist.h"
#include "core/ui/demosetup.h"
#include "editors/editorvenues.h"
#include "mouseinput.h"
#include "platform/base/oledate.h"
#include "platform/forms/label.h"
#include "platform/forms/pushbutton.h"
#include "platform/forms/textbox.h"
#include "reservations/availability.h"
#include "reservations/venueselect.h"

#include <QApplication>
#include <QTimer>

using namespace vlt;

namespace {

struct NewObject
{
    const char *name;
    const char *persons;
    int type;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The forms are translated from the language file as in the program.
    const QString folder = demo::Start(argc, argv, QStringLiteral("Deutsch"));
    GlobalState &g = G();
    g.CurrentPage = 1;
    g.CurrentVenueID = 0;
    g.CurrentVenueText = GetText(2);
    g.SelectedDate = Today();
    g.TimeGridHours = 0.5;
    g.DefaultDurationHours = 1.0;
    g.TimeFromHours = 0.0;
    g.TimeToHours = 24.0;

    QTemporaryDir dir;
    // One venue kept from before, inactive: it shows unticked and offers no cards.
    if (!demo::UseFixtureDatabase(dir, {"INSERT INTO tbl_Venues (VenueID, VenueText, Active, Sort) VALUES "
                                        "(1, 'Keller', 0, 10)"}))
        return 2;
    // As the program wires it: the picker and the current page follow.
    SetVenueHandOver(frm_VenueSelect::HandOver);

    demo::MainStandIn host(QStringLiteral("vorlanta - Verfügbarkeit"));
    frm_Availability &page = forms::Get<frm_Availability>();
    page.setParent(&host);
    page.move(0, 0);
    page.show();
    host.show();

    int status = 0;
    frm_EditorVenues &editor = forms::Get<frm_EditorVenues>();
    QTimer::singleShot(500, &app, [&] {
        editor.ShowModeless(&host);
        editor.tbx_VenueText->setFocus();
    });
    QTimer::singleShot(1000, &app, [&] {
        status |= demo::Grab(editor, folder + QStringLiteral("/venues-editor-empty.png")) ? 0 : 1;
        editor.tbx_VenueText->SetText(QStringLiteral("Restaurant"));
        editor.btn_SaveVenue->PerformClick();
        // The new venue is the first row; a click shows it with its objects.
        testing::Click(editor.kvl_Venues, QPointF(60, kv_List::HeaderHeight + 10));
        const NewObject objects[] = {{"Fenstertisch", "4", 1}, {"Terrasse", "24", 2}, {"Bar", "6", 3}};
        for (const NewObject &o : objects) {
            editor.btn_AddObject->PerformClick();
            editor.tbx_ObjectText->SetText(QString::fromUtf8(o.name));
            editor.tbx_Persons->SetText(QString::fromUtf8(o.persons));
            editor.drp_Type->SetID(Variant(o.type));
            editor.btn_SaveObject->PerformClick();
        }
        // Each new object comes first: the last one entered leads the list.
        editor.tbx_ObjectText->SetText(QStringLiteral("Kaminecke"));
    });
    QTimer::singleShot(1800, &app, [&] {
        status |= demo::Grab(editor, folder + QStringLiteral("/venues-editor.png")) ? 0 : 1;
        editor.btn_Cancel->PerformClick();
    });
    QTimer::singleShot(2600, &app, [&] {
        status |= demo::Grab(host, folder + QStringLiteral("/venues-availability.png")) ? 0 : 1;
        QStringList cards;
        for (std::size_t i = 1; i < page.pic_Object.size(); ++i)
            if (page.pic_Object[i]->isVisible())
                cards << page.lbl_Object[i]->Caption();
        std::printf("venue caption: %s\ncards: %s\n", qPrintable(page.lbl_Venue->Caption()),
                    qPrintable(cards.join(QStringLiteral(", "))));
        if (cards.size() != 3 || page.lbl_Venue->Caption() != GetText(1))
            status |= 4;
        demo::Quit();
    });
    app.exec();
    demo::End();
    return status;
}
