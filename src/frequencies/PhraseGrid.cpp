/*
 * Implements the phrase window's widget-free actions on a PhraseSearch, whose Rows are the grid
 * rows with the phrase in cell 0. Functions that remove rows sort the indexes in descending order,
 * so later removals are not shifted. The hidden phrases are a TStringList turned into and out of
 * text joined by character 31. For suggestions, the lines of "Hits.sec" (cached by
 * PhraseSectionIndex) become lettered lines in GetPhraseOverlaps, and BuildSuggestionTree groups
 * them under headings. For phrases as categories, PhraseCategoryLines feeds PhraseModelTreeLines,
 * and SavePhraseModel writes that tree through the current model while keeping the model's own
 * tree.
 */
#include "frequencies/PhraseGrid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "data/ProjectPackage.h"
#include "dictionaries/CategorizationModel.h"
#include "dictionaries/ExclusionEdits.h"
#include "dictionaries/ModelInformation.h"
#include "dictionaries/ProcessFile.h"
#include "engine/TW_Common_Interface.h"
#include "frequencies/Phrases.h"
#include "run/Pipeline.h"
#include "run/RunState.h"
#include "services/ProgramState.h"
#include "services/WorkFolder.h"

namespace vx {
namespace {

// Character 31 separates hidden phrases in their saved text and precedes each phrase of a
// suggestion selection.
const QChar kUnitSeparator(31);

// Spaces on both sides make substring tests match whole words: " CITY HALL " contains " CITY " but
// not " CIT ".
QString padded(const QString& text) { return u' ' + text + u' '; }

}  // namespace

// Every command except ToIgnore, Copy and Find needs selected rows. Those three keep their struct
// defaults.
PhraseGridMenuState PhraseGridMenu(const PhraseGridMenuInputs& in) {
  PhraseGridMenuState m;
  const bool any = in.rowsSelected;
  m.Kwic = any && in.kwicAvailable;
  m.Retrieval = any && in.retrievalAvailable;
  m.SelectedRows = any;
  m.ToCategorization =
      any && in.addWordsAvailable && !in.lockInclusion && in.modelFileExists && in.mayModifyModel;
  m.ToExclusion = any && !in.lockExclusion && in.mayModifyModel;
  return m;
}

// Only rights, locks and the model file are filled in here. The selection and window availability
// stay false until the caller sets them. An empty model file name counts as missing.
PhraseGridMenuInputs PhraseModelRights() {
  PhraseGridMenuInputs in;
  const TCategorizationModel& model = currentModel();
  in.mayModifyModel = UserHasRight(18);
  in.lockInclusion = model.info.lock(ModelLock::Inclusion);
  in.lockExclusion = model.info.lock(ModelLock::Exclusion);
  const QString file = programState().CurrentModelFile;
  in.modelFileExists = !file.isEmpty() && QFile::exists(file);
  return in;
}

// Indexes outside Rows are skipped without a placeholder, so the result can be shorter than
// `rows`.
QStringList PhrasesOfRows(const PhraseSearch& search, const QList<int>& rows) {
  QStringList out;
  for (int r : rows)
    if (r >= 0 && r < search.Rows.size()) out << search.Rows[r].value(0);
  return out;
}

void RemovePhraseRows(PhraseSearch& search, QList<int> rows) {
  // Descending order lets each removeAt leave the indexes still to come valid. Sorting first lets
  // unique drop duplicates: {2,5,2} becomes {5,2}.
  std::sort(rows.begin(), rows.end(), std::greater<int>());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  for (int r : rows)
    if (r >= 0 && r < search.Rows.size()) search.Rows.removeAt(r);
}

int PhraseRowOf(const PhraseSearch& search, const QString& phrase) {
  for (int r = 0; r < search.Rows.size(); ++r)
    if (search.Rows[r].value(0) == phrase) return r;
  return -1;
}

int PhrasesToExclusionList(PhraseSearch& search, const QList<int>& rows) {
  QList<int> order = rows;
  std::sort(order.begin(), order.end(), std::greater<int>());
  QStringList words;
  // The phrases are read before RemovePhraseRows, because the indexes no longer match afterwards.
  // Example: "CITY HALL" becomes "CITY_HALL".
  for (int r : order)
    if (r >= 0 && r < search.Rows.size()) words << search.Rows[r].value(0).replace(u' ', u'_');
  RemovePhraseRows(search, rows);
  TCategorizationModel& model = currentModel();
  const qsizetype before = model.exclusionList.size();
  exclusionEditor().AddWordsToExclusionList(words);
  model.NotifyDictionaryChanged();
  // The result is the change in the list's size, so it counts only the entries that were actually
  // added.
  return int(model.exclusionList.size() - before);
}

int HiddenPhrasesSize(const TStringList& list) {
  QStringList items;
  for (int i = 0; i < list.Count(); ++i) items << list[i];
  // Measures the hidden phrases as they would be stored: items joined by CR LF, counted in UTF-8
  // bytes, for comparison with kHiddenPhrasesLimit.
  return int(items.join(QStringLiteral("\r\n")).toUtf8().size());
}

bool HidePhraseRows(PhraseSearch& search, const QList<int>& rows) {
  QList<int> order = rows;
  std::sort(order.begin(), order.end(), std::greater<int>());
  order.erase(std::unique(order.begin(), order.end()), order.end());
  bool limit = false;
  QList<int> hidden;
  for (int r : order) {
    if (r < 0 || r >= search.Rows.size()) continue;
    // The size is checked before each addition, so the last phrase added may take the text past
    // the limit. Once it is past, every remaining row stays in the grid and the result is true.
    if (HiddenPhrasesSize(search.IgnoredPhrases) > kHiddenPhrasesLimit) {
      limit = true;
      continue;
    }
    search.IgnoredPhrases.Add(search.Rows[r].value(0));
    hidden << r;
  }
  // Only the rows that were actually hidden leave the grid.
  RemovePhraseRows(search, hidden);
  return limit;
}

QString HiddenPhrasesToText(const TStringList& list) {
  QStringList items;
  for (int i = 0; i < list.Count(); ++i) {
    QString item = list[i];
    // Quoting follows the CSV style: say "hi" is written as "say ""hi""". Items without a quote or
    // separator are written unchanged.
    if (item.contains(u'"') || item.contains(kUnitSeparator))
      item = u'"' + item.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
    items << item;
  }
  return items.join(kUnitSeparator);
}

// Reads the format of HiddenPhrasesToText. Inside quotes, a doubled quote yields one quote and a
// single quote ends the quoting. Empty items, such as those between two consecutive separators,
// are not added.
void HiddenPhrasesFromText(const QString& text, TStringList& list) {
  list.Clear();
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (i < n) {
    QString item;
    if (text[i] == u'"') {
      ++i;
      while (i < n) {
        if (text[i] == u'"') {
          if (i + 1 < n && text[i + 1] == u'"') {
            item += u'"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += text[i++];
      }
      // Anything after the closing quote up to the separator belongs to the item.
      while (i < n && text[i] != kUnitSeparator) item += text[i++];
    } else {
      while (i < n && text[i] != kUnitSeparator) item += text[i++];
    }
    // Steps over the separator, or past the end on the last item, which ends the loop.
    ++i;  // the separator
    if (!item.isEmpty()) list.Add(item);
  }
}

void GetPhraseRecords(PhraseSearch& search, const QString& phrase) {
  // Work proceeds only for a phrase already in FoundPhrases, whose position is used to guess its
  // "hits.pos" line.
  const int a = search.FoundPhrases.IndexOf(phrase);
  if (a < 0) return;
  const QString file = WorkFileNoCase(GetWorkFolder(), QStringLiteral("hits.pos"));
  QStringList lines;
  // A missing or unreadable file leaves the records unchanged.
  if (file.isEmpty() || !LoadPhraseListFile(file, lines, INT_MAX)) return;
  const QString head = phrase + u'\t';
  auto take = [&](const QString& line) {
    // The text after "phrase<TAB>" is split on TAB. For "CITY HALL\t12\t 40\tx", the records are
    // 12 and 40, and "x" is skipped.
    const QStringList items = line.mid(head.size()).split(u'\t');
    for (const QString& item : items) {
      bool ok = false;
      const int record = item.trimmed().toInt(&ok);
      if (ok) search.FoundPhrases.AddRecordNo(a, record);
    }
  };
  // Fast path for when "hits.pos" lists phrases in FoundPhrases order. The head includes the TAB,
  // so "CITY" does not match a "CITY HALL" line.
  if (a < lines.size() && lines[a].startsWith(head)) {
    take(lines[a]);
    return;
  }
  // Fallback: every line starting with the head is taken. The first-character comparison is a
  // cheap test before startsWith.
  for (const QString& line : lines)
    if (!line.isEmpty() && !phrase.isEmpty() && line[0] == phrase[0] && line.startsWith(head))
      take(line);
}

void SortPhraseRows(PhraseSearch& search, int column, bool ascending, bool lastAsText) {
  // At least 6 columns are assumed. The last column counts as text only when some row is longer
  // than that.
  int columns = 6;
  for (const QStringList& row : search.Rows) columns = std::max(columns, int(row.size()));
  const bool asText = column == 0 || (lastAsText && columns > 6 && column == columns - 1);
  // A trailing "%" is dropped, so "12.5%" sorts as 12.5. Text that is not a number, or a missing
  // cell, sorts as 0.
  auto number = [](QString text) {
    if (text.endsWith(u'%')) text.chop(1);
    return text.trimmed().toDouble();
  };
  std::stable_sort(
      search.Rows.begin(), search.Rows.end(), [&](const QStringList& a, const QStringList& b) {
        const QString x = a.value(column), y = b.value(column);
        const bool less =
            asText ? QString::compare(x, y, Qt::CaseInsensitive) < 0 : number(x) < number(y);
        const bool more =
            asText ? QString::compare(y, x, Qt::CaseInsensitive) < 0 : number(y) < number(x);
        // Descending order uses the reversed comparison rather than !less, so equal cells compare
        // false and the ordering stays strict. stable_sort keeps ties in their previous order.
        return ascending ? less : more;
      });
}

QString PhraseDragText(const QStringList& phrases) { return phrases.join(u'\n'); }

// --- Suggestions ------------------------------------------------------------------------------

PhraseSectionIndex& phraseSectionIndex() {
  // One index is shared by all callers and built on first use.
  static PhraseSectionIndex index;
  return index;
}

bool PhraseSectionIndex::load(const QString& fileName, int maxLines) {
  const QFileInfo info(fileName);
  // A missing file clears the cache. Because file_ is then empty, the next load of an existing
  // file always reads it.
  if (fileName.isEmpty() || !info.exists()) {
    file_.clear();
    lines_.clear();
    phrases_.clear();
    return false;
  }
  const qint64 modified = info.lastModified().toMSecsSinceEpoch();
  // Same name, size and modification time mean the cached lines are current, so the file is not
  // read again.
  if (fileName == file_ && info.size() == size_ && modified == modified_) return true;
  QStringList lines;
  // A failed read returns false and keeps the previous lines.
  if (!LoadPhraseListFile(fileName, lines, maxLines)) return false;
  lines_ = lines;
  phrases_.clear();
  phrases_.reserve(lines_.size());
  for (const QString& line : lines_) phrases_ << line.section(u'\t', 0, 0);
  file_ = fileName;
  size_ = info.size();
  modified_ = modified;
  return true;
}

QStringList GetPhraseOverlaps(const QString& selection, const QStringList& hitLines,
                              const PhraseOverlapOptions& options) {
  // Only the first selected phrase is the target. The text after the next character 31 is ignored.
  QString rest = selection.startsWith(kUnitSeparator) ? selection.mid(1) : selection;
  const QString target = rest.section(kUnitSeparator, 0, 0);
  const QStringList words = target.split(u' ', Qt::SkipEmptyParts);
  QStringList out;
  if (words.isEmpty()) return out;
  const QString F = padded(words.first()), L = padded(words.last()), T = padded(target);
  QStringList targetSections;
  auto count = [](const QString& line) {
    return QStringLiteral("  (") + QString::number(line.count(u'\t')) + u')';
  };
  for (const QString& line : hitLines) {
    const QString phrase = line.section(u'\t', 0, 0);
    const QString P = padded(phrase);
    // A is the target's own line. Its sections are sorted so the partial overlaps can use
    // binary_search. B is a phrase inside the target, C is a phrase containing it, and the count
    // is the number of TABs, one per section.
    if (P == T) {
      out << QStringLiteral("A\t") + phrase;
      targetSections = line.split(u'\t').mid(1);
      targetSections.sort();
    } else if (T.contains(P)) {
      out << QStringLiteral("B\t") + phrase + count(line);
    } else {
      // D: the phrase's end overlaps the target's start. For the target "CITY HALL MEETING", the
      // phrase "NEW CITY HALL" from " CITY " on is inside the target. E: the phrase's start up to
      // the target's last word is inside the target, as with "MEETING ROOM". D and E keep their
      // whole line so their sections can be counted later.
      const qsizetype f = P.indexOf(F), l = P.indexOf(L);
      if (f >= 0 && l >= 0 && P.contains(T))
        out << QStringLiteral("C\t") + phrase + count(line);
      else if (f >= 0 && options.partialOverlaps && T.contains(P.mid(f)))
        out << QStringLiteral("D\t") + line;
      else if (l >= 0 && options.partialOverlaps && T.contains(P.left(l + L.size())))
        out << QStringLiteral("E\t") + line;
    }
  }
  // Sorting on the leading letter puts the D and E lines last, so the loop below can stop at the
  // first A, B or C found from the end.
  std::sort(out.begin(), out.end(), [](const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
  });
  // Partial overlaps count the sections they share with the target.
  for (qsizetype i = out.size() - 1; i >= 0; --i) {
    const QChar letter = out[i][0];
    if (letter == u'A' || letter == u'B' || letter == u'C') break;
    if (letter != u'D' && letter != u'E') continue;
    const QStringList fields = out[i].split(u'\t');
    const QStringList ids = fields.mid(2);
    int shared = 0;
    for (const QString& id : ids)
      shared += std::binary_search(targetSections.begin(), targetSections.end(), id);
    // Lines with no section in common with the target are dropped, which includes all of them when
    // there is no A line. Otherwise, ids {s1,s2,s3} against target sections {s2,s3,s9} give "(2 /
    // 3)".
    if (shared == 0)
      out.removeAt(i);
    else
      out[i] = QString(letter) + u'\t' + fields.value(1) + QStringLiteral("  (") +
               QString::number(shared) + QStringLiteral(" / ") + QString::number(ids.size()) + u')';
  }
  return out;
}

QString SuggestionHeading(QChar letter) {
  // Any other letter, A included, has no heading.
  switch (letter.unicode()) {
    case 'B':
      return QStringLiteral("  INCLUDES");
    case 'C':
      return QStringLiteral("  IS INCLUDED IN");
    case 'D':
      return QStringLiteral("  OVERLAP END OF");
    case 'E':
      return QStringLiteral("  OVERLAP BEGINNING OF");
    case 'F':
      return QStringLiteral(" RELATED PHRASES");
    case 'G':
      return QStringLiteral("RELATED WORDS");
    default:
      return QString();
  }
}

SuggestionTree BuildSuggestionTree(const QStringList& lines, const TStringList& hidden,
                                   const std::function<bool(const QString&)>& leaveOut) {
  SuggestionTree tree;
  QStringList kept;
  for (int i = 0; i < lines.size(); ++i) {
    const QString text = lines[i].section(u'\t', 1);
    int dummy = 0;
    // The first line is never dropped, because it becomes the root. Only items carrying a bracket
    // are looked up in the hidden phrases.
    if (i > 0 && text.contains(u'(') && hidden.Find(SuggestionPhrase(text), dummy)) continue;
    kept << lines[i];
  }
  if (kept.isEmpty()) return tree;
  tree.root = kept[0].section(u'\t', 1);
  QChar previous = kept[0][0];
  for (int i = 1; i < kept.size(); ++i) {
    const QChar letter = kept[i][0];
    const QString text = kept[i].section(u'\t', 1);
    // A group starts at each change of letter. F groups go to the front, and the items are then
    // added to the front group for F or the last group otherwise.
    if (letter != previous || tree.groups.isEmpty()) {
      SuggestionGroup group{letter, SuggestionHeading(letter), {}};
      if (letter == u'F')
        tree.groups.prepend(group);
      else
        tree.groups.append(group);
    }
    previous = letter;
    SuggestionGroup& group = letter == u'F' ? tree.groups.first() : tree.groups.last();
    // The group is created before this test, so a heading can remain with no items.
    if (leaveOut && leaveOut(text.section(QStringLiteral(" ("), 0, 0))) continue;
    group.items << text;
  }
  return tree;
}

int SuggestionCount(const QString& text) {
  const qsizetype open = text.indexOf(u'(');
  if (open < 0) return -1;
  const qsizetype close = text.indexOf(u')', open);
  bool ok = false;
  // "CITY HALL  (3)" gives 3. "(2 / 7)" gives -1 because "2 / 7" is not an integer. Without ")",
  // the rest of the text is read.
  const int n = text.mid(open + 1, close < 0 ? -1 : close - open - 1).toInt(&ok);
  return ok ? n : -1;
}

QString SuggestionPhrase(const QString& text) { return text.section(u'(', 0, 0).trimmed(); }

// --- Phrases as categories -------------------------------------------------------------------

QStringList PhraseCategoryLines(const PhraseSearch& search, const PhraseCategoryOptions& o) {
  // Only one threshold applies: frequency (cell 1) or cases (cell 2). With removeBelow off, both
  // are 0 and every named row is kept.
  const int minFrequency = o.removeBelow && o.byFrequency ? o.threshold : 0;
  const int minCases = o.removeBelow && !o.byFrequency ? o.threshold : 0;
  QStringList lines;
  for (const QStringList& row : search.Rows) {
    if (row.value(1).toInt() < minFrequency || row.value(2).toInt() < minCases) continue;
    const QString name = QString(row.value(0)).replace(u' ', u'_');
    if (name.isEmpty()) continue;
    // For "CITY HALL" with frequency 40 and threshold 30, this gives "CITY_HALL\tCITY_HALL\t1".
    // With frequency 20, the row is skipped.
    lines << name + u'\t' + name + QStringLiteral("\t1");
  }
  return lines;
}

QStringList PhraseModelTreeLines(const PhraseSearch& search, const QStringList& categoryLines,
                                 bool allPhrases) {
  QStringList tree;
  // All phrases keep their spaces. The filtered branch takes the category names, which contain
  // underscores.
  if (allPhrases) {
    for (const QStringList& row : search.Rows)
      if (!row.value(0).isEmpty()) tree << row.value(0) + QStringLiteral(" (1)");
  } else {
    for (const QString& line : categoryLines)
      tree << line.section(u'\t', 0, 0) + QStringLiteral(" (1)");
  }
  return tree;
}

bool SavePhraseModel(const QString& fileName, const QStringList& treeLines) {
  TCategorizationModel& model = currentModel();
  const QStringList own = model.tree.toTabLines();
  const bool modified = model.isModified();
  // The destructor restores the model's own tree and modified flag on every exit from the
  // function. It is declared after `own`, so it runs while `own` is still alive.
  struct PutBack {
    TCategorizationModel& model;
    const QStringList& own;
    bool modified;
    ~PutBack() {
      model.tree.fromTabLines(own);
      model.setModified(modified);
    }
  } putBack{model, own, modified};
  model.tree.fromTabLines(treeLines);
  return SaveCategorizationProcess(model, fileName, true);
}

QString PhraseModelFile(const QString& modelsFolder, const QString& typedName) {
  // Only the name counts: a typed folder part ("../x") would leave the models folder.
  QString name = typedName.trimmed();
  // Backslashes become slashes, so fileName strips folder parts typed in either style. "
  // ../x/Transport.vmodel " gives "Transport", and "a.b.c" gives "a.b".
  name.replace(u'\\', u'/');
  const QString base = QFileInfo(QFileInfo(name).fileName()).completeBaseName();
  if (base.isEmpty() || base == QStringLiteral(".") || base == QStringLiteral("..")) return {};
  return QDir(modelsFolder).filePath(base + QStringLiteral(".vmodel"));
}

}  // namespace vx
