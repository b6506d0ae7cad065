// Pictures of the mail's refused-recipient message in the running program,
// from the screen: the reservation's mail to a customer whose e-mail field
// holds a pasted address block (the name on one line, the address on the
// next) and a name without an address. Run by
// tests/output/mail/screenshot-mail.sh under Xvfb with a window manager at
// 1024 x 768; not a test.
//
//   vlt_mailshots <program folder> <picture folder> <suffix> <reservation key>
#include "core/ui/dialogs.h"
#include "output/mail/desktopmail.h"
#include "output/mail/reservationmail.h"
#include "platform/forms/form.h"
#include "platform/forms/pushbutton.h"
#include "tests/core/app/programshots.h"

using namespace vlt;

namespace {

demo::ProgramShots g_shots;

void Tour(const QString &reservation)
{
    // The draft is opened by nothing: the pictures are of the program's own messages.
    mail::SetMailClientQuery([] { return QStringLiteral("none.desktop"); });
    mail::SetDraftOpener([](const QString &) { return true; });
    bool shot = false;
    forms::SetModalHandler([&shot](forms::Form &form) {
        if (auto *dialog = dynamic_cast<frm_Dialog *>(&form)) {
            if (!shot) {
                g_shots.Shot(QStringLiteral("mail-refused-entries"));
                shot = true;
            }
            dialog->btn_OK->PerformClick();
        }
    });
    mail::MailReservation(reservation.toInt());
    forms::SetModalHandler(nullptr);
}

} // namespace

int main(int argc, char *argv[])
{
    return demo::RunProgramShots(argc, argv, g_shots,
                                 "vlt_mailshots <program folder> <picture folder> <suffix> <reservation key>", 1,
                                 [](frm_Main &, const QStringList &more) { Tour(more.at(0)); });
}
