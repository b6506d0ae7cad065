/*
 * Builds the program's modal message, question, search and about dialogs on a shared frame, along
 * with the free functions that show them. DialogForm lays out the title strip, the symbols, the
 * wrapped message and the OK and Cancel buttons. ShowTexts sizes the message, moving it into a
 * scroll area when it is too tall, and sets the button row and the form height below it. The
 * dialogs take their texts from static members, which the show functions must set before
 * ShowModalDialog loads a window, and their answer is a static Result: 6 after OK, 2 otherwise.
 * InstallDialogReports routes the library's reports into these dialogs.
 */
#include "core/ui/dialogs.h"

#include "core/lib/conversions.h"
#include "platform/codes/palette.h"

#include "core/lib/customersearch.h"
#include "core/lib/errorseam.h"
#include "core/lib/globals.h"
#include "core/lib/texts.h"
#include "core/ui/formstyle.h"
#include "platform/base/xdgmime.h"
#include "platform/codes/inputcodes.h"
#include "platform/forms/busycursor.h"
#include "platform/forms/controlbase.h"
#include "platform/forms/fonts.h"
#include "platform/forms/label.h"
#include "platform/forms/opacity.h"
#include "platform/forms/pics.h"
#include "platform/forms/pushbutton.h"
#include "platform/forms/textbox.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QUrl>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

namespace vlt {

namespace {

// Opens the folder in the desktop's application for folders; false when
// none is set up (xdg-mime knows none) or the desktop could not start it.
bool OpenFolder(const QString &folder)
{
    // A present but empty answer means no application is set, so nothing is opened. When the
    // lookup gives no answer at all, openUrl is still tried.
    const auto application = XdgDefaultApplication(QStringLiteral("inode/directory"), 3000);
    if (application && application->isEmpty())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

constexpr int kWidth = 420;
constexpr int kTitleHeight = 26;
constexpr int kMargin = 16;
constexpr int kSymbolLeft = 18;
constexpr int kSymbolTop = 42;
constexpr int kSymbolSize = 48;
constexpr int kTextLeft = 82;
constexpr int kTextTop = 44;
// The message column runs from kTextLeft to the right margin: 420 − 82 − 18 = 320 pixels.
constexpr int kTextWidth = kWidth - kTextLeft - kSymbolLeft;
constexpr int kButtonWidth = 104;
constexpr int kButtonHeight = 28;
constexpr int kButtonGap = 10;
constexpr std::uint32_t kMessageColor = palette::kLightText;

// Every symbol shares the same square on the left. The hidden holders only keep their pixmap for
// ShowSymbol to copy into pic_Dialog.
QLabel *PictureHolder(QWidget *parent, const char *name, const QString &picture, bool visible)
{
    auto *holder = new QLabel(parent);
    holder->setObjectName(QString::fromLatin1(name));
    holder->setPixmap(forms::Pics::Get(picture));
    holder->setGeometry(kSymbolLeft, kSymbolTop, kSymbolSize, kSymbolSize);
    holder->setAlignment(Qt::AlignCenter);
    holder->setVisible(visible);
    return holder;
}

forms::PushButton *DialogButton(QWidget *parent, const char *name, const QString &caption, int left)
{
    auto *button = new forms::PushButton(parent, caption);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(left, 0, kButtonWidth, kButtonHeight);
    return button;
}

// Alpha of the dialogs from the settings; a value outside the byte range
// cannot come from a valid setting and is held to it rather than failing the load.
int DialogAlpha()
{
    return qBound(0, G().WindowAlpha, 255);
}

// The global instance of a dialog, or, while that one is on screen or still
// loading (a report raised during a question, or by the dialog's own
// translation), a second window for this one message. A report from the load
// of that second window goes to the log instead, so a faulty language line
// cannot stack dialogs without end.
template<class F>
void ShowModalDialog(QWidget *owner)
{
    // Counts second windows currently loading. It is static within the template, so each dialog
    // class keeps its own count.
    static int nested = 0;
    F *busy = forms::Loaded<F>();
    // The shared instance is used when none is loaded, or when the loaded one is neither visible
    // nor loading.
    if (!busy || !(busy->isVisible() || busy->IsLoading())) {
        forms::Get<F>().ShowModal(owner);
        return;
    }
    if (nested > 0) {
        // A report raised while a second window loads is only logged, using the statics as they
        // are now.
        qWarning("%s: %s", qPrintable(F::Title), qPrintable(F::Message));
        return;
    }
    // The extra window is loaded with nested raised, so a report from that load lands in the
    // logging branch above. nested drops before ShowModal.
    ++nested;
    auto *extra = new F;
    forms::FormAccess::Load(extra);
    --nested;
    extra->ShowModal(owner);
}

void ShowMessageDialog(int type, const QString &title, const QString &message, QWidget *owner)
{
    // Form_Load reads these statics, so they must be set before the dialog is shown.
    frm_Dialog::Title = title;
    frm_Dialog::Message = message;
    frm_Dialog::DialogType = type;
    ShowModalDialog<frm_Dialog>(owner);
}

} // namespace

DialogForm::DialogForm(const QString &name, const QString &designTitle) : Form(Border::None)
{
    setObjectName(name);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, forms::OleColor(forms::kColorBackground));
    palette.setColor(QPalette::WindowText, forms::OleColor(kMessageColor));
    setPalette(palette);
    SetKeyPreview(true);

