/*
 * Reads a compute formula, compiles it into a postfix program and evaluates it for one case at a
 * time. parse upper-cases the text and lets Reader build a tree of Node values by recursive
 * descent. compile walks that tree into Op steps and sets up the variable slots, row-function
 * lists and across-case entries those steps refer to. evaluate reads the slots through the data
 * module's cursor, while evaluateRecord reads them from stored table records. Both then hand a
 * Source to run, which interprets the ops on a stack of doubles. Across-case statistics are
 * gathered once at first use until resetRun, and the shared random generator is reseeded whenever
 * case 1 starts.
 */
#include "data/ComputeExpression.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>

#include "data/DataModule.h"
#include "data/Variables.h"
#include "platform/AnsiCodec.h"
#include "platform/Dbf.h"
#include "services/Messages.h"
#include "services/MissingValues.h"
#include "services/TextUtilities.h"

namespace vx {

namespace {

// Each enumerator is the index of its name in kScalarNames; the reader stores that index in
// Node::fn and scalar() switches on it.
enum Scalar {
  fABS,
  fSQRT,
  fSQR,
  fSIN,
  fCOS,
  fTAN,
  fASIN,
  fACOS,
  fSEC,
  fCSC,
  fATAN,
  fLN,
  fLOG,
  fEXP,
  fFACT,
  fTRUNC,
  fRND,
  fMOD10,
  fUNIFORM,
  fYEAR,
  fMONTH,
  fDAY,
  fWEEKDAY,
  fNORMAL
};
// In the order they are tried: SQRT before SQR.
const char* const kScalarNames[] = {"ABS",     "SQRT", "SQR",   "SIN",   "COS",     "TAN",
                                    "ASIN",    "ACOS", "SEC",   "CSC",   "ATAN",    "LN",
                                    "LOG",     "EXP",  "FACT",  "TRUNC", "RND",     "MOD10",
                                    "UNIFORM", "YEAR", "MONTH", "DAY",   "WEEKDAY", "NORMAL"};
// Row functions summarise several variables of the same case; each enumerator indexes kRowNames
// and is stored in Node::fn.
enum Row { rMEAN, rCOUNT, rSUM, rVAR, rSTDEV, rMIN, rMAX };
const char* const kRowNames[] = {"MEAN", "COUNT", "SUM", "VAR", "STDEV", "MIN", "MAX"};
// VMEAN to VMAX and ZSCORE summarise one variable over all cases; LAG and NEXT read the prior or
// next case. Each enumerator indexes kAcrossNames.
enum Across { vMEAN, vCOUNT, vSUM, vVAR, vSTDEV, vMIN, vMAX, vZSCORE, vLAG, vNEXT };
const char* const kAcrossNames[] = {"VMEAN", "VCOUNT", "VSUM",   "VVAR", "VSTDEV",
                                    "VMIN",  "VMAX",   "ZSCORE", "LAG",  "NEXT"};

// The value every missing result takes, and the value a missing input is turned into.
constexpr double kSys = SystemMissingValue;

// Tests only system-missing and NaN; the user-declared missing values of a variable are tested by
// isMissingIn.
bool missing(double v) { return v == kSys || std::isnan(v); }

// Only upper-case letters count, because parse upper-cases a to z before the reader sees the text.
bool isNameStart(QChar c) { return c == u'$' || c == u'@' || (c >= u'A' && c <= u'Z'); }
bool isNameChar(QChar c) { return isNameStart(c) || (c >= u'0' && c <= u'9') || c == u'_'; }
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

bool isStringType(int type) { return type == ftString || type == ftWideString || type == ftMemo; }

// Thrown by Reader::fail and caught only in ComputeFormula::parse, which keeps the message and
// position.
struct ReadError {
  QString message;
  int position;  // 1-based in the caller's text
};

// Summary of values: sum and extremes in one pass, the variance from the mean.
struct Summary {
  // Fields stay kSys until of() sees values; var and sd stay kSys with fewer than two values. For
  // {2, 4, 6}: sum 12, mean 4, squared deviations 8, var 8/2 = 4, sd 2.
  double n = 0, sum = 0, min = kSys, max = kSys, mean = kSys, var = kSys, sd = kSys;
  void of(const std::vector<double>& values) {
    n = double(values.size());
    sum = 0;
    min = max = mean = var = sd = kSys;
    if (values.empty()) return;
    min = max = values.front();
    for (double v : values) {
      sum += v;
      // The else is enough because the first value has already set both min and max.
      if (v < min)
        min = v;
      else if (v > max)
        max = v;
    }
    mean = sum / n;
    if (values.size() > 1) {
      double squares = 0;
      for (double v : values) squares += (v - mean) * (v - mean);
      var = squares / (n - 1);
      sd = var == 0 ? 0 : std::sqrt(var);
    }
  }
};

// One generator is shared by every ComputeFormula; startCase reseeds it when case 1 begins.
std::mt19937_64& generator() {
  static std::mt19937_64 g;
  return g;
}
// Zero means no fixed seed, so startCase seeds from the clock instead.
std::uint64_t& fixedSeed() {
  static std::uint64_t seed = 0;
  return seed;
}
// The polar method yields two normal values per round; the second waits here for the next NORMAL
// call.
struct NormalPair {
  bool waiting = false;
  double second = 0;
};
NormalPair& normalPair() {
  static NormalPair pair;
  return pair;
}
double uniform01() { return std::uniform_real_distribution<double>(0.0, 1.0)(generator()); }

// Day numbers count days from the fixed origin below; the YEAR, MONTH, DAY and WEEKDAY functions
// use the same origin, so a TODAY value converts back consistently.
double dayNumberOf(const QDate& date) { return double(QDate(1899, 12, 30).daysTo(date)); }

}  // namespace

// How one variable is read and which of its values are missing, fixed when the formula is read.
// A run over the case table reads the stored records directly: `dbf` and `kind` tell how.
struct ComputeVariableReading {
  // How recordValueOf decodes the field; Other means the field cannot be read from stored records.
  enum Kind : std::uint8_t { Number, Date, Text, Memo, WideMemo, Other };
  // Index of the variable's field in the data module.
  int field = -1;
  // Set for string fields, whose text is converted to a number when read.
  bool text = false;
  // The three declared missing values, already parsed, so that a comparison at run time needs no
  // text handling.
  double declared[3] = {kSys, kSys, kSys};
  // Points into the open table's field list; it stays null unless the data module uses backend 1
  // with an active table.
  const DbfField* dbf = nullptr;
  Kind kind = Other;
};

// Logical, DateTime and the numeric kinds all read as plain numbers. Any kind not listed becomes
// Other, which makes the formula unable to read records directly.
static ComputeVariableReading::Kind recordKindOf(const DbfField& f) {
  using R = ComputeVariableReading;
  switch (f.kind) {
    case DbfKind::Integer:
    case DbfKind::AutoInc:
    case DbfKind::Double:
    case DbfKind::Currency:
    case DbfKind::Numeric:
    case DbfKind::Float:
    case DbfKind::Logical:
    case DbfKind::DateTime:
      return R::Number;
    case DbfKind::Date:
      return R::Date;
    case DbfKind::Char:
    case DbfKind::Varchar:
    case DbfKind::WideChar:
      return R::Text;
    case DbfKind::Memo:
      return R::Memo;
    case DbfKind::WideMemo:
      return R::WideMemo;
    default:
      return R::Other;
  }
}

// Builds the reading once at compile time. The variable index supplies the declared missing values
// and the field index supplies the type.
static ComputeVariableReading readingOf(int variable, int field) {
  ComputeVariableReading r;
  r.field = field;
  r.text = isStringType(DM().GetFieldTypeByIndex(field));
  const VariableInfo& info = variableList()[variable];
  // An undeclared slot stands for a value that never occurs as data.
  r.declared[0] = ParseValueText(info.Missing1).value_or(kSys);
  r.declared[1] = ParseValueText(info.Missing2).value_or(DefaultMissingValue2);
  r.declared[2] = ParseValueText(info.Missing3).value_or(DefaultMissingValue3);
  TDM& dm = DM();
  // The field index is bounds-checked against the table before its DbfField is taken.
  if (dm.DataBackend == 1 && dm.Table1.active() && field < dm.Table1.fieldCount()) {
    r.dbf = &dm.Table1.file().fields()[std::size_t(field)];
    r.kind = recordKindOf(*r.dbf);
  }
  return r;
}

// A value is missing when it is NaN, the system-missing value, the integer missing code or any of
// the three declared values.
static bool isMissingIn(const ComputeVariableReading& r, double v) {
  return std::isnan(v) || v == kSys || v == double(IntegerMissingCode) || v == r.declared[0] ||
         v == r.declared[1] || v == r.declared[2];
}

// The value for the current case: null and texts that are no number are missing.
static double valueOf(const ComputeVariableReading& r) {
  TDM& dm = DM();
  if (dm.IsFieldNull(r.field)) return kSys;
  // Text that does not parse as a number becomes whatever StrToFloatAnySep returns for it;
  // isMissingIn decides later whether that counts as missing.
  if (r.text) return StrToFloatAnySep(dm.GetFieldAsStringByIndex(r.field).trimmed());
  return dm.GetFieldAsFloatByIndex(r.field);
}

// The same value read from a stored record, as the case table's cursor would give it.
static double recordValueOf(const DbfTable& t, const uchar* rec, const ComputeVariableReading& r) {
  using R = ComputeVariableReading;
  // Reads the field straight from a record buffer with the same missing rules as valueOf, so both
  // run paths give the same values.
  const DbfField& f = *r.dbf;
  switch (r.kind) {
    case R::Number:
      return t.isNull(rec, f) ? kSys : t.number(rec, f);
    case R::Date:
      // An empty date counts as missing, while an empty number field does not; only null does for
      // numbers.
      return t.isNull(rec, f) || t.isEmpty(rec, f) ? kSys : t.number(rec, f);
    case R::Text:
      if (t.isNull(rec, f) || t.isEmpty(rec, f)) return kSys;
      return StrToFloatAnySep(t.text(rec, f).trimmed());
    case R::Memo:
    case R::WideMemo: {
      if (t.isNull(rec, f)) return kSys;
      const QByteArrayView b = t.memoBytes(rec, f);
      if (b.isEmpty()) return kSys;
      // Wide memos hold UTF-16 code units, so the byte count is halved; narrow memos are decoded
      // from the ANSI code page.
      const QString text =
          r.kind == R::WideMemo
              ? QString::fromUtf16(reinterpret_cast<const char16_t*>(b.data()), b.size() / 2)
              : fromAnsi(b.data(), b.size());
      return StrToFloatAnySep(text.trimmed());
    }
    default:
      return kSys;  // never read this way: see ComputeFormula::readsRecords
  }
}

// A child is referenced by its index in the reader's node vector through a, b and c. The fields
// and variables vectors are filled only for row functions. The variable and field members serve
// Variable, MissingTest and AcrossFunction nodes.
struct ComputeFormula::Node {
  enum Kind : std::uint8_t {
    Number,
    Variable,
    Add,
    Sub,
    Mul,
    Div,
    Pow,
    Neg,
    Function,
    RowFunction,
    AcrossFunction,
    MissingTest,
    Yrmoda,
    Today
  };
  Kind kind = Number;
  double value = 0;
  int a = -1, b = -1, c = -1;
  int fn = 0;
  int field = -1, variable = -1;
  std::vector<int> fields, variables;
};

// One step of the compiled formula: a postfix program over a stack of doubles.
struct ComputeFormula::Op {
  // Copied from the Node kind, so run switches on the same enumerators as compile.
  Node::Kind kind;
  int fn = 0;
  // An index into slots_ for Variable and MissingTest, into rows_ for RowFunction, and into
  // across_ for AcrossFunction.
  int arg = 0;  // slot, row list or across-case entry
  double value = 0;
};

// The variables of a row function: a run of slots.
struct ComputeFormula::RowList {
  // A range in rowSlots_: entries first to first + count - 1 hold slot indexes into slots_.
  int first = 0, count = 0;
};

// Each across-case use has its own reading, separate from the slots, and a summary that stays
// cached while computed is true.
struct ComputeFormula::AcrossEntry {
  ComputeVariableReading reading;
  bool computed = false;
  Summary stats;
};

// Where the values of a case, its neighbours and all cases come from.
class ComputeFormula::Source {
 public:
  virtual ~Source() = default;
  // The value of the case being evaluated.
  virtual double current(const ComputeVariableReading& r) = 0;
  // The value `step` cases away (-1 the prior case, 1 the next); kSys where there is none.
  virtual double neighbour(const ComputeVariableReading& r, int step) = 0;
  // Appends every non-missing value of the variable across the run's cases to values; values that
  // isMissingIn rejects are left out.
  virtual void collect(const ComputeVariableReading& r, std::vector<double>& values) = 0;
};

namespace {

using Node = ComputeFormula::Node;

// A recursive-descent reader with + and - binding loosest, then * and /, then ^, then unary minus
// and operands. Each method returns the index of the node it added, and children are added before
// their parent.
class Reader {
 public:
  Reader(std::vector<Node>& nodes, const QString& text, int offset)
      : nodes_(nodes), t_(text), offset_(offset) {}

