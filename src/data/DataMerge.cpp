/*
 * Merges another data file into the open project's case table, either by appending its cases
 * (optionally only those whose key is not yet present) or by adding its variables to existing
 * cases matched by key. A source file is first made into a readable xBase table (a project is
 * unpacked, a .dbf is used as is, other formats go through the installed importer), opened
 * read-only, and its fields are paired by name with the project's variables. CaseCopier converts
 * each paired value to the project field's type, going through value labels where the project
 * variable has them. CaseKeys and KeySet make the key comparison of the case append cheap. The
 * entry points prepare a choice, let the installed dialog edit it, then run the append with data
 * controls disabled and beforePost assigning record ids, restoring the previous handler both on
 * success and on failure.
 */
#include "data/DataMerge.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "data/DataModule.h"
#include "data/ProjectPackage.h"
#include "data/ProjectState.h"
#include "data/VariableListFiles.h"
#include "data/Variables.h"
#include "data/Varorder.h"
#include "platform/Dbf.h"
#include "platform/IniFile.h"
#include "platform/XbaseTable.h"
#include "services/DocumentText.h"
#include "services/Folders.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "services/Progress.h"
#include "services/Settings.h"
#include "services/UserInteraction.h"

namespace vx {

namespace {

// Field-type codes that count as numbers: they decide whether keys and values are compared and
// stored as numbers rather than as text.
bool isNumericType(int t) {
  return t == ftSmallint || t == ftInteger || t == ftWord || t == ftFloat || t == ftCurrency ||
         t == ftBCD || t == ftAutoInc || t == ftLargeint;
}
// The numeric codes minus the fractional ones; an integer project field fed from a float or
// currency field is rounded in copy.
bool dataMergeIsIntegerType(int t) {
  return isNumericType(t) && t != ftFloat && t != ftCurrency && t != ftBCD;
}
bool dataMergeIsTextType(int t) { return t == ftString || t == ftWideString; }
bool isDateType(int t) { return t == ftDate || t == ftDateTime || t == ftTime; }

// canonicalFilePath is empty for a file that does not exist, so two missing files never count as
// the same file.
bool sameFile(const QString& a, const QString& b) {
  const QString ca = QFileInfo(a).canonicalFilePath(), cb = QFileInfo(b).canonicalFilePath();
  return !ca.isEmpty() && ca == cb;
}

// Labels of the other file's ".VLB": variable name -> value text -> label.
QHash<QString, QHash<QString, QString>> readOtherLabels(const QString& table) {
  QHash<QString, QHash<QString, QString>> labels;
  QString path;
  // Both spellings are probed in order, so when both exist the lowercase one, found last, is read.
  for (const char* ext : {".VLB", ".vlb"})
    if (QFile::exists(ChangeFileExt(table, QString::fromLatin1(ext))))
      path = ChangeFileExt(table, QString::fromLatin1(ext));
  QFile f(path);
  if (path.isEmpty() || !f.open(QIODevice::ReadOnly)) return labels;
  QByteArray bytes = f.readAll();
  // The UTF-8 byte-order mark is dropped so that the first variable name does not carry it.
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  QString current;
  for (QString line : QString::fromUtf8(bytes).split(u'\n')) {
    line.remove(u'\r');
    const qsizetype equals = line.indexOf(QStringLiteral(" = '"));
    // A line without " = '" but with a TAB opens the section of the variable named before its
    // first TAB; other such lines are skipped.
    if (equals < 0) {
      if (line.contains(u'\t')) current = line.section(u'\t', 0, 0);
      continue;
    }
    const auto value = ParseValueText(line.left(equals));
    // Value lines before any section header, or whose value does not parse, are ignored.
    if (!value || current.isEmpty()) continue;
    QString label = line.mid(equals + 4);
    // For "1 = 'Yes'" the value is stored under FormatValueText(1), the same formatter otherLabel
    // applies to a number, and the label becomes Yes.
    if (label.endsWith(u'\'')) label.chop(1);
    labels[current].insert(FormatValueText(*value), label);
  }
  return labels;
}

// One variable present in both tables under the same name: its position in the variable list, its
// field in each table and each side's type code.
struct Pair {
  int list;     // project variable position
  int project;  // field in the case table
  int other;    // field in the other table
  int type;     // project field type
  int otherType;
  QString name;
};

// Reads the other table's current record and writes the project table's current record; the caller
// positions both cursors before each call.
class CaseCopier {
 public:
  CaseCopier(XbaseTable& project, XbaseTable& other, std::vector<Pair> pairs, const QString& table)
      : p_(project), o_(other), pairs_(std::move(pairs)), otherLabels_(readOtherLabels(table)) {}

  const std::vector<Pair>& pairs() const { return pairs_; }

  // The label text the other file shows for a value of a numeric field.
  QString otherLabel(const Pair& c, double value) const {
    const QString text = FormatValueText(value);
    // A value without a label in the other file stands for itself as text.
    return otherLabels_.value(c.name).value(text, text);
  }

