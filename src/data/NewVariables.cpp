/*
 * Turns the rows of the "Variable Definition" dialog into new table fields and variables.
 * MakeNewVariableRow encodes each input as a shown type plus one detail string, and
 * CheckNewVariableName vets a name before its row is added. CreateNewVariables maps every row
 * through NewFieldDefinitionOf, restructures the table once for all rows, then writes
 * descriptions, decimals and value labels into the variable list. The value-editor helpers read
 * the same detail string, so its encodings (CR LF-joined labels, "@" plus a link, or a number)
 * must stay in step across these functions.
 */
#include "data/NewVariables.h"

#include <QRegularExpression>

#include "data/DataModule.h"
#include "data/DataWindow.h"
#include "data/ProjectState.h"
#include "data/Variables.h"
#include "data/Varorder.h"
#include "services/ProgramState.h"
#include "services/UserInteraction.h"

namespace vx {

const QStringList& NewDataTypeItems() {
  static const QStringList items = {"Nominal/Ordinal", "Numeric",      "Date",    "Date & Time",
                                    "Boolean",         "Short String", "Document"};
  return items;
}

const QStringList& ReservedWords() {
  static const QStringList words = {
      "YEAR",    "DATE",      "NUM",        "RECNO",  "ADD",     "INTO",   "ALL",      "IS",
      "ALTER",   "JOIN",      "AND",        "LEFT",   "ANY",     "LIKE",   "AS",       "MAX",
      "ASC",     "MIN",       "AVG",        "NOT",    "BETWEEN", "NULL",   "BY",       "ON",
      "COLUMN",  "OR",        "CONSTRAINT", "ORDER",  "COUNT",   "OUTPUT", "CREATE",   "OUTER",
      "DEFAULT", "PROCEDURE", "DELETE",     "SELECT", "DESC",    "SET",    "DISTINCT", "SQL",
      "DROP",    "SUM",       "EXECUTE",    "TABLE",  "EXISTS",  "TRUE",   "FALSE",    "UNION",
      "FROM",    "UNIQUE",    "GROUP",      "UPDATE", "HAVING",  "USER",   "IN",       "VALUES",
      "INDEX",   "VIEW",      "INNER",      "WHERE",  "INSERT"};
  return words;
}

// The detail carries what the field and labels need later: a float with 2 decimals becomes "Float
// (2)" with detail "2", a 20-character string "String (20)" with detail "20", and an integer
// "Integer" with an empty detail.
NewVariableRow MakeNewVariableRow(const NewVariableInput& in) {
  NewVariableRow row;
  row.name = in.name;
  row.description = in.description;
  switch (in.type) {
    case NewDataType::Nominal:
      row.shownType = NewDataTypeItems()[0];
      // A non-blank link wins over typed labels: linkTo " AGE " gives detail "@AGE" and the labels
      // are dropped.
      row.detail = in.linkTo.trimmed().isEmpty() ? in.labels.join(QStringLiteral("\r\n"))
                                                 : u'@' + in.linkTo.trimmed();
      break;
    case NewDataType::Numeric:
      if (in.floatingPoint) {
        row.shownType = QStringLiteral("Float (%1)").arg(in.decimals);
        row.detail = QString::number(in.decimals);
      } else {
        row.shownType = QStringLiteral("Integer");
      }
      break;
    case NewDataType::ShortString:
      row.shownType = QStringLiteral("String (%1)").arg(in.length);
      row.detail = QString::number(in.length);
      break;
    default:
      // Only Date, Date & Time, Boolean and Document reach here; their shown type is the list item
      // at the enum's position, so the enum order must match NewDataTypeItems.
      row.shownType = NewDataTypeItems()[int(in.type)];
      break;
  }
  return row;
}

// Checks run in a fixed order and the first failure gives the message: a duplicate among the rows,
// then a field in an open project's table, then the character rules, then the reserved words.
QString CheckNewVariableName(const QString& name, const std::vector<NewVariableRow>& rows) {
  for (const NewVariableRow& row : rows)
    if (row.name == name) return QStringLiteral("Variable name already exists");
  if (ProjectIsOpen() && DM().FieldExists(name))
    return QStringLiteral("Variable name already exists");
  // A legal name has 1 to 10 characters, starts with A-Z and holds only A-Z, 0-9 and "_": "AGE_2"
  // passes, while "2AGE", "age" and an empty name fail.
  bool legal = !name.isEmpty() && name[0] >= u'A' && name[0] <= u'Z' && name.size() <= 10;
  for (QChar c : name)
    if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || c == u'_')) legal = false;
  if (!legal) return QStringLiteral("Variable name contains illegal characters");
  if (ReservedWords().contains(name))
    return name + QStringLiteral(" is a reserved word. Please use another name!");
  return QString();
}

