/*
 * Holds a model's information block: lock flags, description, version, item comments, category
 * descriptions, and locked and hidden category paths. OptionSectionLines writes them as bracketed
 * sections, and StringToOptionSection reads them back from a model's lines, ending with
 * LoadComments, which copies the comments onto the tree items. CommentStore keeps one
 * "path<tab>text" line per commented item, sorted by lessCommentLine, with line breaks stored as a
 * pilcrow and an optional colour mark (char 8 plus a digit) at the end. Item colours derive from
 * those comments and from zero weights. SetOpenFolders reads the expanded folders from a model
 * file and then removes that section from the file.
 */
#include "dictionaries/ModelInformation.h"

#include <QFileInfo>
#include <QHash>
#include <algorithm>

#include "dictionaries/CategoryTree.h"
#include "dictionaries/TextLines.h"
#include "platform/AnsiCodec.h"

namespace vx {

namespace {
const QChar kPilcrow = QChar(0x00B6);  // "¶"
// Marks the colour digit that ends a stored comment.
const QChar kColourMark = QChar(8);

// Indexed by ModelLock values, so the entries must stay in the enum's order.
const char* const kLockLines[kModelLockCount] = {
    "Stemming=1",   "Exclusion List=1", "Substitution=1", "Include Level=1",
    "Overlap=1",    "Category only=1",  "Exclude word=1", "Process numeric=1",
    "Valid char=1", "Case sensitive=1", "Exclusion=1",    "Inclusion=1",
};

// Windows colour values (blue-green-red) of the comment marks 0..5.
const unsigned kCommentColours[6] = {0xD9FFFF, 0x9DFF9D, 0xFFFF80, 0xFFCECE, 0xB0B0FF, 0xAED7FF};

QColor fromWindowsColour(unsigned bgr) {
  // The low byte is red, the next green, the third blue: 0x0000FF gives pure red.
  return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

bool lessCommentLine(const QString& a, const QString& b) {
  // Case-insensitive order, with ties broken case-sensitively so that "A" sorts before "a" every
  // time.
  const int c = a.compare(b, Qt::CaseInsensitive);
  return c != 0 ? c < 0 : a < b;
}

// A line with no tab is its own path.
QString linePath(const QString& storeLine) { return storeLine.section(u'\t', 0, 0); }

// Splits a stored comment into its text and colour digit (-1: no mark).
std::pair<QString, int> splitColourMark(const QString& stored) {
  // Example: "note", char 8, "3" gives ("note", 3); a non-digit last character gives 0, and the
  // last two characters are always dropped.
  if (!stored.contains(kColourMark) || stored.size() < 2) return {stored, -1};
  const QChar d = stored.back();
  const int digit = d.isDigit() ? d.digitValue() : 0;
  return {stored.left(stored.size() - 2), digit};
}

// A path is followed by "=" in the file; entry words may hold "=" themselves, so
// the separator is the first "=" whose left part names an item of the tree.
qsizetype commentSeparator(const QString& line, const QHash<QString, bool>& paths) {
  // Tries each "=" from left to right, and the first whose left part is a known path wins.
  for (qsizetype p = line.indexOf(u'='); p >= 0; p = line.indexOf(u'=', p + 1)) {
    if (paths.contains(line.left(p))) return p;
  }
  // Failing that, the "=" after a closing weight parenthesis, then the first "="; -1 when there is
  // none.
  const qsizetype afterWeight = line.indexOf(QStringLiteral(")="));
  return afterWeight >= 0 ? afterWeight + 1 : line.indexOf(u'=');
}

void setLook(CategoryItem& item, bool own, QColor background, bool windowBackground, bool redText) {
  item.look.ownColours = own;
  item.look.background = background;
  item.look.windowBackground = windowBackground;
  item.look.redText = redText;
}

// A weight of zero is written " (0)" in the item text.
bool isZeroWeight(const CategoryItem& item) { return item.text.contains(QStringLiteral(" (0)")); }
}  // namespace

QString ModelLockLine(ModelLock lock) {
  return QString::fromLatin1(kLockLines[static_cast<int>(lock)]);
}

QColor CommentColour(int digit) {
  // Digits outside 0..5 fall back to colour 0.
  if (digit < 0 || digit > 5) digit = 0;
  return fromWindowsColour(kCommentColours[digit]);
}

QString CommentToStorage(const QString& text) {
  QString t = text;
  // "\r\n" is replaced first, so it becomes one pilcrow instead of two.
  t.replace(QStringLiteral("\r\n"), QString(kPilcrow));
  t.replace(u'\n', kPilcrow);
  t.replace(u'\r', kPilcrow);
  return t;
}

QString CommentFromStorage(const QString& text) {
  QString t = text;
  // Only "\n" comes back; stored "\r" breaks return as "\n" too.
  t.replace(kPilcrow, u'\n');
  return t;
}

void ModelInformation::Clear() {
  description.clear();
  version.clear();
  showDescription = false;
  locks.fill(false);
}

QStringList ModelInformation::OptionSectionLines() const {
  QStringList out;
  // "[PROTECTION]", "[DESCRIPTION]" and "[END]" are always written; the other sections only when
  // they hold something.
  out << QStringLiteral("[PROTECTION]");
  for (int i = 0; i < kModelLockCount; ++i) {
    if (locks[i]) out << QString::fromLatin1(kLockLines[i]);
  }
  out << QStringLiteral("[DESCRIPTION]");
  QStringList memo = SplitLines(description);
  // The description's lines are joined with "^p" so that they fit on one line.
  out << QStringLiteral("TEXT=") + memo.join(QStringLiteral("^p"));
  if (showDescription) out << QStringLiteral("Show=1");
  out << QStringLiteral("Version=") + version;
  if (!CommentStore.isEmpty()) {
    out << QStringLiteral("[COMMENTS]");
    for (const QString& l : CommentStore) {
      QString line = l;
      const qsizetype tab = line.indexOf(u'\t');
      // Only the first tab becomes "=", giving the file form path=text.
      if (tab >= 0) line[tab] = u'=';
      out << line;
    }
  }
  if (!CategoryDescriptions.empty()) {
    out << QStringLiteral("[CATEGORY DESCRIPTIONS]");
    for (const auto& [path, text] : CategoryDescriptions)
      out << path + u'=' + CommentToStorage(text);
  }
  if (!LockedCategories.isEmpty()) out << QStringLiteral("[LOCKED]") << LockedCategories;
  if (!HiddenCategories.isEmpty()) out << QStringLiteral("[HIDDEN]") << HiddenCategories;
  out << QStringLiteral("[END]");
  return out;
}

QString ModelInformation::OptionSectionToString() const {
  QString text;
  // Every line, the last one included, ends with CRLF.
  for (const QString& l : OptionSectionLines()) text += l + QStringLiteral("\r\n");
  return text;
}

std::vector<LineProblem> ModelInformation::StringToOptionSection(const QStringList& lines,
                                                                 CategoryTree& tree) {
  std::vector<LineProblem> problems;
  // The stores are cleared before reading, so nothing of the previous model survives.
  CommentStore.clear();
  LockedCategories.clear();
  HiddenCategories.clear();
  // A model's descriptions never carry over into the next one.
  CategoryDescriptions.clear();

  const QStringList protection = SectionLines(lines, QStringLiteral("[PROTECTION]"));
  for (int i = 0; i < kModelLockCount; ++i)
    locks[i] = SectionHasLine(protection, QString::fromLatin1(kLockLines[i]));

  const QStringList desc = SectionLines(lines, QStringLiteral("[DESCRIPTION]"));
  description = SectionValue(desc, QStringLiteral("TEXT=")).value_or(QString());
  description.replace(QStringLiteral("^p"), QStringLiteral("\n"));
  version = SectionValue(desc, QStringLiteral("Version=")).value_or(QString());
  showDescription = SectionHasLine(desc, QStringLiteral("Show=1"));

  SectionRange comments = FindSection(lines, QStringLiteral("[COMMENTS]"));
  // An empty or missing "[COMMENTS]" section falls back to "[CATEGORIES]".
  if (comments.begin == comments.end) comments = FindSection(lines, QStringLiteral("[CATEGORIES]"));
  if (comments.begin < comments.end) {
    QHash<QString, bool> paths;
    // The known paths decide which "=" separates a path from its comment.
    tree.forEach([&paths](CategoryItem& item) { paths.insert(item.fullName(u'\\'), true); });
    for (int i = comments.begin; i < comments.end; ++i) {
      const QString& l = lines[i];
      const qsizetype sep = commentSeparator(l, paths);
      if (sep < 0) {
        // Problems carry i + 1, a one-based position in lines.
        problems.push_back({i + 1, l, QStringLiteral("comment without \"=\"")});
        continue;
      }
      CommentStore << l.left(sep) + u'\t' + l.mid(sep + 1);
    }
  }

  QHash<QString, CategoryItem*> categories;
  tree.forEach([&categories](CategoryItem& item) {
    // Empty categories keep their descriptions too.
    if (item.hasChildren() || !item.text.contains(QStringLiteral(" (")))
      categories.insert(item.fullName(u'\\'), &item);
  });
  const SectionRange descriptions = FindSection(lines, QStringLiteral("[CATEGORY DESCRIPTIONS]"));
  for (int i = descriptions.begin; descriptions.found() && i < descriptions.end; ++i) {
    const QString& l = lines[i];
    const qsizetype sep = l.indexOf(u'=');
    if (sep < 0) {
      problems.push_back({i + 1, l, QStringLiteral("description without \"=\"")});
      continue;
    }
    const QString path = l.left(sep);
    CategoryItem* item = categories.value(path);
    // Descriptions of paths not in the tree are dropped.
    if (!item) continue;
    const QString text = CommentFromStorage(l.mid(sep + 1));
    SetCategoryDescription(path, text);
    // The description also becomes the category's hint.
    item->hint = text;
  }

  LockedCategories = SectionLines(lines, QStringLiteral("[LOCKED]"));
  HiddenCategories = SectionLines(lines, QStringLiteral("[HIDDEN]"));
  // Comments are applied to the tree only after every store is filled.
  LoadComments(tree);
  return problems;
}

QString ModelInformation::CategoryDescription(const QString& path) const {
  // A linear search in which the first matching path wins.
  for (const auto& [p, text] : CategoryDescriptions) {
    if (p == path) return text;
  }
  return {};
}

void ModelInformation::SetCategoryDescription(const QString& path, const QString& text) {
  for (auto& [p, t] : CategoryDescriptions) {
    if (p == path) {
      t = text;
      return;
    }
  }
  // Unknown paths are appended at the end.
  CategoryDescriptions.emplace_back(path, text);
}

bool ModelInformation::TakeDescriptionToShow(const QString& modelFile, bool mappingRunning) {
  // Shown once per absolute file path: a repeated call for the same file returns false, as do an
  // unset flag, a blank description or a running mapping.
  if (!showDescription || description.trimmed().isEmpty() || mappingRunning) return false;
  const QString file = QFileInfo(modelFile).absoluteFilePath();
  if (file == lastDescribedFile_) return false;
  lastDescribedFile_ = file;
  return true;
}

QString ModelInformation::GetItemComment(const QString& path) const {
  // The tab in the prefix keeps "\A" from matching "\AB".
  const QString prefix = path + u'\t';
  for (const QString& l : CommentStore) {
    if (l.startsWith(prefix)) return CommentFromStorage(l.mid(prefix.size()));
  }
  return {};
}

void ModelInformation::insertSorted(const QString& line) {
  // Inserts before the first line that sorts after it, keeping the order; an equal line goes after
  // those already there.
  auto it = std::find_if(CommentStore.begin(), CommentStore.end(),
                         [&line](const QString& l) { return lessCommentLine(line, l); });
  CommentStore.insert(it, line);
}

void ModelInformation::SetItemComment(const QString& path, const QString& comment) {
  // Deleting first keeps at most one line per path.
  DeleteItemComment(path);
  insertSorted(path + u'\t' + CommentToStorage(comment));
}

void ModelInformation::DeleteItemComment(const QString& path) {
  // Removes every line whose path matches exactly, letter case included.
  CommentStore.removeIf([&path](const QString& l) { return linePath(l) == path; });
}

bool ModelInformation::RenameCommentPaths(const QString& oldPrefix, const QString& newPrefix) {
  bool changed = false;
  for (QString& l : CommentStore) {
    // Only whole names: "\A" must not rename "\AB".
    if (!l.startsWith(oldPrefix)) continue;
    const QChar next = l.size() > oldPrefix.size() ? l[oldPrefix.size()] : QChar();
    if (next != u'\\' && next != u'\t') continue;
    l = newPrefix + l.mid(oldPrefix.size());
    changed = true;
  }
  return changed;
}

bool ModelInformation::IsCategoryLocked(const QString& path) const {
  // Lookups here ignore letter case.
  return LockedCategories.contains(path, Qt::CaseInsensitive);
}

bool ModelInformation::IsCategoryHidden(const QString& path) const {
  return HiddenCategories.contains(path, Qt::CaseInsensitive);
}

namespace {
void setMember(QStringList& list, const QString& path, bool on) {
  // Adding appends without a duplicate check; removing takes out only the first exact match.
  if (on) {
    list << path;
    return;
  }
  const qsizetype i = list.indexOf(path);
  if (i >= 0) list.removeAt(i);
}
}  // namespace

void ModelInformation::SetCategoryLocked(const QString& path, bool on) {
  setMember(LockedCategories, path, on);
}

void ModelInformation::SetCategoryHidden(const QString& path, bool on) {
  setMember(HiddenCategories, path, on);
}

DictionaryCommandStates ModelInformation::LockComponents(const DictionaryViewState& v) const {
  DictionaryCommandStates s;
  // r tells whether the model may be modified at all.
  const bool r = v.canModifyModel;
  // The stemming lock also governs the lemmatization controls.
  s.LemmatizationActive = s.LemmatizationList = s.EditStemming = !lock(ModelLock::Stemming);
  s.ExclusionActive = !lock(ModelLock::ExclusionList);
  s.IncludeLevel = !lock(ModelLock::IncludeLevel);
  s.Overlap = !lock(ModelLock::Overlap);
  s.CatOnly = !lock(ModelLock::CatOnly);
  s.ProcessNumeric = !lock(ModelLock::ProcessNumeric);
  s.ValidChar2 = s.ValidChar3 = !lock(ModelLock::ValidChar);
  s.CaseSensitive = !lock(ModelLock::CaseSensitive);

  // Every tree button builds on AddBtn: Remove and Edit also need a non-empty tree and a selected
  // item, and Sort needs at least two items.
  s.AddBtn = !lock(ModelLock::Inclusion) && r;
  s.RemoveBtn = s.EditButton = s.AddBtn && v.treeCount > 0 && v.treeItemSelected && r;
  s.SuggestBtn = s.AddBtn && v.treeCount > 0 && r;
  s.MergeBtn = s.ImportCatBtn = s.CommentBtn = s.AddBtn && r;
  s.SortBtn = s.AddBtn && v.treeCount > 1 && r;
  s.DragDrop = s.AddBtn;
  s.DragDropUnchecked = !s.AddBtn;

  s.AddExclusionBtn = !lock(ModelLock::Exclusion) && r;
  s.RemoveExclusionBtn = s.EditExclusionBtn =
      s.AddExclusionBtn && v.exclusionCount > 0 && v.exclusionItemSelected && r;
  s.MergeExclusionBtn = s.ImportExclusionBtn = s.AddExclusionBtn && r;

  s.AddSubBtn = s.RemoveSubBtn = s.EditSubBtn = s.ImportSubBtn =
      !lock(ModelLock::Substitution) && r;

  s.ExportModelBtn = s.PrintDictBtn = s.ExportCatBtn = v.canExport;
  // dropPanels is set only while the dictionary page is active; otherwise it keeps its default.
  if (v.dictionaryPageActive) s.dropPanels = !v.mappingRunning;
  return s;
}

void ModelInformation::LoadComments(CategoryTree& tree) const {
  QHash<QString, QString> stored;
  for (const QString& l : CommentStore) {
    const qsizetype tab = l.indexOf(u'\t');
    // When a path appears more than once, its first line wins.
    if (tab >= 0 && !stored.contains(l.left(tab))) stored.insert(l.left(tab), l.mid(tab + 1));
  }
  tree.forEach([&stored](CategoryItem& item) {
    // Only items with "(" in their text, i.e. weighted entries, take comments.
    if (!item.text.contains(u'(')) return;
    const auto it = stored.constFind(item.fullName(u'\\'));
    if (it == stored.constEnd()) return;
    const auto [text, digit] = splitColourMark(*it);
    item.commentColour = digit;
    // A comment without a digit still gets colour 0.
    setLook(item, true, CommentColour(digit < 0 ? 0 : digit), false, false);
    item.hint = CommentFromStorage(text);
  });
  // Zero-weight items get red text; their background is cleared only when they have no comment, so
  // a commented one keeps its comment colour.
  tree.forEach([](CategoryItem& item) {
    if (!isZeroWeight(item)) return;
    item.look.ownColours = true;
    item.look.redText = true;
    if (item.hint.isEmpty()) {
      item.look.background = QColor();
      item.look.windowBackground = true;
    }
  });
}

void ModelInformation::RefreshComments(const CategoryTree& tree) {
  // Every entry comment is removed and rebuilt from the tree's hints; category lines, whose paths
  // have no "(", are kept.
  CommentStore.removeIf([](const QString& l) { return linePath(l).contains(u'('); });
  tree.forEach([this](CategoryItem& item) {
    // Category hints are descriptions, stored apart.
    if (!item.text.contains(u'(') || item.hint.isEmpty()) return;
    QString stored = CommentToStorage(item.hint);
    // The colour digit follows the mark when the item has one.
    if (item.commentColour >= 0) stored += kColourMark + QString::number(item.commentColour);
    insertSorted(item.fullName(u'\\') + u'\t' + stored);
  });
  tree.forEach([](CategoryItem& item) { RecolourCategoryItem(item); });
}

void ModelInformation::ApplyItemComment(CategoryItem& item, const QString& path,
                                        const QString& comment) {
  DeleteItemComment(path);
  // A comment made only of whitespace or line breaks counts as removal.
  if (!CommentToStorage(comment).trimmed().isEmpty()) {
    SetItemComment(path, comment);
    // The comment is stored with its mark as given, while the hint shows the text without the
    // mark.
    const auto [text, digit] = splitColourMark(comment);
    item.commentColour = digit;
    setLook(item, true, CommentColour(digit < 0 ? 0 : digit), false, isZeroWeight(item));
    item.hint = text;
    return;
  }
  item.commentColour = -1;
  item.hint.clear();
  // Without a comment, a zero-weight item stays red on the window background and any other item
  // returns to the default look.
  if (isZeroWeight(item))
    setLook(item, true, QColor(), true, true);
  else
    setLook(item, false, QColor(), false, false);
}

// A commented item of non-zero weight keeps its look unchanged.
void RecolourCategoryItem(CategoryItem& item) {
  if (isZeroWeight(item)) {
    item.look.ownColours = true;
    item.look.redText = true;
    if (item.hint.isEmpty()) {
      item.look.background = QColor();
      item.look.windowBackground = true;
    }
  } else if (item.hint.isEmpty()) {
    item.look = ItemLook{};
  }
}

void RecolourCategoryTree(CategoryTree& tree) { tree.forEach(RecolourCategoryItem); }

void SetOpenFolders(const QString& modelFile, CategoryTree& tree) {
  // A missing file leaves the tree as it is.
  if (!QFileInfo::exists(modelFile)) return;
  const TextFileLines file = ReadTextFileLines(modelFile);
  const QStringList& lines = file.lines;
  int header = -1;
  for (int i = 0; i < lines.size(); ++i) {
    // The header is matched trimmed and without regard to letter case.
    if (lines[i].trimmed().compare(QStringLiteral("[OPEN FOLDERS]"), Qt::CaseInsensitive) == 0) {
      header = i;
      break;
    }
  }
  if (header < 0) return;
  int end = header + 1;
  QString value;
  bool haveValue = false;
  for (; end < lines.size() && !lines[end].trimmed().startsWith(u'['); ++end) {
    const QString l = lines[end].trimmed();
    const qsizetype eq = l.indexOf(u'=');
    // Only the first "F=" line of the section counts.
    if (!haveValue && eq > 0 && l.left(eq).trimmed().compare(u"F", Qt::CaseInsensitive) == 0) {
      value = l.mid(eq + 1);
      haveValue = true;
    }
  }
  // Everything is folded first, so without a value every folder stays closed.
  tree.forEach([](CategoryItem& item) { item.expanded = false; });
  if (!value.isEmpty()) {
    // Example: the value "\A<tab>\A\B" becomes "<tab>\A<tab>\A\B"; the key "<tab>\A" is followed
    // by a tab and "<tab>\A\B" ends the text, so both expand, while "\AB" would not match.
    value.prepend(u'\t');
    tree.forEach([&value](CategoryItem& item) {
      // Only items with children are folders.
      if (!item.hasChildren()) return;
      const QString key = u'\t' + item.fullName(u'\\');
      for (qsizetype p = value.indexOf(key); p >= 0; p = value.indexOf(key, p + 1)) {
        const qsizetype after = p + key.size();
        if (after == value.size() || value[after] == u'\t') {
          item.expanded = true;
          break;
        }
      }
    });
  }
  // The section is read once; erase it, keeping the rest of the file as it was.
  QStringList kept = lines.mid(0, header);
  for (int i = header + 1; i < end; ++i) {
    if (lines[i].trimmed().isEmpty()) kept << lines[i];
  }
  kept << lines.mid(end);
  // The file is written back in its own encoding: UTF-8 with or without a BOM as before, else ANSI
  // with CRLF.
  if (file.wasUtf8) {
    WriteFileReplacing(modelFile, EncodeUtf8Lines(kept, file.hadBom));
  } else {
    QByteArray bytes;
    for (const QString& l : kept) bytes += toAnsi(l) + "\r\n";
    WriteFileReplacing(modelFile, bytes);
  }
}

}  // namespace vx
