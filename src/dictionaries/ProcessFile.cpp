/*
 * Writes a categorization model to a sectioned text file and reads it back.
 * CategorizationProcessLines emits, in order, the exclusion list, substitutions, tree, expanded
 * folders with the selection, options, and the info block's own sections.
 * ReadCategorizationProcessLines parses that layout. It locates the tree section first and
 * searches the later sections only after it, so category names cannot pass for headers. Save and
 * Load add file writing and reading, model markers, program-state flags and the model hooks.
 * Problems met while reading carry 1-based file line numbers, are sorted, and are shown in one
 * message.
 */
#include "dictionaries/ProcessFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <stdexcept>

#include "dictionaries/ModelMarkers.h"
#include "dictionaries/TextLines.h"
#include "services/Messages.h"
#include "services/Translate.h"
#include "services/UserInteraction.h"

namespace vx {

namespace {

constexpr Translator trProcessFile{"Dictionaries"};

// Matched ignoring case; used only to end the tree section when no "[EXPANDED]" header follows it.
const QStringList& knownHeaders() {
  static const QStringList headers = {
      QStringLiteral("[EXCLUSION]"),
      QStringLiteral("[SUBSTITUTION]"),
      QStringLiteral("[CATEGORIZATION]"),
      QStringLiteral("[EXPANDED]"),
      QStringLiteral("[OPTIONS]"),
      QStringLiteral("[PROTECTION]"),
      QStringLiteral("[DESCRIPTION]"),
      QStringLiteral("[COMMENTS]"),
      QStringLiteral("[CATEGORIES]"),
      QStringLiteral("[CATEGORY DESCRIPTIONS]"),
      QStringLiteral("[LOCKED]"),
      QStringLiteral("[HIDDEN]"),
      QStringLiteral("[END]"),
      QStringLiteral("[OPEN FOLDERS]"),
      QStringLiteral("[MARKERS]"),
  };
  return headers;
}

bool isKnownHeader(const QString& line) {
  return knownHeaders().contains(line, Qt::CaseInsensitive);
}

// The tree section runs to the "[EXPANDED]" header that the writer always puts
// after it; the last one is taken, since a top-level category may carry any
// name, "[" and header names included. Without one, the next known header ends
// it, or an empty line that only a header (or the end) follows.
SectionRange findTreeSection(const QStringList& lines) {
  SectionRange r;
  for (int i = 0; i < lines.size(); ++i) {
    if (lines[i].compare(QStringLiteral("[CATEGORIZATION]"), Qt::CaseInsensitive) == 0) {
      r.header = i;
      break;
    }
  }
  if (!r.found()) return r;
  r.begin = r.header + 1;
  // Searches backwards so the last "[EXPANDED]" wins. Empty lines just before it are left out.
  // Example: header at index 3, items 4..9, empty 10, "[EXPANDED]" at 11 give begin 4 and end 10.
  for (int i = static_cast<int>(lines.size()) - 1; i >= r.begin; --i) {
    if (lines[i].compare(QStringLiteral("[EXPANDED]"), Qt::CaseInsensitive) == 0) {
      r.end = i;
      while (r.end > r.begin && lines[r.end - 1].isEmpty()) --r.end;
      return r;
    }
  }
  // Without "[EXPANDED]", an empty line ends the tree only when nothing but empty lines lies
  // between it and a known header or the end. An empty line followed by an item stays inside the
  // tree.
  for (r.end = r.begin; r.end < lines.size(); ++r.end) {
    const QString& l = lines[r.end];
    if (isKnownHeader(l)) break;
    if (l.isEmpty()) {
      int next = r.end + 1;
      while (next < lines.size() && lines[next].isEmpty()) ++next;
      if (next == lines.size() || isKnownHeader(lines[next])) break;
    }
  }
  return r;
}

// Flags are written only when on; the reader treats a missing flag line as off.
void addFlag(QStringList& out, const char* key, bool on) {
  if (on) out << QString::fromLatin1(key);
}

void addValue(QStringList& out, const char* key, const QString& value) {
  out << QString::fromLatin1(key) + value;
}

void addValue(QStringList& out, const char* key, int value) {
  addValue(out, key, QString::number(value));
}

// Reads the "[OPTIONS]" lines.
class OptionReader {
 public:
  OptionReader(const QStringList& lines, const SectionRange& range,
               std::vector<LineProblem>& problems)
      : lines_(lines), range_(range), problems_(problems) {}