bool NewFieldDefinitionOf(const NewVariableRow& row, NewFieldDefinition& field) {
  const QString& shown = row.shownType;
  // Types are matched by shown text: "Integer", "Float (n)" and "String (n)" are not list items,
  // so indexOf gives -1 and they fall to the text tests; nominal rows get a 4-byte integer field
  // for their codes.
  const int index = int(NewDataTypeItems().indexOf(shown));
  if (index == int(NewDataType::Nominal) || shown == u"Integer") {
    field = {QStringLiteral("I"), 4, 0};
  } else if (index == int(NewDataType::Date)) {
    field = {QStringLiteral("D"), 10, 0};
  } else if (index == int(NewDataType::DateTime)) {
    field = {QStringLiteral("Z"), 10, 0};
  } else if (index == int(NewDataType::Boolean)) {
    field = {QStringLiteral("L"), 1, 0};
  } else if (index == int(NewDataType::Document)) {
    field = {QStringLiteral("T"), 10, 0};
  } else if (shown.contains(u"Float")) {
    field = {QStringLiteral("B"), 10, row.detail.toInt()};
  } else if (shown.contains(u"String")) {
    field = {projectState().StringFieldType, row.detail.toInt(), 0};
  } else {
    return false;
  }
  return true;
}

void CreateNewVariables(const std::vector<NewVariableRow>& rows) {
  // The pending list belongs to whoever is collecting one; it comes back afterwards.
  const QString pending = PendingFieldList();
  ClearFieldList();
  for (const NewVariableRow& row : rows) {
    NewFieldDefinition field;
    if (NewFieldDefinitionOf(row, field))
      AddFieldDefinition(row.name, field.type, field.size, field.decimals);
  }
  // The fields are read once all rows are added, then the caller's list is restored; when no row
  // gave a field the table is not touched.
  const QString fields = PendingFieldList();
  PendingFieldList() = pending;
  if (fields.isEmpty()) return;

  TDM& dm = DM();
  interaction().setBusyCursor(true);
  dm.DisableDataControls();
  auto reopen = [&dm] {
    if (dm.ReopenDatafile)
      dm.ReopenDatafile();
    else
      ReopenDataTable();
  };
  try {
    dm.CloseDataTable();
    dm.RestructureTable(fields, QString(), QString());
  } catch (...) {
    // The table stays as it was: open it again before the error goes on.
    try {
      reopen();
    } catch (...) {
    }
    dm.EnableDataControls();
    interaction().setBusyCursor(false);
    interaction().showProgress(QString(), false, 0);
    throw;
  }
  reopen();
  interaction().showProgress(QString(), false, 0);
  ClearListedFields(fields);
  dm.EnableDataControls();
  interaction().setBusyCursor(false);

  VariableList& list = variableList();
  for (const NewVariableRow& row : rows) {
    // Variables are found by field name after the restructure; a row whose field is not found is
    // skipped.
    const int index = FindVariableIndex(MakeFieldName(row.name));
    if (index < 0) continue;
    VariableInfo& v = list[index];
    v.ShortDesc = row.description;
    if (row.shownType.contains(u"Float")) v.NbDec = std::uint8_t(row.detail.toInt());
    if (row.shownType != NewDataTypeItems()[0]) continue;
    if (row.detail.startsWith(u'@')) {
      // The link is stored as the index of the variable named by up to 10 characters after the
      // "@".
      v.LinkTo = FindVariableIndex(row.detail.mid(1, 10));
      continue;
    }
    // Codes count only non-empty lines: detail "Low\r\n\r\nHigh" gives Low = 1 and High = 2.
    int code = 0;
    for (const QString& line : row.detail.split(QStringLiteral("\r\n"))) {
      const QString label = line.trimmed();
      if (!label.isEmpty()) v.ValueLabels.add(++code, label);
    }
  }
  SaveVariableList();
  SaveValueLabelFile();
  programState().ProjectModified = true;
}

QStringList CleanValueLines(const QString& text) {
  QStringList lines;
  // CR LF is tried first so a Windows line end splits once; lines are compared after trimming and
  // case-sensitively, so " a\n\nb\r\na " gives "a", "b".
  for (QString line : text.split(QRegularExpression(QStringLiteral("\\r\\n|\\n|\\r")))) {
    line = line.trimmed();
    if (!line.isEmpty() && !lines.contains(line)) lines << line;
  }
  return lines;
}

QStringList ValueEditLinkChoices(const std::vector<NewVariableRow>& rows) {
  QStringList choices{QStringLiteral("<none>")};
  const VariableList& list = variableList();
  for (int i = 0; i < list.size(); ++i)
    if (!list[i].ValueLabels.empty()) choices << list[i].Name;
  for (const NewVariableRow& row : rows)
    if (row.shownType.contains(u"Nominal/Ordinal") && !row.detail.startsWith(u'@'))
      choices << row.name;
  return choices;
}

QStringList ValueEditLinkedLabels(const QString& choice, const std::vector<NewVariableRow>& rows) {
  for (const NewVariableRow& row : rows)
    if (row.name == choice) return CleanValueLines(row.detail);
  QStringList labels;
  if (const VariableInfo* v = FindVariableInfo(choice))
    for (const ValueLabel& e : v->ValueLabels.entries())
      if (!e.label.startsWith(u'*')) labels << e.label;
  return labels;
}

}  // namespace vx
