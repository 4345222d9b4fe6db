/*
 * Builds the Filter Cases dialog. It has four criteria rows, each with variable, operator and
 * value widgets, plus a codes box, and it turns the filled rows into the case filter's expression.
 * Choosing a variable runs SetupRow, which fills the operator list and decides whether the row
 * shows typed criteria, a check list of labels or a date editor. Every change ends in
 * DisplayControls, which writes the number of leading complete rows into the shared
 * caseFilter().FilterRowCount and enables only one row past them. Apply builds the expression from
 * those rows. LoadLogOptions wraps the modal run: it rebuilds lists and restores saved control
 * texts before exec and saves them after.
 */
#include "data/SimpleQueryFrm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "data/DataModule.h"
#include "data/ProjectState.h"
#include "data/Variables.h"
#include "services/MessageFrm.h"
#include "services/Messages.h"
#include "services/Settings.h"

namespace vx {

namespace {
// Item 0 of every row's variable list; a row showing it is treated as having no variable, the same
// as a row with nothing selected (index -1).
const QString kNone = QStringLiteral("None");
// Type codes as DM().GetFieldType returns them; these pairs choose the date and string handling in
// SetupRow and ShowCriteria.
bool isDateType(int t) { return t == 9 || t == 11; }
bool isStringType(int t) { return t == 1 || t == 24; }
}  // namespace

TCheckListEdit::TCheckListEdit(QWidget* parent) : QListWidget(parent) {
  // Any change to an item, not only its check, becomes checkedChanged; setItems and setText block
  // the raw signal so a rebuild gives no signal and a bulk set gives exactly one.
  connect(this, &QListWidget::itemChanged, this, [this] { Q_EMIT checkedChanged(); });
}

void TCheckListEdit::setItems(const QStringList& items) {
  // Blocked so that creating and unchecking items emits nothing; the new list always starts with
  // every item unchecked.
  const QSignalBlocker block(this);
  clear();
  for (const QString& s : items) {
    auto* item = new QListWidgetItem(s, this);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
}

QStringList TCheckListEdit::items() const {
  QStringList r;
  for (int i = 0; i < count(); ++i) r << item(i)->text();
  return r;
}

QStringList TCheckListEdit::checkedItems() const {
  QStringList r;
  for (int i = 0; i < count(); ++i)
    if (item(i)->checkState() == Qt::Checked) r << item(i)->text();
  return r;
}

// For example, checked "Yes" and "No" give "[Yes;No]", and no checked item gives "[]".
QString TCheckListEdit::text() const { return u'[' + checkedItems().join(u';') + u']'; }

void TCheckListEdit::setText(const QString& text) {
  // Items not named in the text are unchecked; the blocker limits this to the single
  // checkedChanged emitted afterwards, which fires even when no check changed.
  const QStringList wanted = SplitCheckedLabels(text);
  {
    const QSignalBlocker block(this);
    for (int i = 0; i < count(); ++i)
      item(i)->setCheckState(wanted.contains(item(i)->text()) ? Qt::Checked : Qt::Unchecked);
  }
  Q_EMIT checkedChanged();
}

TSimpleQuery::TSimpleQuery(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("SimpleQuery"));
  setWindowTitle(QStringLiteral("Filter Cases"));
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  layout->addLayout(grid);
  // Grid columns per row: 0 the AND/OR joiner (row 1 has none), 1 variable, 2 operator, 3 the
  // value widgets of which SetupRow or ShowCriteria shows one, 4 the remove button. Object names
  // end in the row number, e.g. "Var2", and serve as the saved keys.
  for (int n = 1; n <= 4; ++n) {
    Row& r = row(n);
    auto name = [n](const char* base) { return QString::fromLatin1(base) + QString::number(n); };
    if (n > 1) {
      r.Bool = new QComboBox(this);
      r.Bool->setObjectName(name("Bool"));
      r.Bool->addItems({QStringLiteral("AND"), QStringLiteral("OR")});
      grid->addWidget(r.Bool, n - 1, 0);
    }
    r.Var = new QComboBox(this);
    r.Var->setObjectName(name("Var"));
    r.Var->setMaxVisibleItems(30);
    r.Operator = new QComboBox(this);
    r.Operator->setObjectName(name("Operator"));
    r.Criteria = new QComboBox(this);
    r.Criteria->setObjectName(name("Criteria"));
    r.Criteria->setEditable(true);
    r.ValueList = new TCheckListEdit(this);
    r.ValueList->setObjectName(name("ValueList"));
    r.ValueList->setMaximumHeight(120);
    r.ValueList->hide();
    r.Date = new QDateEdit(this);
    r.Date->setObjectName(name("Date"));
    r.Date->setCalendarPopup(true);
    r.Date->setDate(QDate::currentDate());
    r.Date->hide();
    r.X = new QToolButton(this);
    r.X->setObjectName(name("X"));
    r.X->setText(QStringLiteral("X"));
    r.X->setAutoRaise(true);
    r.X->hide();
    grid->addWidget(r.Var, n - 1, 1);
    grid->addWidget(r.Operator, n - 1, 2);
    auto* values = new QHBoxLayout;
    values->addWidget(r.Criteria);
    values->addWidget(r.ValueList);
    values->addWidget(r.Date);
    grid->addLayout(values, n - 1, 3);
    grid->addWidget(r.X, n - 1, 4);

    // Each handler captures its row number n, so one set of methods serves all four rows.
    connect(r.Var, &QComboBox::activated, this, [this, n] { Var1Change(n); });
    connect(r.Operator, &QComboBox::activated, this,
            [this, n] { OperatorSelected(row(n).Operator->currentText(), n); });
    // Typing only recounts the rows (fromCriteria true) and does not run ShowCriteria; loading_
    // keeps this and the date handler silent while LoadFilter restores values.
    connect(r.Criteria, &QComboBox::editTextChanged, this, [this] {
      if (!loading_) DisplayControls(true);
    });
    connect(r.Date, &QDateEdit::dateChanged, this, [this, n] {
      if (!loading_) Date1Change(n);
    });
    // Only a shown list writes its checks into Criteria; a hidden one has just been emptied or is
    // not in use for the row.
    connect(r.ValueList, &TCheckListEdit::checkedChanged, this, [this, n] {
      if (!row(n).ValueList->isHidden()) ValueList1Change(n);
    });
    connect(r.X, &QToolButton::clicked, this, [this, n] { RemoveCriteriaRow(n); });
  }

  GroupBox1 = new QGroupBox(QStringLiteral("Codes:"), this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  auto* codes = new QHBoxLayout(GroupBox1);
  CodeList1 = new QComboBox(GroupBox1);
  CodeList1->setObjectName(QStringLiteral("CodeList1"));
  CodeBoolean = new QComboBox(GroupBox1);
  CodeBoolean->setObjectName(QStringLiteral("CodeBoolean"));
  CodeBoolean->addItems({QStringLiteral("OR"), QStringLiteral("AND"), QStringLiteral("NOT")});
  CodeList2 = new QComboBox(GroupBox1);
  CodeList2->setObjectName(QStringLiteral("CodeList2"));
  Contains = new QRadioButton(QStringLiteral("Contains"), GroupBox1);
  Contains->setChecked(true);
  DoNotContains = new QRadioButton(QStringLiteral("Does not contain"), GroupBox1);
  for (QWidget* w : {static_cast<QWidget*>(CodeList1), static_cast<QWidget*>(CodeBoolean),
                     static_cast<QWidget*>(CodeList2), static_cast<QWidget*>(Contains),
                     static_cast<QWidget*>(DoNotContains)})
    codes->addWidget(w);
  layout->addWidget(GroupBox1);
  connect(CodeList1, &QComboBox::currentIndexChanged, this, [this] { CodeList1Change(); });
  connect(CodeList2, &QComboBox::currentIndexChanged, this, [this] { CodeList2Change(); });

  auto* buttons = new QHBoxLayout;
  LoadQueryBtn = new QPushButton(QStringLiteral("Load"), this);
  SaveQueryBtn = new QPushButton(QStringLiteral("Save"), this);
  LoadQueryBtn->hide();
  SaveQueryBtn->hide();
  xBaseBtn = new QPushButton(QStringLiteral("xBase"), this);
  xBaseBtn->setObjectName(QStringLiteral("xBaseBtn"));
  xBaseBtn->hide();
  OKBtn = new QPushButton(QStringLiteral("&Apply"), this);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  OKBtn->setDefault(true);
  BitBtn2 = new QPushButton(QStringLiteral("&Ignore"), this);
  BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
  CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  CancelBtn->setFlat(true);
  buttons->addStretch();
  for (QPushButton* b : {LoadQueryBtn, SaveQueryBtn, xBaseBtn, OKBtn, BitBtn2, CancelBtn})
    buttons->addWidget(b);
  layout->addLayout(buttons);
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  // Ignore closes with IgnoreResult (5) instead of Accepted or Rejected, and records the Ignore
  // outcome.
  connect(BitBtn2, &QPushButton::clicked, this,
          [this] { close(FilterDialogResult::Ignore, IgnoreResult); });
  // Cancel leaves outcome_ unchanged, so it keeps the Cancel value LoadLogOptions sets before
  // exec.
  connect(CancelBtn, &QPushButton::clicked, this, [this] { reject(); });
  // CodeList1 is still empty here (index -1), so this hides the second code list and joiner from
  // the start.
  CodeList1Change();
}

void TSimpleQuery::showEvent(QShowEvent* event) {
  // The codes box is hidden on every show, whatever its state before.
  GroupBox1->hide();
  QDialog::showEvent(event);
}

FilterBackend TSimpleQuery::backend() const {
  return DM().DataBackend == 2 ? FilterBackend::Stata : FilterBackend::Table;
}

void TSimpleQuery::fillVariableLists() {
  QStringList names;
  DM().GetFieldNames(names);
  QStringList items{kNone};
  const bool stata = backend() == FilterBackend::Stata;
  for (const QString& name : names) {
    // This field name never appears as a choice, and neither do types 15 and 16 when the backend
    // is Stata.
    if (name == u"R3C_N0") continue;
    const int t = DM().GetFieldType(name);
    if (stata && (t == 15 || t == 16)) continue;
    items << name;
  }
  for (int n = 1; n <= 4; ++n) {
    row(n).Var->clear();
    row(n).Var->addItems(items);
    // Each row is left with nothing selected and joiners back on their first item, and SetupRow
    // empties its value widgets.
    row(n).Var->setCurrentIndex(-1);
    if (n > 1) row(n).Bool->setCurrentIndex(0);
    SetupRow(QString(), n);
  }
}

void TSimpleQuery::refreshVariableLists() {
  // Walks backwards to index 1 so removals don't shift unvisited items and "None" at 0 stays; the
  // same index is removed from all four lists, which relies on fillVariableLists having filled
  // them alike.
  for (int i = row(1).Var->count() - 1; i >= 1; --i) {
    const QString name = row(1).Var->itemText(i);
    if (!DM().FieldExists(name))
      for (int n = 1; n <= 4; ++n) row(n).Var->removeItem(i);
  }
  QStringList names;
  DM().GetFieldNames(names);
  for (const QString& name : names) {
    if (name == u"R3C_N0" || row(1).Var->findText(name) >= 0) continue;
    for (int n = 1; n <= 4; ++n) row(n).Var->addItem(name);
  }
}

void TSimpleQuery::FormActivate() {
  if (MainPageColor().isValid()) setPalette(QPalette(MainPageColor()));
  xBaseBtn->hide();
  try {
    // Stale lists are rebuilt and the saved filter restored; a failing restore is swallowed so the
    // flag is still cleared. Otherwise only vanished and new fields are synced, and current
    // selections survive.
    if (caseFilter().FilterListsStale) {
      fillVariableLists();
      try {
        LoadFilter();
        DisplayControls();
      } catch (...) {
      }
      caseFilter().FilterListsStale = false;
    } else {
      refreshVariableLists();
    }
  } catch (...) {
    ShowMessageText(QStringLiteral("Error in SimpleQuery.FormActivate"));
  }
}

void TSimpleQuery::Var1Change(int n) {
  Row& r = row(n);
  const QString v = r.Var->currentText();
  // With nothing selected the row is set up as empty; the tooltip reads "name - short description"
  // only when the variable has one.
  SetupRow(r.Var->currentIndex() >= 0 ? v : QString(), n);
  QString hint;
  if (const VariableInfo* info = FindVariableInfo(v); info && !info->ShortDesc.isEmpty())
    hint = v + QStringLiteral(" - ") + info->ShortDesc;
  r.Var->setToolTip(hint);
  DisplayControls();
}

void TSimpleQuery::SetupRow(const QString& variable, int n) {
  Row& r = row(n);
  r.ValueList->setItems({});
  r.ValueList->hide();
  r.Criteria->show();
  r.Criteria->setEditText(QString());
  r.Date->hide();
  if (!variable.isEmpty() && variable != kNone) {
    const int type = DM().GetFieldType(variable);
    const int index = FindVariableIndex(variable);
    // A row is labelled when its variable is not string, date or types 5, 15, 16 and has value
    // labels; only such rows get the check list instead of typed criteria.
    const bool labelled = !isStringType(type) && !isDateType(type) && type != 5 && type != 15 &&
                          type != 16 && index >= 0 && VarHasLabels(index);
    r.Operator->setEnabled(true);
    r.Operator->clear();
    r.Operator->addItems(FilterOperatorsFor(type, labelled));
    if (type == 5) r.Criteria->hide();
    if (isDateType(type)) {
      r.Date->show();
      // Fills Criteria at once from the date the editor already holds, so a date row has a value
      // before the user picks one.
      Date1Change(n);
      r.Criteria->hide();
    }
    if (labelled) {
      r.Criteria->hide();
      QStringList labels;
      GetValueLabelList(variable, labels, true);
      // Labels starting with '*' are left out of the check list.
      labels.erase(std::remove_if(labels.begin(), labels.end(),
                                  [](const QString& s) { return s.startsWith(u'*'); }),
                   labels.end());
      r.ValueList->setItems(labels);
      r.ValueList->show();
    }
    // The operator starts unchosen, so the user must pick one for the row.
    r.Operator->setCurrentIndex(-1);
  } else {
    r.Operator->clear();
    r.Operator->setEnabled(false);
    r.Operator->setCurrentIndex(-1);
  }
  DisplayControls();
}

void TSimpleQuery::OperatorSelected(const QString& op, int n) {
  // These two operators take no value, so their own text becomes the criteria.
  if (op == u"is true" || op == u"is false") row(n).Criteria->setEditText(op);
  DisplayControls();
}

void TSimpleQuery::Date1Change(int n) {
  // The text depends on the backend, so the same date is written differently for Stata and table
  // data.
  row(n).Criteria->setEditText(DateCriteriaText(row(n).Date->date(), backend()));
  DisplayControls();
}

void TSimpleQuery::ValueList1Change(int n) {
  const QString t = row(n).ValueList->text();
  // Strips the brackets: "[Yes;No]" becomes "Yes;No", and "[]" becomes an empty criteria text.
  row(n).Criteria->setEditText(t.mid(1, t.size() - 2));
  DisplayControls();
}

FilterRow TSimpleQuery::rowValues(int n) const {
  const Row& r = rows_[size_t(n - 1)];
  FilterRow f;
  f.variable = r.Var->currentIndex() >= 0 ? r.Var->currentText() : QString();
  // Field type 0 marks a row with no variable or "None", so the field lookup is only done for real
  // names.
  f.fieldType = f.variable.isEmpty() || f.variable == kNone ? 0 : DM().GetFieldType(f.variable);
  f.op = r.Operator->currentIndex() >= 0 ? r.Operator->currentText() : QString();
  f.criteria = r.Criteria->currentText();
  f.date = r.Date->date();
  f.valueListVisible = !r.ValueList->isHidden();
  f.checkedLabels = r.ValueList->checkedItems();
  f.joiner = r.Bool ? r.Bool->currentText() : QString();
  return f;
}

void TSimpleQuery::DisplayControls(bool fromCriteria) {
  int& count = caseFilter().FilterRowCount;
  count = 0;
  // Counting stops at the first incomplete row. Example: rows 1 and 2 complete, row 3 not, row 4
  // complete gives a count of 2, because row 4 is never reached.
  for (int n = 1; n <= 4 && count == n - 1; ++n)
    if (IsRowComplete(rowValues(n), !row(n).Date->isHidden(), n == 1)) count = n;
  for (int n = 2; n <= 4; ++n) {
    // With a count of 2, rows 2 and 3 are enabled and row 4 disabled; row 1 is always enabled.
    const bool on = n <= count + 1;
    Row& r = row(n);
    for (QWidget* w :
         {static_cast<QWidget*>(r.Var), static_cast<QWidget*>(r.Operator),
          static_cast<QWidget*>(r.Criteria), static_cast<QWidget*>(r.ValueList),
          static_cast<QWidget*>(r.Date), static_cast<QWidget*>(r.Bool), static_cast<QWidget*>(r.X)})
      w->setEnabled(on && (w != r.Operator || r.Operator->count() > 0));
  }
  if (!fromCriteria) ShowCriteria();
  // The remove button shows whenever a variable item is selected, "None" included.
  for (int n = 1; n <= 4; ++n) row(n).X->setVisible(row(n).Var->currentIndex() >= 0);
}

void TSimpleQuery::ShowCriteria() {
  for (int n = 1; n <= 4; ++n) {
    Row& r = row(n);
    const QString v = r.Var->currentIndex() >= 0 ? r.Var->currentText() : QString();
    if (v.isEmpty() || v == kNone) continue;
    r.Criteria->hide();
    r.ValueList->hide();
    r.Date->hide();
    // Operators containing "empty" need no value, so all value widgets stay hidden; types 5, 15
    // and 16 likewise show none.
    if (r.Operator->currentText().contains(QStringLiteral("empty"))) continue;
    const int type = DM().GetFieldType(v);
    const int index = FindVariableIndex(v);
    if (isStringType(type))
      r.Criteria->show();
    else if (isDateType(type))
      r.Date->show();
    else if (type == 5 || type == 15 || type == 16)
      ;
    else if (index >= 0 && VarHasLabels(index))
      r.ValueList->show();
    else
      r.Criteria->show();
  }
}

void TSimpleQuery::RemoveCriteriaRow(int n) {
  row(n).Var->setCurrentIndex(-1);
  // Index above 0 means the next row holds a real variable; otherwise nothing needs shifting and
  // only row n is reset.
  if (n != 4 && row(n + 1).Var->currentIndex() > 0) {
    for (int k = n; k <= 3; ++k) {
      Row& to = row(k);
      Row& from = row(k + 1);
      // Shifts a row up only into an empty row from one with a real variable. Example: removing
      // row 2 of three filled rows moves row 3 into row 2 and clears row 3.
      if (to.Var->currentIndex() >= 0 || from.Var->currentIndex() <= 0) continue;
      to.Var->setCurrentIndex(from.Var->currentIndex());
      // Var1Change rebuilds the target row's operator list and value widgets for the copied
      // variable before its operator, criteria, date and checks are copied in.
      Var1Change(k);
      to.Operator->setCurrentIndex(from.Operator->currentIndex());
      to.Criteria->clear();
      for (int i = 0; i < from.Criteria->count(); ++i)
        to.Criteria->addItem(from.Criteria->itemText(i));
      to.Criteria->setEditText(from.Criteria->currentText());
      to.Date->setDate(from.Date->date());
      to.ValueList->setItems(from.ValueList->items());
      to.ValueList->setText(from.ValueList->text());
      // The source row is then cleared and reset, so it becomes the empty row for the next step of
      // the loop.
      from.Var->setCurrentIndex(-1);
      from.Criteria->setCurrentIndex(-1);
      Var1Change(k + 1);
      OperatorSelected(from.Operator->currentText(), k + 1);
    }
  } else {
    Var1Change(n);
  }
  DisplayControls();
}

void TSimpleQuery::ClearFilter() {
  for (int n = 4; n >= 1; --n) {
    // Every row is set to "None" and reset through Var1Change.
    row(n).Var->setCurrentIndex(0);
    Var1Change(n);
  }
}

QString TSimpleQuery::GetFilterString() {
  std::vector<FilterRow> rows;
  for (int n = 1; n <= 4; ++n) rows.push_back(rowValues(n));
  // Uses FilterRowCount as last counted, so DisplayControls must run first; OKBtnClick does so.
  return BuildFilterExpression(rows, caseFilter().FilterRowCount, backend());
}

void TSimpleQuery::OKBtnClick() {
  DisplayControls();
  try {
    // FilterExpression is only replaced when the whole expression builds without error.
    caseFilter().FilterExpression = GetFilterString();
  } catch (const std::exception& e) {
    // The dialog stays open so that the value can be corrected.
    ShowErrorMessage(QString::fromStdString(e.what()));
    return;
  }
  close(FilterDialogResult::Apply, QDialog::Accepted);
}

void TSimpleQuery::close(FilterDialogResult result, int code) {
  // outcome_ is stored before done(), so it can be read after exec returns.
  outcome_ = result;
  done(code);
}

std::vector<std::pair<QString, QString>> TSimpleQuery::controlTexts() const {
  std::vector<std::pair<QString, QString>> texts;
  for (const Row& r : rows_) {
    auto add = [&](QWidget* w, const QString& text) {
      // Only shown, enabled controls are saved, so LoadFilter finds no key for the others and
      // leaves them as SetupRow made them.
      if (w && !w->isHidden() && w->isEnabled()) texts.emplace_back(w->objectName(), text);
    };
    add(r.Var, r.Var->currentText());
    add(r.Operator, r.Operator->currentText());
    add(r.Criteria, r.Criteria->currentText());
    add(r.ValueList, r.ValueList->text());
    add(r.Date, r.Date->date().toString(DM().ShortDateFormat));
    if (r.Bool) add(r.Bool, r.Bool->currentText());
  }
  // CodeList1's text is saved whether or not the codes box is shown.
  texts.emplace_back(CodeList1->objectName(), CodeList1->currentText());
  return texts;
}

void TSimpleQuery::SaveFilter() {
  // Nothing is saved while no project is open or the lists await a rebuild.
  if (!ProjectIsOpen() || caseFilter().FilterListsStale) return;
  SaveFilterSection(OptionsFileName(), outcome_, controlTexts());
}

void TSimpleQuery::LoadFilter() {
  const auto values = LoadFilterSection(OptionsFileName());
  auto value = [&](const QString& key) {
    const auto it = values.find(key);
    return it == values.end() ? QString() : it->second;
  };
  loading_ = true;
  for (int n = 1; n <= 4; ++n) {
    Row& r = row(n);
    try {
      // The variable is restored first because Var1Change fills the operator list the saved
      // operator is then looked up in; names no longer in the list are skipped.
      if (QString v = value(r.Var->objectName()); !v.isEmpty()) {
        const int i = r.Var->findText(v);
        if (i >= 0) {
          r.Var->setCurrentIndex(i);
          Var1Change(n);
        }
      }
      if (QString v = value(r.Operator->objectName()); !v.isEmpty()) {
        const int i = r.Operator->findText(v);
        if (i >= 0) r.Operator->setCurrentIndex(i);
      }
      if (QString v = value(r.Criteria->objectName()); !v.isEmpty()) r.Criteria->setEditText(v);
      // The list's checkedChanged is not gated by loading_, so a shown list rewrites Criteria from
      // the restored checks.
      if (QString v = value(r.ValueList->objectName()); !v.isEmpty()) r.ValueList->setText(v);
      if (QString v = value(r.Date->objectName()); !v.isEmpty()) {
        const QDate d = QDate::fromString(v, DM().ShortDateFormat);
        if (d.isValid()) r.Date->setDate(d);
      }
      if (r.Bool)
        if (QString v = value(r.Bool->objectName()); !v.isEmpty()) {
          const int i = r.Bool->findText(v);
          if (i >= 0) r.Bool->setCurrentIndex(i);
        }
    } catch (...) {
    }
  }
  loading_ = false;
}

int TSimpleQuery::LoadLogOptions() {
  FormActivate();
  outcome_ = FilterDialogResult::Cancel;
  // The filter is saved after every close, whichever button ended the dialog, and exec's code is
  // returned unchanged.
  const int r = exec();
  SaveFilter();
  return r;
}

void TSimpleQuery::CodeList1Change() {
  caseFilter().FilterCode1 = CodeList1->currentText();
  // Index 0 counts as no code, so the second list goes back to its first item and hides along with
  // the joiner.
  const bool chosen = CodeList1->currentIndex() > 0;
  if (!chosen && CodeList2->count() > 0) CodeList2->setCurrentIndex(0);
  CodeList2->setVisible(chosen);
  CodeBoolean->setVisible(chosen);
}

void TSimpleQuery::CodeList2Change() { caseFilter().FilterCode2 = CodeList2->currentText(); }

}  // namespace vx
