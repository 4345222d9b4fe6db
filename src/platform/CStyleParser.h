#pragma once
// A small expression parser for filter texts over Stata data: numbers, quoted texts, variables,
// arithmetic, comparisons and logic. With the C-style operator set off (the default) the
// operators are "=", "<>", "and", "or", "not"; with it on, "==", "!=", "&&", "||" and "!".
// Keywords are case-insensitive. A text is compiled once into a tree and may then be evaluated
// many times; variables are read through a callback, so values never become expression text.
//
//   or   := and { "or" and }
//   and  := not { "and" not }
//   not  := "not" not | rel
//   rel  := sum [ ("=" | "<>" | "<" | ">" | "<=" | ">=") sum ]
//   sum  := prod { ("+" | "-") prod }
//   prod := unary { ("*" | "/") unary }
//   unary:= "-" unary | "+" unary | atom
//   atom := number | "text" | 'text' | name | "(" or ")"
//
// Comparisons and logic give 1 or 0. Texts compare with texts, numbers with numbers; a text
// compared with a number is read as a number when it is one, otherwise the parse fails.
#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace vx {

class CStyleError : public std::runtime_error {
 public:
  CStyleError(const QString& message, int position);
  int position() const { return position_; }

 private:
  int position_;
};

struct CValue {
  bool isText = false;
  double number = 0;
  QString text;
};

class CStyleNode;

class TCStyleParser {
 public:
  TCStyleParser();
  ~TCStyleParser();
  TCStyleParser(const TCStyleParser&) = delete;
  TCStyleParser& operator=(const TCStyleParser&) = delete;

  // "==", "!=", "&&", "||", "!" instead of "=", "<>", "and", "or", "not".
  void setCStyleOperators(bool on) { cStyle_ = on; }
  // Names the expressions may use; a name returns its index for `valueOf`, -1 when unknown.
  // Without a resolver every bare name is an error.
  void setVariableResolver(std::function<int(const QString& name)> resolver);
  void setVariableReader(std::function<CValue(int index)> reader);

  // Compiles a text and makes it the current expression (throws CStyleError).
  void AddExpression(const QString& text);
  void ClearExpressions();
  int expressionCount() const { return static_cast<int>(expressions_.size()); }

  // The current (last added) expression; throws when there is none.
  CValue Evaluate() const;
  bool AsBoolean() const;
  double AsFloat() const;

 private:
  bool cStyle_ = false;
  std::function<int(const QString&)> resolver_;
  std::function<CValue(int)> reader_;
  std::vector<std::unique_ptr<CStyleNode>> expressions_;
};

// One-off evaluation of a text without variables, read as a condition.
bool EvaluateCStyleCondition(const QString& text);

}  // namespace vx