  // The number a labelled project variable gets for the other case's value (none for an
  // empty value). With `add` a label not yet defined is added.
  std::optional<double> labelledValue(const Pair& c, bool add) const {
    // An empty other field yields no value, so the project variable stays empty.
    if (o_.isNull(c.other)) return std::nullopt;
    QString label;
    // A text field is taken as a label and an integer field as the other file's label for its
    // number; a fractional numeric field is used as its number with no label step.
    if (dataMergeIsTextType(c.otherType)) {
      label = o_.asString(c.other).trimmed();
    } else if (dataMergeIsIntegerType(c.otherType)) {
      label = otherLabel(c, o_.asFloat(c.other));
    } else {
      return o_.asFloat(c.other);
    }
    if (label.isEmpty()) return std::nullopt;
    // GetOrAddValueLabel hands back the value text for the label, defining it when new, which is
    // why SaveValueLabelFile follows an append.
    if (add) return ParseValueText(GetOrAddValueLabel(c.list, label));
    const VariableList& list = variableList();
    const auto value = list[list.labelOwner(c.list)].ValueLabels.valueOf(label);
    // A label unknown to the project falls back to being read as a number, so an unlabelled "3"
    // still yields 3.
    return value ? value : ParseValueText(label);
  }

  // The number ParseValueText finds in the other field's text, read without making the text
  // where the field holds a number: an integer shows its digits, the other numeric kinds 15
  // significant digits. None when the text must decide (no such field, NaN, the extremes).
  std::optional<double> otherNumber(const Pair& c) const {
    // Integer kinds return their value exactly; fractional kinds go through 15 significant digits,
    // so a stored 0.30000000000000004 comes back as 0.3, as parsing its text would give.
    switch (o_.field(c.other).kind) {
      case DbfKind::Integer:
      case DbfKind::AutoInc:
        return o_.asFloat(c.other);
      case DbfKind::Numeric:
      case DbfKind::Float:
      case DbfKind::Double:
      case DbfKind::Currency: {
        const double v = o_.asFloat(c.other);
        if (v == 0) return 0.0;
        // NaN fails both comparisons and, like very small or very large magnitudes, is left for
        // the text path to decide.
        if (!(std::fabs(v) > 1e-290 && std::fabs(v) < 1e290)) return std::nullopt;
        char digits[40];
        const auto end =
            std::to_chars(digits, digits + sizeof digits, v, std::chars_format::general, 15).ptr;
        double shown = 0;
        if (std::from_chars(digits, end, shown).ec != std::errc()) return std::nullopt;
        return shown;
      }
      default:
        return std::nullopt;
    }
  }

  // The key text of a key variable: typed, so that 7, 7.0 and " 7" agree.
  QString projectKey(const Pair& c) const {
    // An empty field gives an empty key, so empty keys on both sides match each other.
    if (p_.isNull(c.project)) return {};
    if (isNumericType(c.type) || isDateType(c.type))
      return FormatValueText(isDateType(c.type) ? p_.value(c.project).number
                                                : p_.asFloat(c.project));
    return p_.asString(c.project).trimmed();
  }
  QString otherKey(const Pair& c) const {
    if (o_.isNull(c.other)) return {};
    // A labelled key is mapped to the project's number without defining labels; an unmatched value
    // gets the \x01 prefix so that it can never equal a formatted number.
    if (isNumericType(c.type) && VarHasLabels(c.list)) {
      const auto v = labelledValue(c, false);
      return v ? FormatValueText(*v) : QStringLiteral("\x01") + o_.asString(c.other);
    }
    if (isNumericType(c.type)) {
      if (const auto v = otherNumber(c)) return FormatValueText(*v);
      const auto v = ParseValueText(o_.asString(c.other));
      return v ? FormatValueText(*v) : QStringLiteral("\x01") + o_.asString(c.other);
    }
    if (isDateType(c.type)) {
      if (isDateType(c.otherType)) return FormatValueText(o_.value(c.other).number);
      const auto day = ParseDateTimeText(o_.asString(c.other).trimmed());
      return day ? FormatValueText(*day) : QStringLiteral("\x01") + o_.asString(c.other);
    }
    // Text keys are trimmed on both sides, so "AB " matches "AB".
    return o_.asString(c.other).trimmed();
  }

