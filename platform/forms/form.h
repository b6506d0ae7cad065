#pragma once
// Global single-instance forms. Touching a form (Get<F>()) creates and loads it
// the first time; Unload destroys its window and the next touch loads a fresh
// one. What a form keeps across an unload (Title, Result ...) lives outside the
// window: declare it as static members of the form class.
//
//   class frm_Example : public vlt::forms::Form {
//   public:
//       static inline int Result = 2;   // survives Unload
//   protected:
//       void Form_Load() override;
//   };
//   vlt::forms::Get<frm_Example>().ShowModal(owner);

#include <QPointer>
#include <QWidget>
#include <functional>
#include <typeindex>

class QEventLoop;

namespace vlt::forms {

// Where a window's frame (title bar included) of that size stands centred in
// area; one larger than the area keeps its top and left edge inside it.
QPoint CentredFramePosition(const QRect &area, const QSize &frame);

class Form : public QWidget
{
    Q_OBJECT
public:
    enum class Border {
        Fixed,      // a framed window with a title bar
        Sizable,    // a framed window the user may resize
        None,       // a borderless dialog or popup that drags by its title
    };

    explicit Form(Border border = Border::Fixed);
    ~Form() override;

    // Modal over the owner (the active window when none is given): returns once
    // the form is unloaded or hidden.
    void ShowModal(QWidget *owner = nullptr);
    // Modeless, owned by the owner, else by the main window.
    void ShowModeless(QWidget *owner = nullptr);
    // Runs Form_Unload, closes the window and forgets it; a modal show returns.
    void Unload();
    bool IsLoaded() const { return !m_unloaded; }
    // True while its Form_Load runs.
    bool IsLoading() const { return m_loading; }
    bool IsShownModal() const { return m_modalLoop != nullptr || m_modalBySeam; }

    // With key preview the form sees every key of its controls first, in
    // Form_KeyDown; setting the key code to 0 there keeps it from the control.
    void SetKeyPreview(bool on) { m_keyPreview = on; }
    bool KeyPreview() const { return m_keyPreview; }

    // Pressing the left button on handle and moving drags the window, as its
    // caption bar would; a maximised window stays.
    void EnableTitleDrag(QWidget *handle);

    // Centre on the owner (or the screen) when first shown; default true.
    void SetCenterOnShow(bool on) { m_center = on; }

    // A control of the form by its object name; nullptr when there is none.
    QWidget *Control(const QString &name) const;

protected:
    // The form's load: runs once when the form is created by Get. Guarded.
    virtual void Form_Load() {}
    // Runs as the form unloads, before its window closes. Guarded.
    virtual void Form_Unload() {}
    // The language changed while the form is loaded: set again the texts the
    // form's code chose from the language; what the user typed stays. Guarded.
    virtual void Form_LanguageChanged() {}
    // Keys with classic codes; see SetKeyPreview. Guarded.
    virtual void Form_KeyDown(int &keyCode, int shift);

    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend struct FormAccess;
    void PlaceFor(QWidget *owner);
    void Attach(QWidget *owner);

    bool m_unloaded = false;
    bool m_loading = false;
    bool m_keyPreview = false;
    bool m_center = true;
    bool m_positioned = false;
    bool m_modalBySeam = false;
    QEventLoop *m_modalLoop = nullptr;
    QPoint m_dragOffset;
    bool m_manualDrag = false;
};

// What the registry and the key preview need of a form's protected hooks.
struct FormAccess
{
    static void Load(Form *form);
    static void LanguageChanged(Form *form);
    static bool PreviewKey(Form *form, QKeyEvent *event);
};

namespace detail {
Form *FindLoaded(std::type_index type);
void Register(std::type_index type, Form *form);
} // namespace detail

// The loaded instance of F, or nullptr.
template<class F>
F *Loaded()
{
    return static_cast<F *>(detail::FindLoaded(std::type_index(typeid(F))));
}

template<class F>
bool IsLoaded()
{
    return Loaded<F>() != nullptr;
}

// The global instance of F, created and loaded on first touch.
template<class F>
F &Get()
{
    if (F *form = Loaded<F>())
        return *form;
    F *form = new F();
    detail::Register(std::type_index(typeid(F)), form);
    FormAccess::Load(form);
    return *form;
}

template<class F>
void Unload()
{
    if (F *form = Loaded<F>())
        form->Unload();
}

// Every loaded form but except, in the order they were loaded, newest first.
QList<Form *> LoadedForms();
void UnloadAll(const QWidget *except = nullptr);

// The owner of modeless forms shown without one.
void SetMainWindow(QWidget *window);
QWidget *MainWindow();

// Tests answer modal forms here instead of a user: the handler gets the shown,
// loaded form and acts on it (clicks, keys); a form still loaded afterwards is
// unloaded. Returns the previous handler. Without a handler in test mode
// (VLT_TEST_MODE set) a modal form is unloaded at once, so nothing blocks.
using ModalHandler = std::function<void(Form &form)>;
ModalHandler SetModalHandler(ModalHandler handler);

// True when the program runs under the tests (VLT_TEST_MODE set): nothing may
// wait for a user.
bool InTestMode();

} // namespace vlt::forms
