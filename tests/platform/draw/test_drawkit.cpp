// The drawing kit: colour blends, four-corner gradients and DrawText's layout rules.
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QtTest>

#include "platform/draw/drawkit.h"

using namespace vlt::draw;
// Registers Rect with Qt's meta-type system, which QTest::addColumn<Rect> and QFETCH(Rect, …) need
// for the data-driven cases below.
Q_DECLARE_METATYPE(Rect)

namespace {

// Packs red into the low byte, then green, then blue: the reverse of the 0xRRGGBB order that
// QImage pixels and the expected columns use. For example, Ole(10, 20, 30) is 0x1E140A and is
// expected back as 0x0A141E.
constexpr std::uint32_t Ole(int r, int g, int b) { return std::uint32_t(r | (g << 8) | (b << 16)); }

// White is the background that Ink treats as undrawn, so the tests draw on it only with colours
// that are not white.
QImage White(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

// The box of every pixel that is not white; empty when nothing was drawn.
QRect Ink(const QImage &img)
{
    // Starts as a null QRect; uniting with a null rect gives the other rect, so the box grows from
    // the first inked pixel. Masking with 0xFFFFFF drops the alpha byte of RGB32 pixels.
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

class TestDrawKit : public QObject
{
    Q_OBJECT

    QFont m_font;

    // Measures against a 1x1 image so the metrics use the same resolution as the QImage targets
    // that Draw and the layout checks paint on.
    QFontMetrics Metrics() const
    {
        QImage probe(1, 1, QImage::Format_RGB32);
        return QFontMetrics(m_font, &probe);
    }
    // The rect is taken by value, so anything DrawTextW writes back into it stays local. The pen
    // is black on white, so Ink finds exactly the glyphs and underlines.
    QImage Draw(const QString &text, Rect rect, quint32 format, int w = 200, int h = 60)
    {
        QImage img = White(w, h);
        QPainter p(&img);
        p.setFont(m_font);
        p.setPen(Qt::black);
        DrawTextW(p, text, rect, format);
        return img;
    }

private slots:
    // Loads DejaVu Sans from a fixed path, and fails the whole case when it is absent; every width
    // and pattern below assumes this face at 13 pixels without hinting.
    void initTestCase()
    {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
        QVERIFY2(id >= 0, "DejaVu Sans is not installed");
        m_font = QFont(QFontDatabase::applicationFontFamilies(id).value(0));
        m_font.setPixelSize(13);
        m_font.setHintingPreference(QFont::PreferNoHinting);
    }

    // The rows fit (c1*a + c2*(255-a))/255 rounded to nearest. For "lower band bottom right",
    // 192*220/255 = 165.6, and the expected 0xA6 = 166 shows rounding, not truncation. For "red
    // over blue", 255*128/255 = 128 = 0x80 and 255*127/255 = 127 = 0x7F.
    void blendColors_data()
    {
        QTest::addColumn<uint>("c1");
        QTest::addColumn<uint>("c2");
        QTest::addColumn<int>("a");
        QTest::addColumn<uint>("expected");   // 0xRRGGBB
        QTest::newRow("weight 255 gives c1") << uint(Ole(10, 20, 30)) << uint(Ole(200, 100, 50)) << 255 << 0x0A141Eu;
        QTest::newRow("weight 0 gives c2") << uint(Ole(10, 20, 30)) << uint(Ole(200, 100, 50)) << 0 << 0xC86432u;
        QTest::newRow("red over blue at 128") << uint(Ole(255, 0, 0)) << uint(Ole(0, 0, 255)) << 128 << 0x80007Fu;
        // The glass bands of the Normal colours (244 over 192 grey).
        QTest::newRow("upper band top left") << uint(Ole(244, 244, 244)) << 0xFFFFFFu << 84 << 0xFBFBFBu;
        QTest::newRow("upper band top right") << uint(Ole(244, 244, 244)) << 0xFFFFFFu << 114 << 0xFAFAFAu;
        QTest::newRow("upper band bottom left") << uint(Ole(244, 244, 244)) << uint(Ole(192, 192, 192)) << 195 << 0xE8E8E8u;
        QTest::newRow("lower band bottom right") << uint(Ole(192, 192, 192)) << 0u << 220 << 0xA6A6A6u;
        // The Over colours (196,196,255 over 95,131,207).
        QTest::newRow("over upper top left") << uint(Ole(196, 196, 255)) << 0xFFFFFFu << 84 << 0xECECFFu;
        QTest::newRow("over upper bottom right") << uint(Ole(196, 196, 255)) << uint(Ole(95, 131, 207)) << 185 << 0xA8B2F2u;
        QTest::newRow("over lower bottom right") << uint(Ole(95, 131, 207)) << 0u << 220 << 0x5271B3u;
        QTest::newRow("over side strip end") << uint(Ole(196, 196, 255)) << uint(Ole(95, 131, 207)) << 45 << 0x718ED7u;
        // A weight of 300 acts as 255 and gives c1 exactly; -4 acts as 0 and gives c2.
        QTest::newRow("weight above range clamps") << uint(Ole(1, 2, 3)) << uint(Ole(9, 9, 9)) << 300 << 0x010203u;
        QTest::newRow("weight below range clamps") << uint(Ole(1, 2, 3)) << uint(Ole(9, 9, 9)) << -4 << 0x090909u;
    }
    void blendColors()
    {
        QFETCH(uint, c1);
        QFETCH(uint, c2);
        QFETCH(int, a);
        QFETCH(uint, expected);
        // The inputs and the result are in Ole byte order. ColorOrBlack's value is compared with
        // the 0xRRGGBB column.
        const std::uint32_t got = BlendColors(c1, c2, a);
        QCOMPARE(got & 0xFF000000u, 0u);   // a plain RGB value, usable as an OLE colour again
        QCOMPARE(uint(ColorOrBlack(got) & 0xFFFFFF), expected);
    }

    // Rect is left, top, right, bottom, with right and bottom exclusive. "wide" covers columns
    // 5..44 and rows 3..22; the one-row case makes the top and bottom corners share a row.
    void gradientCorners_data()
    {
        QTest::addColumn<Rect>("rect");
        QTest::newRow("wide") << Rect{5, 3, 45, 23};
        QTest::newRow("one pixel high") << Rect{0, 0, 30, 1};
        QTest::newRow("two by two") << Rect{10, 10, 12, 12};
    }
    void gradientCorners()
    {
        QFETCH(Rect, rect);
        QImage img = White(60, 30);
        {
            QPainter p(&img);
            // The corner order is top left, top right, bottom left, bottom right, as the checks
            // below read back.
            GradientFillRect(p, rect, Ole(255, 0, 0), Ole(0, 255, 0), Ole(0, 0, 255), Ole(10, 20, 30));
        }
        // These are the last pixels inside the rectangle, one less than the exclusive right and
        // bottom.
        const int r = rect.right - 1, b = rect.bottom - 1;
        // With one row, the left pixel shows the top-left colour and the bottom corners are not
        // seen.
        if (rect.height() > 1) {
            QCOMPARE(img.pixel(rect.left, b) & 0xFFFFFF, 0x0000FFu);
            QCOMPARE(img.pixel(r, b) & 0xFFFFFF, 0x0A141Eu);
        } else {
            QCOMPARE(img.pixel(rect.left, rect.top) & 0xFFFFFF, 0xFF0000u);
        }
        QCOMPARE(img.pixel(r, rect.top) & 0xFFFFFF, 0x00FF00u);
        if (rect.height() > 1)
            QCOMPARE(img.pixel(rect.left, rect.top) & 0xFFFFFF, 0xFF0000u);
        // Nothing outside the rectangle.
        QCOMPARE(Ink(img), QRect(rect.left, rect.top, rect.width(), rect.height()));
    }

    // The rectangle is split along its top-left to bottom-right diagonal, and each half blends
    // three corners.
    void gradientTriangles()
    {
        // On the diagonal from top left to bottom right only those two corners count.
        QImage img = White(11, 11);
        {
            QPainter p(&img);
            GradientFillRect(p, Rect{0, 0, 11, 11}, Ole(200, 0, 0), Ole(0, 200, 0), Ole(0, 0, 200), Ole(0, 0, 0));
        }
        // (5,5) is halfway between top left (200,0,0) and bottom right (0,0,0), so red is 100 =
        // 0x64.
        QCOMPARE(img.pixel(5, 5) & 0xFFFFFF, 0x640000u);
        // Above the diagonal the bottom left corner has no weight, below it the top right none.
        QCOMPARE(qBlue(img.pixel(8, 2)), 0);
        QCOMPARE(qGreen(img.pixel(2, 8)), 0);
        // A vertical gradient is the same in every column.
        QImage v = White(7, 5);
        {
            QPainter p(&v);
            GradientFillRect(p, Rect{0, 0, 7, 5}, Ole(0, 0, 0), Ole(0, 0, 0), Ole(200, 200, 200), Ole(200, 200, 200));
        }
        for (int y = 0; y < 5; ++y)
            for (int x = 1; x < 7; ++x)
                QCOMPARE(v.pixel(x, y), v.pixel(0, y));
        // Rows 0..4 run from black to 200 grey, so row 2 is halfway at 100.
        QCOMPARE(qRed(v.pixel(3, 2)), 100);
    }

    void gradientOneColour()
    {
        QImage img = White(20, 20);
        {
            QPainter p(&img);
            const std::uint32_t c = Ole(12, 34, 56);
            GradientFillRect(p, Rect{2, 2, 18, 18}, c, c, c, c);
            // Zero width (left and right both 5). Its all-black corners would show in the check
            // below if anything were drawn.
            GradientFillRect(p, Rect{5, 5, 5, 9}, 0, 0, 0, 0);   // empty: draws nothing
        }
        // Ole(12, 34, 56) reads back as 0x0C2238.
        for (int y = 2; y < 18; ++y)
            for (int x = 2; x < 18; ++x)
                QCOMPARE(img.pixel(x, y) & 0xFFFFFF, 0x0C2238u);
    }

    // One case per flag set the controls use; each line is checked against a
    // pattern and the layout rules (fits, maximal ellipsis, alignment).
    void layout_data()
    {
        QTest::addColumn<uint>("format");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Rect>("rect");
        QTest::addColumn<QStringList>("patterns");
        // The index is into the displayed first line, after "&" markers are removed.
        QTest::addColumn<int>("underline");   // index in the first line, -1 none

        const Rect caption{4, 4, 96, 60};
        const QString words = QStringLiteral("Open the reservation file");
        const QStringList wrapped = {"^Open the$", "^reservation$", "^file$"};
        // Bits 1 and 2 are centre and right; 4 and 8 are vertical centre and bottom, which
        // layout() expects to change nothing without the single-line flag. Each is combined with
        // the word-break bit 0x10 and must wrap the same three lines.
        for (uint align : {0u, 1u, 2u, 4u, 5u, 6u, 8u, 9u, 10u})
            QTest::newRow(qPrintable(QStringLiteral("caption 0x%1").arg(align | 0x10, 0, 16)))
                << (align | 0x10) << words << caption << wrapped << -1;
        // A single "&" marks the next character (index 0), and "&&" shows one "&".
        QTest::newRow("caption access key") << 0x11u << QStringLiteral("&Open && close") << caption
                                            << QStringList{"^Open & close$"} << 0;
        // Both letters are marked and the later one is kept: "a b" has b at index 2.
        QTest::newRow("caption last key wins") << 0x10u << QStringLiteral("&a &b") << caption
                                               << QStringList{"^a b$"} << 2;
        // CR LF, a lone LF and a lone CR each end a line.
        QTest::newRow("caption CR LF") << 0x10u << QStringLiteral("one\r\ntwo\nthree\rfour") << caption
                                       << QStringList{"^one$", "^two$", "^three$", "^four$"} << -1;
        // A word wider than the 40-pixel rectangle is kept whole on its own line instead of being
        // split.
        QTest::newRow("caption long word stays whole") << 0x10u << QStringLiteral("Reservationsverwaltung ok")
                                                        << Rect{0, 0, 40, 60}
                                                        << QStringList{"^Reservationsverwaltung$", "^ok$"} << -1;
        // Without the word-break bit, lines end only at line breaks. The no-prefix bit keeps "&"
        // literal, and the long first line is cut to fit with "...".
        QTest::newRow("0x40800 lines with word ellipsis") << 0x40800u
            << QStringLiteral("Kunde & Partner mit langem Namen\r\nzweite")
            << Rect{0, 0, 140, 40} << QStringList{"^Kunde & Partner.*\\.\\.\\.$", "^zweite$"} << -1;
        QTest::newRow("0x40800 no word break") << 0x40800u << QStringLiteral("a b c") << Rect{0, 0, 200, 40}
                                               << QStringList{"^a b c$"} << -1;
        QTest::newRow("0x8822 right end ellipsis") << 0x8822u << QStringLiteral("1234567890123456789")
                                                   << Rect{10, 0, 70, 20} << QStringList{"^1234.*\\.\\.\\.$"} << -1;
        // In single-line mode, each of CR and LF becomes one space, hence two spaces.
        QTest::newRow("0x8822 CR LF stays on one line") << 0x8822u << QStringLiteral("a\r\nb")
                                                        << Rect{10, 0, 70, 20} << QStringList{"^a  b$"} << -1;
        QTest::newRow("0x40821 centre word ellipsis") << 0x40821u << QStringLiteral("Mittelspalte mit Text")
                                                      << Rect{0, 0, 80, 20} << QStringList{"^Mittel.*\\.\\.\\.$"} << -1;
        QTest::newRow("0x40821 fits untouched") << 0x40821u << QStringLiteral("Mitte") << Rect{0, 0, 80, 20}
                                                << QStringList{"^Mitte$"} << -1;
        // The path ellipsis keeps the start and the last backslash segment, with "..." put just
        // before that segment.
        QTest::newRow("0x4820 path ellipsis") << 0x4820u << QStringLiteral("C:\\Programme\\Vorlanta\\Data\\data.mdb")
                                              << Rect{0, 0, 130, 20} << QStringList{"^C:\\\\.*\\.\\.\\.\\\\data\\.mdb$"} << -1;
        QTest::newRow("0x4820 no backslash cuts the end") << 0x4820u << QStringLiteral("kein Pfad hier drin")
                                                          << Rect{0, 0, 60, 20} << QStringList{"^kein.*\\.\\.\\.$"} << -1;
        QTest::newRow("0x40825 vertical centre") << 0x40825u << QStringLiteral("42 %") << Rect{3, 2, 103, 30}
                                                 << QStringList{"^42 %$"} << -1;
        QTest::newRow("0x40820|4 header left") << 0x40824u << QStringLiteral("Spaltenkopf mit Text")
                                               << Rect{0, 0, 70, 21} << QStringList{"^Spalten.*\\.\\.\\.$"} << -1;
        // Without an ellipsis bit, the text stays whole even though it is wider than the
        // rectangle, and layout() skips the fit checks.
        QTest::newRow("0x822 no ellipsis") << 0x822u << QStringLiteral("Spaltenkopf mit Text") << Rect{0, 0, 70, 21}
                                           << QStringList{"^Spaltenkopf mit Text$"} << -1;
    }
    // Checks LayoutText line by line against the patterns and the placement rules, then checks
    // that DT_CALCRECT reports the same box.
    void layout()
    {
        QFETCH(uint, format);
        QFETCH(QString, text);
        QFETCH(Rect, rect);
        QFETCH(QStringList, patterns);
        QFETCH(int, underline);
        const QFontMetrics fm = Metrics();
        const TextLayout l = LayoutText(fm, text, rect, format);
        const int lh = fm.height();
        QCOMPARE(l.lineHeight, lh);
        QCOMPARE(l.lines.size(), patterns.size());
        const bool single = format & DT_SINGLELINE;
        const bool ellipsis = format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS);
        for (int i = 0; i < l.lines.size(); ++i) {
            const TextLine &line = l.lines[i];
            QVERIFY2(QRegularExpression(patterns[i]).match(line.text).hasMatch(), qPrintable(line.text));
            // A line's width must be its measured advance, which the alignment checks below rely
            // on.
            QCOMPARE(line.width, fm.horizontalAdvance(line.text));
            if (ellipsis) {
                QVERIFY(line.width <= rect.width());
                // The path ellipsis is left out because its kept text is not a prefix of the
                // source.
                if (line.text.endsWith(QLatin1String("...")) && (format & DT_PATH_ELLIPSIS) == 0) {
                    // Maximal: one more character of the source would not fit.
                    const QString kept = line.text.chopped(3);
                    const int k = int(kept.size());
                    QVERIFY(text.startsWith(kept));
                    // For example, if "Mittel..." is kept, then "Mittels..." must be wider than
                    // the rectangle.
                    QVERIFY(fm.horizontalAdvance(text.left(k + 1) + QLatin1String("...")) > rect.width());
                }
            }
            // Horizontal place by the alignment bits.
            if (format & DT_CENTER)
                QVERIFY(qAbs((line.x - rect.left) - (rect.right - line.x - line.width)) <= 1);
            else if (format & DT_RIGHT)
                QCOMPARE(line.x + line.width, rect.right);
            else
                QCOMPARE(line.x, rect.left);
            // Vertical place: stacked from the top, unless a single line is centred or at the bottom.
            int y = rect.top + i * lh;
            // Only a single line moves vertically: centred at top + (height - lh)/2, e.g. 2 + (28
            // - lh)/2 for the 0x40825 row, or placed ending at bottom.
            if (single && (format & DT_VCENTER))
                y = rect.top + (rect.height() - lh) / 2;
            else if (single && (format & DT_BOTTOM))
                y = rect.bottom - lh;
            QCOMPARE(line.y, y);
        }
        QCOMPARE(l.lines.value(0).underline, underline);
        // The height runs from the rectangle's top to the bottom of the last line.
        QCOMPARE(l.height, l.lines.last().y + lh - rect.top);

        // The measuring call leaves the same lines' box.
        QImage img(1, 1, QImage::Format_RGB32);
        QPainter p(&img);
        p.setFont(m_font);
        Rect calc = rect;
        // With DT_CALCRECT, the call returns that height and moves right and bottom to fit the
        // lines, keeping left and top.
        const int h = DrawTextW(p, text, calc, format | DT_CALCRECT);
        QCOMPARE(h, l.height);
        QCOMPARE(calc.left, rect.left);
        QCOMPARE(calc.top, rect.top);
        QCOMPARE(calc.bottom, rect.top + h);
        int widest = 0;
        for (const TextLine &line : l.lines)
            widest = qMax(widest, line.width);
        QCOMPARE(calc.right, rect.left + widest);
    }

    void drawClipsToRectangle_data()
    {
        QTest::addColumn<uint>("format");
        QTest::addColumn<bool>("inside");
        // 0x100 is the no-clip bit. The two lines of W are too wide and too tall for 40x12, so ink
        // leaves the rectangle only when it is set.
        QTest::newRow("clipped") << 0x0u << true;
        QTest::newRow("clipped single line") << 0x20u << true;
        QTest::newRow("no clip") << 0x100u << false;
    }
    void drawClipsToRectangle()
    {
        QFETCH(uint, format);
        QFETCH(bool, inside);
        const Rect r{20, 10, 60, 22};
        const QRect box = Ink(Draw(QStringLiteral("WWWWWWWWWWWW\nWWWW"), r, format));
        QVERIFY(!box.isEmpty());
        QCOMPARE(QRect(r.left, r.top, r.width(), r.height()).contains(box), inside);
    }

    // The marked "&x" must differ from plain "xo" only by an underline below the baseline area of
    // the first letter, while DT_NOPREFIX draws the "&" itself.
    void drawUnderlinesAccessKey()
    {
        const Rect r{0, 0, 100, 30};
        const QImage plain = Draw(QStringLiteral("xo"), r, 0);
        const QImage keyed = Draw(QStringLiteral("&xo"), r, 0);
        const QImage shown = Draw(QStringLiteral("&xo"), r, DT_NOPREFIX);
        QVERIFY(plain != keyed);
        // The line sits below the first letter only.
        const QFontMetrics fm = Metrics();
        const QRect diff = [&] {
            QRect d;
            for (int y = 0; y < plain.height(); ++y)
                for (int x = 0; x < plain.width(); ++x)
                    if (plain.pixel(x, y) != keyed.pixel(x, y))
                        d |= QRect(x, y, 1, 1);
            return d;
        }();
        // Every changed pixel lies below the ascent, so the glyphs themselves are unchanged.
        QVERIFY(diff.top() > fm.ascent() - 1);
        QVERIFY(diff.right() < fm.horizontalAdvance(QLatin1Char('x')));
        QVERIFY(Ink(shown).width() > Ink(plain).width());   // the "&" is drawn
    }

    void calcRectDrawsNothing()
    {
        Rect r{0, 0, 100, 30};
        const QImage img = Draw(QStringLiteral("Text"), r, DT_CALCRECT);
        QVERIFY(Ink(img).isEmpty());
    }

    // With an opaque background mode, the fill covers the drawn text's extent: (0,0) turns red,
    // while (99,0), past "ab", stays white.
    void opaqueBackground()
    {
        QImage img = White(100, 30);
        {
            QPainter p(&img);
            p.setFont(m_font);
            p.setBackgroundMode(Qt::OpaqueMode);
            p.setBackground(QColor(255, 0, 0));
            Rect r{0, 0, 100, 30};
            DrawTextW(p, QStringLiteral("ab"), r, 0);
        }
        QCOMPARE(img.pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
        QCOMPARE(img.pixel(99, 0) & 0xFFFFFF, 0xFFFFFFu);   // only behind the text
    }

    void drawTextAWByPlatform()
    {
        const Rect r{0, 0, 100, 30};
        auto draw = [&](const QString &t) {
            QImage img = White(100, 30);
            QPainter p(&img);
            p.setFont(m_font);
            Rect rr = r;
            DrawTextAW(p, t, rr, 0);
            return img;
        };
        // With a default OsVersion, DrawTextAW converts through Windows-1252: Greek omega has no
        // code there and becomes "?", while the euro sign does and draws as the wide call does.
        OsVersionInfo() = OsVersion();
        // The ANSI call: what Windows-1252 lacks shows as "?", what it has stays.
        QCOMPARE(draw(QStringLiteral("a\u03A9")), draw(QStringLiteral("a?")));
        QCOMPARE(draw(QStringLiteral("\u20AC")), Draw(QStringLiteral("\u20AC"), r, 0, 100, 30));
        // Platform id 2 is the Win32 NT family, where the text is drawn unconverted, so omega no
        // longer matches "?".
        OsVersionInfo() = CurrentOsVersion();
        QCOMPARE(OsVersionInfo().platformId, 2);
        QVERIFY(draw(QStringLiteral("a\u03A9")) != draw(QStringLiteral("a?")));
        // An empty string draws nothing.
        QVERIFY(Ink(draw(QString())).isEmpty());
        LogDebugText(QStringLiteral("discarded"));
    }
};

QTEST_MAIN(TestDrawKit)
#include "test_drawkit.moc"
