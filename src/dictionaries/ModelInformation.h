#pragma once
// What a categorization model carries besides its lists and options: description
// and version, editing locks, comments on entries, category descriptions, and the
// unbreakable ("locked") and concealed ("hidden") categories. Stored with the
// model file as the block "[PROTECTION]" ... "[END]".
#include <QColor>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace vx {

class CategoryTree;
class CategoryItem;
struct LineProblem;

// The lock check boxes, in file order.
enum class ModelLock {
  Stemming,
  ExclusionList,
  Substitution,
  IncludeLevel,
  Overlap,
  CatOnly,
  ExcludeWord,
  ProcessNumeric,
  ValidChar,
  CaseSensitive,
  Exclusion,
  Inclusion,
};
inline constexpr int kModelLockCount = 12;

// The file line written for a checked lock ("Stemming=1", ...).
QString ModelLockLine(ModelLock lock);

// Colour of a comment mark digit (0..5); other digits take the colour of 0.
QColor CommentColour(int digit);

// A comment's line breaks are stored as "¶".
QString CommentToStorage(const QString& text);
QString CommentFromStorage(const QString& text);

// What the dictionary page may offer, from the locks and the user's rights.
struct DictionaryViewState {
  bool canModifyModel = true;  // right "Modify categorization model items"
  bool canExport = true;       // right "Export project, tables or graphics"
  int treeCount = 0;
  bool treeItemSelected = false;
  int exclusionCount = 0;
  bool exclusionItemSelected = false;
  bool dictionaryPageActive = false;
  bool mappingRunning = false;  // topic or phrase window mapping
};

struct DictionaryCommandStates {
  // Option controls.
  bool LemmatizationActive = true, LemmatizationList = true, EditStemming = true;
  bool ExclusionActive = true;
  bool IncludeLevel = true, Overlap = true, CatOnly = true, ProcessNumeric = true;
  bool ValidChar2 = true, ValidChar3 = true, CaseSensitive = true;
  // Category tree.
  bool AddBtn = false, RemoveBtn = false, EditButton = false, SuggestBtn = false;
  bool MergeBtn = false, ImportCatBtn = false, CommentBtn = false, SortBtn = false;
  bool DragDrop = false;
  bool DragDropUnchecked = false;  // the drag-and-drop box is also unchecked
  // Exclusion list.
  bool AddExclusionBtn = false, RemoveExclusionBtn = false, EditExclusionBtn = false;
  bool MergeExclusionBtn = false, ImportExclusionBtn = false;
  // Substitution list.
  bool AddSubBtn = false, RemoveSubBtn = false, EditSubBtn = false, ImportSubBtn = false;
  // Export and print.
  bool ExportModelBtn = false, PrintDictBtn = false, ExportCatBtn = false;
  // Drop panels of the frequency, phrase and crosstab windows; set only while the
  // dictionary page is the active page.
  std::optional<bool> dropPanels;
};

class ModelInformation {
 public:
  // "Information" dialog content.
  QString description;  // memo lines joined by "\n"
  QString version;
  bool showDescription = false;
  std::array<bool, kModelLockCount> locks{};

  // Stores. CommentStore: "path<TAB>comment" lines, sorted, comment stored
  // (line breaks "¶", optional colour mark: character 8 and one digit).
  QStringList CommentStore;
  // Category path -> description (line breaks "\n"), in file order.
  std::vector<std::pair<QString, QString>> CategoryDescriptions;
  QStringList LockedCategories;  // unbreakable categories
  QStringList HiddenCategories;  // concealed categories

  bool lock(ModelLock l) const { return locks[static_cast<size_t>(l)]; }
  void setLock(ModelLock l, bool on) { locks[static_cast<size_t>(l)] = on; }

  // Empties description and version and clears every lock; the stores stay.
  void Clear();

  // The block "[PROTECTION]" ... "[END]", lines ending in CR LF.
  QString OptionSectionToString() const;
  // The block as lines (no line ends).
  QStringList OptionSectionLines() const;

  // Reads the block from the lines of a model file. The stores (descriptions
  // included) are replaced. Category descriptions are matched against the
  // tree's categories and become their hints. Lines that cannot be read are
  // skipped and returned.
  std::vector<LineProblem> StringToOptionSection(const QStringList& lines, CategoryTree& tree);

  // Comments by item path ("\"-joined full name).
  QString GetItemComment(const QString& path) const;  // "¶" -> "\n"; empty when none
  void SetItemComment(const QString& path, const QString& comment);
  void DeleteItemComment(const QString& path);
  // Replaces the path prefix `oldPrefix` (a whole path or a path followed by "\")
  // in every stored comment line. True when a line changed.
  bool RenameCommentPaths(const QString& oldPrefix, const QString& newPrefix);

  // Empty when the category has none.
  QString CategoryDescription(const QString& path) const;
  void SetCategoryDescription(const QString& path, const QString& description);

  // True once per model file when its description is to be shown on opening;
  // remembers the file as handled.
  bool TakeDescriptionToShow(const QString& modelFile, bool mappingRunning);

  // Unbreakable and concealed categories (letter case ignored).
  bool IsCategoryLocked(const QString& path) const;
  bool IsCategoryHidden(const QString& path) const;
  void SetCategoryLocked(const QString& path, bool on);
  void SetCategoryHidden(const QString& path, bool on);

  // Enables and disables the dictionary page's commands.
  DictionaryCommandStates LockComponents(const DictionaryViewState& view) const;

  // Comment colours and zero-weight marks on the tree.
  void LoadComments(CategoryTree& tree) const;
  // Rebuilds the entries' comment lines from the tree's hints.
  void RefreshComments(const CategoryTree& tree);
  // Stores or clears an item's comment (line breaks as typed) and shows it.
  void ApplyItemComment(CategoryItem& item, const QString& path, const QString& comment);

 private:
  void insertSorted(const QString& line);
  QString lastDescribedFile_;
};

// Paints one item from its zero-weight mark and comment; the whole tree.
void RecolourCategoryItem(CategoryItem& item);
void RecolourCategoryTree(CategoryTree& tree);

// Reads the key "F" of the INI section "[OPEN FOLDERS]" of the model file, expands
// the categories named there (tree fully collapsed first) and erases the section
// from the file. A missing file does nothing.
void SetOpenFolders(const QString& modelFile, CategoryTree& tree);

}  // namespace vx
