/*
 * Applies the loaded language's lines for one form to that form's controls. TranslateForm keeps
 * only the lines whose key starts with the form's name and hands each one to a Translator. The
 * Translator indexes the form's own named objects once, by lower-cased name. For each line it
 * finds the property word, parses the control name and index, picks the object and sets the text
 * through the matching setter. A line that cannot be placed is reported on its own, and the
 * remaining lines still apply.
 */
#include "core/ui/translateform.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QMultiHash>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

#include <initializer_list>

#include "core/lib/errorseam.h"
#include "core/lib/globals.h"
#include "core/lib/language.h"
#include "core/lib/texts.h"
#include "platform/base/vbtext.h"
#include "platform/forms/form.h"

namespace vlt {

namespace {

// Numbers of the messages about form lines that don't fit the form.
constexpr int kTitleText = 30;
constexpr int kNoControlText = 950;   // @1 control, @2 property, @3 form
constexpr int kNoPropertyText = 951;  // @1 control, @2 property
constexpr int kNoElementText = 952;   // @1 control, @2 property, @3 index

enum class Word { FormCaption, TabCaption, ColumnHeaders, Text, Caption, ToolTipText, None };

// The first table entry found anywhere in the key wins, ignoring case, and word receives that
// entry without its leading dot. For example, "frm_Main.btn_Quit.Caption" returns Word::Caption
// with word "Caption".
Word FindWord(const QString &key, QString *word)
{
    static const std::pair<const char *, Word> words[] = {
        {".FormCaption", Word::FormCaption}, {".TabCaption", Word::TabCaption},
        {".ColumnHeaders", Word::ColumnHeaders}, {".Text", Word::Text},
        {".Caption", Word::Caption}, {".ToolTipText", Word::ToolTipText}};
    for (const auto &[text, w] : words) {
        if (key.contains(QLatin1String(text), Qt::CaseInsensitive)) {
            *word = QLatin1String(text + 1);
            return w;
        }
    }
    return Word::None;
}

// A form line's control: its name, and its index when the key has "(...)".
struct Target
{
    QString name;
    bool named = false;     // the key has a second "."
    bool hasIndex = false;
    QString indexText;
    bool indexOk = false;
    int index = 0;
};

// Example: for "frm_Main.pic_Frame(2).Text", rest is "pic_Frame(2).Text", so name becomes
// "pic_Frame", indexText "2" and index 2 with indexOk set. Without "(", the name runs up to the
// next dot.
Target ParseTarget(const QString &key)
{
    Target t;
    const qsizetype dot = key.indexOf(QLatin1Char('.'));
    // A key needs two dots to name a control, so "frm_Main.Text" leaves named false and no name.
    t.named = dot >= 0 && key.indexOf(QLatin1Char('.'), dot + 1) >= 0;
    if (!t.named)
        return t;
    const QString rest = key.mid(dot + 1);
    const qsizetype open = rest.indexOf(QLatin1Char('('));
    if (open < 0) {
        t.name = rest.left(rest.indexOf(QLatin1Char('.')));
        return t;
    }
    t.name = rest.left(open);
    t.hasIndex = true;
    const qsizetype close = rest.indexOf(QLatin1Char(')'), open + 1);
    t.indexText = close < 0 ? rest.mid(open + 1) : rest.mid(open + 1, close - open - 1);
    t.index = Trim(t.indexText).toInt(&t.indexOk);
    // A missing ")" takes the rest of the key as the index text, but the index never counts as
    // valid, even when that text parses.
    t.indexOk = t.indexOk && close >= 0;
    return t;
}

enum class Outcome { Done, NoProperty, NoElement };

// A QTabWidget is resolved to its tab bar, and tabs count from 0. An object with no tabs yields
// NoProperty, while an index out of range yields NoElement.
Outcome SetTabCaption(QObject *o, int index, const QString &value)
{
    QTabBar *bar = qobject_cast<QTabBar *>(o);
    if (auto *tabs = qobject_cast<QTabWidget *>(o))
        bar = tabs->tabBar();
    if (!bar)
        return Outcome::NoProperty;
    if (index < 0 || index >= bar->count())
        return Outcome::NoElement;
    bar->setTabText(index, value);
    return Outcome::Done;
}

// The header keeps its icon: only the display text changes.
Outcome SetColumnHeader(QObject *o, int index, const QString &value)
{
    auto *view = qobject_cast<QAbstractItemView *>(o);
    if (!view || !view->model())
        return Outcome::NoProperty;
    // Line indices count from 1 and model sections from 0, so index 1 sets section 0. A refused
    // setHeaderData is reported as a missing property.
    if (index < 1 || index > view->model()->columnCount())
        return Outcome::NoElement;
    return view->model()->setHeaderData(index - 1, Qt::Horizontal, value) ? Outcome::Done
                                                                           : Outcome::NoProperty;
}

// Only the first name the object declares is tried; if setProperty on it fails, the later names
// are not attempted.
Outcome SetFirstProperty(QObject *o, std::initializer_list<const char *> names, const QString &value)
{
    for (const char *name : names) {
        if (o->metaObject()->indexOfProperty(name) >= 0)
            return o->setProperty(name, value) ? Outcome::Done : Outcome::NoProperty;
    }
    return Outcome::NoProperty;
}

class Translator
{
public:
    // A multi-hash is used because the elements of a control array share one name. Objects that
    // belong to a nested form are left out.
    explicit Translator(QWidget *form) : m_form(form)
    {
        for (QObject *o : form->findChildren<QObject *>())
            if (!o->objectName().isEmpty() && IsOwnControl(form, o))
                m_controls.insert(o->objectName().toLower(), o);
    }

