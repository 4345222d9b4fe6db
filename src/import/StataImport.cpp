/*
 * Turns a Stata data file read by TStataObj into a new case table plus a value-label file and a
 * variable-list file. Field names come from the Stata names through two renaming steps. One field
 * is declared per variable after a leading 12-character id field, and the variable's kind chooses
 * the field type. A walk over the records then writes each case, leaves missing values empty and
 * turns dates into day numbers. The label and list files are written only after the table has been
 * filled and closed; a failure while filling removes the table instead.
 */
#include "import/StataImport.h"

#include <QFile>

#include "data/DataModule.h"
#include "data/ProjectState.h"
#include "data/StataObj2.h"
#include "data/Variables.h"
#include "data/Varorder.h"
#include "platform/Dbf.h"
#include "platform/XbaseTable.h"
#include "services/Messages.h"
#include "services/Progress.h"
#include "services/UserInteraction.h"

namespace vx {

namespace {

// Name characters after upper-casing are digits, A to Z and underscore; anything else, such as an
// accented letter or a blank, is replaced below.
bool isNameChar(QChar c) {
  return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || c == u'_';
}

}  // namespace

QStringList StataImportFieldNames(const QStringList& stataNames) {
  QStringList names;
  for (int n = 0; n < stataNames.size(); ++n) {
    QString name;
    // Only ASCII a to z is raised, so an accented letter stays as it is until the next step turns
    // it into an underscore.
    for (QChar c : stataNames[n]) name += (c >= u'a' && c <= u'z') ? c.toUpper() : c;
    // An empty name takes its 1-based position, so a nameless third variable becomes "VAR3"; this
    // also keeps name[0] below from reading an empty string.
    if (name.isEmpty()) name = QStringLiteral("VAR%1").arg(n + 1);
    for (QChar& c : name)
      if (!isNameChar(c)) c = u'_';
    // Example: "2nd wave" becomes "2ND_WAVE" and then "V_2ND_WAVE", which the next line cuts to 10
    // characters.
    if (!(name[0] >= u'A' && name[0] <= u'Z')) name = QStringLiteral("V_") + name;
    name = name.left(10);
    // A taken name, or the id field's name, gets a counter: "AGE" a second time becomes "AGE2",
    // and a 10-character name is first cut to 8, so "INCOMEHOUS" becomes "INCOMEHO2".
    for (int counter = 2; names.contains(name) || name == u"R3C_N0"; ++counter) {
      if (name.size() > 8) name = name.left(8);
      name += QString::number(counter);
    }
    names << name;
  }
  return names;
}

QStringList ImportTableFieldNames(const QStringList& sourceNames) {
  // The table's own field-name rule has the last word (it folds "__"), so names are taken
  // through it and kept unique.
  QStringList names;
  for (const QString& n : StataImportFieldNames(sourceNames)) {
    QString name = MakeFieldName(n);
    // On each clash the counter is added to the current name cut to 8 characters, and the result
    // is passed through MakeFieldName again before it is tested.
    for (int counter = 2; names.contains(name) || name == u"R3C_N0"; ++counter)
      name = MakeFieldName(name.left(8) + QString::number(counter));
    names << name;
  }
  return names;
}

bool ImportStataFile(const QString& fileName, const QString& dataFileBase) {
  TStataObj s;
  try {
    // Opening reads the file's description; a StataFileError carries the text shown to the user,
    // and nothing has been written at that point.
    s.OpenStataFile(fileName);
  } catch (const StataFileError& e) {
    ShowErrorMessage(e.text());
    return false;
  }
  QStringList stataNames;
  s.GetVarList(stataNames);
  const QStringList names = ImportTableFieldNames(stataNames);
  // With the "CHAR" string field type, text fields are declared ftString instead of ftWideString,
  // and the same flag is passed to both file writers at the end.
  const bool legacy =
      projectState().StringFieldType.compare(QLatin1String("CHAR"), Qt::CaseInsensitive) == 0;
  VariableList list;
  ClearFieldList();
  // Field 0 is the id field, filled for each case with RandomId12, so variable i lands in field i
  // + 1 in the record loop.
  AddFieldDefinition(QStringLiteral("R3C_N0"), QStringLiteral("C"), 12, 0);
  list.append(QStringLiteral("R3C_N0")).FieldType = ftString;
  // Marks the variables stored as documents, so the record loop writes them as rich text without
  // deciding again from type and width.
  std::vector<bool> document(size_t(s.NbVar), false);
  for (int i = 0; i < s.NbVar; ++i) {
    const TVarInfo& v = s.varList[size_t(i)];
    VariableInfo& info = list.append(names[i]);
    // The description is the variable label; without one it is the Stata name, but only when
    // renaming changed more than its case ("age" named "AGE" gets none).
    info.ShortDesc = !v.vdesc.isEmpty()              ? v.vdesc
                     : names[i] != v.vname.toUpper() ? v.vname
                                                     : QString();
    switch (v.VarType) {
      case vtString:
        if (v.vsize <= 254) {
          AddFieldDefinition(names[i], projectState().StringFieldType, v.vsize, 0);
          info.FieldType = legacy ? ftString : ftWideString;
          break;
        }
        [[fallthrough]];  // too wide for a text field: a document
      case vtStringL:
        AddFieldDefinition(names[i], QStringLiteral("T"), 10, 0);
        info.FieldType = ftBlob;
        // NbDec 1 marks the variable as a document in the variable list.
        info.NbDec = 1;
        document[size_t(i)] = true;
        break;
      case vtbyte:
      case vtSmallInt:
      case vtLongInt:
        AddFieldDefinition(names[i], QStringLiteral("I"), 4, 0);
        info.FieldType = ftInteger;
        break;
      case vtFloat:
      case vtDouble:
        AddFieldDefinition(names[i], QStringLiteral("B"), 10, 0);
        info.FieldType = ftFloat;
        break;
      case vtDate:
        AddFieldDefinition(names[i], QStringLiteral("D"), 10, 0);
        info.FieldType = ftDate;
        break;
      case vtDateTime:
        AddFieldDefinition(names[i], QStringLiteral("Z"), 8, 0);
        info.FieldType = ftDateTime;
        break;
    }
    const auto labels = s.AllLabelLists.find(v.valueLabelName);
    // Labels are attached only when the variable names a label set and the file holds a set of
    // that name.
    if (!v.valueLabelName.isEmpty() && labels != s.AllLabelLists.end())
      for (const VLabels& l : labels->second) info.ValueLabels.add(l.vlNum, l.vlName);
  }
  const QString table = dataFileBase + QStringLiteral(".DBF");
  XbaseTable out;
  // A table that cannot be made leaves nothing else behind either.
  if (!CreateDataTable(out, table, false)) return false;
  try {
    out.tableName = table;
    out.exclusive = true;
    if (!out.active()) out.open();
    // At least 1, so an empty file does not divide by zero in the progress percentage.
    const int total = int(std::max<qint64>(1, s.NbRecords));
    int done = 0;
    for (s.First(); !s.StataEof; s.Next()) {
      out.append();
      out.setString(0, RandomId12());
      for (int i = 0; i < s.NbVar; ++i) {
        const TVarInfo& v = s.varList[size_t(i)];
        const int f = i + 1;
        // Documents and strings skip the missing-value test; a document is written only when its
        // text is not empty.
        if (document[size_t(i)]) {
          const QString text = s.ReadVarAsString(i);
          if (!text.isEmpty()) out.setBytes(f, EncodeForRichEdit(text));
        } else if (v.VarType == vtString) {
          out.setString(f, s.ReadVarAsString(i));
        } else if (s.IsMissing(i)) {
          continue;  // missing values stay empty
        } else if (v.VarType == vtDate || v.VarType == vtDateTime) {
          const double raw = s.ReadVarAsFloat(i, true);
          const bool daily = v.vformat.contains(QLatin1String("%td")) ||
                             v.vformat.contains(QLatin1String("%-td")) ||
                             v.vformat.contains(QLatin1String("%d"));
          // Date-times hold milliseconds, so dividing by 86400000 gives days with the time as a
          // fraction, shifted by the same constant as plain dates; a plain date is floored to
          // whole days, and one whose format is not among the three daily ones is left empty.
          if (v.VarType == vtDateTime)
            out.setDayNumber(f, raw / 86400000.0 + 21916.0);
          else if (daily)
            out.setDayNumber(f, std::floor(raw) + 21916.0);
        } else if (v.VarType == vtFloat || v.VarType == vtDouble) {
          out.setFloat(f, s.ReadVarAsFloat(i));
        } else {
          out.setInteger(f, s.ReadVarAsInteger(i));
        }
      }
      out.post();
      // Every 1000 cases the percentage is shown and a stop request is checked; a stop leaves the
      // loop.
      if (++done % 1000 == 0) {
        interaction().showProgress(QStringLiteral("Importing"), true, 100.0 * done / total);
        if (StopRequested()) break;
      }
    }
    out.close();
  } catch (const std::exception& e) {
    // The table is closed before its files are deleted, and the progress display is hidden before
    // the error is shown.
    out.close();
    DeleteCompanionFiles(table, false);
    interaction().showProgress(QString(), false, 0);
    ShowErrorMessage(QString::fromUtf8(e.what()));
    return false;
  }
  interaction().showProgress(QString(), false, 0);
  WriteValueLabelFile(list, dataFileBase + QStringLiteral(".VLB"), legacy);
  WriteVariableListFile(list, dataFileBase + QStringLiteral(".STR"), legacy);
  return true;
}

}  // namespace vx
