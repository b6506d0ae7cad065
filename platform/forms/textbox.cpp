/*
 * Wraps either a QLineEdit or a QPlainTextEdit, rebuilt by BuildEditor whenever MultiLine changes,
 * with the text carried over to the new editor. Every text change from the editor runs
 * LimitUserInput, which refuses growth past MaxLength, counting each line break as two. It cuts
 * the inserted end back to a whole character, shows the hint, and raises Change only when the text
 * differs from m_lastPlain. m_programSets marks the box's own writes so that they skip the limit.
 * An event filter on the editor turns its focus and key events into GotFocus, LostFocus and
 * KeyDown.
 */
#include "platform/forms/textbox.h"

#include "platform/base/seams.h"
#include "platform/codes/inputcodes.h"
#include "platform/forms/controlbase.h"
#include "platform/forms/events.h"
#include "platform/forms/fonts.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QVBoxLayout>

namespace vlt::forms {

// These are the two reasons Qt gives when the focus goes to another window or to a popup; the
// filter below drops a FocusOut with either, so m_hasFocus stays set.
bool IsWindowOrPopupFocusChange(Qt::FocusReason reason)
{
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

TextBox::TextBox(QWidget *parent, bool multiLine) : QWidget(parent), m_multiLine(multiLine)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setFont(DefaultFont());
    BuildEditor();
}

QWidget *TextBox::Editor() const
{
    return m_line ? static_cast<QWidget *>(m_line) : static_cast<QWidget *>(m_lines);
}

void TextBox::BuildEditor()
{
    // On the first build neither editor exists and Plain() would dereference a null m_lines, so
    // the text is read only when an editor is there to carry it over.
    const QString text = m_line || m_lines ? Plain() : QString();
    delete m_line;
    delete m_lines;
    m_line = nullptr;
    m_lines = nullptr;
    QWidget *editor;
    if (m_multiLine) {
        m_lines = new QPlainTextEdit(this);
        // Tab moves the focus on, as in a single-line editor, instead of typing a tab.
        m_lines->setTabChangesFocus(true);
        m_lines->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        connect(m_lines, &QPlainTextEdit::textChanged, this, [this] {
            LimitUserInput();
        });
        editor = m_lines;
    } else {
        m_line = new QLineEdit(this);
        connect(m_line, &QLineEdit::textChanged, this, [this] {
            LimitUserInput();
        });
        editor = m_line;
    }
    // The focus proxy sends focus given to the box into the editor, whose events the filter below
    // reads.
    editor->installEventFilter(this);
    layout()->addWidget(editor);
    setFocusProxy(editor);
    setFocusPolicy(editor->focusPolicy());
    // The flag makes LimitUserInput ignore the textChanged this write raises, so carried-over text
    // is neither cut at MaxLength nor reported as Change.
    m_programSets = true;
    if (m_line)
        m_line->setText(text);
    else
        m_lines->setPlainText(text);
    m_programSets = false;
    m_lastPlain = text;
    // A new editor starts with defaults, so the mask and read-only state are applied again.
    SetPasswordChar(m_passwordChar);
    SetLocked(m_locked);
}

QString TextBox::Plain() const
{
    return m_line ? m_line->text() : m_lines->toPlainText();
}

// Example: "ab\ncd" weighs 5 + 1 = 6 in a box of several lines; in a single-line box it weighs its
// size.
int TextBox::Weight(const QString &plain) const
{
    // Each line break is stored as CR LF.
    return int(plain.size() + (m_multiLine ? plain.count(QLatin1Char('\n')) : 0));
}

// Walks back from end one UTF-16 unit at a time until the dropped weight reaches excess. Example:
// with excess 2 and multiline "ab\n" ending at 3, it drops the "\n", which weighs 2, and stops at
// 2.
int TextBox::CutStart(const QString &plain, int end, int excess) const
{
    int start = end;
    int dropped = 0;
    while (start > 0 && dropped < excess) {
        --start;
        dropped += Weight(plain.mid(start, 1));
    }
    // Never keep half a character: a cut inside a surrogate pair or between a
    // letter and its combining mark moves back to the character's start.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, plain);
    graphemes.setPosition(start);
    // toPreviousBoundary gives -1 when there is none, hence the clamp to 0.
    if (!graphemes.isAtBoundary())
        start = int(qMax<qsizetype>(0, graphemes.toPreviousBoundary()));
    return start;
}

QString TextBox::Text() const
{
    QString text = Plain();
    if (m_multiLine)
        text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

void TextBox::SetText(const QString &text)
{
    QString plain = text;
    // Example: "a\r\nb" becomes "a\nb", the form the editors hold, so Text() reads it back
    // unchanged.
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (plain == Plain())
        return;
    // No limit applies to this write, so text longer than MaxLength is kept whole.
    m_programSets = true;
    if (m_line)
        m_line->setText(plain);
    else
        m_lines->setPlainText(plain);
    m_programSets = false;
    m_lastPlain = plain;
    // The hint spoke of the user's refused input, not of this text.
    if (m_fullHint)
        m_fullHint->hide();
    // LimitUserInput returned early for this write, so Change is raised here.
    Guard("Change", [this] { emit Change(); });
}

void TextBox::LimitUserInput()
{
    // The box's own writes (SetText, BuildEditor and the cut below) pass untouched.
    if (m_programSets)
        return;
    const QString now = Plain();
    const int weight = Weight(now);
    const int before = Weight(m_lastPlain);
    // Only growth past the limit is refused, so a text the program set beyond MaxLength can still
    // be edited as long as its weight does not rise.
    if (m_maxLength > 0 && weight > m_maxLength && weight > before) {
        // Typing and pasting leave the cursor after what was inserted: drop the
        // end of the insertion until the text fits again, or back to what stood
        // before when that was already longer (the program may set more).
        const int excess = weight - qMax(m_maxLength, before);
        // Both positions count a line break as one, as Plain() does, so end indexes into now.
        const int end = m_line ? m_line->cursorPosition() : m_lines->textCursor().position();
        const int start = CutStart(now, end, excess);
        m_programSets = true;
        if (m_line) {
            QString trimmed = now;
            trimmed.remove(start, end - start);
            m_line->setText(trimmed);
            m_line->setCursorPosition(start);
        } else {
            QTextCursor cursor = m_lines->textCursor();
            cursor.setPosition(start);
            cursor.setPosition(end, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            m_lines->setTextCursor(cursor);
        }
        m_programSets = false;
        ShowFull();
    } else if (m_fullHint && weight < m_maxLength) {
        // Room again: the hint has said its piece.
        m_fullHint->hide();
    }
    const QString result = Plain();
    // A paste cut back to exactly the old text raises Full but no Change.
    if (result == m_lastPlain)
        return;
    m_lastPlain = result;
    Guard("Change", [this] { emit Change(); });
}

void TextBox::ShowFull()
{
    // The label and timer are made once, on the first refusal, and reused afterwards.
    if (!m_fullHint) {
        m_fullHint = new QLabel(this);
        m_fullHint->setObjectName(QStringLiteral("FullHint"));
        // Clicks pass through the hint to the editor beneath.
        m_fullHint->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_fullHint->setAlignment(Qt::AlignCenter);
        m_fullHint->setStyleSheet(QStringLiteral("QLabel { background: rgb(170, 92, 46); color: rgb(251, 248, 242);"
                                                 " border-radius: 2px; padding: 0px 4px; }"));
        m_fullTimer = new QTimer(this);
        m_fullTimer->setSingleShot(true);
        connect(m_fullTimer, &QTimer::timeout, m_fullHint, &QWidget::hide);
    }
    m_fullHint->setFont(font());
    // The current weight and the limit fill the text's two places.
    m_fullHint->setText(GetText(1262, QString::number(Weight(Plain())), QString::number(m_maxLength)));
    // At the right edge, over the end of the line (a box of several lines:
    // its bottom right corner), clear of the scroll bar.
    const QSize size = m_fullHint->sizeHint().boundedTo(QSize(width() - 4, height() - 4));
    // Example: in a single-line box 200x24 with a hint of 60x16, the hint is placed at x =
    // 200-60-3 = 137 and y = (24-16)/2 = 4; in a box of several lines the larger inset keeps it
    // clear of the scroll bar.
    const int inset = m_lines ? 20 : 3;
    m_fullHint->setGeometry(width() - size.width() - inset, m_lines ? height() - size.height() - 3
                                                                  : (height() - size.height()) / 2,
                            size.width(), size.height());
    m_fullHint->show();
    m_fullHint->raise();
    // Each refusal restarts the timer, so repeated refusals keep the hint up.
    m_fullTimer->start(FullHintMs);
    QApplication::beep();
    Guard("Full", [this] { emit Full(); });
}

void TextBox::SetMaxLength(int length)
{
    // A negative length becomes 0, which means no limit.
    m_maxLength = qMax(0, length);
}

void TextBox::SetMultiLine(bool on)
{
    // An unchanged value keeps the editor, its cursor and its undo history.
    if (on == m_multiLine)
        return;
    m_multiLine = on;
    BuildEditor();
}

void TextBox::SetPasswordChar(const QString &mask)
{
    m_passwordChar = mask;
    // Only whether the mask is empty reaches the editor, and only a single-line one.
    if (m_line)
        m_line->setEchoMode(mask.isEmpty() ? QLineEdit::Normal : QLineEdit::Password);
}

void TextBox::SetLocked(bool on)
{
    m_locked = on;
    if (m_line)
        m_line->setReadOnly(on);
    else
        m_lines->setReadOnly(on);
}

void TextBox::SetToolTipText(const QString &text)
{
    m_toolTip = text;
    // The tooltip is set on both the box and the editor, since the editor covers the box.
    SetPlainToolTip(this, text);
    SetPlainToolTip(Editor(), text);
}

void TextBox::SelectAll()
{
    if (m_line)
        m_line->selectAll();
    else
        m_lines->selectAll();
}

QString TextBox::SelectedText() const
{
    if (m_line)
        return m_line->selectedText();
    QString text = m_lines->textCursor().selectedText();
    // The cursor marks line breaks with U+2029; they become "\n", the form Plain() uses.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

bool TextBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != Editor())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn: {
        // The box keeps its focus within its window while another window or a
        // popup has the keyboard; getting it back then is no new focus.
        if (m_hasFocus)
            break;
        m_hasFocus = true;
        if (m_selectOnFocus) {
            SelectAll();
            // A mouse press places the cursor after the focus arrived; select
            // again once it has.
            if (static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason)
                Defer(this, [this] { SelectAll(); });
        }
        Guard("GotFocus", [this] { emit GotFocus(); });
        break;
    }
    case QEvent::FocusOut: {
        // An unmatched FocusOut, or one for a window switch or popup, leaves m_hasFocus set, so
        // the later return raises no new GotFocus.
        if (!m_hasFocus || IsWindowOrPopupFocusChange(static_cast<QFocusEvent *>(event)->reason()))
            break;
        m_hasFocus = false;
        Guard("LostFocus", [this] { emit LostFocus(); });
        break;
    }
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        const int code = KeyCodeFromQt(key->key());
        // Keys without a classic code raise no KeyDown.
        if (code != 0)
            Guard("KeyDown", [&] { emit KeyDown(code, ShiftFromQt(key->modifiers())); });
        break;
    }
    default:
        break;
    }
    // Nothing is consumed here, so the editor still handles every key and focus event after the
    // signals.
    return QWidget::eventFilter(watched, event);
}

} // namespace vlt::forms
