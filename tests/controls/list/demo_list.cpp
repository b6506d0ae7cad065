// A demo form with the customer list of a fixture database: row numbers,
// names with a picture and an icon rule, the city as the sorted column shown
// structured, a date, an amount, a progress bar, a star rating and one-line
// comments; two rows selected. Shows the form, grabs it from the screen into
// a PNG and ends.
//
//   bash scripts/xvfb-program.sh demo_list [out.png]
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <cstdio>

#include "clientsdb.h"
#include "demostyle.h"
#include "controls/list/kvlist.h"
#include "core/lib/globals.h"
#include "platform/base/oledate.h"
#include "platform/base/vlocale.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

using namespace vlt;

namespace {

// A small round badge with a letter, as a cell picture.
QPixmap Badge(const QColor &fill, const QString &letter)
{
    // A 16 by 16 pixmap cleared to transparent, so only the circle covers the cell behind it; the
    // 13-pixel circle starts at 1.5, so its 1-pixel outline stays inside the 16 pixels.
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setBrush(fill);
    g.setPen(QPen(fill.darker(160), 1));
    g.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(9);
    f.setBold(true);
    g.setFont(f);
    g.setPen(Qt::white);
    g.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, letter);
    return p;
}

// Twenty-four customers with keys 1 to 24; the five cities repeat, so sorting by city puts several
// rows under each city.
const QList<testing::ClientRow> kClients = {
    {1, "Meier", "Anna", "Basel"},      {2, "Huber", "Peter", "Bern"},     {3, "Berg", "Lea", "Chur"},
    {4, "Keller", "Marco", "Basel"},    {5, "Arnold", "Sara", "Thun"},     {6, "Zeller", "Jonas", "Bern"},
    {7, "Graf", "Eva", "Zug"},          {8, "Ott", "Nina", "Basel"},       {9, "Brunner", "Luca", "Chur"},
    {10, "Frei", "Mia", "Bern"},        {11, "Gerber", "Noah", "Thun"},    {12, "Moser", "Lara", "Zug"},
    {13, "Widmer", "Tim", "Basel"},     {14, "Steiner", "Julia", "Bern"},  {15, "Fischer", "Leon", "Chur"},
    {16, "Baumann", "Elena", "Zug"},    {17, "Schmid", "David", "Thun"},   {18, "Wyss", "Laura", "Basel"},
    {19, "Roth", "Samuel", "Bern"},     {20, "Suter", "Alina", "Chur"},    {21, "Kaufmann", "Nico", "Zug"},
    {22, "Bucher", "Lena", "Basel"},    {23, "Lehmann", "Jan", "Bern"},    {24, "Hofer", "Sofia", "Thun"},
};

