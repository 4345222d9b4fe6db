/*
 * Implements the helpers that the main window and the result windows share. Find-next works in
 * layers: MatchesFindText judges one text, FindNextIndex walks the indexes after the current one
 * and wraps around, and FindNextInGrid and FindNextInTexts join the two and report a miss. The
 * selection routines turn grid and tree selections into separator-joined name lists, with
 * duplicates dropped by a delimited containment test. The settings checks read and change the
 * shared text-processing settings and program state. The find options, the recent-models list and
 * the output log each live in a function-local static, so every caller shares one instance.
 */
#include "shell/MainHelpers.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QNetworkInformation>
#include <QSet>

#include "dictionaries/ActiveModel.h"
#include "dictionaries/CategoryTree.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "services/TextUtilities.h"
#include "services/Translate.h"

namespace vx {
namespace {

constexpr Translator trMainHelpers{"MainHelpers"};

const QString kMainHelpersCrLf = QStringLiteral("\r\n");

// Fields are numbered from 1 here. QStringList::value gives an empty string for any number past
// the end, so a short stored signature reads as empty fields instead of failing.
QString field(const QStringList& fields, int n) { return fields.value(n - 1); }

bool equalNoCase(const QString& a, const QString& b) {
  return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// Only 'T' reads as True. 'F', a blank left by padding, or any other character reads as False.
QString trueFalse(QChar c) { return c == u'T' ? QStringLiteral("True") : QStringLiteral("False"); }

}  // namespace

// --- Find-next ---------------------------------------------------------------------------

FindOptions& findOptions() {
  static FindOptions options;
  return options;
}

// The search text is never upper-cased here. With caseSensitive false, the caller must pass it
// already upper-cased, as PrepareFindText does, because only the text is converted. Example:
// search "NEW YORK" matches text "new_york city", since the underscore becomes a blank and the
// text becomes "NEW YORK CITY".
bool MatchesFindText(const QString& search, const QString& text, bool caseSensitive,
                     const FindOptions& options) {
  QString s = search;
  QString t = text;
  s.replace(u'_', u' ');
  t.replace(u'_', u' ');
  if (!caseSensitive) t = t.toUpper();
  const qsizetype at = t.indexOf(s);
  if (at < 0) return false;
  if (options.startOfString && at != 0) return false;
  // Only the first occurrence is judged. Example: "cat" in "concat cat" is found first at position
  // 3, after 'n', so whole-word fails even though the second "cat" stands alone.
  if (options.wholeWord) {
    // Only letters bound a word, so a digit or punctuation next to the match still counts as a
    // word edge.
    if (at > 0 && t[at - 1].isLetter()) return false;
    const qsizetype after = at + s.size();
    if (after < t.size() && t[after].isLetter()) return false;
  }
  return true;
}

// Example with count 5 and current 3: indexes 4, 0, 1, 2 and 3 are tried in that order, so the
// current entry is found again only when nothing else matches. With current -1 the first loop
// already covers 0 to 4 and the wrap is skipped. A current at or past count leaves the first loop
// empty, and the second loop covers every index.
int FindNextIndex(int count, int current, const std::function<bool(int)>& matches) {
  for (int i = current + 1; i < count; ++i)
    if (matches(i)) return i;
  if (current < 0) return -1;
  for (int i = 0; i <= current && i < count; ++i)
    if (matches(i)) return i;
  return -1;
}

int FindNextInGrid(const QString& search, const QAbstractItemModel& model, int currentRow,
                   bool caseSensitive, bool allColumns) {
  // With allColumns off only column 0 is searched. Each row is tested column by column up to its
  // first hit.
  const int columns = allColumns ? model.columnCount() : 1;
  const int found = FindNextIndex(model.rowCount(), currentRow, [&](int row) {
    for (int c = 0; c < columns; ++c)
      if (MatchesFindText(search, model.index(row, c).data().toString(), caseSensitive))
        return true;
    return false;
  });
  // The miss message is shown here, so callers only need to handle -1.
  if (found < 0) ShowMessageText(trMainHelpers("Not found!"));
  return found;
}

int FindNextInTexts(const QString& search, const QStringList& texts, int current,
                    bool caseSensitive) {
  const int found = FindNextIndex(static_cast<int>(texts.size()), current, [&](int i) {
    return MatchesFindText(search, texts[i], caseSensitive);
  });
  if (found < 0) ShowMessageText(trMainHelpers("Not found!"));
  return found;
}

QString PrepareFindText(const QString& text, bool windowCaseSensitive, bool caseSensitive) {
  // The text is upper-cased unless both options are on, which gives the form that MatchesFindText
  // expects of its search text.
  const QString trimmed = text.trimmed();
  return windowCaseSensitive && caseSensitive ? trimmed : trimmed.toUpper();
}

// --- Trees and selections ------------------------------------------------------------------

TreeFilterResult FilterTreeByText(const QString& filter, const std::vector<TreeNodeText>& nodes) {
  TreeFilterResult result;
  // Every entry starts visible, so the early return for an empty filter shows all items.
  result.visible.assign(nodes.size(), true);
  const QString f = filter.toUpper().trimmed();
  if (f.isEmpty()) {
    result.found = true;
    return result;
  }
  // A non-empty filter hides everything first. Each match then switches itself and its chain of
  // ancestors back on.
  std::fill(result.visible.begin(), result.visible.end(), false);
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (!nodes[i].text.toUpper().contains(f)) continue;
    result.found = true;
    // Climb to the top; a broken parent link ends the climb for this item only.
    std::size_t steps = 0;
    // The walk follows parent positions until it reaches -1 or a position out of range. The cap of
    // nodes.size()+1 steps ends a parent cycle. Example: node 0 has parent -1, node 1 has parent
    // 0, and node 2 has parent 1; a match at node 2 marks nodes 2, 1 and 0.
    for (int n = static_cast<int>(i);
         n >= 0 && n < static_cast<int>(nodes.size()) && steps <= nodes.size();
         n = nodes[n].parent, ++steps)
      result.visible[n] = true;
  }
  // A filter that matches nothing shows every item instead of an empty tree, and found stays false
  // for the caller to flag.
  if (!result.found) std::fill(result.visible.begin(), result.visible.end(), true);
  return result;
}

QString GetParentCategoryPath(const CategoryItem* item) {
  // Top-level items and items without a parent both give the root path "\".
  if (!item || !item->parent() || item->level() == 0) return QStringLiteral("\\");
  return item->parent()->fullName(u'\\');
}

QString GetSelectedCategoryNames(const std::vector<SelectedTreeItem>& items, int selectedIndex) {
  auto nameOf = [](const QString& text) {
    // The name comes from the text before the first " (" and passes through MakeVariableName.
    const qsizetype cut = text.indexOf(QStringLiteral(" ("));
    return MakeVariableName(cut < 0 ? QString() : text.left(cut));
  };
  QStringList names;
  for (const SelectedTreeItem& item : items) {
    // Only items stored at level 1 that are selected count, so top-level items are never collected
    // here.
    if (item.level != 1 || !item.selected) continue;
    // An item without " (" gives no name, and no empty entry in the list.
    const QString name = nameOf(item.text);
    if (!name.isEmpty()) names << name;
  }
  // The fallback uses the item at selectedIndex whatever its level or selected flag. An index out
  // of range gives an empty result.
  if (names.isEmpty() && selectedIndex >= 0 && selectedIndex < static_cast<int>(items.size()))
    return nameOf(items[selectedIndex].text);
  // Example: the selected level-1 items "Food (12)" and "Drink (4)" give their two made names
  // joined by ';'.
  return names.join(u';');
}

bool IsCategoryRowSelected(const QStringList& selectedTexts, bool gridQualifies) {
  if (!gridQualifies) return false;
  const ActiveCategorizationModel& active = activeModel();
  for (const QString& text : selectedTexts)
    if (active.categoryOrder(text) >= 0) return true;
  return false;
}

QString GetSelectedRowsText(const GridSelection& selection, const QString& separator,
                            bool phraseGrid) {
  QStringList parts;
  for (const QString& text : selection.selectedTexts) parts << text.trimmed();
  // The current row stands in only when no row is selected and a current row exists.
  if (parts.isEmpty() && selection.hasCurrentRow) parts << selection.currentText.trimmed();
  QString result = parts.join(separator);
  // Blanks inside phrases become underscores after the join. Example: rows "big deal" and "red
  // car" with separator ";" give "big_deal;red_car".
  if (phraseGrid) result.replace(u' ', u'_');
  return result;
}

QString GetSelectedItemsText(const QStringList& gridTexts, bool rawGridTexts,
                             const std::vector<SelectedTreeItem>* tree, const QString& separator) {
  QString result;
  auto appendOnce = [&](const QString& name) {
    // A name counts as present only as a whole entry. Wrapping both sides in the separator finds
    // "b" in "a;b", because ";a;b;" contains ";b;", but not in "ab;c". The test is case-sensitive.
    if ((separator + result + separator).contains(separator + name + separator)) return;
    if (!result.isEmpty()) result += separator;
    result += name;
  };
  for (const QString& text : gridTexts) {
    // Raw texts are appended without the duplicate check, yet the tree names added later are still
    // checked against them.
    if (rawGridTexts) {
      if (!result.isEmpty()) result += separator;
      result += text;
    } else {
      appendOnce(MakeVariableName(text));
    }
  }
  if (tree) {
    // The loop starts at 1, so the first tree item is never added.
    for (std::size_t i = 1; i < tree->size(); ++i) {
      const SelectedTreeItem& item = (*tree)[i];
      if (!(item.checked || item.selected)) continue;
      // The name is the text before the first '(', with any blank before it left to
      // MakeVariableName. Items without '(' are skipped.
      const qsizetype bracket = item.text.indexOf(u'(');
      if (bracket < 0) continue;
      appendOnce(MakeVariableName(item.text.left(bracket)));
    }
  }
  return result;
}

// --- Settings checks and lists ---------------------------------------------------------------

void CheckStemmingConflicts() {
  // Nothing is checked while a model is loading, so settings read from the model stay as stored
  // until a later call.
  if (programState().LoadingModel) return;
  TextProcessingSettings& s = textSettings();
  // The stemming switch is turned off when no language is set, before the conflict tests run.
  if (s.StemmingLanguage.isEmpty()) s.StemmingActive = false;
  const QString routine = s.PreprocessingList.toLower();
  const bool lemma = s.LemmatizationActive && !s.LemmatizationList.isEmpty();
  // Stemming counts as on through its own switch, or through a preprocessing routine whose name
  // contains "stem" in any case. N-grams count as on only through a routine containing "gram".
  const bool stem =
      s.StemmingActive || (s.PreprocessingActive && routine.contains(QStringLiteral("stem")));
  const bool ngram = s.PreprocessingActive && routine.contains(QStringLiteral("gram"));
  // Each call resolves only the first conflicting pair, in this order. Example: with stemming,
  // lemmatization and n-grams all on, one warning appears and stemming is turned off, while
  // lemmatization stays on beside the n-gram routine.
  if (stem && lemma) {
    ShowMessageText(
        trMainHelpers("WARNING! Lemmatization cannot be used in combination with stemming."));
    s.StemmingActive = false;
  } else if (ngram && lemma) {
    ShowMessageText(
        trMainHelpers("WARNING! Lemmatization cannot be used in combination with n-grams."));
    s.LemmatizationActive = false;
  } else if (stem && ngram) {
    ShowMessageText(trMainHelpers("WARNING! Stemming cannot be used in combination with n-grams."));
    s.StemmingActive = false;
  }
}

QStringList CompareNormSettings(const QString& stored, bool& comparable, bool show) {
  // Only the level test below sets comparable to false. Every other difference is reported but
  // leaves it true.
  comparable = true;
  const TextProcessingSettings& s = textSettings();
  const QString modelFile = programState().CurrentModelFile;
  // The signature fields are tab-separated and numbered from 1: 1 dictionary, 2 exclusion, 3
  // lemmatization list, 4 preprocessing list, 5 level, 6 switch string, 9 valid characters.
  const QStringList fields = stored.split(u'\t');
  QStringList lines;

  // Each current value is empty when its feature is off, so an off feature matches a stored empty
  // field. Both the dictionary and the exclusion stand for the current model file.
  const QString dictionary = s.CategorizationActive ? modelFile : QString();
  const QString exclusion = s.ExclusionActive ? modelFile : QString();
  const QString lemmatization =
      s.LemmatizationActive || s.SubstitutionActive ? s.LemmatizationList : QString();
  const QString preprocessing = s.PreprocessingActive ? s.PreprocessingList : QString();

  if (!equalNoCase(field(fields, 4), preprocessing))
    lines << trMainHelpers("Preprocessing setting used for those norms: %1")
                 .arg(TextOrNone(field(fields, 4)));
  if (!equalNoCase(field(fields, 3), lemmatization))
    lines << trMainHelpers("Lemmatization setting used for those norms: %1")
                 .arg(TextOrNone(field(fields, 3)));
  if (!equalNoCase(field(fields, 2), exclusion))
    lines << trMainHelpers("Exclusion setting used for those norms: %1")
                 .arg(TextOrNone(field(fields, 2)));
  // This line also appends the current dictionary after the stored one.
  if (!equalNoCase(field(fields, 1), dictionary))
    lines
        << trMainHelpers("Dictionary used for those norms: %1").arg(TextOrNone(field(fields, 1))) +
               u' ' + dictionary;

  QString switches = field(fields, 6);
  // Padding to 20 keeps the position lookups below in range, and a padded blank matches neither
  // 'T' nor 'F'. Example: stored switches "TF" report positions 11 and 12 as differing whatever
  // the settings, and both show as False.
  if (switches.size() < 20) switches = switches.leftJustified(20, u' ');
  auto tf = [](bool on) { return on ? QChar(u'T') : QChar(u'F'); };
  auto differs = [&](int position, bool current) { return switches[position - 1] != tf(current); };

  // The level and the category switches are compared only when the norms were made with a
  // dictionary.
  if (!field(fields, 1).isEmpty()) {
    if (field(fields, 5) != QString::number(s.IncludeLevel)) {
      lines << trMainHelpers("   Level of analysis different (Level=%1)").arg(field(fields, 5));
      comparable = false;
    }
    if (differs(1, s.CatOnly))
      lines << trMainHelpers("Category only setting used: %1").arg(trueFalse(switches[0]));
    if (differs(2, s.Collapse))
      lines << trMainHelpers("Use full path name: %1").arg(trueFalse(switches[1]));
    if (differs(6, s.ExcludeCName))
      lines
          << trMainHelpers("Exclude words equal to category name: %1").arg(trueFalse(switches[5]));
  }
  if (differs(11, s.ProcessNumeric))
    lines << trMainHelpers("Accept numeric characters: %1").arg(trueFalse(switches[10]));
  if (differs(12, s.CaseSensitive))
    lines << trMainHelpers("Case sensitive: %1").arg(trueFalse(switches[11]));

  const QString chars = field(fields, 9);
  auto charsLine = [&](const QString& storedText) {
    return trMainHelpers("Valid characters used in norm files: %1")
        .arg(storedText.isEmpty() ? QStringLiteral("<none>") : storedText);
  };
  // A QChar(1) splits the stored characters into the embedded set before it and the anywhere set
  // after it, at most 1000 characters. Without the split, the whole field is compared with
  // ValidChar2 only.
  const qsizetype split = chars.indexOf(QChar(1));
  if (split < 0) {
    if (!equalNoCase(chars, s.ValidChar2)) lines << charsLine(chars);
  } else {
    const QString embedded = chars.left(split);
    const QString anywhere = chars.mid(split + 1, 1000);
    if (!equalNoCase(embedded, s.ValidChar2)) lines << charsLine(embedded);
    if (!equalNoCase(anywhere, s.ValidChar3)) lines << charsLine(anywhere);
  }

  // The lines are returned whether or not they are shown, so callers can also use them silently.
  if (!lines.isEmpty() && show) {
    QString text = trMainHelpers("*** WARNING - DICTIONARY SETTINGS DIFFERS ***") +
                   kMainHelpersCrLf + kMainHelpersCrLf;
    for (const QString& line : lines) text += line + kMainHelpersCrLf;
    ShowMessageText(text);
  }
  return lines;
}

QStringList SortListCaptions(int shownList) {
  // List 1 gets the keyword captions; any other value gets the word captions.
  if (shownList == 1) return {trMainHelpers("Keyword"), trMainHelpers("Keyword ending")};
  return {trMainHelpers("Word"), trMainHelpers("Word ending")};
}

QStringList& RecentModels() {
  static QStringList list;
  return list;
}

void AddModelToRecentList(const std::function<void()>& rebuildMenus) {
  const QString current = programState().CurrentModelFile;
  QStringList& list = RecentModels();
  // Removing from the back keeps the indexes still to be visited valid. Every case-insensitive
  // copy of the current file is removed before it is put first.
  for (qsizetype i = list.size() - 1; i >= 0; --i)
    if (equalNoCase(list[i], current)) list.removeAt(i);
  list.prepend(current);
  // The rebuild callback is optional; an empty function is skipped.
  if (rebuildMenus) rebuildMenus();
}

// --- Window, system and text -----------------------------------------------------------------

int KeepOnMonitorLeft(int windowLeft, const QRect& monitor) {
  // Example with a monitor at left 0 and width 1920: a left edge of 2000 becomes 80, and 500 stays
  // 500.
  if (windowLeft < monitor.left()) return monitor.left() + windowLeft;
  if (windowLeft > monitor.width()) return monitor.left() + (windowLeft - monitor.width());
  return windowLeft;
}

int MainMonitorIndex(const QString& programFileName, int monitorCount) {
  // A name counts as upper case when upper-casing leaves it unchanged, so a name with no letters
  // also qualifies. An empty name never does.
  const bool upper = !programFileName.isEmpty() && programFileName == programFileName.toUpper();
  // A single monitor serves whatever the name asks for.
  return upper && monitorCount > 1 ? 1 : 0;
}

bool IsInternetConnected() {
  // The system's own test; without one (or while it cannot tell) the commands
  // that need the Internet try and report their own failures.
  if (!QNetworkInformation::instance() && !QNetworkInformation::loadDefaultBackend()) return true;
  const QNetworkInformation* info = QNetworkInformation::instance();
  if (!info || !info->supports(QNetworkInformation::Feature::Reachability)) return true;
  const auto reach = info->reachability();
  // Unknown counts as connected, so only a definite answer other than online returns false.
  return reach == QNetworkInformation::Reachability::Online ||
         reach == QNetworkInformation::Reachability::Unknown;
}

bool IsRunningUnderWine() { return false; }

bool CtrlKeyDown() {
  // Without an application object the answer is false and no modifier query is made.
  return QGuiApplication::instance() &&
         (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier);
}

bool IsReportProgramOpen() { return false; }

void CloseReportProgram() {}

// Returns false when the report program is not open, or when it was closed after the question.
// Returns true, after a failure message, when it is still open, whether the user declined or the
// close did not work.
bool AskCloseReportProgram() {
  if (!IsReportProgramOpen()) return false;
  if (AskYesNo(trMainHelpers("Cannot perform this command while Reportdesk is running!") +
               kMainHelpersCrLf + kMainHelpersCrLf +
               trMainHelpers("Do you want to close Reportdesk?")))
    CloseReportProgram();
  if (IsReportProgramOpen()) {
    ShowMessageText(trMainHelpers("Failed!"));
    return true;
  }
  return false;
}

QString StripAccelerators(const QString& caption) {
  QString out;
  out.reserve(caption.size());
  // Example: "&File && Edit&" becomes "File & Edit". A doubled ampersand keeps one; a single one,
  // including a trailing one, is dropped.
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] != u'&') {
      out += caption[i];
    } else if (i + 1 < caption.size() && caption[i + 1] == u'&') {
      out += u'&';
      ++i;
    }
  }
  return out;
}

QString& OutputLog() {
  static QString log;
  return log;
}

void ClearOutputLog() { OutputLog().clear(); }

// Each line ends with CR LF, so the log holds a line break after every line.
void AddOutputLine(const QString& line) { OutputLog() += line + kMainHelpersCrLf; }

}  // namespace vx
