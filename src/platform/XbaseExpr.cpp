/*
 * Compiles an xBase expression text against an optional DBF table into a tree of typed nodes, then
 * evaluates that tree once per record. Parser reads one token ahead and descends by precedence,
 * checks operand types at compile time, collects the referenced field names and folds built-in
 * calls whose arguments are all constants. Each node's eval writes its result into a
 * caller-supplied XValue and builds text results in the node's own mutable buffer. Most operators
 * pass a null on. Functions come from a static registry that registerXbaseFunction can extend.
 */
#include "platform/XbaseExpr.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/AnsiCodec.h"
#include "platform/Dbf.h"

namespace vx {

XbaseError::XbaseError(const QString& message, int position)
    : std::runtime_error(message.toStdString()), position_(position) {}

// ---------------------------------------------------------------------------------------------
// Nodes

class XbaseNode {
 public:
  virtual ~XbaseNode() = default;
  // Fills out with this node's value for the given row. const, so nodes that need scratch text use
  // the mutable buf_.
  virtual void eval(const XbaseRow& row, XValue& out) const = 0;
  // Result type known at compile time. The parser checks operators and function arguments against
  // it, and Any means it is known only at run time.
  XValue::Type type = XValue::Any;
  // Levels of nodes below and including this one: evaluating and freeing recurse that deep.
  int height = 1;

 protected:
  // Scratch text that eval hands to out through setText, reused on every evaluation of this node.
  mutable std::u16string buf_;
};

namespace {

const char16_t kBlank = u' ';

// Compares as if the shorter text were padded with blanks. "AB" and "AB  " are equal, and "AB"
// sorts before "ABC" because a blank (0x20) is below 'C'.
int compareText(const char16_t* a, int la, const char16_t* b, int lb) {
  // Shorter side padded with blanks.
  const int n = std::max(la, lb);
  for (int i = 0; i < n; ++i) {
    const char16_t ca = i < la ? a[i] : kBlank;
    const char16_t cb = i < lb ? b[i] : kBlank;
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return 0;
}

// Length without trailing blanks and NUL characters. An all-blank text gives 0.
int trimmedLength(const char16_t* s, int len) {
  while (len > 0 && (s[len - 1] == u' ' || s[len - 1] == 0)) --len;
  return len;
}

bool isTextual(XValue::Type t) { return t == XValue::Text; }
bool isDateLike(XValue::Type t) { return t == XValue::Date || t == XValue::DateTime; }
bool isNumeric(XValue::Type t) { return t == XValue::Number; }

QString typeName(XValue::Type t) {
  switch (t) {
    case XValue::Null:
      return QStringLiteral("null");
    case XValue::Logical:
      return QStringLiteral("logical");
    case XValue::Number:
      return QStringLiteral("numeric");
    case XValue::Text:
      return QStringLiteral("character");
    case XValue::Date:
      return QStringLiteral("date");
    case XValue::DateTime:
      return QStringLiteral("date-time");
    case XValue::Any:
      return QStringLiteral("any");
  }
  return {};
}

void appendAscii(std::u16string& out, const char* s) {
  for (; *s; ++s) out.push_back(char16_t(uchar(*s)));
}

// --- constants and fields ---

class ConstNode final : public XbaseNode {
 public:
  // A text constant keeps its characters in buf_, and eval points out at them again on each call.
  explicit ConstNode(const XValue& v, const QString& text = QString()) : value_(v) {
    type = v.type;
    if (v.type == XValue::Text) {
      buf_.assign(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size()));
    }
  }
  void eval(const XbaseRow&, XValue& out) const override {
    out = value_;
    if (value_.type == XValue::Text) out.setText(buf_);
  }

 private:
  XValue value_;
};

// parseCall folds a call only when every argument passes this test.
bool isConstant(const XbaseNode& n) { return dynamic_cast<const ConstNode*>(&n) != nullptr; }

class FieldNode final : public XbaseNode {
 public:
  // Maps the DBF kind to the node's compile-time type. Every kind not listed as numeric, logical
  // or date, including Char, memos and Varchar, gives Text.
  FieldNode(int index, const DbfField& f) : index_(index), field_(f) {
    switch (f.kind) {
      case DbfKind::Numeric:
      case DbfKind::Float:
      case DbfKind::Integer:
      case DbfKind::AutoInc:
      case DbfKind::Double:
      case DbfKind::Currency:
        type = XValue::Number;
        break;
      case DbfKind::Logical:
        type = XValue::Logical;
        break;
      case DbfKind::Date:
        type = XValue::Date;
        break;
      case DbfKind::DateTime:
        type = XValue::DateTime;
        break;
      default:
        type = XValue::Text;
        break;
    }
  }
  void eval(const XbaseRow& row, XValue& out) const override {
    const DbfTable& t = *row.table;
    const uchar* rec = row.record;
    // A field the table reports as null gives Null before any bytes are decoded.
    if (t.isNull(rec, field_)) {
      out.setNull();
      return;
    }
    const uchar* p = rec + field_.offset;
    switch (field_.kind) {
      case DbfKind::Char: {
        buf_.resize(std::size_t(field_.size));
        // Each byte maps through the ANSI table. Trailing blanks are kept, so the text is always
        // as long as the field.
        for (int i = 0; i < field_.size; ++i) buf_[std::size_t(i)] = ansiToUnicode(p[i]);
        out.setText(buf_);
        return;
      }
      case DbfKind::WideChar: {
        const int n = field_.size / 2;
        buf_.resize(std::size_t(n));
        // Byte pairs read as little-endian UTF-16 units. An odd last byte of the field is dropped.
        for (int i = 0; i < n; ++i) buf_[std::size_t(i)] = char16_t(p[2 * i] | (p[2 * i + 1] << 8));
        out.setText(buf_);
        return;
      }
      case DbfKind::WideMemo: {
        const QByteArrayView b = t.memoBytes(rec, field_);
        const std::size_t n = std::size_t(b.size() / 2);
        buf_.resize(n);
        // Memo bytes are copied as they are into char16_t units, so they are read in the host's
        // byte order. An odd last byte is dropped.
        if (n) std::memcpy(buf_.data(), b.data(), n * 2);
        out.setText(buf_);
        return;
      }
      case DbfKind::Memo:
      case DbfKind::BinaryMemo:
      case DbfKind::Picture:
      case DbfKind::General:
      case DbfKind::Blob: {
        const QByteArrayView b = t.memoBytes(rec, field_);
        buf_.resize(std::size_t(b.size()));
        // Each memo byte maps through the ANSI table, including the bytes of binary memo kinds.
        for (qsizetype i = 0; i < b.size(); ++i) buf_[std::size_t(i)] = ansiToUnicode(uchar(b[i]));
        out.setText(buf_);
        return;
      }
      case DbfKind::Varchar:
      case DbfKind::Varbinary: {
        const QString s = t.text(rec, field_);  // rare kinds: allocation accepted
        buf_.assign(reinterpret_cast<const char16_t*>(s.utf16()), std::size_t(s.size()));
        out.setText(buf_);
        return;
      }
      case DbfKind::Logical:
        out.setLogical(t.logical(rec, field_));
        return;
      case DbfKind::Date:
        out.setDate(t.dayNumber(rec, field_));
        return;
      case DbfKind::DateTime:
        out.setDateTime(t.dayNumber(rec, field_));
        return;
      default:
        // All remaining kinds are numeric and read through the table's number conversion.
        out.setNumber(t.number(rec, field_));
        return;
    }
  }

 private:
  int index_;
  DbfField field_;
};

// --- logic ---

class NotNode final : public XbaseNode {
 public:
  explicit NotNode(std::unique_ptr<XbaseNode> a) : a_(std::move(a)) {
    type = XValue::Logical;
    height = a_->height + 1;
  }
  // A null operand stays null, so .NOT. of an unknown value is still unknown.
  void eval(const XbaseRow& row, XValue& out) const override {
    a_->eval(row, out);
    if (out.type == XValue::Null) return;
    out.setLogical(!out.b);
  }