    img_Title = new QLabel(this);
    img_Title->setObjectName(QStringLiteral("img_Title"));
    img_Title->setPixmap(forms::Pics::Get(QStringLiteral("img_Title")));
    img_Title->setScaledContents(true);
    // Inset by one pixel so the accent outline drawn in paintEvent stays visible around the strip.
    img_Title->setGeometry(1, 1, kWidth - 2, kTitleHeight - 1);

    lbl_Title = new forms::Label(this, designTitle);
    lbl_Title->setObjectName(QStringLiteral("lbl_Title"));
    lbl_Title->setFont(forms::MakeFont(QStringLiteral("Tahoma"), 9, true));
    lbl_Title->SetForeColor(forms::kColorAccent);
    lbl_Title->setGeometry(10, 0, kWidth - 20, kTitleHeight);
    lbl_Title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    EnableTitleDrag(lbl_Title);
    EnableTitleDrag(img_Title);

    pic_Information = PictureHolder(this, "pic_Information", QStringLiteral("pic_Information"), false);
    pic_Error = PictureHolder(this, "pic_Error", QStringLiteral("pic_Error"), false);
    pic_Ask = PictureHolder(this, "pic_Ask", QStringLiteral("pic_Ask"), false);
    // The design picture, shown when no type chooses another.
    pic_Dialog = PictureHolder(this, "pic_Dialog", QStringLiteral("pic_Information"), true);

    lbl_Message = new forms::Label(this);
    lbl_Message->setObjectName(QStringLiteral("lbl_Message"));
    lbl_Message->setFont(forms::MakeFont(QStringLiteral("Tahoma"), 9));
    lbl_Message->SetForeColor(kMessageColor);
    lbl_Message->setWordWrap(true);
    lbl_Message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The scroll area is built hidden and empty. ShowTexts moves lbl_Message into it only for a
    // message taller than kDialogMaxMessageHeight.
    m_messageScroll = new QScrollArea(this);
    m_messageScroll->setObjectName(QStringLiteral("scr_Message"));
    m_messageScroll->setFrameShape(QFrame::NoFrame);
    m_messageScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_messageScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_messageScroll->viewport()->setAutoFillBackground(false);
    m_messageScroll->hide();

