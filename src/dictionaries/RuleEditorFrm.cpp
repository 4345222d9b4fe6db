/*
 * Builds the rule editor dialog and its condition rows, keeps the form in step with the current
 * model's category tree, and turns the filled form into rule text. FormActivate reloads rule
 * names, "#" references and the "Store in" picker from the model, but only while Rebuild is set;
 * showEvent, exec and RuleToForm all go through it. Every TARule row reports its edits to the
 * editor's ResetButtons, which enables Add and OK only while the name, the target and each row's
 * token are filled. AddBtnClick checks the form with RuleRefusal and stores the text and location
 * in the shared RuleEditorRuleText and RuleEditorLocation; in add mode it also inserts the rule
 * into the tree, then clears the form for the next rule.
 */
#include "dictionaries/RuleEditorFrm.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>

#include "dictionaries/CategorizationModel.h"
#include "dictionaries/CategoryPickersFrm.h"
#include "dictionaries/CategoryTree.h"
#include "dictionaries/ModelFiles.h"
#include "dictionaries/TreeEdits.h"
#include "services/Messages.h"

namespace vx {
namespace {

// Read again on each call, so a change to the model's CaseSensitive setting applies to the next
// keystroke that is filtered.
bool ruleEditorCaseSensitive() { return currentModel().settings().CaseSensitive; }

// Auto-default is off so that a focused button does not become the dialog's default and take the
// Enter key typed in the boxes.
QPushButton* ruleEditorButton(QWidget* parent, QBoxLayout* row, const char* name,
                              const QString& caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  b->setAutoDefault(false);
  row->addWidget(b);
  return b;
}

// Keeps an editable combo box's typed text to the token rules.
void filterTyping(QComboBox* box, QString (*filter)(const QString&, bool)) {
  // textEdited fires only for the user's typing, not for setText, so writing the filtered text
  // back does not run the filter again. The cursor keeps its place, clamped to the new length: "a
  // b" typed without case sensitivity becomes "A_B", which has the same length, so the cursor
  // stays where it was.
  QObject::connect(box->lineEdit(), &QLineEdit::textEdited, box, [box, filter](const QString& t) {
    const QString f = filter(t, ruleEditorCaseSensitive());
    if (f == t) return;
    const int cursor = box->lineEdit()->cursorPosition();
    box->lineEdit()->setText(f);
    box->lineEdit()->setCursorPosition(std::min(cursor, static_cast<int>(f.size())));
  });
}

}  // namespace

// A function-local static shared by every editor; it holds the text of the last rule accepted by
// AddBtnClick until the next one replaces it.
QString& RuleEditorRuleText() {
  static QString text;
  return text;
}

// Stays the root "\" until AddBtnClick stores the location picked in "Store in".
QString& RuleEditorLocation() {
  static QString location = QStringLiteral("\\");
  return location;
}

TARule::TARule(TRuleEditor2* editor, const QStringList& references) : QWidget(editor) {
  setObjectName("TARule");
  setFixedHeight(30);
  // The key DeleteRow looks up. It is drawn below 10000000 rather than taken from the row's
  // position, because positions shift as rows are removed.
  id = static_cast<int>(QRandomGenerator::global()->bounded(10000000));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  Operator1 = new QComboBox(this);
  Operator1->setObjectName("Operator1");
  Operator1->addItems(RuleOperators());
  Token1 = new QComboBox(this);
  Token1->setObjectName("Token1");
  Token1->setEditable(true);
  Token1->setInsertPolicy(QComboBox::NoInsert);
  Token1->addItems(references);
  // Index -1 and empty edit text, so a new row starts with no token even though the reference list
  // is filled; ResetButtons keeps Add disabled until a token is typed or picked.
  Token1->setCurrentIndex(-1);
  Token1->setEditText(QString());
  ConditionStr1 = new QComboBox(this);
  ConditionStr1->setObjectName("ConditionStr1");
  ConditionStr1->addItems(RuleScopes());
  // Index 1 is "Same document", the same default scope that RuleRow has.
  ConditionStr1->setCurrentIndex(1);
  NbWords1 = new QSpinBox(this);
  NbWords1->setObjectName("NbWords1");
  NbWords1->setRange(0, 9999);
  NbWords1->setValue(kDefaultRuleDistance);
  DelBtn = new QToolButton(this);
  DelBtn->setObjectName("DelBtn");
  DelBtn->setText(QStringLiteral("X"));
  row->addWidget(Operator1);
  row->addWidget(Token1, 1);
  row->addWidget(ConditionStr1);
  row->addWidget(NbWords1);
  row->addWidget(DelBtn);
  filterTyping(Token1, &FilterRuleToken);
  // A change of operator switches the distance box on or off and then checks the form again, since
  // a row's operator must be set.
  connect(Operator1, &QComboBox::currentIndexChanged, this, [this, editor] {
    operatorChanged();
    editor->ResetButtons();
  });
  connect(Token1, &QComboBox::editTextChanged, editor, &TRuleEditor2::ResetButtons);
  // Removal goes through DeleteRow's deferred step because this lambda runs inside the clicked
  // signal of a button that the row owns.
  connect(DelBtn, &QToolButton::clicked, editor, [this, editor] { editor->DeleteRow(id); });
  // Sets the distance box for the first operator, "AND" (index 0), which takes no distance, so the
  // box starts disabled.
  operatorChanged();
}

void TARule::operatorChanged() {
  NbWords1->setEnabled(RuleOperatorTakesDistance(Operator1->currentIndex()));
}

// The token is trimmed; an operator or scope index can be -1 when the combo has no current item.
RuleRow TARule::value() const {
  return RuleRow{Operator1->currentIndex(), Token1->currentText().trimmed(),
                 ConditionStr1->currentIndex(), NbWords1->value()};
}

// setCurrentIndex only signals when the index changes, so the explicit operatorChanged below also
// covers an operator that stays the same.
void TARule::setValue(const RuleRow& r) {
  Operator1->setCurrentIndex(r.op);
  Token1->setEditText(r.token);
  ConditionStr1->setCurrentIndex(r.scope);
  NbWords1->setValue(r.distance);
  operatorChanged();
}

TRuleEditor2::TRuleEditor2(QWidget* parent) : QDialog(parent) {
  setObjectName("RuleEditor2");
  setWindowTitle(tr("Rule Editor"));
  auto* layout = new QVBoxLayout(this);
  auto* top = new QGridLayout;
  top->addWidget(new QLabel(tr("Name:"), this), 0, 0);
  NameStr = new QLineEdit(this);
  NameStr->setObjectName("NameStr");
  top->addWidget(NameStr, 0, 1);
  top->addWidget(new QLabel(tr("Target word, phrase or category:"), this), 1, 0);
  Target = new QComboBox(this);
  Target->setObjectName("Target");
  Target->setEditable(true);
  Target->setInsertPolicy(QComboBox::NoInsert);
  top->addWidget(Target, 1, 1);
  layout->addLayout(top);

  auto* choice = new QHBoxLayout;
  isMatchAll = new QRadioButton(tr("Match All"), this);
  isMatchAll->setObjectName("isMatchAll");
  isMatchAll->setChecked(true);
  isMatchAny = new QRadioButton(tr("Match Any"), this);
  isMatchAny->setObjectName("isMatchAny");
  choice->addWidget(isMatchAll);
  choice->addWidget(isMatchAny);
  choice->addStretch();
  AddRule = ruleEditorButton(this, choice, "AddRule", tr("Add"));
  layout->addLayout(choice);

  auto* heads = new QHBoxLayout;
  heads->addWidget(new QLabel(tr("Operator:"), this));
  auto* tokenLbl = new QLabel(tr("Word, phrase, or category:"), this);
  tokenLbl->setObjectName("TokenLbl");
  heads->addWidget(tokenLbl, 1);
  auto* within = new QLabel(tr("Within:"), this);
  within->setObjectName("WithinLbl");
  heads->addWidget(within);
  auto* distance = new QLabel(tr("Distance:"), this);
  distance->setObjectName("DistanceLbl");
  heads->addWidget(distance);
  layout->addLayout(heads);

  RuleList = new QScrollArea(this);
  RuleList->setObjectName("RuleList");
  RuleList->setWidgetResizable(true);
  auto* holder = new QWidget(RuleList);
  rowLayout_ = new QVBoxLayout(holder);
  rowLayout_->setContentsMargins(0, 0, 0, 0);
  rowLayout_->setSpacing(0);
  rowLayout_->addStretch();
  RuleList->setWidget(holder);
  layout->addWidget(RuleList, 1);

  layout->addWidget(new QLabel(tr("Store in:"), this));
  auto* search = new QHBoxLayout;
  SearchCode = new QLineEdit(this);
  SearchCode->setObjectName("SearchCode");
  search->addWidget(SearchCode);
  layout->addLayout(search);
  ToStr = new QTreeWidget(this);
  ToStr->setObjectName("ToStr");
  ToStr->setHeaderHidden(true);
  StylePickerTree(ToStr);
  layout->addWidget(ToStr, 1);

  auto* bottom = new QHBoxLayout;
  // Reads typed weight text as a number, accepting a comma as the decimal point ("0,5" gives 0.5);
  // text that cannot be read counts as 0.0.
  ToWeight = AddWeightBox(this, bottom, tr("Weight:"), [](const QString& text) {
    bool ok = false;
    const double v = QString(text.trimmed()).replace(u',', u'.').toDouble(&ok);
    return ok ? v : 0.0;
  });
  bottom->addStretch();
  AddBtn = ruleEditorButton(this, bottom, "AddBtn", tr("Add"));
  OKBtn = ruleEditorButton(this, bottom, "OKBtn", tr("OK"));
  CancelBtn = ruleEditorButton(this, bottom, "CancelBtn", tr("Cancel"));
  CloseBtn = ruleEditorButton(this, bottom, "CloseBtn", tr("&Close"));
  layout->addLayout(bottom);

  // Blanks, parentheses and "@" are stripped as the user types, because ReadRuleText ends the name
  // at the first blank after the leading "@".
  connect(NameStr, &QLineEdit::textEdited, this, [this](const QString& t) {
    const QString f = FilterRuleName(t, ruleEditorCaseSensitive());
    if (f != t) NameStr->setText(f);
  });
  connect(NameStr, &QLineEdit::textChanged, this, &TRuleEditor2::ResetButtons);
  filterTyping(Target, &FilterRuleToken);
  connect(Target, &QComboBox::editTextChanged, this, &TRuleEditor2::ResetButtons);
  connect(SearchCode, &QLineEdit::textChanged, this,
          [this](const QString& text) { ApplyPickerFilter(ToStr, picker.filter(text)); });
  // Capped at kMaxRuleRows (20); AddRow also checks the cap and returns null beyond it.
  connect(AddRule, &QPushButton::clicked, this, [this] {
    if (static_cast<int>(rows.size()) < kMaxRuleRows) AddRow();
  });
  connect(AddBtn, &QPushButton::clicked, this, [this] { AddBtnClick(); });
  // The dialog is accepted only when AddBtnClick stored the rule; a refusal shows its message and
  // leaves the dialog open.
  connect(OKBtn, &QPushButton::clicked, this, [this] {
    if (AddBtnClick()) accept();
  });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TRuleEditor2::FormActivate() {
  // With Rebuild cleared the form is left as it is, so reopening keeps what was typed; the flag
  // starts true and RuleToForm sets it again.
  if (!Rebuild) return;
  const CategoryTree& tree = currentModel().tree;
  // Names already known are kept and the tree's names are added without duplicates, so names
  // stored earlier in this session stay in the list.
  for (const QString& name : vx::RuleNameList(tree))
    if (!RuleNameList.contains(name)) RuleNameList << name;
  RuleNameList.sort();
  references = CategoryReferences(tree);
  // clear() also empties the edit text, so the typed target is saved and written back; each row's
  // token below is kept the same way.
  const QString typed = Target->currentText();
  Target->clear();
  Target->addItems(references);
  Target->setEditText(typed);
  for (TARule* row : rows) {
    const QString token = row->Token1->currentText();
    row->Token1->clear();
    row->Token1->addItems(references);
    row->Token1->setEditText(token);
  }
  picker = CategoryPicker::fromTree(tree);
  FillPickerTree(ToStr, picker, false);
  // An empty SelectedPath picks index 0; if the lookup gives no item, the current item is left
  // unchanged.
  if (QTreeWidgetItem* item =
          PickerItemAt(ToStr, SelectedPath.isEmpty() ? 0 : picker.findLocation(SelectedPath)))
    ToStr->setCurrentItem(item);
  NameStr->setFocus();
  Rebuild = false;
  // Edit mode shows OK and Cancel; add mode shows Add and Close, so several rules can be stored in
  // one session.
  OKBtn->setVisible(EditMode);
  CancelBtn->setVisible(EditMode);
  AddBtn->setVisible(!EditMode);
  CloseBtn->setVisible(!EditMode);
  if (rows.empty()) AddRow();
  ResetButtons();
}

// exec runs FormActivate before showing and this runs it again; the first pass clears Rebuild, so
// the second returns at once.
void TRuleEditor2::showEvent(QShowEvent* event) {
  FormActivate();
  QDialog::showEvent(event);
}

int TRuleEditor2::exec() {
  FormActivate();
  return QDialog::exec();
}

TARule* TRuleEditor2::AddRow() {
  // A null return at the cap is what ends RuleToForm's loop that adds rows.
  if (static_cast<int>(rows.size()) >= kMaxRuleRows) return nullptr;
  auto* row = new TARule(this, references);
  // The new row copies the last row's operator, scope and distance with an empty token: after NEAR
  // / Same paragraph / 3 comes NEAR / Same paragraph / 3 with no token.
  if (!rows.empty()) {
    RuleRow previous = rows.back()->value();
    previous.token.clear();
    row->setValue(previous);
  }
  // Inserted before the stretch that is the layout's last item, so the rows stay packed at the top
  // of the scroll area.
  rowLayout_->insertWidget(rowLayout_->count() - 1, row);
  rows.push_back(row);
  row->Token1->setFocus();
  ResetButtons();
  return row;
}

void TRuleEditor2::DeleteRow(int id) {
  // The id is held in a member for the deferred step, which runs after the clicked signal of the
  // row's button has returned; deleteLater then frees the row after that.
  PendingDelete = id;
  QTimer::singleShot(0, this, [this] {
    const int wanted = PendingDelete;
    PendingDelete = -1;
    for (auto it = rows.begin(); it != rows.end(); ++it)
      if ((*it)->id == wanted) {
        (*it)->deleteLater();
        rows.erase(it);
        break;
      }
    // Checks the form again, which also hides the first row's X when only one row is left.
    ResetButtons();
  });
}

void TRuleEditor2::ClearForm() {
  NameStr->clear();
  LoadedName.clear();
  Target->setEditText(QString());
  // Deleted directly, since no signal of these rows is on the stack here; the weight and the match
  // choice are not reset.
  for (TARule* row : rows) delete row;
  rows.clear();
  AddRow();
  ResetButtons();
}

// The weight stays the typed text; AddBtnClick puts "1" in its place when it is empty.
RuleForm TRuleEditor2::formRule() const {
  RuleForm rule;
  rule.name = NameStr->text().trimmed();
  rule.target = Target->currentText().trimmed();
  for (const TARule* row : rows) rule.rows.push_back(row->value());
  rule.matchAll = isMatchAll->isChecked();
  rule.weight = ToWeight->text().trimmed();
  return rule;
}

void TRuleEditor2::ResetButtons() {
  bool complete =
      !NameStr->text().trimmed().isEmpty() && !Target->currentText().trimmed().isEmpty();
  for (const TARule* row : rows)
    complete = complete && !row->Token1->currentText().trimmed().isEmpty() &&
               row->Operator1->currentIndex() >= 0 && row->ConditionStr1->currentIndex() >= 0;
  AddBtn->setEnabled(complete);
  OKBtn->setEnabled(complete);
  AddRule->setEnabled(static_cast<int>(rows.size()) < kMaxRuleRows);
  // Match All and Match Any are enabled only when there are two or more rows to combine.
  isMatchAll->setEnabled(rows.size() > 1);
  isMatchAny->setEnabled(rows.size() > 1);
  // Hiding the lone row's X means the form always keeps at least one row.
  if (!rows.empty()) rows.front()->DelBtn->setVisible(rows.size() > 1);
}

bool TRuleEditor2::RuleToForm(const QString& text) {
  // Forced so that the references and rule names are current before the rule's fields are filled
  // in.
  Rebuild = true;
  FormActivate();
  RuleForm rule;
  // Seeded from the box, because ReadRuleText leaves the weight alone when it cannot read one, and
  // the box then keeps its value.
  rule.weight = ToWeight->text();
  QString last;
  const bool ok = ReadRuleText(text, rule, &last);
  NameStr->setText(rule.name);
  LoadedName = rule.name;
  Target->setEditText(rule.target);
  (rule.matchAll ? isMatchAll : isMatchAny)->setChecked(true);
  ToWeight->setText(rule.weight);
  // Rows are added up to the rule's count, at most 20; rows beyond the rule's count stay as they
  // are.
  while (rows.size() < rule.rows.size() && AddRow()) {
  }
  for (size_t i = 0; i < std::min(rule.rows.size(), rows.size()); ++i) {
    RuleRow r = rule.rows[i];
    // After a failed read, a row whose token was not read keeps its present contents.
    if (r.token.isEmpty() && !ok) continue;
    rows[i]->setValue(r);
  }
  ResetButtons();
  if (!ok) ShowErrorMessage(tr("Error reading rule ") + last);
  return ok;
}

bool TRuleEditor2::AddBtnClick() {
  const int node = PickerIndexOf(ToStr->currentItem());
  // Node 0 or below, that is no item or the root, stores the root "\"; otherwise the picked item's
  // path.
  RuleEditorLocation() = node <= 0 ? QStringLiteral("\\") : picker.location(node);
  RuleForm rule = formRule();
  if (rule.weight.isEmpty()) rule.weight = QStringLiteral("1");
  int field = -1;
  const QString refusal = RuleRefusal(rule, RuleNameList, references, EditMode, LoadedName, &field);
  if (!refusal.isEmpty()) {
    ShowMessageText(refusal);
    // For an unknown category in a row, the valid references are shown as a second message.
    if (field >= 2) ShowMessageText(references.join(u'\n'));
    if (field == 0) NameStr->setFocus();
    if (field == 1) Target->setFocus();
    // field 2 + i stands for row i, so field 3 focuses the second row's token.
    if (field >= 2) rows[field - 2]->Token1->setFocus();
    return false;
  }
  RuleEditorRuleText() = BuildRuleText(rule);
  // In edit mode the text is only built and RuleNameList is left as it is.
  if (!EditMode) {
    // Through the list insertion, so that the new rule is journaled and can be undone.
    treeEditor().AddAllInclusionWOrds(RuleEditorRuleText(), RuleEditorLocation(), QString());
    if (!RuleNameList.contains(rule.name)) {
      RuleNameList << rule.name;
      RuleNameList.sort();
    }
  }
  currentModel().NotifyDictionaryChanged();
  // The form is cleared after every stored rule, in edit mode just before OK accepts the dialog.
  ClearForm();
  return true;
}

}  // namespace vx