  // Any text left after a full expression is an error, so "A)" fails with kUnmatchedParenthesis at
  // the ")".
  int formula() {
    skip();
    const int n = expression();
    if (pos_ < t_.size()) fail(kUnmatchedParenthesis, pos_);
    return n;
  }

  // The position is 1-based in the caller's text: a 0-based index plus 1 plus offset_. For "+X",
  // parse removes the "+" and sets offset 1, so an error at index 0 reports position 2.
  [[noreturn]] void fail(const QString& message, qsizetype at) const {
    throw ReadError{message, int(at) + 1 + offset_};
  }

 private:
  // Carriage return stands in past the end; it matches no operator, digit or name character, so
  // every loop stops there.
  QChar ch() const { return pos_ < t_.size() ? t_.at(pos_) : QChar(13); }
  void skip() {
    while (pos_ < t_.size() && t_.at(pos_) == u' ') ++pos_;
  }
  int add(Node node) {
    nodes_.push_back(std::move(node));
    return int(nodes_.size()) - 1;
  }
  int binary(Node::Kind kind, int a, int b) {
    Node n;
    n.kind = kind;
    n.a = a;
    n.b = b;
    return add(std::move(n));
  }

  // Left-associative: "A-B-C" is read as (A-B)-C.
  int expression() {
    int n = term();
    while (ch() == u'+' || ch() == u'-') {
      const Node::Kind k = ch() == u'+' ? Node::Add : Node::Sub;
      ++pos_;
      skip();
      n = binary(k, n, term());
    }
    return n;
  }
  int term() {
    int n = power();
    while (ch() == u'*' || ch() == u'/') {
      const Node::Kind k = ch() == u'*' ? Node::Mul : Node::Div;
      ++pos_;
      skip();
      n = binary(k, n, power());
    }
    return n;
  }
  // Also left-associative: "2^3^2" is (2^3)^2 = 64. Operands go through signedFactor, so "-A^2" is
  // (-A)^2 and "A^-2" is accepted.
  int power() {
    int n = signedFactor();
    while (ch() == u'^') {
      ++pos_;
      skip();
      n = binary(Node::Pow, n, signedFactor());
    }
    return n;
  }
  // Only one minus is taken here. "A--B" reads as A-(-B), because expression consumes the first
  // minus, while "A---B" fails with kOperandExpected.
  int signedFactor() {
    if (ch() != u'-') return factor();
    ++pos_;
    skip();
    if (ch() == u'-') fail(kOperandExpected, pos_);
    Node n;
    n.kind = Node::Neg;
    n.a = factor();
    return add(std::move(n));
  }