  // The whole line must equal the flag, ignoring case. Any flag reads false when the section is
  // missing.
  bool flag(const char* line) const {
    const QString want = QString::fromLatin1(line);
    for (int i = range_.begin; range_.found() && i < range_.end; ++i) {
      if (lines_[i].compare(want, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
  }

  // The first line in sorted order that begins with the key; -1 when none.
  int valueLine(const QString& key) const {
    int best = -1;
    for (int i = range_.begin; range_.found() && i < range_.end; ++i) {
      if (!lines_[i].startsWith(key)) continue;
      if (best < 0 || lines_[i].compare(lines_[best], Qt::CaseInsensitive) < 0) best = i;
    }
    return best;
  }

  // The text after the key is returned untrimmed; a missing key gives nullopt.
  std::optional<QString> value(const char* key) const {
    const QString k = QString::fromLatin1(key);
    const int i = valueLine(k);
    if (i < 0) return std::nullopt;
    return lines_[i].mid(k.size());
  }

  // Spin edits: a whole number, else unchanged.
  void number(const char* key, int& target) const {
    const QString k = QString::fromLatin1(key);
    const int i = valueLine(k);
    if (i < 0) return;
    bool ok = false;
    // i + 1 turns the 0-based index into the file's 1-based line number. The target keeps its old
    // value.
    const int v = lines_[i].mid(k.size()).trimmed().toInt(&ok);
    if (ok)
      target = v;
    else
      problems_.push_back({i + 1, lines_[i], QStringLiteral("not a whole number")});
  }

  // Combo boxes of index values: -1 .. count - 1, else unchanged.
  void index(const char* key, int count, int& target) const {
    const QString k = QString::fromLatin1(key);
    const int i = valueLine(k);
    if (i < 0) return;
    bool ok = false;
    const int v = lines_[i].mid(k.size()).trimmed().toInt(&ok);
    // -1 is accepted as "no entry"; with count 3, "LEVEL=3" or "LEVEL=x" is recorded as a problem
    // and the value is left unchanged.
    if (ok && v >= -1 && v < count)
      target = v;
    else
      problems_.push_back({i + 1, lines_[i], QStringLiteral("no such entry")});
  }

  // Combo boxes of text values: the entry with that text (letter case ignored).
  bool text(const char* key, const QStringList& entries, QString& target) const {
    // Returns false, with the target unchanged and no problem recorded, when the key is missing or
    // no entry matches. Callers use false to switch the option off.
    const auto v = value(key);
    if (!v) return false;
    for (const QString& e : entries) {
      if (e.compare(*v, Qt::CaseInsensitive) == 0) {
        target = e;
        return true;
      }
    }
    return false;
  }

 private:
  const QStringList& lines_;
  SectionRange range_;
  std::vector<LineProblem>& problems_;
};

// Lists every problem under one heading in a single message; does nothing when there are none.
void reportProblems(const QString& fileName, const std::vector<LineProblem>& problems) {
  if (problems.empty()) return;
  QString text = trProcessFile("Some lines of %1 could not be read and were skipped:")
                     .arg(QFileInfo(fileName).fileName());
  for (const auto& p : problems)
    text += QStringLiteral("\nLine %1: %2 (%3)").arg(p.line).arg(p.text, p.reason);
  ShowMessageText(text);
}

}  // namespace

// Only the part after the last dot of the file name itself is replaced, so dots in folder names
// survive. "dir.v2/model.txt" becomes "dir.v2/model" plus kModelExtension, and a name without a
// dot just gets the extension.
QString ModelFileName(const QString& name) {
  const QFileInfo info(name);
  const QString file = info.fileName();
  const qsizetype dot = file.lastIndexOf(u'.');
  const QString base = dot < 0 ? file : file.left(dot);
  const QString folder = name.left(name.size() - file.size());
  return folder + base + kModelExtension;
}

QStringList CategorizationProcessLines(const TCategorizationModel& model,
                                       bool withProcessingOptions) {
  const TextProcessingSettings& s = model.settings();
  QStringList out;
  // Only the exclusion list is followed by an empty line here. Substitutions are joined with a
  // tab, and the reader splits them at the first tab.
  out << QStringLiteral("[EXCLUSION]") << model.exclusionList << QString();
  out << QStringLiteral("[SUBSTITUTION]") << model.SubstitutionLines(u'\t');
  out << QStringLiteral("[CATEGORIZATION]") << model.tree.toTabLines();

  out << QStringLiteral("[EXPANDED]");
  // The first line of the expanded section is the selected item's absolute index. Then come the
  // '/'-joined full names of expanded items that have children.
  out << QString::number(model.tree.absoluteIndex(model.tree.selected()));
  model.tree.forEach([&out](CategoryItem& item) {
    if (item.hasChildren() && item.expanded) out << item.fullName(u'/');
  });

  out << QStringLiteral("[OPTIONS]");
  addFlag(out, "SUBSTITUTION=ON", s.SubstitutionActive);
  addFlag(out, "CATEGORIZATION=ON", s.CategorizationActive);
  addFlag(out, "EXCLUSION=ON", s.ExclusionActive);
  addValue(out, "LEVEL=", s.AsShown);
  addValue(out, "LEVEL2=", s.IncludeLevel);
  addFlag(out, "CATEGORY ONLY=ON", s.CatOnly);
  addFlag(out, "FULL PATH=ON", s.Collapse);
  addFlag(out, "PREPROCESSING=ON", s.PreprocessingActive);
  addValue(out, "PREPROCESSING OPTION=", s.PreprocessingList);
  addFlag(out, "STEMMING=ON", s.StemmingActive);
  addValue(out, "STEMMING LANGUAGE=", s.StemmingLanguage);
  addFlag(out, "LEMMATIZATION=ON", s.LemmatizationActive);
  addValue(out, "LEMMATIZATION LANGUAGE=", s.LemmatizationList);
  addFlag(out, "PROCESS NUMERIC=ON", s.ProcessNumeric);
  addFlag(out, "OVERLAP=ON", s.Overlap);
  // Character sets are written only when non-empty; a missing line reads back as empty.
  if (!s.ValidChar2.isEmpty()) addValue(out, "CHARACTERS=", s.ValidChar2);
  if (!s.ValidChar3.isEmpty()) addValue(out, "EMBEDDED CHARACTERS=", s.ValidChar3);
  addFlag(out, "CASE SENSITIVE=ON", s.CaseSensitive);
  addValue(out, "THESAURUS=", model.ThesaurusList);
  addValue(out, "THESAURUS2=", model.ThesaurusList2);

  if (withProcessingOptions) {
    // The grayed state includes words too.
    addFlag(out, "ADD WORDS=ON", s.ForceInclude != 0);
    addFlag(out, "ADD FREQ=ON", s.MinStatF);
    addValue(out, "ADD WORDS CRITERIA=", s.MinStat);
    addFlag(out, "REMOVE ITEMS=ON", s.ForceExclude);
    addFlag(out, "REMOVE FREQ=ON", s.MinStatF2);
    addValue(out, "REMOVE CRITERIA=", s.MinStat2);
    addFlag(out, "KEEP ZERO=ON", s.LeaveZero);
    addFlag(out, "MAXPCT=ON", s.ForceExclude2);
    addValue(out, "MAXPCT CRITERIA=", s.MaxPct);
    addFlag(out, "KEEPMAX=ON", s.MaxItems);
    addValue(out, "KEEPMAX CRITERIA=", s.NMaxItem);
    addValue(out, "KEEPMAX TYPE=", s.MaxItemCriteria);
    addValue(out, "PREDICTING VAR=", s.PredictingVar);
    addFlag(out, "IN BRACES=ON", s.InBraces);
    addFlag(out, "INGNORE BRACKETS=ON", s.IgnoreBracket);
    addFlag(out, "IN BRACKETS=ON", s.InBracket);
    addFlag(out, "CONVERT EMOJIS=ON", s.isConvertEmojis);
    addFlag(out, "REMOVE DUPLICATES=ON", s.RemoveDuplicates);
    addFlag(out, "REMOVE URL=ON", s.isRemoveURL);
    addFlag(out, "REMOVE SPEAKER=ON", s.isRemoveSpeechTurn);
    // Always one of the two lines; the reader looks only for DOCUMENTS and treats anything else as
    // paragraphs.
    out << (s.isDuplicateDocuments ? QStringLiteral("DUPLICATES=DOCUMENTS")
                                   : QStringLiteral("DUPLICATES=PARAGRAPHS"));
    addFlag(out, "SAMPLING=ON", s.SampleOnly);
    addValue(out, "SKIP=", s.SkipSize);
    addFlag(out, "INCLUDE MISSING=ON", s.NewIncludeMissing);
    addFlag(out, "TRUNCATE=ON", s.isStripping);
    addValue(out, "TRUNCATE AT=", s.StripNbWords);
    addFlag(out, "TRUNCATE PARAGRAPH=ON", s.StripToParagraph);
  }

  out << model.info.OptionSectionLines() << QString();
  return out;
}

std::vector<LineProblem> ReadCategorizationProcessLines(TCategorizationModel& model,
                                                        const QStringList& lines,
                                                        bool withProcessingOptions) {
  std::vector<LineProblem> problems;
  TextProcessingSettings& s = model.settings();

  const SectionRange treeRange = findTreeSection(lines);
  // Sections after the tree are looked up after it, so that a category named
  // like a header cannot be taken for one.
  int afterTree = treeRange.found() ? treeRange.end : 0;
  while (afterTree < lines.size() && lines[afterTree].isEmpty()) ++afterTree;

  model.exclusionList = SectionLines(lines, QStringLiteral("[EXCLUSION]"));

  model.substitutions.clear();
  // A line without a tab becomes a pattern with an empty replacement.
  for (const QString& l : SectionLines(lines, QStringLiteral("[SUBSTITUTION]"))) {
    const qsizetype tab = l.indexOf(u'\t');
    model.substitutions.push_back(
        {tab < 0 ? l : l.left(tab), tab < 0 ? QString() : l.mid(tab + 1)});
  }
  if (model.substitutions.empty()) model.clearSubstitutions();

  const QStringList treeLines = SectionLines(lines, treeRange);
  for (LineProblem p : model.tree.fromTabLines(treeLines)) {
    p.line += treeRange.begin;
    problems.push_back(p);
  }

  const QStringList expanded =
      SectionLines(lines, FindSection(lines, QStringLiteral("[EXPANDED]"), afterTree));
  if (!expanded.isEmpty()) {
    bool ok = false;
    // A first line that is not a number selects nothing, but expansion is still restored from the
    // names.
    int selected = expanded.first().trimmed().toInt(&ok);
    if (!ok) selected = -1;
    QSet<QString> names;
    for (const QString& l : expanded) names.insert(l.toCaseFolded());
    model.tree.forEach([&names](CategoryItem& item) {
      if (names.contains(item.fullName(u'/').toCaseFolded())) item.expanded = true;
    });
    // An index beyond the tree (a hand-edited file) selects nothing.
    model.tree.setSelected(selected >= 0 ? model.tree.itemAt(selected) : nullptr);
  }

  const OptionReader o(lines, FindSection(lines, QStringLiteral("[OPTIONS]"), afterTree), problems);
  s.SubstitutionActive = o.flag("SUBSTITUTION=ON");
  s.CategorizationActive = o.flag("CATEGORIZATION=ON");
  s.ExclusionActive = o.flag("EXCLUSION=ON");
  o.index("LEVEL=", model.entries.AsShownCount, s.AsShown);
  o.number("LEVEL2=", s.IncludeLevel);
  model.AdjustMaxLevel();
  s.CatOnly = o.flag("CATEGORY ONLY=ON");
  s.Collapse = o.flag("FULL PATH=ON");
  s.PreprocessingActive = o.flag("PREPROCESSING=ON");
  // An ON flag stays on only when its option names an entry that exists; otherwise the feature is
  // switched off.
  if (!o.text("PREPROCESSING OPTION=", model.entries.PreprocessingList, s.PreprocessingList))
    s.PreprocessingActive = false;
  s.StemmingActive = o.flag("STEMMING=ON");
  if (!o.text("STEMMING LANGUAGE=", model.entries.StemmingLanguage, s.StemmingLanguage))
    s.StemmingActive = false;
  s.LemmatizationActive = o.flag("LEMMATIZATION=ON");
  if (!o.text("LEMMATIZATION LANGUAGE=", model.entries.LemmatizationList, s.LemmatizationList))
    s.LemmatizationActive = false;
  s.ValidChar2 = o.value("CHARACTERS=").value_or(QString());
  s.ValidChar3 = o.value("EMBEDDED CHARACTERS=").value_or(QString());
  s.CaseSensitive = o.flag("CASE SENSITIVE=ON");
  s.ProcessNumeric = o.flag("PROCESS NUMERIC=ON");
  s.Overlap = o.flag("OVERLAP=ON");
  o.text("THESAURUS=", model.entries.ThesaurusList, model.ThesaurusList);
  o.text("THESAURUS2=", model.entries.ThesaurusList2, model.ThesaurusList2);

  // The information block: the tree's lines are blanked so that no item can pass
  // for one of its headers; line numbers stay those of the file.
  QStringList infoLines = lines;
  // infoLines keeps the same length as lines, so the info block's line numbers still index the
  // original lines.
  for (int i = treeRange.begin; treeRange.found() && i < treeRange.end; ++i) infoLines[i].clear();
  // Problem text is taken from the original lines, not the blanked copy; p.line is 1-based.
  for (const LineProblem& p : model.info.StringToOptionSection(infoLines, model.tree))
    problems.push_back({p.line, lines[p.line - 1], p.reason});

  if (withProcessingOptions) {
    // A grayed box restored from its own work copy stays grayed.
    if (!o.flag("ADD WORDS=ON"))
      s.ForceInclude = 0;
    else if (s.ForceInclude == 0)
      s.ForceInclude = 1;
    s.MinStatF = o.flag("ADD FREQ=ON");
    o.number("ADD WORDS CRITERIA=", s.MinStat);
    s.ForceExclude = o.flag("REMOVE ITEMS=ON");
    s.MinStatF2 = o.flag("REMOVE FREQ=ON");
    o.number("REMOVE CRITERIA=", s.MinStat2);
    s.LeaveZero = o.flag("KEEP ZERO=ON");
    s.ForceExclude2 = o.flag("MAXPCT=ON");
    o.number("MAXPCT CRITERIA=", s.MaxPct);
    s.MaxItems = o.flag("KEEPMAX=ON");
    o.number("KEEPMAX CRITERIA=", s.NMaxItem);
    o.index("KEEPMAX TYPE=", model.entries.MaxItemCriteriaCount, s.MaxItemCriteria);
    o.text("PREDICTING VAR=", model.entries.PredictingVar, s.PredictingVar);
    s.InBraces = o.flag("IN BRACES=ON");
    s.IgnoreBracket = o.flag("INGNORE BRACKETS=ON");
    s.InBracket = o.flag("IN BRACKETS=ON");
    s.isConvertEmojis = o.flag("CONVERT EMOJIS=ON");
    s.RemoveDuplicates = o.flag("REMOVE DUPLICATES=ON");
    s.isRemoveURL = o.flag("REMOVE URL=ON");
    s.isRemoveSpeechTurn = o.flag("REMOVE SPEAKER=ON");
    s.isDuplicateDocuments = o.flag("DUPLICATES=DOCUMENTS");
    // Exactly one of the two duplicate modes is set.
    s.isDuplicateParagraphs = !s.isDuplicateDocuments;
    s.SampleOnly = o.flag("SAMPLING=ON");
    o.number("SKIP=", s.SkipSize);
    s.NewIncludeMissing = o.flag("INCLUDE MISSING=ON");
    s.isStripping = o.flag("TRUNCATE=ON");
    o.number("TRUNCATE AT=", s.StripNbWords);
    s.StripToParagraph = o.flag("TRUNCATE PARAGRAPH=ON");
  }
  // Problems come from the tree, options and info passes in turn; sorting puts them in file order.
  // Problems on the same line may come out in any order.
  std::sort(problems.begin(), problems.end(),
            [](const LineProblem& a, const LineProblem& b) { return a.line < b.line; });
  return problems;
}

bool SaveCategorizationProcess(TCategorizationModel& model, const QString& fileName,
                               bool withProcessingOptions) {
  // An empty name is reported. A name containing ".VCAT" in any letter case is refused silently.
  if (fileName.isEmpty()) {
    ShowMessageText(trProcessFile("No file name"));
    return false;
  }
  if (fileName.toUpper().contains(QStringLiteral(".VCAT"))) return false;

  QStringList lines = CategorizationProcessLines(model, withProcessingOptions);
  // The written file always carries the model extension, whatever extension the caller gave.
  const QString target = ModelFileName(fileName);
  // Markers placed by hand live only in the file: they go with the model to its new file.
  const QString current = programState().CurrentModelFile;
  // Markers are taken from the current model file when it exists, else from the target, and are
  // merged into the new lines.
  const QMap<QString, QString> markers =
      ReadModelMarkers(QFileInfo(current).isFile() ? current : target);
  if (!markers.isEmpty()) lines = WithModelMarkers(lines, markers);
  interaction().processEvents();
  try {
    // If the replacing write throws, the lines are written directly to the target. Only when that
    // also fails is the error shown and false returned, with the model still marked modified.
    WriteFileReplacing(target, EncodeUtf8Lines(lines, true));
  } catch (const std::exception&) {
    // A folder that refuses new files may still let the file itself be rewritten.
    try {
      SaveLinesUtf8(lines, target);
    } catch (const std::exception& e) {
      ShowMessageText(trProcessFile("Echec") + QStringLiteral("\n\n") +
                      QString::fromUtf8(e.what()));
      return false;
    }
  }
  // A temporary working copy keeps its modified flag and skips the afterSave hook. Observers and
  // tree colouring are updated in every successful case.
  if (!model.workingOnTemporaryCopy) {
    model.setModified(false);
    if (modelHooks().afterSave) modelHooks().afterSave(target);
  }
  notifyStateObservers();
  model.RecolourCategoryTree();
  return true;
}

void LoadCategorizationProcess(TCategorizationModel& model, const QString& fileName,
                               bool withProcessingOptions) {
  // LoadingModel is raised only while the program is starting up, and Closing lowers it only if it
  // was raised here.
  ProgramState& ps = programState();
  const bool raiseLoading = ps.StartingUp;
  if (raiseLoading) ps.LoadingModel = true;

  // Its destructor runs whether loading returns or throws. It resets the flags, marks results out
  // of date, runs afterLoad, and clears the modified flag. An exception from afterLoad is shown
  // instead of leaving the destructor.
  struct Closing {
    TCategorizationModel& model;
    bool raised;
    ~Closing() {
      ProgramState& ps = programState();
      if (raised) ps.LoadingModel = false;
      ps.ResultsOutOfDate = true;
      try {
        if (modelHooks().afterLoad) modelHooks().afterLoad();
      } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromUtf8(e.what()));
      }
      model.setModified(false);
      ps.PhrasesUpToDate = false;
    }
  } closing{model, raiseLoading};

  if (modelHooks().beforeLoad) modelHooks().beforeLoad();
  const TextFileLines file = ReadTextFileLines(fileName);
  const auto problems = ReadCategorizationProcessLines(model, file.lines, withProcessingOptions);

  // During startup the description is kept for later instead of being shown now.
  if (model.info.TakeDescriptionToShow(fileName, false)) {
    if (ps.StartingUp)
      model.pendingDescription = model.info.description;
    else
      ShowMessageText(model.info.description);
  }
  // Problems are shown after the description, then Closing runs.
  reportProblems(fileName, problems);
}

// Both overloads act on currentModel().
bool SaveCategorizationProcess(const QString& fileName, bool withProcessingOptions) {
  return SaveCategorizationProcess(currentModel(), fileName, withProcessingOptions);
}

void LoadCategorizationProcess(const QString& fileName, bool withProcessingOptions) {
  LoadCategorizationProcess(currentModel(), fileName, withProcessingOptions);
}

}  // namespace vx
