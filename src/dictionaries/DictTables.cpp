/*
 * Turns dictionary table files into rows of cell texts, and turns a category tree back into such a
 * table. ReadDictionaryTable checks that the file exists and is not too large, then picks a reader
 * by extension: delimited text, worksheet, XML or Access. Each reader returns a header row
 * followed by data rows. BuildImportLines takes those rows and the column chosen for each role,
 * and writes indented dictionary lines, keeping the rows of one category path together. For
 * export, BuildExportTable flattens the tree into role columns and leaves out the ones it does not
 * need. WriteDelimitedTable or WriteXmlTable then write the table through QSaveFile, and errors
 * surface as std::runtime_error with text meant for the user.
 */
#include "dictionaries/DictTables.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <stdexcept>

#include "dictionaries/CategoryTree.h"
#include "platform/AccessDatabase.h"
#include "platform/CsvReader.h"
#include "platform/Spreadsheet.h"
#include "services/Translate.h"

namespace vx {
namespace {

constexpr QChar kNbsp(0x00A0);

// Returns the exception rather than throwing it, so each caller writes `throw failure(...)` and
// the compiler sees the throw.
std::runtime_error failure(const QString& text) { return std::runtime_error(text.toStdString()); }

}  // namespace

// --- Reading --------------------------------------------------------------------------------

TableRows ReadXmlTable(const QString& fileName) {
  // An open failure is reported with Qt's own error string, so the user sees why the file could
  // not be read.
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw failure(untranslated("Cannot open %1: %2").arg(fileName, file.errorString()));
  QXmlStreamReader xml(&file);
  QStringList names;
  QHash<QString, int> columnOf;
  TableRows rows;
  // Counts open elements: 1 is the root, 2 a record, 3 a field. Text and elements nested deeper
  // than a field are ignored.
  int depth = 0;
  // Taken again from rows.back() after every emplace_back, because growing the vector can move the
  // rows it already holds.
  QStringList* record = nullptr;
  QString field;
  QString text;
  while (!xml.atEnd()) {
    switch (xml.readNext()) {
      case QXmlStreamReader::DTD:
        // Entity declarations could blow a small file up; tables never need them.
        throw failure(untranslated("%1 declares a document type and is not read.").arg(fileName));
      case QXmlStreamReader::StartElement:
        ++depth;
        if (depth == 2) {
          // Every element at depth 2 starts a row, even one that has no fields.
          rows.emplace_back();
          record = &rows.back();
        } else if (depth == 3) {
          // A field's text may arrive in several Characters events, so it is gathered in `text`
          // until the field closes.
          field = xml.name().toString();
          text.clear();
        }
        break;
      case QXmlStreamReader::Characters:
        if (depth == 3) text += xml.text();
        break;
      case QXmlStreamReader::EndElement:
        if (depth == 3 && record) {
          auto it = columnOf.find(field);
          // A field name seen for the first time gets the next column. Example: record 1 has
          // <a>,<b> and record 2 has <c>,<a>. Then a=0, b=1, c=2, and record 2 becomes [a-text,
          // "", c-text]. A repeated field in one record overwrites the earlier value.
          if (it == columnOf.end()) {
            it = columnOf.insert(field, int(names.size()));
            names << field;
          }
          while (record->size() <= *it) *record << QString();
          (*record)[*it] = text;
        }
        --depth;
        break;
      default:
        break;
    }
  }
  // A malformed or truncated document is reported only after the loop, together with the line
  // where parsing stopped.
  if (xml.hasError())
    throw failure(untranslated("%1 is not a readable XML table (line %2): %3")
                      .arg(fileName)
                      .arg(xml.lineNumber())
                      .arg(xml.errorString()));
  // Rows read before later columns appeared are padded, so every row is as wide as the header.
  for (QStringList& r : rows)
    while (r.size() < names.size()) r << QString();
  // The header is known only once all records are read, so it is inserted at the front last.
  rows.insert(rows.begin(), names);
  return rows;
}

TableRows ReadAccessDictionaryTable(const QString& fileName, const DictionaryTableChooser& choose) {
  // Messages name only the file, not its directory.
  const QString shown = QFileInfo(fileName).fileName();
  try {
    std::unique_ptr<AccessDatabase> db =
        accessDatabaseOpener()(QFile::encodeName(fileName).toStdString());
    // A database that cannot be opened goes through the same catch below as a malformed one.
    if (!db) throw AccessDatabaseError("not readable");
    QStringList tables;
    for (const std::string& t : db->tableNames())
      if (!IsAccessSystemTableName(t)) tables << QString::fromStdString(t);
    if (tables.isEmpty()) throw failure(untranslated("%1 holds no tables.").arg(shown));
    // With no chooser, or an empty answer, the result is empty, without even a header; callers
    // take this as a cancel.
    const QString table = choose ? choose(tables) : QString();
    if (table.isEmpty()) return {};
    if (!tables.contains(table))
      throw failure(untranslated("%1 holds no table %2.").arg(shown, table));
    const std::vector<AccessField> fields = db->fields(table.toStdString());
    std::vector<size_t> kept;
    QStringList header;
    for (size_t i = 0; i < fields.size(); ++i) {
      // OLE and binary fields are skipped. `kept` holds the indices of the remaining fields, so
      // each data cell lines up with its header name.
      if (fields[i].type == AccessOle || fields[i].type == AccessBinary) continue;
      kept.push_back(i);
      header << QString::fromStdString(fields[i].name);
    }
    TableRows rows{header};
    // A running total of cell text bytes over all rows. The table is refused once it passes the
    // same limit used for file sizes.
    qint64 bytes = 0;
    db->readRows(table.toStdString(), [&](const AccessRow& row) {
      QStringList cells;
      for (size_t i : kept) {
        // A row shorter than the field list, or a null value, gives an empty cell.
        const bool has = i < row.size() && row[i];
        cells << (has ? QString::fromStdString(*row[i]) : QString());
        if (has) bytes += qint64(row[i]->size());
      }
      rows.push_back(cells);
      if (bytes > kMaxDictionaryTableBytes)
        throw failure(untranslated("%1 is too large to be read as a dictionary table.").arg(shown));
      return true;
    });
    return rows;
  } catch (const AccessDatabaseError& e) {
    throw failure(untranslated("%1: not a valid Access database (%2)")
                      .arg(shown, QString::fromUtf8(e.what())));
  }
}

TableRows ReadDictionaryTable(const QString& fileName, const DictionaryTableChooser& choose) {
  const QFileInfo info(fileName);
  // isFile() is false both for a missing path and for a directory.
  if (!info.isFile()) throw failure(untranslated("File not found: %1").arg(fileName));
  // The size is checked before any reader runs, so an oversized file is never opened.
  if (info.size() > kMaxDictionaryTableBytes)
    throw failure(
        untranslated("%1 is too large to be read as a dictionary table.").arg(info.fileName()));
  // Compared in lower case, so "DATA.CSV" is read as CSV.
  const QString ext = info.suffix().toLower();
  if (ext == u"tab" || ext == u"tsv") return ReadDelimitedFile(fileName, u'\t');
  if (ext == u"csv") return ReadDelimitedFile(fileName, u',');
  if (ext == u"xls" || ext == u"xlsx") return ReadFirstWorksheet(fileName);
  if (ext == u"xml") return ReadXmlTable(fileName);
  if (ext == u"mdb" || ext == u"accdb") return ReadAccessDictionaryTable(fileName, choose);
  // An unknown extension gives empty rows, not an error.
  return {};
}

// --- Columns --------------------------------------------------------------------------------

QString ImportRoleName(int role) {
  static const char* names[RoleCount] = {"CATEGORY",      "SUBCATEGORY 2", "SUBCATEGORY 3",
                                         "SUBCATEGORY 4", "ITEM",          "WEIGHT"};
  // A role outside 0..RoleCount-1 gives an empty name.
  return role >= 0 && role < RoleCount ? QString::fromLatin1(names[role]) : QString();
}

QStringList ImportColumnChoices(const QStringList& header) {
  QStringList choices{QStringLiteral("<none>")};
  for (int i = 0; i < header.size(); ++i)
    choices << QStringLiteral("%1- %2").arg(i + 1).arg(header[i]);
  return choices;
}

int DefaultImportChoice(const QStringList& choices, const QString& name) {
  for (int i = 1; i < choices.size(); ++i) {
    const int dash = choices[i].indexOf(QStringLiteral("- "));
    // Compares at most 20 characters after the first "- ". "3- WEIGHT" matches "WEIGHT" and
    // returns 3. A name longer than 20 characters never matches.
    if (dash >= 0 && choices[i].mid(dash + 2, 20) == name) return i;
  }
  return 0;
}

// --- Import lines ---------------------------------------------------------------------------

QString NormalizeRuleOperators(QString rule) {
  static const QStringList ops{"AND",    "NOT",        "NEAR",  "NOT NEAR",
                               "BEFORE", "NOT BEFORE", "AFTER", "NOT AFTER"};
  const QString nb(kNbsp);
  // Three passes so that an operator already touched on one side still matches. Each pass writes
  // the upper-case operator between no-break spaces. Example: "x not near y" first becomes
  // "x␣NOT␣near y", then the NEAR pass on "␣near " gives "x␣NOT␣NEAR␣y" (␣ = no-break space).
  for (const QString& op : ops) rule.replace(u' ' + op + u' ', nb + op + nb, Qt::CaseInsensitive);
  for (const QString& op : ops) rule.replace(u' ' + op + nb, nb + op + nb, Qt::CaseInsensitive);
  for (const QString& op : ops) rule.replace(nb + op + u' ', nb + op + nb, Qt::CaseInsensitive);
  // Joins two-word operators back with one plain blank, so the example ends as "x␣NOT NEAR␣y".
  for (const char* second : {"NEAR", "BEFORE", "AFTER"}) {
    const QString word = QString::fromLatin1(second);
    rule.replace(nb + "NOT" + nb + word + nb, nb + "NOT " + word + nb, Qt::CaseInsensitive);
  }
  return rule;
}

QString CleanCategoryCell(const QString& cell, bool caseSensitive) {
  QString text = cell;
  // A "(" in a tree line marks an item with its weight (see BuildExportTable), so category cells
  // trade parentheses for brackets.
  text.replace(u'(', u'[').replace(u')', u']');
  if (!caseSensitive) text = text.toUpper();
  return text.trimmed();
}

QStringList BuildImportLines(TableRows rows, const ImportColumns& columns, bool sparse,
                             bool caseSensitive, const QLocale& locale) {
  QStringList lines;
  // A table with only a header, or none, gives no lines.
  if (rows.size() < 2) return lines;
  // A role without a column (-1) or a short row both give an empty cell, through
  // QStringList::value.
  auto cell = [](const QStringList& row, int column) {
    return column >= 0 ? row.value(column) : QString();
  };
  const int levelRole[4] = {RoleCategory, RoleSub2, RoleSub3, RoleSub4};

  // Rows of one path are written together, where the path first occurs.
  struct Keyed {
    int group;
    QStringList row;
  };
  std::vector<Keyed> data;
  QHash<QString, int> groups;
  // The last non-empty value seen at each level. In sparse mode it fills blank cells, so a
  // category written only on the first row of its block applies to the rows below.
  QString running[4];
  for (size_t r = 1; r < rows.size(); ++r) {
    QStringList row = rows[r];
    for (int l = 0; l < 4; ++l) {
      const int col = columns.column[levelRole[l]];
      if (col < 0) continue;
      const QString value = CleanCategoryCell(cell(row, col), caseSensitive);
      if (!value.isEmpty()) {
        running[l] = value;
      } else if (sparse) {
        while (row.size() <= col) row << QString();
        row[col] = running[l];
      }
    }
    // Case-folded, so paths differing only in letter case fall into one group.
    const QString path =
        QStringList{running[0], running[1], running[2], running[3]}.join(u'\t').toCaseFolded();
    auto it = groups.find(path);
    // Paths A, B, A get groups 0, 1, 0. The stable sort then yields A1, A2, B1, keeping table
    // order within a group.
    if (it == groups.end()) it = groups.insert(path, int(groups.size()));
    data.push_back({*it, row});
  }
  std::stable_sort(data.begin(), data.end(),
                   [](const Keyed& a, const Keyed& b) { return a.group < b.group; });

  // In sparse mode the level values carry over from row to row; otherwise they are cleared for
  // each row.
  QString value[4];
  QString previousMain;
  // The last subcategory line written at each level. It is cleared when a higher level changes, so
  // the same name under a new parent is written again.
  QString remembered[4];
  for (const Keyed& k : data) {
    const QStringList& row = k.row;
    if (!sparse)
      for (QString& v : value) v.clear();
    for (int l = 0; l < 4; ++l) {
      const int col = columns.column[levelRole[l]];
      if (col < 0) continue;
      const QString c = CleanCategoryCell(cell(row, col), caseSensitive);
      if (!c.isEmpty() || !sparse) value[l] = c;
    }
    QString item = cell(row, columns.column[RoleItem]);
    // A rule beginning with "@" only gets its operators normalised. A plain item is upper-cased
    // unless case matters, trimmed, and has its spaces turned into underscores: "ice cream"
    // becomes "ICE_CREAM".
    if (item.startsWith(u'@')) {
      item = NormalizeRuleOperators(item);
    } else {
      if (!caseSensitive) item = item.toUpper();
      item = item.trimmed().replace(u' ', u'_');
    }
    double weight = 1;
    if (columns.has(RoleWeight)) {
      bool ok = false;
      // Parsed in `locale`, so "0,5" reads as 0.5 under a decimal-comma locale. Unreadable text
      // leaves the weight at 1.
      weight = locale.toDouble(cell(row, columns.column[RoleWeight]).trimmed(), &ok);
      if (!ok) weight = 1;
    }

    // Any change of main category, even to an empty one, writes a line at the left margin.
    if (value[0] != previousMain) {
      lines << value[0];
      previousMain = value[0];
      remembered[1].clear();
      remembered[2].clear();
      remembered[3].clear();
    }
    if (!value[0].isEmpty()) {
      if (columns.has(RoleSub2) && !value[1].isEmpty() && value[1] != remembered[1]) {
        lines << u'\t' + value[1];
        remembered[1] = value[1];
        remembered[2].clear();
        remembered[3].clear();
      }
      if (columns.has(RoleSub3) && !value[2].isEmpty() && value[2] != remembered[2]) {
        lines << QStringLiteral("\t\t") + value[2];
        remembered[2] = value[2];
        remembered[3].clear();
      }
      if (columns.has(RoleSub4) && !value[3].isEmpty() && value[3] != remembered[3]) {
        // A fourth level may hold a backslash path. "X\Y\Z" has two backslashes, so it is written
        // as "Z" after 3+2 = 5 tabs.
        const int deeper = int(value[3].count(u'\\'));
        lines << QString(3 + deeper, u'\t') + value[3].section(u'\\', -1);
        remembered[3] = value[3];
      }
    }
    if (!item.isEmpty()) {
      // One tab deeper than the deepest filled level, counting only until a gap. Example: FOOD /
      // FRUIT with item apple and weight 2 gives "\t\tAPPLE (2)". A fourth level "X\Y" gives 5
      // tabs, one below the 4-tab "Y" line.
      int tabs = 0;
      if (!value[0].isEmpty()) {
        tabs = 1;
        if (!value[1].isEmpty()) {
          tabs = 2;
          if (!value[2].isEmpty()) {
            tabs = 3;
            if (!value[3].isEmpty()) tabs = 4 + int(value[3].count(u'\\'));
          }
        }
      }
      lines << QString(tabs, u'\t') + item + QStringLiteral(" (") + locale.toString(weight) + u')';
    }
  }
  return lines;
}

// --- Export ---------------------------------------------------------------------------------

namespace {

bool isUnitWeight(const QString& text) {
  bool ok = false;
  // Commas are read as decimal points, so "1,0" and "1.0" both count as weight 1.
  const double w = QString(text).replace(u',', u'.').trimmed().toDouble(&ok);
  return ok && w == 1;
}

}  // namespace

TableRows BuildExportTable(const CategoryTree& tree) {
  // The order matches ImportRole, so the header from ImportRoleName lines up with these indices.
  enum { Cat, Sub2, Sub3, Sub4, Item, Weight, Width };
  TableRows rows;
  QStringList header;
  for (int r = 0; r < RoleCount; ++r) header << ImportRoleName(r);
  rows.push_back(header);
  QString path[4];
  // Starts true for the main level, so the CATEGORY column is never removed.
  bool levelMet[4] = {true, false, false, false};
  bool keepWeight = false;
  for (CategoryItem* item : tree.items()) {
    const int level = item->level();
    const QString& text = item->text;
    // A tree line with "(" is an item. For "APPLE (2)", open = 6, the item is "APPLE" and mid(7,
    // 9-6-2) gives the weight "2".
    const int open = int(text.indexOf(u'('));
    if (open >= 0) {
      QStringList row(Width);
      // An item copies the current path down to its own level; deeper path entries stay empty.
      for (int l = 0; l < 4 && l < level; ++l) row[l] = path[l];
      row[Item] = text.left(open).trimmed();
      row[Weight] = text.mid(open + 1, text.size() - open - 2);
      if (!isUnitWeight(row[Weight])) keepWeight = true;
      rows.push_back(row);
      continue;
    }
    // A category at levels 0..3 sets its path entry and clears the deeper ones.
    if (level <= 3) {
      path[level] = text;
      for (int l = level + 1; l < 4; ++l) path[l].clear();
    } else {
      QStringList names;
      for (const CategoryItem* p = item; p && p->level() >= 3; p = p->parent())
        names.prepend(p->text);
      path[3] = names.join(u'\\');
    }
    levelMet[std::min(level, 3)] = true;
  }
  auto removeColumn = [&rows](int column) {
    for (QStringList& r : rows) r.removeAt(column);
  };
  // Columns are removed right to left, WEIGHT first and then levels 3..1, so the indices still to
  // be removed stay valid.
  if (!keepWeight) removeColumn(Weight);
  for (int l = 3; l >= 1; --l)
    if (!levelMet[l]) removeColumn(l);
  return rows;
}

QString XmlColumnName(const QString& heading, int column) {
  QString name = heading;
  // Example: "Item #" becomes "Item no" and then "Item_no". Any character outside A-Z, a-z, 0-9,
  // "-", ".", ":" and "_" becomes "_". Each non-overlapping pair of underscores is then merged
  // once.
  name.replace(u'#', QStringLiteral("no")).replace(u'%', QStringLiteral("PCT"));
  for (QChar& c : name) {
    const char16_t u = c.unicode();
    const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
                    u == '-' || u == '.' || u == ':' || u == '_';
    if (!ok) c = u'_';
  }
  name.replace(QStringLiteral("__"), QStringLiteral("_"));
  // A heading left empty becomes "COL" plus its 1-based column, e.g. "COL3".
  if (name.isEmpty()) return QStringLiteral("COL%1").arg(column);
  const char16_t first = name[0].unicode();
  // XML names must begin with a letter here, so "2nd" becomes "D2nd".
  if (!((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z'))) name.prepend(u'D');
  return name;
}

DictExportTarget ResolveDictExport(const QString& typedName, DictExportKind chosen) {
  if (chosen == DictExportKind::Cat) return {chosen, typedName};
  const QFileInfo info(typedName);
  // Example: "terms.XLS" with Csv chosen gives kind Xlsx and "terms.xlsx". "terms.txt" with Tab
  // chosen gives "terms.tab". Only the last suffix is replaced, so "a.b.csv" keeps its base "a.b".
  const QString ext = info.suffix().toUpper();
  DictExportKind kind = chosen;
  if (ext == u"CSV")
    kind = DictExportKind::Csv;
  else if (ext == u"TAB")
    kind = DictExportKind::Tab;
  else if (ext == u"XLS")
    kind = DictExportKind::Xlsx;
  else if (ext == u"XML")
    kind = DictExportKind::Xml;
  static const QHash<int, QString> extensions{{int(DictExportKind::Csv), ".csv"},
                                              {int(DictExportKind::Tab), ".tab"},
                                              {int(DictExportKind::Xlsx), ".xlsx"},
                                              {int(DictExportKind::Xml), ".xml"}};
  QString base = typedName;
  if (!info.suffix().isEmpty()) base.chop(info.suffix().size() + 1);
  return {kind, base + extensions.value(int(kind))};
}

namespace {

// QSaveFile writes to a temporary file and replaces the target only on commit. A failed write
// makes commit fail and leaves the old file as it was.
void commit(QSaveFile& file, const QString& fileName) {
  if (!file.commit())
    throw failure(untranslated("Cannot write %1: %2").arg(fileName, file.errorString()));
}

}  // namespace

void WriteDelimitedTable(const TableRows& rows, const QString& fileName, QChar separator) {
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly))
    throw failure(untranslated("Cannot write %1: %2").arg(fileName, file.errorString()));
  QString text;
  for (const QStringList& row : rows) {
    QStringList fields;
    for (const QString& f : row) {
      // Fields holding the separator, a quote or a line break are quoted, with inner quotes
      // doubled: a"b becomes "a""b". Rows end in CR LF, and the whole text is written once as
      // UTF-8.
      if (f.contains(separator) || f.contains(u'"') || f.contains(u'\n') || f.contains(u'\r'))
        fields << u'"' + QString(f).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
      else
        fields << f;
    }
    text += fields.join(separator) + QStringLiteral("\r\n");
  }
  file.write(text.toUtf8());
  commit(file, fileName);
}

void WriteXmlTable(const TableRows& rows, const QString& fileName) {
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly))
    throw failure(untranslated("Cannot write %1: %2").arg(fileName, file.errorString()));
  QStringList names;
  if (!rows.empty())
    for (int i = 0; i < rows[0].size(); ++i) names << XmlColumnName(rows[0][i], i + 1);
  QXmlStreamWriter xml(&file);
  xml.setAutoFormatting(true);
  xml.writeStartDocument();
  xml.writeStartElement(QStringLiteral("Table"));
  for (size_t r = 1; r < rows.size(); ++r) {
    xml.writeStartElement(QStringLiteral("Row"));
    for (int c = 0; c < rows[r].size() && c < names.size(); ++c)
      if (!rows[r][c].isEmpty()) xml.writeTextElement(names[c], rows[r][c]);
    xml.writeEndElement();
  }
  xml.writeEndElement();
  xml.writeEndDocument();
  commit(file, fileName);
}

}  // namespace vx
