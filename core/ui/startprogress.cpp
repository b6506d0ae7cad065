/*
 * Shows a modeless progress window while a long start step runs on the GUI thread. Report fetches
 * the single window through forms::Get, and Show stores the work and the clamped counts, sets the
 * count text and re-arranges the layout only when the kind of work changes. Arrange places the
 * title and message, then the bar and a count line below them, and fixes the window's height to
 * fit. paintEvent fills the bar from m_done and m_total. Show pumps non-input events so the window
 * repaints while the caller keeps the thread busy, and closeEvent refuses to close, so only Close
 * removes the window.
 */
#include "core/ui/startprogress.h"

#include "core/lib/globals.h"
#include "core/lib/texts.h"
#include "core/ui/formstyle.h"
#include "platform/base/vlocale.h"
#include "platform/codes/palette.h"
#include "platform/db/connection.h"
#include "platform/forms/controlbase.h"
#include "platform/forms/fonts.h"
#include "platform/forms/label.h"
#include "platform/forms/opacity.h"
#include "platform/forms/pushbutton.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QPainter>
#include <QWindow>

namespace vlt {

namespace {

// The bar sits kBarGap below the content and the count line kLineGap below the bar; Arrange
// reserves their sum (14 + 10 + 6 + 18 = 48 px) under the message.
constexpr int kBarGap = 14;
constexpr int kBarHeight = 10;
constexpr int kLineGap = 6;
constexpr int kLineHeight = 18;
constexpr int kBottomMargin = 16;
// How long the first report waits for the window to be on the screen.
constexpr int kFirstShowMs = 500;

} // namespace

frm_StartProgress::frm_StartProgress()
    : DialogForm(QStringLiteral("frm_StartProgress"), QStringLiteral("Datenbank wird eingerichtet"))
{
    // Nothing to answer: the start goes on by itself.
    btn_OK->hide();
    btn_Cancel->hide();
    // A child label that Arrange places under the bar; Show sets its text from ProgressText.
    m_progress = new forms::Label(this);
    m_progress->setObjectName(QStringLiteral("lbl_Progress"));
    m_progress->setFont(forms::MakeFont(QStringLiteral("Tahoma"), 9));
    m_progress->SetForeColor(palette::kMutedText);
    m_progress->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void frm_StartProgress::Form_Load()
{
    ApplyFormStyle(this);
    ShowSymbol(pic_Information);
    Arrange();
    // The global alpha is clamped to 0..255 before it reaches SetFormAlpha, so an out-of-range
    // setting cannot pass through.
    SetFormAlpha(this, qBound(0, G().WindowAlpha, 255));
}

void frm_StartProgress::Arrange()
{
    // The path in the message prefers the open connection's path and falls back to the configured
    // DbPath when no connection exists.
    const QString path = QDir::toNativeSeparators(G().DbConnection ? G().DbConnection->Path() : G().DbPath);
    const bool build = m_work == SearchIndexWork::Build;
    // The last argument is the height ShowTexts reserves below the message for the bar and the
    // count line.
    ShowTexts(GetText(build ? 1584 : 1587), GetText(build ? 1585 : 1588, path),
              kBarGap + kBarHeight + kLineGap + kLineHeight);
    const QRect bar = BarRect();
    // QRect::bottom() is top + height - 1, hence the +1: with the bar at y 100..109, the line
    // starts at 110 + 6 = 116.
    m_progress->setGeometry(bar.left(), bar.bottom() + 1 + kLineGap, bar.width(), kLineHeight);
    // The width stays as ShowTexts left it; the height ends kBottomMargin below the count line.
    setFixedSize(width(), m_progress->geometry().bottom() + 1 + kBottomMargin);
}

QRect frm_StartProgress::BarRect() const
{
    const QRect message = lbl_Message->geometry();
    // The bar spans the message's width and starts kBarGap below ContentBottom, so it follows
    // whatever height the texts took.
    return QRect(message.left(), ContentBottom() + kBarGap, message.width(), kBarHeight);
}

QString frm_StartProgress::ProgressText() const
{
    // Not counted yet.
    if (m_total < 0)
        return QString();
    const QLocale locale = VLocale::Locale();
    // Integer percent, with a guard against dividing by zero: 250 of 1000 gives 25, and a total of
    // 0 shows 0 percent.
    const qint64 percent = m_total > 0 ? m_done * 100 / m_total : 0;
    return GetText(1586, locale.toString(m_done), locale.toString(m_total), QString::number(percent));
}

void frm_StartProgress::Report(SearchIndexWork work, qint64 done, qint64 total)
{
    // Get loads the window on first use, so every Report reaches the same instance until Close
    // unloads it.
    forms::Get<frm_StartProgress>().Show(work, done, total);
}

void frm_StartProgress::Close()
{
    // Loaded returns null when nothing is loaded, so Close does nothing before the first report or
    // when called twice.
    if (auto *window = forms::Loaded<frm_StartProgress>())
        window->Unload();
}

void frm_StartProgress::Show(SearchIndexWork work, qint64 done, qint64 total)
{
    // Loaded by the first report (Get), with the words of its work.
    if (work != m_work) {
        m_work = work;
        Arrange();
    }
    // Any negative total becomes -1, the "not counted" state that ProgressText and paintEvent
    // check.
    m_total = total < 0 ? -1 : total;
    // done is clamped to 0..total, or to 0 while uncounted, so the bar never overfills: done 120
    // of total 100 stores 100.
    m_done = qBound<qint64>(0, done, qMax<qint64>(total, 0));
    m_progress->setText(ProgressText());
    // Visibility is read before ShowModeless, so only the first report waits for the window to be
    // exposed.
    const bool first = !isVisible();
    if (first)
        ShowModeless();
    update();
    // The start runs on this thread: the window is drawn now (the first time
    // once it is on the screen), and no input reaches the program meanwhile.
    const QDeadlineTimer deadline(first ? kFirstShowMs : 0);
    do {
        // Each pass handles pending events for at most 20 ms and leaves out user input, so clicks
        // and keys are not acted on during the start.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    } while (first && !(windowHandle() && windowHandle()->isExposed()) && !deadline.hasExpired());
    // One more pass after exposure lets the paint queued by the exposure go through.
    if (first)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void frm_StartProgress::closeEvent(QCloseEvent *event)
{
    // The window goes when the start ends, not before.
    event->ignore();
}

void frm_StartProgress::paintEvent(QPaintEvent *event)
{
    DialogForm::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1 px antialiased outline on pixel centres.
    const QRectF bar = QRectF(BarRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(forms::OleColor(palette::kButtonFace), 1));
    p.setBrush(forms::OleColor(palette::kInputBack));
    p.drawRoundedRect(bar, kBarHeight / 2.0, kBarHeight / 2.0);
    // Nothing is filled while uncounted, with a total of 0, or before the first item is done.
    if (m_total <= 0 || m_done <= 0)
        return;
    QRectF filled = bar.adjusted(1.5, 1.5, -1.5, -1.5);
    // The fill scales with done/total: an inner width of 200 at 50 of 200 gives 50 px.
    filled.setWidth(filled.width() * double(m_done) / double(m_total));
    p.setPen(Qt::NoPen);
    p.setBrush(forms::OleColor(palette::kAccent));
    p.drawRoundedRect(filled, filled.height() / 2.0, filled.height() / 2.0);
}

} // namespace vlt
