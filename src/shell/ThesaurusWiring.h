#pragma once
// Thesauri and definitions in the program: the definitions window beside the
// category tree ("View definition"), the Categorization tab's Suggest button
// with its suggested-words window, and the primary thesaurus package.
namespace vx {

class TSuggestDlg;

void WireThesaurus();
// "&Basic...": the suggested-words window, created on first use.
void ShowSuggestedWords();
// The window once created; null before.
TSuggestDlg* SuggestDialog();

}  // namespace vx
