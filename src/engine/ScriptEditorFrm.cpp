/*
 * Provides the dialogs for Python and R post-processing scripts: the script editor, the definition
 * of a script's prompt variables, a script's settings, the run-time option form built from those
 * variables, and the list from which scripts are run, created, imported or deleted. TScriptEditor
 * keeps the script in script_ and its variables in rows_, mirrored in VarGrid; takeGrid reads the
 * grid back into rows_ and ShowGrid writes rows_ out, so each variable command calls takeGrid
 * first, changes rows_ and ends with ShowGrid. Script() joins grid and editor text into script_
 * before saving, previewing or running. TPostprocessingDlg drives one editor, loading the chosen
 * script into it, and the editor's ScriptsChanged callback reloads the list after a new script is
 * saved. Program-wide services such as project fields, the run environment and the report program
 * come in through scriptFormHooks.
 */
#include "engine/ScriptEditorFrm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QSplitter>
#include <QStyle>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "data/ProjectPackage.h"
#include "engine/Preprocess.h"
#include "engine/QsciWidgets.h"
#include "engine/TW_LB_Interface.h"
#include "services/Folders.h"
#include "services/Messages.h"
#include "services/Settings.h"
#include "services/UserInteraction.h"

namespace vx {

// One hook set for the program; each caller below checks a member before calling it and skips it
// when it is empty.
ScriptFormHooks& scriptFormHooks() {
  static ScriptFormHooks hooks;
  return hooks;
}

namespace {

// Column order of VarGrid; cell and takeGrid both rely on it matching the ScriptVariable fields
// name, type, prompt, description, options and returned value.
enum Column { ColName, ColType, ColPrompt, ColDescription, ColOptions, ColReturned };
const QStringList kColumns = {"Variable",    "Type",    "Prompt",
                              "Description", "Options", "Returned value"};
// 1 << 20 is 1,048,576 bytes, the largest file ImportScript accepts.
constexpr qint64 kImportLimit = 1 << 20;

// Any column past ColOptions yields the returned value.
QString cell(const ScriptVariable& v, int column) {
  switch (column) {
    case ColName:
      return v.name;
    case ColType:
      return v.type;
    case ColPrompt:
      return v.prompt;
    case ColDescription:
      return v.description;
    case ColOptions:
      return v.options;
    default:
      return v.returned;
  }
}

// A key filter: characters matching `refused` are dropped as they are typed.
void refuseCharacters(QLineEdit* edit, const QString& pattern) {
  // The validator accepts only text that wholly matches the pattern, so a typed character that
  // would break the match is refused; the validator is parented to the edit and deleted with it.
  edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
}

}  // namespace

// --- Variable definition ----------------------------------------------------------------------

TScriptVarDefDlg::TScriptVarDefDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("TScriptVarDefDlg");
  setWindowTitle(tr("Variable Definition"));
  auto* form = new QFormLayout(this);
  VarName = new QLineEdit(this);
  VarName->setObjectName("VarName");
  // Variable names may hold only ASCII letters, digits and underscores.
  refuseCharacters(VarName, QStringLiteral("[A-Za-z0-9_]*"));
  nameLabel_ = new QLabel(tr("Name:"), this);
  form->addRow(nameLabel_, VarName);
  VarType = new QComboBox(this);
  VarType->setObjectName("VarType");
  VarType->addItems(ScriptVarTypeNames());
  form->addRow(tr("Type:"), VarType);
  Prompt = new QLineEdit(this);
  Prompt->setObjectName("Prompt");
  // The prompt may not contain "|".
  refuseCharacters(Prompt, QStringLiteral("[^|]*"));
  form->addRow(tr("Prompt:"), Prompt);
  AHint = new QPlainTextEdit(this);
  AHint->setObjectName("AHint");
  AHint->setMaximumHeight(60);
  hintLabel_ = new QLabel(tr("Description:"), this);
  form->addRow(hintLabel_, AHint);
  Values = new QPlainTextEdit(this);
  Values->setObjectName("Values");
  valuesRow_ = Values;
  form->addRow(tr("Options:\r\n(one per line)"), Values);
  auto* range = new QWidget(this);
  auto* grid = new QGridLayout(range);
  grid->setContentsMargins(0, 0, 0, 0);
  // All three range boxes start with four decimals and a step of 0.0001; coupleRange switches them
  // to whole numbers for integer variables.
  auto spin = [this](const char* name) {
    auto* s = new QDoubleSpinBox(this);
    s->setObjectName(name);
    s->setDecimals(4);
    s->setSingleStep(0.0001);
    // The bounds are the limits of a signed 32-bit integer, which coupleRange also uses as its
    // open ends.
    s->setRange(-2147483647, 2147483647);
    return s;
  };
  MinCheck = new QCheckBox(tr("Minimum:"), range);
  MaxCheck = new QCheckBox(tr("Maximum:"), range);
  DefaultCheck = new QCheckBox(tr("Default:"), range);
  MinV = spin("MinV");
  MaxV = spin("MaxV");
  DefaultV = spin("DefaultV");
  grid->addWidget(MinCheck, 0, 0);
  grid->addWidget(MinV, 0, 1);
  grid->addWidget(MaxCheck, 1, 0);
  grid->addWidget(MaxV, 1, 1);
  grid->addWidget(DefaultCheck, 2, 0);
  grid->addWidget(DefaultV, 2, 1);
  // The whole range grid is one form row; RefreshControls shows or hides it through
  // rangeWidgets_.front().
  rangeWidgets_ = {range};
  form->addRow(tr("Range:"), range);
  auto* data = new QWidget(this);
  auto* dataRow = new QHBoxLayout(data);
  dataRow->setContentsMargins(0, 0, 0, 0);
  DataType = new QComboBox(data);
  DataType->setObjectName("DataType");
  DataType->addItems(ScriptDataTypeNames());
  VarOptional = new QCheckBox(tr("Optional"), data);
  VarOptional->setObjectName("VarOptional");
  dataRow->addWidget(DataType);
  dataRow->addWidget(VarOptional);
  dataRow_ = data;
  form->addRow(tr("Data type:"), data);
  BoolDefault = new QCheckBox(tr("Enabled by default"), this);
  BoolDefault->setObjectName("BoolDefault");
  form->addRow(QString(), BoolDefault);
  auto* buttons = new QHBoxLayout;
  OkBtn = new QPushButton(tr("Add"), this);
  OkBtn->setObjectName("OkBtn");
  CancelBtn = new QPushButton(tr("Close"), this);
  CancelBtn->setObjectName("CancelBtn");
  buttons->addStretch();
  buttons->addWidget(OkBtn);
  buttons->addWidget(CancelBtn);
  form->addRow(buttons);

