/*
 * Compiles a filter text once into a tree of CStyleNode objects and evaluates that tree on demand.
 * The anonymous Parser is a recursive-descent parser with one method per precedence level, from
 * parseOr down to parseAtom. Every node is built through make, which records the node's source
 * offset and enforces the height and node-count limits. TCStyleParser compiles with the operator
 * set and name resolver in force at each AddExpression call and evaluates only the last tree,
 * passing the reader callback down so variable values are fetched at evaluation time. Failures at
 * either stage throw CStyleError with a 0-based offset.
 */
#include "platform/CStyleParser.h"

#include <algorithm>
#include <cmath>

namespace vx {

// The message goes to std::runtime_error as UTF-8 through toStdString; position is the 0-based
// offset into the expression text, or 0 where no text position applies.
CStyleError::CStyleError(const QString& message, int position)
    : std::runtime_error(message.toStdString()), position_(position) {}

class CStyleNode {
 public:
  virtual ~CStyleNode() = default;
  // Each node evaluates its children first and combines their values; the reader turns a resolved
  // variable index into its current value and may be empty when the expression uses no names.
  virtual CValue eval(const std::function<CValue(int)>& reader) const = 0;
  // 0-based offset in the source text where this node's operator or atom starts, set by
  // Parser::make and reported by evaluation errors.
  int position = 0;
  int height = 1;  // levels below and including this node: how deep evaluating recurses
};

namespace {

using NodePtr = std::unique_ptr<CStyleNode>;

CValue number(double v) {
  CValue r;
  r.number = v;
  return r;
}

// Texts are true when non-empty and numbers when non-zero; NaN compares unequal to 0, so it counts
// as true.
bool truth(const CValue& v) { return v.isText ? !v.text.isEmpty() : v.number != 0; }

// A text converts only if its whole trimmed form parses, so " 12 " gives 12 while "12a" throws
// with the node's position.
double asNumber(const CValue& v, int position) {
  if (!v.isText) return v.number;
  bool ok = false;
  const double d = v.text.trimmed().toDouble(&ok);
  if (!ok) throw CStyleError(QStringLiteral("Not a number: \"%1\"").arg(v.text), position);
  return d;
}

class ConstNode final : public CStyleNode {
 public:
  explicit ConstNode(CValue v) : v_(std::move(v)) {}
  CValue eval(const std::function<CValue(int)>&) const override { return v_; }

 private:
  CValue v_;
};

class VarNode final : public CStyleNode {
 public:
  explicit VarNode(int index) : index_(index) {}
  CValue eval(const std::function<CValue(int)>& reader) const override {
    // The name was resolved at compile time, but without a reader there is nowhere to fetch its
    // value.
    if (!reader) throw CStyleError(QStringLiteral("No values to read"), position);
    return reader(index_);
  }

 private:
  int index_;
};

class NotNode final : public CStyleNode {
 public:
  // A unary node sits one level above its operand, so evaluating it recurses one level deeper.
  explicit NotNode(NodePtr a) : a_(std::move(a)) { height = a_->height + 1; }
  CValue eval(const std::function<CValue(int)>& reader) const override {
    // Always a number, whatever the operand's type: 1 when the operand is false and 0 when it is
    // true.
    return number(truth(a_->eval(reader)) ? 0 : 1);
  }

 private:
  NodePtr a_;
};

class NegNode final : public CStyleNode {
 public:
  explicit NegNode(NodePtr a) : a_(std::move(a)) { height = a_->height + 1; }
  CValue eval(const std::function<CValue(int)>& reader) const override {
    return number(-asNumber(a_->eval(reader), position));
  }

