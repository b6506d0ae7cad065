// The image button's face: the render paths on small pictures with exact
// pixels, the mask and where the mouse goes through it, the animation frame
// by frame, and the pointer nudge of the pressed state.
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include "buttonfixture.h"
#include "buttonhost.h"
#include "qtgif.h"
#include "controls/imagebutton/cursorservice.h"
#include "platform/draw/drawkit.h"

using namespace vlt;
using vlt::test::DirectHost;
using vlt::test::GifPicture;

namespace {

constexpr uint Ole(int r, int g, int b) { return uint(r | (g << 8) | (b << 16)); }

const QRgb kRed = qRgb(255, 0, 0), kGreen = qRgb(0, 255, 0), kBlue = qRgb(0, 0, 255),
           kMagenta = qRgb(255, 0, 255), kGrey = qRgb(100, 100, 100);

QRgb Face()
{
    return draw::ColorOrBlack(0x8000000F) | 0xFF000000u;
}

// The picture's pixels, row by row, as text ("r" red, "g" green, "b" blue,
// "m" magenta, "f" button face, "k" black, else the grey value).
QString Pixels(const QImage &img)
{
    QStringList rows;
    for (int y = 0; y < img.height(); ++y) {
        QString row;
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y) | 0xFF000000u;
            if (c == (kRed | 0xFF000000u)) row += QLatin1Char('r');
            else if (c == (kGreen | 0xFF000000u)) row += QLatin1Char('g');
            else if (c == (kBlue | 0xFF000000u)) row += QLatin1Char('b');
            else if (c == (kMagenta | 0xFF000000u)) row += QLatin1Char('m');
            else if (c == Face()) row += QLatin1Char('f');
            else if (c == 0xFF000000u) row += QLatin1Char('k');
            else if (qRed(c) == qGreen(c) && qGreen(c) == qBlue(c)) row += QString::number(qRed(c)) + QLatin1Char(';');
            else row += QLatin1Char('?');
        }
        rows << row;
    }
    return rows.join(QLatin1Char('/'));
}

// A widget below the button that counts the presses reaching it.
class Beneath : public QWidget
{
public:
    using QWidget::QWidget;
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};

} // namespace

class TestFace : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    void Save(const char *name, const QImage &img) { QVERIFY(img.save(m_dir.filePath(QLatin1String(name)))); }

