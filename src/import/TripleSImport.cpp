/*
 * Imports a Triple-S survey: an XML definition of fixed-column variables, and a data file with one
 * case per line. readDefinition parses the definition into SssVariable records, derives sizes and
 * decimals, and collects every problem it finds; ImportTripleS does not go on while any problem
 * remains. It then declares the fields: one per variable, or one per code or per slice for
 * multiple-response variables. Each variable's field names are recorded in its fields list, and
 * the line loop finds its fields through them. The value-label and variable-list files are written
 * only after the table has been filled.
 */
#include "import/TripleSImport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>
#include <cmath>
#include <pugixml.hpp>

#include "data/DataModule.h"
#include "data/ProjectState.h"
#include "data/Variables.h"
#include "data/Varorder.h"
#include "platform/AnsiCodec.h"
#include "platform/XbaseTable.h"
#include "services/Messages.h"
#include "services/UserInteraction.h"

namespace vx {

namespace {

struct SssValue {
  QString code;
  QString label;
};

struct SssVariable {
  QString name;
  QChar type;  // S, M, Q, C, L, or X for a spread multiple; anything else gives no field
  QString label;
  // start and finish are 1-based character columns of a data line, both inclusive.
  int start = 0;
  int finish = 0;
  // Longest value code in characters; for C it is the declared size instead, and for L it is 1.
  int size = 0;
  // For X, subfields is the number of slices and spreadWidth the characters in each slice.
  int subfields = 0;
  int spreadWidth = 0;
  QString from, to;
  std::vector<SssValue> values;
  int width() const { return finish - start + 1; }
  // Digits after the point for Q, never fewer than 2.
  int decimals = 2;
  QStringList fields;  // field names, filled when the table is declared
};

struct SssDefinition {
  bool valid = false;  // an "sss" root was found
  QString dataFile;    // empty when none was found
  std::vector<SssVariable> variables;
  QStringList problems;
};

// Element text with "<br/>" as CR LF; a multi-language label gives its first text.
QString textOf(const pugi::xml_node& node) {
  // When a node has a text child, as a label given in several languages does, only the first such
  // child is used.
  if (pugi::xml_node t = node.child("text")) return textOf(t);
  QString out;
  // Character data is joined, "br" elements become CR LF, and other nested elements add their own
  // text.
  for (const pugi::xml_node& c : node.children()) {
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
      out += QString::fromUtf8(c.value());
    else if (c.type() == pugi::node_element && QByteArrayView(c.name()) == "br")
      out += QStringLiteral("\r\n");
    else if (c.type() == pugi::node_element)
      out += textOf(c);
  }
  return out;
}

int number(const char* s) {
  bool ok = false;
  const int n = QString::fromUtf8(s).trimmed().toInt(&ok);
  // Missing or non-numeric text gives 0, which the checks below report as a missing position or
  // size.
  return ok ? n : 0;
}

int digitsAfterPoint(const QString& s) {
  const int dot = s.indexOf(u'.');
  // Example: "1.250" gives 3, "12" gives 0.
  return dot < 0 ? 0 : int(s.size()) - dot - 1;
}

bool plainName(const QString& name) {
  // Names holding a separator, and "." or "..", are refused, so the href can name only a file in
  // the definition's folder.
  return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && name != u"." &&
         name != u"..";
}

QString findDataFile(const QString& definition, const QString& href) {
  const QFileInfo info(definition);
  const QDir folder = info.absoluteDir();
  // Only a file beside the definition is read: the definition does not choose other paths.
  if (plainName(href) && QFileInfo(folder.filePath(href)).isFile()) return folder.filePath(href);
  // Otherwise a file with the definition's base name and one of four extensions in the same folder
  // is used, the first found: for "wave.xml", "wave.asc" is tried before "wave.dat".
  for (const char* ext : {".asc", ".ASC", ".dat", ".DAT"}) {
    const QString candidate = folder.filePath(info.completeBaseName() + QLatin1String(ext));
    if (QFileInfo(candidate).isFile()) return candidate;
  }
  return QString();
}

SssDefinition readDefinition(const QString& fileName) {
  SssDefinition d;
  QFile f(fileName);
  // An unreadable file gives a definition with valid false, which the import reports as not a
  // Triple-S file.
  if (!f.open(QIODevice::ReadOnly)) return d;
  const QByteArray bytes = f.readAll();
  // A document type may declare entities; no survey definition needs one.
  if (bytes.contains("<!DOCTYPE") || bytes.contains("<!doctype") || bytes.contains("<!ENTITY"))
    return d;
  pugi::xml_document doc;
  // Doctype parsing is also switched off in the parser itself.
  if (!doc.load_buffer(bytes.constData(), size_t(bytes.size()),
                       pugi::parse_default & ~pugi::parse_doctype))
    return d;
  const pugi::xml_node sss = doc.child("sss");
  if (!sss) return d;
  d.valid = true;
  // A missing survey or record element gives a null node; its href is empty and it has no variable
  // children, so such a definition is valid with no variables.
  const pugi::xml_node record = sss.child("survey").child("record");
  d.dataFile = findDataFile(fileName, QString::fromUtf8(record.attribute("href").value()));
  int n = 0;
  for (const pugi::xml_node& x : record.children("variable")) {
    ++n;
    SssVariable v;
    v.name = textOf(x.child("name")).trimmed();
    const QString type = QString::fromUtf8(x.attribute("type").value()).trimmed().toUpper();
    v.type = type.isEmpty() ? QChar() : type[0];
    v.label = textOf(x.child("label"));
    const pugi::xml_node pos = x.child("position");
    v.start = number(pos.attribute("start").value());
    // Without a finish the variable takes the single column at start.
    v.finish = pos.attribute("finish") ? number(pos.attribute("finish").value()) : v.start;
    const pugi::xml_node values = x.child("values");
    // Line breaks in value labels become blanks, so each label stays on one line.
    for (const pugi::xml_node& c : values.children("value"))
      v.values.push_back({QString::fromUtf8(c.attribute("code").value()).trimmed(),
                          textOf(c).replace(QStringLiteral("\r\n"), QStringLiteral(" "))});
    if (const pugi::xml_node range = values.child("range")) {
      v.from = QString::fromUtf8(range.attribute("from").value()).trimmed();
      v.to = QString::fromUtf8(range.attribute("to").value()).trimmed();
    }
    // Only an M variable with a spread element becomes X.
    if (const pugi::xml_node spread = x.child("spread"); spread && v.type == u'M') {
      v.type = u'X';
      v.subfields = number(spread.attribute("subfields").value());
      v.spreadWidth = number(spread.attribute("width").value());
    }
    for (const SssValue& c : v.values) v.size = std::max(v.size, int(c.code.size()));
    if (v.type == u'Q') {
      v.size = std::max({v.size, int(v.from.size()), int(v.to.size())});
      // Example: a range from "0.5" to "99.125" gives 3 decimals; the minimum stays 2.
      v.decimals = std::max({2, digitsAfterPoint(v.from), digitsAfterPoint(v.to)});
      for (const SssValue& c : v.values)
        v.decimals = std::max(v.decimals, digitsAfterPoint(c.code));
    } else if (v.type == u'C') {
      // A negative declared size is raised to 0, which is reported below.
      v.size = std::max(0, number(x.child_value("size")));
    } else if (v.type == u'L') {
      v.size = 1;
    }

    const QString N = v.name.toUpper();
    QStringList& p = d.problems;
    if (v.start <= 0) p << N + QStringLiteral(" has no valid starting position.");
    if (v.finish < v.start) p << N + QStringLiteral(" end position is lower than start position.");
    if (v.name.isEmpty()) p << QStringLiteral("Variable %1 without a name.").arg(n);
    const bool coded = v.type == u'S' || v.type == u'M' || v.type == u'X';
    if (coded && v.values.empty()) p << N + QStringLiteral(" has no value codes.");
    // The size test runs only when the position itself is sound, so a bad position gives one
    // message instead of two.
    if (v.size > v.width() && v.start > 0 && v.finish >= v.start)
      p << N + QStringLiteral(" size is too small to hold all values.");
    if (v.type == u'C' && v.size == 0) p << N + QStringLiteral(" has no variable size defined");
    if (v.type == u'M') {
      for (const SssValue& c : v.values) {
        bool ok = false;
        const int code = c.code.toInt(&ok);
        if (!ok) {
          p << N + QStringLiteral(" contains a non-numeric value");
          break;
        }
        // Each multiple code is a column offset within the variable, so it must lie between 1 and
        // the width: codes 1 to 5 need at least 5 columns.
        if (code > v.width() || code < 1) {
          p << N + QStringLiteral(" size is too small to hold all values.");
          break;
        }
      }
    }
    // A single variable wider than its codes reads only its last size columns: start 10, finish 14
    // and 2-character codes move start to 13.
    if (v.type == u'S' && v.size > 0 && v.width() > v.size) v.start = v.finish - v.size + 1;
    if (v.type == u'X') {
      if (v.subfields <= 0) {
        p << N + QStringLiteral(" has no subfield values.");
      } else {
        // Example: a width of 6 with 3 subfields gives slices of 2; a width of 7 with 3 subfields
        // cannot be split evenly and is reported.
        if (v.spreadWidth <= 0) v.spreadWidth = v.width() / v.subfields;
        if (v.spreadWidth * v.subfields != v.width()) p << N + QStringLiteral(" size is invalid.");
      }
    }
    d.variables.push_back(std::move(v));
  }
  return d;
}

QString fieldStem(const SssVariable& v) {
  QString name = v.name;
  // Names of M and X are shortened to leave room for "_" and a suffix: size 2 keeps 7 characters,
  // so "_12" brings the name to 10.
  if (v.type == u'M' || v.type == u'X') name = name.left(std::max(0, 9 - v.size));
  // Leading non-letters are removed while more than one character is left: "1Q" becomes "Q", while
  // a single "9" stays and the import renames it.
  name = name.toUpper();
  while (name.size() > 1 && !(name[0] >= u'A' && name[0] <= u'Z')) name.remove(0, 1);
  for (QChar& c : name)
    if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || c == u'_')) c = u'_';
  return name.left(10);
}

