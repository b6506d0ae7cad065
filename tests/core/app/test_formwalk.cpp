// Every window of the program as the program opens it, on a copy of the
// delivered program folder with a venue and objects: each button without a
// caption carries a tool tip from the language file, in both languages.
#include "formwalk.h"
#include "programfixture.h"

#include "core/app/program.h"
#include "core/lib/globals.h"
#include "core/lib/language.h"
#include "core/lib/startup.h"
#include "core/ui/formstyle.h"
#include "core/ui/tooltip.h"
#include "platform/base/progpath.h"
#include "platform/db/connection.h"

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
};

QTEST_MAIN(FormWalkTest)
#include "test_formwalk.moc"