    // The buttons are right-aligned: Cancel at 420 − 16 − 104 = 300, and OK one gap to its left at
    // 300 − 10 − 104 = 186.
    const int cancelLeft = kWidth - kMargin - kButtonWidth;
    btn_Cancel = DialogButton(this, "btn_Cancel", QStringLiteral("Abbrechen"), cancelLeft);
    btn_OK = DialogButton(this, "btn_OK", QStringLiteral("OK"), cancelLeft - kButtonGap - kButtonWidth);
    setTabOrder(btn_OK, btn_Cancel);
    // A first layout with an empty message gives the form its size before any load.
    ShowTexts(designTitle, QString());
}

void DialogForm::AnswerWith(int &result)
{
    // result is captured by reference, so it must outlive the form; frm_Dialog passes its static
    // Result.
    connect(btn_OK, &forms::PushButton::Click, this, [this, &result] {
        result = 6;
        Unload();
    });
    connect(btn_Cancel, &forms::PushButton::Click, this, [this, &result] {
        result = 2;
        Unload();
    });
}

void DialogForm::SingleButton()
{
    // For single-button types, OK takes Cancel's place at the right edge.
    btn_OK->move(btn_Cancel->x(), btn_OK->y());
    btn_Cancel->hide();
}

void DialogForm::ShowSymbol(const QLabel *holder)
{
    // Copies the chosen holder's pixmap into pic_Dialog, the one symbol that is shown.
    pic_Dialog->setPixmap(holder->pixmap());
}

QString DialogMessageText(const QString &message)
{
    // Users' texts are echoed shortened (EchoText); this holds for the rest,
    // such as a database's description quoting a huge statement.
    QString text = message.size() > kDialogMaxChars ? message.left(kDialogMaxChars - 1) + QChar(0x2026) : message;
    // A long run without blanks (a path) may wrap after every kDialogWrapChars.
    int run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A zero-width space gives the label a place to break; blanks and existing marks reset the
        // count. If the limit were 3, "abcdef" would become "abc", a mark, then "def": the mark
        // goes in before the fourth character, which then moves to i + 1.
        run = text.at(i).isSpace() || text.at(i) == QChar(0x200B) ? 0 : run + 1;
        if (run > kDialogWrapChars) {
            text.insert(i, QChar(0x200B));
            run = 0;
        }
    }
    return text;
}

bool AcceptSearchText(const QString &searchText)
{
    // Zero accepts the text. Any other value is the text number of the refusal message, which is
    // shown with a limit filled into it.
    const int refusal = SearchTextRefusal(searchText);
    if (refusal == 0)
        return true;
    // One refusal code takes the character limit; every other code takes the word limit.
    const int limit = refusal == 1263 ? kSearchMaxChars : kSearchMaxWords;
    ShowInfoDialog(GetText(1265), GetText(refusal, QString::number(limit)));
    return false;
}

void ShowSearchNotRead(const QString &searchText)
{
    ShowErrorDialog(GetText(1439), GetText(1431, EchoText(searchText)));
}

