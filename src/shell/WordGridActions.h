#pragma once
// What the word grid's commands hand to other windows, without the windows:
// the undo texts of the drop panel, the item texts of keyword-in-context,
// retrieval and co-occurrence, the keyword and variable choices of a preset
// retrieval, the removal of words from the results for a while, the tokens a
// pattern of the category tree matches, and the run of the dictionary builder.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace vx {

class CategoryTree;
class FastStringList;

// Every word sent from a result grid or the suggestions to a dictionary since the last run.
QStringList& MovedGridWords();

// Drop of grid words on the drop panel: "F", the inner page, TAB, the words joined by "|".
QString GridDropUndoText(int innerPage, const QStringList& words);
// A change of the journal: the index of its last entry, TAB, the kind ("D" or "I").
QString JournalDropUndoText(int lastEntryIndex, const QString& kind);

// Keyword retrieval and co-occurrence: character 31 around and between the words.
QString UnitSeparatedItems(const QStringList& words);

// The keyword-in-context list for the words joined by ";": 2 (user words) for
// several words, else 1 while Leftover is shown, else 0.
int KwicListFor(const QString& joinedWords, bool leftoverShown);

// A title ending in "...": its second TAB field is looked up among the lines
// "name TAB description"; the title becomes field 1, TAB, the full description.
// Any other title, or one whose name is not found, stays as it is.
QString CompleteRetrievalTitle(const QString& title, const QStringList& descriptionLines);
// The keyword is checked when it stands between two ";" or two characters 31
// of the items (which are wrapped in characters 31).
bool RetrievalKeywordChecked(const QString& keyword, const QString& wrappedItems);
// The variables list of the retrieval window leaves out "R3C_N0" and documents.
bool RetrievalVariableListed(const QString& name, bool isDocument);
// A listed variable is checked when it is an independent variable or stands
// between two ";" of `variables`.
bool RetrievalVariableChecked(const QString& name, const QStringList& independentVariables,
                              const QString& variables);

// The results count as current while `body` runs (a retrieval preset from the
// results); the flag gets its value back however `body` ends.
void RunWithResultsCurrent(bool& resultsOutOfDate, const std::function<void()>& body);

// "Remove temporarily": every word goes to `removed` and out of `included`
// (found all at once, deleted in one pass). Returns how many left `included`.
int RemoveWordsTemporarily(const QStringList& words, FastStringList& included,
                           QStringList& removed);
// The first row of `column0` holding each word (once per word), ascending.
std::vector<int> FirstRowsOfWords(const QStringList& words, const QStringList& column0);

// The name of a tree item: the text before " (".
QString TreeItemName(const QString& text);
// "View match...": when a name holds "*", "?" or "#", the tokens (one per
// line) that match any of the names by wildcard, each once, sorted; empty otherwise.
QStringList TokensMatchingNames(const QString& tokens, const QStringList& names);

// The dictionary builder beside the program.
inline const QString kDictionaryBuilder = QStringLiteral("Glossmaker.exe");
inline const QString kLeftoverFile = QStringLiteral("LEFTOVER.TMP");
inline const QString kTreeExchangeFile = QStringLiteral("TEMP.CAT");
enum class BuilderOutcome { NotInstalled, Failed, Reloaded };
// Writes the leftover words to "LEFTOVER.TMP" in the base work folder (deleted
// first; written only when there are words) and the tree as TAB-indented lines
// to "TEMP.CAT" in the run's work folder, runs the builder of the program
// folder with that file's path as its one argument and waits; only an exit code
// of 0 reads the tree back from "TEMP.CAT". `error` says why a run failed.
BuilderOutcome RunDictionaryBuilder(const QString& programFolder, const QString& baseWorkFolder,
                                    const QString& workFolder, const QStringList& leftoverWords,
                                    CategoryTree& tree, QString* error = nullptr);
// The builder's file in the program folder (any letter case), empty when absent.
QString DictionaryBuilderFile(const QString& programFolder);
// "wweb.ww3" in the program's "Proof" folder (any letter case): the data the
// builder's "&Advanced..." suggestions come from.
bool WordWebDataInstalled(const QString& programFolder);

}  // namespace vx
