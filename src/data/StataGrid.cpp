/*
 * Writes a table model to a new Stata file in two passes over its cells. The first pass scans each
 * column's trimmed texts, widening the column's kind only as far as its cells demand and tracking
 * the longest text in bytes; string columns with few, often repeated texts turn into whole numbers
 * with value labels. The second pass settles the variable names, creates the file, adds variables
 * and label lists, stores the header, then appends and posts one case per grid row before
 * finalizing and closing. Dropped columns mean columns[i] is variable i, while gridColumn keeps
 * the model column.
 */
#include "data/StataGrid.h"

#include <QAbstractItemModel>
#include <QDate>
#include <QTime>
#include <cmath>
#include <map>
#include <optional>

#include "data/DataModule.h"
#include "data/StataObj2.h"
#include "data/Variables.h"
#include "platform/AnsiCodec.h"
#include "services/Messages.h"

namespace vx {

namespace {

QString cellText(const QAbstractItemModel& grid, int row, int column) {
  return grid.data(grid.index(row, column), Qt::DisplayRole).toString();
}

// Percent signs anywhere are removed before parsing, so "12%" and "1%2" read as 12.
std::optional<double> numberOf(QString text) {
  text.remove(u'%');
  return ParseValueText(text);
}

// A date in the program's date format, as a day number since 30 December 1899.
std::optional<double> dateOf(const QString& text) {
  // Only the program's short date format is accepted; 31 December 1899 gives 1, 1 January 1900
  // gives 2.
  const QDate d = QDate::fromString(text, DM().ShortDateFormat);
  if (!d.isValid()) return std::nullopt;
  return double(QDate(1899, 12, 30).daysTo(d));
}

// Text without a blank is a plain date. Otherwise the part before the first blank must be a date,
// and the rest a time in one of three forms that adds a fraction of a day: "12:00" adds 43200000 /
// 86400000 = 0.5.
std::optional<double> dateTimeOf(const QString& text) {
  const qsizetype blank = text.indexOf(u' ');
  if (blank < 0) return dateOf(text);
  const auto day = dateOf(text.left(blank));
  if (!day) return std::nullopt;
  const QString t = text.mid(blank + 1).trimmed();
  QTime time = QTime::fromString(t, QStringLiteral("hh:mm:ss"));
  if (!time.isValid()) time = QTime::fromString(t, QStringLiteral("hh:mm"));
  if (!time.isValid()) time = QTime::fromString(t, QStringLiteral("h:mm:ss"));
  if (!time.isValid()) return std::nullopt;
  return *day + time.msecsSinceStartOfDay() / 86400000.0;
}

// Summary of one grid column from the first pass; kind starts at vtbyte and only moves when a cell
// needs it.
struct Column {
  int gridColumn = 0;
  QString title;
  VarType kind = vtbyte;
  int size = 0;
  QString doubleFormat = QStringLiteral("%10.0g");
  bool hasData = false;
  std::map<QString, int> distinct;  // text -> label value once labelled
  bool labelled = false;
};

}  // namespace

void GridToStataFile(const QAbstractItemModel& grid, const QString& saveFileName, int versionNo,
                     int maxStrLen) {
  const int rows = grid.rowCount();
  std::vector<Column> columns;
  for (int c = 0; c < grid.columnCount(); ++c) {
    Column col;
    col.gridColumn = c;
    col.title = grid.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    for (int r = 0; r < rows; ++r) {
      const QString text = cellText(grid, r, c).trimmed();
      if (text.isEmpty()) continue;
      col.hasData = true;
      // The length is counted in bytes of the target encoding: UTF-8 from version 14, ANSI before.
      col.size = std::max<int>(col.size,
                               int(versionNo >= 14 ? text.toUtf8().size() : toAnsi(text).size()));
      // Once a column is string no later cell changes its kind, but the longest length keeps
      // growing.
      if (col.kind == vtString) continue;
      if (const auto n = numberOf(text)) {
        if (col.kind == vtDouble) continue;
        // A fractional value makes the column double, with the digits after this cell's dot as
        // precision: "3.25" gives "%10.2g". Because of the check above, later cells of a double
        // column leave the format as the first fractional cell set it.
        if (*n != std::trunc(*n)) {
          const qsizetype dot = text.indexOf(u'.');
          col.kind = vtDouble;
          col.doubleFormat = QStringLiteral("%10.%1g").arg(dot < 0 ? 0 : text.size() - dot - 1);
        } else if (*n < -32767 || *n > 32740) {
          col.kind = vtLongInt;
        } else if ((*n < -127 || *n > 100) && col.kind != vtLongInt) {
          col.kind = vtSmallInt;
        }
      } else if (dateOf(text)) {
        col.kind = vtDate;
      } else if (dateTimeOf(text)) {
        col.kind = vtDateTime;
      } else {
        col.kind = vtString;
      }
    }
    if (col.kind == vtString) {
      int nonEmpty = 0;
      for (int r = 0; r < rows; ++r) {
        const QString text = cellText(grid, r, c).trimmed();
        if (text.isEmpty()) continue;
        ++nonEmpty;
        col.distinct.emplace(text, 0);
      }
      const int n = int(col.distinct.size());
      // Labelling needs fewer than 30 distinct texts, each used three times on average, and a
      // title to name the label list after. 4 distinct texts in 12 non-empty cells qualify; in 11
      // they do not.
      if (n < 30 && nonEmpty >= 3 * n && !col.title.trimmed().isEmpty()) {
        col.labelled = true;
        col.kind = vtLongInt;
        int value = 0;
        // The values run from 1 to the number of distinct texts; 0 is never assigned.
        for (auto& [text, v] : col.distinct) v = ++value;  // sorted order
      }
    }
    // A column with a blank title and no non-empty cell is left out of the file.
    if (col.title.trimmed().isEmpty() && !col.hasData) continue;
    columns.push_back(std::move(col));
  }

  TStataObj w;
  w.StataVersion = versionNo;
  // The names are settled first, so that labels can be named after them.
  for (const Column& col : columns) {
    TVarInfo v;
    v.vname = col.title;
    w.varList.push_back(v);
  }
  // The titles pass through TStataObj only to get its names and descriptions; varList is then
  // emptied so AddVariable can rebuild it in column order.
  w.FixVariableNames();
  QStringList names, descriptions;
  for (const TVarInfo& v : w.varList) names << v.vname, descriptions << v.vdesc;
  w.varList.clear();

  w.CreateStataFile(saveFileName, versionNo);
  for (size_t i = 0; i < columns.size(); ++i) {
    const Column& col = columns[i];
    const QString& name = names[int(i)];
    const QString& desc = descriptions[int(i)];
    switch (col.kind) {
      case vtString:
        // From version 13, texts longer than maxStrLen become strL; before 13 strings are capped
        // at 244 bytes with a message; a fixed string is at least 1 byte wide.
        if (col.size > maxStrLen && versionNo >= 13) {
          w.AddVariable(name, desc, vtStringL);
        } else if (versionNo < 13 && col.size > 244) {
          ShowMessageText(QStringLiteral("size reduced to 244 characters"));
          w.AddVariable(name, desc, vtString, 244);
        } else {
          w.AddVariable(name, desc, vtString, std::max(1, col.size));
        }
        break;
      case vtDouble:
        w.AddVariable(name, desc, vtDouble, 0);
        w.varList.back().vformat = col.doubleFormat;
        break;
      default:
        w.AddVariable(name, desc, col.kind, 0);
        break;
    }
    // Names were made unique above; AddVariable must not change them again.
    w.varList.back().vname = name;
    if (col.labelled) {
      for (const auto& [text, value] : col.distinct) w.AddLabel(name, value, text);
      w.AssociateLabelList(name, name);
    }
  }
  // Positions are indexed once every variable exists, and before the header is stored.
  w.ReindexVarAndPositions();
  w.StoreHeader(0);
  for (int r = 0; r < rows; ++r) {
    w.Append();
    for (size_t i = 0; i < columns.size(); ++i) {
      const Column& col = columns[i];
      const int v = int(i);
      const QString raw = cellText(grid, r, col.gridColumn);
      const QString text = raw.trimmed();
      // The switch uses the variable's stored type, not col.kind, because a string column may have
      // become a strL.
      switch (w.varList[i].VarType) {
        case vtString: {
          QString t = raw;
          // Before version 14 the untrimmed text has CR LF pairs replaced by "; " and trailing
          // blanks and control characters removed; from 14 it is stored as is.
          if (versionNo < 14) {
            t.replace(QStringLiteral("\r\n"), QStringLiteral("; "));
            while (!t.isEmpty() && t.back().unicode() <= 32) t.chop(1);
          }
          w.SaveAsString(v, t);
          break;
        }
        case vtStringL:
          // Blank strL cells get no entry at all.
          if (!text.isEmpty()) w.SaveAsString(v, raw);
          break;
        case vtbyte:
        case vtSmallInt:
        case vtLongInt:
          // A labelled cell stores the value its text was given above; other integer cells store
          // the number truncated toward zero.
          if (col.labelled) {
            const auto it = col.distinct.find(text);
            if (it != col.distinct.end()) w.SaveAsInteger(v, it->second);
          } else if (const auto n = numberOf(text); n && std::fabs(*n) < 4e9) {
            w.SaveAsInteger(v, qint64(std::trunc(*n)));  // a value out of range stays missing
          }
          break;
        case vtFloat:
        case vtDouble:
          if (const auto n = numberOf(text)) w.SaveAsDouble(v, *n);
          break;
        case vtDate:
        case vtDateTime:
          // Date and date-time cells both go through dateTimeOf, which also takes a plain date.
          if (const auto d = dateTimeOf(text)) w.SaveAsDate(v, *d);
          break;
      }
    }
    w.Post(true);
  }
  w.FinalizeStataFile(true);
  w.CloseStataFile();
}

}  // namespace vx
