// A demo form of image buttons placed by ProgID, with pictures it makes and
// a real animated GIF of 20 frames (as an image editor wrote it): the four
// state faces side by side, a rotated and a smoothed face, the animation
// mid-way and captions with shadows. With a
// file name it grabs the screen into that PNG after the given milliseconds
// and quits (run under Xvfb with a window manager; never by CTest). With a
// GIF file as well, the animation is that file, four times its size, and
// the PNG is a strip of each of its frames as the button shows them on the
// screen, above the frame as Qt's own reader shows it:
//
//   tests/controls/imagebutton/demo_kvbutton.sh build
//   demo_kvbutton <png> <milliseconds> [<gif>]
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include "platform/component/container.h"

using namespace vlt;

namespace {

constexpr uint kKey = 0xFF00FF;   // magenta: the pictures' transparent colour
// The smoothed picture's key lies near the form's colour: the smoothing blends
// the edge with it, which then reads as an antialiased edge.
constexpr QRgb kSmoothKey = 0xD2DCE6;

// A rounded glass pill on magenta, top colour to bottom colour.
QImage Pill(int w, int h, QColor top, QColor bottom, QColor rim)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(255, 0, 255));
    QPainter p(&img);
    QPainterPath path;
    path.addRoundedRect(QRectF(1, 1, w - 2, h - 2), h / 2.0 - 1, h / 2.0 - 1);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillPath(path, g);
    p.setPen(QPen(rim, 1.5));
    p.drawPath(path);
    // The glass highlight on the upper half.
    QPainterPath shine;
    shine.addRoundedRect(QRectF(6, 3, w - 12, h / 2.0 - 3), h / 4.0, h / 4.0);
    p.fillPath(shine, QColor(255, 255, 255, 70));
    return img;
}

// A star on the key colour, drawn hard-edged so the key stays exact.
QImage Star(int size, QColor fill, QColor key = QColor(255, 0, 255))
{
    QImage img(size, size, QImage::Format_RGB32);
    img.fill(key);
    QPainter p(&img);
    QPolygonF star;
    for (int i = 0; i < 10; ++i) {
        const double r = (i % 2 ? 0.4 : 1.0) * size / 2.0 - 1;
        const double a = M_PI / 5 * i - M_PI / 2;
        star << QPointF(size / 2.0 + r * std::cos(a), size / 2.0 + r * std::sin(a));
    }
    p.setBrush(fill);
    p.setPen(QPen(fill.darker(160), 1));
    p.drawPolygon(star);
    return img;
}

class Form : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        // A patterned background so that the buttons' holes show.
        QPainter p(this);
        QLinearGradient g(0, 0, width(), height());
        g.setColorAt(0, QColor(226, 232, 240));
        g.setColorAt(1, QColor(176, 196, 222));
        p.fillRect(rect(), g);
        p.setPen(QColor(255, 255, 255, 90));
        for (int x = -height(); x < width(); x += 14)
            p.drawLine(x, 0, x + height(), height());
    }
};

