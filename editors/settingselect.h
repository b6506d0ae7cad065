#pragma once
// The settings menu: one button per master-data and settings editor, in the
// order venues, users, customer groups, opening hours, settings. A click
// closes the menu and opens that editor modeless over the main window.
//
// Here also live the links of the first-run chain (editors/recordeditor.h):
// groups or users lead to the venues, the venues (after making the first
// active venue the current one) to the opening hours, those to the settings,
// whose unload ends the chain.
//
// Under user management only an administrator opens the menu or an editor of
// it; the lock closes every such editor before its backdrop shows.

#include "core/ui/buttonmenu.h"

namespace vlt {

struct MainWindowParts;

class frm_SettingSelect : public ButtonMenu
{
    Q_OBJECT
public:
    frm_SettingSelect();

    // Builds the five menu buttons and sizes the form; run by the load.
    void ShowSettingButtons();

protected:
    void BuildChoices() override { ShowSettingButtons(); }
    void ButtonClick(int index) override;
};

// Opens the editor of menu number 1 to 5 modeless over the main window (an
// open one stays the same instance); another number, an editor this program
// lacks, or a user without the right opens nothing, and neither does one
// whose reads another workstation's lock stopped (the user is told so).
// True when it opened.
bool OpenSettingsEditor(int menuNumber);

// The main window's settings button: the menu, modal over owner.
void ShowSettingsMenu(QWidget *owner);

// Unloads every open editor of the menu without running a first-run link;
// unsaved input is dropped as by Cancel.
void CloseSettingsEditors();

// Sets the first-run chain's links.
void InstallFirstRunChain();

// The settings button opens the menu; the lock closes the editors first.
// Also installs the first-run chain.
void WireSettingsMenu(MainWindowParts &parts);

} // namespace vlt
