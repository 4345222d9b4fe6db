#pragma once
// The unknown-words review in the program: the "Misspellings & Unknowns" page,
// its search over the last run, the actions on the documents and the model,
// "Automatic Replacements" behind the extraction settings, and the release
// of the word lists.
namespace vx {

class TUnknownDlg;
class TReplacementDlg;

void WireUnknownWords();
// The docked window, created on first use; null before the main window exists.
TUnknownDlg* UnknownDlg();
// The "Automatic Replacements" dialog, created once.
TReplacementDlg* ReplacementDlg();

}  // namespace vx
