#pragma once
// The dictionaries drop panel without its widgets: the targets a model
// offers, the words shown for a target or category, the panel's own undo list
// (lines pointing into the change journal), the undo hint, the hit test of a
// drag over the panel, and the move of dropped words into a list.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace vx {

class ChangeJournal;
class ExclusionEditor;
class ModelInformation;
class TCategorizationModel;
class TreeEditor;
struct JournalEntry;

inline const QString kExclusionTarget = QStringLiteral("EXCLUSION LIST");
inline const QString kSubstitutionTarget = QStringLiteral("SUBSTITUTION");
inline const QString kNewCategoryTarget = QStringLiteral("NEW CATEGORY");
inline const QString kRootTarget = QStringLiteral("<ROOT>");

// The targets in their order; the locks on the exclusion list and on the
// categorization dictionary take theirs away.
QStringList DropTargets(const ModelInformation& info);

// What the panel has selected: a target, or a category of the model (by id).
struct DropSelection {
  QString target;  // one of the targets; empty for a category
  std::uint64_t categoryId = 0;
  QString categoryText;  // as the panel shows it
  bool isCategory() const { return target.isEmpty() && !categoryText.isEmpty(); }
  bool isEmpty() const { return target.isEmpty() && categoryText.isEmpty(); }
};

// The words of the selection: the exclusion list; the substitutions as
// "word = replacement" (words beginning with "=" left out); nothing for
// "NEW CATEGORY" and "<ROOT>"; a category's direct words, sorted (a category
// reading "<ROOT>" that names no model item: the top level's words).
QStringList DropWordList(const TCategorizationModel& model, const DropSelection& selection);

// The category path of a selected category ("\A\B"); empty when it is gone.
QString DropCategoryPath(const TCategorizationModel& model, const DropSelection& selection);

// A drag position relative to the source grid's origin lies over the panel
// docked at the grid's left.
bool MouseOverDropPanel(int panelWidth, int panelHeight, int x, int y);

// "Undo %s" for the categorization, "Undo %s from %s" for a removal, else
// "Undo %s in %s".
QString DropUndoHint(const JournalEntry& newest);

// The panel's undo list: one line per action, "undo id" TAB origin text.
class DropUndoList {
 public:
  const QStringList& lines() const { return lines_; }
  bool isEmpty() const { return lines_.isEmpty(); }
  void clear() { lines_.clear(); }
  // Points a line at the newest journal entry; nothing when the journal is
  // empty. True when a line was added.
  bool AddUndoDropList(const ChangeJournal& journal, const QString& origin);
  // The id of the newest line; -1 when empty.
  int lastUndoId() const;
  // Drops every line of this id.
  void removeUndoId(int undoId);

 private:
  QStringList lines_;
};
DropUndoList& dropUndoList();

// The panel's Undo: both lists hold lines and the user may edit the model.
bool CanUndoDrop(const DropUndoList& list, const ChangeJournal& journal, bool editingRight);

// The origin text the panel writes for its own actions: the index of the
// newest journal entry, TAB, "D".
QString PanelOrigin(const ChangeJournal& journal);

struct MoveToDictActions {
  // "SUBSTITUTION": asks a replacement for one word; true when one was stored.
  std::function<bool(const QString& word)> askSubstitution;
  // "NEW CATEGORY": the Add Words dialog with the words; true on OK.
  std::function<bool(const QStringList& words)> addToNewCategory;
};

// Moves the words (one per line) to the selection: the exclusion list, a
// substitution per word, the top level, a new category, or the category.
// True when the words went somewhere (no selection: true, nothing done).
bool MoveToDict(const QString& words, const DropSelection& selection, TCategorizationModel& model,
                TreeEditor& tree, ExclusionEditor& exclusion, const MoveToDictActions& actions);

}  // namespace vx