QString lineText(const QByteArray& line) {
  QStringDecoder utf8(QStringDecoder::Utf8);
  QString s = utf8(line);
  // A line that is not valid UTF-8 is decoded with fromAnsi instead.
  return utf8.hasError() ? fromAnsi(line) : s;
}

double codeNumber(const QString& code) { return QLocale::c().toDouble(code.trimmed()); }

}  // namespace

QStringList CheckTripleSDefinition(const QString& fileName) {
  // The whole definition is read again just for its problem list.
  return readDefinition(fileName).problems;
}

bool ImportTripleS(const QString& fileName, const QString& dataFileBase) {
  SssDefinition d = readDefinition(fileName);
  if (!d.valid) {
    ShowMessageText(QStringLiteral("This is not a valid Triple-s file"));
    return false;
  }
  if (!d.problems.isEmpty()) {
    ShowMessageText(d.problems.join(u'\n'));
    return false;
  }
  // Without the data the project would be empty and yet look imported.
  if (d.dataFile.isEmpty()) {
    ShowErrorMessage(QStringLiteral("Data file not found"));
    return false;
  }
  const bool legacy =
      projectState().StringFieldType.compare(QLatin1String("CHAR"), Qt::CaseInsensitive) == 0;
  VariableList list;
  QStringList taken{QStringLiteral("R3C_N0")};
  // A name that is empty or does not begin with a letter becomes "VAR" plus the variable's
  // position; a taken name is cut to 8 characters and given a counter from 2, so a second "Q1"
  // becomes "Q12". The id field's name is taken from the start.
  const auto unique = [&](QString name, int n) {
    if (name.isEmpty() || !(name[0] >= u'A' && name[0] <= u'Z'))
      name = QStringLiteral("VAR%1").arg(n);
    for (int counter = 2; taken.contains(name); ++counter)
      name = name.left(8) + QString::number(counter);
    taken << name;
    return name;
  };
  ClearFieldList();
  AddFieldDefinition(QStringLiteral("R3C_N0"), QStringLiteral("C"), 12, 0);
  list.append(QStringLiteral("R3C_N0")).FieldType = ftString;
  int n = 0;
  for (SssVariable& v : d.variables) {
    ++n;
    const QString stem = fieldStem(v);
    // declare also records the name in v.fields, which the data loop uses to find the fields; a
    // variable with no fields is skipped there.
    const auto declare = [&](const QString& name, const QString& type, int size, int fieldType,
                             const QString& desc) -> VariableInfo& {
      AddFieldDefinition(name, type, size, 0);
      v.fields << name;
      VariableInfo& info = list.append(name);
      info.FieldType = fieldType;
      info.ShortDesc = desc;
      return info;
    };
    switch (v.type.unicode()) {
      case u'C':
        // Text longer than 150 characters is a document (NbDec 1); shorter text is a string field
        // of the project's type and the declared size.
        if (v.size > 150)
          declare(unique(stem, n), QStringLiteral("T"), 10, ftBlob, v.label).NbDec = 1;
        else
          declare(unique(stem, n), projectState().StringFieldType, v.size,
                  legacy ? ftString : ftWideString, v.label);
        break;
      case u'L':
        declare(unique(stem, n), QStringLiteral("L"), 1, ftBoolean, v.label);
        break;
      case u'S':
      case u'Q': {
        VariableInfo& info =
            v.type == u'S' ? declare(unique(stem, n), QStringLiteral("I"), 4, ftInteger, v.label)
                           : declare(unique(stem, n), QStringLiteral("B"), 8, ftFloat, v.label);
        if (v.type == u'Q') info.NbDec = std::uint8_t(std::min(v.decimals, 15));
        // Labels are keyed by the numeric value of each code.
        for (const SssValue& c : v.values) info.ValueLabels.add(codeNumber(c.code), c.label);
        break;
      }
      case u'M':
        for (const SssValue& c : v.values) {
          // One 0/1 integer field per code, named stem, "_" and the code: stem "Q7" and code "3"
          // give "Q7_3" before unique() checks it.
          VariableInfo& info = declare(unique(stem + u'_' + c.code, n), QStringLiteral("I"), 4,
                                       ftInteger, v.label + QStringLiteral(" - ") + c.label);
          info.ValueLabels.add(0, QStringLiteral("NO"));
          info.ValueLabels.add(1, QStringLiteral("YES"));
        }
        break;
      case u'X': {
        // first is the list position that the first slice's entry takes, since it is appended
        // next; later slices point to it through LinkTo, and only the first carries the value
        // labels.
        const int first = list.size();
        for (int r = 1; r <= v.subfields; ++r) {
          // Slice r adds the label of the r-th value, when there is one, after the variable's
          // label.
          const QString valueLabel =
              size_t(r - 1) < v.values.size() ? v.values[size_t(r - 1)].label : QString();
          VariableInfo& info =
              declare(unique(stem + u'_' + QString::number(r), n), QStringLiteral("I"), 4,
                      ftInteger, valueLabel.isEmpty() ? v.label : v.label + u' ' + valueLabel);
          if (r == 1)
            for (const SssValue& c : v.values) info.ValueLabels.add(codeNumber(c.code), c.label);
          else
            info.LinkTo = first;
        }
        break;
      }
      default:
        break;  // dates, times and other kinds give no field
    }
  }

  const QString table = dataFileBase + QStringLiteral(".DBF");
  XbaseTable out;
  if (!CreateDataTable(out, table, false)) {
    ShowErrorMessage(QStringLiteral("Unable to create data file"));
    return false;
  }
  try {
    QFile data(d.dataFile);
    // Thrown into the catch below, which removes the table already created.
    if (!data.open(QIODevice::ReadOnly)) throw std::runtime_error("Data file not found");
    out.tableName = table;
    out.exclusive = true;
    if (!out.active()) out.open();
    while (!data.atEnd()) {
      // Both LF and CR line ends are stripped.
      QByteArray raw = data.readLine();
      while (raw.endsWith('\n') || raw.endsWith('\r')) raw.chop(1);
      // A final empty line makes no case; an empty line before the end still makes one, with every
      // field empty.
      if (raw.isEmpty() && data.atEnd()) break;
      const QString line = lineText(raw);
      const auto at = [&](int start, int count) {
        // Positions are 1-based; a start below 1 gives empty text, and a range past the end of a
        // short line gives only what is there.
        return start >= 1 ? line.mid(start - 1, count) : QString();
      };
      out.append();
      out.setString(0, RandomId12());
      for (const SssVariable& v : d.variables) {
        if (v.fields.isEmpty()) continue;
        // The first field name locates the variable's field; M and X look up each of their fields
        // in turn.
        const int f = out.fieldIndexOrThrow(v.fields[0]);
        switch (v.type.unicode()) {
          case u'C': {
            // C reads its declared size from start, not the whole position width.
            const QString text = at(v.start, v.size).trimmed();
            if (text.isEmpty()) break;
            if (v.size > 150)
              out.setBytes(f, EncodeForRichEdit(QString(text).replace(QStringLiteral("<br/>"),
                                                                      QStringLiteral("\r\n"))));
            else
              out.setString(f, text);
            break;
          }
          case u'L':
            // Only "1" is true; any other character, a blank included, stores false.
            out.setBoolean(f, at(v.start, 1) == u"1");
            break;
          case u'M':
            // The code is the offset: start 20 and code 3 read column 22, where "1" stores 1 and
            // anything else 0.
            for (size_t c = 0; c < v.values.size(); ++c)
              out.setInteger(out.fieldIndexOrThrow(v.fields[int(c)]),
                             at(v.start + v.values[c].code.toInt() - 1, 1) == u"1" ? 1 : 0);
            break;
          case u'Q': {
            bool ok = false;
            // Q is read over the whole width with the C locale; non-numbers and infinities leave
            // the field empty.
            const double x = QLocale::c().toDouble(at(v.start, v.width()).trimmed(), &ok);
            if (ok && std::isfinite(x)) out.setFloat(f, x);
            break;
          }
          case u'S': {
            const QString text = at(v.start, v.width()).trimmed();
            bool ok = false;
            const qint64 x = text.toLongLong(&ok);
            // 0 usually means "no answer", unless the survey gives it a code.
            const bool zeroCoded =
                std::any_of(v.values.begin(), v.values.end(),
                            [](const SssValue& c) { return codeNumber(c.code) == 0; });
            if (ok && (x != 0 || zeroCoded)) out.setInteger(f, x);
            break;
          }
          case u'X':
            for (int r = 1; r <= v.subfields; ++r) {
              bool ok = false;
              // Slice r starts at start + (r - 1) × spreadWidth: start 30, width 2 and r 3 read
              // columns 34 and 35; 0 and non-numbers leave the field empty.
              const qint64 x =
                  at(v.start + (r - 1) * v.spreadWidth, v.spreadWidth).trimmed().toLongLong(&ok);
              if (ok && x != 0) out.setInteger(out.fieldIndexOrThrow(v.fields[r - 1]), x);
            }
            break;
          default:
            break;
        }
      }
      out.post();
    }
    out.close();
  } catch (const std::exception& e) {
    // The table is closed before its files are deleted.
    out.close();
    DeleteCompanionFiles(table, false);
    ShowErrorMessage(QString::fromUtf8(e.what()));
    return false;
  }
  // The label and list files are written only after the whole data file has been read.
  WriteValueLabelFile(list, dataFileBase + QStringLiteral(".VLB"), legacy);
  WriteVariableListFile(list, dataFileBase + QStringLiteral(".STR"), legacy);
  return true;
}

}  // namespace vx