  // Every change to the name, prompt, options or type reruns the OK checks.
  for (QLineEdit* e : {VarName, Prompt})
    connect(e, &QLineEdit::textChanged, this, &TScriptVarDefDlg::RefreshControls);
  connect(Values, &QPlainTextEdit::textChanged, this, &TScriptVarDefDlg::RefreshControls);
  connect(AHint, &QPlainTextEdit::textChanged, this, [this] {
    // The description refuses "|", the grid's field separator.
    if (AHint->toPlainText().contains(u'|')) {
      const QString t = AHint->toPlainText().remove(u'|');
      AHint->setPlainText(t);
    }
  });
  connect(VarType, &QComboBox::currentIndexChanged, this, &TScriptVarDefDlg::RefreshControls);
  // Any change to a range value or its check box re-derives the limits, so maximum and default
  // keep fitting the minimum.
  for (QDoubleSpinBox* s : {MinV, MaxV, DefaultV})
    connect(s, &QDoubleSpinBox::valueChanged, this, &TScriptVarDefDlg::coupleRange);
  // Changing the minimum checks its box, so a typed minimum takes effect without a second click.
  connect(MinV, &QDoubleSpinBox::valueChanged, this, [this] { MinCheck->setChecked(true); });
  for (QCheckBox* c : {MinCheck, MaxCheck, DefaultCheck})
    connect(c, &QCheckBox::toggled, this, &TScriptVarDefDlg::coupleRange);
  connect(OkBtn, &QPushButton::clicked, this, [this] {
    // With no target list, or when StoreInto refuses the input, the dialog stays open.
    if (!rows_ || !StoreInto(*rows_, editedRow_)) return;
    // Editing closes the dialog; adding clears the form for the next variable and leaves it open.
    if (editedRow_ >= 0)
      accept();
    else
      Clear();
  });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  Clear();
}

void TScriptVarDefDlg::Clear() {
  VarName->clear();
  Prompt->clear();
  AHint->clear();
  Values->clear();
  for (QCheckBox* c : {MinCheck, MaxCheck, DefaultCheck, VarOptional, BoolDefault})
    c->setChecked(false);
  RefreshControls();
}

// Example: for an integer variable with minimum 5 checked, MaxV gets a floor of 6 and DefaultV a
// floor of 5; for a float variable MaxV's floor is 5.0001.
void TScriptVarDefDlg::coupleRange() {
  const bool integer = VarType->currentIndex() == svInteger;
  const double step = integer ? 1 : 0.0001;
  for (QDoubleSpinBox* s : {MinV, MaxV, DefaultV}) {
    s->setDecimals(integer ? 0 : 4);
    s->setSingleStep(step);
  }
  // MaxV and DefaultV are silenced while their limits move, because a clamped value would emit
  // valueChanged and call coupleRange again.
  const QSignalBlocker b1(MaxV), b2(DefaultV);
  MaxV->setMinimum(MinCheck->isChecked() ? MinV->value() + step : -2147483647);
  DefaultV->setMinimum(MinCheck->isChecked() ? MinV->value() : -2147483647);
  // With maximum checked the default may not exceed it; unchecked bounds fall back to the full
  // 32-bit range.
  DefaultV->setMaximum(MaxCheck->isChecked() ? MaxV->value() : 2147483647);
}

void TScriptVarDefDlg::RefreshControls() {
  const int kind = VarType->currentIndex();
  // Each field and its form row are hidden together by type, so no bare label is left behind.
  VarName->setVisible(kind != svSection);
  nameLabel_->setVisible(kind != svSection);
  AHint->setVisible(kind != svSection);
  hintLabel_->setVisible(kind != svSection);
  Values->setVisible(kind == svList);
  dataRow_->setVisible(kind == svProjectVariable);
  for (QWidget* w : rangeWidgets_) w->setVisible(kind == svInteger || kind == svFloat);
  BoolDefault->setVisible(kind == svBoolean);
  if (auto* form = qobject_cast<QFormLayout*>(layout())) {
    form->setRowVisible(Values, kind == svList);
    form->setRowVisible(dataRow_, kind == svProjectVariable);
    form->setRowVisible(rangeWidgets_.front(), kind == svInteger || kind == svFloat);
    form->setRowVisible(VarName, kind != svSection);
    form->setRowVisible(AHint, kind != svSection);
  }
  // OK needs a prompt; every type but a section also needs a name.
  bool ok = !Prompt->text().trimmed().isEmpty() &&
            (kind == svSection || !VarName->text().trimmed().isEmpty());
  if (kind == svList) {
    int options = 0;
    for (const QString& line : Values->toPlainText().split(u'\n'))
      if (!line.trimmed().isEmpty()) ++options;
    // A list needs at least two non-blank option lines: "a", an empty line and "b" count 2 and
    // pass.
    ok = ok && options >= 2;
  }
  OkBtn->setEnabled(ok);
  // coupleRange runs last so the spin boxes follow the type just chosen.
  coupleRange();
}

// Adds variables until the user closes; each OK appends through StoreInto and clears the form.
void TScriptVarDefDlg::CreateVariable(std::vector<ScriptVariable>& rows) {
  rows_ = &rows;
  editedRow_ = -1;
  OkBtn->setText(tr("Add"));
  CancelBtn->setText(tr("Close"));
  Clear();
  exec();
}

bool TScriptVarDefDlg::EditVariable(std::vector<ScriptVariable>& rows, int row) {
  // An out-of-range row returns false without opening the dialog.
  if (row < 0 || row >= int(rows.size())) return false;
  rows_ = &rows;
  editedRow_ = row;
  OkBtn->setText(tr("Ok"));
  CancelBtn->setText(tr("Cancel"));
  LoadRow(rows[size_t(row)]);
  return exec() == QDialog::Accepted;
}

void TScriptVarDefDlg::LoadRow(const ScriptVariable& v) {
  // Clear runs first so fields of another type keep nothing from the previous row.
  Clear();
  VarName->setText(v.name);
  // Any type text containing "List" counts as a list; an unknown type gives a negative kind and
  // selects the first entry.
  int kind = v.type.contains(QStringLiteral("List")) ? svList : ScriptVarKindOf(v.type);
  VarType->setCurrentIndex(std::max(0, kind));
  Prompt->setText(v.prompt);
  // Stored descriptions mark line breaks as "^n"; StoreInto writes them back the same way.
  AHint->setPlainText(QString(v.description).replace(QStringLiteral("^n"), QStringLiteral("\n")));
  if (kind == svInteger || kind == svFloat) {
    const NumericRange r = ParseRangeOptions(v.options);
    MinCheck->setChecked(r.hasMin);
    MaxCheck->setChecked(r.hasMax);
    DefaultCheck->setChecked(r.hasDefault);
    MinV->setValue(r.min);
    MaxV->setValue(r.max);
    DefaultV->setValue(r.def);
    // Setting MinV above can check MinCheck through its valueChanged link, so the stored flag is
    // applied again last.
    MinCheck->setChecked(r.hasMin);
  } else if (kind == svList) {
    Values->setPlainText(SplitListOptions(v.options).join(u'\n'));
  } else if (kind == svProjectVariable) {
    // A project variable's options hold its data type, in parentheses when the variable is
    // optional: "(name)" checks Optional and selects "name".
    VarOptional->setChecked(v.options.trimmed().startsWith(u'('));
    QString type = v.options.trimmed();
    // The first and last characters are dropped; a type not in the list selects the first data
    // type.
    if (type.startsWith(u'(')) type = type.mid(1, type.size() - 2);
    DataType->setCurrentIndex(std::max(0, int(ScriptDataTypeNames().indexOf(type))));
  } else if (kind == svBoolean) {
    // Any non-blank option text means the box is enabled by default.
    BoolDefault->setChecked(!v.options.trimmed().isEmpty());
  }
  RefreshControls();
}

