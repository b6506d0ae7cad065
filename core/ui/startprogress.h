#pragma once
// The window a start shows while a one-time step of many seconds runs (the
// search index that a file of an earlier version lacks): what is done, why,
// and how far it has come. It comes before the main window and goes when the
// start ends.

#include "core/ui/dialogs.h"

namespace vlt {

class frm_StartProgress : public DialogForm
{
    Q_OBJECT
public:
    frm_StartProgress();

    // The reservations done and their number (-1 while not counted yet):
    // shows the window on the first report and brings it up to date, the
    // screen included.
    static void Report(qint64 done, qint64 total);
    // Unloads the window when it is shown.
    static void Close();

    // What the window shows now.
    qint64 Done() const { return m_done; }
    qint64 Total() const { return m_total; }
    QString ProgressText() const;

protected:
    void Form_Load() override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void Show(qint64 done, qint64 total);
    QRect BarRect() const;

    qint64 m_done = 0;
    qint64 m_total = -1;
    bool m_closing = false;
    forms::Label *m_progress = nullptr;
};

} // namespace vlt
