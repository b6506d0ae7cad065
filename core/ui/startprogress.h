#pragma once
// The window a start shows while a step of many seconds runs (the search
// index built for a file of an earlier version, or caught up with many
// reservations saved or deleted since the last start): what is done, why,
// and how far it has come. It comes before the main window and goes when the
// start ends; it asks nothing, so the start never waits for the user (what
// the step has to tell, no room on the disk, the main window tells).

#include "core/lib/searchindex.h"
#include "core/ui/dialogs.h"

namespace vlt {

class frm_StartProgress : public DialogForm
{
    Q_OBJECT
public:
    frm_StartProgress();

    // The work, the reservations done and their number (-1 while not
    // counted yet): shows the window on the first report and brings it up
    // to date, its words and the screen included.
    static void Report(SearchIndexWork work, qint64 done, qint64 total);
    // Unloads the window when it is shown.
    static void Close();

    // What the window shows now.
    SearchIndexWork Work() const { return m_work; }
    qint64 Done() const { return m_done; }
    qint64 Total() const { return m_total; }
    QString ProgressText() const;

protected:
    void Form_Load() override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void Show(SearchIndexWork work, qint64 done, qint64 total);
    // The title and message of the work, the bar and the line below them.
    void Arrange();
    QRect BarRect() const;

    SearchIndexWork m_work = SearchIndexWork::Build;
    qint64 m_done = 0;
    qint64 m_total = -1;
    forms::Label *m_progress = nullptr;
};

} // namespace vlt
