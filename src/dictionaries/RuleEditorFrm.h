#pragma once
// "Rule Editor" (`TRuleEditor2`): one proximity rule as a form, its rows in a
// scroll area. In add mode it stores the rule in the tree itself; in edit mode
// it only builds the text, which the main window puts in place of the old item.
#include <QDialog>
#include <vector>

#include "dictionaries/CategoryPicker.h"
#include "dictionaries/RuleText.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QToolButton;
class QTreeWidget;
class QVBoxLayout;

namespace vx {

class TRuleEditor2;

// One condition row.
class TARule : public QWidget {
  Q_OBJECT
 public:
  TARule(TRuleEditor2* editor, const QStringList& references);
  QComboBox* Operator1 = nullptr;
  QComboBox* Token1 = nullptr;
  QComboBox* ConditionStr1 = nullptr;
  QSpinBox* NbWords1 = nullptr;
  QToolButton* DelBtn = nullptr;
  int id = 0;
  RuleRow value() const;
  void setValue(const RuleRow& row);
  void operatorChanged();
};

class TRuleEditor2 : public QDialog {
  Q_OBJECT
 public:
  explicit TRuleEditor2(QWidget* parent = nullptr);

  QLineEdit* NameStr = nullptr;
  QComboBox* Target = nullptr;
  QRadioButton* isMatchAll = nullptr;
  QRadioButton* isMatchAny = nullptr;
  QPushButton* AddRule = nullptr;
  QScrollArea* RuleList = nullptr;
  QTreeWidget* ToStr = nullptr;
  QLineEdit* SearchCode = nullptr;
  QLineEdit* ToWeight = nullptr;
  QPushButton* AddBtn = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  QPushButton* CloseBtn = nullptr;

  CategoryPicker picker;
  std::vector<TARule*> rows;
  QStringList RuleNameList;
  QStringList references;
  QString LoadedName;
  bool Rebuild = true;
  bool EditMode = false;
  int PendingDelete = -1;
  // The main window's selected category ("\A\B"); the "Store in" choice starts there.
  QString SelectedPath;

  // Rebuilds from the model when the rebuild flag is set.
  void FormActivate();
  // Fills the form from a rule text; false (after "Error reading rule …")
  // when it cannot be read, the fields filled so far kept.
  bool RuleToForm(const QString& text);
  void ClearForm();
  // OK and Add: builds RuleEditorRuleText (and stores it in add mode); false
  // when refused, the dialog staying open.
  bool AddBtnClick();
  TARule* AddRow();
  // The row's "X": freed on the next turn of the event loop.
  void DeleteRow(int id);
  RuleForm formRule() const;
  void ResetButtons();
  int exec() override;

 private:
  void showEvent(QShowEvent* event) override;
  QVBoxLayout* rowLayout_ = nullptr;
};

// The last built rule text and the chosen location ("\" or "\A\B").
QString& RuleEditorRuleText();
QString& RuleEditorLocation();

}  // namespace vx