  // The branches run from most to least specific: memo and blob bytes, labelled numbers, rounding
  // into integers, document text into text, date to date, a number read directly, and last the
  // field's text.
  void copy(const Pair& c) {
    // A null other value leaves the project field untouched; AppendCases has cleared the new
    // record beforehand.
    if (o_.isNull(c.other)) return;
    if (c.type == ftMemo ||
        (c.type == ftBlob && (c.otherType == ftMemo || c.otherType == ftBlob))) {
      p_.setBytes(c.project, o_.asBytes(c.other));
      return;
    }
    if (isNumericType(c.type) && VarHasLabels(c.list)) {
      if (const auto v = labelledValue(c, true)) p_.setFloat(c.project, *v);
      return;
    }
    if (dataMergeIsIntegerType(c.type) && (c.otherType == ftFloat || c.otherType == ftCurrency)) {
      // llround rounds halves away from zero, so 2.5 is stored as 3 and -2.5 as -3.
      p_.setInteger(c.project, std::llround(o_.asFloat(c.other)));
      return;
    }
    if (c.otherType == ftBlob && dataMergeIsTextType(c.type)) {
      QString text = DocumentToPlainText(o_.asString(c.other));
      // Line breaks of the plain text are removed so that the value fits a one-line text field.
      text.remove(QStringLiteral("\r\n"));
      p_.setString(c.project, text);
      return;
    }
    if (isDateType(c.type) && isDateType(c.otherType)) {
      p_.setValue(c.project, o_.value(c.other));
      return;
    }
    if (isNumericType(c.type)) {
      if (const auto v = otherNumber(c)) {
        p_.setFloat(c.project, *v);
        return;
      }
    }
    const QString text = o_.asString(c.other);
    // Blank text stores nothing; text that does not parse as a number leaves a numeric field
    // empty.
    if (text.trimmed().isEmpty()) return;
    if (isNumericType(c.type)) {
      if (const auto v = ParseValueText(text)) p_.setFloat(c.project, *v);
    } else {
      p_.setString(c.project, text);
    }
  }

 private:
  XbaseTable& p_;
  XbaseTable& o_;
  std::vector<Pair> pairs_;
  QHash<QString, QHash<QString, QString>> otherLabels_;
};

// Walks the variable list in order, so keys and copies follow the project's variable order; the
// record-id field is never paired.
std::vector<Pair> commonVariables(XbaseTable& other) {
  std::vector<Pair> pairs;
  TDM& dm = DM();
  const VariableList& list = variableList();
  for (int i = 0; i < list.size(); ++i) {
    const QString& name = list[i].Name;
    if (name.compare(QLatin1String("R3C_N0"), Qt::CaseInsensitive) == 0) continue;
    const int o = other.fieldIndex(name);
    const int p = dm.Table1.fieldIndex(name);
    // Beyond fieldIndex finding it, the other field's name must equal the variable's name exactly.
    if (o < 0 || p < 0 || other.field(o).name != name) continue;
    pairs.push_back({i, p, o, dm.Table1.field(p).typeCode(), other.field(o).typeCode(), name});
  }
  return pairs;
}

// Opens read-only and rethrows any failure with the file's name so that the caller's message says
// which file failed.
void openOther(XbaseTable& other, const QString& table) {
  other.tableName = table;
  other.readOnly = true;
  try {
    other.open();
  } catch (const std::exception& e) {
    throw std::runtime_error(QStringLiteral("%1 cannot be read: %2")
                                 .arg(QFileInfo(table).fileName(), QString::fromUtf8(e.what()))
                                 .toStdString());
  }
}

// Keys seen so far, as bytes: a flat table of positions in one block of key bytes, so that a
// look-up allocates nothing and an insertion only when the block grows.
class KeySet {
 public:
  // Capacity is a power of two at least twice the key count, e.g. 100 keys give 256 slots, keeping
  // the table at most half full.
  void reserve(std::size_t keys) {
    std::size_t capacity = 16;
    while (capacity < 2 * keys) capacity *= 2;
    if (capacity > slots_.size()) rehash(capacity);
  }
  bool contains(std::string_view key) const {
    if (slots_.empty()) return false;
    const std::uint64_t h = hashOf(key);
    // Linear probing masked by the power-of-two size; the loop ends because at least half of the
    // slots stay empty.
    for (std::size_t i = h & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
      const Slot& s = slots_[i];
      if (s.length == kEmpty) return false;
      // Slots keep offsets into bytes_ rather than pointers, so growing the block never
      // invalidates them.
      if (s.hash == h && bytes_.compare(s.offset, s.length, key) == 0) return true;
    }
  }
  void insert(std::string_view key) {
    if (contains(key)) return;
    // Grows before the count would pass half the slots, doubling with a floor of 16.
    if (2 * (count_ + 1) > slots_.size()) rehash(std::max<std::size_t>(16, 2 * slots_.size()));
    place({hashOf(key), bytes_.size(), key.size()});
    bytes_.append(key);
    ++count_;
  }

 private:
  // An empty slot is marked by this length, since a real key's length never reaches it.
  static constexpr std::size_t kEmpty = ~std::size_t(0);
  struct Slot {
    std::uint64_t hash = 0;
    std::size_t offset = 0;
    std::size_t length = kEmpty;
  };
  static std::uint64_t hashOf(std::string_view key) { return std::hash<std::string_view>()(key); }
  void place(const Slot& slot) {
    std::size_t i = slot.hash & (slots_.size() - 1);
    while (slots_[i].length != kEmpty) i = (i + 1) & (slots_.size() - 1);
    slots_[i] = slot;
  }
  // The new empty vector is swapped in first, then every occupied old slot is placed again under
  // the new mask.
  void rehash(std::size_t capacity) {
    std::vector<Slot> old(capacity);
    old.swap(slots_);
    for (const Slot& s : old)
      if (s.length != kEmpty) place(s);
  }

