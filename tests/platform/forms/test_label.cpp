// A label's caption: plain text, and a one-line caption that doesn't fit ends
// in "…" at its end (never cut at both sides, as a centred text would be).
#include "platform/forms/label.h"

#include <QImage>
#include <QTest>

using namespace vlt::forms;

class LabelTest : public QObject
{
    Q_OBJECT

private slots:
    void shownText_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<bool>("elided");
        const QString longName = QStringLiteral("Tisch am Fenster mit Blick auf den See und die Berge");
        QTest::newRow("fits") << QStringLiteral("Tisch 1") << 160 << int(Qt::AlignCenter) << false << false;
        QTest::newRow("too wide, centred") << longName << 160 << int(Qt::AlignCenter) << false << true;
        QTest::newRow("too wide, left") << longName << 160 << int(Qt::AlignLeft) << false << true;
        QTest::newRow("too wide, right") << longName << 160 << int(Qt::AlignRight) << false << true;
        QTest::newRow("word wrap keeps all") << longName << 160 << int(Qt::AlignCenter) << true << false;
        QTest::newRow("empty") << QString() << 160 << int(Qt::AlignCenter) << false << false;
    }

    void shownText()
    {
        QFETCH(QString, caption);
        QFETCH(int, width);
        QFETCH(int, alignment);
        QFETCH(bool, wrap);
        QFETCH(bool, elided);
        Label label(nullptr, caption);
        label.setAlignment(Qt::Alignment(alignment));
        label.setWordWrap(wrap);
        label.resize(width, 20);
        const QString shown = label.ShownText();
        if (!elided) {
            QCOMPARE(shown, caption);
            return;
        }
        // The start of the caption stays, the end gives way to the ellipsis.
        QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
        QVERIFY(caption.startsWith(shown.chopped(1)));
        QVERIFY(label.fontMetrics().horizontalAdvance(shown) <= width);
        QCOMPARE(label.Caption(), caption);
    }

    // The shortened text follows every later change of what it depends on:
    // the room, the font and the caption.
    void shownTextFollowsChanges()
    {
        const QString longName = QStringLiteral("Tisch am Fenster mit Blick auf den See");
        Label label(nullptr, longName);
        label.resize(120, 20);
        const QString narrow = label.ShownText();
        QVERIFY(narrow.endsWith(QChar(0x2026)));
        label.resize(600, 20);
        QCOMPARE(label.ShownText(), longName);
        label.resize(120, 20);
        QCOMPARE(label.ShownText(), narrow);
        QFont small = label.font();
        small.setPointSize(4);
        label.setFont(small);
        QVERIFY2(label.ShownText().size() > narrow.size(), qPrintable(label.ShownText()));
        label.SetCaption(QStringLiteral("Bar"));
        QCOMPARE(label.ShownText(), QStringLiteral("Bar"));
    }

    void paintsTheShortenedText()
    {
        // What is painted is the shortened caption, centred as a caption that
        // fits would be, not the long one cut at both sides.
        const auto render = [](const QString &caption) {
            Label label(nullptr, caption);
            label.setAlignment(Qt::AlignCenter);
            label.resize(120, 20);
            QImage image(label.size(), QImage::Format_ARGB32);
            image.fill(Qt::white);
            label.render(&image);
            return std::make_pair(image, label.ShownText());
        };
        const auto [longImage, shown] = render(QStringLiteral("Tisch am Fenster mit Blick auf den See"));
        const auto [shortImage, same] = render(shown);
        QCOMPARE(same, shown);
        QCOMPARE(longImage, shortImage);
    }
};

QTEST_MAIN(LabelTest)
#include "test_label.moc"
