/*
 * Imports one table of an Access database into a new xBase table. OpenAccessFile opens the file
 * through the accessDatabaseOpener() hook and reports any failure. ImportAccessTable has
 * PlanAccessFields derive a field name, type and size for each Access column, defines an R3C_N0
 * identifier field ahead of them, creates the table and copies every row through the database's
 * row reader. Each value is converted according to its planned type. A stop request or an error
 * deletes the partly written table.
 */
#include "import/AccessImport.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <limits>

#include "data/DataModule.h"
#include "data/ProjectState.h"
#include "data/Varorder.h"
#include "platform/XbaseTable.h"
#include "services/Messages.h"
#include "services/Progress.h"
#include "services/UserInteraction.h"

namespace vx {

namespace {

bool isAZ(QChar c) { return c >= u'A' && c <= u'Z'; }

// Access names and values arrive as UTF-8 std::string.
QString utf8(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// Day number (days from 30 December 1899) of "YYYY-MM-DD[ hh:mm:ss]"; NaN when unreadable.
double dayNumber(const QString& text) {
  const QDate d = QDate::fromString(text.left(10), Qt::ISODate);
  if (!d.isValid()) return std::numeric_limits<double>::quiet_NaN();
  // For example, "1900-01-01" gives 2; only the first 10 characters are read, so a time part is
  // ignored.
  return double(QDate(1899, 12, 30).daysTo(d));
}

}  // namespace

std::unique_ptr<AccessDatabase> OpenAccessFile(const QString& file) {
  try {
    std::unique_ptr<AccessDatabase> db =
        accessDatabaseOpener()(QFile::encodeName(file).toStdString());
    if (db) return db;
    // A null database is turned into an exception, so it is reported through the same message as a
    // failed open.
    throw AccessDatabaseError("not readable");
  } catch (const std::exception& e) {
    ShowErrorMessage(QStringLiteral("%1: not a valid Access database (%2)")
                         .arg(QDir::toNativeSeparators(file), QString::fromUtf8(e.what())));
    return nullptr;
  }
}

QStringList AccessFieldNames(const QStringList& accessNames) {
  QStringList names;
  for (int i = 0; i < accessNames.size(); ++i) {
    // "1st name" becomes "1ST NAME", then "ST NAME1" after the rotation, then "ST_NAME1".
    QString s = accessNames[i].toUpper().left(10);
    bool letter = false;
    for (QChar c : s) letter = letter || isAZ(c);
    if (!letter) {
      s = QStringLiteral("F%1").arg(i + 1);
    } else {
      while (!isAZ(s.at(0))) s = (s.mid(1) + s.at(0)).left(10);
      for (qsizetype k = 1; k < s.size(); ++k)
        if (!isAZ(s.at(k)) && !s.at(k).isDigit()) s[k] = u'_';
    }
    const QString stem = s;
    // R3C_N0 is reserved because ImportAccessTable defines that field first; a second "NAME"
    // becomes "NAME2", and a 10-character stem loses its last character to make room, giving
    // "ABCDEFGHI2".
    for (int counter = 2; names.contains(s) || s == u"R3C_N0"; ++counter) {
      const QString suffix = QString::number(counter);
      s = stem.left(10 - suffix.size()) + suffix;
    }
    names << s;
  }
  return names;
}

std::vector<AccessFieldPlan> PlanAccessFields(const std::vector<AccessField>& fields,
                                              const QString& textType, QStringList& unknown) {
  QStringList sources;
  for (const AccessField& f : fields) sources << utf8(f.name);
  const QStringList names = AccessFieldNames(sources);
  std::vector<AccessFieldPlan> plan;
  for (size_t i = 0; i < fields.size(); ++i) {
    AccessFieldPlan p;
    p.name = names[int(i)];
    p.source = sources[int(i)];
    p.accessType = fields[i].type;
    switch (fields[i].type) {
      case AccessBoolean:
        p.type = QStringLiteral("L"), p.size = 1;
        break;
      case AccessByte:
      case AccessInteger:
      case AccessLong:
        p.type = QStringLiteral("I"), p.size = 4;
        break;
      case AccessCurrency:
      case AccessSingle:
      case AccessDouble:
      case AccessDecimal:
        p.type = QStringLiteral("B"), p.size = 10, p.decimals = 2;
        break;
      case AccessDate:
        p.type = QStringLiteral("D"), p.size = 10;
        break;
      case AccessText:
        // Text of up to 250 characters takes the project's string field type, with a minimum size
        // of 1; wider text falls through to a document field.
        if (fields[i].size <= 250) {
          p.type = textType, p.size = std::max(1, fields[i].size);
          break;
        }
        [[fallthrough]];  // too wide for a text field: a document
      case AccessMemo:
        p.type = QStringLiteral("T"), p.size = 10;
        break;
      case AccessOle:
      // OLE and GUID columns keep an empty type, so they are left out silently, unlike
      // unrecognized types.
      case AccessGuid:
        break;
      default:
        unknown << QStringLiteral("%1  Data type unrecognized: %2").arg(p.name).arg(p.accessType);
        break;
    }
    plan.push_back(p);
  }
  return plan;
}

bool ImportAccessTable(AccessDatabase& db, const QString& table, const QString& dataFileBase) {
  const QString tableFile = dataFileBase + QStringLiteral(".DBF");
  std::vector<AccessFieldPlan> plan;
  QStringList unknown;
  try {
    plan =
        PlanAccessFields(db.fields(table.toStdString()), projectState().StringFieldType, unknown);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
    return false;
  }
  if (!unknown.isEmpty()) ShowMessageText(unknown.join(u'\n'));
  ClearFieldList();
  // The identifier field takes index 0, so planned fields are numbered from 1; for an OLE column
  // between two kept ones, target is [1, -1, 2].
  AddFieldDefinition(QStringLiteral("R3C_N0"), QStringLiteral("C"), 12, 0);
  std::vector<int> target(plan.size(), -1);
  int next = 1;
  for (size_t i = 0; i < plan.size(); ++i) {
    if (plan[i].type.isEmpty()) continue;
    AddFieldDefinition(plan[i].name, plan[i].type, plan[i].size, plan[i].decimals);
    target[i] = next++;
  }
  XbaseTable out;
  // A failed create still deletes any companion files it may have left.
  if (!CreateDataTable(out, tableFile, false)) {
    ShowMessageText(QStringLiteral("Not successful"));
    DeleteCompanionFiles(tableFile, false);
    return false;
  }
  QString failure;
  bool stopped = false;
  try {
    out.tableName = tableFile;
    out.exclusive = true;
    if (!out.active()) out.open();
    qint64 rows = 0;
    db.readRows(table.toStdString(), [&](const AccessRow& row) {
      out.append();
      // Every record gets a fresh 12-character identifier in field 0.
      out.setString(0, RandomId12());
      // Bounded by both lengths, so a short row leaves its remaining fields empty.
      for (size_t i = 0; i < plan.size() && i < row.size(); ++i) {
        // Columns that were left out and null values both leave the field empty.
        if (target[i] < 0 || !row[i]) continue;
        const QString text = utf8(*row[i]);
        const int f = target[i];
        const QString& type = plan[i].type;
        if (type == u"L") {
          // Everything except "0" and "false" in any case is true, so "1", "-1" and "True" all
          // store true.
          out.setBoolean(f, text != u"0" && text.compare(u"false", Qt::CaseInsensitive) != 0);
        } else if (type == u"I") {
          bool ok = false;
          const qint64 v = text.toLongLong(&ok);
          if (ok) out.setInteger(f, v);
        } else if (type == u"B") {
          // mdbtools prints numbers in the process's locale, which may use a decimal comma.
          bool ok = false;
          double v = text.toDouble(&ok);
          // A locale reading "3,5" fails the first parse and gives 3.5 after the comma is
          // replaced; values that still fail are left empty.
          if (!ok) v = QString(text).replace(u',', u'.').toDouble(&ok);
          if (ok) out.setFloat(f, v);
        } else if (type == u"D") {
          const double d = dayNumber(text);
          // d == d is false only for NaN, so unreadable dates leave the field empty.
          if (d == d) out.setDayNumber(f, d);
        } else if (type == u"T") {
          out.setBytes(f, EncodeForRichEdit(text));
        } else {
          // Text longer than the planned size is cut to it.
          out.setString(f, text.left(plan[i].size));
        }
      }
      out.post();
      // Every 1000 rows, the progress display is refreshed and a stop request is checked;
      // returning false ends the reader's loop.
      if (++rows % 1000 == 0) {
        interaction().showProgress(QStringLiteral("Importing..."), true, 0);
        if (StopRequested()) {
          stopped = true;
          return false;
        }
      }
      return true;
    });
  } catch (const std::exception& e) {
    failure = QString::fromUtf8(e.what());
  }
  // The table is closed before any deletion, and the progress display is hidden on every path.
  if (out.active()) out.close();
  interaction().showProgress(QString(), false, 0);
  // A stopped import, or one that threw, leaves no table behind; the stop itself shows no message.
  if (stopped || !failure.isEmpty()) {
    DeleteCompanionFiles(tableFile, false);
    if (!failure.isEmpty()) ShowErrorMessage(failure);
    return false;
  }
  return true;
}

}  // namespace vx
