/*
 * Builds the settings menu and opens its editors. ShowSettingButtons gives each button the tag i +
 * 1, and ButtonClick passes that tag to OpenSettingsEditor, which maps it to an editor. The
 * first-run links reuse those same numbers to open the next editor. The lock closes every editor
 * while the links are paused.
 */
#include "editors/settingselect.h"

#include "core/lib/settings.h"
#include "core/lib/texts.h"
#include "core/ui/mainwindow.h"
#include "core/ui/openwindow.h"
#include "editors/editorgroups.h"
#include "editors/editoropenhours.h"
#include "editors/editorsettings.h"
#include "editors/editorusers.h"
#include "editors/editorvenues.h"
#include "editors/recordeditor.h"
#include "platform/forms/pushbutton.h"

#include <QCoreApplication>

namespace vlt {

namespace {

// The menu in button order: its caption's text number.
constexpr int kMenuTexts[] = {162, 163, 199, 164, 165};

// LoadForOpening returns null when the editor's reads were stopped; nothing is shown then and the
// caller gets false.
template<class F>
bool OpenEditor()
{
    F *editor = LoadForOpening<F>(F::kReadWhat);
    if (!editor)
        return false;
    editor->ShowModeless(forms::MainWindow());
    return true;
}

} // namespace

frm_SettingSelect::frm_SettingSelect()
    : ButtonMenu(QStringLiteral("frm_SettingSelect"), QStringLiteral("Einstellungen"))
{
}

void frm_SettingSelect::ShowSettingButtons()
{
    QList<Choice> choices;
    // The tags follow button order, matching the switch below: index 2 gets tag "3" and text 199,
    // the groups editor.
    for (int i = 0; i < int(std::size(kMenuTexts)); ++i)
        choices.append({QString::number(i + 1), GetText(kMenuTexts[i])});
    BuildButtons(choices);
}

void frm_SettingSelect::ButtonClick(int index)
{
    const int number = btn_Select[index]->Tag().toInt();
    // The tag is read before Unload. The menu unloads and pending events run before the editor
    // opens modeless.
    Unload();
    QCoreApplication::processEvents();
    OpenSettingsEditor(number);
}

bool OpenSettingsEditor(int menuNumber)
{
    if (!MayChangeSettings())
        return false;
    switch (menuNumber) {
    case 1:
        return OpenEditor<frm_EditorVenues>();
    case 2:
        return OpenEditor<frm_EditorUser>();
    case 3:
        return OpenEditor<frm_EditorGroups>();
    case 4:
        return OpenEditor<frm_EditorOpenHours>();
    case 5:
        return OpenEditor<frm_EditorSettings>();
    default:
        return false;
    }
}

void ShowSettingsMenu(QWidget *owner)
{
    if (!MayChangeSettings())
        return;
    forms::Get<frm_SettingSelect>().ShowModal(owner);
}

void CloseSettingsEditors()
{
    // The pause lasts until the function returns, so none of these unloads leads on to the next
    // editor.
    const PauseFirstRunLinks paused;
    forms::Unload<frm_SettingSelect>();
    forms::Unload<frm_EditorVenues>();
    forms::Unload<frm_EditorUser>();
    forms::Unload<frm_EditorGroups>();
    forms::Unload<frm_EditorOpenHours>();
    forms::Unload<frm_EditorSettings>();
}

void InstallFirstRunChain()
{
    // The venue editor's own unload has made the first active venue current.
    SetFirstRunLink(QStringLiteral("frm_EditorGroups"), [] { OpenSettingsEditor(1); });
    // Groups and users both lead to the venues (1); the venues lead to opening hours (4), and
    // those lead to settings (5).
    SetFirstRunLink(QStringLiteral("frm_EditorUser"), [] { OpenSettingsEditor(1); });
    SetFirstRunLink(QStringLiteral("frm_EditorVenues"), [] { OpenSettingsEditor(4); });
    SetFirstRunLink(QStringLiteral("frm_EditorOpenHours"), [] { OpenSettingsEditor(5); });
}

void WireSettingsMenu(MainWindowParts &parts)
{
    InstallFirstRunChain();
    parts.settingsMenu = ShowSettingsMenu;
    // The previous lock is captured so it still runs, after the editors close; an empty one is
    // skipped.
    parts.lockProgram = [lock = parts.lockProgram](QWidget *owner) {
        CloseSettingsEditors();
        if (lock)
            lock(owner);
    };
}

} // namespace vlt
