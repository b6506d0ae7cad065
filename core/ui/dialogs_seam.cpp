/*
 * Records each modal form show for tests and answers it from a queue. The constructor installs a
 * handler that copies what the shown form displays into a DialogRequest in m_asked. It then
 * consumes the next Planned entry, or the fallback when none is queued, to type text, click a
 * button or send a key. The destructor removes the handler.
 */
#include "core/ui/dialogs_seam.h"

#include "core/ui/dialogs.h"
#include "platform/forms/form.h"
#include "platform/forms/label.h"
#include "platform/forms/opacity.h"
#include "platform/forms/pushbutton.h"
#include "platform/forms/textbox.h"

#include <QApplication>
#include <QKeyEvent>
#include <algorithm>

namespace vlt {

namespace {

QString TextOf(const forms::Form &form, const char *name)
{
    // As read: without the invisible marks where a long word may wrap.
    const auto *label = form.findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->text().remove(QChar(0x200B)) : QString();
}

void PressKey(forms::Form &form, Qt::Key key)
{
    // Keys go to the focused widget, such as a text box, else to the form itself.
    QWidget *target = form.focusWidget() ? form.focusWidget() : &form;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

void ClickButton(forms::Form &form, const char *name)
{
    if (auto *button = form.findChild<forms::PushButton *>(QString::fromLatin1(name)))
        button->PerformClick();
}

} // namespace

DialogSeam::DialogSeam(DialogAnswer fallback) : m_fallback(fallback)
{
    forms::SetModalHandler([this](forms::Form &form) {
        DialogRequest request;
        request.form = form.objectName();
        // Only frm_Dialog reports its type; other forms keep the request's -1.
        if (qobject_cast<frm_Dialog *>(&form))
            request.dialogType = frm_Dialog::DialogType;
        request.title = TextOf(form, "lbl_Title");
        request.message = TextOf(form, "lbl_Message");
        request.windowTitle = form.windowTitle();
        request.alpha = WindowAlphaOf(&form);
        QList<forms::PushButton *> buttons = form.findChildren<forms::PushButton *>();
        std::sort(buttons.begin(), buttons.end(),
                  [](const QWidget *a, const QWidget *b) { return a->x() < b->x(); });
        // isVisibleTo checks against the form rather than the screen, so a button hidden by
        // SingleButton is left out even before the window shows.
        for (const forms::PushButton *b : buttons)
            if (b->isVisibleTo(&form))
                request.buttons << b->objectName();
        m_asked.append(request);

        const Planned plan = m_queue.isEmpty() ? Planned{m_fallback, QString(), QString()} : m_queue.takeFirst();
        // A null text, Queue's default, types nothing; an empty but non-null text clears every
        // box.
        if (!plan.text.isNull())
            for (auto *box : form.findChildren<forms::TextBox *>())
                box->SetText(plan.text);
        // A named button replaces the answer, even when no button of that name exists and nothing
        // is clicked.
        if (!plan.button.isEmpty()) {
            ClickButton(form, qPrintable(plan.button));
            return;
        }
        switch (plan.answer) {
        case DialogAnswer::OK:
            ClickButton(form, "btn_OK");
            break;
        case DialogAnswer::Cancel:
            ClickButton(form, "btn_Cancel");
            break;
        case DialogAnswer::Enter:
            PressKey(form, Qt::Key_Return);
            break;
        case DialogAnswer::Escape:
            PressKey(form, Qt::Key_Escape);
            break;
        }
    });
}

DialogSeam::~DialogSeam()
{
    // The installed lambda captures this, so it is replaced before the seam is destroyed.
    forms::SetModalHandler(nullptr);
}

void DialogSeam::Queue(DialogAnswer answer, const QString &text)
{
    m_queue.append(Planned{answer, text, QString()});
}

void DialogSeam::QueueClick(const QString &button)
{
    m_queue.append(Planned{DialogAnswer::OK, QString(), button});
}

} // namespace vlt