void DialogForm::ShowTexts(const QString &title, const QString &rawMessage, int extraHeight)
{
    const QString message = DialogMessageText(rawMessage);
    // The strip shows the title in capitals, while the window title gets ProperCase.
    lbl_Title->setText(title.toUpper());
    setWindowTitle(ProperCase(title));
    lbl_Message->setText(message);
    // Measures the message's wrapped height at a given width, inside a rectangle tall enough never
    // to cut it off, with a floor of 20 pixels.
    const auto heightAt = [&](int width) {
        const QRect needed = QFontMetrics(lbl_Message->font())
                                 .boundingRect(QRect(0, 0, width, 1000000), Qt::TextWordWrap, message);
        return qMax(20, needed.height() + 2);
    };
    const int height = heightAt(kTextWidth);
    if (height <= kDialogMaxMessageHeight) {
        // takeWidget leaves the label without a parent, so it is put back on the form and shown
        // again.
        if (m_messageScroll->widget() == lbl_Message) {
            m_messageScroll->takeWidget();
            lbl_Message->setParent(this);
            lbl_Message->show();
        }
        m_messageScroll->hide();
        lbl_Message->setGeometry(kTextLeft, kTextTop, kTextWidth, height);
    } else {
        // Beside the scroll bar, the whole message in its wrapped height.
        const int width = kTextWidth - m_messageScroll->verticalScrollBar()->sizeHint().width() - 4;
        if (m_messageScroll->widget() != lbl_Message) {
            m_messageScroll->setWidget(lbl_Message);
            lbl_Message->setAutoFillBackground(false);
        }
        // The label's height is measured at the narrower width, since narrower text wraps into
        // more lines.
        lbl_Message->setGeometry(0, 0, width, heightAt(width));
        m_messageScroll->setGeometry(kTextLeft, kTextTop, kTextWidth, kDialogMaxMessageHeight);
        // Every new message starts scrolled to the top.
        m_messageScroll->verticalScrollBar()->setValue(0);
        m_messageScroll->show();
    }
    // The buttons go below whichever is lower, the symbol or the message, plus extraHeight for a
    // control a subclass adds. For example, a 20-pixel message ends at 64 and the symbol at 90, so
    // the buttons sit at 106 and the form is 150 high.
    const int bottom = ContentBottom() + extraHeight;
    const int buttonTop = bottom + kMargin;
    btn_OK->move(btn_OK->x(), buttonTop);
    btn_Cancel->move(btn_Cancel->x(), buttonTop);
    setFixedSize(kWidth, buttonTop + kButtonHeight + kMargin);
}

int DialogForm::MessageBottom() const
{
    const bool scrolls = m_messageScroll->widget() == lbl_Message;
    // QRect::bottom is one less than top plus height, hence the + 1.
    return (scrolls ? m_messageScroll->geometry() : lbl_Message->geometry()).bottom() + 1;
}

int DialogForm::ContentBottom() const
{
    return qMax(kSymbolTop + kSymbolSize, MessageBottom());
}