  int factor() {
    const QChar c = ch();
    // A leading "+" is also refused, so "A*+B" fails.
    if (pos_ >= t_.size() || c == u'+' || c == u'-' || c == u'*' || c == u'/' || c == u'^')
      fail(kOperandExpected, pos_);
    if (isDigit(c)) return number();
    if (c == u'(') {
      ++pos_;
      skip();
      const int n = expression();
      if (ch() != u')') fail(kClosingExpected, pos_);
      ++pos_;
      skip();
      return n;
    }
    if (isNameStart(c)) return name();
    // Any other character, such as "," or a digit-less ".", fails here.
    fail(kUnmatchedParenthesis, pos_);
  }

  // A comma is accepted as the decimal mark and the exponent needs at least one digit. For
  // example, "1,5E+2" becomes the text "1.5E+2" and reads as 150.
  int number() {
    const qsizetype start = pos_;
    QString text;
    while (isDigit(ch())) text += t_.at(pos_++);
    if (ch() == u'.' || ch() == u',') {
      text += u'.';
      ++pos_;
      while (isDigit(ch())) text += t_.at(pos_++);
    }
    if (ch() == u'E') {
      text += u'E';
      ++pos_;
      if (ch() == u'+' || ch() == u'-') text += t_.at(pos_++);
      if (!isDigit(ch())) fail(kOpeningExpected, pos_);
      while (isDigit(ch())) text += t_.at(pos_++);
    }
    // A second mark, as in "1.2.3" or "1E2E3", fails here and is not read as two numbers.
    if (ch() == u'.' || ch() == u',' || ch() == u'E') fail(kOpeningExpected, pos_);
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok) fail(kOpeningExpected, start);
    skip();
    Node n;
    n.kind = Node::Number;
    n.value = v;
    return add(std::move(n));
  }

