#pragma once
// The paragraph text filter of the text preparation: keeps (Select) or blanks (Remove) the
// paragraphs of a document that contain one of a list of words or phrases, with a number of
// neighbouring non-empty paragraphs before and after each match.
//
// Blanking replaces a paragraph's characters by as many blanks and leaves every line break
// as it was, so a filtered document has the length and the line layout of the original and
// the engine's offsets still fit the stored document.
//
// Filter words: upper-cased, "_" stands for a blank (the dialog types blanks as "_"). A word
// is searched as a whole word; "TAX*" finds words beginning with TAX, "*TAX" words ending with
// it, "*TAX*" the letters anywhere. Only letters count, in the paragraph and in the word
// alike: every other character reads as a blank, so "e-mail", "e mail" and "e_mail" are one
// phrase. A word without any letter never matches.
//
// The filter settings live in the project's options file, section "TEXT FILTER".
#include <QString>
#include <QStringList>

namespace vx {

// The filter in force (set by CleanFilterList), read by every preparation while the main
// window's "Filter on words/phrases" is checked.
struct TextFilterState {
  QStringList TextFilterWords;   // upper-cased, "_" turned into a blank
  bool TextFilterSelect = true;  // true: keep matching paragraphs; false: blank them
  int TextFilterBefore = 0;      // non-empty paragraphs kept before each match
  int TextFilterAfter = 0;       // non-empty paragraphs kept after each match
};
TextFilterState& textFilter();

// The dialog's content as stored in section "TEXT FILTER".
struct TextFilterSettings {
  bool Included = true;  // "Included": Select mode
  QString Text;          // "Text": the word list, one item per line ("_" for blanks)
  int Before = 0;        // "Before", 0..99
  int After = 0;         // "After", 0..99
};
inline constexpr const char* TextFilterSection = "TEXT FILTER";
inline constexpr int MaxFilterContext = 99;

// Reads the stored settings of the open project (defaults without a project).
TextFilterSettings ReadTextFilterSettings();
// Writes the four keys to the open project's options file (marks the project modified).
void StoreTextFilterSettings(const TextFilterSettings& settings);

// The list as the dialog tidies it: lines trimmed, blank lines dropped.
QStringList CleanFilterLines(const QString& text);
// Sets the filter in force from the settings (words from CleanFilterLines).
void CleanFilterList(const TextFilterSettings& settings);
// The summary the main window shows for the settings: "Select paragraphs using 3 item(s)
// (tax, income, vat)", or "Click here to set text filter" for an empty list.
QString TextFilterLabel(const TextFilterSettings& settings);
// CleanFilterList, the summary into the main window's TextFilterLbl, and, with `store`, the
// settings into the options file. An emptied list is stored as well, so a cleared filter
// stays cleared.
void SettingsToLabel(const TextFilterSettings& settings, bool store);
// The stored settings of the open project become the filter in force and the summary;
// nothing is written. For project opening and the main window's check box.
void RefreshTextFilter();

// The search pattern of one filter word (see above): blanks mark whole-word ends, the star
// ends are open. Empty when the word has no letter.
QString MakeFilterPattern(const QString& word);

// Applies the filter in force, or `filter`, to a document.
void ApplyTextFilter(QString& text);
void ApplyTextFilter(QString& text, const TextFilterState& filter);

}  // namespace vx