 private:
  std::unique_ptr<XbaseNode> a_;
};

class AndOrNode final : public XbaseNode {
 public:
  AndOrNode(bool isAnd, std::unique_ptr<XbaseNode> a, std::unique_ptr<XbaseNode> b)
      : and_(isAnd), a_(std::move(a)), b_(std::move(b)) {
    type = XValue::Logical;
    height = std::max(a_->height, b_->height) + 1;
  }
  // Three-valued logic. Under AND, a left side of .F. gives .F. without evaluating the right side,
  // null with .F. gives .F., and null with .T. gives null. OR mirrors this with .T. as the
  // deciding value.
  void eval(const XbaseRow& row, XValue& out) const override {
    XValue l, r;
    a_->eval(row, l);
    // and_ is true for AND, so a false left side decides AND and a true left side decides OR.
    if (l.type == XValue::Logical && l.b != and_) {  // decided by the left side
      out.setLogical(l.b);
      return;
    }
    b_->eval(row, r);
    if (r.type == XValue::Logical && r.b != and_) {
      out.setLogical(r.b);
      return;
    }
    if (l.type == XValue::Null || r.type == XValue::Null) {
      out.setNull();
      return;
    }
    // Neither side decided and neither is null, so the result is the non-deciding value, which is
    // .T. for AND and .F. for OR.
    out.setLogical(and_);
  }

 private:
  bool and_;
  std::unique_ptr<XbaseNode> a_, b_;
};

// --- relations ---

enum class Rel { Eq, ExactEq, Ne, Lt, Gt, Le, Ge, Contains };

class RelNode final : public XbaseNode {
 public:
  RelNode(Rel op, std::unique_ptr<XbaseNode> a, std::unique_ptr<XbaseNode> b)
      : op_(op), a_(std::move(a)), b_(std::move(b)) {
    type = XValue::Logical;
    height = std::max(a_->height, b_->height) + 1;
  }
  void eval(const XbaseRow& row, XValue& out) const override {
    XValue l, r;
    a_->eval(row, l);
    b_->eval(row, r);
    // A null on either side makes every relation null, including $.
    if (l.type == XValue::Null || r.type == XValue::Null) {
      out.setNull();
      return;
    }
    if (op_ == Rel::Contains) {
      out.setLogical(contains(l, r));
      return;
    }
    int c;
    if (l.type == XValue::Text && r.type == XValue::Text) {
      // = and <> on texts compare only as many characters as the right side has. "ABCD" = "AB" is
      // true, "AB" = "ABCD" is false because a blank meets 'C', and anything = "" is true.
      if (op_ == Rel::Eq || op_ == Rel::Ne) {
        // Partial match over the right side's length.
        c = 0;
        for (int i = 0; i < r.len && c == 0; ++i) {
          const char16_t ca = i < l.len ? l.s[i] : kBlank;
          if (ca != r.s[i]) c = ca < r.s[i] ? -1 : 1;
        }
      } else if (op_ == Rel::ExactEq) {
        // == ignores trailing blanks and NULs on both sides but needs the rest to match in full.
        // "AB  " == "AB" is true and "ABCD" == "AB" is false.
        const int la = trimmedLength(l.s, l.len), lb = trimmedLength(r.s, r.len);
        c = (la == lb && std::equal(l.s, l.s + la, r.s)) ? 0 : 1;
      } else {
        // Orderings use the full blank-padded comparison rather than the partial match.
        c = compareText(l.s, l.len, r.s, r.len);
      }
    } else if (l.type == XValue::Logical && r.type == XValue::Logical) {
      // Logical values order .F. below .T.
      c = int(l.b) - int(r.b);
    } else {
      // Numbers, dates and date-times all compare through n. An empty date is NaN.
      if (std::isnan(l.n) || std::isnan(r.n)) {
        // An empty date equals only an empty date.
        const bool both = std::isnan(l.n) && std::isnan(r.n);
        // {} = {} is true and {} <> any real date is true. Every ordering that involves an empty
        // date is false.
        out.setLogical((op_ == Rel::Eq || op_ == Rel::ExactEq) ? both
                                                               : (op_ == Rel::Ne ? !both : false));
        return;
      }
      c = l.n < r.n ? -1 : (l.n > r.n ? 1 : 0);
    }
    bool v = false;
    switch (op_) {
      case Rel::Eq:
      case Rel::ExactEq:
        v = c == 0;
        break;
      case Rel::Ne:
        v = c != 0;
        break;
      case Rel::Lt:
        v = c < 0;
        break;
      case Rel::Gt:
        v = c > 0;
        break;
      case Rel::Le:
        v = c <= 0;
        break;
      case Rel::Ge:
        v = c >= 0;
        break;
      case Rel::Contains:
        break;
    }
    out.setLogical(v);
  }

 private:
  // The left operand is searched for in the right one. "AB" $ "XABY" is true, and an empty left
  // side is always false.
  static bool contains(const XValue& needle, const XValue& hay) {
    if (needle.len == 0 || needle.len > hay.len) return false;
    const char16_t first = needle.s[0];
    for (int i = 0; i + needle.len <= hay.len; ++i)
      if (hay.s[i] == first && std::equal(needle.s, needle.s + needle.len, hay.s + i)) return true;
    return false;
  }
  Rel op_;
  std::unique_ptr<XbaseNode> a_, b_;
};

// --- arithmetic ---

class ArithNode final : public XbaseNode {
 public:
  ArithNode(char op, std::unique_ptr<XbaseNode> a, std::unique_ptr<XbaseNode> b, XValue::Type t)
      : op_(op), a_(std::move(a)), b_(std::move(b)) {
    type = t;
    height = std::max(a_->height, b_->height) + 1;
  }
  void eval(const XbaseRow& row, XValue& out) const override {
    XValue l, r;
    a_->eval(row, l);
    b_->eval(row, r);
    if (l.type == XValue::Null || r.type == XValue::Null) {
      out.setNull();
      return;
    }
    // Text + joins the two sides as they are. Text - moves the left side's trailing blanks after
    // the right side, so "AB  " - "CD" gives "ABCD  ".
    if (l.type == XValue::Text) {  // + and - of texts
      buf_.clear();
      if (op_ == '+') {
        buf_.append(l.s, std::size_t(l.len));
        buf_.append(r.s, std::size_t(r.len));
      } else {
        const int lt = trimmedLength(l.s, l.len);
        buf_.append(l.s, std::size_t(lt));
        buf_.append(r.s, std::size_t(r.len));
        buf_.append(std::size_t(l.len - lt), kBlank);
      }
      out.setText(buf_);
      return;
    }
    const double x = l.n, y = r.n;
    // Dates move by days, date-times by seconds.
    auto step = [](const XValue& v) { return v.type == XValue::DateTime ? 1.0 / 86400.0 : 1.0; };
    double v = 0;
    // Numbers added to or taken from a date count days, and for a date-time they count seconds
    // (1/86400 of a day each). A date-time plus 60 is one minute later.
    switch (op_) {
      case '+':
        if (isDateLike(l.type))
          v = x + y * step(l);
        else if (isDateLike(r.type))
          v = y + x * step(r);
        else
          v = x + y;
        break;
      case '-':
        // Date minus date gives days, or seconds when either side is a date-time. Two date-times
        // half a day apart give 43200.
        if (isDateLike(l.type) && isDateLike(r.type))
          v = (x - y) * (l.type == XValue::DateTime || r.type == XValue::DateTime ? 86400.0 : 1.0);
        else if (isDateLike(l.type))
          v = x - y * step(l);
        else
          v = x - y;
        break;
      case '*':
        v = x * y;
        break;
      case '/':
        v = x / y;
        break;
      case '%':
        v = std::fmod(x, y);
        // The remainder takes the divisor's sign. fmod(-7, 3) is -1, and adding 3 gives 2.
        if (v != 0 && ((v < 0) != (y < 0))) v += y;
        break;
      case '^':
        v = std::pow(x, y);
        break;
    }
    // The compile-time type is used, so date + 7 stays a date and date - date becomes a number.
    out.type = type;
    out.n = v;
  }

 private:
  char op_;
  std::unique_ptr<XbaseNode> a_, b_;
};

class NegNode final : public XbaseNode {
 public:
  explicit NegNode(std::unique_ptr<XbaseNode> a) : a_(std::move(a)) {
    type = XValue::Number;
    height = a_->height + 1;
  }
  // Only numbers are negated. Null and any other type pass through unchanged.
  void eval(const XbaseRow& row, XValue& out) const override {
    a_->eval(row, out);
    if (out.type == XValue::Number) out.n = -out.n;
  }

