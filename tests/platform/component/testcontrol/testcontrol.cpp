// A tiny control library built only for the tests: one control with a
// property of each bag kind, an event with a by-reference argument, and the
// extender and ambient properties in use, and a text and an error of the
// host read and reported through the library's own copy of the seams.

#include <QKeyEvent>

#include "platform/base/seams.h"
#include "platform/component/usercontrol.h"

namespace {

// A test control, exposed through Qt properties and created by a plugin library under one ProgID,
// that saves and loads its state through the platform's property bag. A new control gets its
// values from InitProperties and a loaded one from ReadProperties, whose defaults mirror those
// WriteProperties passes. Each setter stores the value and then reports the property's name
// through PropertyChanged. Key presses go out through a by-reference KeyPress signal before they
// reach the caption. The library's factory builds this control only for its own ProgID.
const char *const kProgId = "vltTest.TestControl";
const char *const kDefaultCaption = "TestControl";
// Serves as the field's starting value and as the default of both ReadColor and WriteColor, so all
// three agree.
constexpr std::uint32_t kDefaultBackColor = 0x8000000F;

class TestControl : public vlt::UserControl
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(uint BackColor READ BackColor WRITE SetBackColor)
    Q_PROPERTY(QString FontName READ FontName)
    Q_PROPERTY(double FontSize READ FontSize)
    Q_PROPERTY(QString Picture READ Picture WRITE SetPicture)
    Q_PROPERTY(QString PictureFile READ PictureFile)
    Q_PROPERTY(int Count READ Count WRITE SetCount)
    Q_PROPERTY(bool Flag READ Flag WRITE SetFlag)
    Q_PROPERTY(QString ToolTipText READ ToolTipText WRITE SetToolTipText)
    Q_PROPERTY(QString LastAmbientChange READ LastAmbientChange)

public:
    using vlt::UserControl::UserControl;

    QString Caption() const { return m_caption; }
    uint BackColor() const { return m_backColor; }
    QString FontName() const { return m_font.Name; }
    double FontSize() const { return m_font.Size; }
    QString Picture() const { return m_picture; }
    QString PictureFile() const { return PicturePath(m_picture); }
    int Count() const { return m_count; }
    bool Flag() const { return m_flag; }
    QString ToolTipText() const { return m_toolTip; }
    QString LastAmbientChange() const { return m_lastAmbient; }

    void SetCaption(const QString &v) { m_caption = v; PropertyChanged(QStringLiteral("Caption")); }
    void SetBackColor(uint v) { m_backColor = v; PropertyChanged(QStringLiteral("BackColor")); }
    void SetPicture(const QString &v) { m_picture = v; PropertyChanged(QStringLiteral("Picture")); }
    void SetCount(int v) { m_count = v; PropertyChanged(QStringLiteral("Count")); }
    void SetFlag(bool v) { m_flag = v; PropertyChanged(QStringLiteral("Flag")); }
    // Also the tool tip the container shows.
    void SetToolTipText(const QString &v)
    {
        m_toolTip = v;
        // Without an extender the text is only kept here; with one it is copied to the extender's
        // own ToolTipText property before the change is reported.
        if (QObject *ext = Extender())
            ext->setProperty("ToolTipText", v);
        PropertyChanged(QStringLiteral("ToolTipText"));
    }

    // Text n of the host's language, its marker @1 filled.
    Q_INVOKABLE QString Translated(int number, const QString &p1) const { return vlt::GetText(number, p1); }
    // An error under the host's title text 30.
    Q_INVOKABLE void Fail(const QString &message) const { vlt::ReportError(vlt::GetText(30), message); }

    Q_INVOKABLE QString ExtenderName() const
    {
        const QObject *ext = Extender();
        // An absent extender gives an empty name rather than failing.
        return ext ? ext->property("Name").toString() : QString();
    }

    void InitProperties() override
    {
        m_caption = QString::fromLatin1(kDefaultCaption);
        // Only the font follows the container's ambient font here; the other fields keep their
        // initializers, except Count.
        m_font = Ambient().Font;
        // A new control counts from 1, a loaded one from the bag's 0.
        m_count = 1;
    }

    void ReadProperties(const vlt::PropertyBag &bag) override
    {
        // Each default here is the same one WriteProperties passes for that name, so a value
        // written and read back comes out unchanged.
        m_caption = bag.ReadProperty(QStringLiteral("Caption"), kDefaultCaption).toText();
        m_backColor = bag.ReadColor(QStringLiteral("BackColor"), kDefaultBackColor);
        m_font = bag.ReadFont(QStringLiteral("Font"), Ambient().Font);
        m_picture = bag.ReadPicture(QStringLiteral("Picture"));
        // The bag's integer is narrowed to int.
        m_count = int(bag.ReadProperty(QStringLiteral("Count"), 0).toInteger());
        m_flag = bag.ReadProperty(QStringLiteral("Flag"), true).toBool();
        m_toolTip = bag.ReadProperty(QStringLiteral("ToolTipText"), QString()).toText();
    }

    void WriteProperties(vlt::PropertyBag &bag) const override
    {
        bag.WriteProperty(QStringLiteral("Caption"), m_caption, kDefaultCaption);
        bag.WriteColor(QStringLiteral("BackColor"), m_backColor, kDefaultBackColor);
        // The ambient font is the default on both write and read, so a font equal to the
        // container's follows the container.
        bag.WriteFont(QStringLiteral("Font"), m_font, Ambient().Font);
        bag.WritePicture(QStringLiteral("Picture"), m_picture);
        bag.WriteProperty(QStringLiteral("Count"), m_count, 0);
        bag.WriteProperty(QStringLiteral("Flag"), m_flag, true);
        bag.WriteProperty(QStringLiteral("ToolTipText"), m_toolTip, QString());
    }

    // Only the latest name is kept, so after two ambient changes a test sees the second.
    void AmbientChanged(const QString &name) override { m_lastAmbient = name; }

signals:
    // The handler may change the character or take it back with 0.
    void KeyPress(short &KeyAscii);

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // Keys without text, such as arrows, or with text longer than one character raise no
        // KeyPress.
        if (event->text().size() != 1)
            return;
        short keyAscii = short(event->text().at(0).unicode());
        // A handler may overwrite keyAscii. For example, 'a' goes out as 97; if it comes back as 0
        // the caption stays the same, and if it comes back as 66 a 'B' is appended.
        emit KeyPress(keyAscii);
        if (keyAscii != 0)
            SetCaption(m_caption + QChar(keyAscii));
    }

private:
    QString m_caption = QString::fromLatin1(kDefaultCaption);
    std::uint32_t m_backColor = kDefaultBackColor;
    vlt::FontDesc m_font;
    QString m_picture;
    int m_count = 0;
    bool m_flag = true;
    QString m_toolTip;
    QString m_lastAmbient;
};

class TestControlLibrary : public vlt::ControlLibrary
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VLT_ICONTROLLIBRARY_IID)

public:
    QStringList ProgIDs() const override { return {QString::fromLatin1(kProgId)}; }
    QWidget *CreateControl(const QString &progId, QWidget *parent) override
    {
        // Any other ProgID gives nullptr. The new control is parented to parent, which deletes it
        // under Qt's ownership.
        return progId == QLatin1String(kProgId) ? new TestControl(parent) : nullptr;
    }
};

} // namespace

#include "testcontrol.moc"
