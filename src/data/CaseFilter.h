#pragma once
// The case filter: criteria rows turned into a filter expression for the active backend, the
// unit state read by the main window, the sort index of the case table, the guard the variable
// transforms use, and the FILTER section of the options file.
//
// Every value a user typed or picked becomes a checked literal (a number, a date, or a quoted
// text) before it reaches the expression, so a value holding quotes, parentheses or operator
// words matches itself and cannot change what the filter tests.
#include <QDate>
#include <QString>
#include <QStringList>
#include <map>
#include <stdexcept>
#include <vector>

namespace vx {

enum class FilterBackend { Table = 1, Stata = 2 };

// A criterion that cannot become part of an expression (a number that is not one, a text the
// backend cannot carry); the message names the row's variable.
class FilterCriteriaError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct CaseFilterState {
  QString FilterExpression;  // built by the last Apply
  QString FilterCondition;   // stored beside the expression; always empty here
  int FilterRowCount = 0;
  bool FilterListsStale = true;
  QString SortVariable;
  bool SortAscending = true;
  QString FilterCode1;
  QString FilterCode2;
};
CaseFilterState& caseFilter();

// One criteria row as the dialog holds it.
struct FilterRow {
  QString variable;   // V; empty or "None": no variable
  int fieldType = 0;  // field type code of V
  QString op;         // O, the operator's text
  QString criteria;   // C as typed
  QDate date;         // date rows
  bool valueListVisible = false;
  QStringList checkedLabels;  // labelled numeric rows
  QString joiner;             // "AND" / "OR" (or a translated caption) for rows 2 to 4
};

// Operators offered for a field type, in the dialog's order; `hasLabels` for numeric variables
// with value labels of their own or shared.
QStringList FilterOperatorsFor(int fieldType, bool hasLabels);

// An xBase text literal that evaluates to exactly `text` (quotes of every kind included).
QString XbaseTextLiteral(const QString& text);
// The criteria text of a date: STOD('yyyymmdd') for the table, the day number for Stata.
QString DateCriteriaText(const QDate& date, FilterBackend backend);

// " JOINER (expression)" of a row (no joiner on row 1), or empty for a row without variable.
// Throws FilterCriteriaError when a value is not fit for the variable.
QString BuildRowExpression(const FilterRow& row, int n, FilterBackend backend);
// The rows 1 .. rowCount joined and trimmed; FilterCondition is emptied.
QString BuildFilterExpression(const std::vector<FilterRow>& rows, int rowCount,
                              FilterBackend backend);

// Whether a row counts as complete (the dialog counts rows with it).
bool IsRowComplete(const FilterRow& row, bool dateVisible, bool firstRow);

// Checked-list text "[a;b]" (or "a;b") into its items; items are whole labels.
QStringList SplitCheckedLabels(const QString& text);

// True when a case filter is in force and its expression holds the name as a whole word,
// at any of its occurrences.
bool VariableInFilter(const QString& name);
// True (after telling the user) when the filter in force uses the variable.
bool IsFilterVariable(const QString& name);
// The same test on an expression, without a message.
bool ExpressionUsesVariable(const QString& expression, const QString& name);

void ApplySortIndex();
void SuspendSortIndex();
void ResumeSortIndex();

// How the dialog was closed.
enum class FilterDialogResult { Apply, Ignore, Cancel };

// The main window's filter command after the dialog: Apply sets the trimmed FilterExpression as
// the data module's filter (empty: none), Ignore removes the filter, Cancel leaves it alone.
void ApplyFilterDialogResult(FilterDialogResult result);

// [FILTER] of the options file. Cancel writes nothing, so the stored filter and rows stay as
// they were; Apply stores the expression, Ignore empty texts, both with the control texts.
void SaveFilterSection(const QString& optionsFile, FilterDialogResult result,
                       const std::vector<std::pair<QString, QString>>& controlTexts);
// Values of the section by key (empty values left out).
std::map<QString, QString> LoadFilterSection(const QString& optionsFile);

}  // namespace vx