  // Compares from pos_ on, so it is used only where pos_ sits at the start of the word.
  bool startsWith(const char* word) const { return t_.mid(pos_).startsWith(QLatin1String(word)); }

  // A variable of the data module by its exact name: its list index and field.
  bool variable(const QString& name, int& index, int& field) const {
    index = FindVariableIndex(name);
    // A name counts only when it is both in the variable list and a field of the data module.
    field = index >= 0 ? DM().GetFieldIndex(name) : -1;
    return index >= 0 && field >= 0;
  }

  // The position of the ")" closing a function's parentheses; the "(" is at pos_.
  qsizetype closing() const {
    // The first ")" after pos_ closes the call, so function arguments cannot contain parentheses.
    // A call with no ")" or one 255 or more characters away fails.
    const qsizetype close = t_.indexOf(u')', pos_);
    if (close < 0 || close - pos_ >= 255) fail(kUnrecognizedType, pos_);
    return close;
  }

  // The order of the tries decides ambiguous names. For example, "SQRTX" with no variable of that
  // name but a variable X is read as SQRT applied to X, while a variable called SQRTX is read as
  // that variable.
  int name() {
    const qsizetype start = pos_;
    // 1. Row functions, when the name ends there.
    for (int f = 0; f < 7; ++f) {
      const qsizetype len = qsizetype(qstrlen(kRowNames[f]));
      if (startsWith(kRowNames[f]) &&
          !isNameChar(start + len < t_.size() ? t_.at(start + len) : QChar(13))) {
        pos_ += len;
        return rowFunction(f);
      }
    }
    // 2. Constants and variables, by the whole name.
    qsizetype end = start;
    while (end < t_.size() && isNameChar(t_.at(end))) ++end;
    const QString word = t_.mid(start, end - start);
    // PI and SYSMIS fold into constants now; TODAY is left for run time so that it gives the date
    // of the evaluation.
    if (word == QLatin1String("PI") || word == QLatin1String("SYSMIS") ||
        word == QLatin1String("TODAY")) {
      pos_ = end;
      skip();
      Node n;
      if (word == QLatin1String("TODAY")) {
        n.kind = Node::Today;
      } else {
        n.kind = Node::Number;
        n.value = word == QLatin1String("PI") ? 3.141592653589793 : kSys;
      }
      return add(std::move(n));
    }
    int index = -1, field = -1;
    if (variable(word, index, field)) {
      pos_ = end;
      skip();
      Node n;
      n.kind = Node::Variable;
      n.variable = index;
      n.field = field;
      return add(std::move(n));
    }
    // 3. Across-case functions (and MISSING), by their beginning.
    for (int f = 0; f < 10; ++f)
      if (startsWith(kAcrossNames[f])) {
        pos_ += qsizetype(qstrlen(kAcrossNames[f]));
        return acrossFunction(f);
      }
    if (startsWith("MISSING")) {
      pos_ += 7;
      return acrossFunction(-1);
    }
    // 4. YRMODA.
    if (startsWith("YRMODA")) {
      pos_ += 6;
      return yrmoda();
    }
    // 5. Scalar functions: the argument is the factor that follows.
    for (int f = 0; f < int(std::size(kScalarNames)); ++f)
      if (startsWith(kScalarNames[f])) {
        pos_ += qsizetype(qstrlen(kScalarNames[f]));
        skip();
        Node n;
        n.kind = Node::Function;
        n.fn = f;
        n.a = factor();
        return add(std::move(n));
      }
    fail(kUnmatchedParenthesis, start);
  }

  // Arguments are variable names separated by spaces, and "A..B" takes every variable from A to B
  // in list order. Variables in a range that have no field are skipped, and a string variable
  // fails at position 1, since -offset_ cancels the offset. A name listed twice is counted twice.
  int rowFunction(int f) {
    skip();
    if (ch() != u'(') fail(kVariableNameExpected, pos_);
    const qsizetype close = closing();
    ++pos_;
    Node n;
    n.kind = Node::RowFunction;
    n.fn = f;
    while (true) {
      skip();
      if (pos_ >= close) break;
      if (!isNameStart(ch())) fail(kBooleanExpected, pos_);
      const qsizetype first = pos_;
      while (pos_ < close && isNameChar(ch())) ++pos_;
      int from = -1, fromField = -1;
      if (!variable(t_.mid(first, pos_ - first), from, fromField)) fail(kBooleanExpected, first);
      int to = from;
      if (t_.mid(pos_, 2) == QLatin1String("..")) {
        pos_ += 2;
        const qsizetype second = pos_;
        while (pos_ < close && isNameChar(ch())) ++pos_;
        int toField = -1;
        if (!variable(t_.mid(second, pos_ - second), to, toField) || to < from)
          fail(kBooleanExpected, second);
      }
      for (int v = from; v <= to; ++v) {
        const QString& varName = variableList()[v].Name;
        const int field = DM().GetFieldIndex(varName);
        if (field < 0) continue;
        if (isStringType(DM().GetFieldTypeByIndex(field))) fail(kCannotComputeString, -offset_);
        n.variables.push_back(v);
        n.fields.push_back(field);
      }
      // After a name only a space or the closing ")" may follow, so commas between names fail.
      if (pos_ < close && ch() != u' ') fail(kBooleanExpected, pos_);
    }
    pos_ = close + 1;
    skip();
    return add(std::move(n));
  }

