#include "data/ComputeExpression.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "data/DataModule.h"
#include "data/Variables.h"
#include "platform/Dbf.h"
#include "services/Messages.h"
#include "services/MissingValues.h"
#include "services/TextUtilities.h"

namespace vx {

namespace {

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
enum Row { rMEAN, rCOUNT, rSUM, rVAR, rSTDEV, rMIN, rMAX };
const char* const kRowNames[] = {"MEAN", "COUNT", "SUM", "VAR", "STDEV", "MIN", "MAX"};
enum Across { vMEAN, vCOUNT, vSUM, vVAR, vSTDEV, vMIN, vMAX, vZSCORE, vLAG, vNEXT };
const char* const kAcrossNames[] = {"VMEAN", "VCOUNT", "VSUM",   "VVAR", "VSTDEV",
                                    "VMIN",  "VMAX",   "ZSCORE", "LAG",  "NEXT"};

constexpr double kSys = SystemMissingValue;

bool missing(double v) { return v == kSys || std::isnan(v); }

bool isNameStart(QChar c) { return c == u'$' || c == u'@' || (c >= u'A' && c <= u'Z'); }
bool isNameChar(QChar c) { return isNameStart(c) || (c >= u'0' && c <= u'9') || c == u'_'; }
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

bool isStringType(int type) { return type == ftString || type == ftWideString || type == ftMemo; }

struct ReadError {
  QString message;
  int position;  // 1-based in the caller's text
};

// Summary of values: sum and extremes in one pass, the variance from the mean.
struct Summary {
  double n = 0, sum = 0, min = kSys, max = kSys, mean = kSys, var = kSys, sd = kSys;
  void of(const std::vector<double>& values) {
    n = double(values.size());
    sum = 0;
    min = max = mean = var = sd = kSys;
    if (values.empty()) return;
    min = max = values.front();
    for (double v : values) {
      sum += v;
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

std::mt19937_64& generator() {
  static std::mt19937_64 g;
  return g;
}
std::uint64_t& fixedSeed() {
  static std::uint64_t seed = 0;
  return seed;
}
struct NormalPair {
  bool waiting = false;
  double second = 0;
};
NormalPair& normalPair() {
  static NormalPair pair;
  return pair;
}
double uniform01() { return std::uniform_real_distribution<double>(0.0, 1.0)(generator()); }

double dayNumberOf(const QDate& date) { return double(QDate(1899, 12, 30).daysTo(date)); }

}  // namespace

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
  std::vector<double> pool;  // reused by row functions: no allocation per case
  bool computed = false;
  Summary stats;
};

namespace {

using Node = ComputeFormula::Node;

class Reader {
 public:
  Reader(std::vector<Node>& nodes, const QString& text, int offset)
      : nodes_(nodes), t_(text), offset_(offset) {}

  int formula() {
    skip();
    const int n = expression();
    if (pos_ < t_.size()) fail(kUnmatchedParenthesis, pos_);
    return n;
  }

  [[noreturn]] void fail(const QString& message, qsizetype at) const {
    throw ReadError{message, int(at) + 1 + offset_};
  }

 private:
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
  int power() {
    int n = signedFactor();
    while (ch() == u'^') {
      ++pos_;
      skip();
      n = binary(Node::Pow, n, signedFactor());
    }
    return n;
  }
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
    fail(kUnmatchedParenthesis, pos_);
  }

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

  bool startsWith(const char* word) const { return t_.mid(pos_).startsWith(QLatin1String(word)); }

  // A variable of the data module by its exact name: its list index and field.
  bool variable(const QString& name, int& index, int& field) const {
    index = FindVariableIndex(name);
    field = index >= 0 ? DM().GetFieldIndex(name) : -1;
    return index >= 0 && field >= 0;
  }

  // The position of the ")" closing a function's parentheses; the "(" is at pos_.
  qsizetype closing() const {
    const qsizetype close = t_.indexOf(u')', pos_);
    if (close < 0 || close - pos_ >= 255) fail(kUnrecognizedType, pos_);
    return close;
  }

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
      if (pos_ < close && ch() != u' ') fail(kBooleanExpected, pos_);
    }
    pos_ = close + 1;
    skip();
    n.pool.reserve(n.fields.size());
    return add(std::move(n));
  }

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
      slots_ += f == vZSCORE ? 3 : 1;
      if (slots_ - (f == vZSCORE ? 1 : 0) > 10) fail(kStringInList, pos_);
    }
    skip();
    return add(std::move(n));
  }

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
  int slots_ = 0;
};

}  // namespace

