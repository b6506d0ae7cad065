/*
 * Implements the controls' drawing kit: colour conversion and blending, four-corner gradient
 * fills, and text laid out and drawn by DrawText's rules. LayoutText runs the text through
 * SplitParagraphs, then ApplyPrefixes unless DT_NOPREFIX, then BreakWords for multi-line
 * DT_WORDBREAK, then shortens and places each line; DrawTextW paints that layout, and DrawTextAW
 * first maps characters through the code page when the version record is not the Unicode family.
 * OsVersionInfo is one record for the process, zeroed until something fills it.
 */
#include "platform/draw/drawkit.h"

#include "platform/base/cp1252.h"
#include "platform/base/vbtext.h"
#include "platform/codes/olecolor.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>

namespace vlt::draw {

namespace {

const QString kEllipsis = QStringLiteral("...");

// Only space and tab count as blanks for word breaks.
bool IsBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// A paragraph after prefix handling: its text and the underlined index (-1 for none).
struct Paragraph
{
    QString text;
    int underline = -1;
};

// Splits at CR LF, CR and LF; a single line shows them as blanks instead.
QList<Paragraph> SplitParagraphs(const QString &text, bool singleLine)
{
    // With singleLine each CR and each LF becomes one blank, so "a\r\nb" gives "a  b"; otherwise
    // it gives "a" and "b". A trailing break leaves an empty last paragraph, and empty text gives
    // one empty paragraph.
    QList<Paragraph> out;
    Paragraph cur;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (singleLine) {
                cur.text += QLatin1Char(' ');
                continue;
            }
            out.append(cur);
            cur = Paragraph();
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            continue;
        }
        cur.text += c;
    }
    out.append(cur);
    return out;
}

// "&&" becomes "&"; a single "&" disappears and marks the next character.
// Only the last marked character of the whole text is underlined.
void ApplyPrefixes(QList<Paragraph> &paragraphs)
{
    // Each later mark overwrites these, so only the last one of the whole text survives.
    int lastPara = -1;
    int lastIndex = -1;
    for (int p = 0; p < paragraphs.size(); ++p) {
        const QString &src = paragraphs[p].text;
        QString out;
        out.reserve(src.size());
        for (qsizetype i = 0; i < src.size(); ++i) {
            if (src.at(i) != QLatin1Char('&')) {
                out += src.at(i);
                continue;
            }
            if (i + 1 < src.size() && src.at(i + 1) == QLatin1Char('&')) {
                out += QLatin1Char('&');
                ++i;
                continue;
            }
            // A lone "&" at a paragraph's end is dropped without marking. The mark is the index
            // the next character gets in the output: "&File &Edit" becomes "File Edit" with 5, the
            // "E", underlined.
            if (i + 1 < src.size()) {
                lastPara = p;
                lastIndex = int(out.size());
            }
        }
        paragraphs[p].text = out;
    }
    if (lastPara >= 0)
        paragraphs[lastPara].underline = lastIndex;
}

// Breaks a paragraph at blanks so that each line fits the width where it can;
// the blanks at a break are dropped, a word too wide keeps a line of its own.
QList<Paragraph> BreakWords(const QFontMetrics &fm, const Paragraph &para, int width)
{
    QList<Paragraph> lines;
    const QString &t = para.text;
    const int n = int(t.size());
    int start = 0;
    do {
        int end = n;
        // The whole rest fits: it becomes one line.
        if (fm.horizontalAdvance(t.mid(start)) > width) {
            // Candidate ends: where a run of blanks begins after a word.
            int best = -1;
            // Candidates are blanks that follow a non-blank. The last one that fits is kept; the
            // first that doesn't ends the search, and is used itself when none fit, so a too-wide
            // word takes a line alone. With no candidate the whole rest stays one line.
            for (int i = start + 1; i < n; ++i) {
                if (!IsBlank(t.at(i)) || IsBlank(t.at(i - 1)))
                    continue;
                if (fm.horizontalAdvance(t.mid(start, i - start)) <= width)
                    best = i;
                else {
                    if (best < 0)
                        best = i;
                    break;
                }
            }
            if (best > 0)
                end = best;
        }
        Paragraph line;
        line.text = t.mid(start, end - start);
        // The underline is rebased into the line that holds it; one that falls on blanks dropped
        // at a break is lost.
        if (para.underline >= start && para.underline < end)
            line.underline = para.underline - start;
        lines.append(line);
        start = end;
        // The do-while makes even an empty paragraph yield one empty line.
        while (start < n && IsBlank(t.at(start)))
            ++start;
    } while (start < n);
    return lines;
}

// Cuts characters off the end until the text and "..." fit.
void EndEllipsis(const QFontMetrics &fm, Paragraph &line, int width)
{
    int k = int(line.text.size());
    // k can reach 0, leaving only "..." even where that alone is wider than the width.
    while (k > 0 && fm.horizontalAdvance(line.text.left(k) + kEllipsis) > width)
        --k;
    line.text = line.text.left(k) + kEllipsis;
    if (line.underline >= k)
        line.underline = -1;
}

