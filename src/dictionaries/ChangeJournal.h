#pragma once
// The journal of dictionary edits of the current model: one entry per edit,
// a two-letter code whose second letter names the list ("A" category tree,
// "E" exclusion list, "S" substitutions), the time, the entry's fields and a
// random undo id. Kept beside the model in its ".chg" file.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace vx {

struct JournalEntry {
  QString code;        // "AA", "DA", "CA", "EA", "MA", "AE", "DE", "EE", "AS", "DS"
  double time = 0;     // days since 30 December 1899, fraction = time of day
  QStringList fields;  // the fields after the time
  int undoId = 0;

  // "CODE<TAB>time<TAB>field...": the time written with ".".
  QString line() const;
  // Reads a line; the time may use "." or ",". Nothing for a line without a
  // code and a readable time.
  static std::optional<JournalEntry> fromLine(const QString& line);
  bool operator==(const JournalEntry&) const = default;
};

// A random integer from 0 to 2147483646.
int UndoId();
// The day number of a date and time (local time).
double JournalTime(const QDateTime& when);

class ChangeJournal {
 public:
  const std::vector<JournalEntry>& entries() const { return entries_; }
  bool isEmpty() const { return entries_.empty(); }
  int size() const { return static_cast<int>(entries_.size()); }

  // Appends an entry stamped now with a fresh undo id; returns it.
  const JournalEntry& record(const QString& code, const QStringList& fields);
  void append(const JournalEntry& entry);
  // Removes the entry with this undo id; false when there is none.
  bool removeUndoId(int undoId);
  // Drops every entry whose code's second letter is `letter`.
  void PurgeJournalEntries(QChar letter);
  void clear() { entries_.clear(); }
  // An entry undone while the list of changes is shown keeps its place as
  // "*" until the list closes; removeUndone() then drops those.
  void markUndone(int index);
  void removeAt(int index);
  void removeUndone();

  QStringList lines() const;
  void setLines(const QStringList& lines);
  void setEntries(std::vector<JournalEntry> entries) { entries_ = std::move(entries); }

  // Called after every change of the entries (the undo buttons follow it).
  std::function<void()> changed;

 private:
  void notify() const {
    if (changed) changed();
  }
  std::vector<JournalEntry> entries_;
};

// The journal of the main window's model.
ChangeJournal& changeJournal();

}  // namespace vx
