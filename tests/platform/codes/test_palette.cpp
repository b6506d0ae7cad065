// Every pair of text and background colour that the forms and controls paint
// keeps a contrast of at least 4.5:1 (normal, hover, selected and disabled
// states alike), measured on the constants the painting uses; the marks of
// the buttons' focus and states stand out from what they are drawn over.
#include "platform/codes/palette.h"

#include <QTest>

using namespace vlt;

class PaletteTest : public QObject
{
    Q_OBJECT

private slots:
    void contrastOfKnownPairs_data()
    {
        QTest::addColumn<QRgb>("a");
        QTest::addColumn<QRgb>("b");
        QTest::addColumn<double>("ratio");
        QTest::newRow("black on white") << qRgb(0, 0, 0) << qRgb(255, 255, 255) << 21.0;
        QTest::newRow("same colour") << qRgb(120, 30, 200) << qRgb(120, 30, 200) << 1.0;
        QTest::newRow("grey 777 on white") << qRgb(0x77, 0x77, 0x77) << qRgb(255, 255, 255) << 4.48;
        QTest::newRow("order does not matter") << qRgb(255, 255, 255) << qRgb(0x77, 0x77, 0x77) << 4.48;
    }

    void contrastOfKnownPairs()
    {
        QFETCH(QRgb, a);
        QFETCH(QRgb, b);
        QFETCH(double, ratio);
        QVERIFY2(qAbs(palette::ContrastRatio(a, b) - ratio) < 0.01, qPrintable(QString::number(palette::ContrastRatio(a, b))));
    }

    void oleColoursAreBgr()
    {
        QCOMPARE(palette::Rgb(0x00A2CADD), qRgb(221, 202, 162));
        QCOMPARE(palette::Css(0x00A2CADD), QStringLiteral("rgb(221, 202, 162)"));
    }

    void everyTextPairIsReadable_data()
    {
        using namespace palette;
        QTest::addColumn<std::uint32_t>("fore");
        QTest::addColumn<std::uint32_t>("back");
        const struct
        {
            const char *where;
            std::uint32_t fore;
            std::uint32_t back;
        } pairs[] = {
            // Lists (editors, reservation list, customer panel, combo drop-downs).
            {"list row, even stripe", kDarkText, kStripeEven},
            {"list row, odd stripe", kDarkText, kStripeOdd},
            {"list row, selected", kDarkText, kListSelected},
            {"list row switched off, even stripe", kDisabledText, kStripeEven},
            {"list row switched off, odd stripe", kDisabledText, kStripeOdd},
            {"list row switched off, selected", kDisabledText, kListSelected},
            {"list header", kDarkText, kListHeaderFrom},
            {"drop-down row under the cursor", kDarkText, kComboButtonOver},
            {"drop-down button", kDarkText, kComboButtonFace},
            // Text boxes and combo boxes.
            {"input text", kLightText, kInputBack},
            {"input selection", kDarkText, kAccent},
            // Forms.
            {"form caption", kAccent, kBackground},
            {"form text", kLightText, kBackground},
            {"secondary text", kMutedText, kBackground},
            {"button caption", kAccent, kButtonFace},
            {"button caption, hover", kWhite, kButtonFace},
            // Availability cards.
            {"card", kDarkText, kCardPanel},
            {"card, selected", kCardTextSelected, kCardPanelSelected},
            // Date picker days at both ends of their faces' gradients.
            {"day", kDarkText, kDayFace},
            {"day, gradient end", kDarkText, kDayFaceEnd},
            {"weekend", kDarkText, kDayWeekend},
            {"weekend, gradient end", kDarkText, kDayWeekendEnd},
            {"day, selected", kDayInkLight, kDaySelected},
            {"day, selected, gradient end", kDayInkLight, kDaySelectedEnd},
            {"other month or closed", kDayInkHidden, kDayHidden},
            {"other month or closed, gradient end", kDayInkHidden, kDayHiddenEnd},
            {"closed day, selected", kDayInkLight, kDayHiddenSelected},
            {"closed day, selected, gradient end", kDayInkLight, kDayHiddenSelectedEnd},
            {"week number", kDayInkWeek, kBackground},
        };
        for (const auto &p : pairs)
            QTest::newRow(p.where) << p.fore << p.back;
    }

    void everyTextPairIsReadable()
    {
        QFETCH(std::uint32_t, fore);
        QFETCH(std::uint32_t, back);
        const double ratio = palette::ContrastRatio(palette::Rgb(fore), palette::Rgb(back));
        QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("contrast %1:1").arg(ratio, 0, 'f', 2)));
    }

    // Focus rings and outlines: the accent where it stands out (the forms
    // and the selected card keep theirs), else a colour that does.
    void markColourStandsOut_data()
    {
        using namespace palette;
        QTest::addColumn<QRgb>("behind");
        QTest::addColumn<QRgb>("mark");
        QTest::newRow("form") << Rgb(kBackground) << Rgb(kAccent);
        QTest::newRow("button face") << Rgb(kButtonFace) << Rgb(kAccent);
        QTest::newRow("card") << Rgb(kCardPanel) << Rgb(kDarkText);
        QTest::newRow("card, selected") << Rgb(kCardPanelSelected) << Rgb(kAccent);
        QTest::newRow("white") << Rgb(kWhite) << Rgb(kDarkText);
        QTest::newRow("black") << qRgb(0, 0, 0) << Rgb(kAccent);
        QTest::newRow("mid grey") << qRgb(0x77, 0x77, 0x77) << Rgb(kWhite);
    }

    void markColourStandsOut()
    {
        QFETCH(QRgb, behind);
        QFETCH(QRgb, mark);
        QCOMPARE(QColor(palette::MarkColour(behind)), QColor(mark));
        QVERIFY(palette::ContrastRatio(palette::MarkColour(behind), behind) >= palette::kLeastMarkContrast);
    }

    // Whatever the colour behind: the hardest are the middle greys.
    void markColourStandsOutOnEveryGrey()
    {
        for (int v = 0; v <= 255; ++v) {
            const QRgb behind = qRgb(v, v, v);
            const double ratio = palette::ContrastRatio(palette::MarkColour(behind), behind);
            QVERIFY2(ratio >= palette::kLeastMarkContrast, qPrintable(QStringLiteral("grey %1: %2:1").arg(v).arg(ratio)));
        }
    }
};

QTEST_MAIN(PaletteTest)
#include "test_palette.moc"
