// A demo form with three combos over the fixture's lookup tables (durations,
// states, repetitions), set up as the reservation editor sets them up. Each
// Change is printed as a line "<combo> <ID> <Text>", each closing list as
// "<combo> closed", so a script that drives
// the form with the mouse and the keyboard can check what it did. After the
// given time the screen is grabbed into a PNG (with an open drop-down, if one
// is open then) and the demo ends; without a time it runs until closed.
//
//   tests/controls/list/demo_combo.sh build
#include <QApplication>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

#include "controls/list/combolist.h"
#include "controls/list/kvcombo.h"
#include "core/lib/schemafixture.h"
#include "platform/base/progpath.h"
#include "platform/base/vlocale.h"

using namespace vlt;

namespace {

// The main window's colours.
const QColor kBackground(51, 42, 41);
const QColor kAccent(221, 202, 162);

struct Lookup
{
    const char *name;
    const char *caption;
    const char *table;
    const char *id;
    const char *text;
    const char *order;
    int start;
};

const Lookup kLookups[] = {
    {"drp_Duration", "Dauer", "tbl_Durations", "DurationID", "DurationText", "Minutes", 2},
    {"drp_State", "Status", "tbl_States", "StateID", "StateText", "", 1},
    {"drp_Interval", "Wiederholung", "tbl_Intervals", "IntervalID", "IntervalText", "", 0},
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString out = args.value(1, QStringLiteral(VLT_ARTIFACTS_DIR "/kv_combo_demo.png"));
    const int grabAfter = args.value(2, QStringLiteral("0")).toInt();
    VLocale::Pin(QStringLiteral("de_DE"));
    SetProgramFolder(QStringLiteral(VLT_DIST_DIR));
    const int fontId = QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    QFont font(fontId >= 0 ? QFontDatabase::applicationFontFamilies(fontId).value(0) : QStringLiteral("Sans"));
    font.setPointSize(10);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("demo.mdb"));
    if (!fixture::MakeDatabase(path)) {
        std::fprintf(stderr, "fixture database failed\n");
        return 2;
    }
    fixture::UseDatabase(path);

    QWidget form;
    form.setWindowTitle(QStringLiteral("Reservation"));
    form.setAutoFillBackground(true);
    QPalette pal = form.palette();
    pal.setColor(QPalette::Window, kBackground);
    pal.setColor(QPalette::WindowText, kAccent);
    form.setPalette(pal);
    form.setFont(font);
    auto *layout = new QVBoxLayout(&form);
    layout->setContentsMargins(20, 14, 20, 20);
    auto *title = new QLabel(QStringLiteral("Reservation"), &form);
    QFont titleFont = font;
    titleFont.setPointSize(15);
    titleFont.setBold(true);
    title->setFont(titleFont);
    layout->addWidget(title);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(12);
    layout->addLayout(grid);

    int row = 0;
    for (const Lookup &l : kLookups) {
        grid->addWidget(new QLabel(QString::fromLatin1(l.caption), &form), row, 0);
        auto *combo = new kv_Combo(&form);
        combo->setObjectName(QString::fromLatin1(l.name));
        combo->SetFont(font);
        combo->SetBorderStyle(0);
        combo->SetBackColor(0x00A2CADD);
        combo->SetForeColor(0x00292A33);
        combo->SetSQLSelect(QStringLiteral("SELECT * FROM ") + QString::fromLatin1(l.table));
        combo->SetBoundID(QString::fromLatin1(l.id));
        combo->SetBoundText(QString::fromLatin1(l.text));
        combo->SetSQLOrder(QString::fromLatin1(l.order));
        combo->SetDropDownHeight(160);
        combo->SetRowHeight(20);
        combo->setFixedSize(230, 24);
        combo->SetID(Variant(l.start));
        QObject::connect(combo, &kv_Combo::Change, combo, [combo](Variant &id, QString &text) {
            std::printf("%s %s %s\n", qPrintable(combo->objectName()), qPrintable(id.toText()), qPrintable(text));
            std::fflush(stdout);
        });
        QObject::connect(combo->ListWindow(), &frm_ComboList::FormUnloaded, combo, [combo] {
            std::printf("%s closed\n", qPrintable(combo->objectName()));
            std::fflush(stdout);
        });
        grid->addWidget(combo, row, 1);
        ++row;
    }
    layout->addStretch(1);
    form.setGeometry(40, 40, 420, 360);
    form.show();

    // Where a driving script finds each combo's text box and button.
    QTimer::singleShot(300, &app, [&form] {
        for (const Lookup &l : kLookups) {
            auto *combo = form.findChild<kv_Combo *>(QString::fromLatin1(l.name));
            const QPoint text = combo->mapToGlobal(QPoint(40, combo->height() / 2));
            std::printf("at %s_text %d %d\n", l.name, text.x(), text.y());
            if (QWidget *b = combo->DropDownButton()) {
                const QPoint mid = b->mapToGlobal(QPoint(b->width() / 2, b->height() / 2));
                std::printf("at %s %d %d\n", l.name, mid.x(), mid.y());
            }
        }
        std::fflush(stdout);
    });

    int status = 0;
    if (grabAfter > 0) {
        status = 1;
        QTimer::singleShot(grabAfter, &app, [&] {
            // From the screen, so an open drop-down shows with its form.
            QScreen *screen = form.screen();
            QRect area = form.frameGeometry();
            for (QWidget *w : QApplication::topLevelWidgets())
                if (qobject_cast<frm_ComboList *>(w) && w->isVisible())
                    area |= w->frameGeometry();
            area.adjust(-10, -10, 10, 10);
            const QPixmap shot = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
            if (shot.save(out)) {
                status = 0;
                std::printf("%s\n", qPrintable(out));
            } else {
                std::fprintf(stderr, "could not write %s\n", qPrintable(out));
            }
            frm_ComboList::UnloadAll();
            app.quit();
        });
    }
    app.exec();
    fixture::CloseDatabase();
    return status;
}