ComputeFormula::ComputeFormula() = default;
ComputeFormula::~ComputeFormula() = default;

void ComputeFormula::setSeed(std::uint64_t seed) { fixedSeed() = seed; }

bool ComputeFormula::parse(const QString& text) {
  nodes_.clear();
  root_ = -1;
  message_.clear();
  position_ = 0;
  empty_ = text.trimmed().isEmpty();
  if (empty_) return true;
  QString t = text;
  for (QChar& c : t)
    if (c >= u'a' && c <= u'z') c = c.toUpper();
  int offset = 0;
  if (t.startsWith(u',') || t.startsWith(u'.')) {
    t.prepend(u'0');
    offset = -1;
  } else if (t.startsWith(u'+')) {
    t.remove(0, 1);
    offset = 1;
  }
  try {
    Reader reader(nodes_, t, offset);
    root_ = reader.formula();
  } catch (const ReadError& e) {
    message_ = e.message;
    position_ = std::max(1, e.position);
    nodes_.clear();
    return false;
  }
  return true;
}

void ComputeFormula::resetRun() {
  for (Node& n : nodes_) n.computed = false;
}

void ComputeFormula::computeStatistics(Node& node) {
  TDM& dm = DM();
  const int current = dm.GetRecordNum();
  std::vector<double> values;
  for (dm.FirstRecord(); !dm.IsEof(); dm.NextRecord()) {
    if (dm.IsFieldNull(node.field)) continue;
    const double v = dm.GetFieldAsFloatByIndex(node.field);
    if (!IsMissingValue(node.variable, v)) values.push_back(v);
  }
  if (current > 0) dm.GoToRecord(current);
  node.stats.of(values);
  node.computed = true;
}