// Builds a new ScriptVariable from the form and stores it at row; returns false, leaving rows
// unchanged, on a duplicate name or a list with fewer than two options.
bool TScriptVarDefDlg::StoreInto(std::vector<ScriptVariable>& rows, int row) {
  const int kind = VarType->currentIndex();
  ScriptVariable v;
  if (kind != svSection) {
    v.name = VarName->text().trimmed();
    // Names are compared ignoring case with every other row; the edited row is skipped so it may
    // keep its own name, and sections, having no name, are not checked.
    for (int i = 0; i < int(rows.size()); ++i)
      if (i != row && rows[size_t(i)].name.compare(v.name, Qt::CaseInsensitive) == 0) {
        ShowMessageText(QStringLiteral("Variable name exists "));
        return false;
      }
  }
  // The type text is taken by the combo box index, so ScriptVarTypeNames must list the types in
  // the order of the sv kind values.
  v.type = ScriptVarTypeNames()[kind];
  v.prompt = Prompt->text();
  if (kind != svSection)
    v.description = AHint->toPlainText()
                        .replace(QStringLiteral("\r\n"), QStringLiteral("^n"))
                        .replace(u'\n', QStringLiteral("^n"));
  switch (kind) {
    case svInteger:
    case svFloat: {
      NumericRange r;
      r.hasMin = MinCheck->isChecked();
      r.hasMax = MaxCheck->isChecked();
      r.hasDefault = DefaultCheck->isChecked();
      r.min = MinV->value();
      r.max = MaxV->value();
      r.def = DefaultV->value();
      // RangeOptionsText is told whether the variable is an integer.
      v.options = RangeOptionsText(r, kind == svInteger);
      break;
    }
    case svBoolean:
      v.options = BoolDefault->isChecked() ? QStringLiteral("Enabled") : QString();
      break;
    case svList: {
      QStringList options;
      for (const QString& line : Values->toPlainText().split(u'\n'))
        if (!line.trimmed().isEmpty()) options << line.trimmed();
      if (options.size() < 2) return false;
      v.options = JoinListOptions(options);
      break;
    }
    case svProjectVariable:
      // Optional project variables store their type in parentheses, the form LoadRow reads back.
      v.options = VarOptional->isChecked() ? u'(' + DataType->currentText() + u')'
                                           : DataType->currentText();
      break;
    default:
      break;
  }
  if (row >= 0 && row < int(rows.size())) {
    // An edited row loses its remembered returned value, since its definition may have changed.
    v.returned.clear();
    rows[size_t(row)] = v;
  } else if (rows.size() == 1 && rows.front() == ScriptVariable{}) {
    rows.front() = v;
  } else {
    rows.push_back(v);
  }
  return true;
}

// --- Script settings --------------------------------------------------------------------------

TScriptOptionsDlg::TScriptOptionsDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("TScriptOptionsDlg");
  setWindowTitle(tr("Script Options (with punctuations & paragraphs)"));
  auto* form = new QFormLayout(this);
  ScriptNameEdit = new QLineEdit(this);
  ScriptNameEdit->setObjectName("ScriptNameEdit");
  refuseCharacters(ScriptNameEdit, QStringLiteral("[^\\t\\r\\n*/:<>?\\\\|]*"));
  form->addRow(tr("Name:"), ScriptNameEdit);
  ScriptDescriptionEdit = new QPlainTextEdit(this);
  ScriptDescriptionEdit->setObjectName("ScriptDescriptionEdit");
  form->addRow(tr("Description:"), ScriptDescriptionEdit);
  auto* matrix = new QHBoxLayout;
  const char* captions[] = {"Frequencies",
                            "Case occurrences",
                            "Rate per 10,000",
                            "TFxIDF",
                            "Original text data (sources.tab)",
                            "Tokenized && transformed text (tokens.tab):"};
  // Boxes 0 to 3 sit in the matrix row; boxes 4 and 5 get rows of their own below it.
  for (int i = 0; i < 6; ++i) {
    DataBoxes[i] =
        new QCheckBox(tr(captions[i]).replace(QStringLiteral("&&"), QStringLiteral("&")), this);
    DataBoxes[i]->setObjectName(QStringLiteral("DataBox%1").arg(i + 1));
    connect(DataBoxes[i], &QCheckBox::toggled, this, &TScriptOptionsDlg::RefreshOk);
    if (i < 4) matrix->addWidget(DataBoxes[i]);
  }
  form->addRow(tr("Document x Term matrix (input.tab):"), matrix);
  form->addRow(QString(), DataBoxes[4]);
  auto* tokens = new QHBoxLayout;
  Segmentation = new QComboBox(this);
  Segmentation->setObjectName("Segmentation");
  Segmentation->addItems(
      {tr("not segmented"), tr("segmented by paragraphs"), tr("segmented by sentences")});
  tokens->addWidget(DataBoxes[5]);
  tokens->addWidget(Segmentation);
  form->addRow(QString(), tokens);
  auto* buttons = new QHBoxLayout;
  OKBtn = new QPushButton(tr("OK"), this);
  OKBtn->setObjectName("OKBtn");
  CancelBtn = new QPushButton(tr("Cancel"), this);
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  buttons->addStretch();
  form->addRow(buttons);
  connect(ScriptNameEdit, &QLineEdit::textChanged, this, &TScriptOptionsDlg::RefreshOk);
  connect(OKBtn, &QPushButton::clicked, this, &TScriptOptionsDlg::OKBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// A new script starts with an empty, editable name; an existing one shows its name read-only.
void TScriptOptionsDlg::Prepare(const ScriptFile& script, bool newScript) {
  newScript_ = newScript;
  ScriptNameEdit->setText(newScript ? QString() : script.name);
  ScriptNameEdit->setReadOnly(!newScript);
  ScriptNameEdit->setEnabled(newScript);
  ScriptDescriptionEdit->setPlainText(
      newScript ? QString() : QString(script.description).replace(QStringLiteral("\r\n"), "\n"));
  // The one trailing line break left by the CR LF that TakeOver puts after every line is dropped.
  if (ScriptDescriptionEdit->toPlainText().endsWith(u'\n')) {
    QString t = ScriptDescriptionEdit->toPlainText();
    t.chop(1);
    ScriptDescriptionEdit->setPlainText(t);
  }
  // The data code is six T or F flags for the boxes followed by a segmentation digit: "TTTTFF1"
  // checks the four matrix boxes, leaves sources and tokens off and selects "segmented by
  // paragraphs".
  const QString code = newScript ? QStringLiteral("TTTTFF1") : script.dataCode;
  // A code shorter than six characters leaves the boxes past its end unchecked.
  for (int i = 0; i < 6; ++i) DataBoxes[i]->setChecked(code.mid(i, 1) == u"T");
  const QChar seg = code.size() > 6 ? code[6] : QChar(u'x');
  // A missing seventh character, or one outside "0" to "2", selects "not segmented".
  Segmentation->setCurrentIndex(seg >= u'0' && seg <= u'2' ? seg.unicode() - u'0' : 0);
  RefreshOk();
}

void TScriptOptionsDlg::RefreshOk() {
  bool any = false;
  for (QCheckBox* b : DataBoxes) any = any || b->isChecked();
  // OK needs a trimmed name of at least three characters and at least one data box.
  OKBtn->setEnabled(ScriptNameEdit->text().trimmed().size() >= 3 && any);
}

void TScriptOptionsDlg::OKBtnClick() {
  RefreshOk();
  if (!OKBtn->isEnabled()) return;
  // A new script's name must also be a plain script name, and an existing file of that name is
  // overwritten only when the user agrees.
  if (newScript_ && !IsPlainScriptName(ScriptNameEdit->text().trimmed())) return;
  if (newScript_ && QFileInfo::exists(ScriptFilePath(ScriptNameEdit->text().trimmed())) &&
      !AskYesNo(QStringLiteral("File exists! Do you want to overwrite it?")))
    return;
  accept();
}

// Every description line, the last included, is stored with CR LF after it; an empty description
// stays empty.
void TScriptOptionsDlg::TakeOver(ScriptFile& script) const {
  script.name = ScriptNameEdit->text().trimmed();
  script.description.clear();
  const QString d = ScriptDescriptionEdit->toPlainText();
  if (!d.isEmpty())
    for (const QString& line : d.split(u'\n')) script.description += line + QStringLiteral("\r\n");
  bool boxes[6];
  for (int i = 0; i < 6; ++i) boxes[i] = DataBoxes[i]->isChecked();
  script.dataCode = MakeDataCode(boxes, Segmentation->currentIndex());
}

// --- Run-time option form ---------------------------------------------------------------------

TGetScriptOptionsDlg::TGetScriptOptionsDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("TGetScriptOptionsDlg");
}

