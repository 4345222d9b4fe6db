/*
 * Builds, creates and reshapes the Xbase case table from field lists. AddFieldDefinition appends
 * ";"-ended entries to one process-wide pending string, and CreateDataTable parses it, deletes the
 * old file and its companions, creates the new table and empties the list. The name helpers turn
 * free text into upper-case names of at most ten letters, digits and underscores.
 * GetFieldDefinition turns a field's current type into a definition entry. ApplyVariableOrder and
 * RenameVariable pass such entries to a restructure. ClearTableFields walks every record to null
 * the numeric fields.
 */
#include "data/Varorder.h"

#include <QDir>
#include <QFileInfo>

#include "data/DataModule.h"
#include "data/ProjectState.h"
#include "data/Variables.h"
#include "platform/Dbf.h"
#include "platform/XbaseTable.h"
#include "services/Folders.h"
#include "services/Messages.h"
#include "services/UserInteraction.h"

namespace vx {
namespace {

bool isUpperAZ(QChar c) { return c >= u'A' && c <= u'Z'; }
// Lower-case letters do not count, so callers upper-case the text before testing it.
bool isFieldChar(QChar c) { return isUpperAZ(c) || (c >= u'0' && c <= u'9') || c == u'_'; }

// Restores the cursor whatever happens.
struct BusyCursor {
  BusyCursor() { interaction().setBusyCursor(true); }
  ~BusyCursor() { interaction().setBusyCursor(false); }
};

// Keeps only the spec of each parsed entry. A parse failure propagates to the caller.
std::vector<DbfFieldSpec> specsOf(const QString& list) {
  std::vector<DbfFieldSpec> specs;
  for (const FieldListEntry& e : parseFieldList(list, false)) specs.push_back(e.spec);
  return specs;
}

}  // namespace

// A function-local static, so AddFieldDefinition, CountPendingFields and CreateDataTable all share
// one list.
QString& PendingFieldList() {
  static QString list;
  return list;
}

void ClearFieldList() { PendingFieldList().clear(); }

void AddFieldDefinition(const QString& name, const QString& type, int size, int decimals) {
  QString t = type;
  const QString upper = type.trimmed().toUpper();
  // Example: ("age", "b", 0, 2) gives "AGE,DOUBLE,1,2,NULL;". A letter with no mapping, such as
  // "C", is written exactly as passed, untrimmed.
  if (upper == u"Z")
    t = QStringLiteral("TIMESTAMP");
  else if (upper == u"G" || upper == u"T")
    t = QStringLiteral("BINARY");
  else if (upper == u"B")
    t = QStringLiteral("DOUBLE");
  QString entry = MakeFieldName(name) + u',' + t + u',' + QString::number(size == 0 ? 1 : size) +
                  u',' + QString::number(decimals);
  // Any type containing BINARY, in any case, gets no NULL option.
  entry += t.contains(QLatin1String("BINARY"), Qt::CaseInsensitive) ? QStringLiteral(";")
                                                                    : QStringLiteral(",NULL;");
  PendingFieldList() += entry;
}

// Each entry ends with exactly one ";", so this equals the number of AddFieldDefinition calls
// since the last clear.
int CountPendingFields() { return int(PendingFieldList().count(u';')); }

const QStringList& CompanionExtensions() {
  static const QStringList list = {"STR",     "VLB",     "NTX", "SET", "SMT",  "OPT", "FPT",
                                   "FPT.BAK", "DBF.BAK", "IDX", "QRY", "NOTE", "VPJ"};
  return list;
}

void DeleteCompanionFiles(const QString& filePath, bool keepOptionsFile) {
  const QFileInfo info(filePath);
  const QDir dir = info.absoluteDir();
  // completeBaseName drops only the last suffix, so "A.B.DBF" gives companions such as "A.B.STR".
  const QString base = info.completeBaseName();
  QStringList wanted{info.fileName()};
  for (const QString& ext : CompanionExtensions()) {
    if (keepOptionsFile && ext == u"VPJ") continue;
    wanted << base + u'.' + ext;
  }
  // The file system tells case apart; a companion written in another case is the same file.
  const QStringList present = dir.entryList(QDir::Files | QDir::Hidden);
  // Every directory entry is compared with every wanted name. The break deletes each file once
  // even if two wanted names match it.
  for (const QString& name : present)
    for (const QString& w : wanted)
      if (name.compare(w, Qt::CaseInsensitive) == 0) {
        ForceDeleteFile(dir.filePath(name));
        break;
      }
}

// The steps run in a fixed order: check the count, parse, close, delete, create, repoint, clear.
// Each step relies on the ones before it.
bool CreateDataTable(XbaseTable& table, const QString& filePath, bool keepOptionsFile) {
  // Tables are always Visual FoxPro tables here, so the NULL options stay.
  if (CountPendingFields() > kMaxTableFields) {
    // The too-many path returns before clearing, so the pending list stays as it was.
    ShowMessageText(QStringLiteral("Too many variables - maximum 2030"));
    return false;
  }
  // The list is read before anything is deleted: a bad list leaves the old files alone.
  const std::vector<DbfFieldSpec> specs = specsOf(PendingFieldList());
  // Closing first leaves the component with no open file while its file is deleted and created
  // again.
  table.close();
  DeleteCompanionFiles(filePath, keepOptionsFile);
  DbfTable::create(filePath, specs);
  const QFileInfo info(filePath);
  // Only the location is set here; the table is left closed.
  table.databaseName = info.absolutePath();
  table.tableName = info.fileName();
  ClearFieldList();
  return true;
}

// Every call appends a translation line, even when the type falls through to `fallback`, so
// repeated calls add duplicates. Example: a string field "NAME" of length 20 gives "CHAR,20", or
// "NAME,CHAR,20" with the name.
QString GetFieldDefinition(const QString& variableName, bool withName, const QString& fallback) {
  TDM& dm = DM();
  const QString fieldName = MakeFieldName(variableName);
  dm.NameTranslationList << variableName + u'\t' + fieldName;
  QString def = fallback;
  switch (dm.GetFieldType(fieldName)) {
    case ftString:
      def = QStringLiteral("CHAR,") + QString::number(dm.GetFieldLength(fieldName));
      break;
    case ftInteger:
      def = QStringLiteral("INTEGER,4,NULL");
      break;
    case ftBoolean:
      def = QStringLiteral("LOGICAL,1,NULL");
      break;
    case ftFloat:
      def = QStringLiteral("DOUBLE,10,0,NULL");
      break;
    case ftDate:
      def = QStringLiteral("DATE,8,NULL");
      break;
    case ftDateTime:
      def = QStringLiteral("TIMESTAMP,8,NULL");
      break;
    case ftBlob:
      // A blob that IsDocumentBlob accepts keeps a NULL option. An image blob gets none.
      def = IsDocumentBlob(dm.Table1, fieldName) ? QStringLiteral("BINARY,10,NULL")
                                                 : QStringLiteral("IMAGE,10");
      break;
    case ftMemo:
      def = QStringLiteral("NMEMO,10");
      break;
    case ftWideString:
      def = QStringLiteral("NVARCHAR,") + QString::number(dm.GetFieldLength(fieldName));
      break;
    default:
      break;
  }
  return withName ? fieldName + u',' + def : def;
}

// Example: "a--b" becomes "A--B", then "A__B", then "A_B". "2nd visit" loses the leading "2" and
// becomes "ND_VISIT".
QString MakeFieldName(const QString& text) {
  QString s = text;
  for (QChar& c : s)
    if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - 32);
  while (s.size() >= 2 && !isUpperAZ(s.at(0))) s.remove(0, 1);
  for (qsizetype i = 1; i < s.size(); ++i)
    if (!isFieldChar(s.at(i))) s[i] = u'_';
  // Two passes fold runs of up to four underscores into one.
  for (int pass = 0; pass < 2; ++pass) s.replace(QLatin1String("__"), QLatin1String("_"));
  s = s.left(10);
  if (s.isEmpty()) s = QStringLiteral("1");
  // The trailing underscore is dropped after the ten-character cut, so a result can be nine
  // characters long.
  if (s.endsWith(u'_')) s.chop(1);
  return s;
}

