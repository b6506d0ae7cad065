// Painting of kv_Command: one full pass into the back buffer per request.
#include "controls/command/kv_command.h"
#include "controls/command/mdl_api.h"

#include "platform/base/vbtext.h"
#include "platform/codes/olecolor.h"

#include <QImage>
#include <QPainter>
#include <QShortcut>

#include <algorithm>

namespace vlt {

namespace mdl_API {

using draw::Rect;

// Draws into a copy, so the caller's rectangle is never changed by draw::DrawTextW; an empty text
// skips the call entirely.
int DrawTextRect(QPainter &dc, const QString &text, const Rect &rect, quint32 format)
{
    if (text.isEmpty())
        return 0;
    Rect r = rect;
    return draw::DrawTextW(dc, text, r, format);
}

int MeasureTextRect(QPainter &dc, const QString &text, const Rect &rect, quint32 format)
{
    if (text.isEmpty())
        return 0;
    Rect r = rect;
    // With DT_CALCRECT, DrawTextW measures instead of drawing and writes the extent into r. For
    // example, a top of 5 with text 13 pixels high returns 18.
    draw::DrawTextW(dc, text, r, format | draw::DT_CALCRECT);
    return r.bottom;
}

std::int64_t TranslateColor(std::uint32_t colour)
{
    // A converted value of 0 is reported as -1, which SetPixel treats as "change nothing".
    const QRgb c = OleColorToRGB(colour);
    if (c == 0)
        return -1;
    return draw::RgbToOle(c);
}

void DrawGradient4(QPainter &dc, const Rect &rect, std::uint32_t topLeft, std::uint32_t topRight,
                   std::uint32_t bottomLeft, std::uint32_t bottomRight)
{
    draw::GradientFillRect(dc, rect, topLeft, topRight, bottomLeft, bottomRight);
}

std::uint32_t BlendColor(std::uint32_t c1, std::uint32_t c2, int w)
{
    return draw::BlendColors(c1, c2, w);
}

// Four one-pixel fills in the pen colour make the frame exactly the outermost pixels whatever the
// pen width; a zero or negative size draws nothing.
void DrawRect(QPainter &dc, int left, int top, int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    const QColor c = dc.pen().color();
    dc.fillRect(QRect(left, top, width, 1), c);
    dc.fillRect(QRect(left, top + height - 1, width, 1), c);
    dc.fillRect(QRect(left, top, 1, height), c);
    dc.fillRect(QRect(left + width - 1, top, 1, height), c);
}

void SetPixel(QPainter &dc, int x, int y, std::int64_t rgb)
{
    if (rgb < 0)
        return;
    dc.fillRect(QRect(x, y, 1, 1), QColor(draw::ColorOrBlack(std::uint32_t(rgb))));
}

// Works on the image's pixels directly because inversion needs each pixel's current value. Pixels
// whose x + y is odd are skipped, which gives the dotted look.
void DrawFocusRect(QImage &surface, const Rect &rect)
{
    auto invert = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= surface.width() || y >= surface.height() || (x + y) % 2)
            return;
        const QRgb p = surface.pixel(x, y);
        surface.setPixel(x, y, qRgba(255 - qRed(p), 255 - qGreen(p), 255 - qBlue(p), qAlpha(p)));
    };
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    // The right and bottom edges are exclusive. For Rect{2,2,10,10}, rows 2 and 9 are inverted
    // here and columns 2 and 9 for rows 3 to 8 below. The guards keep a one-pixel-thin edge from
    // being inverted twice, which would undo it.
    for (int x = rect.left; x < rect.right; ++x) {
        invert(x, rect.top);
        if (rect.bottom - 1 > rect.top)
            invert(x, rect.bottom - 1);
    }
    for (int y = rect.top + 1; y < rect.bottom - 1; ++y) {
        invert(rect.left, y);
        if (rect.right - 1 > rect.left)
            invert(rect.right - 1, y);
    }
}

} // namespace mdl_API

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0;
// Used as the border colour in the Disabled state instead of BorderColor().
constexpr std::uint32_t kGreyText = 0x80000011;

// Halves to the even neighbour, as the layout rounds.
int Round(double v)
{
    return int(RoundHalfEven(v));
}

// Fonts are laid out at 96 logical DPI whatever the screen.
QFont DrawingFont(const QFont &font)
{
    QFont f = font;
    // Only point-sized fonts are converted, to at least one pixel; a font set in pixels, whose
    // pointSizeF is not positive, is kept as is.
    if (font.pointSizeF() > 0)
        f.setPixelSize(std::max(1, PointsToPixels(font.pointSizeF())));
    return f;
}

} // namespace

