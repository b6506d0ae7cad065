#pragma once
// Balloon tool tips: one shared balloon window shows the tool-tip texts of the
// program's controls, in the colours, delays and width the main window sets.
// A tool is a control with a window of its own (labels and images have none
// and keep their plain tool tips); it is found by the control itself.
// AppToolTip() is the program's one instance; ApplyToolTips is the form
// dressing's step that hands a form's tool-tip texts to it.

#include <QList>
#include <QPainterPath>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>

namespace vlt {

namespace forms {
class FormTimer;
}

// The delay types of DelayTime, as their numbers.
constexpr int TTDT_AUTOMATIC = 0;   // sets all three from the initial delay
constexpr int TTDT_RESHOW = 1;      // from one tool's balloon to the next
constexpr int TTDT_AUTOPOP = 2;     // how long a balloon stays
constexpr int TTDT_INITIAL = 3;     // resting on a tool until its balloon shows

// The balloon window with its tools.
class BalloonTipWindow : public QWidget
{
    Q_OBJECT
public:
    struct Tool
    {
        QPointer<QWidget> container;
        QPointer<QWidget> control;
        QString text;
    };

    explicit BalloonTipWindow(QWidget *owner);

    // The tool whose balloon shows now (nullptr when none) and its text as shown.
    QWidget *ShownTool() const { return isVisible() ? m_current.data() : nullptr; }
    QString ShownText() const { return isVisible() ? m_shownText : QString(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    friend class clsToolTip;
    int IndexOf(const QWidget *control) const;
    void Add(QWidget *control, QWidget *container, const QString &text);
    void RemoveAt(int index);
    void Pop();
    void Arm(QWidget *tool, const QPoint &globalPos);
    void ShowFor(QWidget *tool);
    void Layout(const QString &text, const QPoint &tip);
    int TextFlags() const;
    QPainterPath Shape() const;
    int DoubleClickTime() const;

    QList<Tool> m_tools;
    std::uint32_t m_backColor;
    std::uint32_t m_foreColor;
    int m_initial;
    int m_autoPop;
    int m_reshow;
    int m_maxWidth = -1;
    int m_margins[4] = {};           // left, top, right, bottom

    forms::FormTimer *m_showTimer;
    forms::FormTimer *m_popTimer;
    QPointer<QWidget> m_current;     // the tool under the mouse
    QPoint m_mouse;                  // where the mouse rests on it, global
    QString m_shownText;
    QRect m_body;                    // the balloon's body inside the window
    QPolygon m_stem;                 // its stem, pointing at the mouse
};

class clsToolTip
{
public:
    clsToolTip() = default;
    // Destroys the balloon window when there is one.
    ~clsToolTip();
    clsToolTip(const clsToolTip &) = delete;
    clsToolTip &operator=(const clsToolTip &) = delete;

    // Registers the control's balloon. False, and nothing happens, for a control
    // without a window or a container, before Create, and for a control that
    // has a tool already. An empty text takes the control's own ToolTipText
    // with every "&" turned into "+". The header line goes in front while
    // ToolTipHeaderShow is on; a no-break space starts a new line. The
    // control's own ToolTipText is cleared afterwards. title is not used.
    bool AddTool(QWidget *control, const QString &text = QString(), const QString &title = QString());
    // Colours as OLE values (0x00BBGGRR); 0 before Create.
    std::uint32_t BackColor() const;
    void SetBackColor(std::uint32_t color);
    // The balloon window, owned by the form; only the first call creates it.
    bool Create(QWidget *form);
    // Milliseconds of a delay type (masked to 0..3); a negative time restores
    // the type's default, which follows the desktop's double-click time.
    int DelayTime(int delayType) const;
    void SetDelayTime(int delayType, int ms);
    bool fIsWindow(const QWidget *control) const;
    std::uint32_t ForeColor() const;
    void SetForeColor(std::uint32_t color);
    bool HasToolTip(const QWidget *control) const;
    QWidget *hWnd() const;
    // Inner margins, side 0 left, 1 top, 2 right, 3 bottom; another side reads
    // 0 and changes nothing.
    int Margin(int side) const;
    void SetMargin(int side, int pixels);
    // Texts wrap at this width; below 1 is no limit, which reads as 65535.
    int MaxTipWidth() const;
    void SetMaxTipWidth(int width);
    bool RemoveTool(QWidget *control);
    int ToolCount() const;
    // The tool's text, "" without a tool. Setting "" removes the tool; another
    // text (with the header line in front) replaces the text of an existing
    // tool only.
    QString ToolText(const QWidget *control) const;
    void SetToolText(QWidget *control, const QString &text);
    QWidget *ToolTipHandle() const { return hWnd(); }
    QString ToolTipHeader() const { return m_header; }
    // Also switches ToolTipHeaderShow on.
    void SetToolTipHeader(const QString &header);
    bool ToolTipHeaderShow() const { return m_headerShow; }
    void SetToolTipHeaderShow(bool on) { m_headerShow = on; }

    BalloonTipWindow *Balloon() const { return m_window; }

private:
    QString WithHeader(const QString &text) const;

    QPointer<BalloonTipWindow> m_window;
    QString m_header;
    bool m_headerShow = false;
};

// The program's balloon tool tips, created on first use.
clsToolTip &AppToolTip();

// Every control of the form with a tool-tip text gets a balloon when the
// setting ToolTips is on; when it is off its text is cleared, so no tool tip
// shows at all.
void ApplyToolTips(QWidget *form);

} // namespace vlt