// Eight comments chosen by record position modulo eight; every other one is empty and two hold a
// CR LF line break.
const char *const kComments[] = {"", "Stammkunde\r\nbevorzugt Saal 2", "", "Rechnung per Post", "",
                                 "Anlass jährlich im Mai", "", "Allergie: Nüsse\r\nvegetarisch"};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The first argument is the PNG path; without it the shot goes to the artifacts folder.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(VLT_ARTIFACTS_DIR "/kv_list_demo.png");
    VLocale::Pin(QStringLiteral("de_DE"));
    const QFont font = testing::DemoFont();

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("demo.mdb"));
    QString error;
    // Ends with 2 when the database can't be made, apart from 1 for a failed grab.
    if (!testing::OpenClientsDatabase(path, kClients, &error)) {
        std::fprintf(stderr, "fixture: %s\n", qPrintable(error));
        return 2;
    }
    {
        // Dates, groups and comments the fixture leaves empty.
        auto rs = G().DbConnection->OpenRecordset(QStringLiteral("SELECT * FROM tbl_Clients"));
        // i counts records in the order the unsorted query returns them. The day 1 + (i * 7) % 28
        // stays within 1 to 28, a valid day in every month: i = 1 gives 8 February 2023, and i = 4
        // gives 1 May (28 % 28 is 0).
        for (int i = 0; !rs->EOF_(); ++i, rs->MoveNext()) {
            rs->SetField(QStringLiteral("Created"), Variant::fromDate(MakeSerial(2023, 1 + i % 12, 1 + (i * 7) % 28)));
            // GroupFX is 2 for records 0, 3, 6 and so on, and 1 for the rest.
            rs->SetField(QStringLiteral("GroupFX"), Variant(i % 3 == 0 ? 2 : 1));
            rs->SetField(QStringLiteral("Comments"), Variant(QString::fromUtf8(kComments[i % 8])));
            // Each record is written before MoveNext leaves it.
            rs->Update();
        }
    }

    QWidget form;
    form.setWindowTitle(QStringLiteral("Kunden"));
    testing::StyleDemoForm(form);
    auto *layout = new QVBoxLayout(&form);
    layout->setContentsMargins(16, 12, 16, 16);
    layout->addWidget(testing::DemoTitle(QStringLiteral("Kunden"), &form, font));

    auto *list = new kv_List(&form);
    list->setObjectName(QStringLiteral("kvl_Customers"));
    testing::StyleDemoList(*list, font);

    // As a host configures it: the query shape first, then the columns.
    list->SetAutoRedraw(false);
    list->SetInitSQLOrder(QStringLiteral("LastName"));
    // Computed columns fill the loyalty, rating and amount columns: ClientID 8 gives Loyalty 296 %
    // 100 = 96, Rating 8 % 11 = 8 and Turnover 1386.8.
    list->SetSQLSelect(QStringLiteral(
        "SELECT *, (ClientID * 37) % 100 AS Loyalty, ClientID % 11 AS Rating, ClientID * 173.35 AS Turnover "
        "FROM tbl_Clients"));
    list->SetIDField(QStringLiteral("ClientID"));
    list->SetKeybSearchField(QStringLiteral("LastName"));
    list->SetRowHeight(18);
    list->Columns.Clear();
    list->Columns.Add("No", "Nr", "", 8, "", "", 34, 1);
    const QPixmap person = Badge(QColor(110, 130, 150), QStringLiteral("K"));
    const QPixmap vip = Badge(QColor(190, 120, 40), QStringLiteral("V"));
    const kvColumns::Ptr name = list->Columns.Add("LastName", "Name", "LastName", 0, "LastName @", "", 130, 0,
                                                  QPixmap(), person);
    // Adds an icon named Vip with the orange badge and a condition on GroupFX, the field the loop
    // above fills with 1 or 2.
    name->EqualIcons()->Add(QStringLiteral("Vip"), vip)->Equals()->Add(QStringLiteral("1"), QStringLiteral("GroupFX"), 2);
    list->Columns.Add("FirstName", "Vorname", "FirstName", 0, "FirstName @", "", 90);
    const kvColumns::Ptr city = list->Columns.Add("City", "Ort", "City", 0, "City @, LastName", "", 80);
    city->SetShowStructured(true);
    list->Columns.Add("Created", "Erfasst", "Created", 10, "Created @", "", 82, 2);
    list->Columns.Add("Turnover", "Umsatz", "Turnover", 12, "Turnover @", "", 84, 1);
    list->Columns.Add("Loyalty", "Treue", "Loyalty", 5, "", "", 80);
    list->Columns.Add("Rating", "Bewertung", "Rating", 6, "", "", 84);
    list->Columns.Add("Comments", "Bemerkung", "Comments", 11, "", "", 170);
    // Index 4 counts from one among the added columns (No, LastName, FirstName, City), so the rows
    // sort by "City @, LastName".
    list->ActivateSQLofColumn(4, false);   // sorted by city
    list->ChangeRecordset();
    // Keys 8 and 13 are selected, and the cursor sits on 8, one of the two.
    list->SelectedRows.Add(Variant(8), true);
    list->SelectedRows.Add(Variant(13), true);
    list->SetCursorID(Variant(8));
    // Redrawing resumes only after every setting is in place, so the list does not repaint once
    // for each step above.
    list->SetAutoRedraw(true);
    // The header, 18 whole rows and the flat border's two lines.
    list->setFixedHeight(list->GetHeaderHeight() + 18 * list->RowHeight() + 2);
    layout->addWidget(list);

    // The width is fixed at 900; the height comes from the layout, which holds the title and the
    // list of fixed height.
    form.resize(900, form.sizeHint().height());
    form.show();
    list->Refresh();

    // Stays 1 unless the PNG is written, so a failed save ends the program with 1.
    int status = 1;
    // Grab once the window is on the screen and painted.
    QTimer::singleShot(700, &app, [&] {
        QScreen *screen = form.screen();
        // Grabbing from the screen shows the window as it is painted there; without a screen the
        // widget paints itself into the pixmap.
        const QPixmap shot = screen ? screen->grabWindow(form.winId()) : form.grab();
        if (shot.save(out))
            status = 0;
        else
            std::fprintf(stderr, "could not write %s\n", qPrintable(out));
        app.quit();
    });
    app.exec();
    // The path is printed after the event loop ends, whether or not the save succeeded.
    std::printf("%s\n", qPrintable(out));
    return status;
}
