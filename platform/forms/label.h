#pragma once
// A label of a form: its caption is plain text, never rich text. A one-line
// caption too wide for the label ends in "…" instead of being cut.

#include <QLabel>
#include <cstdint>

namespace vlt::forms {

class Label : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QString Tag READ Tag WRITE SetTag)
    Q_PROPERTY(QString ToolTipText READ ToolTipText WRITE SetToolTipText)

public:
    explicit Label(QWidget *parent = nullptr, const QString &caption = QString());

    QString Caption() const { return text(); }
    void SetCaption(const QString &caption) { setText(caption); }
    const QString &Tag() const { return m_tag; }
    void SetTag(const QString &tag) { m_tag = tag; }
    QString ToolTipText() const { return m_toolTip; }
    void SetToolTipText(const QString &text);
    void SetForeColor(std::uint32_t oleColor);
    // The caption as it is painted: shortened with "…" when it doesn't fit.
    QString ShownText() const;
    // The width a one-line caption has to fit in.
    int TextRoom() const;

signals:
    void Click();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString m_tag;
    QString m_toolTip;
    // The last caption measured for the room it had, and what of it shows.
    struct Elision
    {
        bool valid = false;
        int room = 0;
        QString caption;
        QString shown;
    };
    mutable Elision m_elision;
};

} // namespace vlt::forms