// Keeps the part from the last backslash on and cuts the part before it from
// its end, with "..." between; without a backslash it cuts the end.
void PathEllipsis(const QFontMetrics &fm, Paragraph &line, int width)
{
    const int slash = int(line.text.lastIndexOf(QLatin1Char('\\')));
    if (slash < 0) {
        EndEllipsis(fm, line, width);
        return;
    }
    const QString tail = line.text.mid(slash);
    // The tail from the backslash is always kept whole, even where it alone is too wide.
    int k = slash;
    while (k > 0 && fm.horizontalAdvance(line.text.left(k) + kEllipsis + tail) > width)
        --k;
    const int u = line.underline;
    // An underline before the cut stays, one in the tail shifts to after "...", one in the cut
    // part is lost. For "C:\dir\file" cut to "C:\...\file" (slash 6, k 3), index 8 maps to 8 - 6 +
    // 3 + 3 = 8, the "i" again.
    line.underline = u < 0 ? -1 : u < k ? u : u >= slash ? u - slash + k + int(kEllipsis.size()) : -1;
    line.text = line.text.left(k) + kEllipsis + tail;
}

} // namespace

OsVersion &OsVersionInfo()
{
    // A function-local static: created zeroed at the first call and shared by every caller after.
    static OsVersion info;
    return info;
}

// Fixed values; nothing is queried from the system.
OsVersion CurrentOsVersion()
{
    OsVersion v;
    v.majorVersion = 5;
    v.minorVersion = 1;
    v.buildNumber = 2600;
    v.platformId = 2;
    return v;
}

QRgb ColorOrBlack(std::uint32_t oleColor)
{
    // An untranslatable colour comes back as 0, whose channels are black.
    const QRgb c = OleColorToRGB(oleColor);
    // Rebuilding through qRgb makes the result opaque whatever alpha the translated value carried.
    return qRgb(qRed(c), qGreen(c), qBlue(c));
}

void GradientFillRect(QPainter &dc, const Rect &rect, std::uint32_t topLeft, std::uint32_t topRight,
                      std::uint32_t bottomLeft, std::uint32_t bottomRight)
{
    const int w = rect.width();
    const int h = rect.height();
    if (w <= 0 || h <= 0)
        return;
    // Stored in the order TL, TR, BR, BL to match the weights below, unlike the parameters' order.
    const QRgb c[4] = {ColorOrBlack(topLeft), ColorOrBlack(topRight), ColorOrBlack(bottomRight),
                       ColorOrBlack(bottomLeft)};
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        // Normalised so the last row and column reach exactly 1; a one-pixel side stays at 0.
        const double v = h > 1 ? double(y) / (h - 1) : 0.0;
        auto *row = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const double u = w > 1 ? double(x) / (w - 1) : 0.0;
            // Weights of top left, top right, bottom right, bottom left.
            double k[4];
            // On or above the diagonal the pixel lies in the TL-TR-BR triangle; the weights sum to
            // 1. At the centre, u = v = 0.5, the weights are 0.5, 0, 0.5, 0: the mean of top left
            // and bottom right.
            if (u >= v) {
                k[0] = 1.0 - u; k[1] = u - v; k[2] = v; k[3] = 0.0;
            } else {
                k[0] = 1.0 - v; k[1] = 0.0; k[2] = u; k[3] = v - u;
            }
            double r = 0, g = 0, b = 0;
            for (int i = 0; i < 4; ++i) {
                r += k[i] * qRed(c[i]);
                g += k[i] * qGreen(c[i]);
                b += k[i] * qBlue(c[i]);
            }
            row[x] = qRgb(qRound(r), qRound(g), qRound(b));
        }
    }
    // Drawn at the rectangle's top left with exactly its size.
    dc.drawImage(rect.left, rect.top, img);
}

std::uint32_t RgbToOle(QRgb rgb)
{
    // Red goes to the low byte, blue to the third.
    return std::uint32_t(qRed(rgb)) | std::uint32_t(qGreen(rgb)) << 8 | std::uint32_t(qBlue(rgb)) << 16;
}

std::uint32_t BlendColors(std::uint32_t c1, std::uint32_t c2, int a)
{
    a = std::clamp(a, 0, 255);
    const QRgb x = ColorOrBlack(c1);
    const QRgb y = ColorOrBlack(c2);
    auto mix = [a](int ch1, int ch2) {
        // a weights c1 and 255 - a weights c2: a = 128 with c1's channel 0 and c2's 255 gives 127.
        return int(RoundHalfEven((255 - a) * double(ch2) / 255.0 + double(ch1) * a / 255.0));
    };
    return RgbToOle(qRgb(mix(qRed(x), qRed(y)), mix(qGreen(x), qGreen(y)), mix(qBlue(x), qBlue(y))));
}

