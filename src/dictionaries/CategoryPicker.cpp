/*
 * Builds and queries the flat, depth-first category pickers of the dictionary dialogs, and applies
 * the Add Words / Categories text rules. A picker is a vector of nodes whose parent is found by
 * scanning back to the nearest node of a lower level, so paths, subtrees, checking and filtering
 * all derive from order and level alone. Nodes reach model items only through ids resolved against
 * the tree on demand. AddCategories edits the picker and the model tree together, then marks the
 * model changed and notifies it. The other helpers serve the coding window's subcategory picker
 * and the Edit Category name checks.
 */
#include "dictionaries/CategoryPicker.h"

#include <QRegularExpression>

#include "dictionaries/CategorizationModel.h"
#include "dictionaries/ItemSyntax.h"
#include "dictionaries/ModelFiles.h"
#include "dictionaries/TreeEdits.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "services/Translate.h"

namespace vx {
namespace {

int leadingTabs(const QString& line) {
  int n = 0;
  while (n < line.size() && line[n] == u'\t') ++n;
  return n;
}

}  // namespace

// Word entries are skipped, and so is any category with a word entry among its ancestors. The
// check stops at the ancestor that has no parent. Levels shift by one under "<ROOT>", so the root
// stays level 0.
CategoryPicker CategoryPicker::fromTree(const CategoryTree& tree, bool withRoot) {
  CategoryPicker p;
  if (withRoot) p.nodes.push_back({kPickerRoot, 0, 0});
  const int shift = withRoot ? 1 : 0;
  tree.forEach([&](CategoryItem& item) {
    if (IsEntryText(item.text)) return;
    // A category under a word cannot be reached by paths; it is left out with it.
    for (const CategoryItem* a = item.parent(); a && a->parent(); a = a->parent())
      if (IsEntryText(a->text)) return;
    p.nodes.push_back({item.text, item.level() + shift, item.id(), item.checked});
  });
  return p;
}

// Example: lines with 0, 3 and 1 TABs get levels 0, 1 and 1, because a jump is capped one below
// the previous line. The first line is capped at 0. Skipped lines leave `previous` unchanged.
CategoryPicker CategoryPicker::fromTabLines(const QStringList& lines) {
  CategoryPicker p;
  int previous = -1;
  for (const QString& line : lines) {
    if (line.contains(u'(') || line.trimmed().isEmpty()) continue;
    // A line deeper than its predecessor allows hangs under that predecessor.
    const int level = std::min(leadingTabs(line), previous + 1);
    p.nodes.push_back({line.mid(leadingTabs(line)).trimmed(), level, 0});
    previous = level;
  }
  return p;
}

// Index 0 and out-of-range indexes have no parent. The cost grows with the distance back to the
// parent.
int CategoryPicker::parentOf(int index) const {
  if (index <= 0 || index >= size()) return -1;
  const int level = nodes[index].level;
  for (int i = index - 1; i >= 0; --i)
    if (nodes[i].level < level) return i;
  return -1;
}

// Example: for levels 0,1,2,1,0, subtreeEnd(1) is 3.
int CategoryPicker::subtreeEnd(int index) const {
  int end = index + 1;
  while (end < size() && nodes[end].level > nodes[index].level) ++end;
  return end;
}

// Example: for <ROOT>, A and B at levels 0, 1 and 2, fullPath(2) is "\<ROOT>\A\B". A negative
// index gives an empty string.
QString CategoryPicker::fullPath(int index) const {
  QStringList chain;
  for (int i = index; i >= 0; i = parentOf(i)) chain.prepend(nodes[i].text);
  return chain.isEmpty() ? QString() : u'\\' + chain.join(u'\\');
}

// The prefix is stripped only for a real root at index 0: text "<ROOT>" and no model id. Other
// pickers return the full path, and an index out of range gives "\".
QString CategoryPicker::location(int index) const {
  if (index < 0 || index >= size()) return QStringLiteral("\\");
  const QString path = fullPath(index);
  const QString root = u'\\' + kPickerRoot;
  if (!nodes.empty() && nodes[0].text == kPickerRoot && nodes[0].modelId == 0) {
    if (path == root) return QStringLiteral("\\");
    if (path.startsWith(root + u'\\')) return path.mid(root.size());
  }
  return path;
}

// "A\B" and "\A\B" both find "\<ROOT>\A\B", and an empty location finds "<ROOT>" itself. With no
// match the result is 0, which is the root when the picker has one.
int CategoryPicker::findLocation(const QString& location) const {
  QString wanted = location;
  if (!wanted.isEmpty() && !wanted.startsWith(u'\\')) wanted.prepend(u'\\');
  wanted.prepend(u'\\' + kPickerRoot);
  for (int i = 0; i < size(); ++i)
    if (fullPath(i) == wanted) return i;
  return 0;
}

int CategoryPicker::indexOfText(const QString& text) const {
  for (int i = 0; i < size(); ++i)
    if (nodes[i].text == text) return i;
  return -1;
}

// Id 0 marks nodes without a model item, so it never matches.
int CategoryPicker::indexOfModelId(std::uint64_t id) const {
  if (id == 0) return -1;
  for (int i = 0; i < size(); ++i)
    if (nodes[i].modelId == id) return i;
  return -1;
}

// A negative parent appends a level-0 node at the end. The insertion shifts every later node, so
// indexes at or past `at` held before the call now point one node too early.
int CategoryPicker::addChild(int parent, const QString& text, std::uint64_t modelId) {
  const int at = parent < 0 ? size() : subtreeEnd(parent);
  const int level = parent < 0 ? 0 : nodes[parent].level + 1;
  nodes.insert(nodes.begin() + at, PickerNode{text, level, modelId});
  return at;
}

CategoryItem* CategoryPicker::modelItem(const CategoryTree& tree, int index) const {
  if (index < 0 || index >= size() || nodes[index].modelId == 0) return nullptr;
  return tree.findById(nodes[index].modelId);
}

// Changes only the picker's marks, not the model items.
void CategoryPicker::setChecked(int index, bool on) {
  if (index < 0 || index >= size()) return;
  const int end = subtreeEnd(index);
  for (int i = index; i < end; ++i) nodes[i].checked = on;
}

// The walk up stops at the first node already visible, since its ancestors were made visible with
// it. Example: a match on B under A under <ROOT> shows all three.
std::vector<bool> CategoryPicker::filter(const QString& text, bool* found) const {
  const QString wanted = text.trimmed();
  std::vector<bool> visible(nodes.size(), wanted.isEmpty());
  bool any = false;
  if (!wanted.isEmpty())
    for (int i = 0; i < size(); ++i) {
      if (!nodes[i].text.contains(wanted, Qt::CaseInsensitive)) continue;
      any = true;
      for (int p = i; p >= 0 && !visible[p]; p = parentOf(p)) visible[p] = true;
    }
  if (found) *found = any;
  return visible;
}

// Starts as "\" (the top level) and keeps the last value for the rest of the run.
QString& ChangeToLocation() {
  static QString location = QStringLiteral("\\");
  return location;
}

// Example without case sensitivity: "red wine; ^Paris" becomes "red_wine" and "_^Paris", then
// "RED_WINE" and "^Paris". Edge trimming stops at two characters, so a line like "!!" stays, and
// empty lines are dropped.
QString CleanPastedWords(const QString& text, const CharacterSets& sets, bool caseSensitive) {
  const auto isWordChar = [&sets](QChar c) {
    if (c.isLetter()) return true;
    if (c == u'#' || c == u'*' || c == u'?') return true;
    const ushort u = c.unicode();
    return u < 256 && (sets.letters.test(u) || sets.wordChars.test(u));
  };
  QString t = text;
  // Line breaks become LF first, so the later "\n_" and "_\n" joins see only LF.
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
  t.replace(u' ', u'_').replace(u'(', u'_').replace(u')', u'_');
  t.replace(u';', u'\n').replace(u',', u'\n').replace(u'\t', u'\n');
  t.replace(QStringLiteral("\n_"), QStringLiteral("\n"))
      .replace(QStringLiteral("_\n"), QStringLiteral("\n"));
  while (t.contains(QStringLiteral("__"))) t.replace(QStringLiteral("__"), QStringLiteral("_"));
  QStringList out;
  for (QString line : t.split(u'\n')) {
    // The "^" comes off before edge trimming so it is not stripped as a non-word character. It is
    // put back afterwards.
    const bool keepCase = line.startsWith(u'^');
    if (keepCase) line.remove(0, 1);
    while (line.size() > 2 && !isWordChar(line.front())) line.remove(0, 1);
    while (line.size() > 2 && !isWordChar(line.back())) line.chop(1);
    if (line.isEmpty()) continue;
    if (keepCase)
      line.prepend(u'^');
    else if (!caseSensitive)
      line = line.toUpper();
    out << line;
  }
  return out.join(u'\n');
}

// An out-of-range parent falls back to 0. Names split at CR, LF and ";" and are trimmed. Each name
// is checked against every picker node text, including names added earlier in this call, so a
// repeated name is refused after its first use. A refusal shows a message and the loop goes on
// with the next name.
AddCategoriesResult AddCategories(CategoryPicker& picker, int parent, const QString& text,
                                  TCategorizationModel& model, TreeEditor& editor) {
  AddCategoriesResult result;
  if (parent < 0 || parent >= picker.size()) parent = 0;
  QStringList names;
  for (const QString& line : text.split(QRegularExpression(QStringLiteral("[\r\n;]"))))
    names << line.trimmed();
  bool added = false;
  for (const QString& name : names) {
    if (name.isEmpty()) continue;
    if (picker.indexOfText(name) >= 0) {
      ShowMessageText(untranslated("Category %1 already exists").arg(name));
      result.ok = false;
      result.refused << name;
      continue;
    }
    // For "<ROOT>" this is nullptr, and it is passed to tree.add as is.
    CategoryItem* under = picker.modelItem(model.tree, parent);
    CategoryItem* item = model.tree.add(under, name);
    // A new item inherits the mark of a checked parent, and the picker node copies the item's
    // mark.
    if (under && under->checked) item->checked = true;
    if (under) under->expanded = true;
    result.lastAdded = picker.addChild(parent, name, item->id());
    picker.nodes[result.lastAdded].checked = item->checked;
    model.tree.setSelected(item);
    added = true;
  }
  // Nothing added means the model's flags and notifications are left untouched.
  if (!added) return result;
  // The level box's maximum follows the deepest level.
  model.AdjustMaxLevel();
  model.setModified(true);
  programState().ModelChanged = true;
  modelFileState().DropPanelLoaded = false;
  modelFileState().ReloadCategoryChoice = true;
  editor.UpdateExistingWords();
  model.NotifyDictionaryChanged();
  if (editor.changed) editor.changed();
  return result;
}

// Example: codes at coding levels 0 and 2, with the level-1 item skipped, get picker levels 1 and
// 2.
CategoryPicker SubCategoryPicker(const std::vector<CodeTreeItem>& items) {
  CategoryPicker p;
  p.nodes.push_back({kPickerRoot, 0, 0});
  // For each copied code: its level in the coding tree and in the picker.
  std::vector<std::pair<int, int>> chain{{-1, 0}};
  for (const CodeTreeItem& item : items) {
    if (item.image != 0) continue;
    while (chain.size() > 1 && chain.back().first >= item.level) chain.pop_back();
    const int level = chain.back().second + 1;
    PickerNode node{item.text, level, 0};
    // Nodes at picker level 8 or deeper stay listed but disabled.
    node.enabled = level < 8;
    p.nodes.push_back(node);
    chain.emplace_back(item.level, level);
  }
  return p;
}

QString SubCategoryPath(const CategoryPicker& picker, int index) {
  QStringList chain;
  for (int i = index; i >= 0; i = picker.parentOf(i)) chain.prepend(picker.nodes[i].text);
  // Example: Themes under <ROOT> gives "<ROOT>\Themes\", and cutting the 7 characters of "<ROOT>\"
  // leaves "Themes\". Index 0 gives "".
  return (chain.join(u'\\') + u'\\').mid(kPickerRoot.size() + 1);
}

QString FilterCategoryName(const QString& typed) {
  QString name = typed;
  name.remove(u'(').remove(u')').remove(u'=');
  return name;
}

// The name is trimmed first, so a name of blanks only counts as empty.
QString CategoryNameRefusal(const QString& name) {
  const QString n = name.trimmed();
  if (n.isEmpty()) return untranslated("The category name cannot be empty");
  if (n.startsWith(u'[')) return untranslated("A category name cannot begin with \"[\"");
  return {};
}

}  // namespace vx
