#pragma once
// The options dialog in its two forms: "#200", the full one of the tray
// menu, and "#201", the small one of /O with About and Start in System Tray.

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;

namespace layvault {

// Set by Clean Registry: the tray program ends after the dialog.
bool &RegistryCleaned();

// The box that shows the export folder, shortened in the middle.
class ExportLocationLabel : public QWidget {
    Q_OBJECT
public:
    explicit ExportLocationLabel(QWidget *parent = nullptr);
    // The text as drawn in the current width.
    QString shownText() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect textRect() const;
};

class OptionsDialog : public QDialog {
    Q_OBJECT
public:
    // templateName: "#200" or "#201".
    explicit OptionsDialog(const QString &templateName, QWidget *parent = nullptr);

    // The control of that id (the ids the dialog has always had: 1 OK,
    // 2 Cancel, 1000-1017 switches and buttons, 2013 language, 2014 "...",
    // 2015 export folder); null when this form lacks it.
    QWidget *control(int id) const;
    bool isFull() const { return m_full; }

    // OK: takes the switches and the language. Cancel puts back the language
    // and the export folder as they were when the dialog opened.
    void accept() override;
    void reject() override;

    // Puts the texts of the current language on the dialog.
    void setTexts();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void toggleShellExtension();
    void updateShellExtButtonText();
    void cleanRegistry();
    void browseExportFolder();
    void showAbout();
    void startTray();
    quintptr ownerId();

    bool m_full = true;
    bool m_shellExtRegistered = false;
    quint8 m_savedLanguage = 1;
    QString m_savedExportLocation;
    QComboBox *m_language = nullptr;
    ExportLocationLabel *m_location = nullptr;
    QLabel *m_desktop = nullptr;
};

} // namespace layvault