 private:
  NodePtr a_;
};

enum class Op { Or, And, Eq, Ne, Lt, Gt, Le, Ge, Add, Sub, Mul, Div };

class BinaryNode final : public CStyleNode {
 public:
  BinaryNode(Op op, NodePtr a, NodePtr b) : op_(op), a_(std::move(a)), b_(std::move(b)) {
    // The height is the taller child's plus one; in the left-leaning chain (1+1)+1 the inner node
    // has height 2 and the top node has height 3.
    height = std::max(a_->height, b_->height) + 1;
  }
  CValue eval(const std::function<CValue(int)>& reader) const override {
    // Logic short-circuits, so a failing right side is not read when the left decides.
    if (op_ == Op::Or) return number(truth(a_->eval(reader)) || truth(b_->eval(reader)));
    if (op_ == Op::And) return number(truth(a_->eval(reader)) && truth(b_->eval(reader)));
    const CValue x = a_->eval(reader);
    const CValue y = b_->eval(reader);
    if (op_ >= Op::Eq && op_ <= Op::Ge) {
      int c = 0;
      // Two texts compare with QString::compare, which is case-sensitive; every other pairing
      // converts both sides with asNumber, so "10" = 10 is true and "abc" = 1 throws.
      if (x.isText && y.isText) {
        c = x.text.compare(y.text);
      } else {
        const double l = asNumber(x, position), r = asNumber(y, position);
        c = l < r ? -1 : (l > r ? 1 : 0);
        // With NaN on either side, c would read as equal because both orderings test false, so
        // every comparison answers false here except not-equal, which answers true.
        if (std::isnan(l) || std::isnan(r)) return number(op_ == Op::Ne);
      }
      switch (op_) {
        case Op::Eq:
          return number(c == 0);
        case Op::Ne:
          return number(c != 0);
        case Op::Lt:
          return number(c < 0);
        case Op::Gt:
          return number(c > 0);
        case Op::Le:
          return number(c <= 0);
        default:
          return number(c >= 0);
      }
    }
    // Only + has a text form, and only for two texts: "1" + "2" gives "12", while "1" + 2 gives 3.
    if (op_ == Op::Add && x.isText && y.isText) {
      CValue r;
      r.isText = true;
      r.text = x.text + y.text;
      return r;
    }
    const double l = asNumber(x, position), r = asNumber(y, position);
    switch (op_) {
      case Op::Add:
        return number(l + r);
      case Op::Sub:
        return number(l - r);
      case Op::Mul:
        return number(l * r);
      default:
        return number(l / r);  // IEEE: x/0 is infinite or NaN
    }
  }

 private:
  Op op_;
  NodePtr a_, b_;
};

// Filter texts come from files: the parser and the evaluation recurse, and a crafted text
// must end in an error, not in an exhausted stack.
constexpr int kMaxNesting = 300;  // recursive parser calls: about 100 levels of parentheses
// Bounds how deep eval recurses, one call per level; a chain of 5000 additions reaches height 5001
// and is rejected.
constexpr int kMaxHeight = 5000;  // levels of the compiled tree
// Total nodes one parse may create; make checks this count.
constexpr int kMaxNodes = 100000;

// Holds references to the text and the resolver, so it lives only inside the AddExpression call
// that owns them; pos_ is the one cursor every parse method advances.
class Parser {
 public:
  Parser(const QString& text, bool cStyle, const std::function<int(const QString&)>& resolver)
      : s_(text), cStyle_(cStyle), resolver_(resolver) {}

  // The whole text must be consumed: "a = 1 b" parses "a = 1" and then fails with "Unexpected
  // text" at b.
  NodePtr parse() {
    NodePtr n = parseOr();
    skipBlanks();
    if (pos_ < s_.size()) fail(QStringLiteral("Unexpected text"));
    return n;
  }

 private:
  // The message counts positions from 1, while the exception keeps the 0-based pos_.
  [[noreturn]] void fail(const QString& what) const {
    // A long text is quoted by its beginning only.
    const QString quoted = s_.size() > 200 ? s_.left(200) + QStringLiteral("...") : s_;
    throw CStyleError(
        QStringLiteral("%1 at position %2 in \"%3\"").arg(what).arg(pos_ + 1).arg(quoted),
        int(pos_));
  }
  void skipBlanks() {
    while (pos_ < s_.size() && s_[pos_].isSpace()) ++pos_;
  }
  bool isWordChar(QChar c) const { return c.isLetterOrNumber() || c == u'_'; }
  // A keyword only as a whole word.
  bool word(const char* w) {
    // The match ignores case, and the next character must not be a letter, digit or underscore, so
    // "OR" matches in "a OR b" but "order" is never split into "or" and "der".
    skipBlanks();
    const QString k = QString::fromLatin1(w);
    if (s_.mid(pos_, k.size()).compare(k, Qt::CaseInsensitive) != 0) return false;
    const qsizetype end = pos_ + k.size();
    if (end < s_.size() && isWordChar(s_[end])) return false;
    pos_ = end;
    return true;
  }
  // Symbols match exactly after blanks, so callers test longer symbols first; otherwise "<" would
  // take the first character of "<=".
  bool symbol(const char* sym) {
    skipBlanks();
    const QString k = QString::fromLatin1(sym);
    if (!s_.mid(pos_).startsWith(k)) return false;
    pos_ += k.size();
    return true;
  }
  // The node counter only grows during one parse, so kMaxNodes limits the size of the whole tree,
  // not of one branch.
  NodePtr make(NodePtr n, qsizetype at) {
    n->position = int(at);
    if (n->height > kMaxHeight)
      fail(QStringLiteral("The expression is too long (more than %1 levels)").arg(kMaxHeight));
    if (++nodes_ > kMaxNodes)
      fail(QStringLiteral("The expression is too long (more than %1 terms)").arg(kMaxNodes));
    return n;
  }
  // Counts recursion depth: the constructor throws once the depth exceeds kMaxNesting, and the
  // destructor takes the count back on both return and throw.
  struct NestingGuard {
    explicit NestingGuard(Parser& p) : parser(p) {
      if (++parser.nesting_ > kMaxNesting)
        parser.fail(QStringLiteral("The expression is nested too deeply"));
    }
    ~NestingGuard() { --parser.nesting_; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
    Parser& parser;
  };