    void Apply(const QString &line)
    {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString key = Trim(line.left(eq));
        QString value = RTrim(line.mid(eq + 1));
        // The two characters "/n" in a language text stand for a line break.
        value.replace(QLatin1String("/n"), QLatin1String("\r\n"));

        QString word;
        const Word w = FindWord(key, &word);
        if (w == Word::None)
            return;
        if (w == Word::FormCaption) {
            m_form->setWindowTitle(value);
            return;
        }

        const Target t = ParseTarget(key);
        const QList<QObject *> found = m_controls.values(t.name.toLower());
        // When the key has no control part, the whole key is put in the message in place of a
        // control name.
        if (!t.named || found.isEmpty()) {
            Report(key, GetText(kNoControlText, t.named ? t.name : key, word, m_form->objectName()));
            return;
        }
        const bool needsIndex = w == Word::TabCaption || w == Word::ColumnHeaders;
        QObject *control = nullptr;
        // Tab and column lines address an element inside one control, so the first object of that
        // name is taken and its Index property is not consulted.
        if (needsIndex) {
            control = found.first();
        } else {
            for (QObject *o : found) {
                const QVariant index = o->property(kControlIndexProperty);
                // Otherwise an object fits only when it has an Index exactly when the key has one,
                // and the two values are equal.
                if (index.isValid() == t.hasIndex && (!t.hasIndex || (t.indexOk && index.toInt() == t.index))) {
                    control = o;
                    break;
                }
            }
        }
        if (!control || (t.hasIndex && !t.indexOk) || (needsIndex && !t.hasIndex)) {
            ReportNoElement(key, t, word);
            return;
        }

        Outcome outcome = Outcome::NoProperty;
        switch (w) {
        case Word::TabCaption:
            outcome = SetTabCaption(control, t.index, value);
            break;
        case Word::ColumnHeaders:
            outcome = SetColumnHeader(control, t.index, value);
            break;
        case Word::Text:
            outcome = SetFirstProperty(control, {"Text", "text", "plainText", "currentText"}, value);
            break;
        case Word::Caption:
            outcome = SetFirstProperty(control, {"Caption", "text", "title"}, value);
            break;
        case Word::ToolTipText:
            // Tool tips stay on one line: each break produced from "/n" becomes " - ".
            outcome = SetFirstProperty(control, {"ToolTipText", "toolTip"},
                                       value.replace(QLatin1String("\r\n"), QLatin1String(" - ")));
            break;
        default:
            break;
        }
        if (outcome == Outcome::NoProperty)
            Report(key, GetText(kNoPropertyText, t.name, word));
        else if (outcome == Outcome::NoElement)
            ReportNoElement(key, t, word);
    }

private:
    // Without the message texts in the language the line's key still tells
    // which control and property it is.
    static void Report(const QString &key, const QString &message)
    {
        // An empty message, as when the language lacks these texts, falls back to the bare key.
        ReportInfo(GetText(kTitleText), message.isEmpty() ? key : message);
    }

    static void ReportNoElement(const QString &key, const Target &t, const QString &word)
    {
        Report(key, GetText(kNoElementText, t.name, word, QLatin1Char('(') + t.indexText + QLatin1Char(')')));
    }

    QWidget *m_form;
    QMultiHash<QString, QObject *> m_controls;
};

} // namespace

// Walks up from the control's parent until it reaches form. Any forms::Form met on the way means
// the control belongs to that inner form. A chain that never reaches form still counts as own
// unless a Form appears in it.
bool IsOwnControl(const QWidget *form, const QObject *control)
{
    for (const QObject *o = control->parent(); o && o != form; o = o->parent())
        if (qobject_cast<const forms::Form *>(o))
            return false;
    return true;
}

void TranslateForm(QWidget *form)
{
    // Without a language file path nothing is changed, and events are not processed.
    if (!form || G().LanguageFilePath.isEmpty())
        return;

    // Only the lines of this form: those whose key begins with its name.
    const QString prefix = form->objectName() + QLatin1Char('.');
    QStringList formLines;
    for (const QString &line : LanguageLines()) {
        // Lines that start with an apostrophe, and lines without "=", are not form lines.
        if (line.startsWith(QLatin1Char('\'')) || !line.contains(QLatin1Char('=')))
            continue;
        // The prefix includes the dot and is matched without regard to case, so "frm_Main." does
        // not take the lines of "frm_MainX".
        if (Trim(line).startsWith(prefix, Qt::CaseInsensitive))
            formLines.append(line);
    }

    Translator translator(form);
    for (const QString &line : std::as_const(formLines))
        translator.Apply(line);

    // Let the new texts paint before the form goes on loading.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace vlt
