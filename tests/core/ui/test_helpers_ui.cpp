// The look of the run-time selection buttons.
#include <QtTest>

#include "core/ui/helpers_ui.h"
#include "platform/base/vbtext.h"
#include "platform/forms/fonts.h"
#include "platform/forms/pushbutton.h"

class TestHelpersUi : public QObject
{
    Q_OBJECT

private slots:
    // Starts from a bold 9-point font and a different hover font. This shows StyleSelectButton
    // gives every state the resting family and boldness at 14 points.
    void styleSelectButton()
    {
        vlt::forms::PushButton button(nullptr, QStringLiteral("Saal A"));
        QFont font(QStringLiteral("DejaVu Sans"), 9);
        font.setBold(true);
        button.SetCaptionFont(font);
        button.SetCaptionFontHover(QFont(QStringLiteral("DejaVu Serif"), 8));

        vlt::StyleSelectButton(&button);

        // The resting font at 14 points (held in pixels), in every state.
        for (const QFont &f : {button.CaptionFont(), button.CaptionFontHover(), button.CaptionFontDown()}) {
            QCOMPARE(f.pixelSize(), vlt::PointsToPixels(14));
            QCOMPARE(f.family(), QStringLiteral("DejaVu Sans"));
            QVERIFY(f.bold());
        }
        // The expected margins are 6 on the left, top and right and 11 at the bottom; the caption
        // text is left as it was.
        QCOMPARE(button.Margins(), QMargins(6, 6, 6, 11));
        QCOMPARE(button.Caption(), QStringLiteral("Saal A"));
    }
};

QTEST_MAIN(TestHelpersUi)
#include "test_helpers_ui.moc"
