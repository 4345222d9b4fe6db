#pragma once
// The interface-language switch of the main window (its "Language" menu) and
// the language resources of the Language and Postprocessing tabs.
#include <QString>

namespace vx {

class TForm1;

// The menu entries, the resource controls and the main window's hooks.
void InstallInterfaceLanguage(TForm1* main);

// LangSwitchStart, the translation files for `code` loaded (English drops
// them), every caption of the main window translated again, LangSwitched.
void SwitchInterfaceLanguage(int code);

// The Language tab's lists refilled from the folders.
void FillThesaurusList();
void FillLemmatizationList();
void UpdateLangList();
void ShowSpellingLanguages();
// "Add or Remove Language Resources".
void AddRemoveLanguages();

}  // namespace vx