// Maps the accented upper-case Latin-1 letters and code point 376 to plain letters. Code points
// not listed, such as 209 and 215, are left unchanged.
QString FoldAccents(const QString& text) {
  QString s = text;
  for (QChar& c : s) {
    const char16_t u = c.unicode();
    if (u >= 192 && u <= 198)
      c = u'A';
    else if (u == 199)
      c = u'C';
    else if (u >= 200 && u <= 203)
      c = u'E';
    else if (u >= 204 && u <= 207)
      c = u'I';
    else if ((u >= 210 && u <= 214) || u == 216)
      c = u'O';
    else if (u >= 217 && u <= 220)
      c = u'U';
    else if (u == 221 || u == 376)
      c = u'Y';
  }
  return s;
}

// Example: "été" becomes "ETE"; "" with number 3 becomes "VAR3"; "2x" becomes "V_2X". The cut
// comes after the prefix, so "V_" can push trailing characters out.
QString MakeValidVarName(const QString& varName, int number) {
  QString s = FoldAccents(varName.toUpper());
  if (s.isEmpty()) s = QStringLiteral("VAR") + QString::number(number);
  for (QChar& c : s)
    if (!isFieldChar(c)) c = u'_';
  if (!isUpperAZ(s.at(0))) s.prepend(QLatin1String("V_"));
  return s.left(10);
}

// Only the first character must be upper case; later lower-case letters are accepted. Example: if
// "AGE" is taken, it tries "AGE2" to "AGE9", then "AGE10" to "AGE99". On false after the search,
// varName keeps the last candidate tried.
bool MakeUniqueVarName(QString& varName) {
  if (varName.isEmpty() || varName.size() > 10 || !isUpperAZ(varName.at(0))) return false;
  for (QChar c : varName) {
    const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    if (!letter && !(c >= u'0' && c <= u'9') && c != u'_') return false;
  }
  if (FindVariableIndex(varName) < 0) return true;
  const QString stem9 = varName.left(9);
  for (int i = 2; i <= 9; ++i) {
    varName = stem9 + QString::number(i);
    if (FindVariableIndex(varName) < 0) return true;
  }
  const QString stem8 = stem9.left(8);
  for (int i = 10; i <= 99; ++i) {
    varName = stem8 + QString::number(i);
    if (FindVariableIndex(varName) < 0) return true;
  }
  return false;
}