namespace {

// The value of a field for the current case: null and texts that are no number are missing.
double fieldValue(int field) {
  TDM& dm = DM();
  if (dm.IsFieldNull(field)) return kSys;
  if (isStringType(dm.GetFieldTypeByIndex(field)))
    return StrToFloatAnySep(dm.GetFieldAsStringByIndex(field).trimmed());
  return dm.GetFieldAsFloatByIndex(field);
}

bool fitsInt64(double x) { return std::isfinite(x) && std::fabs(x) < 9.2e18; }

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
      return std::fabs(std::cos(x)) < 1E-300 ? kSys : std::sin(x) / std::cos(x);
    case fASIN:
      if (1 - x < 1E-300) return M_PI / 2;
      if (x + 1 < 1E-300) return -M_PI / 2;
      return std::atan(x / std::sqrt(1 - x * x));
    case fACOS: {
      if (std::fabs(x) > 1) return kSys;
      if (std::fabs(x) < 1E-300) return M_PI / 2;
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
      return fitsInt64(x) ? std::nearbyint(x) : kSys;
    case fMOD10:
      return fitsInt64(x) ? std::fmod(std::trunc(x), 10.0) : kSys;
    case fUNIFORM: {
      if (!fitsInt64(x)) return kSys;
      const double top = std::nearbyint(x);
      if (top < 0) return kSys;
      return double(std::uniform_int_distribution<std::int64_t>(0, std::int64_t(top))(generator()));
    }
    case fYEAR:
    case fMONTH:
    case fDAY:
    case fWEEKDAY: {
      if (!fitsInt64(x)) return kSys;
      const QDate d = QDate(1899, 12, 30).addDays(std::int64_t(std::floor(x)));
      if (!d.isValid()) return kSys;
      return fn == fYEAR    ? d.year()
             : fn == fMONTH ? d.month()
             : fn == fDAY   ? d.day()
                            : d.dayOfWeek() % 7 + 1;
    }
    case fNORMAL: {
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

double ComputeFormula::evaluate(int caseNumber, Mode mode) {
  if (empty_ || root_ < 0) return kSys;
  if (caseNumber == 1) {
    generator().seed(fixedSeed() ? fixedSeed()
                                 : std::uint64_t(QDateTime::currentMSecsSinceEpoch()));
    normalPair() = NormalPair();
  }
  return eval(root_, caseNumber, mode);
}

double ComputeFormula::eval(int index, int caseNumber, Mode mode) {
  Node& n = nodes_[size_t(index)];
  switch (n.kind) {
    case Node::Number:
      return n.value;
    case Node::Today:
      return dayNumberOf(QDate::currentDate());
    case Node::Variable: {
      const double v = fieldValue(n.field);
      if (mode == Check) return v == kSys ? 1 : v;
      return IsMissingValue(n.variable, v) ? kSys : v;
    }
    case Node::Add:
    case Node::Sub:
    case Node::Mul:
    case Node::Div:
    case Node::Pow: {
      const double a = eval(n.a, caseNumber, mode);
      const double b = eval(n.b, caseNumber, mode);
      if (missing(a) || missing(b)) return kSys;
      switch (n.kind) {
        case Node::Add:
          return a + b;
        case Node::Sub:
          return a - b;
        case Node::Mul:
          return a * b;
        case Node::Div:
          return b == 0 ? kSys : a / b;
        default:
          return std::pow(a, b);
      }
    }
    case Node::Neg: {
      const double a = eval(n.a, caseNumber, mode);
      return missing(a) ? kSys : -a;
    }
    case Node::Function: {
      const double x = eval(n.a, caseNumber, mode);
      return missing(x) ? kSys : scalar(n.fn, x);
    }
    case Node::RowFunction: {
      n.pool.clear();
      for (size_t k = 0; k < n.fields.size(); ++k) {
        const double v = fieldValue(n.fields[k]);
        if (mode == Run ? !IsMissingValue(n.variables[k], v) : v != kSys) n.pool.push_back(v);
      }
      Summary s;
      s.of(n.pool);
      if (n.pool.empty()) return kSys;
      switch (n.fn) {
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
    case Node::MissingTest: {
      const double v = fieldValue(n.field);
      return IsMissingValue(n.variable, v) ? 1 : 0;
    }
    case Node::AcrossFunction: {
      if (mode == Check) return kSys;
      TDM& dm = DM();
      if (n.fn == vLAG || n.fn == vNEXT) {
        if (n.fn == vLAG && caseNumber <= 1) return kSys;
        const int current = dm.GetRecordNum();
        double v = kSys;
        if (n.fn == vLAG) {
          dm.PriorRecord();
          if (!dm.IsBof()) v = fieldValue(n.field);
        } else {
          dm.NextRecord();
          if (!dm.IsEof()) v = fieldValue(n.field);
        }
        dm.GoToRecord(current);
        return v;
      }
      if (!n.computed) computeStatistics(n);
      const Summary& s = n.stats;
      if (s.n == 0) return kSys;
      switch (n.fn) {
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
          const double v = fieldValue(n.field);
          if (IsMissingValue(n.variable, v) || missing(s.sd)) return kSys;
          return s.sd == 0 ? 0 : (v - s.mean) / s.sd;
        }
      }
    }
    case Node::Yrmoda: {
      const double y = eval(n.a, caseNumber, mode), m = eval(n.b, caseNumber, mode),
                   d = eval(n.c, caseNumber, mode);
      if (missing(y) || missing(m) || missing(d) || !fitsInt64(y) || !fitsInt64(m) || !fitsInt64(d))
        return kSys;
      int year = int(std::trunc(y));
      if (year < 1000) year += 1900;
      const QDate date(year, int(std::trunc(m)), int(std::trunc(d)));
      return date.isValid() ? dayNumberOf(date) : kSys;
    }
  }
  return kSys;
}

// --- The dialog's evaluator --------------------------------------------------------------------

namespace {
struct LastError {
  QString message;
  int position = 0;
};
LastError& lastError() {
  static LastError e;
  return e;
}
}  // namespace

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
  ShowMessageText(lastError().message.isEmpty() ? kUnmatchedParenthesis : lastError().message);
}

bool IsNoValue(double value) { return missing(value) || !std::isfinite(value); }

}  // namespace vx
