#pragma once
// Answers the program's modal forms in tests: each modal show is recorded
// (form, dialog type, title and message as shown, the buttons offered) and
// answered from a queue, so no test ever blocks on a dialog.

#include <QList>
#include <QString>
#include <QStringList>

namespace vlt {

enum class DialogAnswer {
    OK,       // a click on btn_OK
    Cancel,   // a click on btn_Cancel
    Enter,    // the Enter key
    Escape,   // the Esc key
};

struct DialogRequest
{
    QString form;            // the form's name, such as "frm_Dialog"
    int dialogType = -1;     // frm_Dialog's DialogType; -1 for other forms
    QString title;           // lbl_Title as shown
    QString message;         // lbl_Message as shown
    QStringList buttons;     // the visible buttons, left to right
    QString windowTitle;
    int alpha = 255;
};

class DialogSeam
{
public:
    // Unqueued shows are answered with the fallback.
    explicit DialogSeam(DialogAnswer fallback = DialogAnswer::Escape);
    ~DialogSeam();
    DialogSeam(const DialogSeam &) = delete;
    DialogSeam &operator=(const DialogSeam &) = delete;

    // The next show is answered so; a text is first typed into each of the
    // form's text boxes (frm_Search's tbx_Search, both boxes of
    // frm_NewPassword).
    void Queue(DialogAnswer answer, const QString &text = QString());
    // The next show is answered with a click on the form's button of that name.
    void QueueClick(const QString &button);

    const QList<DialogRequest> &Asked() const { return m_asked; }

private:
    struct Planned
    {
        DialogAnswer answer;
        QString text;
        QString button;   // clicked instead of the answer's
    };
    QList<Planned> m_queue;
    QList<DialogRequest> m_asked;
    DialogAnswer m_fallback;
};

} // namespace vlt
