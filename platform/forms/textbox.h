#pragma once
// The text box of the editors: Text, a maximum length that also holds for
// several lines, a password mask, select-all on focus, and focus events that,
// as on the classic platform, ignore window switches and popups.
//
// Text of several lines reads with CR LF line breaks, and MaxLength counts each
// break as two characters, as the stored text holds it.
//
// A box that refuses typing or pasting beyond MaxLength says so: it beeps and
// shows "full: 50/50" (text 1262) at its right edge for FullHintMs, so input
// is never cut without a sign.

#include <QWidget>

class QLabel;
class QLineEdit;
class QTimer;
class QPlainTextEdit;

namespace vlt::forms {

class TextBox : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(int MaxLength READ MaxLength WRITE SetMaxLength)
    Q_PROPERTY(bool MultiLine READ MultiLine WRITE SetMultiLine)
    Q_PROPERTY(QString PasswordChar READ PasswordChar WRITE SetPasswordChar)
    Q_PROPERTY(bool SelectOnFocus READ SelectOnFocus WRITE SetSelectOnFocus)
    Q_PROPERTY(bool Locked READ Locked WRITE SetLocked)
    Q_PROPERTY(QString Tag READ Tag WRITE SetTag)
    Q_PROPERTY(QString ToolTipText READ ToolTipText WRITE SetToolTipText)

public:
    explicit TextBox(QWidget *parent = nullptr, bool multiLine = false);

    QString Text() const;
    // The program's text is kept whole, also beyond MaxLength, which limits
    // only what the user types or pastes.
    void SetText(const QString &text);

    // 0: no limit.
    int MaxLength() const { return m_maxLength; }
    static constexpr int FullHintMs = 2000;
    // The hint shown while the box refused input; nullptr before the first.
    QLabel *FullHint() const { return m_fullHint; }
    void SetMaxLength(int length);
    bool MultiLine() const { return m_multiLine; }
    void SetMultiLine(bool on);
    // Any character masks the input (single line only); empty shows it.
    QString PasswordChar() const { return m_passwordChar; }
    void SetPasswordChar(const QString &mask);
    bool SelectOnFocus() const { return m_selectOnFocus; }
    void SetSelectOnFocus(bool on) { m_selectOnFocus = on; }
    bool Locked() const { return m_locked; }
    void SetLocked(bool on);
    QString Tag() const { return m_tag; }
    void SetTag(const QString &tag) { m_tag = tag; }
    QString ToolTipText() const { return m_toolTip; }
    void SetToolTipText(const QString &text);

    void SelectAll();
    QString SelectedText() const;

    // The editor inside, for styling and tests.
    QWidget *Editor() const;

signals:
    // The text changed, by the user or the program.
    void Change();
    // Typing or pasting was cut at MaxLength.
    void Full();
    void GotFocus();
    void LostFocus();
    // Keys with classic codes, before the editor handles them.
    void KeyDown(int keyCode, int shift);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildEditor();
    void LimitUserInput();
    void ShowFull();
    int Weight(const QString &plain) const;
    // Where a cut ending at `end` starts to drop at least `excess`: on the
    // start of a whole character (grapheme cluster).
    int CutStart(const QString &plain, int end, int excess) const;
    QString Plain() const;

    QLineEdit *m_line = nullptr;
    QPlainTextEdit *m_lines = nullptr;
    QLabel *m_fullHint = nullptr;
    QTimer *m_fullTimer = nullptr;
    QString m_lastPlain;
    QString m_passwordChar;
    QString m_tag;
    QString m_toolTip;
    int m_maxLength = 0;
    bool m_multiLine = false;
    bool m_selectOnFocus = false;
    bool m_locked = false;
    bool m_programSets = false;
    bool m_hasFocus = false;
};

// Focus changes that a lost-focus or got-focus handler never sees: another
// window took the focus, or a popup opened.
bool IsWindowOrPopupFocusChange(Qt::FocusReason reason);

} // namespace vlt::forms