TextLayout LayoutText(const QFontMetrics &fm, const QString &text, const Rect &rect, quint32 format)
{
    TextLayout out;
    out.lineHeight = fm.height();
    out.calcRect = rect;
    // Empty text gives no lines, height 0 and a calcRect shrunk to the rectangle's top-left point.
    if (text.isEmpty()) {
        out.calcRect.right = rect.left;
        out.calcRect.bottom = rect.top;
        return out;
    }
    const bool single = format & DT_SINGLELINE;
    const int width = rect.width();

    QList<Paragraph> paragraphs = SplitParagraphs(text, single);
    if (!(format & DT_NOPREFIX))
        ApplyPrefixes(paragraphs);

    QList<Paragraph> lines;
    for (const Paragraph &p : paragraphs) {
        if ((format & DT_WORDBREAK) && !single)
            lines += BreakWords(fm, p, width);
        else
            lines.append(p);
    }

    const int lh = out.lineHeight;
    int y = rect.top;
    // Vertical placement applies only to a single line; a line taller than the rectangle starts
    // above its top when centred.
    if (single && (format & DT_VCENTER))
        y = rect.top + (rect.height() - lh) / 2;
    else if (single && (format & DT_BOTTOM))
        y = rect.bottom - lh;

    int maxWidth = 0;
    for (Paragraph &p : lines) {
        // Only a line too wide is shortened; path ellipsis wins, word ellipsis is handled as end
        // ellipsis, and without any ellipsis flag the line stays too wide.
        if (fm.horizontalAdvance(p.text) > width) {
            if (format & DT_PATH_ELLIPSIS)
                PathEllipsis(fm, p, width);
            else if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS))
                EndEllipsis(fm, p, width);
        }
        TextLine line;
        line.text = p.text;
        line.underline = p.underline;
        // Measured after the ellipsis, so placement and calcRect use the shown text.
        line.width = fm.horizontalAdvance(p.text);
        line.y = y;
        if (format & DT_CENTER)
            line.x = rect.left + (width - line.width) / 2;
        else if (format & DT_RIGHT)
            line.x = rect.right - line.width;
        else
            line.x = rect.left;
        maxWidth = std::max(maxWidth, line.width);
        out.lines.append(line);
        y += lh;
    }
    // The height includes the vertical offset, so one DT_BOTTOM line gives the rectangle's height.
    out.height = y - rect.top;
    out.calcRect.right = rect.left + maxWidth;
    out.calcRect.bottom = y;
    return out;
}

int DrawTextW(QPainter &dc, const QString &text, Rect &rect, quint32 format)
{
    const QFontMetrics fm(dc.font(), dc.device());
    const TextLayout layout = LayoutText(fm, text, rect, format);
    // Returns before any drawing, with the rectangle set to calcRect.
    if (format & DT_CALCRECT) {
        rect = layout.calcRect;
        return layout.height;
    }
    if (layout.lines.isEmpty())
        return layout.height;

    dc.save();
    // Intersects any clip already set; save and restore return the painter to its earlier state.
    if (!(format & DT_NOCLIP))
        dc.setClipRect(QRect(rect.left, rect.top, rect.width(), rect.height()), Qt::IntersectClip);
    const bool opaque = dc.backgroundMode() == Qt::OpaqueMode;
    const QBrush background = dc.background();
    // The painter's own background is turned off; where it was opaque each line gets a box of its
    // measured width and the line height instead.
    dc.setBackgroundMode(Qt::TransparentMode);
    const QColor ink = dc.pen().color();
    for (const TextLine &line : layout.lines) {
        // Lines only move down, so the first one at or below the bottom ends the drawing when
        // clipping.
        if (line.y >= rect.bottom && !(format & DT_NOCLIP))
            break;
        if (opaque)
            dc.fillRect(QRect(line.x, line.y, line.width, layout.lineHeight), background);
        dc.drawText(QPoint(line.x, line.y + fm.ascent()), line.text);
        if (line.underline >= 0) {
            const int ux = line.x + fm.horizontalAdvance(line.text.left(line.underline));
            const int uw = fm.horizontalAdvance(line.text.at(line.underline));
            // The underline sits under the baseline but never below the line's last pixel row, at
            // least one pixel thick.
            const int uy = std::min(line.y + fm.ascent() + fm.underlinePos(), line.y + layout.lineHeight - 1);
            dc.fillRect(QRect(ux, uy, uw, std::max(1, fm.lineWidth())), ink);
        }
    }
    dc.restore();
    return layout.height;
}

void DrawTextAW(QPainter &dc, const QString &text, Rect &rect, quint32 format)
{
    if (text.isEmpty())
        return;
    if (OsVersionInfo().platformId == 2) {
        DrawTextW(dc, text, rect, format);
        return;
    }
    // The ANSI call sees the text in the code page, so what it lacks shows as "?".
    QString ansi = text;
    for (QChar &c : ansi) {
        // Each character is encoded alone; one that comes back as "?" is replaced, while a real
        // "?" is left as it is.
        if (c != QLatin1Char('?') && EncodeAnsi(QString(c)) == "?")
            c = QLatin1Char('?');
    }
    DrawTextW(dc, ansi, rect, format);
}

void LogDebugText(const QString &message)
{
    // The message is discarded.
    Q_UNUSED(message);
}

} // namespace vlt::draw
