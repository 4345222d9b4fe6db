#pragma once
// Edits of the model's exclusion (stop word) list: the three ways other windows
// add words, removal and editing with their journal entries ("AE", "DE",
// "EE"), and the list's files (".exc" ANSI, ".stop" UTF-8, a model file's
// "[EXCLUSION]" section). The list box of the Exclusion tab only shows
// model.exclusionList, sorted.
//
// A phrase is one item with its words joined by "_". Callers run the model's
// change notification unless a function says it does.
#include <QString>
#include <QStringList>
#include <functional>

namespace vx {

class ChangeJournal;
class TCategorizationModel;

struct ExclusionHooks {
  // True when the text engine already excludes the word (instance 0). Empty:
  // the engine binding is asked.
  std::function<bool(const QString& word)> excludedByEngine;
  // The drop panel re-checks its undo button.
  std::function<void()> checkIfCanUndo;
  // A Text Processing option changed (SimplyReActivate of the main window).
  std::function<void()> simplyReActivate;
};
ExclusionHooks& exclusionHooks();

class ExclusionEditor {
 public:
  ExclusionEditor(TCategorizationModel& model, ChangeJournal& journal);

  // One word, no journal entry, skipped when the engine excludes it.
  bool AddToExclusionList(const QString& word);
  // Each new non-empty word, one "AE" entry; no engine check. Returns the
  // entry's undo id, -1 when nothing was added.
  int AddWordsToExclusionList(const QStringList& words, bool journal = true);
  // Words separated by blanks, engine check, one "AE" entry.
  int AddTextToExclusionList(const QString& text);

  // The Add command with the dialog's text: blanks inside a line become "_",
  // every line one item.
  int AddTypedText(const QString& typed);
  // Removes the items, one "DE" entry; the results are out of date.
  void Remove(const QStringList& items);
  // Replaces the items by the typed text as one "EE" entry.
  void Edit(const QStringList& items, const QString& typed);
  // Merge and Import with a chosen file: asks before appending to a list that
  // is not empty; the words go in as one "AE" entry. Throws when the file
  // cannot be read. Returns the number of words added.
  int MergeFile(const QString& fileName);
  // Removes the words found in the list (no journal); returns how many.
  int RemoveWords(const QStringList& words);

  bool contains(const QString& word) const;

 private:
  void changedList();
  TCategorizationModel& model_;
  ChangeJournal& journal_;
};

ExclusionEditor& exclusionEditor();

// The typed text of the Add Words dialog as items: blanks to "_", line breaks
// to blanks, trimmed.
QString TypedTextToItems(const QString& typed);
// Journal fields split into words: blanks and ";" separate.
QStringList SplitChangeWords(const QString& text);
// The list as shown: case-insensitive order.
QStringList SortedExclusionList(const QStringList& list);

// Files. ".exc": ANSI written, read as UTF-8 when valid else ANSI; ".stop":
// UTF-8; anything else: the "[EXCLUSION]" section of a model file. Throws
// std::runtime_error when the file cannot be read or written.
QStringList ReadExclusionFile(const QString& fileName);
// Filter entry 1 writes name.exc in ANSI, entry 2 name.stop in UTF-8; returns
// the name written.
QString WriteExclusionFile(const QStringList& list, const QString& fileName, int filterEntry);

inline const QString kExclusionImportFilter = QStringLiteral(
    "Unicode stop word list (*.stop *.STOP);;ANSI Exclusion list (*.exc *.EXC);;From a "
    "categorization process (*.vmodel *.VMODEL)");
inline const QString kExclusionExportFilter =
    QStringLiteral("ANSI exclusion list (*.exc);;Unicode exclusion list (*.stop)");

}  // namespace vx
