/*
 * Turns journal entries into tab-separated lines and back, and stamps them with a day-number time
 * and a random undo id. ChangeJournal holds the entries in order. Each method here that changes
 * them calls notify, so the changed callback runs. changeJournal() hands out one shared journal.
 * lines() and setLines() round-trip the whole list, and setLines() drops lines it cannot read.
 */
#include "dictionaries/ChangeJournal.h"

#include <QRandomGenerator>
#include <algorithm>

namespace vx {

QString JournalEntry::line() const {
  // The time gets ten decimals, then trailing zeros and a bare point are cut: 45000.5 becomes
  // "45000.5000000000", then "45000.5"; 45000.0 ends as "45000".
  QString out = code + u'\t' + QString::number(time, 'f', 10);
  // Trailing zeros carry nothing.
  while (out.endsWith(u'0')) out.chop(1);
  if (out.endsWith(u'.')) out.chop(1);
  for (const QString& field : fields) out += u'\t' + field;
  return out;
}

std::optional<JournalEntry> JournalEntry::fromLine(const QString& line) {
  const QStringList parts = line.split(u'\t');
  // The code must be exactly two characters. A line with only a code and a time gives an entry
  // with no fields.
  if (parts.size() < 2 || parts[0].size() != 2) return std::nullopt;
  QString number = parts[1].trimmed();
  // The comma is accepted as a decimal mark, so "45000,5" reads as 45000.5.
  number.replace(u',', u'.');
  bool ok = false;
  const double time = number.toDouble(&ok);
  if (!ok) return std::nullopt;
  JournalEntry entry;
  entry.code = parts[0];
  entry.time = time;
  entry.fields = parts.mid(2);
  // Lines carry no undo id, so every loaded entry gets a fresh random one.
  entry.undoId = UndoId();
  return entry;
}

int UndoId() { return static_cast<int>(QRandomGenerator::global()->bounded(2147483647u)); }

double JournalTime(const QDateTime& when) {
  static const QDate epoch(1899, 12, 30);
  const double days = static_cast<double>(epoch.daysTo(when.date()));
  // Whole days since the epoch plus the fraction of the day: 06:00 gives 21600000 / 86400000 =
  // 0.25.
  return days + when.time().msecsSinceStartOfDay() / 86400000.0;
}

const JournalEntry& ChangeJournal::record(const QString& code, const QStringList& fields) {
  entries_.push_back({code, JournalTime(QDateTime::currentDateTime()), fields, UndoId()});
  notify();
  return entries_.back();
}

void ChangeJournal::append(const JournalEntry& entry) {
  entries_.push_back(entry);
  notify();
}

bool ChangeJournal::removeUndoId(int undoId) {
  // Only the first entry with this id is removed.
  const auto it = std::find_if(entries_.begin(), entries_.end(),
                               [undoId](const JournalEntry& e) { return e.undoId == undoId; });
  if (it == entries_.end()) return false;
  entries_.erase(it);
  notify();
  return true;
}

void ChangeJournal::PurgeJournalEntries(QChar letter) {
  std::erase_if(entries_, [letter](const JournalEntry& e) {
    // The size check skips codes shorter than two characters, such as "*" from markUndone, so
    // undone entries are never purged here.
    return e.code.size() >= 2 && e.code[1] == letter;
  });
  notify();
}

void ChangeJournal::markUndone(int index) {
  if (index < 0 || index >= size()) return;
  // The entry keeps its slot, so the indices of the entries after it stay valid until
  // removeUndone.
  entries_[static_cast<size_t>(index)].code = QStringLiteral("*");
  entries_[static_cast<size_t>(index)].fields.clear();
  notify();
}

void ChangeJournal::removeAt(int index) {
  if (index < 0 || index >= size()) return;
  entries_.erase(entries_.begin() + index);
  notify();
}

void ChangeJournal::removeUndone() {
  std::erase_if(entries_, [](const JournalEntry& e) { return e.code == u"*"; });
  notify();
}

QStringList ChangeJournal::lines() const {
  QStringList out;
  out.reserve(size());
  for (const JournalEntry& e : entries_) out << e.line();
  return out;
}

void ChangeJournal::setLines(const QStringList& lines) {
  entries_.clear();
  for (const QString& l : lines)
    if (auto e = JournalEntry::fromLine(l)) entries_.push_back(*e);
  notify();
}

ChangeJournal& changeJournal() {
  // Function-local static, created on the first call and shared afterwards.
  static ChangeJournal journal;
  return journal;
}

}  // namespace vx