// The NbDec field of VariableInfo serves as a cached kind. For 0 or 2 it reads the field's value
// from the table, looks for the "IMG=" prefix and stores 10 or 1. 1 means not images, 10 means
// images, and any other value decides by the field type. Any exception, such as an unknown field,
// gives false.
bool FieldHoldsImages(XbaseTable& table, const QString& fieldName) {
  try {
    VariableInfo* info = FindVariableInfo(fieldName);
    const int kind = info ? info->NbDec : 0;
    const int index = table.fieldIndexOrThrow(fieldName);
    if (kind == 0 || kind == 2) {
      const bool image = table.asBytes(index).startsWith("IMG=");
      if (info) info->NbDec = image ? 10 : 1;
      return image;
    }
    if (kind == 1) return false;
    if (kind == 10) return true;
    return table.field(index).typeCode() == ftBlob;
  } catch (...) {
    return false;
  }
}

bool IsDocumentBlob(XbaseTable& table, const QString& fieldName) {
  return !FieldHoldsImages(table, fieldName);
}

// All indices are resolved before any record is edited, so an unknown name throws with no record
// changed. Only integer and float fields are touched. Every record is still edited and posted.
void ClearTableFields(XbaseTable& table, const QStringList& list) {
  BusyCursor busy;
  std::vector<int> fields;
  for (const QString& line : list) {
    const QString name = line.section(u'\t', 0, 0).trimmed();
    if (!name.isEmpty()) fields.push_back(table.fieldIndexOrThrow(name));
  }
  for (table.first(); !table.eof(); table.next()) {
    table.edit();
    for (int index : fields) {
      const int type = table.field(index).typeCode();
      if (type == ftInteger) {
        table.clear(index);
      } else if (type == ftFloat) {
        try {
          table.clear(index);
        } catch (const std::exception&) {
          // When clearing a float field fails, zero is written instead.
          table.setFloat(index, 0);
        }
      }
    }
    table.post();
  }
}

void ClearListedFields(const QString& fieldList) {
  // Turns "NAME,TYPE,...;" entries into TAB lines whose first item is the name. The empty piece
  // after the last ";" is skipped by the empty-name check.
  QStringList pieces = fieldList.split(u';');
  for (QString& p : pieces) p.replace(u',', u'\t');
  ClearTableFields(DM().Table1, pieces);
}

// Position is the order index plus one, or plus two when R3C_N0 exists so the id keeps position 1.
// Example: with the id and order ["B","A"], field A gets "A,A,CHAR,20,(3)". A field missing from
// the order throws before the table is closed. Names are matched case-sensitively.
void ApplyVariableOrder(const QStringList& order) {
  BusyCursor busy;
  TDM& dm = DM();
  dm.Table1.open();
  const bool hasId = dm.Table1.fieldIndex(u"R3C_N0") >= 0;
  QStringList entries;
  for (int i = 0; i < dm.Table1.fieldCount(); ++i) {
    const QString name = dm.Table1.field(i).name;
    if (hasId && name.compare(QLatin1String("R3C_N0"), Qt::CaseInsensitive) == 0) continue;
    const int at = int(order.indexOf(name));
    if (at < 0)
      throw std::runtime_error(
          QStringLiteral("Variable %1 is missing from the new order").arg(name).toStdString());
    const int position = at + (hasId ? 2 : 1);
    entries << name + u',' + GetFieldDefinition(name, true) + QStringLiteral(",(") +
                   QString::number(position) + u')';
  }
  // The path is read before CloseDataTable, while the table is still open.
  const QString path = dm.Table1.filePath();
  dm.CloseDataTable();
  RestructurePlan plan;
  plan.change = parseFieldList(entries.join(u';'), true);
  restructureTable(path, plan);
}

// Only value-label lines that begin with the old name and a TAB, case-sensitively, are renamed.
// The rest of each line, from the TAB on, is cut to 1000 characters. The restructure then gets one
// "old,new,definition" entry.
void RenameVariable(const QString& dataFilePath, const QString& oldName, const QString& newName,
                    const QString& fieldDefinition) {
  const QString labels = ChangeFileExt(dataFilePath, QStringLiteral(".VLB"));
  if (QFileInfo::exists(labels)) {
    QStringList lines = LoadListFromFile(labels);
    const QString prefix = oldName + u'\t';
    for (QString& line : lines)
      if (line.startsWith(prefix)) line = newName + line.mid(oldName.size()).left(1000);
    SaveListToFile(lines, labels);
  }
  DM().RestructureTable(QString(), QString(), oldName + u',' + newName + u',' + fieldDefinition);
  interaction().showProgress(QString(), false, 0);
}

}  // namespace vx
