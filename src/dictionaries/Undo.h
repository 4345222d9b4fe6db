#pragma once
// Taking back dictionary edits: the listing of the change journal (this run's
// entries, and with "View prior changes" those of the model's ".chg" file),
// the description of each entry, the undo of one entry on the model, and the
// journal file written after each save of the model.
//
// Addresses: an entry of this run is its index in the journal; a prior entry
// 1,000,000 plus its index in the prior lines. An entry undone while the list
// is shown is marked "*" until the list closes, so that addresses hold.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "dictionaries/ChangeJournal.h"

namespace vx {

class ExclusionEditor;
class SubstitutionEditor;
class TCategorizationModel;
class TreeEditor;

inline constexpr int kPriorAddress = 1000000;

struct UndoHooks {
  // The drop panel removes its lines that point to this undo id
  // (kPriorAddress for a prior entry).
  std::function<void(int undoId)> removeDropUndoLines;
  // The undo buttons follow the journal.
  std::function<void()> checkIfCanUndo;
};
UndoHooks& undoHooks();

struct UndoRow {
  QString date;
  QString time;
  QString process;
  QString operation;
  int address = 0;
  bool newDay = false;  // its date differs from the row above
};

class UndoService {
 public:
  UndoService(TCategorizationModel& model, ChangeJournal& journal, TreeEditor& tree,
              ExclusionEditor& exclusion, SubstitutionEditor& substitution);

  // One letter ("A", "E", "S") or empty for every entry.
  QString processFilter;

  // Newest first; prior entries after the current ones when `history`.
  std::vector<UndoRow> LoadUndo(bool history);
  // Process and operation texts.
  static std::pair<QString, QString> GetUndoDescription(const JournalEntry& entry);
  static QString FormatChangeDescription(QString text);
  static QDateTime JournalDateTime(double dayNumber);

  // Undoes the addressed entry; "Cannot perform this operation!" when nothing
  // changed. `remove` deletes the entry, else it is marked "*".
  bool PerformUndo(int address, bool remove);
  bool PerformUndoFromId(int undoId, bool remove);

  // "Clear": every entry of this run; with `history` the prior ones too (the
  // next journal write then starts afresh).
  void Clear(bool history);
  // The list closed: marked entries go.
  void Closed();

  // The model `modelFile` was loaded: a new change list, its journal read and
  // the tree kept as its initial version (".~at") for restoring categories.
  void LoadChange(const QString& modelFile);
  // After a save of the model: with `logging` the journal file becomes the
  // prior lines followed by this run's entries.
  void SaveChange(const QString& modelFile, bool logging);
  const QString& modelFile() const { return modelFile_; }
  const QStringList& priorLines() const { return prior_; }

  static QString JournalFileName(const QString& modelFile);
  static QString InitialTreeFileName(const QString& modelFile);

 private:
  int undo(const JournalEntry& e);
  int undoDeletedCategory(const JournalEntry& e);
  void readPrior();
  TCategorizationModel& model_;
  ChangeJournal& journal_;
  TreeEditor& tree_;
  ExclusionEditor& exclusion_;
  SubstitutionEditor& substitution_;
  QString modelFile_;
  QStringList prior_;
  bool priorRead_ = false;
};

UndoService& undoService();

}  // namespace vx
