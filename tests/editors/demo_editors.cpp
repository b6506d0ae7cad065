// Screenshots of the customer page, the customer editor, the customer-group
// editor and the users editor on a fixture database with the German texts: the page stands in a
// window of the main window's page size and colours, the editors open over it
// as the program opens them. Each window is grabbed from the screen into a PNG.
//
//   bash scripts/xvfb-program.sh build/tests/editors/demo_editors [folder]
//
// writes customer-page.png, customer-editor.png, groups-editor.png and
// users-editor.png into the folder (default build/artifacts).
#include "controls/list/kvlist.h"
#include "core/ui/demosetup.h"
#include "editors/customers.h"
#include "editors/editorcustomer.h"
#include "editors/editorgroups.h"
#include "editors/editorusers.h"
#include "platform/codes/inputcodes.h"

#include <QApplication>
#include <QTimer>

using namespace vlt;

namespace {

// Fixture rows for the screenshots. There are four customer groups and twelve customers spread
// over them; a GroupFX of 0 matches no group row. Customer 1 has a firm, an e-mail address, a
// two-line comment joined by a CR LF pair and preference ticks, which gives its editor filled
// fields. The rows also hold ticks for customer 2 and three users. Quotes inside names are
// doubled, as SQL requires.
const auto kRows = {
    "INSERT INTO tbl_Groups (GroupID, GroupName, Comments, Created, MutDate, MutUser) VALUES "
    "(1, 'Stammgäste', 'Kommen jeden Freitag; Tisch am Fenster', 45000, 46000, 'Anna Berger'), "
    "(2, 'Firmen', 'Rechnung per Post', 45000, 45900, 'Anna Berger'), "
    "(3, 'Vereine', '10% Rabatt ab 20 Personen', 45000, 45800, 'Anna Berger'), "
    "(4, 'Hochzeiten', NULL, 45000, 45700, 'Anna Berger')",
    "INSERT INTO tbl_Clients (ClientID, SalutationFX, LastName, FirstName, Firm, Address, ZIP, City, Phone, "
    "Mobile, Email, Country, ClientNo, GroupFX, Comments, Created, MutDate, MutUser) VALUES "
    "(1, 2, 'Berg', 'Anna', 'Berg Treuhand AG', 'Hauptstrasse 12', '4051', 'Basel', '061 271 11 20', "
    "'079 334 55 10', 'anna.berg@example.org', 'Schweiz', 'K-1001', 2, 'Bevorzugt Saal 2\r\nRechnung an die Firma', "
    "45000, 46010, 'Anna Berger'), "
    "(2, 1, 'Keller', 'Marco', NULL, 'Seeweg 3', '6004', 'Luzern', '041 210 33 44', NULL, NULL, 'Schweiz', "
    "'K-1002', 1, NULL, 45000, 45000, 'Anna Berger'), "
    "(3, 2, 'Ärni', 'Sara', 'Café Sonne', 'Marktplatz 1', '3011', 'Bern', '031 311 22 33', NULL, NULL, NULL, "
    "NULL, 0, NULL, 45000, 45000, 'Anna Berger'), "
    "(4, 1, 'Huber', 'Peter', NULL, 'Bahnhofstrasse 80', '8001', 'Zürich', '044 221 10 10', NULL, NULL, NULL, "
    "NULL, 3, NULL, 45000, 45000, 'Anna Berger'), "
    "(5, 1, 'O''Brien', 'Sean', 'Dublin Pub GmbH', 'Rheingasse 7', '4058', 'Basel', '061 681 00 00', NULL, NULL, "
    "NULL, NULL, 0, NULL, 45000, 45000, 'Anna Berger'), "
    "(6, 2, 'Müller', 'Lena', NULL, 'Rosenweg 5', '3600', 'Thun', NULL, '078 600 12 12', NULL, NULL, NULL, 0, "
    "NULL, 45000, 45000, 'Anna Berger'), "
    "(7, 1, 'Zeller', 'Jonas', 'Zeller Bau', 'Industriestrasse 20', '6300', 'Zug', '041 711 20 20', NULL, NULL, "
    "NULL, NULL, 2, NULL, 45000, 45000, 'Anna Berger'), "
    "(8, 2, 'Graf', 'Eva', NULL, 'Alpenblick 2', '7000', 'Chur', '081 252 14 14', NULL, NULL, NULL, NULL, 4, "
    "NULL, 45000, 45000, 'Anna Berger'), "
    "(9, 1, 'Brunner', 'Luca', NULL, 'Mühlegasse 9', '8400', 'Winterthur', '052 212 01 01', NULL, NULL, NULL, "
    "NULL, 0, NULL, 45000, 45000, 'Anna Berger'), "
    "(10, 2, 'Frei', 'Mia', 'Blumen Frei', 'Gartenstrasse 4', '5000', 'Aarau', '062 822 40 40', NULL, NULL, NULL, "
    "NULL, 1, NULL, 45000, 45000, 'Anna Berger'), "
    "(11, 1, 'Steiner', 'David', NULL, 'Bergstrasse 15', '9000', 'St. Gallen', '071 222 30 30', NULL, NULL, NULL, "
    "NULL, 0, NULL, 45000, 45000, 'Anna Berger'), "
    "(12, 2, 'Widmer', 'Julia', NULL, 'Lindenhof 6', '2502', 'Biel', '032 322 50 50', NULL, NULL, NULL, NULL, 0, "
    "NULL, 45000, 45000, 'Anna Berger')",
    "INSERT INTO tbl_ClientsPrefs (ClientFX, PrefFX) VALUES (1, 1), (1, 6), (1, 8), (2, 7)",
    "INSERT INTO tbl_Users (UserID, SalutationFX, LastName, FirstName, Login, Password, UserTypeFX, Created, "
    "MutDate, MutUser) VALUES "
    "(2, 2, 'Berger', 'Anna', 'aberger', 'x', 1, 45000, 46000, 'Anna Berger'), "
    "(3, 1, 'Hofstetter-Brunner', 'Maximilian', 'maximilian.hofstetter', 'x', 2, 45000, 46000, 'Anna Berger'), "
    "(4, 2, 'Ammann', 'Lea', 'lammann', 'x', 2, 45000, 46000, 'Anna Berger')",
};

} // namespace

