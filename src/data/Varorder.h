#pragma once
// Field lists, table creation, field names and the variable order.
//
// A field list is a text of entries, each ended by ";": name, type word or letter, size,
// decimals and an optional "NULL", separated by commas (platform/Dbf.h parses it).
// Type letters of the program: C character, I integer, B double, D date, Z date-time,
// T document, G picture, L logical; type words CHAR, NVARCHAR, INTEGER, DOUBLE, LOGICAL, DATE,
// TIMESTAMP, BINARY, IMAGE, NMEMO.
#include <QString>
#include <QStringList>

namespace vx {

class XbaseTable;

// The pending field list: collected by AddFieldDefinition, consumed by CreateDataTable.
QString& PendingFieldList();
void ClearFieldList();
// Appends MakeFieldName(name), the type ("Z" -> TIMESTAMP, "G"/"T" -> BINARY,
// "B" -> DOUBLE), the size (1 when 0), the decimals, and ",NULL;" (";" for BINARY types).
void AddFieldDefinition(const QString& name, const QString& type, int size, int decimals);
int CountPendingFields();

// Creates a new table at `filePath` from the pending field list (the list is then emptied).
// More than 2030 fields: "Too many variables - maximum 2030", false, nothing deleted. The
// component is closed and pointed at the new file; the old file and its companions go first.
bool CreateDataTable(XbaseTable& table, const QString& filePath, bool keepOptionsFile);
// Deletes the file and its companion files (".STR", ".VLB", ".FPT" ...); the ".VPJ" options
// file only when it is not to be kept.
void DeleteCompanionFiles(const QString& filePath, bool keepOptionsFile);
// Companion extensions, upper case, without the dot.
const QStringList& CompanionExtensions();

// The definition of a case-table field for a restructure ("CHAR,20", "INTEGER,4,NULL" ...),
// with the field name in front when `withName`. Adds "variable TAB field" to the data
// module's name translation list. A field of another type gives `fallback`.
QString GetFieldDefinition(const QString& variableName, bool withName,
                           const QString& fallback = QString());

QString MakeFieldName(const QString& text);
QString MakeValidVarName(const QString& varName, int number);
QString FoldAccents(const QString& text);
// False when the name is not valid; a taken name becomes the first free of stem+2 ... stem+99.
bool MakeUniqueVarName(QString& varName);

bool FieldHoldsImages(XbaseTable& table, const QString& fieldName);
bool IsDocumentBlob(XbaseTable& table, const QString& fieldName);

// Sets every listed numeric field (first TAB item of each line) of every case to null.
void ClearTableFields(XbaseTable& table, const QStringList& list);
void ClearListedFields(const QString& fieldList);

// Restructures the case table to the variable order given (the names of the order dialog;
// the record id stays first).
void ApplyVariableOrder(const QStringList& order);
// Renames a variable in the value-label file and in the case table.
void RenameVariable(const QString& dataFilePath, const QString& oldName, const QString& newName,
                    const QString& fieldDefinition);

}  // namespace vx