// The strip: each frame as the button showed it on the screen (top), as
// Qt's reader shows it (below, its transparent pixels grey), numbered.
QImage FrameStrip(const QList<QImage> &shown, const QString &gif)
{
    QImageReader reader(gif);
    const QSize cell = shown.front().size();
    QImage strip(shown.size() * (cell.width() + 12) + 12, 2 * cell.height() + 76, QImage::Format_RGB32);
    strip.fill(QColor(246, 246, 246));
    QPainter p(&strip);
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    p.setPen(QColor(40, 40, 40));
    p.drawText(12, 16, QFileInfo(gif).fileName() + QStringLiteral(": kv_Button (top), Qt (below)"));
    for (int k = 0; k < shown.size(); ++k) {
        const int x = 12 + k * (cell.width() + 12);
        p.drawImage(x, 28, shown[k]);
        QImage qt(cell, QImage::Format_RGB32);
        qt.fill(QColor(200, 200, 200));
        QPainter over(&qt);
        over.drawImage(QRect(QPoint(0, 0), cell), reader.read());
        over.end();
        p.drawImage(x, 36 + cell.height(), qt);
        p.drawText(x, 60 + 2 * cell.height(), QString::number(k + 1));
    }
    return strip;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString shot = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const int wait = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 1500;
    const QString gif = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();

    // A program folder of its own: the staged registry and libraries, and the pictures.
    QTemporaryDir folder;
    const QString dist = QStringLiteral(VLT_DIST_DIR);
    QFile::copy(dist + QStringLiteral("/controls.json"), folder.filePath(QStringLiteral("controls.json")));
    QFile::link(dist + QStringLiteral("/Controls"), folder.filePath(QStringLiteral("Controls")));
    const QSize pill(132, 40);
    Pill(pill.width(), pill.height(), QColor(120, 170, 235), QColor(30, 80, 170), QColor(20, 50, 110))
        .save(folder.filePath(QStringLiteral("up.png")));
    Pill(pill.width(), pill.height(), QColor(150, 220, 255), QColor(40, 130, 210), QColor(20, 80, 150))
        .save(folder.filePath(QStringLiteral("over.png")));
    Pill(pill.width(), pill.height(), QColor(20, 60, 140), QColor(90, 140, 215), QColor(10, 30, 80))
        .save(folder.filePath(QStringLiteral("down.png")));
    Pill(pill.width(), pill.height(), QColor(242, 242, 242), QColor(205, 205, 205), QColor(150, 150, 150))
        .save(folder.filePath(QStringLiteral("disabled.png")));
    Star(24, QColor(250, 200, 40), QColor(kSmoothKey)).save(folder.filePath(QStringLiteral("star.png")));
    Star(96, QColor(90, 200, 120)).save(folder.filePath(QStringLiteral("bigstar.png")));

    Form form;
    form.setWindowTitle(QStringLiteral("kv_Button"));
    form.resize(gif.isEmpty() ? 640 : 860, 330);
    ControlContainer container(&form);
    container.SetFolder(folder.path());
    QString error;
    QList<QWidget *> controls;
    auto place = [&](const QString &name, int x, int y, int w, int h) -> QWidget * {
        ControlSite *site = container.PlaceByProgID(name, QStringLiteral("kv_Button.kvButton"), &error);
        if (!site) {
            qCritical("%s", qPrintable(error));
            std::exit(1);
        }
        site->Move(x, y, w, h);
        controls << site->Control();
        return site->Control();
    };
    auto caption = [](QWidget *b, const QString &key, const QString &text, int y) {
        QObject *elements = b->property("Elements").value<QObject *>();
        QObject *e = nullptr;
        QMetaObject::invokeMethod(elements, "Add", Qt::DirectConnection,
                                  QGenericReturnArgument("vlt::cElement*", &e),
                                  Q_ARG(QString, key));
        e->setProperty("Caption", text);
        QFont f(QStringLiteral("DejaVu Sans"), 10, QFont::Bold);
        e->setProperty("Font", f);
        e->setProperty("y", float(y));
        e->setProperty("Height", 20.0f);
    };
    auto dress = [&](QWidget *b, const QString &text) {
        b->setProperty("TransparentColor", kKey);
        b->setProperty("UseShadow", true);
        b->setProperty("ShadowDistance", 1);
        b->setProperty("Picture", QStringLiteral("up.png"));
        b->setProperty("PictureOver", QStringLiteral("over.png"));
        b->setProperty("PictureDown", QStringLiteral("down.png"));
        b->setProperty("PictureDisabled", QStringLiteral("disabled.png"));
        caption(b, QStringLiteral("text"), text, 10);
        QMetaObject::invokeMethod(b, "RefreshElements");
    };

    // The four states side by side.
    const QStringList states{QStringLiteral("Normal"), QStringLiteral("Over"), QStringLiteral("Down"),
                             QStringLiteral("Disabled")};
    QList<QWidget *> row;
    for (int i = 0; i < 4; ++i) {
        QWidget *b = place(QStringLiteral("btn_%1").arg(states[i]), 20 + i * 152, 40, pill.width(), pill.height());
        dress(b, states[i]);
        row << b;
        auto *label = new QLabel(states[i], &form);
        label->move(20 + i * 152 + 40, 18);
    }
    // A rotated face, a smoothed (enlarged) one, and both.
    QWidget *rotated = place(QStringLiteral("btn_Rotated"), 40, 140, 96, 96);
    rotated->setProperty("TransparentColor", kKey);
    rotated->setProperty("UseRotation", true);
    rotated->setProperty("Rotation", 24.0f);
    rotated->setProperty("Picture", QStringLiteral("bigstar.png"));
    QWidget *smooth = place(QStringLiteral("btn_Smooth"), 180, 140, 96, 96);
    smooth->setProperty("TransparentColor", uint(0xE6DCD2));   // the same colour as an OLE value
    smooth->setProperty("ShowSmooth", true);
    smooth->setProperty("Picture", QStringLiteral("star.png"));
    QWidget *both = place(QStringLiteral("btn_RotatedSmooth"), 320, 140, 96, 96);
    both->setProperty("TransparentColor", kKey);
    both->setProperty("UseRotation", true);
    both->setProperty("ShowSmooth", true);
    both->setProperty("Rotation", 24.0f);
    both->setProperty("Picture", QStringLiteral("bigstar.png"));
    // An animation with a caption under it.
    QWidget *ani = gif.isEmpty() ? place(QStringLiteral("btn_Animated"), 470, 130, 120, 120)
                                 : place(QStringLiteral("btn_Animated"), 640, 60, 192, 144);
    ani->setProperty("TransparentColor", kKey);
    ani->setProperty("AniPicture", gif.isEmpty() ? QStringLiteral(VLT_SOURCE_DIR "/tests/controls/imagebutton/data/spin20-previous-interlaced.gif") : gif);
    ani->setProperty("BackStyle", 0);
    for (const auto &[w, text] : {std::pair{rotated, QStringLiteral("Rotated")}, std::pair{smooth, QStringLiteral("Smooth")},
                                  std::pair{both, QStringLiteral("Both")}}) {
        auto *label = new QLabel(text, &form);
        label->move(w->x() + 24, 250);
    }
    auto *aniLabel = new QLabel(QStringLiteral("Animated GIF"), &form);
    aniLabel->move(gif.isEmpty() ? 490 : 690, 250);

    form.show();
    QApplication::setActiveWindow(&form);
    QCoreApplication::processEvents();

    // Bring the middle faces into their states with the input a user gives.
    auto send = [](QWidget *w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    };
    send(row[1], QEvent::MouseMove, {60, 20}, Qt::NoButton, Qt::NoButton);
    send(row[1], QEvent::MouseMove, {61, 20}, Qt::NoButton, Qt::NoButton);
    send(row[2], QEvent::MouseButtonPress, {60, 20}, Qt::LeftButton, Qt::LeftButton);
    row[3]->setProperty("Enabled", false);
    // Disabled captions have no shadow and are greyed.

    // Each frame as the screen shows it: after a tick the button shows the
    // frame before the one it steps to.
    QList<QImage> shown;
    QTimer watch;
    int seen = 0;
    if (!shot.isEmpty() && !gif.isEmpty()) {
        const int n = ani->property("AniFrames").toInt();
        QObject::connect(&watch, &QTimer::timeout, &app, [&, n] {
            const int now = ani->property("Frame").toInt();
            if (now == seen || now < 1)
                return;
            seen = now;
            QTimer::singleShot(20, &app, [&, n, now] {
                const QPoint at = ani->mapToGlobal(QPoint(0, 0));
                QImage face = ani->screen()->grabWindow(0, at.x(), at.y(), ani->width(), ani->height()).toImage();
                if (now - 1 == shown.size())
                    shown << face;
                if (shown.size() == n) {
                    FrameStrip(shown, gif).save(shot);
                    std::printf("%d frames\n", n);
                    app.quit();
                }
            });
        });
        watch.start(2);
        QTimer::singleShot(30000, &app, [&] { app.exit(1); });
    }
    if (!shot.isEmpty() && gif.isEmpty()) {
        QTimer::singleShot(wait, &app, [&] {
            QScreen *screen = form.screen();
            QPixmap pix = screen->grabWindow(0, form.frameGeometry().x(), form.frameGeometry().y(),
                                             form.frameGeometry().width(), form.frameGeometry().height());
            if (pix.isNull())
                pix = form.grab();
            pix.save(shot);
            std::printf("frame %d\n", ani->property("Frame").toInt());
            app.quit();
        });
    }
    return app.exec();
}
