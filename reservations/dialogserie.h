#pragma once
// The series question: does an edit or a deletion of one occurrence apply to
// the whole series (Result 1), to this occurrence (2) or to nothing (0)?
// The caller sets Title and Message, shows the form modally and reads Result
// once the modal show has returned. Esc answers 0 like the cancel button; so
// does every end without an answer button (the window closed, the program
// ending), so no occurrence is changed on a question nobody answered.

#include "core/ui/buttonmenu.h"

#include <QString>

class QLabel;

namespace vlt {

class frm_DialogSerie : public PopupForm
{
    Q_OBJECT
public:
    // 1 the whole series, 2 this occurrence only, 0 cancel.
    static inline int Result = 2;
    // Shown upper-cased as the heading.
    static inline QString Title;
    static inline QString Message;

    frm_DialogSerie();

    QLabel *pic_Dialog;
    forms::Label *lbl_Message;
    forms::PushButton *btn_SelectSerie;
    forms::PushButton *btn_SelectElement;
    forms::PushButton *btn_Cancel;

protected:
    void Form_Load() override;
    void Form_Unload() override;
    void Form_KeyDown(int &keyCode, int shift) override;

private:
    void Answer(int result);

    bool m_answered = false;
};

} // namespace vlt
