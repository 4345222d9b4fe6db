#pragma once
// Dictionaries kept as tables: reading a table file into rows of cell texts, the columns that
// hold the category levels, items and weights, the dictionary lines written from them, and the
// table written back from a category tree.
#include <QLocale>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace vx {

class CategoryTree;

using TableRows = std::vector<QStringList>;

// Which of a database's user tables to read; an empty answer cancels.
using DictionaryTableChooser = std::function<QString(const QStringList& tables)>;

// The rows of a table file by its extension (".csv", ".tab", ".tsv", ".xls", ".xlsx", ".xml",
// ".mdb", ".accdb"), the column names first. Throws std::runtime_error with a reason a user can
// act on. An Access database's table is the one `choose` names (none: empty rows).
TableRows ReadDictionaryTable(const QString& fileName, const DictionaryTableChooser& choose = {});
// The rows of one user table of an Access database, the field names first; OLE and binary
// fields are left out, null values are empty.
TableRows ReadAccessDictionaryTable(const QString& fileName, const DictionaryTableChooser& choose);
// The rows of an XML table: one record per child of the root, one field per child of a record;
// the field names in order of first appearance make the first row.
TableRows ReadXmlTable(const QString& fileName);
// Larger table files are refused before they are read.
constexpr qint64 kMaxDictionaryTableBytes = qint64(256) << 20;

enum ImportRole { RoleCategory, RoleSub2, RoleSub3, RoleSub4, RoleItem, RoleWeight, RoleCount };

// "CATEGORY", "SUBCATEGORY 2", "SUBCATEGORY 3", "SUBCATEGORY 4", "ITEM", "WEIGHT".
QString ImportRoleName(int role);
// "<none>", then "1 - " + the first column's name, and so on.
QStringList ImportColumnChoices(const QStringList& header);
// The first choice after "<none>" whose name (at most 20 characters) equals `name`; 0 if none.
int DefaultImportChoice(const QStringList& choices, const QString& name);

// 0-based table column of each role; -1 when the role has no column.
struct ImportColumns {
  int column[RoleCount] = {-1, -1, -1, -1, -1, -1};
  bool has(int role) const { return column[role] >= 0; }
};

// Rule operators between no-break spaces, capitalised; a two-word operator keeps one blank.
QString NormalizeRuleOperators(QString rule);
// "(" and ")" as brackets, the dictionaries' letter case, trimmed.
QString CleanCategoryCell(const QString& cell, bool caseSensitive);

// The dictionary lines ("Temp.cat") of a table whose first row holds the column names.
QStringList BuildImportLines(TableRows rows, const ImportColumns& columns, bool sparse,
                             bool caseSensitive, const QLocale& locale = QLocale());

// --- Export ---------------------------------------------------------------------------------

// Header first, then one row per item of the tree; unused category columns and a WEIGHT column
// holding only 1 left out.
TableRows BuildExportTable(const CategoryTree& tree);
// An XML element name made from a column heading (1-based column number).
QString XmlColumnName(const QString& heading, int column);

enum class DictExportKind { Cat, Csv, Tab, Xlsx, Xml };
struct DictExportTarget {
  DictExportKind kind = DictExportKind::Cat;
  QString fileName;
};
// The kind follows a typed ".csv", ".tab", ".xls" or ".xml" (any case), else the chosen kind;
// the name then gets that kind's extension. A ".cat" choice keeps the name as typed.
DictExportTarget ResolveDictExport(const QString& typedName, DictExportKind chosen);

// Writers; all throw std::runtime_error when the file cannot be written.
void WriteDelimitedTable(const TableRows& rows, const QString& fileName, QChar separator);
// List element "Table", record element "Row"; the first row gives the element names and is not
// written as a record; empty cells are left out.
void WriteXmlTable(const TableRows& rows, const QString& fileName);

}  // namespace vx
