/*
 * Implements the conversions declared in the header, each in two passes over the cases. A read
 * pass collects the new values while the source field is still intact; then the target field is
 * placed, and a write pass stores the collected values by case index. Numbers are read by a
 * per-word parser driven by the chosen separators. Templates are compiled once into literal and
 * placeholder pieces and expanded for each case. The pair of combined variables chosen last lives
 * in one static object, which also labels value pairs.
 */
#include "data/StringConversions.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <optional>

#include "data/DataModule.h"
#include "data/VariableTransform.h"
#include "data/Variables.h"
#include "platform/Dbf.h"
#include "services/DocumentText.h"
#include "services/Messages.h"
#include "services/MissingValues.h"

namespace vx {

// --- First number in a text ------------------------------------------------------------------

namespace {

// A candidate number word may hold only digits, both separators, signs and exponent letters, so
// "12kg" is rejected outright.
bool isNumberChar(QChar c) {
  return (c >= u'0' && c <= u'9') || c == u'.' || c == u',' || c == u'+' || c == u'-' ||
         c == u'e' || c == u'E';
}

// Taken by value because grouping characters are stripped and the decimal separator is rewritten
// to a point before C-locale parsing.
std::optional<double> readWord(QString word, const NumberReading& reading) {
  if (word.isEmpty() || !std::all_of(word.begin(), word.end(), isNumberChar) ||
      !std::any_of(word.begin(), word.end(), [](QChar c) { return c.isDigit(); }))
    return std::nullopt;
  // Comma grouping is allowed unless thousands are blank-separated; point grouping is allowed only
  // when any separator may group.
  const bool commaGroups = reading.thousands != ThousandSeparator::Space;
  const bool pointGroups = reading.thousands == ThousandSeparator::Any;
  QChar decimal;
  QString groups;
  switch (reading.decimal) {
    case DecimalSeparator::Point:
      decimal = u'.';
      if (commaGroups) groups = QStringLiteral(",");
      break;
    case DecimalSeparator::Comma:
      decimal = u',';
      if (pointGroups) groups = QStringLiteral(".");
      break;
    // The separator is guessed from the word. In "1.234,56" the last separator is the comma, so
    // ',' is the decimal and '.' must be allowed to group (thousands Any), giving 1234.56. A lone
    // separator becomes the decimal, so "1,234" gives 1.234.
    case DecimalSeparator::Any: {
      const qsizetype point = word.lastIndexOf(u'.'), comma = word.lastIndexOf(u',');
      if (point >= 0 && comma >= 0) {
        // Both: the last one separates the decimals, the other groups thousands.
        decimal = point > comma ? u'.' : u',';
        const QChar other = point > comma ? u',' : u'.';
        if ((other == u',' && !commaGroups) || (other == u'.' && !pointGroups)) return std::nullopt;
        groups = other;
      } else if (point >= 0 || comma >= 0) {
        const QChar one = point >= 0 ? u'.' : u',';
        // Repeated, it can only group thousands.
        if (word.count(one) > 1) {
          if ((one == u',' && !commaGroups) || (one == u'.' && !pointGroups)) return std::nullopt;
          groups = one;
        } else {
          decimal = one;
        }
      }
      break;
    }
  }
  // Grouping characters are removed wherever they stand; their three-digit spacing is not checked.
  for (QChar g : groups) word.remove(g);
  if (!decimal.isNull()) {
    if (word.count(decimal) > 1) return std::nullopt;
    word.replace(decimal, u'.');
  }
  // A comma still present was allowed neither as decimal nor as group, for example "1,234" with
  // point decimals and blank thousands.
  if (word.contains(u',')) return std::nullopt;
  bool ok = false;
  // The C locale makes the parse independent of the system locale. Signs and exponents such as
  // "-2.5e3" are accepted, and an overflowing or non-finite result gives no value.
  const double v = QLocale::c().toDouble(word, &ok);
  if (!ok || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace

double FirstNumberInText(const QString& text, const NumberReading& reading) {
  QString t = text;
  // Each space between a digit and exactly three further digits is dropped unless only commas
  // group thousands. So "1 234 567 kg" yields 1234567 and "10 200" yields 10200.
  if (reading.thousands != ThousandSeparator::Comma) {
    // Digit groups separated by blanks stay one word.
    static const QRegularExpression blankGroups(QStringLiteral("(\\d) (?=\\d{3}(?!\\d))"));
    t.replace(blankGroups, QStringLiteral("\\1"));
  }
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  for (QString word : t.split(blanks, Qt::SkipEmptyParts)) {
    while (!word.isEmpty() && reading.ignored.contains(word.front())) word.remove(0, 1);
    while (!word.isEmpty() && reading.ignored.contains(word.back())) word.chop(1);
    // A parsed value equal to the missing-value marker is skipped, so it cannot pass as a found
    // number.
    if (const std::optional<double> v = readWord(word, reading); v && *v != SystemMissingValue)
      return *v;
  }
  return SystemMissingValue;
}

// --- Shared checks ---------------------------------------------------------------------------

namespace {

// Places the target: the source replaced in its place, or a new (or replaced) field.
void placeTarget(VariableWriteScope& scope, const QString& target, const QString& definition) {
  // When overwriting, the target is the source's name, so this replaces the field the first pass
  // read from; that is why every caller collects its values beforehand.
  scope.addOrReplaceField(target, definition);
}

// Writes the texts collected in the first pass, case by case in the same order.
void writeTexts(VariableWriteScope& scope, int field, const std::vector<QString>& texts) {
  TDM& dm = DM();
  // Index i counts cases in the order forEachCase visited them; cases beyond the collected texts
  // get nothing written.
  scope.writeEachCase(
      [&](std::size_t i) {
        if (i < texts.size()) dm.SetFieldAsStringByIndex(field, texts[i]);
      },
      false);
}

}  // namespace

// --- String to numeric ---------------------------------------------------------------------

bool StringToNumeric(const StringToNumericRequest& request) {
  // An empty target means CheckedTarget refused the request.
  const QString target = CheckedTarget(request.source, request.overwrite, request.newName);
  if (target.isEmpty()) return false;
  TDM& dm = DM();
  VariableWriteScope scope;
  const int in = dm.GetFieldIndex(request.source);
  std::vector<double> values;
  values.reserve(size_t(std::max(0, scope.caseCount())));
  int found = 0;
  scope.forEachCase([&] {
    double v = FirstNumberInText(dm.GetFieldAsStringByIndex(in), request.reading);
    // Integer mode rounds each found number, then turns anything outside the 32-bit range of the
    // "I,4" field into missing.
    if (v != SystemMissingValue && !request.floatingPoint) {
      v = RoundHalfToEven(v);
      if (std::fabs(v) > 2147483647.0) v = SystemMissingValue;  // not an integer field's value
    }
    if (v != SystemMissingValue) ++found;
    values.push_back(v);
  });
  // The question comes only when overwriting, since the source text is then lost. With 10 cases
  // and 9 numbers, 9 <= 9.0 and the user is asked; with 10 of 10 the conversion goes on without
  // asking. Declining returns before any field changes.
  if (request.overwrite && found <= 0.9 * double(values.size()) &&
      !AskYesNo(QStringLiteral("%1 number(s) found out of %2 string.\nDo you want to go on with "
                               "the conversion?")
                    .arg(found)
                    .arg(values.size())))
    return false;
  placeTarget(
      scope, target,
      request.floatingPoint ? QStringLiteral("DOUBLE,8,2,NULL") : QStringLiteral("I,4,NULL"));
  const int out = dm.GetFieldIndex(target);
  scope.writeEachCase(
      [&](std::size_t i) {
        if (i >= values.size()) return;
        const double v = values[i];
        // Cases without a number are cleared to null rather than written as a value.
        if (v == SystemMissingValue)
          dm.ClearFieldByIndex(out);
        else
          dm.SetFieldAsFloatByIndex(out, v);
      },
      false);
  scope.finish(true);
  return true;
}

// --- Document to string ----------------------------------------------------------------------

QString DocumentStringValue(const QString& stored, int length) {
  // The length is at least 1, and the second trim drops a blank left at the cut: "ab cd" cut to 3
  // gives "ab ", then "ab".
  return DocumentToPlainText(stored).trimmed().left(std::max(1, length)).trimmed();
}

bool DocumentToString(const DocToStringRequest& request) {
  const QString target = CheckedTarget(request.source, request.overwrite, request.newName);
  if (target.isEmpty()) return false;
  TDM& dm = DM();
  VariableWriteScope scope;
  const int in = dm.GetFieldIndex(request.source);
  // Auto size reads up to 1000 characters per case. A fixed length is clamped to 1..5000, so 0
  // becomes 1 and 9000 becomes 5000.
  const int cap = request.autoSize ? 1000 : std::clamp(request.length, 1, 5000);
  std::vector<QString> texts;
  texts.reserve(size_t(std::max(0, scope.caseCount())));
  // Starts at 1, so the auto-sized field is at least one character wide even when every text is
  // empty.
  qsizetype longest = 1;
  scope.forEachCase([&] {
    QString t = DocumentStringValue(dm.GetFieldAsStringByIndex(in), cap);
    longest = std::max(longest, t.size());
    texts.push_back(std::move(t));
  });
  const int length = request.autoSize ? int(std::min<qsizetype>(longest, 1000)) : cap;
  placeTarget(scope, target, StringFieldTypeWord() + u',' + QString::number(length));
  writeTexts(scope, dm.GetFieldIndex(target), texts);
  scope.finish(true);
  return true;
}

// --- Concatenate -------------------------------------------------------------------------------

StringTemplate::StringTemplate(const QString& text, const QStringList& variables) {
  QString literal;
  // Adjacent literal characters are merged into one piece; flushing before each placeholder keeps
  // the pieces in text order.
  auto flush = [&] {
    if (!literal.isEmpty()) pieces_.push_back({literal, -2, -1});
    literal.clear();
  };
  QStringList used;
  qsizetype i = 0;
  while (i < text.size()) {
    // A '{' starts a placeholder only when a '}' follows somewhere after it; otherwise it is
    // copied as a literal.
    const qsizetype close = text.at(i) == u'{' ? text.indexOf(u'}', i + 1) : -1;
    if (close < 0) {
      literal += text.at(i++);
      continue;
    }
    const QString name = text.mid(i + 1, close - i - 1);
    if (name.compare(QLatin1String("CASENUM"), Qt::CaseInsensitive) == 0) {
      flush();
      pieces_.push_back({QString(), -1, -1});
    } else if (variables.contains(name)) {
      flush();
      if (!used.contains(name)) used << name;
      // For now, field 0 marks a variable placeholder and variable indexes the used list, in order
      // of first appearance.
      pieces_.push_back({QString(), 0, int(used.indexOf(name))});
    } else {
      // An unknown name is kept with its braces, so "{x}" stays "{x}" when no variable x exists.
      literal += text.mid(i, close - i + 1);
    }
    i = close + 1;
  }
  flush();
  for (const QString& v : variables)
    if (used.contains(v)) named_ << v;
  // Pieces point into the named list in variable-list order.
  TDM& dm = DM();
  std::vector<int> fields;
  for (const QString& name : named_) {
    fields.push_back(dm.GetFieldIndex(name));
    fieldTypes_.push_back(dm.GetFieldType(name));
  }
  for (Piece& p : pieces_)
    if (p.field == 0) {
      // Remaps each placeholder from its used-list index to its named_ index and stores the data
      // module's field index. A template using B then A, with list order A,B, gives A index 0 and
      // B index 1.
      p.variable = int(named_.indexOf(used[p.variable]));
      p.field = fields[size_t(p.variable)];
    }
}

bool StringTemplate::names(const QString& variable) const { return named_.contains(variable); }

QString StringTemplate::expand() const {
  TDM& dm = DM();
  QString out;
  for (const Piece& p : pieces_) {
    if (p.field == -2) {
      out += p.literal;
    } else if (p.field == -1) {
      out += QString::number(dm.GetRecordNum());
    } else if (p.field >= 0) {
      const QString value = dm.GetFieldAsStringByIndex(p.field);
      const int type = fieldTypes_[size_t(p.variable)];
      // Document fields are turned into plain text; other fields pass their trimmed value through
      // GetValueLabelByName.
      if (type == ftBlob)
        out += DocumentToPlainText(value);
      else
        out += GetValueLabelByName(named_[p.variable], value.trimmed(), false);
    }
  }
  return out;
}

bool ConcatenateIntoString(const ConcatenateRequest& request) {
  QString target = request.newName;
  // NormalizeFieldName may rewrite target in place; the normalized name is the one the later
  // checks and the new field use.
  if (!NormalizeFieldName(target)) {
    ShowMessageText(QStringLiteral("Invalid variable name"));
    return false;
  }
  // A template naming the target itself, spelled exactly as normalized, is refused before any data
  // is read.
  if (request.templateText.contains(u'{' + target + u'}')) {
    ShowMessageText(QStringLiteral("Circular references with ") + target);
    return false;
  }
  if (!MayWriteVariable(target)) return false;
  TDM& dm = DM();
  if (dm.FieldExists(target) && !AskYesNo(QStringLiteral("Do you want to overwrite ") + target))
    return false;
  QStringList names;
  dm.GetFieldNames(names);
  // That field name is never offered as a placeholder.
  names.removeAll(QStringLiteral("R3C_N0"));
  VariableWriteScope scope;
  std::vector<QString> texts;
  texts.reserve(size_t(std::max(0, scope.caseCount())));
  qsizetype longest = 1;
  {
    // The compiled template holds field indexes, so its block ends before the target field is
    // added or replaced.
    const StringTemplate compiled(request.templateText, names);
    scope.forEachCase([&] {
      QString t = compiled.expand();
      longest = std::max(longest, t.size());
      texts.push_back(std::move(t));
    });
  }
  // The width is the longest text plus 5; since longest starts at 1, the field is at least 6 wide.
  placeTarget(scope, target, StringFieldTypeWord() + u',' + QString::number(longest + 5));
  writeTexts(scope, dm.GetFieldIndex(target), texts);
  scope.finish(true);
  return true;
}

// --- Combination -------------------------------------------------------------------------------

CombinedVariables& combinedVariables() {
  // A function-local static: one pair for the whole run, created on the first call and changed
  // through the returned reference.
  static CombinedVariables pair;
  return pair;
}

QString FormatValuePairLabel(const QString& pair) {
  const CombinedVariables& c = combinedVariables();
  // Splits at the first tab. With no tab, the whole text is the first value and the second is
  // empty. "1\t2" gives the labels of 1 and 2 joined by " & ".
  const qsizetype tab = pair.indexOf(u'\t');
  const QString first = tab < 0 ? pair : pair.left(tab);
  const QString second = tab < 0 ? QString() : pair.mid(tab + 1);
  return GetValueLabelByName(c.first, first, false) + QStringLiteral(" & ") +
         GetValueLabelByName(c.second, second, false);
}

}  // namespace vx