void DialogForm::paintEvent(QPaintEvent *event)
{
    // The accent outline is drawn after the form's own painting, so it lies over the background.
    Form::paintEvent(event);
    QPainter p(this);
    p.setPen(forms::OleColor(forms::kColorAccent));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

frm_Dialog::frm_Dialog() : DialogForm(QStringLiteral("frm_Dialog"), QStringLiteral("Meldung"))
{
    AnswerWith(Result);
}

void frm_Dialog::Form_Load()
{
    ApplyFormStyle(this);
    forms::BusyCursor::ResetScreenPointer();
    // Result starts at 2, so any close other than OK reads as not OK.
    Result = 2;
    // Type 0 is a one-button information and type 1 a one-button error. Type 2 is a question with
    // both buttons. Any other type keeps the design symbol and both buttons.
    switch (DialogType) {
    case 0:
        ShowSymbol(pic_Information);
        SingleButton();
        break;
    case 1:
        ShowSymbol(pic_Error);
        SingleButton();
        break;
    case 2:
        ShowSymbol(pic_Ask);
        break;
    default:
        break;
    }
    ShowTexts(Title, Message);
    SetFormAlpha(this, DialogAlpha());
    btn_OK->setFocus();
}

void frm_Dialog::Form_KeyDown(int &keyCode, int)
{
    // Enter is OK and Esc cancel, whatever the type: Esc closes an information
    // with Result 2.
    if (keyCode == KeyReturn) {
        keyCode = 0;
        // PerformClick runs OK's Click handler, so Enter sets Result to 6 just as the button does.
        btn_OK->PerformClick();
    } else if (keyCode == KeyEscape) {
        keyCode = 0;
        Result = 2;
        Unload();
    }
}

frm_Search::frm_Search() : DialogForm(QStringLiteral("frm_Search"), QStringLiteral("Suche"))
{
    tbx_Search = new forms::TextBox(this);
    tbx_Search->setObjectName(QStringLiteral("tbx_Search"));
    tbx_Search->setFont(forms::MakeFont(QStringLiteral("Tahoma"), 10));
    tbx_Search->Editor()->setStyleSheet(palette::InputBoxStyle(QStringLiteral("QLineEdit"), palette::kAccent));
    setTabOrder(tbx_Search, btn_OK);
    pic_Dialog->setPixmap(forms::Pics::Get(QStringLiteral("pic_Ask")));
    // frm_Search connects its own handlers instead of using AnswerWith, so OK can copy the typed
    // text and Cancel can clear it.
    connect(btn_OK, &forms::PushButton::Click, this, [this] {
        Result = 6;
        SearchString = tbx_Search->Text();
        Unload();
    });
    connect(btn_Cancel, &forms::PushButton::Click, this, [this] {
        Result = 2;
        SearchString.clear();
        Unload();
    });
}

void frm_Search::Form_Load()
{
    ApplyFormStyle(this);
    Result = 2;
    constexpr int kBoxGap = 10, kBoxHeight = 26;
    // ShowTexts leaves room under the message for the search box, which is then placed one gap
    // below the message's actual bottom.
    ShowTexts(Title, Message, kBoxGap + kBoxHeight);
    tbx_Search->setGeometry(kTextLeft, MessageBottom() + kBoxGap, kTextWidth, kBoxHeight);
    SetFormAlpha(this, DialogAlpha());
    tbx_Search->setFocus();
}

void frm_Search::Form_KeyDown(int &keyCode, int)
{
    if (keyCode == KeyReturn) {
        keyCode = 0;
        btn_OK->PerformClick();
    } else if (keyCode == KeyEscape) {
        // Esc leaves Result and SearchString as they were.
        keyCode = 0;
        Unload();
    }
}

frm_About::frm_About() : DialogForm(QStringLiteral("frm_About"), QStringLiteral("Info"))
{
    AnswerWith(Result);
}

void frm_About::Form_Load()
{
    ApplyFormStyle(this);
    Result = 2;
    ShowSymbol(pic_Information);
    SingleButton();
    ShowTexts(Title, Message);
    SetFormAlpha(this, DialogAlpha());
    btn_OK->setFocus();
}

void frm_About::Form_KeyDown(int &keyCode, int)
{
    // Esc closes; Enter does nothing of its own here.
    if (keyCode == KeyEscape) {
        keyCode = 0;
        Unload();
    }
}

void ShowErrorDialog(const QString &title, const QString &message, QWidget *owner)
{
    Q_UNUSED(owner);
    ShowMessageDialog(1, title, UserErrorMessage(message), nullptr);
}

void ShowInfoDialog(const QString &title, const QString &message, QWidget *owner)
{
    Q_UNUSED(owner);
    ShowMessageDialog(0, title, message, nullptr);
}

int AskDialog(const QString &title, const QString &message, QWidget *owner, bool silent, int preset)
{
    // silent skips the dialog and returns preset as though that had been the answer.
    if (silent)
        return preset;
    ShowMessageDialog(2, title, message, owner);
    // The answer is read from the shared static: 6 for OK, 2 otherwise.
    return frm_Dialog::Result;
}

void ShowAboutBox(const QString &title, const QString &message, QWidget *owner)
{
    frm_About::Title = title;
    frm_About::Message = message;
    ShowModalDialog<frm_About>(owner);
}

void InstallDialogReports()
{
    // Once installed, every report from the library side becomes a modal dialog: errors as the
    // error type, everything else as information.
    SetReportHandler([](bool isError, const QString &title, const QString &message) {
        if (isError)
            ShowErrorDialog(title, message);
        else
            ShowInfoDialog(title, message);
    });
    SetSavedFileHandler([](const QString &title, const QString &path) {
        // Any answer but OK ends here. After OK, the file's folder is opened, and if that fails a
        // message shows the folder's path.
        if (AskDialog(title, GetText(1153, QDir::toNativeSeparators(path)), nullptr) != 6)
            return;
        const QString folder = QFileInfo(path).absolutePath();
        if (!OpenFolder(folder))
            ShowInfoDialog(title, GetText(1524, QDir::toNativeSeparators(folder)));
    });
}

} // namespace vlt