  std::vector<Slot> slots_;
  std::string bytes_;
  std::size_t count_ = 0;
};

// The key of the current case of either side as bytes. Two cases share the bytes exactly when
// they share the key text (projectKey or otherKey of each key variable, each ended by \x1f).
// Where every key variable is an unlabelled number on both sides, the text is a function of
// the number alone (FormatValueText tells numbers apart, and +0 and -0, like all NaNs, share
// one text), so the number's bits stand for it and no text is made.
class CaseKeys {
 public:
  // Byte mode applies only when every key variable is an unlabelled number in the project and a
  // numeric xBase kind in the other table; a single exception switches every key to text.
  CaseKeys(const CaseCopier& copier, XbaseTable& project, XbaseTable& other, std::vector<Pair> keys)
      : copier_(copier), p_(project), o_(other), keys_(std::move(keys)) {
    numeric_ = true;
    for (const Pair& c : keys_) {
      bool plain = isNumericType(c.type) && !VarHasLabels(c.list);
      if (plain) {
        switch (other.field(c.other).kind) {
          case DbfKind::Integer:
          case DbfKind::AutoInc:
          case DbfKind::Numeric:
          case DbfKind::Float:
          case DbfKind::Double:
          case DbfKind::Currency:
            break;
          default:
            plain = false;
        }
      }
      numeric_ = numeric_ && plain;
    }
  }

  std::string_view project() {
    bytes_.clear();
    for (const Pair& c : keys_) {
      if (!numeric_) {
        appendText(copier_.projectKey(c));
      } else if (p_.isNull(c.project)) {
        bytes_ += '\0';
      } else {
        // The project number is read as is, while the other side goes through otherNumber,
        // matching what the text keys would compare.
        appendNumber(p_.asFloat(c.project));
      }
    }
    return bytes_;
  }

  // The returned view points into bytes_ and stays valid only until the next project() or other()
  // call.
  std::string_view other() {
    bytes_.clear();
    for (const Pair& c : keys_) {
      if (!numeric_) {
        appendText(copier_.otherKey(c));
      } else if (o_.isNull(c.other)) {
        bytes_ += '\0';
      } else if (const auto v = copier_.otherNumber(c)) {
        appendNumber(*v);
      } else {
        // As otherKey: the number of the text, else the text itself after \x01.
        const QString text = o_.asString(c.other);
        if (const auto parsed = ParseValueText(text)) {
          appendNumber(*parsed);
        } else {
          // The \2 marker plays the part of otherKey's \x01 prefix, keeping unparsed text apart
          // from every number.
          bytes_ += '\2';
          appendText(text);
        }
      }
    }
    return bytes_;
  }

 private:
  void appendText(const QString& text) {
    // The text is appended as its UTF-16 bytes, then a 0x001F code unit ends it, so keys of
    // several variables cannot run together.
    bytes_.append(reinterpret_cast<const char*>(text.utf16()), std::size_t(text.size()) * 2);
    bytes_.append("\x1f\0", 2);
  }
  void appendNumber(double v) {
    // Turns -0 into +0 and every NaN into one bit pattern, so that their bytes agree as their
    // texts would.
    if (v == 0) v = 0;
    if (std::isnan(v)) v = std::numeric_limits<double>::quiet_NaN();
    char bits[sizeof v];
    std::memcpy(bits, &v, sizeof v);
    bytes_ += '\1';
    bytes_.append(bits, sizeof bits);
  }

  const CaseCopier& copier_;
  XbaseTable& p_;
  XbaseTable& o_;
  std::vector<Pair> keys_;
  bool numeric_ = true;
  std::string bytes_;
};

// The cases appended in one go: the table's header learns their count once, at the end.
class AppendRun {
 public:
  // Starts an append run on the table file; finish ends it, and otherwise the destructor ends it,
  // ignoring any error.
  explicit AppendRun(DbfTable& file) : file_(file) { file_.beginAppendRun(); }
  AppendRun(const AppendRun&) = delete;
  AppendRun& operator=(const AppendRun&) = delete;
  ~AppendRun() {
    if (!open_) return;
    try {
      file_.endAppendRun();
    } catch (...) {
    }
  }
  void finish() {
    open_ = false;
    file_.endAppendRun();
  }

