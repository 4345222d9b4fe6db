#pragma once
// The formula language of "Compute Number": arithmetic, scalar functions, statistics over the
// variables of a case (MEAN(A..C E)) or over all cases (VMEAN(X)), the neighbouring cases (LAG,
// NEXT), dates (YRMODA) and MISSING(X). A formula is read once into a tree, with its variables
// resolved to fields, and evaluated for each case of the data module; an error keeps the
// position (1-based, in the text as typed) of the character where reading stopped.
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace vx {

struct ComputeVariableReading;

// The error texts, as the user sees them.
inline const QString kUnmatchedParenthesis = QStringLiteral("Unmatched '')'");
inline const QString kUnrecognizedType = QStringLiteral("Unrecognized type error");
inline const QString kClosingExpected = QStringLiteral("')'' expected");
inline const QString kBooleanExpected = QStringLiteral("Boolean expected");
inline const QString kVariableNameExpected = QStringLiteral("Variable name expected");
inline const QString kOpeningExpected = QStringLiteral("'('' expected");
inline const QString kValueExpected = QStringLiteral("Value expected");
inline const QString kCannotComputeString = QStringLiteral("Cannot compute string variable");
inline const QString kStringInList = QStringLiteral("Variable list includes a string variable");
inline const QString kOperandExpected = QStringLiteral("Operand expected");

class ComputeFormula {
 public:
  enum Mode { Check = 0, Run = 1 };

  ComputeFormula();
  ~ComputeFormula();
  ComputeFormula(const ComputeFormula&) = delete;
  ComputeFormula& operator=(const ComputeFormula&) = delete;

  // Reads the formula against the data module's fields; false with the error set. A blank text
  // is no formula: no error, and isEmpty() tells.
  bool parse(const QString& text);
  bool isEmpty() const { return empty_; }
  const QString& errorMessage() const { return message_; }
  int errorPosition() const { return position_; }

  // The value for the data module's current case; caseNumber counts the cases of the run from
  // 1. The check reads a missing value as 1 and has no across-case statistics; a run computes
  // them at their first use.
  double evaluate(int caseNumber, Mode mode);
  // The same for case `index` (from 0) of a run over the case table whose cases are `records`
  // (physical numbers, in their order): values, neighbours and statistics come straight from the
  // stored records, without moving the cursor or allocating (numeric fields). Only for a formula
  // whose variables readsRecords().
  double evaluateRecord(const std::vector<std::uint32_t>& records, std::size_t index, Mode mode);
  // Whether every variable of the formula can be read from a stored record (false for the
  // binary kinds of field, which the cursor reads).
  bool readsRecords() const { return readsRecords_; }
  // Whether the formula reads the field in cases other than the current one (LAG, NEXT, the
  // across-case statistics).
  bool readsOtherCases(int field) const;
  // A new run: across-case statistics are collected again.
  void resetRun();

  // The generator of NORMAL and UNIFORM is seeded at case 1: from the clock, or from this seed
  // when it is not 0.
  static void setSeed(std::uint64_t seed);

  struct Node;
  struct Op;
  struct RowList;
  struct AcrossEntry;
  class Source;

 private:
  void clearProgram();
  void compile(const std::vector<Node>& nodes, int root);
  int slotOf(int variable, int field);
  static void startCase(int caseNumber);
  double run(Mode mode, Source& source);
  double rowValue(const Op& op, Mode mode);
  double acrossValue(const Op& op, Mode mode, Source& source);

  // The compiled formula: a postfix program, the variables it reads per case (slots) and the
  // across-case entries; the values of the slots and the stack are kept between cases.
  std::vector<Op> ops_;
  std::vector<ComputeVariableReading> slots_;
  std::vector<RowList> rows_;
  std::vector<int> rowSlots_;
  std::vector<AcrossEntry> across_;
  std::vector<double> values_;
  std::vector<double> stack_;
  std::vector<double> pool_;
  bool readsRecords_ = true;
  bool empty_ = true;
  QString message_;
  int position_ = 0;
};

// The dialog's evaluator: reads and evaluates in one call, keeping the last error.
double EvaluateExpression(const QString& text, int caseNumber, int mode);
int ExpressionErrorPosition();
QString ExpressionErrorMessage();
// Shows the last error's message.
void ShowExpressionError();

// Whether a computed value is to be stored as no value (missing, NaN, infinite).
bool IsNoValue(double value);

}  // namespace vx