// Adds one grid row per field in form order: a bold label across both columns for a section,
// otherwise a right-aligned label and a control chosen by kind. Controls pairs each field with its
// widget for Evaluate.
void TGetScriptOptionsDlg::Build(const ScriptFile& script, const OptionForm& form) {
  setWindowTitle(script.name);
  auto* grid = new QGridLayout(this);
  int row = 0;
  // When sections are present, field labels are indented 34 pixels to sit under them.
  const int indent = form.hasSection ? 34 : 0;
  // The statistic choice appears only for more than one caption; codes_ holds the codes in the
  // same order.
  if (form.statisticCaptions.size() > 1) {
    grid->addWidget(new QLabel(tr("Quantified data"), this), row, 0, Qt::AlignRight);
    StatisticList = new QComboBox(this);
    StatisticList->setObjectName("StatisticList");
    StatisticList->addItems(form.statisticCaptions);
    grid->addWidget(StatisticList, row++, 1);
    codes_ = form.statisticCodes;
  }
  for (const OptionField& f : form.fields) {
    QWidget* control = nullptr;
    switch (f.kind) {
      case svSection: {
        auto* label = new QLabel(f.label, this);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        grid->addWidget(label, row++, 0, 1, 2, Qt::AlignLeft);
        continue;
      }
      case svInteger: {
        auto* s = new QSpinBox(this);
        // An unset bound falls back to the full 32-bit range.
        s->setRange(f.hasMin ? int(f.min) : -2147483647, f.hasMax ? int(f.max) : 2147483647);
        s->setValue(f.value.toInt());
        control = s;
        break;
      }
      case svBoolean: {
        auto* c = new QCheckBox(f.label, this);
        c->setChecked(f.checked);
        control = c;
        break;
      }
      case svList:
      case svProjectVariable: {
        auto* c = new QComboBox(this);
        c->addItems(f.items);
        // A value not among the items selects the first item.
        c->setCurrentIndex(std::max(0, int(f.items.indexOf(f.value))));
        control = c;
        break;
      }
      // Every other kind, floats included, is typed into a line edit.
      default: {
        auto* e = new QLineEdit(f.value, this);
        control = e;
        break;
      }
    }
    // The control is named after the script variable its field belongs to, found through f.row.
    control->setObjectName(script.variables[size_t(f.row)].name);
    control->setToolTip(f.hint);
    // A boolean carries its label on the check box itself, so it gets no label in the first
    // column.
    if (f.kind != svBoolean) {
      auto* label = new QLabel(f.label, this);
      label->setToolTip(f.hint);
      label->setIndent(indent);
      grid->addWidget(label, row, 0, Qt::AlignRight);
    }
    grid->addWidget(control, row++, 1);
    Controls.emplace_back(f, control);
  }
  auto* buttons = new QHBoxLayout;
  OKBtn = new QPushButton(tr("OK"), this);
  OKBtn->setObjectName("OKBtn");
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton(tr("Cancel"), this);
  CancelBtn->setObjectName("CancelBtn");
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  grid->addLayout(buttons, row, 0, 1, 2);
  // OK accepts only after Evaluate has taken every value; script_ and statistic_ are set only by
  // Execute, so a preview built by Build alone never accepts.
  connect(OKBtn, &QPushButton::clicked, this, [this] {
    if (script_ && statistic_ && Evaluate(*script_, *statistic_)) accept();
  });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// Reads each control as text: the spin box text, a boolean spelled for the script's language, the
// combo box entry, or the trimmed line edit text.
bool TGetScriptOptionsDlg::Evaluate(ScriptFile& script, int& statistic) {
  const bool python = IsPythonType(script.type);
  std::vector<QString> values;
  for (const auto& [f, control] : Controls) {
    QString value;
    if (auto* s = qobject_cast<QSpinBox*>(control))
      value = s->text();
    else if (auto* c = qobject_cast<QCheckBox*>(control))
      value = BooleanValueText(c->isChecked(), python);
    else if (auto* l = qobject_cast<QComboBox*>(control))
      value = l->currentText();
    else if (auto* e = qobject_cast<QLineEdit*>(control))
      value = e->text().trimmed();
    // A project variable whose first item is empty may stay blank; any other blank value stops
    // with a message and puts focus on that control.
    const bool optional = f.kind == svProjectVariable && !f.items.isEmpty() && f.items[0].isEmpty();
    if (value.isEmpty() && !optional) {
      ShowMessageText(QStringLiteral("Value of %1 cannot be left blank!")
                          .arg(script.variables[size_t(f.row)].name));
      control->setFocus();
      return false;
    }
    values.push_back(value);
  }
  // Returned values are written only after every control has passed, so a refused form leaves the
  // script's earlier values in place.
  for (size_t i = 0; i < Controls.size(); ++i)
    script.variables[size_t(Controls[i].first.row)].returned = values[i];
  // The statistic is changed only when the form showed a choice, mapping the chosen caption to its
  // code by position.
  if (StatisticList) statistic = codes_.at(size_t(StatisticList->currentIndex()));
  try {
    WriteRememberedValues(script);
  } catch (const std::exception&) {
    // Values are remembered for convenience only.
  }
  return true;
}

// The statistic is set from the form even when no dialog is needed; without fields to ask, Execute
// returns true and shows nothing.
bool TGetScriptOptionsDlg::Execute(ScriptFile& script, int& statistic) {
  std::vector<ProjectVariableInfo> fields;
  if (scriptFormHooks().projectFields) fields = scriptFormHooks().projectFields();
  const OptionForm form = BuildOptionForm(script, ReadRememberedValues(script.name), fields);
  statistic = form.statistic;
  if (!form.needsDialog()) return true;
  Build(script, form);
  script_ = &script;
  statistic_ = &statistic;
  return exec() == QDialog::Accepted;
}

// --- Script editor ----------------------------------------------------------------------------

TScriptEditor::TScriptEditor(QWidget* parent) : QDialog(parent) {
  setObjectName("TScriptEditor");
  setWindowTitle(tr("Script Editor"));
  setSizeGripEnabled(true);
  // Remembered option values last one program run; the run folder holds a run's files.
  DeleteRememberedValues();
  QDir().mkpath(ScriptRunFolder());
  // One variable dialog is reused for every add and edit.
  VarDefDlg = new TScriptVarDefDlg(this);

  auto* layout = new QVBoxLayout(this);
  auto* menuBar = new QMenuBar(this);
  layout->setMenuBar(menuBar);
  FileMenu = menuBar->addMenu(tr("&File"));
  FileMenu->setObjectName("FileMenu");
  QMenu* newMenu = FileMenu->addMenu(tr("New"));
  newMenu->addAction(tr("Python"), this, [this] { NewScript(QStringLiteral("Python"), false); });
  newMenu->addAction(tr("R"), this, [this] { NewScript(QStringLiteral("R"), false); });
  FileMenu->addAction(tr("Save"), this, &TScriptEditor::SaveScript);
  FileMenu->addAction(tr("Save as..."), this, &TScriptEditor::Saveas1Click);
  Reports1 = FileMenu->addAction(tr("Open the report program"), this, [] {
    if (scriptFormHooks().openReports) scriptFormHooks().openReports();
  });
  Reports1->setObjectName("Reports1");
  // The report command is enabled each time the menu opens, and only when the hook reports the
  // report program as installed.
  connect(FileMenu, &QMenu::aboutToShow, this, [this] {
    Reports1->setEnabled(scriptFormHooks().reportsInstalled &&
                         scriptFormHooks().reportsInstalled());
  });
  FileMenu->addAction(tr("Import..."), this, [this] { ImportScript(true); });
  FileMenu->addAction(tr("Export..."), this, &TScriptEditor::Export1Click);
  // Close stops when the user cancels the save question; otherwise the editor is emptied before it
  // closes.
  FileMenu->addAction(tr("Close"), this, [this] {
    if (!OfferToSave()) return;
    ClearAllScript();
    close();
  });
  EditMenu = menuBar->addMenu(tr("&Edit"));
  EditMenu->setObjectName("EditMenu");
  Undo1 = EditMenu->addAction(tr("Undo"), QKeySequence::Undo, this, [this] { ScriptMemo->undo(); });
  Redo1 = EditMenu->addAction(tr("Redo"), this, [this] { ScriptMemo->redo(); });
  // Redo stays hidden; its enabled state is still updated when the menu opens.
  Redo1->setVisible(false);
  Cut1 = EditMenu->addAction(tr("Cut"), QKeySequence::Cut, this, [this] { ScriptMemo->cut(); });
  Copy1 = EditMenu->addAction(tr("Copy"), QKeySequence::Copy, this, [this] { ScriptMemo->copy(); });
  Paste1 =
      EditMenu->addAction(tr("Paste"), QKeySequence::Paste, this, [this] { ScriptMemo->paste(); });
  EditMenu->addAction(tr("Select all"), QKeySequence::SelectAll, this,
                      [this] { ScriptMemo->selectAll(); });
  EditMenu->addAction(tr("Find..."), QKeySequence::Find, this, [this] { find(false); });
  EditMenu->addAction(tr("Replace..."), QKeySequence(Qt::CTRL | Qt::Key_R), this,
                      [this] { find(true); });
  EditMenu->addAction(tr("Settings..."), this, &TScriptEditor::Editdescription1Click);
  // The edit commands follow the editor's state each time the menu opens; Paste asks Scintilla
  // whether the clipboard can be pasted.
  connect(EditMenu, &QMenu::aboutToShow, this, [this] {
    Undo1->setEnabled(ScriptMemo->isUndoAvailable());
    Redo1->setEnabled(ScriptMemo->isRedoAvailable());
    Cut1->setEnabled(ScriptMemo->hasSelectedText());
    Copy1->setEnabled(ScriptMemo->hasSelectedText());
    Paste1->setEnabled(ScriptMemo->SendScintilla(QsciScintillaBase::SCI_CANPASTE) != 0);
  });
  RunMenu = menuBar->addMenu(tr("&Run"));
  RunMenu->setObjectName("RunMenu");
  TestDialog1 = RunMenu->addAction(tr("Test Dialog Box..."), this, &TScriptEditor::TestBtnClick);
  RunScript1 = RunMenu->addAction(tr("Run Script..."), this, &TScriptEditor::RunBtnClick);
  RunMenu->addAction(tr("Console..."), this, &TScriptEditor::Pythonconsole1Click);
  // The grid is read first so the test entry sees the current variables: testing needs a first row
  // with a type, running needs more than one script line.
  connect(RunMenu, &QMenu::aboutToShow, this, [this] {
    takeGrid();
    TestDialog1->setEnabled(!rows_.empty() && !rows_.front().type.isEmpty());
    RunScript1->setEnabled(ScriptMemo->lines() > 1);
  });

  auto* bar = new QToolBar(this);
  // Creates a tool button labelled with its hint and connects it to the given member function.
  auto tool = [this, bar](QToolButton*& b, const char* name, const QString& hint,
                          void (TScriptEditor::*slot)()) {
    b = new QToolButton(bar);
    b->setObjectName(name);
    b->setText(hint);
    b->setToolTip(hint);
    bar->addWidget(b);
    connect(b, &QToolButton::clicked, this, slot);
  };
  tool(NewBtn, "NewBtn", tr("New variable"), &TScriptEditor::NewBtnClick);
  tool(DeleteBtn, "DeleteBtn", tr("Delete variable"), &TScriptEditor::DeleteBtnClick);
  tool(EditBtn, "EditBtn", tr("Edit variable"), &TScriptEditor::EditBtnClick);
  tool(UpBtn, "UpBtn", tr("Up"), &TScriptEditor::UpBtnClick);
  tool(DownBtn, "DownBtn", tr("Down"), &TScriptEditor::DownBtnClick);
  tool(TestBtn, "TestBtn", tr("Preview the dialog box"), &TScriptEditor::TestBtnClick);
  tool(SaveBtn, "SaveBtn", tr("Save"), &TScriptEditor::SaveScript);
  tool(RunBtn, "RunBtn", tr("Run the script"), &TScriptEditor::RunBtnClick);
  layout->addWidget(bar);

  auto* splitter = new QSplitter(Qt::Vertical, this);
  // The grid starts with one row for the placeholder variable; cells are edited only through the
  // variable dialog.
  VarGrid = new QTableWidget(1, 6, splitter);
  VarGrid->setObjectName("VarGrid");
  VarGrid->setHorizontalHeaderLabels(kColumns);
  VarGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  VarGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  VarGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  connect(VarGrid, &QTableWidget::currentCellChanged, this, &TScriptEditor::RefreshButtons);
  connect(VarGrid, &QTableWidget::cellDoubleClicked, this, &TScriptEditor::EditBtnClick);
  ScriptMemo = new QsciScintilla(splitter);
  ScriptMemo->setObjectName("Script");
  ScriptMemo->setUtf8(true);
  ScriptMemo->setFolding(QsciScintilla::BoxedTreeFoldStyle);
  ScriptMemo->setMarginLineNumbers(0, true);
  ScriptMemo->setMarginWidth(0, QStringLiteral("00000"));
  // Margin 1 marks the lines changed since the script was loaded or saved.
  ScriptMemo->setMarginType(1, QsciScintilla::SymbolMargin);
  ScriptMemo->setMarginWidth(1, 6);
  ScriptMemo->setMarginMarkerMask(1, 1);
  ScriptMemo->markerDefine(QsciScintilla::FullRectangle, 0);
  ScriptMemo->setMarkerBackgroundColor(QColor(255, 200, 0), 0);
  ScriptMemo->setIndentationsUseTabs(true);
  ScriptMemo->setTabWidth(4);
  ScriptMemo->setAutoIndent(true);
  // Each text change marks the cursor's line in margin 1 and flags the script modified; loading
  // and saving clear the marks afterwards.
  connect(ScriptMemo, &QsciScintilla::textChanged, this, [this] {
    int line = 0, index = 0;
    ScriptMemo->getCursorPosition(&line, &index);
    ScriptMemo->markerAdd(line, 0);
    Modified = true;
  });
  layout->addWidget(splitter);
  setLexer();
  ClearAllScript();
  resize(800, 600);
}

void TScriptEditor::setLexer() {
  // QScintilla has no R lexer; R shares Python's comments, strings and numbers.
  auto* lexer = new QsciLexerPython(ScriptMemo);
  lexer->setFoldComments(true);
  ScriptMemo->setLexer(lexer);
}

// Refreshes script_ from grid and editor and returns it by reference, so a caller that needs a
// snapshot must copy it.
ScriptFile& TScriptEditor::Script() {
  takeGrid();
  script_.variables = rows_;
  script_.body = ScriptMemo->text();
  return script_;
}

// Rebuilds rows_ from the cells; a missing item leaves that field empty.
void TScriptEditor::takeGrid() {
  rows_.clear();
  for (int r = 0; r < VarGrid->rowCount(); ++r) {
    ScriptVariable v;
    QString* cells[] = {&v.name, &v.type, &v.prompt, &v.description, &v.options, &v.returned};
    for (int c = 0; c < 6; ++c)
      if (QTableWidgetItem* item = VarGrid->item(r, c)) *cells[c] = item->text();
    rows_.push_back(v);
  }
  // An empty grid keeps one empty row.
  if (rows_.size() > 1 || (rows_.size() == 1 && !(rows_.front() == ScriptVariable{}))) return;
  rows_.assign(1, ScriptVariable{});
}

void TScriptEditor::ShowGrid() {
  const int current = VarGrid->currentRow();
  if (rows_.empty()) rows_.assign(1, ScriptVariable{});
  VarGrid->setRowCount(int(rows_.size()));
  for (int r = 0; r < int(rows_.size()); ++r)
    for (int c = 0; c < 6; ++c)
      VarGrid->setItem(r, c, new QTableWidgetItem(cell(rows_[size_t(r)], c)));
  VarGrid->resizeColumnsToContents();
  for (int c = 0; c < 6; ++c) VarGrid->setColumnWidth(c, std::min(300, VarGrid->columnWidth(c)));
  // The current row is kept within range: -1 with three rows selects row 0, and 5 selects row 2.
  VarGrid->setCurrentCell(std::clamp(current, 0, int(rows_.size()) - 1), 0);
  RefreshButtons();
}

void TScriptEditor::RefreshButtons() {
  const int row = VarGrid->currentRow();
  // The buttons act only on a row whose Type cell is filled, so the placeholder row enables none
  // of them.
  const bool data =
      row >= 0 && VarGrid->item(row, ColType) && !VarGrid->item(row, ColType)->text().isEmpty();
  EditBtn->setEnabled(data);
  DeleteBtn->setEnabled(data);
  DownBtn->setEnabled(data && row < VarGrid->rowCount() - 1);
  UpBtn->setEnabled(data && row > 0);
  TestBtn->setEnabled(data);
}

// script_'s name and type survive; only its description, the grid and the text are cleared.
void TScriptEditor::ClearAllScript() {
  rows_.assign(1, ScriptVariable{});
  ShowGrid();
  ScriptMemo->clear();
  ScriptMemo->markerDeleteAll(0);
  script_.description.clear();
  Modified = false;
  RefreshButtons();
}

void TScriptEditor::LoadScript(const QString& name) {
  // The current type is kept and reused when the file gives none.
  const QString type = script_.type;
  ClearAllScript();
  script_ = ReadScriptFile(ScriptFilePath(name));
  if (script_.type.isEmpty()) script_.type = type;
  rows_ = script_.variables;
  ShowGrid();
  ScriptMemo->setText(script_.body);
  // Setting the text marks a line through textChanged, so markers and Modified are reset
  // afterwards.
  ScriptMemo->markerDeleteAll(0);
  Modified = false;
}

void TScriptEditor::SaveScript() {
  // An unnamed script goes through Save as, which asks for a name first.
  if (script_.name.isEmpty()) {
    Saveas1Click();
    return;
  }
  try {
    // On a write error the message is shown and the script stays marked modified.
    WriteScriptFile(ScriptFilePath(script_.name), Script());
    Modified = false;
    ScriptMemo->markerDeleteAll(0);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
}

bool TScriptEditor::OfferToSave() {
  if (!Modified) return true;
  const bool yes =
      AskYesNo(QStringLiteral("The script has been modified. Do you want to save the changes?"));
  // Cancel ends the caller's action; Yes saves first and No carries on without saving.
  if (QuestionCancelled()) return false;
  if (yes) SaveScript();
  return true;
}

void TScriptEditor::NewBtnClick() {
  takeGrid();
  // The dialog writes straight into rows_, which ShowGrid then draws.
  VarDefDlg->CreateVariable(rows_);
  Modified = true;
  ShowGrid();
}

void TScriptEditor::EditBtnClick() {
  takeGrid();
  const int row = VarGrid->currentRow();
  // The placeholder row, with no type, cannot be edited.
  if (row < 0 || rows_[size_t(row)].type.isEmpty()) return;
  VarDefDlg->EditVariable(rows_, row);
  Modified = true;
  ShowGrid();
}

void TScriptEditor::DeleteBtnClick() {
  takeGrid();
  const int row = VarGrid->currentRow();
  if (row < 0 || !AskYesNo(QStringLiteral("Do you want to delete this variable?"))) return;
  // Deleting the only row leaves an empty placeholder in its place.
  if (rows_.size() == 1)
    rows_.front() = ScriptVariable{};
  else
    rows_.erase(rows_.begin() + row);
  Modified = true;
  ShowGrid();
}

void TScriptEditor::UpBtnClick() {
  takeGrid();
  const int row = VarGrid->currentRow();
  if (row <= 0 || row >= int(rows_.size())) return;
  std::swap(rows_[size_t(row)], rows_[size_t(row - 1)]);
  Modified = true;
  ShowGrid();
  // The selection follows the moved row.
  VarGrid->setCurrentCell(row - 1, 0);
}

void TScriptEditor::DownBtnClick() {
  takeGrid();
  const int row = VarGrid->currentRow();
  if (row < 0 || row + 1 >= int(rows_.size())) return;
  std::swap(rows_[size_t(row)], rows_[size_t(row + 1)]);
  Modified = true;
  ShowGrid();
  VarGrid->setCurrentCell(row + 1, 0);
}

// Previews on a copy with the remembered values; the preview has no target script, so its OK never
// accepts and nothing is stored.
void TScriptEditor::TestBtnClick() {
  ScriptFile copy = Script();
  std::vector<ProjectVariableInfo> fields;
  if (scriptFormHooks().projectFields) fields = scriptFormHooks().projectFields();
  TGetScriptOptionsDlg preview(this);
  preview.Build(copy, BuildOptionForm(copy, ReadRememberedValues(copy.name), fields));
  preview.setModal(true);
  preview.exec();
}

bool TScriptEditor::RunTheScript(const QString& title) {
  ScriptRunEnvironment env;
  if (scriptFormHooks().runEnvironment) env = scriptFormHooks().runEnvironment();
  // The option form is supplied here so the run asks its questions with this editor as parent.
  env.askOptions = [this](ScriptFile& s, int& statistic) {
    TGetScriptOptionsDlg form(this);
    return form.Execute(s, statistic);
  };
  return vx::RunTheScript(Script(), title, env);
}

void TScriptEditor::RunBtnClick() {
  if (!OfferToSave()) return;
  // The save offer comes first, then right 22 is required to run.
  if (!UserHasRight(22)) return;
  RunTheScript(script_.name);
}

// Called from the list (fromList), no save is offered and a cancelled settings dialog leaves the
// editor open.
bool TScriptEditor::NewScript(const QString& type, bool fromList) {
  if (!fromList && !OfferToSave()) return false;
  ClearAllScript();
  script_ = ScriptFile{};
  script_.type = type;
  TScriptOptionsDlg settings(this);
  settings.Prepare(script_, true);
  if (settings.exec() != QDialog::Accepted) {
    if (!fromList) close();
    return false;
  }
  settings.TakeOver(script_);
  ClearAllScript();
  SaveScript();
  // ScriptsChanged lets the list dialog reload once the new file exists.
  if (ScriptsChanged) ScriptsChanged();
  return true;
}

void TScriptEditor::Saveas1Click() {
  TScriptOptionsDlg settings(this);
  // The settings open as for a new script, with an empty, editable name.
  settings.Prepare(script_, true);
  if (settings.exec() != QDialog::Accepted) return;
  ScriptFile next = Script();
  settings.TakeOver(next);
  // Overwriting is asked only when the chosen name's file exists and is not the current script's
  // own name.
  if (QFileInfo::exists(ScriptFilePath(next.name)) && next.name != script_.name &&
      !AskYesNo(QStringLiteral("The file exists. Do you want to overwrite it?")))
    return;
  script_ = next;
  SaveScript();
}

void TScriptEditor::Editdescription1Click() {
  TScriptOptionsDlg settings(this);
  settings.Prepare(script_, false);
  if (settings.exec() != QDialog::Accepted) return;
  const QString name = script_.name;
  settings.TakeOver(script_);
  // The name is restored after TakeOver; the change is only marked modified, not saved.
  script_.name = name;
  Modified = true;
}

void TScriptEditor::Export1Click() {
  // Export copies the saved file, so unsaved changes must be saved first and the script must have
  // a name.
  if (!OfferToSave() || script_.name.isEmpty()) return;
  QString target =
      interaction().chooseSaveFile(tr("Export"), script_.name + QStringLiteral(".vscr"),
                                   QStringLiteral("Python or R script for Verbolex|*.vscr"));
  if (target.isEmpty()) return;
  // Whatever extension was chosen is replaced by .vscr: "a.b.txt" becomes "a.b.vscr" in the same
  // folder.
  target = QFileInfo(target).absolutePath() + u'/' + QFileInfo(target).completeBaseName() +
           QStringLiteral(".vscr");
  if (!CopyFileReplace(ScriptFilePath(script_.name), target))
    ShowErrorMessage(QStringLiteral("Unable to write %1").arg(QDir::toNativeSeparators(target)));
}

bool TScriptEditor::ImportScript(bool fromMenu) {
  if (fromMenu && !OfferToSave()) return false;
  const QString source = interaction().chooseOpenFile(
      tr("Import"), QString(), QStringLiteral("Python or R script for Verbolex|*.vscr"));
  if (source.isEmpty()) return false;
  const QFileInfo info(source);
  // Only a plain script file of a sensible size is taken into the shared folder.
  if (!info.isFile() || info.size() > kImportLimit || !IsPlainScriptName(info.completeBaseName())) {
    ShowMessageText(QStringLiteral("%1 cannot be imported").arg(QDir::toNativeSeparators(source)));
    return false;
  }
  // The imported file keeps its base name inside the scripts folder.
  const QString target = ScriptFilePath(info.completeBaseName());
  if (QFileInfo::exists(target) &&
      !AskYesNo(
          QStringLiteral("This external routine already exists. Do you want to overwrite it?")))
    return false;
  QDir().mkpath(ScriptsFolder());
  if (!CopyFileReplace(source, target)) {
    ShowErrorMessage(QStringLiteral("Unable to write %1").arg(QDir::toNativeSeparators(target)));
    return false;
  }
  // LastImported lets the list dialog select the new script.
  LastImported = info.completeBaseName();
  // Only an import from the menu asks whether to open the file.
  if (fromMenu && AskYesNo(QStringLiteral("Do you want to open the file?"))) {
    try {
      LoadScript(LastImported);
    } catch (const std::exception& e) {
      ShowErrorMessage(QString::fromUtf8(e.what()));
    }
  }
  return true;
}

void TScriptEditor::Pythonconsole1Click() {
  try {
    if (IsPythonType(script_.type)) {
      // Python opens its console only after the environment check passes; a script type starting
      // with "R" opens the R console when R is installed.
      if (CheckPythonEnvironment()) twPython_OpenPythonConsole(0);
    } else if (script_.type.startsWith(u'R')) {
      if (twR_IsInstalled(0)) twR_OpenRConsole(0);
    }
  } catch (const std::exception& e) {
    ShowMessageText(QString::fromUtf8(e.what()));
  }
}

void TScriptEditor::find(bool replace) {
  bool ok = false;
  const QString what = QInputDialog::getText(this, replace ? tr("Replace") : tr("Find"),
                                             tr("Find:"), QLineEdit::Normal, QString(), &ok);
  if (!ok || what.isEmpty()) return;
  if (!replace) {
    // Plain text, ignoring case, matching inside words, forward, without wrapping at the end.
    if (!ScriptMemo->findFirst(what, false, false, false, false, true))
      ShowMessageText(
          QStringLiteral("Finished searching the document. The search item was not found."));
    return;
  }
  const QString with = QInputDialog::getText(this, tr("Replace"), tr("Replace with:"),
                                             QLineEdit::Normal, QString(), &ok);
  if (!ok) return;
  if (!ScriptMemo->findFirst(what, false, false, false, false, true)) {
    ShowMessageText(QStringLiteral("Text not found"));
    return;
  }
  // Replaces the match just found, then each later match up to the end, since the search does not
  // wrap.
  do ScriptMemo->replace(with);
  while (ScriptMemo->findNext());
}

// --- Post-processing list ---------------------------------------------------------------------

TPostprocessingDlg::TPostprocessingDlg(TScriptEditor* editor, QWidget* parent)
    : QDialog(parent), editor_(editor) {
  setObjectName("TPostprocessingDlg");
  setWindowTitle(tr("Postprocessing Scripts"));
  setSizeGripEnabled(true);
  auto* layout = new QFormLayout(this);
  ScriptList = new QComboBox(this);
  ScriptList->setObjectName("ScriptList");
  ScriptList->setMaxVisibleItems(30);
  layout->addRow(tr("Script:"), ScriptList);
  ScriptDesc = new QPlainTextEdit(this);
  ScriptDesc->setObjectName("ScriptDesc");
  ScriptDesc->setReadOnly(true);
  layout->addRow(tr("Description:"), ScriptDesc);
  RunBtn = new QToolButton(this);
  RunBtn->setObjectName("RunBtn");
  RunBtn->setText(tr("Run"));
  RunBtn->setToolTip(tr("Run the selected post-processing script"));
  // Clicking runs the script; the arrow opens the menu of the other commands.
  RunBtn->setPopupMode(QToolButton::MenuButtonPopup);
  PopupMenu1 = new QMenu(RunBtn);
  PopupMenu1->setObjectName("PopupMenu1");
  Run1 = PopupMenu1->addAction(tr("Run"), this, &TPostprocessingDlg::RunBtnClick);
  QMenu* newMenu = PopupMenu1->addMenu(tr("New script"));
  NewScript1 = newMenu->menuAction();
  Python1 = newMenu->addAction(tr("Python..."), this, [this] { NewScriptClick("Python"); });
  R1 = newMenu->addAction(tr("R..."), this, [this] { NewScriptClick("R"); });
  Stata1 = newMenu->addAction(tr("Stata..."), this, [this] { NewScriptClick("Stata"); });
  Stata1->setVisible(false);
  Import1 = PopupMenu1->addAction(tr("Import..."), this, &TPostprocessingDlg::Import1Click);
  Editscript1 =
      PopupMenu1->addAction(tr("Edit script..."), this, &TPostprocessingDlg::Editscript1Click);
  Deletescript1 =
      PopupMenu1->addAction(tr("Delete script"), this, &TPostprocessingDlg::Delete1Click);
  RunBtn->setMenu(PopupMenu1);
  connect(PopupMenu1, &QMenu::aboutToShow, this, &TPostprocessingDlg::PopupMenu1Popup);
  connect(RunBtn, &QToolButton::clicked, this, &TPostprocessingDlg::RunBtnClick);
  layout->addRow(RunBtn);
  connect(ScriptList, &QComboBox::currentIndexChanged, this, &TPostprocessingDlg::ScriptListChange);
  // The editor reloads this list whenever it creates a script; the callback holds a pointer to
  // this dialog.
  editor_->ScriptsChanged = [this] { ReloadList(); };
}

// The chosen script is written under OPTIONS so the next first showing can select it again.
TPostprocessingDlg::~TPostprocessingDlg() {
  try {
    WriteIniString(QStringLiteral("OPTIONS"), QStringLiteral("Script"), ScriptList->currentText());
  } catch (const std::exception&) {
    // The choice is a convenience only.
  }
}

void TPostprocessingDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The first showing takes the saved choice; later showings keep the current one across the
  // reload.
  const QString previous = firstActivation_ ? ReadIniString(QStringLiteral("OPTIONS"),
                                                            QStringLiteral("Script"), QString())
                                            : ScriptList->currentText();
  firstActivation_ = false;
  ReloadList();
  choose(previous);
}

void TPostprocessingDlg::choose(const QString& name) {
  const int at = ScriptList->findText(name);
  // An unknown name leaves the selection as it was; the description is refreshed either way.
  if (at >= 0) ScriptList->setCurrentIndex(at);
  ScriptListChange();
}

void TPostprocessingDlg::ReloadList() {
  const QString previous = ScriptList->currentText();
  const QSignalBlocker block(ScriptList);
  ScriptList->clear();
  for (const QString& name : ListScriptNames()) {
    QFile file(ScriptFilePath(name));
    // A script counts as Python when its decoded text contains "Python" anywhere; the flag picks
    // the icon and is stored as item data.
    const bool python =
        file.open(QIODevice::ReadOnly) && DecodeScriptBytes(file.readAll()).contains("Python");
    ScriptList->addItem(
        style()->standardIcon(python ? QStyle::SP_FileIcon : QStyle::SP_FileDialogDetailedView),
        name, python);
  }
  const int at = ScriptList->findText(previous);
  // Falls back to the first script when the previous one is gone, and to no selection on an empty
  // list.
  ScriptList->setCurrentIndex(at >= 0 ? at : (ScriptList->count() ? 0 : -1));
  ScriptListChange();
}

void TPostprocessingDlg::ScriptListChange() {
  ScriptDesc->setPlainText(ScriptList->currentIndex() < 0
                               ? QString()
                               : ReadScriptDescription(ScriptFilePath(ScriptList->currentText()))
                                     .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void TPostprocessingDlg::PopupMenu1Popup() {
  const bool chosen = ScriptList->currentIndex() >= 0;
  const bool edit = UserHasRight(23);
  // Run needs a chosen script and right 22; editing and deleting also need right 23, while import
  // and new need only right 23.
  Run1->setEnabled(chosen && UserHasRight(22));
  Editscript1->setEnabled(Run1->isEnabled() && edit);
  Deletescript1->setEnabled(Run1->isEnabled() && edit);
  Import1->setEnabled(edit);
  NewScript1->setEnabled(edit);
}

void TPostprocessingDlg::RunBtnClick() {
  if (ScriptList->currentIndex() < 0) {
    ShowMessageText(QStringLiteral("Select a script to run."));
    return;
  }
  if (!UserHasRight(22)) return;
  try {
    editor_->LoadScript(ScriptList->currentText());
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
    return;
  }
  // The list closes only when the run reports success.
  if (editor_->RunTheScript(ScriptList->currentText())) accept();
}

void TPostprocessingDlg::NewScriptClick(const QString& type) {
  if (!UserHasRight(23)) return;
  if (!editor_->NewScript(type, true)) return;
  // The name is read before the editor opens, so the list can select the new script afterwards.
  const QString name = editor_->Script().name;
  editor_->exec();
  ReloadList();
  choose(name);
}

void TPostprocessingDlg::Editscript1Click() {
  if (ScriptList->currentIndex() < 0 || !UserHasRight(23)) return;
  try {
    editor_->LoadScript(ScriptList->currentText());
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
    return;
  }
  editor_->exec();
  // The list is reloaded after editing, in case the script was saved under a new name.
  ReloadList();
}

void TPostprocessingDlg::Delete1Click() {
  if (ScriptList->currentIndex() < 0 || !UserHasRight(23)) return;
  if (!AskYesNo(QStringLiteral("Are you sure you want to delete this routine?"))) return;
  QFile::remove(ScriptFilePath(ScriptList->currentText()));
  // The reload shows the list as it is after the removal.
  ReloadList();
}

void TPostprocessingDlg::Import1Click() {
  if (!UserHasRight(23) || !editor_->ImportScript(false)) return;
  ReloadList();
  // Selects the script ImportScript just copied in.
  choose(editor_->LastImported);
}

}  // namespace vx