  // Takes exactly one variable name between the parentheses, trimmed of spaces. MISSING may name a
  // string variable; the statistics may not.
  int acrossFunction(int f) {
    skip();
    if (ch() != u'(') fail(kVariableNameExpected, pos_);
    const qsizetype close = closing();
    qsizetype first = pos_ + 1;
    while (first < close && t_.at(first) == u' ') ++first;
    qsizetype last = close;
    while (last > first && t_.at(last - 1) == u' ') --last;
    Node n;
    n.kind = f < 0 ? Node::MissingTest : Node::AcrossFunction;
    n.fn = f;
    if (!variable(t_.mid(first, last - first), n.variable, n.field)) fail(kBooleanExpected, first);
    if (f >= 0 && isStringType(DM().GetFieldTypeByIndex(n.field))) fail(kValueExpected, -offset_);
    pos_ = close + 1;
    if (f >= 0) {
      // ZSCORE counts 3 and the others 1. The check forgives one unit for a ZSCORE, so ten VMEANs
      // pass, an eleventh fails, and a ZSCORE after nine VMEANs gives 12 - 1 = 11 and fails.
      slots_ += f == vZSCORE ? 3 : 1;
      if (slots_ - (f == vZSCORE ? 1 : 0) > 10) fail(kStringInList, pos_);
    }
    skip();
    return add(std::move(n));
  }

  // The arguments are cut at the first comma, the next comma and then ")". Each one is read by its
  // own Reader into the same node vector, and any inner error is reported at the start of that
  // argument as kStringInList.
  int yrmoda() {
    skip();
    if (ch() != u'(') fail(kVariableNameExpected, pos_);
    ++pos_;
    Node n;
    n.kind = Node::Yrmoda;
    int* parts[3] = {&n.a, &n.b, &n.c};
    for (int k = 0; k < 3; ++k) {
      const qsizetype end = t_.indexOf(k < 2 ? u',' : u')', pos_);
      if (end < 0) fail(kStringInList, pos_);
      const QString argument = t_.mid(pos_, end - pos_);
      if (argument.trimmed().isEmpty()) fail(kStringInList, pos_);
      Reader inner(nodes_, argument, offset_ + int(pos_));
      try {
        *parts[k] = inner.formula();
      } catch (const ReadError&) {
        fail(kStringInList, pos_);
      }
      pos_ = end + 1;
    }
    skip();
    return add(std::move(n));
  }

  std::vector<Node>& nodes_;
  QString t_;
  int offset_;  // added to a 0-based position of t_ to give the 1-based one, less 1
  qsizetype pos_ = 0;
  // The count of across-case uses so far, weighted as checked in acrossFunction.
  int slots_ = 0;
};

}  // namespace

ComputeFormula::ComputeFormula() = default;
ComputeFormula::~ComputeFormula() = default;

// Takes effect at the next startCase(1); zero returns to seeding from the clock.
void ComputeFormula::setSeed(std::uint64_t seed) { fixedSeed() = seed; }

// Blank text is accepted and marks the formula empty, so evaluate then returns kSys without
// running anything.
bool ComputeFormula::parse(const QString& text) {
  clearProgram();
  message_.clear();
  position_ = 0;
  empty_ = text.trimmed().isEmpty();
  if (empty_) return true;
  QString t = text;
  // Only ASCII a to z are upper-cased; other letters are left as they are and fail as names.
  for (QChar& c : t)
    if (c >= u'a' && c <= u'z') c = c.toUpper();
  int offset = 0;
  // A leading "," or "." gets a 0 in front and offset -1, so ".5" reads as 0.5 and positions still
  // point into the caller's text. A leading "+" is dropped and offset 1 makes up for it.
  if (t.startsWith(u',') || t.startsWith(u'.')) {
    t.prepend(u'0');
    offset = -1;
  } else if (t.startsWith(u'+')) {
    t.remove(0, 1);
    offset = 1;
  }
  std::vector<Node> nodes;
  try {
    Reader reader(nodes, t, offset);
    const int root = reader.formula();
    compile(nodes, root);
  } catch (const ReadError& e) {
    message_ = e.message;
    // An error at the prepended 0 maps to position 0, so the position is raised to 1.
    position_ = std::max(1, e.position);
    clearProgram();
    return false;
  }
  return true;
}

void ComputeFormula::clearProgram() {
  ops_.clear();
  slots_.clear();
  rows_.clear();
  rowSlots_.clear();
  across_.clear();
  values_.clear();
  stack_.clear();
  pool_.clear();
  // Direct record reading is allowed until a slot or across entry turns out to have kind Other.
  readsRecords_ = true;
}

// Slots are shared by field, so a variable used several times is read once per case; the first
// variable index seen for a field supplies the declared missing values.
int ComputeFormula::slotOf(int variable, int field) {
  for (std::size_t k = 0; k < slots_.size(); ++k)
    if (slots_[k].field == field) return int(k);
  slots_.push_back(readingOf(variable, field));
  if (slots_.back().kind == ComputeVariableReading::Other) readsRecords_ = false;
  return int(slots_.size()) - 1;
}