  NodePtr parseOr() {
    // One pair of parentheses passes through parseOr, parseNot and parseUnary, each holding a
    // guard, so it costs three of the 300 levels.
    const NestingGuard guard(*this);
    NodePtr n = parseAnd();
    for (;;) {
      const qsizetype at = pos_;
      // The loop builds left-associative chains, so "a or b or c" becomes (a or b) or c.
      if (cStyle_ ? symbol("||") : word("or"))
        n = make(std::make_unique<BinaryNode>(Op::Or, std::move(n), parseAnd()), at);
      else
        return n;
    }
  }
  NodePtr parseAnd() {
    NodePtr n = parseNot();
    for (;;) {
      const qsizetype at = pos_;
      if (cStyle_ ? symbol("&&") : word("and"))
        n = make(std::make_unique<BinaryNode>(Op::And, std::move(n), parseNot()), at);
      else
        return n;
    }
  }
  NodePtr parseNot() {
    const NestingGuard guard(*this);
    const qsizetype at = pos_;
    skipBlanks();
    // A "!" followed by "=" is not taken as negation here; it is left to the later parsers to
    // report.
    if (cStyle_ ? (s_.mid(pos_).startsWith(u'!') && !s_.mid(pos_).startsWith(u"!=") && symbol("!"))
                : word("not"))
      return make(std::make_unique<NotNode>(parseNot()), at);
    return parseRel();
  }
  // Only one comparison is taken per level: "a < b < c" parses "a < b" and leaves "< c", which
  // parse() rejects.
  NodePtr parseRel() {
    NodePtr n = parseSum();
    const qsizetype at = pos_;
    Op op;
    // An operator from the set not in use fails outright, so "a == 1" in the keyword set reports
    // "Unknown operator" rather than misreading the second "=".
    if (symbol("<>")) {
      if (cStyle_) fail(QStringLiteral("Unknown operator"));
      op = Op::Ne;
    } else if (symbol("<=")) {
      op = Op::Le;
    } else if (symbol(">=")) {
      op = Op::Ge;
    } else if (symbol("==")) {
      if (!cStyle_) fail(QStringLiteral("Unknown operator"));
      op = Op::Eq;
    } else if (symbol("!=")) {
      if (!cStyle_) fail(QStringLiteral("Unknown operator"));
      op = Op::Ne;
    } else if (symbol("=")) {
      if (cStyle_) fail(QStringLiteral("Unknown operator"));
      op = Op::Eq;
    } else if (symbol("<")) {
      op = Op::Lt;
    } else if (symbol(">")) {
      op = Op::Gt;
    } else {
      return n;
    }
    return make(std::make_unique<BinaryNode>(op, std::move(n), parseSum()), at);
  }
  NodePtr parseSum() {
    NodePtr n = parseProd();
    for (;;) {
      const qsizetype at = pos_;
      if (symbol("+"))
        n = make(std::make_unique<BinaryNode>(Op::Add, std::move(n), parseProd()), at);
      else if (symbol("-"))
        n = make(std::make_unique<BinaryNode>(Op::Sub, std::move(n), parseProd()), at);
      else
        return n;
    }
  }
  NodePtr parseProd() {
    NodePtr n = parseUnary();
    for (;;) {
      const qsizetype at = pos_;
      if (symbol("*"))
        n = make(std::make_unique<BinaryNode>(Op::Mul, std::move(n), parseUnary()), at);
      else if (symbol("/"))
        n = make(std::make_unique<BinaryNode>(Op::Div, std::move(n), parseUnary()), at);
      else
        return n;
    }
  }
  NodePtr parseUnary() {
    const NestingGuard guard(*this);
    const qsizetype at = pos_;
    // In operand position "-" is negation, so "1 - -2" subtracts NegNode(2) and gives 3.
    if (symbol("-")) return make(std::make_unique<NegNode>(parseUnary()), at);
    if (symbol("+")) return parseUnary();
    return parseAtom();
  }
  NodePtr parseAtom() {
    skipBlanks();
    const qsizetype at = pos_;
    if (pos_ >= s_.size()) fail(QStringLiteral("Missing operand"));
    const QChar c = s_[pos_];
    // Parentheses create no node; they restart parsing at parseOr and leave pos_ just after ")".
    if (c == u'(') {
      ++pos_;
      NodePtr n = parseOr();
      if (!symbol(")")) fail(QStringLiteral("Missing \")\""));
      return n;
    }
    if (c == u'"' || c == u'\'') {
      // A doubled quote stands for itself.
      ++pos_;
      CValue v;
      v.isText = true;
      for (;;) {
        if (pos_ >= s_.size()) fail(QStringLiteral("Unterminated text"));
        if (s_[pos_] == c) {
          if (pos_ + 1 < s_.size() && s_[pos_ + 1] == c) {
            v.text += c;
            pos_ += 2;
            continue;
          }
          ++pos_;
          break;
        }
        v.text += s_[pos_++];
      }
      return make(std::make_unique<ConstNode>(std::move(v)), at);
    }
    if (c.isDigit() || c == u'.') {
      qsizetype end = pos_;
      while (end < s_.size() && (s_[end].isDigit() || s_[end] == u'.')) ++end;
      if (end < s_.size() && (s_[end] == u'e' || s_[end] == u'E')) {
        qsizetype e = end + 1;
        if (e < s_.size() && (s_[e] == u'+' || s_[e] == u'-')) ++e;
        if (e < s_.size() && s_[e].isDigit()) {
          while (e < s_.size() && s_[e].isDigit()) ++e;
          end = e;
        }
      }
      bool ok = false;
      const double d = s_.mid(pos_, end - pos_).toDouble(&ok);
      if (!ok) fail(QStringLiteral("Bad number"));
      pos_ = end;
      return make(std::make_unique<ConstNode>(number(d)), at);
    }
    if (isWordChar(c)) {
      qsizetype end = pos_;
      while (end < s_.size() && isWordChar(s_[end])) ++end;
      const QString name = s_.mid(pos_, end - pos_);
      // With no resolver, or when it answers -1, every name is an error; the index it returns is
      // what the reader later receives.
      const int index = resolver_ ? resolver_(name) : -1;
      if (index < 0) fail(QStringLiteral("Unknown name \"%1\"").arg(name));
      pos_ = end;
      return make(std::make_unique<VarNode>(index), at);
    }
    fail(QStringLiteral("Unexpected character"));
  }