private slots:
    void initTestCase()
    {
        QImage quad(2, 2, QImage::Format_RGB32);
        quad.setPixel(0, 0, kRed);
        quad.setPixel(1, 0, kMagenta);
        quad.setPixel(0, 1, kGreen);
        quad.setPixel(1, 1, kBlue);
        Save("quad.png", quad);
        QImage nine(3, 3, QImage::Format_RGB32);
        for (int i = 0; i < 9; ++i)
            nine.setPixel(i % 3, i / 3, qRgb(10 + 10 * i, 10 + 10 * i, 10 + 10 * i));
        Save("nine.png", nine);
        Save("grey.png", test::Filled(2, 2, QColor(kGrey)));
        Save("green.png", test::Filled(2, 2, QColor(kGreen)));
        // Three frames on a 4 x 4 canvas: red whole, a green 2 x 2 at (2, 2), blue whole with no delay.
        QVERIFY(test::WriteFile(m_dir.filePath(QStringLiteral("anim.gif")),
                                test::MakeGif(4, 4, {GifPicture{test::Filled(4, 4, Qt::red), 10},
                                                     GifPicture{test::Filled(2, 2, Qt::green), 20, 2, 2},
                                                     GifPicture{test::Filled(4, 4, Qt::blue), 0}})));
        QVERIFY(test::WriteFile(m_dir.filePath(QStringLiteral("bluered.gif")),
                                test::MakeGif(4, 4, {GifPicture{test::Filled(4, 4, Qt::blue), 10},
                                                     GifPicture{test::Filled(4, 4, Qt::red), 10}})));
    }

    // The paths of the face on small pictures: the surface's picture, its
    // mask picture and the face image of the opaque path.
    void paths_data()
    {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("face");     // the surface's picture ("-" none)
        QTest::addColumn<QString>("mask");     // its mask picture ("-" none)
        QTest::newRow("transparent, stretched") << "quad.png" << QSize(4, 4) << "key=magenta"
            << "rrff/rrff/ggbb/ggbb" << "rrff/rrff/ggbb/ggbb";
        QTest::newRow("transparent, key from the corner") << "quad.png" << QSize(2, 2) << "corner"
            << "fm/gb" << "fm/gb";
        // Set before the picture, the corner still gives the key: the key is
        // read from the drawn picture, not only when the property is set.
        QTest::newRow("transparent, key from the corner set first") << "quad.png" << QSize(2, 2) << "cornerfirst"
            << "fm/gb" << "fm/gb";
        QTest::newRow("rotated, key from the rotated corner") << "nine.png" << QSize(3, 3) << "rotate=90 corner"
            << "f40;10;/80;50;20;/90;60;30;" << "f40;10;/80;50;20;/90;60;30;";
        QTest::newRow("smooth, same size") << "quad.png" << QSize(2, 2) << "smooth key=magenta"
            << "rm/gb" << "rf/gb";
        QTest::newRow("smooth, uniform doubled") << "grey.png" << QSize(4, 4) << "smooth"
            << "100;100;100;100;/100;100;100;100;/100;100;100;100;/100;100;100;100;"
            << "100;100;100;100;/100;100;100;100;/100;100;100;100;/100;100;100;100;";
        QTest::newRow("rotated a quarter") << "nine.png" << QSize(3, 3) << "rotate=90"
            << "70;40;10;/80;50;20;/90;60;30;" << "70;40;10;/80;50;20;/90;60;30;";
        QTest::newRow("rotated by 0, smooth") << "grey.png" << QSize(2, 2) << "rotate=0 smooth"
            << "50;25;/100;50;" << "100;100;/100;100;";
        QTest::newRow("rotation out of range") << "grey.png" << QSize(2, 2) << "rotate=361"
            << "ff/ff" << "ff/ff";
        QTest::newRow("opaque") << "quad.png" << QSize(4, 4) << "opaque" << "-" << "-";
    }
    void paths()
    {
        QFETCH(QString, picture);
        QFETCH(QSize, size);
        QFETCH(QString, options);
        QFETCH(QString, face);
        QFETCH(QString, mask);
        DirectHost h(size, m_dir.path());
        kvButton *b = h.button;
        const QStringList opts = options.split(QLatin1Char(' '));
        b->SetAutoRedraw(false);
        if (opts.contains(QStringLiteral("cornerfirst")))
            b->SetTransColorTopLeft(true);
        b->SetPicture(picture);
        if (opts.contains(QStringLiteral("key=magenta")))
            b->SetTransparentColor(Ole(255, 0, 255));
        if (opts.contains(QStringLiteral("corner")))
            b->SetTransColorTopLeft(true);
        b->SetShowSmooth(opts.contains(QStringLiteral("smooth")));
        for (const QString &o : opts) {
            if (o.startsWith(QLatin1String("rotate="))) {
                b->SetUseRotation(true);
                b->SetRotation(o.mid(7).toFloat());
            }
        }
        // The opaque path after a transparent face: the old mask must go.
        b->Refresh();
        if (opts.contains(QStringLiteral("opaque"))) {
            QVERIFY(!b->MaskPicture().isNull());
            b->SetUseTransparency(false);
            b->Refresh();
        }
        QCOMPARE(b->FacePicture().isNull() ? QStringLiteral("-") : Pixels(b->FacePicture()), face);
        QCOMPARE(b->MaskPicture().isNull() ? QStringLiteral("-") : Pixels(b->MaskPicture()), mask);
        QCOMPARE(b->FaceImage()->isHidden(), !opts.contains(QStringLiteral("opaque")));
        if (opts.contains(QStringLiteral("opaque"))) {
            QCOMPARE(b->FaceImage()->geometry(), QRect(QPoint(0, 0), size));
            QCOMPARE(Pixels(b->FaceImage()->grab().toImage()), QStringLiteral("rrmm/rrmm/ggbb/ggbb"));
            QVERIFY(!b->testAttribute(Qt::WA_TransparentForMouseEvents));
            QCOMPARE(b->mask(), QRegion(QRect(QPoint(0, 0), size)));
        }
        // A face of nothing but holes lets the mouse through.
        QCOMPARE(b->testAttribute(Qt::WA_TransparentForMouseEvents), face == QLatin1String("ff/ff"));
    }

    void cornerColourAndRedrawRules()
    {
        DirectHost h(QSize(2, 2), m_dir.path());
        kvButton *b = h.button;
        // Without AutoRedraw an assignment draws nothing at run time; Refresh does.
        b->SetAutoRedraw(false);
        b->SetPicture(QStringLiteral("quad.png"));
        QVERIFY(b->FacePicture().isNull());
        b->Refresh();
        QCOMPARE(Pixels(b->FacePicture()), QStringLiteral("rm/gb"));
        // TransColorTopLeft takes the normal picture's corner as the transparent colour.
        b->SetTransColorTopLeft(true);
        QCOMPARE(b->TransparentColor(), Ole(255, 0, 0));
    }

    void faceImageReportsOnePixelUpLeft()
    {
        DirectHost h(QSize(40, 20), m_dir.path());
        kvButton *b = h.button;
        b->SetUseTransparency(false);
        b->SetPicture(QStringLiteral("quad.png"));
        QStringList log;
        connect(b, &kvButton::MouseDown, b, [&](short &, short &, float &x, float &y, QString &e) {
            log << QStringLiteral("%1,%2 %3").arg(x).arg(y).arg(e);
        });
        h.Mouse(b->FaceImage(), QEvent::MouseButtonPress, {5, 6}, Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(log, QStringList{QStringLiteral("4,5 Control")});
        QCOMPARE(b->State(), 1);
    }

    void faceImageLiesBehindTheElements()
    {
        DirectHost h(QSize(40, 20), m_dir.path());
        kvButton *b = h.button;
        b->SetUseTransparency(false);
        b->Elements()->Add(QStringLiteral("c"))->SetCaption(QStringLiteral("x"));
        b->SetPicture(QStringLiteral("quad.png"));
        QCOMPARE(b->childAt(20, 10), b->CaptionControls()[1]);
        QCOMPARE(b->childAt(20, 2), b->FaceImage());
    }

    void maskHoleLetsTheClickThrough()
    {
        DirectHost h(QSize(40, 40), m_dir.path());
        kvButton *b = h.button;
        auto *beneath = new Beneath(&h.form);
        beneath->setGeometry(0, 0, 100, 100);
        beneath->show();
        beneath->lower();
        int downs = 0;
        connect(b, &kvButton::MouseDown, b, [&](short &, short &, float &, float &, QString &) { ++downs; });
        // Nothing to show yet: the whole button lets the mouse through.
        QTest::mousePress(h.form.windowHandle(), Qt::LeftButton, {}, QPoint(15, 15));
        QTest::mouseRelease(h.form.windowHandle(), Qt::LeftButton, {}, QPoint(15, 15));
        QCOMPARE(beneath->presses, 1);
        QCOMPARE(downs, 0);
        b->SetTransparentColor(Ole(255, 0, 255));
        b->SetPicture(QStringLiteral("quad.png"));
        QCOMPARE(b->mask(), QRegion(0, 0, 40, 40).subtracted(QRegion(20, 0, 20, 20)));
        // The magenta quarter is a hole; the red one is the button.
        QTest::mousePress(h.form.windowHandle(), Qt::LeftButton, {}, QPoint(10 + 30, 10 + 5));
        QTest::mouseRelease(h.form.windowHandle(), Qt::LeftButton, {}, QPoint(10 + 30, 10 + 5));
        QCOMPARE(beneath->presses, 2);
        QCOMPARE(downs, 0);
        QTest::mousePress(h.form.windowHandle(), Qt::LeftButton, {}, QPoint(10 + 5, 10 + 5));
        QCOMPARE(downs, 1);
        QCOMPARE(beneath->presses, 2);
        // Opaque: no mask at all.
        b->SetBackStyle(1);
        QVERIFY(b->mask().isEmpty());
    }

    // The host's events run between frames; an assignment among them ends the
    // running load, and the later assignment is what the button keeps, its
    // frames untouched by the load it ended.
    void aniPictureAssignedDuringALoad_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<int>("frames");
        QTest::newRow("another load") << "bluered.gif" << 2;
        QTest::newRow("an unload") << "" << 0;
    }
    void aniPictureAssignedDuringALoad()
    {
        QFETCH(QString, meanwhile);
        QFETCH(int, frames);
        DirectHost h(QSize(8, 8), m_dir.path());
        kvButton *b = h.button;
        const QString later = meanwhile.isEmpty() ? meanwhile : m_dir.filePath(meanwhile);
        bool loading = false;
        bool ranDuringLoad = false;
        QTimer::singleShot(0, b, [&] {
            ranDuringLoad = loading;
            b->SetAniPicture(later);
        });
        loading = true;
        b->SetAniPicture(m_dir.filePath(QStringLiteral("anim.gif")));
        loading = false;
        QVERIFY(ranDuringLoad);
        QCOMPARE(b->AniPicture(), later);
        QCOMPARE(b->AniFrames(), frames);
        if (frames == 0)
            return;
        const QString blue = QStringLiteral("bbbbbbbb/bbbbbbbb/bbbbbbbb/bbbbbbbb/bbbbbbbb/bbbbbbbb/bbbbbbbb/bbbbbbbb");
        QCOMPARE(Pixels(b->FacePicture()), blue);
        h.Fire("ctmrRotator");
        h.Fire("ctmrRotator");
        QCOMPARE(Pixels(b->FacePicture()), QString(blue).replace(QLatin1Char('b'), QLatin1Char('r')));
    }

    void animationFrameByFrame()
    {
        DirectHost h(QSize(8, 8), m_dir.path());
        kvButton *b = h.button;
        b->SetPicture(QStringLiteral("quad.png"));
        const QImage assigned = b->StatePicture(kvButton::Up);
        b->SetAniPicture(m_dir.filePath(QStringLiteral("anim.gif")));
        QCOMPARE(b->AniFrames(), 3);
        QTimer *rotator = h.Timer("ctmrRotator");
        auto frame = [&] { return Pixels(b->FacePicture()); };
        const QString red = QStringLiteral("rrrrrrrr/rrrrrrrr/rrrrrrrr/rrrrrrrr/rrrrrrrr/rrrrrrrr/rrrrrrrr/rrrrrrrr");
        const QString blue = QString(red).replace(QLatin1Char('r'), QLatin1Char('b'));
        const QString green = QStringLiteral("rrrrrrrr/rrrrrrrr/rrrrrrrr/rrrrrrrr/rrrrgggg/rrrrgggg/rrrrgggg/rrrrgggg");
        // The assignment shows frame 1 and waits its delay; each tick shows
        // the current frame and steps on.
        QCOMPARE(frame(), red);
        QCOMPARE(b->Frame(), 0);
        QCOMPARE(rotator->interval(), 100);
        QVERIFY(rotator->isActive());
        h.Fire("ctmrRotator");
        QCOMPARE(frame(), red);
        QCOMPARE(b->Frame(), 1);
        h.Fire("ctmrRotator");
        QCOMPARE(frame(), green);   // at its offset over the frame it keeps, scaled by 2
        QCOMPARE(rotator->interval(), 200);
        QCOMPARE(b->Frame(), 2);
        h.Fire("ctmrRotator");
        QCOMPARE(frame(), blue);
        // A delay of 0 stops the animation on that frame.
        QVERIFY(!rotator->isActive());
        QCOMPARE(b->Frame(), 3);
        // Past the last frame a redraw starts again at the first.
        b->Refresh();
        QCOMPARE(frame(), red);
        QCOMPARE(b->Frame(), 0);
        // The picture the host assigned is untouched by the frames.
        QCOMPARE(b->Picture(), QStringLiteral("quad.png"));
        QCOMPARE(b->StatePicture(kvButton::Up), assigned);
        // A hidden button draws no frames.
        h.site->SetVisible(false);
        QVERIFY(!rotator->isActive());
        h.Fire("ctmrRotator");
        QCOMPARE(b->Frame(), 0);
    }

    // A real animation of 20 frames (interlaced, each restored afterwards,
    // as an image editor writes it) plays: every tick shows the next frame
    // after its delay, each face another, and after the last the first comes
    // again.
    void realAnimationPlays()
    {
        DirectHost h(QSize(48, 48), m_dir.path());
        kvButton *b = h.button;
        b->SetAniPicture(QStringLiteral(VLT_SOURCE_DIR "/tests/controls/imagebutton/data/spin20-previous-interlaced.gif"));
        QCOMPARE(b->AniFrames(), 20);
        QTimer *rotator = h.Timer("ctmrRotator");
        QVERIFY(rotator->isActive());
        QCOMPARE(rotator->interval(), 60);
        QList<QImage> faces;
        for (int tick = 1; tick <= 21; ++tick) {
            h.Fire("ctmrRotator");
            QCOMPARE(b->Frame(), (tick - 1) % 20 + 1);
            QVERIFY(rotator->isActive());
            faces << b->FacePicture().convertToFormat(QImage::Format_RGB32);
        }
        for (int i = 0; i < 20; ++i)
            for (int j = i + 1; j < 20; ++j)
                QVERIFY2(faces[i] != faces[j], qPrintable(QStringLiteral("frames %1 and %2").arg(i + 1).arg(j + 1)));
        QCOMPARE(faces[20], faces[0]);
    }

    // The animations common writers make (ImageMagick, gifsicle optimised
    // with disposal modes, ffmpeg, Pillow) play as Qt's own reader shows
    // them: every tick's face is that frame, pixel for pixel, its
    // transparent pixels the button's face colour, after the frame's delay,
    // and after the last the first comes again.
    void writersFilesPlayAsQtShowsThem_data()
    {
        QTest::addColumn<QString>("path");
        const QDir folder(QStringLiteral(VLT_SOURCE_DIR "/tests/controls/imagebutton/data/writers"));
        const QStringList names = folder.entryList({QStringLiteral("*.gif")}, QDir::Files, QDir::Name);
        QVERIFY(names.size() >= 19);
        for (const QString &name : names)
            QTest::newRow(qPrintable(name)) << folder.filePath(name);
    }
    void writersFilesPlayAsQtShowsThem()
    {
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const test::QtGif qt = test::ReadWithQt(file.readAll(), Face());
        const int n = int(qt.frames.size());
        QVERIFY(n >= 2);
        DirectHost h(qt.frames[0].size(), m_dir.path());
        kvButton *b = h.button;
        b->SetAniPicture(path);
        QCOMPARE(b->AniFrames(), n);
        QTimer *rotator = h.Timer("ctmrRotator");
        // The assignment shows the first frame; each tick shows the current
        // frame and steps on.
        QCOMPARE(test::FirstDifference(b->FacePicture(), qt.frames[0]), QString());
        for (int tick = 1; tick <= n + 1; ++tick) {
            h.Fire("ctmrRotator");
            const int k = (tick - 1) % n;
            QVERIFY2(test::FirstDifference(b->FacePicture(), qt.frames[k]).isEmpty(),
                     qPrintable(QStringLiteral("frame %1: %2").arg(k + 1)
                                    .arg(test::FirstDifference(b->FacePicture(), qt.frames[k]))));
            QCOMPARE(test::QtDelay(rotator->interval()), qt.delays[k]);
            QVERIFY(rotator->isActive());
        }
    }

    // The pressed face nudges the pointer one pixel, the released one back,
    // only for buttons with a down face.
    void nudge_data()
    {
        QTest::addColumn<bool>("down");
        QTest::addColumn<bool>("over");
        QTest::addColumn<QString>("moves");
        QTest::addColumn<QString>("releasedFace");
        QTest::newRow("down picture, no tracker") << true << false << "+ -" << "rf/gb";
        QTest::newRow("no down picture") << false << false << "" << "rf/gb";
        QTest::newRow("down and over pictures") << true << true << "+ -" << "gg/gg";
    }
    void nudge()
    {
        QFETCH(bool, down);
        QFETCH(bool, over);
        QFETCH(QString, moves);
        QFETCH(QString, releasedFace);
        QStringList seen;
        imagebutton::SetPointerMoveObserver([&](QPoint d) { seen << (d.x() > 0 ? QStringLiteral("+") : QStringLiteral("-")); });
        DirectHost h(QSize(2, 2), m_dir.path());
        kvButton *b = h.button;
        b->SetTransparentColor(Ole(255, 0, 255));
        b->SetPicture(QStringLiteral("quad.png"));
        if (down)
            b->SetPictureDown(QStringLiteral("grey.png"));
        if (over) {
            b->SetPictureOver(QStringLiteral("green.png"));
            h.Mouse(b, QEvent::MouseMove, {0, 0}, Qt::NoButton, Qt::NoButton);
            h.Mouse(b, QEvent::MouseMove, {1, 0}, Qt::NoButton, Qt::NoButton);
            QCOMPARE(b->State(), 2);
        }
        h.Mouse(b, QEvent::MouseButtonPress, {1, 1}, Qt::LeftButton, Qt::LeftButton);
        b->Refresh();   // the pressed face again: no second move
        h.Mouse(b, QEvent::MouseButtonRelease, {1, 1}, Qt::LeftButton, Qt::NoButton);
        imagebutton::SetPointerMoveObserver({});
        QCOMPARE(seen.join(QLatin1Char(' ')), moves);
        QCOMPARE(b->State(), 4);
        QCOMPARE(Pixels(b->FacePicture()), releasedFace);
    }

    void disabledWithoutPictureClearsTheFace()
    {
        DirectHost h(QSize(4, 4), m_dir.path());
        kvButton *b = h.button;
        b->SetPicture(QStringLiteral("quad.png"));
        b->Elements()->Add(QStringLiteral("c"));
        b->SetEnabled(false);
        QVERIFY(b->FacePicture().isNull());
        QVERIFY(b->MaskPicture().isNull());
        QCOMPARE(DirectHost::Shown(b->CaptionControls()).size(), 1);
        b->SetPictureDisabled(QStringLiteral("green.png"));
        QCOMPARE(Pixels(b->FacePicture()), QStringLiteral("gggg/gggg/gggg/gggg"));
    }
};

QTEST_MAIN(TestFace)
#include "test_face.moc"
