/*
 * Holds the dialog that asks how a restore reads a backup file. OK is recaptioned as UTF-8, a
 * Windows-1252 button is added, and Cancel stays. Each button stores its answer in the static
 * Result and unloads the form. AskBackupReading sets the static Title and Message, shows the form
 * modally, and then maps Result to a reading or nullopt.
 */
#include "output/ui/backupreading.h"

#include "core/lib/globals.h"
#include "core/lib/texts.h"
#include "core/ui/formstyle.h"
#include "platform/codes/inputcodes.h"
#include "platform/forms/opacity.h"
#include "platform/forms/pushbutton.h"

namespace vlt {

namespace {

constexpr int TextRestoreTitle = 40;

} // namespace

frm_BackupReading::frm_BackupReading() : DialogForm(QStringLiteral("frm_BackupReading"), QStringLiteral("Lesart"))
{
    // UTF-8, Windows-1252, Cancel from left to right.
    btn_Windows1252 = new forms::PushButton(this, QStringLiteral("Windows-1252"));
    btn_Windows1252->setObjectName(QStringLiteral("btn_Windows1252"));
    // The new button takes OK's place, and OK moves left by the gap between OK and Cancel: OK at x
    // 200 and Cancel at 300 puts OK at 100.
    btn_Windows1252->setGeometry(btn_OK->geometry());
    btn_OK->move(2 * btn_OK->x() - btn_Cancel->x(), btn_OK->y());
    btn_OK->SetCaption(QStringLiteral("UTF-8"));
    setTabOrder(btn_OK, btn_Windows1252);
    setTabOrder(btn_Windows1252, btn_Cancel);
    const auto answer = [this](int result) {
        Result = result;
        Unload();
    };
    connect(btn_OK, &forms::PushButton::Click, this, [answer] { answer(1); });
    connect(btn_Windows1252, &forms::PushButton::Click, this, [answer] { answer(3); });
    connect(btn_Cancel, &forms::PushButton::Click, this, [answer] { answer(2); });
}

void frm_BackupReading::Form_Load()
{
    ApplyFormStyle(this);
    // Starts as cancel, so closing the form any other way counts as cancelling.
    Result = 2;
    ShowSymbol(pic_Ask);
    ShowTexts(Title, Message);
    // Puts the added button on OK's row, at whatever height OK has once the texts are shown.
    btn_Windows1252->move(btn_Windows1252->x(), btn_OK->y());
    // The alpha is clamped to 0..255.
    SetFormAlpha(this, qBound(0, G().WindowAlpha, 255));
    // The likelier answer: most such files are UTF-8 files that lost their mark.
    btn_OK->setFocus();
}

void frm_BackupReading::Form_KeyDown(int &keyCode, int)
{
    if (keyCode == KeyReturn) {
        // Zeroing the key stops it going further. Return clicks the focused button, or OK when
        // focus is on no button.
        keyCode = 0;
        if (auto *focused = qobject_cast<forms::PushButton *>(focusWidget()))
            focused->PerformClick();
        else
            btn_OK->PerformClick();
    } else if (keyCode == KeyEscape) {
        keyCode = 0;
        Result = 2;
        Unload();
    }
}

std::optional<BackupReading> AskBackupReading(const BackupContent &content, QWidget *owner)
{
    // Set before ShowModal because Form_Load reads them.
    frm_BackupReading::Title = GetText(TextRestoreTitle);
    frm_BackupReading::Message = ReadingQuestion(content);
    forms::Get<frm_BackupReading>().ShowModal(owner);
    switch (frm_BackupReading::Result) {
    case 1:
        return BackupReading::Utf8;
    case 3:
        return BackupReading::Windows1252;
    default:
        return std::nullopt;
    }
}

} // namespace vlt
