#pragma once
// The program's own message and text-input dialogs. Each is a global form whose
// properties (Title, Message, DialogType, SearchString, Result) outlive its
// unload, so callers read Result after the modal show has returned. Result is
// 6 for OK or yes and 2 for cancel; every load sets it back to 2.

#include "platform/forms/form.h"

#include <QString>

class QLabel;
class QScrollArea;

namespace vlt {

namespace forms {
class Label;
class PushButton;
class TextBox;
} // namespace forms

// A dialog shows at most this many characters of a message, the rest cut
// with "…"; a run without blanks may wrap after every kDialogWrapChars. A
// message taller than kDialogMaxMessageHeight scrolls within that height.
inline constexpr int kDialogMaxChars = 6000;
inline constexpr int kDialogMaxMessageHeight = 400;
inline constexpr int kDialogWrapChars = 40;
QString DialogMessageText(const QString &message);

// Whether the search text can be searched for (SearchTextRefusal); if not,
// the user reads why and the limit (text 1265 with 1263 or 1264): false.
bool AcceptSearchText(const QString &searchText);

// A search whose list could not be read (another workstation busy): the user
// reads that nothing was searched, never that nothing was found.
void ShowSearchNotRead(const QString &searchText);

// The frame the dialogs share: a borderless window in the program's colours, a
// title bar that drags it, a symbol, a message and two buttons.
class DialogForm : public forms::Form
{
    Q_OBJECT
public:
    QLabel *img_Title;
    forms::Label *lbl_Title;
    QLabel *pic_Dialog;
    forms::Label *lbl_Message;
    forms::PushButton *btn_OK;
    forms::PushButton *btn_Cancel;
    // Hidden holders of the three symbols.
    QLabel *pic_Information;
    QLabel *pic_Error;
    QLabel *pic_Ask;

protected:
    DialogForm(const QString &name, const QString &designTitle);
    // OK sets result to 6 and Cancel to 2; either closes the dialog. result
    // is the form's static Result, which outlives the window.
    void AnswerWith(int &result);
    // btn_OK takes btn_Cancel's left position and btn_Cancel hides, so one
    // button stands where the second would.
    void SingleButton();
    void ShowSymbol(const QLabel *holder);
    // The title upper-cased and the message; the window grows to the message,
    // up to kDialogMaxMessageHeight, beyond which the message scrolls.
    void ShowTexts(const QString &title, const QString &message, int extraHeight = 0);
    // The bottom of the message as the dialog shows it, in the dialog.
    int MessageBottom() const;
    int ContentBottom() const;
    void paintEvent(QPaintEvent *event) override;

private:
    // Holds lbl_Message while the message is too tall for the dialog.
    QScrollArea *m_messageScroll = nullptr;
};

class frm_Dialog : public DialogForm
{
    Q_OBJECT
public:
    static inline QString Title;
    static inline QString Message;
    // 0 information, 1 error, 2 question; another value keeps the design
    // picture and both buttons.
    static inline int DialogType = 0;
    static inline int Result = 2;

    frm_Dialog();

protected:
    void Form_Load() override;
    void Form_KeyDown(int &keyCode, int shift) override;
};

class frm_Search : public DialogForm
{
    Q_OBJECT
public:
    static inline QString Title;
    static inline QString Message;
    static inline QString SearchString;
    static inline int Result = 2;

    forms::TextBox *tbx_Search;

    frm_Search();

protected:
    void Form_Load() override;
    void Form_KeyDown(int &keyCode, int shift) override;
};

class frm_About : public DialogForm
{
    Q_OBJECT
public:
    static inline QString Title;
    static inline QString Message;
    static inline int Result = 2;

    frm_About();

protected:
    void Form_Load() override;
    void Form_KeyDown(int &keyCode, int shift) override;
};

// The error dialog (type 1); the owner is accepted and not used.
void ShowErrorDialog(const QString &title, const QString &message, QWidget *owner = nullptr);
// The information dialog (type 0); the owner is accepted and not used.
void ShowInfoDialog(const QString &title, const QString &message, QWidget *owner = nullptr);
// The question (type 2) modal over the owner: 6 yes, 2 cancel. Silent shows
// nothing and returns the preset.
int AskDialog(const QString &title, const QString &message, QWidget *owner = nullptr, bool silent = false,
              int preset = 7);
// frm_About with the title and message, modal over the owner.
void ShowAboutBox(const QString &title, const QString &message, QWidget *owner = nullptr);

// From now on the error seam shows its reports in these dialogs. The program
// calls it once its application object exists.
void InstallDialogReports();

} // namespace vlt
