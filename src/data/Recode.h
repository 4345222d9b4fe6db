#pragma once
// Recode without its widgets: the values a variable offers, the rules that replace chosen values
// by new ones, and the pass that stores the result in the variable itself or in another one.
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace vx {

// "<missing>": an empty value on the left of a rule, the missing code on its right.
inline const QString kMissingEntry = QStringLiteral("<missing>");

enum class RecodeSourceKind { Labelled, Numeric, String };

struct RecodeSource {
  QString name;
  RecodeSourceKind kind = RecodeSourceKind::String;
  bool floatingPoint = false;
  int byteSize = 0;  // of a string field: twice the width plus 2 for wide strings, else width + 1
  // The existing values: labels of a labelled source (then the values that occur without a
  // label, as numbers), the distinct trimmed values of the others. "<missing>" not included.
  QStringList values;
};

// Reads the variable's values over every case (progress "Variable Transformation").
RecodeSource LoadRecodeSource(const QString& name);

struct RecodeRule {
  QString oldValue;
  QString newValue;
  bool operator==(const RecodeRule&) const = default;
};

// The dialog's lists while rules are added: the existing values left, the rules, and the new
// values in order of first use ("<missing>" left out).
class RecodeRules {
 public:
  explicit RecodeRules(const QStringList& existing);

  QStringList remaining;  // without "<missing>", which the dialog lists last
  std::vector<RecodeRule> rules;
  QStringList newValues;

  // Add: one rule per selected value; the selected values, and the new value when it is listed,
  // leave the existing values.
  void add(const QStringList& selected, const QString& newValue);
  // Delete in the rules list: the old value goes back to the end of the existing values.
  void removeRule(int row);
  // The entries of the new-value list: the existing values, the new values each placed before
  // the first entry that sorts after it, and "<missing>".
  QStringList newValueChoices() const;
  // The line a rule shows.
  static QString ruleLine(const RecodeRule& rule);
  bool missingListed() const { return missingListed_; }

 private:
  bool missingListed_ = true;
};

struct RecodeRequest {
  QString source;
  bool overwrite = false;
  QString newName;
  RecodeRules* rules = nullptr;
};

// Why a recode did not run; Done when it ran.
enum class RecodeOutcome { Done, Refused, CloseDialog };

// OK: checks the target, adds or replaces its field and recodes every case. Refused keeps the
// dialog open (a message was shown or a question declined); CloseDialog ends it unchanged.
// Throws what the data module throws and TransformStopped.
RecodeOutcome RunRecode(const RecodeSource& source, const RecodeRequest& request);

}  // namespace vx