// Returns 2 when the fixture database cannot be made. Otherwise it returns the grab status, where
// 0 means all four PNGs were written.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The returned folder is where every PNG of this run is written.
    const QString folder = demo::Start(argc, argv, QStringLiteral("Deutsch"));
    // The temporary folder holds the fixture database and lives until main returns, past the event
    // loop. QTemporaryDir removes the folder when it is destroyed.
    QTemporaryDir dir;
    if (!demo::UseFixtureDatabase(dir, kRows))
        return 2;

    // A window with the main window's page size and colours, titled as the program titles the
    // customer page.
    demo::MainStandIn host(QStringLiteral("vorlanta - Kunden"));
    frm_Customers &page = forms::Get<frm_Customers>();
    page.setParent(&host);
    page.move(0, 0);
    page.show();
    host.show();
    // As in the customer tests, the first KeyDown puts the cursor on the first row and the second
    // moves it one row on, so the page grab shows a highlighted row that is not the top one.
    page.kvl_Customers->SendKey(KeyDown, 0);
    page.kvl_Customers->SendKey(KeyDown, 0);

    // Each grab ORs in 1 when it fails, so a single failure is enough to make the exit status
    // non-zero.
    int status = 0;
    // All four timers are registered before exec, so their delays count from nearly the same
    // moment. This spaces the steps 700 ms apart, giving each window time to paint before it is
    // grabbed.
    QTimer::singleShot(700, &app, [&] {
        status |= demo::Grab(host, folder + QStringLiteral("/customer-page.png")) ? 0 : 1;
        // The customer editor is opened for customer 1, the row with the most filled fields.
        page.ShowCustomerID(1);
    });
    QTimer::singleShot(1400, &app, [&] {
        status |= demo::GrabLoaded<frm_EditorCustomer>(folder + QStringLiteral("/customer-editor.png")) ? 0 : 1;
        // The customer editor is unloaded before the groups editor opens, so each screenshot shows
        // one editor over the page.
        forms::Unload<frm_EditorCustomer>();
        frm_EditorGroups &groups = forms::Get<frm_EditorGroups>();
        groups.ShowModeless(&host);
        groups.kvl_Groups->SendKey(KeyDown, 0);
    });
    QTimer::singleShot(2100, &app, [&] {
        status |= demo::GrabLoaded<frm_EditorGroups>(folder + QStringLiteral("/groups-editor.png")) ? 0 : 1;
        // The groups editor is unloaded before the users editor opens, for the same reason.
        forms::Unload<frm_EditorGroups>();
        frm_EditorUser &users = forms::Get<frm_EditorUser>();
        users.ShowModeless(&host);
        users.kvl_Users->SendKey(KeyDown, 0);
    });
    QTimer::singleShot(2800, &app, [&] {
        status |= demo::GrabLoaded<frm_EditorUser>(folder + QStringLiteral("/users-editor.png")) ? 0 : 1;
        // Ends the event loop after the last grab, so exec returns and the status is reported.
        demo::Quit();
    });
    app.exec();
    demo::End();
    return status;
}
