#pragma once
// The picture generator: draws the program's pictures into the staged program
// folder at build time, all in one style in the main window's colours.
//
// A picture set is one .cpp file of this folder that registers itself:
//
//   static void DrawMine(vlt::picgen::Output &out) { out.Save("Tools/x.jpg", image); }
//   VLT_PICTURE_SET(mine, DrawMine)
//
// The build compiles every .cpp here, so a new set needs no edit elsewhere.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

namespace vlt::picgen {

// The languages that ship, with the folder name of each under "language/".
struct Language
{
    QString name;   // "Deutsch", "English"
};
const QList<Language> &Languages();

// Where a set writes its pictures: paths are relative to the program folder.
class Output
{
public:
    explicit Output(const QString &root) : m_root(root) {}
    // Writes the picture (format by the extension); false and a message on
    // standard error when it fails.
    bool Save(const QString &relative, const QImage &image);
    int Saved() const { return m_saved; }
    int Failed() const { return m_failed; }

private:
    QString m_root;
    int m_saved = 0;
    int m_failed = 0;
};

using DrawSet = void (*)(Output &out);

struct Registrar
{
    Registrar(const char *name, DrawSet draw);
};

#define VLT_PICTURE_SET(name, draw) \
    static const ::vlt::picgen::Registrar vlt_picture_set_##name(#name, draw);

// The style every set draws in.
namespace style {

QColor Background();    // the main window's background, OLE 0x292A33
QColor Accent();        // the tool tips' background, OLE 0xA2CADD
QColor AccentDark();    // the accent's shaded end
QColor Light();         // captions on the dark background
QColor Muted();         // lines and outlines on the dark background

// A new picture of the given size filled with the background.
QImage Canvas(int width, int height);
// Antialiased painting with the style's pen joins.
void Prepare(QPainter &p);

// The style's font at a pixel size; bold for captions.
QFont Font(int pixelSize, bool bold = true);
// The largest pixel size up to maxPixelSize at which text fits width.
int FitPixelSize(const QString &text, qreal width, int maxPixelSize, bool bold = true);

// A button face: a rounded panel, raised when normal, filled with the
// accent when active.
void ButtonFace(QPainter &p, const QRectF &r, bool active);
// The colour of icons and captions on a face.
QColor Ink(bool active);

// Icon outlines in a square of the given rect, drawn as strokes.
using Icon = QPainterPath (*)(const QRectF &r);
QPainterPath CalendarIcon(const QRectF &r);
QPainterPath ListIcon(const QRectF &r);
QPainterPath PersonIcon(const QRectF &r);
QPainterPath SearchIcon(const QRectF &r);
void StrokeIcon(QPainter &p, const QPainterPath &icon, const QColor &colour, qreal width);

// A button picture: face, icon at the left, caption filling the rest.
QImage Button(int width, int height, Icon icon, const QString &caption, bool active);

} // namespace style

} // namespace vlt::picgen
