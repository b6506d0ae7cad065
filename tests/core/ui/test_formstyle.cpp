// Form dressing on a test form: translation, caption from the translated
// title label, the hooks of the shadow and the tool tips, check-box pictures
// and sounds; loaded forms translated again for a new language.

#include "core/lib/globals.h"
#include "core/lib/language.h"
#include "core/ui/formstyle.h"
#include "platform/forms/checkbox.h"
#include "platform/forms/form.h"
#include "platform/forms/label.h"
#include "platform/forms/pics.h"
#include "platform/forms/pushbutton.h"
#include "platform/forms/sounds.h"
#include "platform/forms/textbox.h"

#include <QFile>
#include <QTemporaryDir>
#include "platform/base/progpath.h"

#include <QTest>
#include <functional>
#include <stdexcept>

using namespace vlt;

// A borderless test form whose children carry the object names the language lines address: btn_Go,
// lbl_Title, and two check boxes that share lbl_Prefs with Index 1 and 2. The line for
// "lbl_Prefs(2)" reaches only the second box.
class frm_StyleProbe : public forms::Form
{
public:
    // Passing withTitle false leaves title null; the form without a title label must keep its
    // caption "Design".
    explicit frm_StyleProbe(bool withTitle = true) : Form(Border::None)
    {
        setObjectName(QStringLiteral("frm_StyleProbe"));
        setWindowTitle(QStringLiteral("Design"));
        if (withTitle) {
            title = new forms::Label(this, QStringLiteral("SUCHE IN DEN LISTEN"));
            title->setObjectName(QStringLiteral("lbl_Title"));
        }
        go = new forms::PushButton(this, QStringLiteral("Go"));
        go->setObjectName(QStringLiteral("btn_Go"));
        for (int i = 1; i <= 2; ++i) {
            auto *box = new forms::CheckBox(this, QStringLiteral("Pref"));
            box->setObjectName(QStringLiteral("lbl_Prefs"));
            box->setProperty("Index", i);
            boxes << box;
        }
    }
    // Stays null when the form is built without a title.
    forms::Label *title = nullptr;
    forms::PushButton *go;
    QList<forms::CheckBox *> boxes;
    // Called from Form_LanguageChanged, so a test can count how many language-change notifications
    // a form receives.
    std::function<void()> onLanguage;

protected:
    void Form_LanguageChanged() override
    {
        if (onLanguage)
            onLanguage();
    }
};

class FormStyleTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all tests. It points the program folder at the staged pictures and checks
    // that one exists. It then writes a small language file into m_dir and loads it, so every test
    // sees these translations.
    void initTestCase()
    {
        // The pictures the generator staged in the program folder.
        SetProgramFolder(QStringLiteral(VLT_DIST_DIR));
        QVERIFY2(forms::Pics::Has(QStringLiteral("img_Checked")), "the pictures target draws them");
        QVERIFY(m_dir.isValid());
        const QString path = m_dir.filePath(QStringLiteral("Test.language"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Each line has the form form.control.property=text and ends in CRLF. The indexed key
        // "lbl_Prefs(2)" addresses one member of the control array.
        file.write("kvtext.30=Fehler\r\n"
                   "frm_StyleProbe.btn_Go.Caption=Los\r\n"
                   "frm_StyleProbe.lbl_Title.Caption=SUCHEN\r\n"
                   "frm_StyleProbe.lbl_Prefs(2).Caption=Vegetarisch\r\n");
        file.close();
        LoadLanguageLines(path);
        // The path is stored as well as the lines loaded. loadedFormsFollowANewLanguage saves this
        // path and reloads it afterwards.
        G().LanguageFilePath = path;
    }

    // Every test starts with no hooks and sounds off; tests that need them set them after this.
    void init()
    {
        SetShadowFadeHook(nullptr);
        SetApplyToolTipsHook(nullptr);
        G().Sounds = false;
    }

    // The caption follows the translated title, so it speaks the language.
    void captionFromTheTranslatedTitle()
    {
        frm_StyleProbe form;
        ApplyFormStyle(&form);
        QCOMPARE(form.title->text(), QStringLiteral("SUCHEN"));
        // The title's translation "SUCHEN" becomes the caption "Suchen": only the first letter
        // stays upper case, as "SEARCH" becomes "Search" later.
        QCOMPARE(form.windowTitle(), QStringLiteral("Suchen"));
    }

    // Another language while forms are loaded: their lines, captions and the
    // texts of their own code change; typed input and the texts of a form
    // they hold stay with that form.
    void loadedFormsFollowANewLanguage()
    {
        // forms::Get gives a loaded form, which TranslateLoadedForms visits. Unload at the end
        // keeps it from reaching later tests.
        auto &form = forms::Get<frm_StyleProbe>();
        // The held page is a child of the form but has its own object name "frm_Held". The checks
        // below expect its captions to stay untranslated.
        auto *held = new frm_StyleProbe(true);   // a page held by the form
        held->setObjectName(QStringLiteral("frm_Held"));
        held->setParent(&form);
        auto *typed = new forms::TextBox(&form);
        typed->setObjectName(QStringLiteral("tbx_Typed"));
        typed->SetText(QStringLiteral("getippt"));

        const QString path = m_dir.filePath(QStringLiteral("Other.language"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("frm_StyleProbe.btn_Go.Caption=Go on\r\n"
                   "frm_StyleProbe.lbl_Title.Caption=SEARCH\r\n"
                   "frm_StyleProbe.lbl_Prefs(2).Caption=Vegetarian\r\n");
        file.close();
        // The previous language path is kept and reloaded right after translating. Later tests
        // then see the first file's lines again, and the checks below read values that were
        // already applied.
        const QString previous = G().LanguageFilePath;
        LoadLanguageLines(path);
        G().LanguageFilePath = path;
        int changed = 0;
        form.onLanguage = [&] { ++changed; };
        TranslateLoadedForms();
        G().LanguageFilePath = previous;
        LoadLanguageLines(previous);

        QCOMPARE(form.go->Caption(), QStringLiteral("Go on"));
        QCOMPARE(form.boxes[1]->Caption(), QStringLiteral("Vegetarian"));
        QCOMPARE(form.windowTitle(), QStringLiteral("Search"));
        // The form's Form_LanguageChanged must run exactly once per TranslateLoadedForms call.
        QCOMPARE(changed, 1);
        QCOMPARE(typed->Text(), QStringLiteral("getippt"));
        // Not the owner's: the held page's controls and title keep theirs.
        QCOMPARE(held->go->Caption(), QStringLiteral("Go"));
        QCOMPARE(held->title->text(), QStringLiteral("SUCHE IN DEN LISTEN"));
        form.Unload();
    }

    void formWithoutTitleKeepsItsCaption()
    {
        frm_StyleProbe form(false);
        ApplyFormStyle(&form);
        QCOMPARE(form.windowTitle(), QStringLiteral("Design"));
        // Without a title only the caption step is skipped; translation of the button still
        // happens.
        QCOMPARE(form.go->Caption(), QStringLiteral("Los"));         // the other steps still run
    }

    void translationReachesButtonsAndArrays()
    {
        frm_StyleProbe form;
        ApplyFormStyle(&form);
        QCOMPARE(form.go->Caption(), QStringLiteral("Los"));
        // boxes[0] has Index 1, and no line exists for lbl_Prefs(1), so it keeps "Pref".
        QCOMPARE(form.boxes[0]->Caption(), QStringLiteral("Pref"));
        QCOMPARE(form.boxes[1]->Caption(), QStringLiteral("Vegetarisch"));
    }

    // With sounds on, every button and check box gets click sound 1 and mouse-in sound 2; with
    // sounds off, both are 0.
    void checkBoxPicturesAndSounds_data()
    {
        QTest::addColumn<bool>("sounds");
        QTest::addColumn<int>("click");
        QTest::addColumn<int>("mouseIn");
        QTest::newRow("sounds on") << true << 1 << 2;
        QTest::newRow("sounds off") << false << 0 << 0;
    }

    void checkBoxPicturesAndSounds()
    {
        QFETCH(bool, sounds);
        QFETCH(int, click);
        QFETCH(int, mouseIn);
        G().Sounds = sounds;
        frm_StyleProbe form;
        // Setting 5 before ApplyFormStyle shows that the style overwrites a click sound already
        // set, with 1 or 0 per row.
        form.go->SetClickSound(5);
        ApplyFormStyle(&form);
        const QPixmap checked = forms::Pics::Get(QStringLiteral("img_Checked"));
        const QPixmap unchecked = forms::Pics::Get(QStringLiteral("img_Unchecked"));
        for (forms::CheckBox *box : form.boxes) {
            // Equal cacheKey values show that each box holds the very pixmap Pics::Get returns,
            // not just an equal-looking image.
            QCOMPARE(box->PictureStateChecked().cacheKey(), checked.cacheKey());
            QCOMPARE(box->PictureStateUnchecked().cacheKey(), unchecked.cacheKey());
            QCOMPARE(box->ClickSound(), click);
            QCOMPARE(box->MouseInSound(), mouseIn);
        }
        QCOMPARE(form.go->ClickSound(), click);
        QCOMPARE(form.go->MouseInSound(), mouseIn);

        // A click asks the player for the click sound only with Sounds on.
        QList<int> heard;
        // SetPlayer returns the player it replaces. It is restored right after the click so the
        // lambda capturing heard is not kept.
        const forms::Sounds::Player previous = forms::Sounds::SetPlayer([&](int n) { heard << n; });
        form.go->PerformClick();
        forms::Sounds::SetPlayer(previous);
        // With sounds off the player is never called; with sounds on it hears forms::ClickSound
        // once.
        QCOMPARE(heard, sounds ? QList<int>{forms::ClickSound} : QList<int>{});
    }

    void hooksGetTheirStep()
    {
        // 250 ms must reach the shadow hook unchanged as its ms argument.
        G().ShadowFadeTime = 250;
        QWidget *shadowForm = nullptr;
        int fadeTime = 0;
        QList<QString> order;
        SetShadowFadeHook([&](QWidget *form, int ms) {
            shadowForm = form;
            fadeTime = ms;
            order << QStringLiteral("shadow:") + form->windowTitle();
        });
        SetApplyToolTipsHook([&](QWidget *form) {
            // Runs after the translation.
            order << QStringLiteral("tips:") + static_cast<frm_StyleProbe *>(form)->go->Caption();
        });
        frm_StyleProbe form;
        ApplyFormStyle(&form);
        QCOMPARE(shadowForm, &form);
        QCOMPARE(fadeTime, 250);
        // "shadow:Design" shows the shadow hook runs before the caption is taken from the
        // translated title. "tips:Los" shows the tool-tip hook runs after translation.
        QCOMPARE(order, (QList<QString>{QStringLiteral("shadow:Design"), QStringLiteral("tips:Los")}));
    }

    // Both hooks throw. ApplyFormStyle must still set the caption, translate, set sounds (Sounds
    // is on here, so click sound 1) and give the boxes their pictures.
    void failingStepIsSkippedAndTheRestRuns()
    {
        SetShadowFadeHook([](QWidget *, int) { throw std::runtime_error("no shadow"); });
        SetApplyToolTipsHook([](QWidget *) { throw std::runtime_error("no tips"); });
        G().Sounds = true;
        frm_StyleProbe form;
        ApplyFormStyle(&form);
        QCOMPARE(form.windowTitle(), QStringLiteral("Suchen"));
        QCOMPARE(form.go->Caption(), QStringLiteral("Los"));
        QCOMPARE(form.go->ClickSound(), 1);
        QVERIFY(!form.boxes[0]->PictureStateChecked().isNull());
    }

private:
    // Holds both language files for the whole run, so the path kept in G().LanguageFilePath stays
    // readable.
    QTemporaryDir m_dir;
};

QTEST_MAIN(FormStyleTest)
#include "test_formstyle.moc"
