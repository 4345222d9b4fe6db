#pragma once
// xBase expressions for filters and index keys, compiled once into a tree and evaluated per
// record without allocating (string results live in buffers owned by the tree's nodes).
//
// Grammar (keywords and names case-insensitive):
//   or      := and { (".OR." | "OR") and }
//   and     := not { (".AND." | "AND") not }
//   not     := (".NOT." | "NOT" | "!") not | rel
//   rel     := sum [ ("=" | "==" | "<>" | "#" | "!=" | "<" | ">" | "<=" | ">=" | "$") sum ]
//   sum     := prod { ("+" | "-") prod }
//   prod    := unary { ("*" | "/" | "%") unary }
//   unary   := ("-" | "+") unary | power
//   power   := atom [ ("^" | "**") unary ]
//   atom    := number | 'text' | "text" | [text] | .T. | .F. | .NULL. | {^yyyy-mm-dd}
//            | name "(" [args] ")" | name | alias "->" name | "(" or ")"
// Text "=" compares the left text over the length of the right one (xBase partial match;
// trailing blanks of the right side count); "==" compares whole texts. "a $ b" is true when
// a occurs in b. "+" joins texts and adds days to dates; "-" between texts joins them with
// the left side's trailing blanks moved to the end. A null operand makes comparisons and
// arithmetic null, and null counts as false where a condition is tested.
//
// Functions: see XbaseExpr.cpp (registerXbaseFunction adds more).
#include <QString>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace vx {

class DbfTable;

class XbaseError : public std::runtime_error {
 public:
  XbaseError(const QString& message, int position);
  int position() const { return position_; }  // 0-based character position in the text

 private:
  int position_;
};

// Settings that expressions read.
struct XbaseContext {
  // The engine's date format for CTOD/DTOC ("MM/DD/YYYY", "DD.MM.YYYY", "YYYY-MM-DD" ...).
  QString dateFormat = QStringLiteral("MM/DD/YYYY");
};

struct XValue {
  enum Type : std::uint8_t { Null, Logical, Number, Text, Date, DateTime, Any };
  Type type = Null;
  bool b = false;
  double n = 0;  // numbers; dates and date-times as day numbers
  const char16_t* s = u"";
  int len = 0;

  void setNull() { type = Null; }
  void setNumber(double v) {
    type = Number;
    n = v;
  }
  void setLogical(bool v) {
    type = Logical;
    b = v;
  }
  void setText(const char16_t* p, int l) {
    type = Text;
    s = p;
    len = l;
  }
  void setText(const std::u16string& t) { setText(t.data(), static_cast<int>(t.size())); }
  void setDate(double day) {
    type = Date;
    n = day;
  }
  void setDateTime(double day) {
    type = DateTime;
    n = day;
  }
};

// The record an expression is evaluated on.
struct XbaseRow {
  const DbfTable* table = nullptr;
  const uchar* record = nullptr;
  std::uint32_t recno = 0;
};

class XbaseNode;

class XbaseExpression {
 public:
  // Compiles against the fields of `table` (may be null: no field names are known).
  XbaseExpression(const QString& text, const DbfTable* table, const XbaseContext& context);
  ~XbaseExpression();
  XbaseExpression(const XbaseExpression&) = delete;
  XbaseExpression& operator=(const XbaseExpression&) = delete;

  const QString& text() const { return text_; }
  XValue::Type resultType() const;
  // Names of the fields the expression reads, upper case.
  const std::vector<QString>& fieldNames() const { return fieldNames_; }

  const XValue& evaluate(const XbaseRow& row) const;
  // A condition: true only for a logical true (null and other types count as false).
  bool isTrue(const XbaseRow& row) const;

 private:
  QString text_;
  std::unique_ptr<XbaseNode> root_;
  std::vector<QString> fieldNames_;
  mutable XValue result_;
};

// Extension point for more functions. The argument values are evaluated before `eval`;
// `buffer` is scratch space that lives with the call's node (use it for text results).
struct XbaseCall {
  const XValue* args;
  int argc;
  const XbaseRow* row;
  const XbaseContext* context;
  std::u16string* buffer;
};
struct XbaseFunction {
  const char* name;
  int minArgs;
  int maxArgs;
  // Result type from the argument types (Any: decided per call). Throws XbaseError-free:
  // returns false with `error` set when the arguments do not fit.
  bool (*check)(const XValue::Type* args, int argc, XValue::Type& result, QString& error);
  void (*eval)(const XbaseCall& call, XValue& out);
};
void registerXbaseFunction(const XbaseFunction& function);

}  // namespace vx
