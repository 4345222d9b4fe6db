#pragma once
// SKOS thesauri and taxonomies (RDF/XML and Turtle) read into a flat table of
// concepts and schemes, completed and laid out as a tree of concepts with
// their labels, and the choice made in that tree written as dictionary lines.
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>
#include <vector>

namespace vx {

inline constexpr QChar kSkosUnitSep = QChar(31);    // between entries of an entry list
inline constexpr QChar kSkosRecordSep = QChar(30);  // label text, language (and kind)

// Entry lists: entries joined by the unit separator; the empty text is the empty list.
void AppendListEntry(const QString& value, QString& list);
QStringList SplitEntryList(const QString& list);

struct SkosRelations {
  bool Parent = true, Siblings = true, Related = true, Children = true, GrandChildren = false,
       HiddenLabels = true;
};

struct ConceptInfo {
  bool IsSkos = false;
  bool IsAScheme = false;
  QString Description;  // label entries: text, record separator, language
  QString ConceptLabel;
  QString PrefLabels, Labels, HiddenLabels;
  QString BroaderConcepts, NarrowerConcepts, RelatedConcepts, InScheme;  // identifiers
};

// A file that is not well-formed: "file:line:column: message". Nothing stays loaded.
class SkosSyntaxError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One line of the laid-out tree, in tree order.
struct SkosTreeLine {
  int level = 0;
  QString text;
  QString language;  // language name of a label; empty for a concept or an untagged label
  QChar kind;        // 'P', 'A', 'H' for labels; null for a concept
  bool hasChildren = false;
};

class TSkos {
 public:
  TSkos();
  ~TSkos();
  TSkos(const TSkos&) = delete;
  TSkos& operator=(const TSkos&) = delete;

  bool Loaded = false;
  QStringList SchemeList;
  QStringList ConceptList;
  QStringList LangList;  // sorted, without repetition
  QHash<QString, int> ConceptPos;
  SkosRelations Relations;
  QString DefaultLanguage = QStringLiteral("en");

  ConceptInfo& Info(int i) { return *infos_[size_t(i)]; }
  const ConceptInfo& Info(int i) const { return *infos_[size_t(i)]; }
  int Count() const { return int(ConceptList.size()); }

  void Clear();
  // Both throw SkosSyntaxError for malformed input and std::runtime_error when
  // the file cannot be read; the reader is then empty and not loaded.
  void LoadSkosFile(const QString& fileName, bool selectLanguage = false);
  void LoadTurtleFile(const QString& fileName, bool selectLanguage = false);

  bool ASkosConcept(int i) const;
  void ConvertNarrowerToBroader();
  void RemoveConceptPrefix();
  void FindMissingScheme();
  // The prefix the last RemoveConceptPrefix took from every identifier.
  QString RemovedPrefix;

  // The tree as TAB-indented lines: concepts by caption, labels as
  // "text<RS>language<RS>kind". Throws "No taxonomy loaded" before a complete load.
  QStringList BuildSkosHierarchyLines() const;
  // The same, parsed, with language names and sorted as the concept tree shows it.
  std::vector<SkosTreeLine> BuildSkosHierarchy() const;

  // One statement of either syntax (identifiers as full IRIs).
  void AddStatement(const QString& subject, const QString& predicate, const QString& object,
                    bool literal, const QString& language);

 private:
  int registerConcept(const QString& id, bool scheme, bool isSkos);
  void addLanguage(const QString& code);
  void beginLoad();
  void endLoad(bool removePrefix);
  std::vector<std::unique_ptr<ConceptInfo>> infos_;
};

// The language names of "languages.tsv" (program folder), by code.
QHash<QString, QString>& SkosLanguageTable();
void LoadSkosLanguageTable(const QString& fileName);
QString LanguageName(const QString& code);

// The reader of the running import, and the language names checked at the
// last language choice (sorted, one per line; emptied when a file is loaded).
TSkos*& SkosReader();
QString& SkosChosenLanguages();

// --- The concept tree dialog's rules over its items in tree order --------------------------

struct SkosRow {
  int level = 0;
  QString text;
  QString language;
  QChar kind;  // null for concepts
  bool hasChildren = false;
  bool checked = false;
  bool hidden = false;
  bool isCategory() const { return hasChildren; }
};

// Labels before sub-concepts, labels by language name, concepts by caption,
// both without regard to case in the user's locale. Negative, 0 or positive.
int SkosCompareItems(const SkosTreeLine& a, const SkosTreeLine& b);

struct SkosSelection {
  int checkedCategories = 0, categories = 0, checkedItems = 0, items = 0;
};
SkosSelection SkosCountSelection(const std::vector<SkosRow>& rows);
QString SkosSelectionText(const SkosSelection& s);

// The language filter: with a label language other than `englishName`,
// concepts take their preferred label in it as caption (the last one wins);
// labels of a language not among `chosen` are hidden (untagged ones stay).
void SkosFilterLanguage(std::vector<SkosRow>& rows, const QString& labelLanguage,
                        const QString& englishName, const QStringList& chosen);

// The checked part of the tree as category tree lines: every checked label a
// word " (1)" under its concept, ancestors of checked labels as categories.
QStringList SkosChosenLines(const std::vector<SkosRow>& rows);
// Writes the lines as UTF-8 through a temporary file renamed over `fileName`.
void SkosWriteLines(const QStringList& lines, const QString& fileName);

}  // namespace vx