 private:
  std::unique_ptr<XbaseNode> a_;
};

// --- functions ---

struct FunctionDef {
  QString name;
  int minArgs = 0;
  int maxArgs = 0;
  // One letter per argument (S text, N number, D date or date-time, L logical, A any), then ':'
  // and the result letter. Arguments beyond the letters reuse the last letter before the colon.
  const char* signature = nullptr;  // argument letters, ':', result letter
  // When false, any null argument makes the call null without calling eval.
  bool nullAware = false;           // sees null arguments (others give null)
  // Used for type checking only when signature is null.
  bool (*check)(const XValue::Type*, int, XValue::Type&, QString&) = nullptr;
  void (*eval)(const XbaseCall&, XValue&) = nullptr;
};

QHash<QString, FunctionDef>& registry();

class CallNode final : public XbaseNode {
 public:
  CallNode(const FunctionDef& def, std::vector<std::unique_ptr<XbaseNode>> args,
           const XbaseContext& ctx)
      : def_(def), args_(std::move(args)), values_(args_.size()), context_(ctx) {
    for (const auto& a : args_) height = std::max(height, a->height + 1);
  }
  // Arguments are evaluated left to right. Without nullAware, the first null stops the call and
  // the later arguments are not evaluated. IIF is null-aware, so all three of its arguments are
  // always evaluated.
  void eval(const XbaseRow& row, XValue& out) const override {
    for (std::size_t i = 0; i < args_.size(); ++i) {
      args_[i]->eval(row, values_[i]);
      if (values_[i].type == XValue::Null && !def_.nullAware) {
        out.setNull();
        return;
      }
    }
    // The function receives the argument slots, the row, the context and this node's buf_ as the
    // place to build a text result.
    XbaseCall call{values_.data(), int(values_.size()), &row, &context_, &buf_};
    def_.eval(call, out);
  }