// Returns the lower-cased character after the first single &. A && pair is skipped and only the
// next & is tried. For example, "&File" gives "f" and "Save && &Quit" gives "q", while "A&&B", a
// trailing & or a caption under two characters gives an empty string.
QString kv_Command::AccessKeyOf(const QString &caption)
{
    if (caption.size() < 2)
        return QString();
    const qsizetype first = caption.indexOf(QLatin1Char('&'));
    if (first < 0 || first == caption.size() - 1)
        return QString();
    if (caption.at(first + 1) != QLatin1Char('&'))
        return caption.at(first + 1).toLower();
    const qsizetype next = caption.indexOf(QLatin1Char('&'), first + 2);
    if (next < 0 || next == caption.size() - 1 || caption.at(next + 1) == QLatin1Char('&'))
        return QString();
    return caption.at(next + 1).toLower();
}

void kv_Command::UpdateAccessKeys()
{
    m_accessKeys = AccessKeyOf(Caption());
    // An empty key clears the shortcut; otherwise the shortcut is Alt plus the key.
    m_accessShortcut->setKey(m_accessKeys.isEmpty() ? QKeySequence()
                                                    : QKeySequence(QStringLiteral("Alt+") + m_accessKeys));
}

// Repaints the whole face into m_face in a fixed order: background, gradient, picture and caption,
// border, then the focus frame. Each later step paints over the earlier ones, and update() then
// schedules the widget's repaint.
void kv_Command::RedrawButton()
{
    using namespace mdl_API;
    using draw::Rect;

    // 1-3: size, access keys, the disabled state.
    const int W = width();
    const int H = height();
    UpdateAccessKeys();
    // Disabled overrides whatever state m_state held, so the disabled font, colours, picture and
    // border are chosen below.
    if (!Enabled())
        m_state = Disabled;
    // A zero-sized control drops the old face but still requests a repaint.
    if (W <= 0 || H <= 0) {
        m_face = QImage();
        update();
        return;
    }

    // 4: the background.
    m_face = QImage(W, H, QImage::Format_ARGB32_Premultiplied);
    // A BackStyle of 0 starts from a transparent face; any other value fills it with BackColor.
    m_face.fill(BackStyle() == 0 ? QColor(Qt::transparent) : QColor(draw::ColorOrBlack(BackColor())));
    QPainter dc(&m_face);

    // 5: picture, font, caption colour and gradient of the state.
    static const Prop fonts[4] = {P_Font, P_FontOver, P_FontDown, P_FontDis};
    static const Prop fores[4] = {P_ForeColor, P_ForeColorOver, P_ForeColorDown, P_ForeColorDis};
    static const Prop froms[4] = {P_GradientFrom, P_GradientOverFrom, P_GradientDownFrom, P_GradientDisFrom};
    static const Prop tos[4] = {P_GradientTo, P_GradientOverTo, P_GradientDownTo, P_GradientDisTo};
    // Keeps any m_state inside the four-entry tables; for example, 7 uses entry 3.
    const int s = qBound(0, m_state, 3);
    const QPixmap &picture = m_pictures[AllPicturesSame() ? 0 : s];
    dc.setFont(DrawingFont(FontOf(AllFontsSame() ? P_Font : fonts[s])));
    dc.setPen(QColor(draw::ColorOrBlack(Color(fores[s]))));
    dc.setBackgroundMode(Qt::TransparentMode);
    const std::uint32_t F = Color(froms[s]);
    const std::uint32_t T = Color(tos[s]);

    // 6: gradient, with or without the glass bands.
    if (UseGradient()) {
        if (UseGlassEffect()) {
            // The top band covers the first third and the second band the rest; for example, H 25
            // gives third 8. The two-pixel side strips are drawn last, over both bands.
            const int third = Round(H / 3.0);
            DrawGradient4(dc, Rect{0, 0, W, third}, BlendColor(F, kWhite, 84), BlendColor(F, kWhite, 114),
                          BlendColor(F, T, 195), BlendColor(F, T, 185));
            DrawGradient4(dc, Rect{0, third, W, H}, BlendColor(F, T, 128), BlendColor(F, T, 138),
                          BlendColor(T, kBlack, 230), BlendColor(T, kBlack, 220));
            const std::uint32_t side = BlendColor(F, T, 45);
            DrawGradient4(dc, Rect{0, 0, 2, H}, F, F, side, side);
            DrawGradient4(dc, Rect{W - 2, 0, W, H}, F, F, side, side);
        } else {
            DrawGradient4(dc, Rect{0, 0, W, H}, F, F, T, T);
        }
    }

    // 7: picture place and the caption offsets it asks for.
    const int M = ButtonMargin();
    const int PW = PictureWidth();
    const int PH = PictureHeight();
    int X = 0, Y = 0, Lc = 0, Tc = 0, Rc = 0, Bc = 0;
    const bool drawPicture = PictureShow() && !picture.isNull();
    if (drawPicture) {
        // Rounding is half-to-even: W 75 and PW 16 give 29.5, which becomes 30; H 25 and PH 16
        // give 4.5, which becomes 4.
        const int centreX = Round(W / 2.0 - PW / 2.0);
        const int middleY = Round(H / 2.0 - PH / 2.0);
        // Only the middle-top, middle-bottom, left-middle and right-middle places reserve caption
        // space through Tc, Bc, Lc or Rc. Corner and centre pictures share the caption's area, and
        // an unknown value leaves the picture at 0,0.
        switch (PictureAlign()) {
        case cLinks_Oben: X = M + 1; Y = M; break;
        case cMitte_Oben: X = centreX; Y = M; Tc = PH; break;
        case cRechts_Oben: X = W - PW - M - 1; Y = M; break;
        case cLinks_Mitte: X = M + 1; Y = middleY; Lc = PW + M; break;
        case cMitte_Mitte: X = centreX; Y = middleY; break;
        case cRechts_Mitte: X = W - PW - M - 1; Y = middleY; Rc = PW + M; break;
        case cLinks_Unten: X = M + 1; Y = H - PH - M; break;
        case cMitte_Unten: X = centreX; Y = H - PH - M; Bc = PH; break;
        case cRechts_Unten: X = W - PW - M - 1; Y = H - PH - M; break;
        case cBenutzerdefiniert: X = TwipsToPixels(PictureLeft()); Y = TwipsToPixels(PictureTop()); break;
        default: break;
        }
    }

    // 8: caption format and vertical mode (0 top, 1 middle, 2 bottom).
    quint32 flags = 0;
    int vertical = 0;
    const int ca = CaptionAlign();
    if (ca >= 0 && ca <= 8) {
        // ca % 3 is used directly as the horizontal flag bits and ca / 3 picks the row; for
        // example, ca 5 gives bits 2, DT_VCENTER and vertical 1.
        flags = quint32(ca % 3) | (ca >= 6 ? draw::DT_BOTTOM : ca >= 3 ? draw::DT_VCENTER : 0u);
        vertical = ca / 3;
    } else if (ca == cBenutzerdefiniert) {
        // A custom caption position replaces any offsets the picture asked for and keeps vertical
        // 0, so the top-aligned rectangle is used.
        Lc = TwipsToPixels(CaptionLeft());
        Tc = TwipsToPixels(CaptionTop());
    }
    flags |= draw::DT_WORDBREAK;

    // 9-11: measure, place, and the pressed shift.
    const QString caption = Caption();
    // Tb is the measured bottom edge, not the height: it includes the rectangle's top Tc + M.
    const int Tb = MeasureTextRect(dc, caption, Rect{Lc + M, Tc + M, W - Rc - M, 0}, flags);
    Rect textRect;
    // With Tc and Bc 0, M 2, H 25 and text 13 pixels high, Tb is 15 and the top is Round(12.5 -
    // 7.5), which is 5; at the bottom the top would be 25 - 15, which is 10.
    if (vertical == 1)
        textRect = Rect{Lc + M + 1, Round(Tc - Bc / 2.0 + H / 2.0 - Tb / 2.0), W - Rc - M - 1, H - M};
    else if (vertical == 2)
        textRect = Rect{Lc + M, H - Bc - Tb + Tc, W - Rc - M, H - M};
    else
        textRect = Rect{Lc + M, Tc + M, W - Rc - M, H - M};
    // Pressed shifts the caption and picture one pixel right and down; the border drawn later
    // stays in place.
    if (m_state == Down) {
        textRect = Rect{textRect.left + 1, textRect.top + 1, textRect.right + 1, textRect.bottom + 1};
        ++X;
        ++Y;
    }

    // 12: caption and picture, in the order PictureInFront asks for.
    auto drawCaption = [&] { DrawTextRect(dc, caption, textRect, flags); };
    auto drawIcon = [&] {
        if (drawPicture)
            dc.drawPixmap(QRect(X, Y, PW, PH), picture);
    };
    // The item drawn last lies on top, so PictureInFront draws the caption first.
    if (PictureInFront()) {
        drawCaption();
        drawIcon();
    } else {
        drawIcon();
        drawCaption();
    }

    // 13: border and rounded corners.
    if (ShowBorder()) {
        const std::uint32_t border = m_state == Disabled ? kGreyText : BorderColor();
        dc.setPen(QColor(draw::ColorOrBlack(border)));
        DrawRect(dc, 0, 0, W, H);
        // The four outer corner pixels take CornerColor and their diagonal inner neighbours take
        // the border colour; a colour TranslateColor cannot convert leaves that pixel as painted.
        if (RoundedCorner()) {
            const std::int64_t corner = TranslateColor(CornerColor());
            const std::int64_t edge = TranslateColor(border);
            SetPixel(dc, 0, 0, corner);
            SetPixel(dc, W - 1, 0, corner);
            SetPixel(dc, W - 1, H - 1, corner);
            SetPixel(dc, 0, H - 1, corner);
            SetPixel(dc, 1, 1, edge);
            SetPixel(dc, W - 2, 1, edge);
            SetPixel(dc, W - 2, H - 2, edge);
            SetPixel(dc, 1, H - 2, edge);
        }
    }
    // The painter is ended first so its work on m_face is finished before DrawFocusRect reads and
    // changes the pixels directly.
    dc.end();

    // 14: the focus frame.
    if (m_focus && ShowFocusRect())
        DrawFocusRect(m_face, Rect{2, 2, W - 2, H - 2});
    update();
}

} // namespace vlt