// Post-order, left before right: the order in which the values were always taken, so that
// the random draws and the across-case statistics come at the same points.
void ComputeFormula::compile(const std::vector<Node>& nodes, int root) {
  clearProgram();
  int depth = 0, deepest = 0;
  std::size_t widest = 0;
  // Tracks the stack depth each op leaves. For "A+B*C" the ops A, B, C, Mul, Add leave depths 1,
  // 2, 3, 2, 1, so deepest is 3.
  const auto push = [&](Op op, int popped) {
    ops_.push_back(op);
    depth += 1 - popped;
    deepest = std::max(deepest, depth);
  };
  // A std::function so that the lambda can call itself for the children.
  const std::function<void(int)> emit = [&](int index) {
    const Node& n = nodes[std::size_t(index)];
    Op op{n.kind};
    op.fn = n.fn;
    switch (n.kind) {
      case Node::Number:
        op.value = n.value;
        push(op, 0);
        return;
      case Node::Today:
        push(op, 0);
        return;
      case Node::Variable:
      case Node::MissingTest:
        op.arg = slotOf(n.variable, n.field);
        push(op, 0);
        return;
      case Node::Add:
      case Node::Sub:
      case Node::Mul:
      case Node::Div:
      case Node::Pow:
        emit(n.a);
        emit(n.b);
        push(op, 2);
        return;
      case Node::Neg:
      case Node::Function:
        emit(n.a);
        push(op, 1);
        return;
      case Node::Yrmoda:
        emit(n.a);
        emit(n.b);
        emit(n.c);
        push(op, 3);
        return;
      case Node::RowFunction: {
        // The row's slot indexes are appended as one contiguous run, which is what RowList
        // describes.
        RowList list{int(rowSlots_.size()), int(n.fields.size())};
        for (std::size_t k = 0; k < n.fields.size(); ++k)
          rowSlots_.push_back(slotOf(n.variables[k], n.fields[k]));
        widest = std::max(widest, n.fields.size());
        op.arg = int(rows_.size());
        rows_.push_back(list);
        push(op, 0);
        return;
      }
      case Node::AcrossFunction: {
        AcrossEntry entry;
        // Across entries get a fresh reading, not a slot, because they read other cases through
        // the Source.
        entry.reading = readingOf(n.variable, n.field);
        if (entry.reading.kind == ComputeVariableReading::Other) readsRecords_ = false;
        op.arg = int(across_.size());
        across_.push_back(entry);
        push(op, 0);
        return;
      }
    }
  };
  emit(root);
  // Sized once here so that run and rowValue never grow a buffer: one value per slot, one stack
  // cell more than the deepest depth, and a pool as wide as the widest row list.
  values_.assign(slots_.size(), kSys);
  stack_.assign(std::size_t(deepest) + 1, 0.0);
  pool_.reserve(widest);
}

// True when some across-case function reads this field.
bool ComputeFormula::readsOtherCases(int field) const {
  for (const AcrossEntry& a : across_)
    if (a.reading.field == field) return true;
  return false;
}

// Clears the cached statistics; call it before each new pass over the cases, or the previous
// pass's summaries are reused.
void ComputeFormula::resetRun() {
  for (AcrossEntry& a : across_) a.computed = false;
}

namespace {

// The bound sits below the int64 limit, so truncating a value that passes always fits in
// std::int64_t.
bool fitsInt64(double x) { return std::isfinite(x) && std::fabs(x) < 9.2e18; }

// run filters missing arguments before calling, so x here is never kSys or NaN.
double scalar(int fn, double x) {
  switch (fn) {
    case fABS:
      return std::fabs(x);
    case fSQRT:
      return x < 0 ? kSys : std::sqrt(x);
    case fSQR:
      return x * x;
    case fSIN:
      return std::sin(x);
    case fCOS:
      return std::cos(x);
    case fTAN:
      // The threshold catches a cosine that is exactly zero, which would make the division fail,
      // and returns missing instead.
      return std::fabs(std::cos(x)) < 1E-300 ? kSys : std::sin(x) / std::cos(x);
    case fASIN:
      if (1 - x < 1E-300) return M_PI / 2;
      if (x + 1 < 1E-300) return -M_PI / 2;
      return std::atan(x / std::sqrt(1 - x * x));
    case fACOS: {
      if (std::fabs(x) > 1) return kSys;
      if (std::fabs(x) < 1E-300) return M_PI / 2;
      // For x = -0.5: atan(sqrt(0.75) / -0.5) = -pi/3, and adding pi gives 2pi/3.
      const double r = std::atan(std::sqrt(1 - x * x) / x);
      return x < 0 ? r + M_PI : r;
    }
    case fSEC:
      return std::fabs(std::cos(x)) < 1E-300 ? kSys : 1 / std::cos(x);
    case fCSC:
      return std::fabs(std::sin(x)) < 1E-300 ? kSys : 1 / std::sin(x);
    case fATAN:
      return std::atan(x);
    case fLN:
      return std::log(x);
    case fLOG:
      return std::log(x) / std::log(10.0);
    case fEXP:
      return std::exp(x);
    // The argument is truncated first, so FACT(3.9) = 6 and FACT(-2) = 1. From 171 up the product
    // overflows a double, so infinity is returned directly.
    case fFACT: {
      if (!fitsInt64(x)) return kSys;
      const double n = std::trunc(x);
      if (n <= 0) return 1;
      if (n >= 171) return std::numeric_limits<double>::infinity();
      double product = 1;
      for (int i = 2; i <= int(n); ++i) product *= i;
      return product;
    }
    case fTRUNC:
      return fitsInt64(x) ? std::trunc(x) : kSys;
    case fRND:
      // nearbyint follows the current rounding mode, which by default rounds halves to even, so
      // RND(2.5) = 2 and RND(3.5) = 4.
      return fitsInt64(x) ? std::nearbyint(x) : kSys;
    case fMOD10:
      // fmod keeps the sign of its argument, so MOD10(-23) = -3.
      return fitsInt64(x) ? std::fmod(std::trunc(x), 10.0) : kSys;
    case fUNIFORM: {
      if (!fitsInt64(x)) return kSys;
      // The result is a whole number from 0 up to the rounded argument, inclusive: UNIFORM(2.6)
      // draws from 0 to 3.
      const double top = std::nearbyint(x);
      if (top < 0) return kSys;
      return double(std::uniform_int_distribution<std::int64_t>(0, std::int64_t(top))(generator()));
    }
    case fYEAR:
    case fMONTH:
    case fDAY:
    case fWEEKDAY: {
      if (!fitsInt64(x)) return kSys;
      // Flooring drops the time of day, so 1.75 and 1.0 give the same date.
      const QDate d = QDate(1899, 12, 30).addDays(std::int64_t(std::floor(x)));
      if (!d.isValid()) return kSys;
      return fn == fYEAR    ? d.year()
             : fn == fMONTH ? d.month()
             : fn == fDAY   ? d.day()
                            : d.dayOfWeek() % 7 + 1;
    }
    case fNORMAL: {
      // Every call spends one uniform draw first, even when it returns the cached second value.
      // The cached value is scaled by the x of the call that returns it.
      uniform01();  // one draw is discarded first
      NormalPair& pair = normalPair();
      if (pair.waiting) {
        pair.waiting = false;
        return x * pair.second;
      }
      double u, v, s;
      do {
        u = 2 * uniform01() - 1;
        v = 2 * uniform01() - 1;
        s = u * u + v * v;
      } while (!(s > 0 && s < 1));
      const double f = std::sqrt(-2 * std::log(s) / s);
      pair.second = u * f;
      pair.waiting = true;
      return x * v * f;
    }
    default:
      return kSys;
  }
}

}  // namespace