  const QString& s_;
  qsizetype pos_ = 0;
  bool cStyle_;
  const std::function<int(const QString&)>& resolver_;
  int nesting_ = 0;
  int nodes_ = 0;
};

}  // namespace

TCStyleParser::TCStyleParser() = default;
TCStyleParser::~TCStyleParser() = default;

void TCStyleParser::setVariableResolver(std::function<int(const QString&)> resolver) {
  resolver_ = std::move(resolver);
}
void TCStyleParser::setVariableReader(std::function<CValue(int)> reader) {
  reader_ = std::move(reader);
}

void TCStyleParser::AddExpression(const QString& text) {
  // A parse error throws before push_back, leaving the list unchanged; later setter calls do not
  // alter trees already compiled.
  expressions_.push_back(Parser(text, cStyle_, resolver_).parse());
}

void TCStyleParser::ClearExpressions() { expressions_.clear(); }

CValue TCStyleParser::Evaluate() const {
  if (expressions_.empty()) throw CStyleError(QStringLiteral("No expression"), 0);
  // The reader is taken at this call, so a reader set after AddExpression is the one used.
  return expressions_.back()->eval(reader_);
}

bool TCStyleParser::AsBoolean() const { return truth(Evaluate()); }

double TCStyleParser::AsFloat() const { return asNumber(Evaluate(), 0); }

// A fresh parser uses the default keyword operator set and has no resolver, so any bare name
// throws CStyleError.
bool EvaluateCStyleCondition(const QString& text) {
  TCStyleParser p;
  p.AddExpression(text);
  return p.AsBoolean();
}

}  // namespace vx
