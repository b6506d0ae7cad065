#pragma once
// The about window: the program's name and version with a web and a mail
// link. Shown as the tray program's splash, from the tray menu and from the
// About button of the small options dialog.

#include <QIcon>
#include <QPointer>
#include <QRect>
#include <QWidget>

namespace layvault {

class AboutWindow : public QWidget {
    Q_OBJECT
public:
    // Not yet visible; owner (may be null) takes no input while it shows.
    explicit AboutWindow(QWidget *owner);
    ~AboutWindow() override;

    QWidget *owner() const { return m_owner; }
    // Where the links were drawn (set by the first paint).
    QRect webLinkRect() const { return m_webRect; }
    QRect mailLinkRect() const { return m_mailRect; }
    static QString WebAddress();
    static QString MailAddress();
    // The mail link with its subject.
    static QUrl MailUrl();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QPointer<QWidget> m_owner;
    QRect m_webRect;
    QRect m_mailRect;
    bool m_wasActive = false;
};

// The open about window, null when none is open.
AboutWindow *CurrentAboutWindow();
// The window that owns the next about window (null: none).
QPointer<QWidget> &AboutOwner();
// Creates the about window owned by owner, not yet visible.
AboutWindow *CreateAboutWindow(QWidget *owner);
// Creates the about window owned by AboutOwner() and shows it.
void ShowAboutWindow();

// The program's icon: a screen with icons on it, drawn at the size asked.
QIcon LayvaultIcon();

} // namespace layvault