namespace {

// The data module's current case; neighbours and all cases by moving its cursor.
class CursorSource final : public ComputeFormula::Source {
 public:
  // caseNumber is 1-based; it serves only to refuse a prior case for the first one.
  explicit CursorSource(int caseNumber) : caseNumber_(caseNumber) {}
  double current(const ComputeVariableReading& r) override { return valueOf(r); }
  double neighbour(const ComputeVariableReading& r, int step) override {
    // Case 1 has no prior case, so the cursor is not moved at all.
    if (step < 0 && caseNumber_ <= 1) return kSys;
    TDM& dm = DM();
    const int current = dm.GetRecordNum();
    double v = kSys;
    if (step < 0) {
      dm.PriorRecord();
      if (!dm.IsBof()) v = valueOf(r);
    } else {
      dm.NextRecord();
      if (!dm.IsEof()) v = valueOf(r);
    }
    // The cursor goes back to the evaluated case so that the caller's position and the other slot
    // reads stay unchanged.
    dm.GoToRecord(current);
    return v;
  }
  void collect(const ComputeVariableReading& r, std::vector<double>& values) override {
    TDM& dm = DM();
    const int current = dm.GetRecordNum();
    for (dm.FirstRecord(); !dm.IsEof(); dm.NextRecord()) {
      const double v = valueOf(r);
      if (!isMissingIn(r, v)) values.push_back(v);
    }
    // The cursor is restored only when it had a record number greater than zero before the walk.
    if (current > 0) dm.GoToRecord(current);
  }

 private:
  int caseNumber_;
};

// Stored records of the case table, the cases of a run in their order.
class RecordSource final : public ComputeFormula::Source {
 public:
  // Holds references only; the table and the record list must outlive the source. index is the
  // position in records of the case being evaluated.
  RecordSource(const DbfTable& table, const std::vector<std::uint32_t>& records, std::size_t index)
      : t_(table), records_(records), index_(index) {}
  double current(const ComputeVariableReading& r) override {
    return recordValueOf(t_, t_.record(records_[index_]), r);
  }
  double neighbour(const ComputeVariableReading& r, int step) override {
    if (step < 0 && index_ == 0) return kSys;
    // For step -1 the guard above ensures index_ is at least 1, so the unsigned sum cannot wrap.
    const std::size_t at = index_ + std::size_t(step);
    if (at >= records_.size()) return kSys;
    return recordValueOf(t_, t_.record(records_[at]), r);
  }
  void collect(const ComputeVariableReading& r, std::vector<double>& values) override {
    for (std::uint32_t recno : records_) {
      const double v = recordValueOf(t_, t_.record(recno), r);
      if (!isMissingIn(r, v)) values.push_back(v);
    }
  }

 private:
  const DbfTable& t_;
  const std::vector<std::uint32_t>& records_;
  std::size_t index_;
};

}  // namespace

// Starting case 1 restarts the random sequence, so a fixed seed repeats the same draws on every
// run.
void ComputeFormula::startCase(int caseNumber) {
  if (caseNumber == 1) {
    generator().seed(fixedSeed() ? fixedSeed()
                                 : std::uint64_t(QDateTime::currentMSecsSinceEpoch()));
    normalPair() = NormalPair();
  }
}

// The slot values are read once per case before running, so each variable costs one read however
// often it appears.
double ComputeFormula::evaluate(int caseNumber, Mode mode) {
  if (empty_ || ops_.empty()) return kSys;
  startCase(caseNumber);
  CursorSource source(caseNumber);
  for (std::size_t k = 0; k < slots_.size(); ++k) values_[k] = source.current(slots_[k]);
  return run(mode, source);
}

double ComputeFormula::evaluateRecord(const std::vector<std::uint32_t>& records, std::size_t index,
                                      Mode mode) {
  if (empty_ || ops_.empty()) return kSys;
  // The 0-based index is turned into a 1-based case number so that the first record reseeds the
  // generator.
  startCase(int(index) + 1);
  const DbfTable& table = DM().Table1.file();
  // The slots are read while the record is at hand: reading another one may move the view.
  const uchar* rec = table.record(records[index]);
  for (std::size_t k = 0; k < slots_.size(); ++k) values_[k] = recordValueOf(table, rec, slots_[k]);
  RecordSource source(table, records, index);
  return run(mode, source);
}

