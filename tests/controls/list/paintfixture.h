#pragma once
// What the list's painting tests share: a canvas that records the drawing
// commands as short texts, a container site, the test font and a database
// with a table of typed values besides the customers.

#include <QFont>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPixmap>
#include <QStringList>

#include "controls/list/kvlist.h"
#include "controls/list/listcanvas.h"
#include "platform/base/variant.h"
#include "platform/component/control.h"

namespace vlt::testing {

// Records every command as one text:
//   fill L,T R,B #rrggbb
//   grad L,T R,B #tl #tr #bl #br
//   line x,y x,y ... w1 #rrggbb
//   text 'caption' L,T R,B 0x40800
//   pic name x,y s16
// Pictures show under the names given with Name, others as "?".
class RecordingCanvas : public ListCanvas
{
public:
    struct TextCall
    {
        QString text;
        QFont font;
        QRgb colour = 0;
    };

    void Name(const QPixmap &picture, const QString &name) { m_names.insert(picture.cacheKey(), name); }
    void Clear()
    {
        commands.clear();
        texts.clear();
    }
    // The commands that begin with the word ("fill", "text" ...).
    QStringList Of(const QString &kind) const;

    QStringList commands;
    QList<TextCall> texts;

    void Fill(const draw::Rect &rect, QRgb colour) override;
    void Gradient(const draw::Rect &rect, QRgb topLeft, QRgb topRight, QRgb bottomLeft, QRgb bottomRight) override;
    void Polyline(const QList<QPoint> &points, QRgb colour, int width) override;
    void Text(const QString &text, const draw::Rect &rect, quint32 flags, const QFont &font, QRgb colour) override;
    void Picture(const QPixmap &picture, int x, int y, int size) override;

private:
    QHash<qint64, QString> m_names;
};

QString Hex(QRgb colour);   // "#rrggbb"
// A 16 x 16 picture of one colour.
QPixmap Swatch(const QColor &colour);

class Site : public IControlSite
{
public:
    AmbientProperties ambient;
    QObject extender;

    AmbientProperties Ambient() const override { return ambient; }
    QObject *Extender() override { return &extender; }
    void PropertyChanged(const QString &) override {}
    QString PicturePath(const QString &) const override { return QString(); }
};

// DejaVu Sans, loaded by path from the installed fonts, at 8 points; the
// default font when the file is missing (the test then says so).
QFont TestFont(bool *loaded = nullptr);

// A database of the delivered schema with the customers, the program's
// connection on it (OpenClientsDatabase), and the table tbl_Cases (CaseID, TextV, NumV, DateV,
// FlagV, LongV, GroupV) of typed values. False with the reason on failure.
bool OpenPaintDatabase(const QString &path, int customers, QString *error);
// Adds one row to tbl_Cases with the values by field name.
void AddCase(const QList<QPair<QString, Variant>> &values);

// A list on a container site of its own, in the test font, 400 x 181 pixels:
// the header and ten rows of 16 pixels. The container calls it name.
struct ListOnSite
{
    explicit ListOnSite(const QString &name = QString());
    Site site;
    kv_List list;
};

// Binds the list to the customers with keys up to rows in that order, with
// the columns Name (LastName) and City of 150 pixels each, and paints.
void ShowClients(kv_List &list, int rows, const QString &order = QStringLiteral("ClientID"));

} // namespace vlt::testing
