/*
 * Supplies the shared pieces of the list's painting tests: a canvas that turns each drawing call
 * into one line of text, a test font loaded once per process, a database with a table of typed
 * values beside the customers, and a list on its own site that can be bound to the customers.
 * RecordingCanvas keeps two parallel records, the command texts and, for text calls only, the font
 * and colour, so the n-th entry of Of("text") matches texts[n]. OpenPaintDatabase has to succeed
 * before AddCase, which writes through the program's global connection.
 */
#include "paintfixture.h"

#include <QFile>
#include <QFontDatabase>

#include "clientsdb.h"
#include "core/lib/globals.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

namespace vlt::testing {

namespace {

// Writes a rectangle as "left,top right,bottom"; a rectangle from 0,21 to 400,37 gives "0,21
// 400,37". Every recorded command that takes a rectangle uses this form.
QString Corners(const draw::Rect &r)
{
    return QStringLiteral("%1,%2 %3,%4").arg(r.left).arg(r.top).arg(r.right).arg(r.bottom);
}

} // namespace

// QColor::name gives lower-case "#rrggbb" and drops the alpha, so colours that differ only in
// alpha record the same.
QString Hex(QRgb colour)
{
    return QColor(colour).name();
}

QPixmap Swatch(const QColor &colour)
{
    // Each call makes a new pixmap with its own cacheKey, so two swatches of one colour can still
    // be told apart by the names given to RecordingCanvas::Name.
    QPixmap p(16, 16);
    p.fill(colour);
    return p;
}

QStringList RecordingCanvas::Of(const QString &kind) const
{
    QStringList out;
    // The kind is matched with a trailing space, so Of("text") takes only commands whose first
    // word is exactly "text".
    for (const QString &c : commands)
        if (c.startsWith(kind + QLatin1Char(' ')))
            out << c;
    return out;
}

void RecordingCanvas::Fill(const draw::Rect &rect, QRgb colour)
{
    commands << QStringLiteral("fill %1 %2").arg(Corners(rect), Hex(colour));
}

void RecordingCanvas::Gradient(const draw::Rect &rect, QRgb topLeft, QRgb topRight, QRgb bottomLeft, QRgb bottomRight)
{
    commands << QStringLiteral("grad %1 %2 %3 %4 %5")
                    .arg(Corners(rect), Hex(topLeft), Hex(topRight), Hex(bottomLeft), Hex(bottomRight));
}

void RecordingCanvas::Polyline(const QList<QPoint> &points, QRgb colour, int width)
{
    QStringList parts{QStringLiteral("line")};
    for (const QPoint &p : points)
        parts << QStringLiteral("%1,%2").arg(p.x()).arg(p.y());
    parts << QStringLiteral("w%1").arg(width) << Hex(colour);
    commands << parts.join(QLatin1Char(' '));
}

void RecordingCanvas::Text(const QString &text, const draw::Rect &rect, quint32 flags, const QFont &font, QRgb colour)
{
    // The flags are written in lower-case hex without padding, and the caption between single
    // quotes as it is. The font and colour go only into texts, which grows in step with the "text"
    // commands.
    commands << QStringLiteral("text '%1' %2 0x%3").arg(text, Corners(rect), QString::number(flags, 16));
    texts.append({text, font, colour});
}

void RecordingCanvas::Picture(const QPixmap &picture, int x, int y, int size)
{
    // The picture is identified by its cacheKey; a pixmap never passed to Name shows as "?".
    commands << QStringLiteral("pic %1 %2,%3 s%4")
                    .arg(m_names.value(picture.cacheKey(), QStringLiteral("?")))
                    .arg(x)
                    .arg(y)
                    .arg(size);
}

QFont TestFont(bool *loaded)
{
    // -2 marks "not tried yet", because addApplicationFont returns -1 on failure; the file is
    // therefore added at most once per process and a failure is not retried.
    static int id = -2;
    if (id == -2)
        id = QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    if (loaded)
        *loaded = id >= 0;
    // Without the loaded font the default QFont's family is used; the size is set to 8 points in
    // both cases.
    QFont font(id >= 0 ? QFontDatabase::applicationFontFamilies(id).value(0) : QFont().family());
    font.setPointSize(8);
    return font;
}

bool OpenPaintDatabase(const QString &path, int customers, QString *error)
{
    // The customer rows are generated for the given count; a failure here leaves error as
    // OpenClientsDatabase filled it.
    if (!OpenClientsDatabase(path, GeneratedClients(customers), error))
        return false;
    // A failing CREATE TABLE is reported through error with the exception's text and makes the
    // whole open return false.
    try {
        G().DbConnection->Execute(QStringLiteral(
            "CREATE TABLE tbl_Cases (CaseID LONG NOT NULL DEFAULT 0 PRIMARY KEY, TextV LONGTEXT, NumV DOUBLE, "
            "DateV DATETIME, FlagV YESNO, LongV LONG, GroupV VARCHAR(50))"));
    } catch (const std::exception &e) {
        *error = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

void AddCase(const QList<QPair<QString, Variant>> &values)
{
    // The recordset spans the whole table only to add a row: AddNew starts it, the fields are set
    // in the order given and Update writes it.
    auto rs = G().DbConnection->OpenRecordset(QStringLiteral("SELECT * FROM tbl_Cases"));
    rs->AddNew();
    for (const auto &v : values)
        rs->SetField(v.first, v.second);
    rs->Update();
}

ListOnSite::ListOnSite(const QString &name)
{
    // An empty name leaves the extender's Name property unset.
    if (!name.isEmpty())
        site.extender.setProperty("Name", name);
    list.SetSite(&site);
    list.SetFont(TestFont());
    // 21 pixels of header plus 10 rows of 16 pixels give the 181 pixels that RowY counts with.
    list.resize(400, 21 + 10 * 16);
}

void ShowClients(kv_List &list, int rows, const QString &order)
{
    // Redraw stays off while the query, key field and columns are set and is switched back on
    // before the single Refresh that reads and paints.
    list.SetAutoRedraw(false);
    // Limits the rows by key; rows = 5 gives "ClientID <= 5".
    list.SetInitSQLWhere(QStringLiteral("ClientID <= %1").arg(rows));
    list.SetInitSQLOrder(order);
    list.SetSQLSelect(QStringLiteral("SELECT * FROM tbl_Clients"));
    list.SetIDField(QStringLiteral("ClientID"));
    // Arguments are key, caption, field, format 0, no SQL order or where, and width 150; both
    // columns together take 300 of the 400 pixels.
    list.Columns.Add("Name", "Name", "LastName", 0, "", "", 150);
    list.Columns.Add("City", "Ort", "City", 0, "", "", 150);
    list.SetAutoRedraw(true);
    list.Refresh();
}

} // namespace vlt::testing