// Interprets the ops in order; top points one past the last value, and binary ops pop b and write
// their result over a.
double ComputeFormula::run(Mode mode, Source& source) {
  double* const base = stack_.data();
  double* top = base;  // one past the last value
  for (const Op& op : ops_) {
    switch (op.kind) {
      case Node::Number:
        *top++ = op.value;
        break;
      case Node::Today:
        *top++ = dayNumberOf(QDate::currentDate());
        break;
      case Node::Variable: {
        const double v = values_[std::size_t(op.arg)];
        // In Check mode system-missing reads as 1 and declared missing values pass through
        // unchanged, so a trial evaluation still yields a number.
        if (mode == Check)
          *top++ = v == kSys ? 1 : v;
        else
          *top++ = isMissingIn(slots_[std::size_t(op.arg)], v) ? kSys : v;
        break;
      }
      case Node::Add:
      case Node::Sub:
      case Node::Mul:
      case Node::Div:
      case Node::Pow: {
        const double b = *--top;
        const double a = top[-1];
        double r;
        // Any missing operand makes the result missing, and so does division by zero; NaN from pow
        // is treated as missing by later ops.
        if (missing(a) || missing(b))
          r = kSys;
        else if (op.kind == Node::Add)
          r = a + b;
        else if (op.kind == Node::Sub)
          r = a - b;
        else if (op.kind == Node::Mul)
          r = a * b;
        else if (op.kind == Node::Div)
          r = b == 0 ? kSys : a / b;
        else
          r = std::pow(a, b);
        top[-1] = r;
        break;
      }
      case Node::Neg:
        top[-1] = missing(top[-1]) ? kSys : -top[-1];
        break;
      case Node::Function:
        top[-1] = missing(top[-1]) ? kSys : scalar(op.fn, top[-1]);
        break;
      case Node::RowFunction:
        *top++ = rowValue(op, mode);
        break;
      case Node::MissingTest: {
        const std::size_t slot = std::size_t(op.arg);
        *top++ = isMissingIn(slots_[slot], values_[slot]) ? 1 : 0;
        break;
      }
      case Node::AcrossFunction:
        *top++ = acrossValue(op, mode, source);
        break;
      case Node::Yrmoda: {
        // The three arguments are the top three cells: year at top[-1], month at top[0] and day at
        // top[1] once top is lowered by two. The result replaces the year.
        top -= 2;
        const double y = top[-1], m = top[0], d = top[1];
        double r = kSys;
        if (!(missing(y) || missing(m) || missing(d) || !fitsInt64(y) || !fitsInt64(m) ||
              !fitsInt64(d))) {
          int year = int(std::trunc(y));
          // A year below 1000 has 1900 added, so 85 becomes 1985; an invalid month or day makes
          // the result missing.
          if (year < 1000) year += 1900;
          const QDate date(year, int(std::trunc(m)), int(std::trunc(d)));
          if (date.isValid()) r = dayNumberOf(date);
        }
        top[-1] = r;
        break;
      }
    }
  }
  // The last value on the stack is the result; an empty stack gives kSys.
  return top > base ? top[-1] : kSys;
}

// Run mode drops every value isMissingIn rejects, while Check mode drops only system-missing. If
// nothing is left the result is missing.
double ComputeFormula::rowValue(const Op& op, Mode mode) {
  const RowList& list = rows_[std::size_t(op.arg)];
  pool_.clear();
  for (int k = 0; k < list.count; ++k) {
    const std::size_t slot = std::size_t(rowSlots_[std::size_t(list.first + k)]);
    const double v = values_[slot];
    if (mode == Run ? !isMissingIn(slots_[slot], v) : v != kSys) pool_.push_back(v);
  }
  if (pool_.empty()) return kSys;
  Summary s;
  s.of(pool_);
  switch (op.fn) {
    case rMEAN:
      return s.mean;
    case rCOUNT:
      return s.n;
    case rSUM:
      return s.sum;
    case rVAR:
      return s.var;
    case rSTDEV:
      return s.sd;
    case rMIN:
      return s.min;
    default:
      return s.max;
  }
}

double ComputeFormula::acrossValue(const Op& op, Mode mode, Source& source) {
  // Statistics over cases are not worked out in Check mode; they read as missing.
  if (mode == Check) return kSys;
  AcrossEntry& a = across_[std::size_t(op.arg)];
  if (op.fn == vLAG) return source.neighbour(a.reading, -1);
  if (op.fn == vNEXT) return source.neighbour(a.reading, 1);
  // Once per run, at the first use.
  if (!a.computed) {
    // Only non-missing values are collected, so n counts valid cases and the mean and variance
    // ignore missing ones.
    std::vector<double> values;
    source.collect(a.reading, values);
    a.stats.of(values);
    a.computed = true;
  }
  const Summary& s = a.stats;
  // No valid values at all make every statistic missing, COUNT included.
  if (s.n == 0) return kSys;
  switch (op.fn) {
    case vMEAN:
      return s.mean;
    case vCOUNT:
      return s.n;
    case vSUM:
      return s.sum;
    case vVAR:
      return s.var;
    case vSTDEV:
      return s.sd;
    case vMIN:
      return s.min;
    case vMAX:
      return s.max;
    default: {  // ZSCORE
      // ZSCORE reads the current value again through the source instead of using the slots,
      // because across entries have no slot. A missing value, or an sd that is missing because
      // there are fewer than two values, gives missing; zero spread gives 0.
      const double v = source.current(a.reading);
      if (isMissingIn(a.reading, v) || missing(s.sd)) return kSys;
      return s.sd == 0 ? 0 : (v - s.mean) / s.sd;
    }
  }
}

// --- The dialog's evaluator --------------------------------------------------------------------

namespace {
// Holds the error of the most recent EvaluateExpression call for the query functions below.
struct LastError {
  QString message;
  int position = 0;
};
LastError& lastError() {
  static LastError e;
  return e;
}
}  // namespace

// Builds and parses a new formula on each call, so across-case statistics are gathered afresh
// every time. A mode of 0 means Check; any other value means Run. The stored error is cleared at
// the start of each call.
double EvaluateExpression(const QString& text, int caseNumber, int mode) {
  ComputeFormula formula;
  LastError& e = lastError();
  e = LastError();
  if (!formula.parse(text)) {
    e.message = formula.errorMessage();
    e.position = formula.errorPosition();
    return kSys;
  }
  return formula.evaluate(caseNumber, mode == 0 ? ComputeFormula::Check : ComputeFormula::Run);
}

int ExpressionErrorPosition() { return lastError().position; }
QString ExpressionErrorMessage() { return lastError().message; }
void ShowExpressionError() {
  // With no stored message the kUnmatchedParenthesis text is shown.
  ShowMessageText(lastError().message.isEmpty() ? kUnmatchedParenthesis : lastError().message);
}

// Infinite values count as no value as well as missing and NaN ones.
bool IsNoValue(double value) { return missing(value) || !std::isfinite(value); }

}  // namespace vx