 private:
  DbfTable& file_;
  bool open_ = true;
};

}  // namespace

// Returns the xBase table to read for a chosen file, or throws with a message for the user.
QString ReadableTableFor(const QString& fileName) {
  // Refuses the open project's own project and data files.
  if (sameFile(fileName, projectState().ProjectFileName) ||
      sameFile(fileName, projectState().DataFileName))
    throw std::runtime_error("Identical file name");
  const QString ext = QFileInfo(fileName).suffix().toLower();
  if (ext == u"tprj" || ext == u"tpj") {
    if (!UnpackProject(fileName))
      throw std::runtime_error(
          QStringLiteral("%1 cannot be read as a project").arg(fileName).toStdString());
    // A project is unpacked into HLD_Temp of the work folder, where its case table is sought under
    // three spellings.
    const QString folder = programFolders().WorkFolder + QStringLiteral("HLD_Temp/");
    for (const char* name : {"HLDProj.DBF", "HLDProj.dbf", "hldproj.dbf"})
      if (QFile::exists(folder + QString::fromLatin1(name)))
        return folder + QString::fromLatin1(name);
    throw std::runtime_error(QStringLiteral("%1 holds no case table").arg(fileName).toStdString());
  }
  if (ext == u"dbf") {
    if (!QFile::exists(fileName))
      throw std::runtime_error(QStringLiteral("%1 does not exist").arg(fileName).toStdString());
    return fileName;
  }
  // These formats need the installed importer; without one, or when it returns no table, the file
  // cannot be read.
  static const QStringList imported{"xls", "xlsx", "ods", "csv", "tab",
                                    "tsv", "dta",  "sav", "mdb", "accdb"};
  if (imported.contains(ext)) {
    if (!QFile::exists(fileName))
      throw std::runtime_error(QStringLiteral("%1 does not exist").arg(fileName).toStdString());
    // The import of new projects builds the table in its own folder; the open project stays.
    const QString table = MergeFileImporter() ? MergeFileImporter()(fileName) : QString();
    if (table.isEmpty())
      throw std::runtime_error(
          QStringLiteral("%1 cannot be read as a data file").arg(fileName).toStdString());
    return table;
  }
  throw std::runtime_error(
      QStringLiteral("%1: data can be merged from projects, xBase tables, spreadsheets, "
                     "delimited text, Stata, SPSS and Access files only")
          .arg(fileName)
          .toStdString());
}

// Splits the shared variables into keys, those remembered under MONITOR/Match from the previous
// case append, and the rest; memo and blob variables are never offered.
CaseAppendChoice PrepareCaseAppend(const QString& fileName) {
  CaseAppendChoice choice;
  choice.otherTable = ReadableTableFor(fileName);
  XbaseTable other;
  openOther(other, choice.otherTable);
  const QStringList remembered =
      TIniFile(OptionsFileName())
          .ReadString(QStringLiteral("MONITOR"), QStringLiteral("Match"), QString())
          .split(u'\t', Qt::SkipEmptyParts);
  for (const Pair& c : commonVariables(other)) {
    if (c.type == ftBlob || c.type == ftMemo) continue;
    (remembered.contains(c.name) ? choice.keys : choice.common) << c.name;
  }
  // Only the non-key list is sorted; keys keep the variable-list order.
  choice.common.sort();
  if (choice.common.isEmpty() && choice.keys.isEmpty())
    throw std::runtime_error("No variable with identical names");
  return choice;
}

int AppendCases(const QString& sourceFile, const CaseAppendChoice& choice) {
  TDM& dm = DM();
  XbaseTable& t = dm.Table1;
  XbaseTable other;
  openOther(other, choice.otherTable);
  CaseCopier copier(t, other, commonVariables(other), choice.otherTable);
  std::vector<Pair> keys;
  for (const QString& k : choice.keys)
    for (const Pair& c : copier.pairs())
      if (c.name == k) keys.push_back(c);
  CaseKeys keyOf(copier, t, other, std::move(keys));
  dm.DisableDataControls();
  const auto previousBeforePost = t.beforePost;
  // Each appended case gets a record id while posting; the previous handler is put back on every
  // exit path.
  t.beforePost = [](XbaseTable& table) { DM().AssignRecordId(table); };
  int added = 0;
  try {
    AppendRun run(t.file());
    // The project's keys, read once; new cases join them as they are appended.
    KeySet known;
    if (choice.newOnly) {
      known.reserve(std::size_t(t.physicalRecordCount()) + other.physicalRecordCount());
      for (std::uint32_t r = 1; r <= std::uint32_t(t.physicalRecordCount()); ++r) {
        t.goTo(r);
        known.insert(keyOf.project());
      }
    }
    stopFlag() = false;
    // At least 1, so the percentage never divides by zero.
    const int total = std::max(1, other.recordCount());
    int done = 0;
    QElapsedTimer shown;
    shown.start();
    for (other.first(); !other.eof() && !StopRequested(); other.next()) {
      // Every 32 cases events are processed so a Stop click is seen; progress is shown at most
      // every 300 ms.
      if (++done % 32 == 0) {
        if (shown.elapsed() >= 300) {
          shown.restart();
          interaction().showProgress(QStringLiteral("Appending data"), true, 100.0 * done / total);
        }
        interaction().processEvents();  // a Stop click is seen here
      }
      // The view stays valid until the insert after post, since no other key is made in between.
      std::string_view key;
      if (choice.newOnly) {
        key = keyOf.other();
        if (known.contains(key)) continue;
      }
      t.append();
      // The new record is cleared so that variables not copied, or empty in the other case, stay
      // empty.
      dm.ClearCurrentRecord();
      for (const Pair& c : copier.pairs()) {
        try {
          copier.copy(c);
        } catch (const std::exception&) {
          // A value that cannot be stored leaves the variable empty for this case.
        }
      }
      t.post();
      ++added;
      // The appended key joins the known ones, so a key repeated inside the other file is appended
      // only once.
      if (choice.newOnly) known.insert(key);
    }
    run.finish();
  } catch (...) {
    t.beforePost = previousBeforePost;
    dm.EnableDataControls();
    interaction().showProgress(QString(), false, 0);
    throw;
  }
  t.beforePost = previousBeforePost;
  SaveValueLabelFile();
  stopFlag() = false;
  TIniFile options(OptionsFileName());
  const QFileInfo info(sourceFile);
  // The file's last-write moment with its fraction, so that the monitoring sees later edits.
  const QDateTime written = info.lastModified();
  // Days since 30 December 1899 plus the fraction of the day: noon on 1 January 1900 gives 2 + 0.5
  // = 2.5.
  const double moment = double(QDate(1899, 12, 30).daysTo(written.date())) +
                        double(written.time().msecsSinceStartOfDay()) / 86400000.0;
  options.WriteString(
      QStringLiteral("MONITOR"), QStringLiteral("Source"),
      QStringLiteral("File\t%1\t%2\t%3").arg(sourceFile).arg(moment, 0, 'f', 8).arg(info.size()));
  options.WriteString(QStringLiteral("MONITOR"), QStringLiteral("Monitor file"), sourceFile);
  // The keys are remembered for the next case append, where PrepareCaseAppend offers them as keys
  // again.
  options.WriteString(QStringLiteral("MONITOR"), QStringLiteral("Match"), choice.keys.join(u'\t'));
  options.UpdateFile();
  programState().ProjectModified = true;
  interaction().showProgress(QString(), false, 0);
  dm.EnableDataControls();
  return added;
}

QString CasesAddedText(int count) {
  if (count == 0) return QStringLiteral("No new cases have been added!");
  if (count == 1) return QStringLiteral("One new case added!");
  return QStringLiteral("%1 new cases have been added!").arg(count);
}

// A settable slot, empty until a dialog is installed; callers treat an empty slot as a cancelled
// choice.
std::function<bool(CaseAppendChoice&)>& CaseAppendDialog() {
  static std::function<bool(CaseAppendChoice&)> dialog;
  return dialog;
}

// Empty until an importer is installed; ReadableTableFor then rejects the import formats.
std::function<QString(const QString& fileName)>& MergeFileImporter() {
  static std::function<QString(const QString&)> importer;
  return importer;
}

QString DataMergeFileFilter() {
  return QStringLiteral(
      "Projects (*.tprj;*.tpj)|*.tprj;*.tpj|xBase tables (*.dbf)|*.dbf|Excel (*.xls;*.xlsx)|"
      "*.xls;*.xlsx|Tab delimited (*.tab;*.tsv)|*.tab;*.tsv|Comma delimited (*.csv)|*.csv|"
      "Stata file (*.dta)|*.dta|SPSS data file (*.sav)|*.sav|MS Access (*.mdb;*.accdb)|"
      "*.mdb;*.accdb");
}

namespace {

bool isRecordIdName(const QString& name) {
  return name.compare(QLatin1String("R3C_N0"), Qt::CaseInsensitive) == 0;
}

// The definition of a new field like the other file's.
QString fieldDefinitionLike(const DbfField& f) {
  const QString name = f.name;
  switch (f.kind) {
    case DbfKind::Numeric:
    case DbfKind::Float:
      return QStringLiteral("%1,N,%2,%3,NULL").arg(name).arg(f.length()).arg(f.decimals);
    case DbfKind::Integer:
    case DbfKind::AutoInc:
      return name + QStringLiteral(",I,4,0,NULL");
    case DbfKind::Double:
    case DbfKind::Currency:
      return QStringLiteral("%1,B,8,%2,NULL").arg(name).arg(f.decimals);
    case DbfKind::Logical:
      return name + QStringLiteral(",L,1,0,NULL");
    case DbfKind::Date:
      return name + QStringLiteral(",D,8,0,NULL");
    case DbfKind::DateTime:
      return name + QStringLiteral(",Z,8,0,NULL");
    case DbfKind::Memo:
    case DbfKind::WideMemo:
      return name + QStringLiteral(",M,NULL");
    case DbfKind::BinaryMemo:
    case DbfKind::Picture:
    case DbfKind::General:
    case DbfKind::Blob:
      return name + QStringLiteral(",T,NULL");
    default:
      return QStringLiteral("%1,%2,%3,0,NULL")
          .arg(name, projectState().StringFieldType)
          .arg(std::max(1, f.length()));
  }
}

// Leaves no imported or unpacked table behind in the extraction folder.
void removeExtractedTable(const QString& table, const QString& chosen) {
  // Nothing is deleted when the table is the chosen file itself or lies outside the extraction
  // folder.
  if (sameFile(table, chosen)) return;
  const QString folder = programFolders().WorkHLDTempFolder.isEmpty()
                             ? programFolders().WorkFolder + QStringLiteral("HLD_Temp/")
                             : programFolders().WorkHLDTempFolder;
  if (QDir(QFileInfo(table).absolutePath()).canonicalPath() != QDir(folder).canonicalPath()) return;
  DeleteCompanionFiles(table, false);
}

}  // namespace

// Offers the other file's fields missing from the case table for adding, and the shared non-memo
// variables as keys; throws when either list is empty.
VariableAppendChoice PrepareVariableAppend(const QString& fileName) {
  VariableAppendChoice choice;
  choice.otherTable = ReadableTableFor(fileName);
  XbaseTable other;
  openOther(other, choice.otherTable);
  TDM& dm = DM();
  for (int i = 0; i < other.fieldCount(); ++i) {
    const QString& name = other.field(i).name;
    if (isRecordIdName(name)) continue;
    if (dm.Table1.fieldIndex(name) < 0) choice.toAdd << name;
  }
  for (const Pair& c : commonVariables(other))
    if (c.type != ftBlob && c.type != ftMemo && c.otherType != ftBlob && c.otherType != ftMemo)
      choice.common << c.name;
  other.close();
  choice.common.sort();
  if (choice.toAdd.isEmpty()) throw std::runtime_error("No variable to add");
  if (choice.common.isEmpty()) throw std::runtime_error("No variable with identical names");
  return choice;
}

// Adds the chosen fields to the case table, copies their labels, then fills them case by case from
// the other file's first case with the same key; returns the matched count, or -1 when the user
// declines.
int AppendVariables(const VariableAppendChoice& choice) {
  TDM& dm = DM();
  QStringList adding;
  for (const QString& name : choice.toAdd)
    if (!choice.notAdded.contains(name)) adding << name;
  if (adding.isEmpty()) throw std::runtime_error("No variable to add");
  if (variableList().size() + adding.size() > kMaxTableFields)
    throw std::runtime_error("Too many variables");
  if (!AskYesNo(
          QStringLiteral("Are you sure you want to create %1 new variables?").arg(adding.size())))
    return -1;

  XbaseTable other;
  openOther(other, choice.otherTable);
  QString fields;
  for (const QString& name : adding) {
    const int i = other.fieldIndex(name);
    if (i >= 0) fields += fieldDefinitionLike(other.field(i)) + u';';
  }
  // The other file's labels of the new variables, through the variable-list routines.
  VariableList otherList;
  {
    QStringList names;
    for (int i = 0; i < other.fieldCount(); ++i) names << other.field(i).name;
    VariableSource source;
    source.fieldType = [&other](const QString& name) {
      const int i = other.fieldIndex(name);
      return i < 0 ? 0 : int(other.field(i).typeCode());
    };
    BuildVariableListInto(otherList, choice.otherTable, names, source);
  }
  interaction().showProgress(QStringLiteral("Importing"), false, 0);
  // The list is read again after the restructure; labels edited since the last save stay.
  SaveVariableList();
  SaveValueLabelFile();
  const QString path = dm.Table1.filePath();
  dm.CloseDataTable();
  try {
    // On failure the old table is reopened from its path before the error is passed on.
    dm.RestructureTable(fields, QString(), QString());
  } catch (...) {
    dm.OpenDataFile(path);
    interaction().showProgress(QString(), false, 0);
    throw;
  }
  if (dm.ReopenDatafile)
    dm.ReopenDatafile();
  else
    dm.OpenDataFile(path);
  ReloadVariableListFromDM();
  for (const QString& name : adding) {
    VariableInfo* target = FindVariableInfo(name);
    if (!target) continue;
    for (int i = 0; i < otherList.size(); ++i) {
      const VariableInfo& source = otherList[i];
      if (source.Name != name) continue;
      target->ShortDesc = source.ShortDesc;
      target->NbDec = source.NbDec;
      // Labels are taken from the entry labelOwner names for the source variable.
      target->ValueLabels = otherList[otherList.labelOwner(i)].ValueLabels;
    }
  }
  SaveVariableList();
  SaveValueLabelFile();

  XbaseTable& t = dm.Table1;
  CaseCopier copier(t, other, commonVariables(other), choice.otherTable);
  std::vector<Pair> keys;
  for (const QString& k : choice.keys)
    for (const Pair& c : copier.pairs())
      if (c.name == k) keys.push_back(c);
  // The other file's keys, read once: the first case of each key wins.
  QHash<QString, std::uint32_t> firstOf;
  // The key text is the same projectKey and otherKey form, each part ended by \x1f, that the
  // project side builds below.
  for (other.first(); !other.eof(); other.next()) {
    QString key;
    for (const Pair& c : keys) key += copier.otherKey(c) + u'\x1f';
    // Only the first case of each key is kept, so later duplicates in the other file are ignored.
    if (!firstOf.contains(key)) firstOf.insert(key, other.recNo());
  }
  struct Added {
    int project;
    int other;
    bool text;
    bool memo;
  };
  std::vector<Added> added;
  for (const QString& name : adding) {
    const int p = t.fieldIndex(name), o = other.fieldIndex(name);
    if (p < 0 || o < 0) continue;
    const int type = t.field(p).typeCode();
    // Memo fields are copied as bytes, others as values; text fields are set to an empty string
    // when unmatched.
    added.push_back({p, o, dataMergeIsTextType(type), t.field(p).isMemo()});
  }
  const auto previousBeforePost = t.beforePost;
  t.beforePost = [](XbaseTable& table) { DM().AssignRecordId(table); };
  dm.DisableDataControls();
  int matched = 0;
  try {
    const int total = std::max(1, t.recordCount());
    int done = 0;
    QElapsedTimer shown;
    shown.start();
    for (t.first(); !t.eof(); t.next()) {
      // Progress and event processing happen at most every 500 ms; no Stop is checked here.
      if (shown.elapsed() >= 500) {
        shown.restart();
        interaction().showProgress(QStringLiteral("Importing"), false, 100.0 * done / total);
        interaction().processEvents();
      }
      ++done;
      QString key;
      for (const Pair& c : keys) key += copier.projectKey(c) + u'\x1f';
      const auto hit = firstOf.constFind(key);
      t.edit();
      if (hit != firstOf.constEnd()) {
        other.goTo(*hit);
        for (const Added& a : added) {
          try {
            if (other.isNull(a.other)) continue;
            if (a.memo)
              t.setBytes(a.project, other.asBytes(a.other));
            else
              t.setValue(a.project, other.value(a.other));
          } catch (const std::exception&) {
            // A value that cannot be stored leaves the variable as it was for this case.
          }
        }
        ++matched;
      } else {
        // A project case without a match gets the new variables emptied explicitly.
        for (const Added& a : added) {
          if (a.text)
            t.setString(a.project, QString());
          else
            t.clear(a.project);
        }
      }
      t.post();
    }
  } catch (...) {
    t.beforePost = previousBeforePost;
    dm.EnableDataControls();
    interaction().showProgress(QString(), false, 0);
    throw;
  }
  t.beforePost = previousBeforePost;
  dm.EnableDataControls();
  interaction().showProgress(QString(), false, 0);
  programState().ProjectModified = true;
  try {
    t.last();
  } catch (...) {
  }
  return matched;
}

std::function<bool(VariableAppendChoice&)>& VariableAppendDialog() {
  static std::function<bool(VariableAppendChoice&)> dialog;
  return dialog;
}

void AppendVariablesFromFile(const QString& fileName) {
  // Only the project case table (DataBackend 1) can take new variables.
  if (!ProjectIsOpen()) return;
  if (DM().DataBackend != 1) {
    ShowErrorMessage(QStringLiteral("Variables can be appended to a project's case table only."));
    return;
  }
  QString file = fileName;
  if (file.isEmpty())
    file = interaction().chooseOpenFile(QStringLiteral("Append variables"),
                                        QFileInfo(projectState().ProjectFileName).absolutePath(),
                                        DataMergeFileFilter());
  if (file.isEmpty()) return;
  VariableAppendChoice choice;
  try {
    choice = PrepareVariableAppend(file);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
    return;
  }
  if (VariableAppendDialog() && VariableAppendDialog()(choice)) {
    interaction().setBusyCursor(true);
    try {
      AppendVariables(choice);
    } catch (const std::exception& e) {
      interaction().setBusyCursor(false);
      ShowErrorMessage(QString::fromUtf8(e.what()));
    }
    interaction().setBusyCursor(false);
  }
  // Any table unpacked or imported for the merge is removed, also when the dialog was cancelled.
  removeExtractedTable(choice.otherTable, file);
}

void AppendFromDataFile(const QString& fileName) {
  // Does nothing without an open project whose case table is the data backend.
  if (!ProjectIsOpen() || DM().DataBackend != 1) return;
  QString file = fileName;
  if (file.isEmpty())
    file = interaction().chooseOpenFile(QStringLiteral("Table"),
                                        QFileInfo(projectState().ProjectFileName).absolutePath(),
                                        DataMergeFileFilter());
  if (file.isEmpty()) return;
  CaseAppendChoice choice;
  try {
    choice = PrepareCaseAppend(file);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
    // When no variables are shared, the zero-cases message follows the error.
    if (QString::fromUtf8(e.what()) == u"No variable with identical names")
      ShowMessageText(CasesAddedText(0));
    return;
  }
  // No installed dialog, or a cancelled one, reports that no cases were added.
  if (!CaseAppendDialog() || !CaseAppendDialog()(choice)) {
    ShowMessageText(CasesAddedText(0));
    return;
  }
  int added = 0;
  interaction().setBusyCursor(true);
  try {
    added = AppendCases(file, choice);
  } catch (const std::exception& e) {
    interaction().setBusyCursor(false);
    ShowErrorMessage(QString::fromUtf8(e.what()));
    return;
  }
  interaction().setBusyCursor(false);
  ShowMessageText(CasesAddedText(added));
  try {
    DM().Table1.last();
  } catch (...) {
  }
}

}  // namespace vx
