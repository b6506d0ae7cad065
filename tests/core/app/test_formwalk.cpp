// Every window of the program as the program opens it, on a copy of the
// delivered program folder with a venue and objects: each button without a
// caption carries a tool tip from the language file, and every list's column
// headers fit their columns, in both languages.
#include "formwalk.h"
#include "programstart.h"

#include "controls/list/kvlist.h"
#include "controls/list/listcanvas.h"
#include "core/app/program.h"
#include "core/lib/globals.h"
#include "core/lib/language.h"
#include "core/lib/startup.h"
#include "core/ui/formstyle.h"
#include "core/ui/tooltip.h"
#include "platform/base/progpath.h"
#include "platform/db/connection.h"

#include <QFontMetrics>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace vlt;

namespace {

// The tool-tip texts of the language file's form lines.
QSet<QString> FormToolTips(const QString &file)
{
    QSet<QString> tips;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return tips;
    for (const QString &line : QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n")))
        if (line.contains(QStringLiteral(".ToolTipText=")))
            tips.insert(line.section(QLatin1Char('='), 1).trimmed());
    return tips;
}

// The captions a list's header draws, each with the room it has.
class HeaderTap : public ListCanvas
{
public:
    struct Caption
    {
        QString text;
        int room = 0;
        QFont font;
    };
    QList<Caption> captions;

    void Fill(const draw::Rect &, QRgb) override {}
    void Gradient(const draw::Rect &, QRgb, QRgb, QRgb, QRgb) override {}
    void Polyline(const QList<QPoint> &, QRgb, int) override {}
    void Text(const QString &text, const draw::Rect &rect, quint32, const QFont &font, QRgb) override
    {
        captions.append({text, rect.width(), font});
    }
    void Picture(const QPixmap &, int, int, int) override {}
};

// The header captions of the window's lists that the header cuts short, as
// "window/list: 'caption' needs n of m pixels"; counts the captions seen.
QStringList CutHeaders(const QString &name, QWidget *window, int *seen)
{
    QStringList cut;
    for (kv_List *list : window->findChildren<kv_List *>()) {
        if (!list->isVisible() || !list->ShowHeader())
            continue;
        HeaderTap tap;
        list->SetPaintTap(&tap);
        list->DrawHeader(0);
        list->SetPaintTap(nullptr);
        // Measured on the surface the header is drawn on.
        QImage surface = list->BackBuffer();
        for (const HeaderTap::Caption &c : tap.captions) {
            ++*seen;
            const int needs = QFontMetrics(c.font, &surface).horizontalAdvance(c.text);
            if (needs > c.room)
                cut << QStringLiteral("%1/%2: '%3' needs %4 of %5 pixels")
                           .arg(name, list->objectName(), c.text)
                           .arg(needs)
                           .arg(c.room);
        }
    }
    return cut;
}

} // namespace

class FormWalkTest : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QHash<const QWidget *, QString> m_tips;

private slots:
    void initTestCase()
    {
        QString failed;
        QVERIFY2(fixture::CopyProgramFolder(QStringLiteral(VLT_DIST_DIR), m_dir.path(), &failed), qPrintable(failed));
        SetProgramFolder(m_dir.path());
        WireProgram();
        QCOMPARE(RunStartSteps(), int(StartupOK));
        // The texts the form dressing hands to the balloon tips, per button
        // (the balloons take them off the controls).
        SetApplyToolTipsHook([this](QWidget *form) {
            for (forms::PushButton *b : form->findChildren<forms::PushButton *>())
                m_tips[b] = b->ToolTipText();
            ApplyToolTips(form);
        });
        formwalk::AddVenueWithTwoObjects();
        forms::Get<frm_Main>().ShowModeless();
    }
    void cleanupTestCase() { fixture::EndProgram(); }

    void captionlessButtonsHaveToolTips()
    {
        const QSet<QString> tips = FormToolTips(G().LanguageFilePath);
        QVERIFY(!tips.isEmpty());
        QStringList missing;
        int checked = 0;
        formwalk::WalkAllWindows([&](const QString &name, QWidget *window) {
            for (forms::PushButton *b : window->findChildren<forms::PushButton *>()) {
                // A card's caption is the object's name on the labels over it;
                // the main window's tabs and search show theirs in their pictures.
                static const QStringList captionElsewhere = {
                    QStringLiteral("btn_Object"), QStringLiteral("btn_Availability"), QStringLiteral("btn_Reservation"),
                    QStringLiteral("btn_Customers"), QStringLiteral("btn_Search")};
                if (!b->isVisible() || !b->Caption().trimmed().isEmpty() || captionElsewhere.contains(b->objectName()))
                    continue;
                ++checked;
                const QString tip = m_tips.value(b);
                if (tip.isEmpty() || !tips.contains(tip))
                    missing << name + QLatin1Char(':') + b->objectName();
            }
        });
        QVERIFY(checked > 10);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
    }

    // Every list's column headers show whole in the column widths given,
    // with the reservation editor's customer list opened and the
    // reservation list also as a search shows it.
    void listHeadersFit_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("German") << "Deutsch";
        QTest::newRow("English") << "English";
    }

    void listHeadersFit()
    {
        QFETCH(QString, language);
        formwalk::Unlock();
        formwalk::SwitchLanguage(language);
        QCOMPARE(G().LanguageName, language);
        QStringList cut;
        int seen = 0;
        formwalk::WalkAllWindows([&](const QString &name, QWidget *window) {
            if (auto *editor = qobject_cast<frm_EditorReservation *>(window))
                editor->btn_Search->PerformClick();
            cut << CutHeaders(name, window, &seen);
            if (name == QLatin1String("main-reservations")) {
                auto &reservations = forms::Get<frm_Reservations>();
                reservations.SetFilter(QString());
                cut << CutHeaders(QStringLiteral("reservation-search"), window, &seen);
                reservations.SetTimeFilter();
            }
        });
        formwalk::Unlock();
        formwalk::SwitchLanguage(QStringLiteral("Deutsch"));
        cut.removeDuplicates();
        // The lists of the pages and the editors: customers, reservations,
        // venues and objects, closed days, groups, users.
        QVERIFY(seen > 30);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("\n"))));
    }
};

QTEST_MAIN(FormWalkTest)
#include "test_formwalk.moc"