 private:
  FunctionDef def_;
  std::vector<std::unique_ptr<XbaseNode>> args_;
  mutable std::vector<XValue> values_;
  XbaseContext context_;
};

// ---------------------------------------------------------------------------------------------
// Built-in functions

void textOut(const XbaseCall& c, XValue& out) { out.setText(*c.buffer); }

QString qs(const XValue& v) { return QString::fromUtf16(v.s, v.len); }

// An invalid QDate becomes NaN, which is how an empty date is stored.
void setDateFromQDate(XValue& out, const QDate& d) {
  if (!d.isValid())
    out.setDate(std::numeric_limits<double>::quiet_NaN());
  else
    out.setDate(dayNumberFromDate(d.year(), d.month(), d.day()));
}

// NaN or a day number outside the convertible range gives an invalid QDate.
QDate qdateOf(double day) {
  int y, m, d;
  if (std::isnan(day) || !dateFromDayNumber(day, y, m, d)) return {};
  return QDate(y, m, d);
}

// Reads a date text by the engine's date format: the positions of the day, month and year
// groups decide; any non-digit separates.
QDate parseByFormat(const QString& text, const QString& format) {
  // Each run of D, M or Y in the format adds one letter, so "DD.MM.YYYY" gives "DMY".
  QString order;
  const QString f = format.toUpper();
  for (int i = 0; i < f.size(); ++i) {
    const QChar c = f.at(i);
    if ((c == u'D' || c == u'M' || c == u'Y') && (order.isEmpty() || order.back() != c)) order += c;
  }
  // A format without exactly three groups, such as "YYYY-MM", falls back to month, day, year.
  if (order.size() != 3) order = QStringLiteral("MDY");
  qint64 parts[3] = {0, 0, 0};
  int digits[3] = {0, 0, 0};
  int k = -1;
  bool inNumber = false;
  // Each run of digits fills the next part and any other character separates. "15.01.2020" read as
  // DMY gives 15, 1 and 2020, and a fourth group makes the date invalid.
  for (QChar c : text.trimmed()) {
    if (c.isDigit()) {
      if (!inNumber) {
        if (++k >= 3) return {};
        inNumber = true;
      }
      // No date part needs more than nine digits; more could only overflow.
      if (++digits[k] > 9) return {};
      parts[k] = parts[k] * 10 + c.digitValue();
    } else {
      inNumber = false;
    }
  }
  // Fewer than three digit groups make the date invalid.
  if (k != 2) return {};
  int y = 0, m = 0, d = 0;
  for (int i = 0; i < 3; ++i) {
    if (order[i] == u'Y') {
      y = int(parts[i]);
      // Only one- and two-digit years get a century: "05" gives 2005 and "75" gives 1975. "0005"
      // has four digits and stays year 5.
      if (digits[i] <= 2) y += y < 50 ? 2000 : 1900;
    } else if (order[i] == u'M') {
      m = int(parts[i]);
    } else {
      d = int(parts[i]);
    }
  }
  // Out-of-range parts such as month 13 give an invalid QDate, which callers turn into an empty
  // date or an error.
  return QDate(y, m, d);
}

// Each run of equal letters is one field. Y or YY gives a two-digit year and longer runs give four
// digits. A single M or D is not padded, while two or more pad to two digits. Any other character
// is copied run for run. For 2020-01-05, "DD.MM.YYYY" gives "05.01.2020" and "M/D/YY" gives
// "1/5/20".
QString formatByFormat(const QDate& d, const QString& format) {
  QString out;
  const QString f = format.toUpper();
  for (int i = 0; i < f.size();) {
    const QChar c = f.at(i);
    int n = 1;
    while (i + n < f.size() && f.at(i + n) == c) ++n;
    if (c == u'Y')
      out += n <= 2 ? QString::number(d.year() % 100).rightJustified(2, u'0')
                    : QString::number(d.year()).rightJustified(4, u'0');
    else if (c == u'M')
      out += QString::number(d.month()).rightJustified(n >= 2 ? 2 : 1, u'0');
    else if (c == u'D')
      out += QString::number(d.day()).rightJustified(n >= 2 ? 2 : 1, u'0');
    else
      out += QString(n, c);
    i += n;
  }
  return out;
}

// Blanks and NULs are removed from both ends. An all-blank text gives an empty one.
void fnAlltrim(const XbaseCall& c, XValue& out) {
  const XValue& a = c.args[0];
  int b = 0, e = a.len;
  while (b < e && (a.s[b] == u' ' || a.s[b] == 0)) ++b;
  while (e > b && (a.s[e - 1] == u' ' || a.s[e - 1] == 0)) --e;
  out.setText(a.s + b, e - b);
}
void fnTrim(const XbaseCall& c, XValue& out) {
  const XValue& a = c.args[0];
  out.setText(a.s, trimmedLength(a.s, a.len));
}
void fnLtrim(const XbaseCall& c, XValue& out) {
  const XValue& a = c.args[0];
  int b = 0;
  while (b < a.len && (a.s[b] == u' ' || a.s[b] == 0)) ++b;
  out.setText(a.s + b, a.len - b);
}
void fnUpper(const XbaseCall& c, XValue& out) {
  const XValue& a = c.args[0];
  c.buffer->assign(a.s, std::size_t(a.len));
  for (char16_t& ch : *c.buffer) ch = QChar::toUpper(ch);
  textOut(c, out);
}
void fnLower(const XbaseCall& c, XValue& out) {
  const XValue& a = c.args[0];
  c.buffer->assign(a.s, std::size_t(a.len));
  for (char16_t& ch : *c.buffer) ch = QChar::toLower(ch);
  textOut(c, out);
}
// Numbers from outside text may be anything; converting one that does not fit an int is
// undefined, so they saturate (NaN gives 0).
int toIntSaturated(double n) {
  if (std::isnan(n)) return 0;
  if (n >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (n <= double(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return int(n);
}
// Negative numbers, zero and NaN give 0, fractions are cut, and the count is capped at max.
// clampCount(2.7, 5) is 2 and clampCount(9, 5) is 5.
int clampCount(double n, int max) {
  if (!(n > 0)) return 0;
  return n >= max ? max : int(n);
}
void fnLeft(const XbaseCall& c, XValue& out) {
  const XValue& a = c.args[0];
  out.setText(a.s, clampCount(c.args[1].n, a.len));
}
void fnRight(const XbaseCall& c, XValue& out) {
  const XValue& a = c.args[0];
  const int n = clampCount(c.args[1].n, a.len);
  out.setText(a.s + a.len - n, n);
}
void fnSubstr(const XbaseCall& c, XValue& out) {
  const XValue& a = c.args[0];
  // Positions are 1-based, and a start below 1 counts as 1. SUBSTR("HELLO", 2, 3) has start 1,
  // rest 4 and n 3, giving "ELL". SUBSTR("HELLO", 9) clamps start to 5 and gives "".
  const int start = c.args[1].n < 1 ? 0 : clampCount(c.args[1].n - 1, a.len);
  const int rest = a.len - start;
  const int n = c.argc > 2 ? clampCount(c.args[2].n, rest) : rest;
  out.setText(a.s + start, n);
}
// Gives the 1-based position of the chosen occurrence, or 0. Occurrences may overlap: AT("AA",
// "AAA", 2) is 2.
void fnAt(const XbaseCall& c, XValue& out) {
  const XValue& n = c.args[0];
  const XValue& h = c.args[1];
  int occurrence = c.argc > 2 ? toIntSaturated(c.args[2].n) : 1;
  if (n.len == 0 || occurrence < 1) {
    out.setNumber(0);
    return;
  }
  for (int i = 0; i + n.len <= h.len; ++i)
    if (std::equal(n.s, n.s + n.len, h.s + i) && --occurrence == 0) {
      out.setNumber(i + 1);
      return;
    }
  out.setNumber(0);
}
void fnLen(const XbaseCall& c, XValue& out) { out.setNumber(c.args[0].len); }
void fnSpace(const XbaseCall& c, XValue& out) {
  // The length is capped at 65535 units.
  c.buffer->assign(std::size_t(clampCount(c.args[0].n, 65535)), kBlank);
  textOut(c, out);
}
void fnReplicate(const XbaseCall& c, XValue& out) {
  c.buffer->clear();
  const int n = clampCount(c.args[1].n, 65535);
  // The size is checked before each copy, so appending stops once 65535 units are reached.
  for (int i = 0; i < n && c.buffer->size() < 65535; ++i)
    c.buffer->append(c.args[0].s, std::size_t(c.args[0].len));
  textOut(c, out);
}
void fnStr(const XbaseCall& c, XValue& out) {
  // The width defaults to 10 and is capped at 255. Decimals default to 0 and are capped at 18.
  const int width = c.argc > 1 ? clampCount(c.args[1].n, 255) : 10;
  const int decimals = c.argc > 2 ? clampCount(c.args[2].n, 18) : 0;
  char buf[400];
  double v = c.args[0].n;
  // Halves round away from zero, as xBase does.
  const double scale = std::pow(10.0, decimals);
  v = std::round(v * scale) / scale;
  int n = std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, v);
  c.buffer->clear();
  // A number wider than the field or not finite fills the width with '*'. STR(123456, 3) gives
  // "***" and STR(3.14159, 6, 2) gives "  3.14".
  if (n > width || n < 0 || !std::isfinite(v)) {
    c.buffer->assign(std::size_t(width), u'*');
  } else {
    appendAscii(*c.buffer, buf);
  }
  textOut(c, out);
}
// Leading blanks are skipped, then up to 63 characters that may belong to a number are gathered
// and strtod reads as much as it can. VAL("  12.5kg") is 12.5 and VAL("abc") is 0.
void fnVal(const XbaseCall& c, XValue& out) {
  char buf[64];
  int k = 0;
  const XValue& a = c.args[0];
  int i = 0;
  while (i < a.len && a.s[i] == u' ') ++i;
  for (; i < a.len && k < 63; ++i) {
    const char16_t ch = a.s[i];
    if ((ch >= u'0' && ch <= u'9') || ch == u'.' || ch == u'-' || ch == u'+' || ch == u'e' ||
        ch == u'E')
      buf[k++] = char(ch);
    else
      break;
  }
  buf[k] = 0;
  out.setNumber(k ? std::strtod(buf, nullptr) : 0.0);
}
// Null counts as not empty. Text is empty when it holds only blanks, NULs, CR, LF or tab. Dates
// are empty when NaN, logicals when .F., and numbers when zero.
void fnEmpty(const XbaseCall& c, XValue& out) {
  const XValue& a = c.args[0];
  switch (a.type) {
    case XValue::Null:
      out.setLogical(false);
      return;
    case XValue::Text: {
      for (int i = 0; i < a.len; ++i)
        if (a.s[i] != u' ' && a.s[i] != 0 && a.s[i] != u'\r' && a.s[i] != u'\n' &&
            a.s[i] != u'\t') {
          out.setLogical(false);
          return;
        }
      out.setLogical(true);
      return;
    }
    case XValue::Logical:
      out.setLogical(!a.b);
      return;
    case XValue::Date:
    case XValue::DateTime:
      out.setLogical(std::isnan(a.n));
      return;
    default:
      out.setLogical(a.n == 0);
      return;
  }
}
void fnIsNull(const XbaseCall& c, XValue& out) { out.setLogical(c.args[0].type == XValue::Null); }
// Null, a blank text, an empty date, NaN and a number equal to either of the two fixed values all
// count as missing. A logical is never missing.
void fnMissing(const XbaseCall& c, XValue& out) {
  const XValue& a = c.args[0];
  if (a.type == XValue::Null) return out.setLogical(true);
  if (a.type == XValue::Number)
    return out.setLogical(a.n == -1.66e308 || a.n == -214748364.0 || std::isnan(a.n));
  if (a.type == XValue::Text) return out.setLogical(trimmedLength(a.s, a.len) == 0);
  if (isDateLike(a.type)) return out.setLogical(std::isnan(a.n));
  out.setLogical(false);
}
// A null or non-logical condition picks the third argument.
void fnIif(const XbaseCall& c, XValue& out) {
  const bool cond = c.args[0].type == XValue::Logical && c.args[0].b;
  out = c.args[cond ? 1 : 2];
}
// Gives "YYYYMMDD", or eight blanks for an empty date.
void fnDtos(const XbaseCall& c, XValue& out) {
  const QDate d = qdateOf(c.args[0].n);
  c.buffer->clear();
  if (!d.isValid()) {
    c.buffer->assign(8, kBlank);
  } else {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", d.year(), d.month(), d.day());
    appendAscii(*c.buffer, buf);
  }
  textOut(c, out);
}
// Only exactly eight digits as year, month and day, after trimming, give a date. Anything else
// gives an empty date.
void fnStod(const XbaseCall& c, XValue& out) {
  setDateFromQDate(out, QDate::fromString(qs(c.args[0]).trimmed(), QStringLiteral("yyyyMMdd")));
}
void fnCtod(const XbaseCall& c, XValue& out) {
  setDateFromQDate(out, parseByFormat(qs(c.args[0]), c.context->dateFormat));
}
// An empty date gives as many blanks as the format has characters.
void fnDtoc(const XbaseCall& c, XValue& out) {
  const QDate d = qdateOf(c.args[0].n);
  const QString s = d.isValid() ? formatByFormat(d, c.context->dateFormat)
                                : QString(c.context->dateFormat.size(), u' ');
  c.buffer->assign(reinterpret_cast<const char16_t*>(s.utf16()), std::size_t(s.size()));
  textOut(c, out);
}
// The date part runs up to the first blank and is read by the context's format. An optional
// "h:m[:s]" may follow, with AM or PM at the end. "01/15/2020 02:30 PM" under MDY adds 14 hours
// and 30 minutes, that is 52200/86400 of a day.
void fnCtots(const XbaseCall& c, XValue& out) {
  const QString t = qs(c.args[0]).trimmed();
  const int space = t.indexOf(u' ');
  const QDate d = parseByFormat(space < 0 ? t : t.left(space), c.context->dateFormat);
  if (!d.isValid()) {
    out.setDateTime(std::numeric_limits<double>::quiet_NaN());
    return;
  }
  double day = dayNumberFromDate(d.year(), d.month(), d.day());
  if (space >= 0) {
    QString time = t.mid(space + 1).trimmed().toUpper();
    const bool pm = time.endsWith(QLatin1String("PM")), am = time.endsWith(QLatin1String("AM"));
    if (pm || am) time = time.left(time.size() - 2).trimmed();
    const QStringList hms = time.split(u':');
    const int h = hms.value(0).toInt(), m = hms.value(1).toInt();
    const double s = hms.value(2).toDouble();
    // With AM or PM, 12 maps to 0 or 12 through h % 12. Without a suffix, the hour is used as
    // written. Missing minutes or seconds read as 0.
    int hour = h % 12 + (pm ? 12 : 0);
    if (!pm && !am) hour = h;
    // In floating point: a long run of digits must not overflow the sum.
    day += (double(hour) * 3600 + double(m) * 60 + s) / 86400.0;
  }
  out.setDateTime(day);
}
// floor drops the time of day, and an empty date-time (NaN) stays empty.
void fnTtod(const XbaseCall& c, XValue& out) { out.setDate(std::floor(c.args[0].n)); }
void fnToday(const XbaseCall&, XValue& out) { setDateFromQDate(out, QDate::currentDate()); }
void fnTime(const XbaseCall& c, XValue& out) {
  const QString s = QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
  c.buffer->assign(reinterpret_cast<const char16_t*>(s.utf16()), std::size_t(s.size()));
  textOut(c, out);
}
// An empty date gives 0 for every part.
template <int Part>
void fnDatePart(const XbaseCall& c, XValue& out) {
  const QDate d = qdateOf(c.args[0].n);
  if (!d.isValid()) return out.setNumber(0);
  switch (Part) {
    case 0:
      out.setNumber(d.year());
      break;
    case 1:
      out.setNumber(d.month());
      break;
    case 2:
      out.setNumber(d.day());
      break;
    case 3:
      // QDate numbers Monday 1 to Sunday 7, and % 7 + 1 shifts that to Sunday 1 through Saturday
      // 7.
      out.setNumber(d.dayOfWeek() % 7 + 1);
      break;  // 1 = Sunday
    case 4:
      out.setNumber((d.month() - 1) / 3 + 1);
      break;
    case 5:
      // weekNumber is the ISO 8601 week.
      out.setNumber(d.weekNumber());
      break;
  }
}
template <int Part>
void fnTimePart(const XbaseCall& c, XValue& out) {
  const double v = c.args[0].n;
  if (!std::isfinite(v)) return out.setNumber(0);
  // The time is the fraction of the day rounded to milliseconds. % 86400000 turns a fraction that
  // rounds up to a full day back into midnight. 0.75 gives 64800000 ms, so HOUR gives 18.
  const std::int64_t ms = std::llround((v - std::floor(v)) * 86400000.0) % 86400000;
  const std::int64_t secs = ms / 1000;
  out.setNumber(Part == 0   ? double(secs / 3600)
                : Part == 1 ? double(secs / 60 % 60)
                            : double(secs % 60));
}
void fnRecno(const XbaseCall& c, XValue& out) { out.setNumber(c.row->recno); }
void fnDeleted(const XbaseCall& c, XValue& out) {
  // A row without a record, such as the empty row used for folding, gives .F.
  out.setLogical(c.row->record && DbfTable::isDeleted(c.row->record));
}
// Each text character becomes 0xFFFF minus itself, so an ascending sort on the result runs in
// reverse. Logicals are inverted. Numbers and dates are negated and keep their type.
void fnDescend(const XbaseCall& c, XValue& out) {
  const XValue& a = c.args[0];
  if (a.type == XValue::Text) {
    c.buffer->assign(a.s, std::size_t(a.len));
    for (char16_t& ch : *c.buffer) ch = char16_t(0xFFFF - ch);
    return textOut(c, out);
  }
  if (a.type == XValue::Logical) return out.setLogical(!a.b);
  out = a;
  out.n = -a.n;
}
void fnAbs(const XbaseCall& c, XValue& out) { out.setNumber(std::fabs(c.args[0].n)); }
void fnInt(const XbaseCall& c, XValue& out) { out.setNumber(std::trunc(c.args[0].n)); }
// The second argument is a power of ten and may be negative. ROUND(1250, -2) scales by 0.01 to
// 12.5, rounds to 13 and gives 1300.
void fnRound(const XbaseCall& c, XValue& out) {
  const double s = std::pow(10.0, c.args[1].n);
  out.setNumber(std::round(c.args[0].n * s) / s);
}
void fnMod(const XbaseCall& c, XValue& out) {
  const double x = c.args[0].n, y = c.args[1].n;
  double v = std::fmod(x, y);
  if (v != 0 && ((v < 0) != (y < 0))) v += y;
  out.setNumber(v);
}
// Texts compare blank-padded and every other type compares through n. On a tie the first argument
// wins.
void fnMax(const XbaseCall& c, XValue& out) {
  const XValue& a = c.args[0];
  const XValue& b = c.args[1];
  if (a.type == XValue::Text)
    out = compareText(a.s, a.len, b.s, b.len) >= 0 ? a : b;
  else
    out = a.n >= b.n ? a : b;
}
void fnMin(const XbaseCall& c, XValue& out) {
  const XValue& a = c.args[0];
  const XValue& b = c.args[1];
  if (a.type == XValue::Text)
    out = compareText(a.s, a.len, b.s, b.len) <= 0 ? a : b;
  else
    out = a.n <= b.n ? a : b;
}
// Texts compare after trailing blanks and NULs are removed. Mixed or other types compare through
// n.
bool equalValues(const XValue& a, const XValue& b) {
  if (a.type == XValue::Text && b.type == XValue::Text)
    return compareText(a.s, trimmedLength(a.s, a.len), b.s, trimmedLength(b.s, b.len)) == 0;
  if (a.type == XValue::Logical && b.type == XValue::Logical) return a.b == b.b;
  return a.n == b.n;
}
void fnInlist(const XbaseCall& c, XValue& out) {
  for (int i = 1; i < c.argc; ++i)
    if (equalValues(c.args[0], c.args[i])) return out.setLogical(true);
  out.setLogical(false);
}
// Both bounds are inclusive, and texts compare blank-padded.
void fnBetween(const XbaseCall& c, XValue& out) {
  const XValue& x = c.args[0];
  const XValue& lo = c.args[1];
  const XValue& hi = c.args[2];
  if (x.type == XValue::Text)
    out.setLogical(compareText(x.s, x.len, lo.s, lo.len) >= 0 &&
                   compareText(x.s, x.len, hi.s, hi.len) <= 0);
  else
    out.setLogical(x.n >= lo.n && x.n <= hi.n);
}
void fnChr(const XbaseCall& c, XValue& out) {
  // Only the low 8 bits count and map through the ANSI table, so CHR(321) equals CHR(65).
  c.buffer->assign(1, ansiToUnicode(uchar(toIntSaturated(c.args[0].n) & 0xFF)));
  textOut(c, out);
}
// Gives the first UTF-16 unit, or 0 for an empty text.
void fnAsc(const XbaseCall& c, XValue& out) { out.setNumber(c.args[0].len ? c.args[0].s[0] : 0); }

QHash<QString, FunctionDef>& registry() {
  // Filled once on first use. Names are stored in upper case because parseCall upper-cases the
  // name before looking it up.
  static QHash<QString, FunctionDef> functions = [] {
    QHash<QString, FunctionDef> m;
    auto add = [&](const char* name, int mn, int mx, const char* sig,
                   void (*eval)(const XbaseCall&, XValue&), bool nullAware = false) {
      FunctionDef d;
      d.name = QString::fromLatin1(name);
      d.minArgs = mn;
      d.maxArgs = mx;
      d.signature = sig;
      d.nullAware = nullAware;
      d.eval = eval;
      m.insert(d.name, d);
    };
    // Every built-in has a signature, so their calls are type-checked by letter and may be folded.
    add("ALLTRIM", 1, 1, "S:S", fnAlltrim);
    add("TRIM", 1, 1, "S:S", fnTrim);
    add("RTRIM", 1, 1, "S:S", fnTrim);
    add("LTRIM", 1, 1, "S:S", fnLtrim);
    add("UPPER", 1, 1, "S:S", fnUpper);
    add("LOWER", 1, 1, "S:S", fnLower);
    add("LEFT", 2, 2, "SN:S", fnLeft);
    add("RIGHT", 2, 2, "SN:S", fnRight);
    add("SUBSTR", 2, 3, "SNN:S", fnSubstr);
    add("AT", 2, 3, "SSN:N", fnAt);
    add("LEN", 1, 1, "S:N", fnLen);
    add("SPACE", 1, 1, "N:S", fnSpace);
    add("REPLICATE", 2, 2, "SN:S", fnReplicate);
    add("STR", 1, 3, "NNN:S", fnStr);
    add("VAL", 1, 1, "S:N", fnVal);
    add("EMPTY", 1, 1, "A:L", fnEmpty, true);
    add("ISNULL", 1, 1, "A:L", fnIsNull, true);
    add("MISSING", 1, 1, "A:L", fnMissing, true);
    add("IIF", 3, 3, "LAA:X", fnIif, true);
    add("DTOS", 1, 1, "D:S", fnDtos);
    add("STOD", 1, 1, "S:D", fnStod);
    add("CTOD", 1, 1, "S:D", fnCtod);
    add("DTOC", 1, 1, "D:S", fnDtoc);
    add("CTOTS", 1, 1, "S:T", fnCtots);
    add("CTOT", 1, 1, "S:T", fnCtots);
    add("TSTOD", 1, 1, "D:D", fnTtod);
    add("TTOD", 1, 1, "D:D", fnTtod);
    add("DATE", 0, 0, ":D", fnToday);
    add("TODAY", 0, 0, ":D", fnToday);
    add("TIME", 0, 0, ":S", fnTime);
    add("YEAR", 1, 1, "D:N", fnDatePart<0>);
    add("MONTH", 1, 1, "D:N", fnDatePart<1>);
    add("DAY", 1, 1, "D:N", fnDatePart<2>);
    add("DOW", 1, 1, "D:N", fnDatePart<3>);
    add("DAYOFWEEK", 1, 1, "D:N", fnDatePart<3>);
    add("QUARTER", 1, 1, "D:N", fnDatePart<4>);
    add("ISOWEEK", 1, 1, "D:N", fnDatePart<5>);
    add("HOUR", 1, 1, "D:N", fnTimePart<0>);
    add("MINUTE", 1, 1, "D:N", fnTimePart<1>);
    add("SEC", 1, 1, "D:N", fnTimePart<2>);
    add("RECNO", 0, 0, ":N", fnRecno);
    add("DELETED", 0, 0, ":L", fnDeleted);
    add("DESCEND", 1, 1, "A:X", fnDescend);
    add("ABS", 1, 1, "N:N", fnAbs);
    add("INT", 1, 1, "N:N", fnInt);
    add("ROUND", 2, 2, "NN:N", fnRound);
    add("MOD", 2, 2, "NN:N", fnMod);
    add("MAX", 2, 2, "AA:X", fnMax);
    add("MIN", 2, 2, "AA:X", fnMin);
    add("INLIST", 2, 255, "AA:L", fnInlist);
    add("BETWEEN", 3, 3, "AAA:L", fnBetween);
    add("CHR", 1, 1, "N:S", fnChr);
    add("ASC", 1, 1, "S:N", fnAsc);
    return m;
  }();
  return functions;
}

bool fitsLetter(char letter, XValue::Type t) {
  // Any and Null fit every letter because their real type is known only at run time. 'A', 'X' and
  // unknown letters accept every type.
  if (t == XValue::Any || t == XValue::Null) return true;
  switch (letter) {
    case 'S':
      return t == XValue::Text;
    case 'N':
      return t == XValue::Number;
    case 'D':
      return isDateLike(t);
    case 'L':
      return t == XValue::Logical;
    default:
      return true;
  }
}

// ---------------------------------------------------------------------------------------------
// Parser

struct Token {
  // pos is the offset of the token's first character, and errors report it.
  enum Kind { End, Number, Text, Name, Date, Op, LParen, RParen, Comma } kind = End;
  QString text;
  double number = 0;
  int pos = 0;
};

// Limits for outside text (filters stored in project files): the parser, the evaluation and
// the freeing of the tree all recurse, and a crafted text must not exhaust the stack.
constexpr int kMaxNesting = 300;  // recursive parser calls: about 100 levels of parentheses
constexpr int kMaxHeight = 5000;  // levels of the compiled tree
constexpr int kMaxTokens = 100000;

// cur_ holds the one token of lookahead, and the constructor reads the first one. fields_ receives
// the upper-cased names of the referenced fields in order of first use, each name once.
class Parser {
 public:
  Parser(const QString& text, const DbfTable* table, const XbaseContext& ctx,
         std::vector<QString>& fields)
      : s_(text), table_(table), ctx_(ctx), fields_(fields) {
    advance();
  }

  std::unique_ptr<XbaseNode> parse() {
    // parse must consume every token. Text left after a complete expression is an error at its
    // first token.
    if (cur_.kind == Token::End) throw XbaseError(QStringLiteral("The expression is empty"), 0);
    auto n = parseOr();
    if (cur_.kind != Token::End) error(QStringLiteral("Unexpected \"%1\"").arg(cur_.text));
    return n;
  }

 private:
  [[noreturn]] void error(const QString& message) const { throw XbaseError(message, cur_.pos); }

  // Counts the parseOr, parseNot and parseUnary calls that are active. Each parenthesis level
  // passes all three, so 300 allows about 100 levels. The destructor undoes the count even when an
  // error unwinds the stack.
  struct NestingGuard {
    explicit NestingGuard(Parser& p) : parser(p) {
      if (++parser.nesting_ > kMaxNesting)
        parser.error(QStringLiteral("The expression is nested too deeply"));
    }
    ~NestingGuard() { --parser.nesting_; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
    Parser& parser;
  };

  // Operator chains such as 1+1+...+1 are built in a loop without deep recursion, but the tree
  // still grows one level per operator. 5000 '+' signs give height 5001 and are rejected here.
  template <class Node, class... Args>
  std::unique_ptr<XbaseNode> build(Args&&... args) {
    auto node = std::make_unique<Node>(std::forward<Args>(args)...);
    if (node->height > kMaxHeight)
      error(QStringLiteral("The expression is too long (more than %1 levels)").arg(kMaxHeight));
    return node;
  }

  bool isOp(const char* op) const {
    return cur_.kind == Token::Op && cur_.text.compare(QLatin1String(op), Qt::CaseInsensitive) == 0;
  }

  // Reads the next token.
  void advance() {
    while (p_ < s_.size() && s_.at(p_).isSpace()) ++p_;
    // At the end of the text the End token keeps the final offset, so errors there point past the
    // last character.
    cur_ = Token();
    cur_.pos = int(p_);
    if (p_ >= s_.size()) return;
    if (++tokens_ > kMaxTokens)
      error(QStringLiteral("The expression is too long (more than %1 terms)").arg(kMaxTokens));
    const QChar c = s_.at(p_);
    auto rest = [&](int n) { return s_.mid(p_, n); };
    // Text may be delimited by ', " or [ ]. There are no escapes, so the text ends at the first
    // matching closer.
    if (c == u'\'' || c == u'"' || c == u'[') {
      const QChar close = c == u'[' ? QChar(u']') : c;
      const qsizetype end = s_.indexOf(close, p_ + 1);
      if (end < 0)
        throw XbaseError(QStringLiteral("Unterminated text starting at %1").arg(p_ + 1), int(p_));
      cur_.kind = Token::Text;
      cur_.text = s_.mid(p_ + 1, end - p_ - 1);
      p_ = end + 1;
      return;
    }
    // The text inside {} is trimmed, and empty braces make an empty date in parseAtom.
    if (c == u'{') {
      const qsizetype end = s_.indexOf(u'}', p_ + 1);
      if (end < 0)
        throw XbaseError(QStringLiteral("Unterminated date starting at %1").arg(p_ + 1), int(p_));
      cur_.kind = Token::Date;
      cur_.text = s_.mid(p_ + 1, end - p_ - 1).trimmed();
      p_ = end + 1;
      return;
    }
    // Dotted words are matched case-insensitively and stored in upper case. ".5" matches none of
    // them and falls through to the number branch.
    if (c == u'.') {
      static const char* const dotted[] = {".AND.", ".OR.", ".NOT.", ".T.",
                                           ".F.",   ".Y.",  ".N.",   ".NULL."};
      for (const char* d : dotted) {
        const int n = int(std::strlen(d));
        if (rest(n).compare(QLatin1String(d), Qt::CaseInsensitive) == 0) {
          cur_.kind = Token::Op;
          cur_.text = QString::fromLatin1(d).toUpper();
          p_ += n;
          return;
        }
      }
    }
    if (c.isDigit() || (c == u'.' && p_ + 1 < s_.size() && s_.at(p_ + 1).isDigit())) {
      qsizetype e = p_;
      while (e < s_.size() && (s_.at(e).isDigit() || s_.at(e) == u'.')) ++e;
      if (e < s_.size() && (s_.at(e) == u'e' || s_.at(e) == u'E') && e + 1 < s_.size() &&
          (s_.at(e + 1).isDigit() || ((s_.at(e + 1) == u'-' || s_.at(e + 1) == u'+') &&
                                      e + 2 < s_.size() && s_.at(e + 2).isDigit()))) {
        e += 2;
        while (e < s_.size() && s_.at(e).isDigit()) ++e;
      }
      bool ok;
      cur_.kind = Token::Number;
      cur_.text = s_.mid(p_, e - p_);
      cur_.number = cur_.text.toDouble(&ok);
      if (!ok) error(QStringLiteral("Bad number \"%1\"").arg(cur_.text));
      p_ = e;
      return;
    }
    if (c.isLetter() || c == u'_') {
      qsizetype e = p_;
      while (e < s_.size() && (s_.at(e).isLetterOrNumber() || s_.at(e) == u'_')) ++e;
      // Names may hold letters, digits and '_'. For "alias->field" only the field name is kept.
      // The words AND, OR and NOT become the same dotted operators.
      QString word = s_.mid(p_, e - p_);
      // alias->field: the alias is dropped.
      if (s_.mid(e, 2) == QLatin1String("->")) {
        e += 2;
        qsizetype f = e;
        while (f < s_.size() && (s_.at(f).isLetterOrNumber() || s_.at(f) == u'_')) ++f;
        word = s_.mid(e, f - e);
        e = f;
      }
      const QString upper = word.toUpper();
      if (upper == u"AND" || upper == u"OR" || upper == u"NOT") {
        cur_.kind = Token::Op;
        cur_.text = QLatin1Char('.') + upper + QLatin1Char('.');
      } else {
        cur_.kind = Token::Name;
        cur_.text = word;
      }
      p_ = e;
      return;
    }
    if (c == u'(') {
      cur_.kind = Token::LParen;
      cur_.text = c;
      ++p_;
      return;
    }
    if (c == u')') {
      cur_.kind = Token::RParen;
      cur_.text = c;
      ++p_;
      return;
    }
    if (c == u',') {
      cur_.kind = Token::Comma;
      cur_.text = c;
      ++p_;
      return;
    }
    // Two-character operators come before their one-character prefixes, so "<=" is not read as "<"
    // followed by "=". A lone "!" becomes .NOT. because "!=" has already been tried.
    static const char* const ops[] = {"==", "<>", "!=", "<=", ">=", "**", "=", "#", "<",
                                      ">",  "$",  "+",  "-",  "*",  "/",  "%", "^", "!"};
    for (const char* o : ops) {
      const int n = int(std::strlen(o));
      if (rest(n) == QLatin1String(o)) {
        cur_.kind = Token::Op;
        cur_.text = QString::fromLatin1(o);
        if (cur_.text == u"!") cur_.text = QStringLiteral(".NOT.");
        p_ += n;
        return;
      }
    }
    error(QStringLiteral("Unexpected character \"%1\"").arg(c));
  }

  // Precedence from loosest to tightest: OR, AND, NOT, one relation, + and -, *, / and %, unary
  // sign, power, atoms. The binary loops group to the left.
  std::unique_ptr<XbaseNode> parseOr() {
    const NestingGuard guard(*this);
    auto l = parseAnd();
    while (isOp(".OR.")) {
      const int at = cur_.pos;
      advance();
      auto r = parseAnd();
      // Both operands are checked once the right one is parsed, and an error points at the
      // operator.
      requireLogical(*l, "OR", at);
      requireLogical(*r, "OR", at);
      l = build<AndOrNode>(false, std::move(l), std::move(r));
    }
    return l;
  }
  std::unique_ptr<XbaseNode> parseAnd() {
    auto l = parseNot();
    while (isOp(".AND.")) {
      const int at = cur_.pos;
      advance();
      auto r = parseNot();
      requireLogical(*l, "AND", at);
      requireLogical(*r, "AND", at);
      l = build<AndOrNode>(true, std::move(l), std::move(r));
    }
    return l;
  }
  std::unique_ptr<XbaseNode> parseNot() {
    const NestingGuard guard(*this);
    if (isOp(".NOT.")) {
      const int at = cur_.pos;
      advance();
      auto a = parseNot();
      requireLogical(*a, "NOT", at);
      return build<NotNode>(std::move(a));
    }
    return parseRel();
  }
  void requireLogical(const XbaseNode& n, const char* op, int at) const {
    if (n.type != XValue::Logical && n.type != XValue::Any && n.type != XValue::Null)
      throw XbaseError(QStringLiteral("%1 needs logical operands, not %2")
                           .arg(QLatin1String(op), typeName(n.type)),
                       at);
  }
  // Only one relation is taken per level. In "a < b < c" the second "<" is left over, and an
  // enclosing parser reports it as unexpected.
  std::unique_ptr<XbaseNode> parseRel() {
    auto l = parseSum();
    static const struct {
      const char* op;
      Rel rel;
    } rels[] = {{"==", Rel::ExactEq}, {"=", Rel::Eq},      {"<>", Rel::Ne}, {"#", Rel::Ne},
                {"!=", Rel::Ne},      {"<=", Rel::Le},     {">=", Rel::Ge}, {"<", Rel::Lt},
                {">", Rel::Gt},       {"$", Rel::Contains}};
    for (const auto& r : rels) {
      if (!isOp(r.op)) continue;
      const QString opText = cur_.text;
      const int at = cur_.pos;
      advance();
      auto rhs = parseSum();
      const XValue::Type a = l->type, b = rhs->type;
      const bool anyNull =
          a == XValue::Any || b == XValue::Any || a == XValue::Null || b == XValue::Null;
      // Equal types, date with date-time, and either kind of date with a number may be compared. $
      // needs texts on both sides, and Any or Null passes every check.
      bool ok = anyNull || (a == b) || (isDateLike(a) && isDateLike(b)) ||
                (isDateLike(a) && isNumeric(b)) || (isNumeric(a) && isDateLike(b));
      if (r.rel == Rel::Contains) ok = anyNull || (isTextual(a) && isTextual(b));
      if (!ok)
        throw XbaseError(QStringLiteral("\"%1\" cannot compare %2 with %3")
                             .arg(opText, typeName(a), typeName(b)),
                         at);
      return build<RelNode>(r.rel, std::move(l), std::move(rhs));
    }
    return l;
  }
  // Result types: text with text is text, number with number is number, date + n and n + date keep
  // the date type, and date - date is a number. Number - date, text + number and similar pairs are
  // errors.
  std::unique_ptr<XbaseNode> parseSum() {
    auto l = parseProd();
    while (isOp("+") || isOp("-")) {
      const char op = char(cur_.text.at(0).unicode());
      const int at = cur_.pos;
      advance();
      auto r = parseProd();
      const XValue::Type a = l->type, b = r->type;
      XValue::Type t = XValue::Number;
      if (a == XValue::Text && b == XValue::Text)
        t = XValue::Text;
      else if (isNumeric(a) && isNumeric(b))
        t = XValue::Number;
      else if (isDateLike(a) && isNumeric(b))
        t = a;
      else if (op == '+' && isNumeric(a) && isDateLike(b))
        t = b;
      else if (op == '-' && isDateLike(a) && isDateLike(b))
        t = XValue::Number;
      else if (a == XValue::Any || b == XValue::Any)
        t = a == XValue::Any ? b : a;
      else
        throw XbaseError(QStringLiteral("\"%1\" cannot combine %2 and %3")
                             .arg(QChar(op))
                             .arg(typeName(a), typeName(b)),
                         at);
      // When both operands are Any, the result is assumed to be a number.
      if (t == XValue::Any) t = XValue::Number;
      l = build<ArithNode>(op, std::move(l), std::move(r), t);
    }
    return l;
  }
  std::unique_ptr<XbaseNode> parseProd() {
    auto l = parseUnary();
    while (isOp("*") || isOp("/") || isOp("%")) {
      const char op = char(cur_.text.at(0).unicode());
      advance();
      auto r = parseUnary();
      requireNumber(*l, op);
      requireNumber(*r, op);
      l = build<ArithNode>(op, std::move(l), std::move(r), XValue::Number);
    }
    return l;
  }
  void requireNumber(const XbaseNode& n, char op) const {
    if (n.type != XValue::Number && n.type != XValue::Any && n.type != XValue::Null)
      error(QStringLiteral("\"%1\" needs numbers, not %2").arg(QChar(op)).arg(typeName(n.type)));
  }
  // Unary minus binds looser than power, so -2^2 is -(2^2) = -4. Unary plus is dropped.
  std::unique_ptr<XbaseNode> parseUnary() {
    const NestingGuard guard(*this);
    if (isOp("-")) {
      advance();
      auto a = parseUnary();
      requireNumber(*a, '-');
      return build<NegNode>(std::move(a));
    }
    if (isOp("+")) {
      advance();
      return parseUnary();
    }
    return parsePower();
  }
  // The exponent is parsed by parseUnary, so power groups to the right and takes a sign: 2^3^2 is
  // 2^9 = 512, and 2^-1 is allowed.
  std::unique_ptr<XbaseNode> parsePower() {
    auto l = parseAtom();
    if (isOp("^") || isOp("**")) {
      advance();
      auto r = parseUnary();
      requireNumber(*l, '^');
      requireNumber(*r, '^');
      l = build<ArithNode>('^', std::move(l), std::move(r), XValue::Number);
    }
    return l;
  }

  std::unique_ptr<XbaseNode> parseAtom() {
    const Token t = cur_;
    switch (t.kind) {
      case Token::Number: {
        advance();
        XValue v;
        v.setNumber(t.number);
        return std::make_unique<ConstNode>(v);
      }
      case Token::Text: {
        advance();
        XValue v;
        v.type = XValue::Text;
        return std::make_unique<ConstNode>(v, t.text);
      }
      case Token::Date: {
        advance();
        XValue v;
        QString d = t.text;
        if (d.isEmpty()) {
          v.setDate(std::numeric_limits<double>::quiet_NaN());
          return std::make_unique<ConstNode>(v);
        }
        QDate date;
        // A date starting with '^' is read as year-month-day and only its text up to the first
        // blank counts, so a time in it is ignored. Other dates use the context's date format.
        if (d.startsWith(u'^'))
          date = parseByFormat(d.mid(1).section(u' ', 0, 0), QStringLiteral("YYYY-MM-DD"));
        else
          date = parseByFormat(d, ctx_.dateFormat);
        if (!date.isValid()) throw XbaseError(QStringLiteral("Bad date {%1}").arg(d), t.pos);
        setDateFromQDate(v, date);
        return std::make_unique<ConstNode>(v);
      }
      case Token::Op: {
        XValue v;
        if (t.text == u".T." || t.text == u".Y.")
          v.setLogical(true);
        else if (t.text == u".F." || t.text == u".N.")
          v.setLogical(false);
        else if (t.text == u".NULL.")
          v.setNull();
        else
          error(QStringLiteral("Unexpected \"%1\"").arg(t.text));
        advance();
        auto n = std::make_unique<ConstNode>(v);
        // .NULL. is typed Any so that it passes every compile-time type check.
        if (v.type == XValue::Null) n->type = XValue::Any;
        return n;
      }
      case Token::LParen: {
        advance();
        auto n = parseOr();
        if (cur_.kind != Token::RParen) error(QStringLiteral("\")\" expected"));
        advance();
        return n;
      }
      case Token::Name: {
        advance();
        // A name followed by "(" is a function call. Otherwise it must be a field of the table,
        // and with no table every name is an unknown field.
        if (cur_.kind == Token::LParen) return parseCall(t);
        const int index = table_ ? table_->fieldIndex(t.text) : -1;
        if (index < 0) throw XbaseError(QStringLiteral("Unknown field \"%1\"").arg(t.text), t.pos);
        const DbfField& f = table_->fields()[std::size_t(index)];
        if (std::find(fields_.begin(), fields_.end(), f.name.toUpper()) == fields_.end())
          fields_.push_back(f.name.toUpper());
        return std::make_unique<FieldNode>(index, f);
      }
      case Token::End:
        error(QStringLiteral("The expression ends too early"));
      default:
        error(QStringLiteral("Unexpected \"%1\"").arg(t.text));
    }
  }

  // Arguments are full expressions separated by commas. The count is checked against the
  // definition, then the types against the signature letters, and the result type is taken from
  // the letter after the colon.
  std::unique_ptr<XbaseNode> parseCall(const Token& name) {
    advance();  // (
    std::vector<std::unique_ptr<XbaseNode>> args;
    if (cur_.kind != Token::RParen) {
      for (;;) {
        args.push_back(parseOr());
        if (cur_.kind == Token::Comma) {
          advance();
          continue;
        }
        break;
      }
    }
    if (cur_.kind != Token::RParen)
      error(QStringLiteral("\")\" expected after the arguments of %1").arg(name.text));
    advance();
    const auto& reg = registry();
    const auto it = reg.constFind(name.text.toUpper());
    if (it == reg.constEnd())
      throw XbaseError(QStringLiteral("Unknown function %1()").arg(name.text), name.pos);
    const FunctionDef& def = *it;
    const int argc = int(args.size());
    if (argc < def.minArgs || argc > def.maxArgs)
      throw XbaseError(QStringLiteral("%1() takes %2 argument(s), not %3")
                           .arg(def.name)
                           .arg(def.minArgs == def.maxArgs
                                    ? QString::number(def.minArgs)
                                    : QStringLiteral("%1 to %2").arg(def.minArgs).arg(def.maxArgs))
                           .arg(argc),
                       name.pos);
    XValue::Type result = XValue::Any;
    std::vector<XValue::Type> types;
    for (const auto& a : args) types.push_back(a->type);
    if (def.signature) {
      const QByteArray sig(def.signature);
      const int colon = int(sig.indexOf(':'));
      for (int i = 0; i < argc; ++i) {
        // Each argument uses the letter at its own position, and extra arguments use the last
        // letter before the colon. For SUBSTR ("SNN:S") argument 2 checks against 'N'. A signature
        // starting with ':' treats every argument as 'A'.
        const char letter = colon == 0 ? 'A' : sig[std::min(i, colon - 1)];
        if (!fitsLetter(letter, types[std::size_t(i)]))
          throw XbaseError(QStringLiteral("Argument %1 of %2() has the wrong type (%3)")
                               .arg(i + 1)
                               .arg(def.name, typeName(types[std::size_t(i)])),
                           name.pos);
      }
      switch (sig[colon + 1]) {
        case 'S':
          result = XValue::Text;
          break;
        case 'N':
          result = XValue::Number;
          break;
        case 'D':
          result = XValue::Date;
          break;
        case 'T':
          result = XValue::DateTime;
          break;
        case 'L':
          result = XValue::Logical;
          break;
        case 'X':
          // 'X' takes the type of IIF's second argument, or of the first argument for the other
          // functions.
          result = types.size() > 1 && def.name == u"IIF" ? types[1] : types.front();
          break;
        default:
          result = XValue::Any;
      }
    } else if (def.check) {
      QString err;
      if (!def.check(types.data(), argc, result, err)) throw XbaseError(err, name.pos);
    }
    bool constantArgs = true;
    for (const auto& a : args) constantArgs = constantArgs && isConstant(*a);
    static const QStringList volatileFunctions = {"DATE", "TODAY", "TIME", "RECNO", "DELETED"};
    // Only built-ins with constant arguments are folded. Every zero-argument built-in is in the
    // volatile list, so DATE(), RECNO() and the like are evaluated per record.
    const bool fold = constantArgs && def.signature && !volatileFunctions.contains(def.name);
    auto node = build<CallNode>(def, std::move(args), ctx_);
    node->type = result;
    if (fold) {
      // Computed once here, so that STOD('20200115') and the like cost nothing per record.
      XValue v;
      // Folding evaluates the call with an empty row, which is why functions that read the row are
      // never folded.
      node->eval(XbaseRow{}, v);
      const XValue::Type declared = node->type;
      auto folded = std::make_unique<ConstNode>(
          v, v.type == XValue::Text ? QString::fromUtf16(v.s, v.len) : QString());
      // A null result keeps the function's declared type so that the checks of enclosing operators
      // still see it.
      folded->type = v.type == XValue::Null ? declared : v.type;
      return folded;
    }
    return node;
  }

  QString s_;
  qsizetype p_ = 0;
  Token cur_;
  const DbfTable* table_;
  const XbaseContext& ctx_;
  std::vector<QString>& fields_;
  int nesting_ = 0;
  int tokens_ = 0;
};

}  // namespace

// The name is upper-cased and replaces any built-in of the same name. Without a signature, a call
// to it is type-checked by check, or not at all when check is null, and is never folded. It is not
// null-aware, so a null argument gives null without calling eval.
void registerXbaseFunction(const XbaseFunction& function) {
  FunctionDef d;
  d.name = QString::fromLatin1(function.name).toUpper();
  d.minArgs = function.minArgs;
  d.maxArgs = function.maxArgs;
  d.check = function.check;
  d.eval = function.eval;
  registry().insert(d.name, d);
}

XbaseExpression::XbaseExpression(const QString& text, const DbfTable* table,
                                 const XbaseContext& context)
    : text_(text) {
  // Throws XbaseError with a position for any error in the text, and fills fieldNames_ while
  // parsing.
  Parser parser(text, table, context, fieldNames_);
  root_ = parser.parse();
}

XbaseExpression::~XbaseExpression() = default;

XValue::Type XbaseExpression::resultType() const { return root_->type; }

// result_ is overwritten by every evaluate or isTrue call, so the returned reference shows only
// the latest row.
const XValue& XbaseExpression::evaluate(const XbaseRow& row) const {
  root_->eval(row, result_);
  return result_;
}

bool XbaseExpression::isTrue(const XbaseRow& row) const {
  root_->eval(row, result_);
  // Null and non-logical results count as false.
  return result_.type == XValue::Logical && result_.b;
}

}  // namespace vx
