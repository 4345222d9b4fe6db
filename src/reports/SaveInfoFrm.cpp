/*
 * Builds the dialog that turns the per-case statistics of an analysis run into data-file
 * variables, and drives the export. The constructor lays out the controls and connects every
 * choice to RefreshButtons. RefreshButtons enables the controls that fit the current choices and
 * rebuilds the preview when it is visible. Choices reads the controls into ItemStatisticsOptions,
 * which ItemStatisticsPerCase uses for both the preview and the final write. SaveItemStatistics
 * runs the dialog, then either appends to the open data file or asks for a new file and writes it,
 * putting the data file back on its current record afterwards.
 */
#include "reports/SaveInfoFrm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "data/DataExport.h"
#include "data/DataModule.h"
#include "data/ProjectState.h"
#include "reports/GridTable.h"
#include "reports/SaveInfo.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "services/UserInteraction.h"

namespace vx {

namespace {
// Passed to ItemStatisticsTable as the case limit of the preview.
constexpr int kPreviewCases = 50;
// The variables checked in "Add variables:" the last time the dialog was closed.
QStringList& checkedBefore() {
  // As a function-local static, the list is shared by every dialog in the process and lasts until
  // the program exits.
  static QStringList names;
  return names;
}
bool dataFileOpen() {
  TDM& dm = DM();
  // Which object counts as the open data file depends on DataBackend: StataData for backend 2,
  // Table1 otherwise.
  return dm.DataBackend == 2 ? dm.StataData != nullptr : dm.Table1.active();
}
}  // namespace

TSaveInfoFrm::TSaveInfoFrm(const AnalysisRun& run, EngineQueries& engine, QWidget* parent)
    : QDialog(parent), run_(run), engine_(engine) {
  setObjectName(QStringLiteral("SaveInfoDlg"));
  setWindowTitle(tr("Export to data file"));
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);
  auto* form = new QGridLayout;
  layout->addLayout(form);
  auto named = [](auto* w, const char* name) {
    w->setObjectName(QLatin1String(name));
    return w;
  };
  AppendTo = named(new QRadioButton(tr("Append to current file")), "AppendTo");
  CreateNew = named(new QRadioButton(tr("Create a new data file")), "CreateNew");
  auto* target = new QButtonGroup(this);
  target->addButton(AppendTo);
  target->addButton(CreateNew);
  // Append is the default; ForceNewFile can turn it off.
  AppendTo->setChecked(true);
  form->addWidget(AppendTo, 0, 0);
  form->addWidget(CreateNew, 0, 1);
  TypeOfData = named(new QComboBox, "TypeOfData");
  TypeOfData->addItems(
      {tr("Keyword frequency"), tr("Case occurrence"), tr("Rate per 10,000 words"), tr("TF*IDF")});
  form->addWidget(TypeOfData, 1, 0, 1, 2);
  auto* names = new QButtonGroup(this);
  UseWord = named(new QRadioButton(tr("Keyword")), "UseWord");
  UsePrefix = named(new QRadioButton(tr("Prefix:")), "UsePrefix");
  names->addButton(UseWord);
  names->addButton(UsePrefix);
  UsePrefix->setChecked(true);
  VarPrefix = named(new QLineEdit(QStringLiteral("2")), "VarPrefix");
  VarPrefix->setMaxLength(6);
  // The validator lets users type only letters and underscores, up to the six-character limit.
  VarPrefix->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z_]*")), this));
  form->addWidget(UseWord, 2, 0);
  form->addWidget(UsePrefix, 3, 0);
  form->addWidget(VarPrefix, 3, 1);
  isEmpty = named(new QCheckBox(tr("Save empty categories")), "isEmpty");
  // When the run found no empty categories, the box is disabled, and Choices then reports
  // saveEmpty as false even if the box is checked.
  isEmpty->setEnabled(!run_.emptyCategories.isEmpty());
  form->addWidget(isEmpty, 4, 0, 1, 2);
  CriteriaLabel = named(new QLabel(tr("Criteria:")), "CriteriaLabel");
  RoundingMethod = named(new QComboBox, "RoundingMethod");
  RoundingMethod->addItems({tr("Occur if > 0"), tr("Occur if >= 0.5"), tr("Occur if >= 1.0")});
  // Defaults to "Occur if >= 1.0". Choices casts the index to OccurrenceCriterion, so the items
  // must stay in that enum's order.
  RoundingMethod->setCurrentIndex(2);
  form->addWidget(CriteriaLabel, 5, 0);
  form->addWidget(RoundingMethod, 5, 1);
  OccurrenceGroup = named(new QGroupBox(tr("Variable type (occurrence):")), "OccurrenceGroup");
  auto* occ = new QGridLayout(OccurrenceGroup);
  Occ1 = named(new QRadioButton(tr("Multiple dichotomous variables")), "Occ1");
  Occ2 = named(new QRadioButton(tr("Multiple polynomial variables")), "Occ2");
  Occ3 = named(new QRadioButton(tr("Multiple string variables")), "Occ3");
  OCC4 = named(new QRadioButton(tr("Single compound string")), "OCC4");
  Occ1->setChecked(true);
  occ->addWidget(Occ1, 0, 0, 1, 2);
  occ->addWidget(Occ2, 1, 0, 1, 2);
  occ->addWidget(Occ3, 2, 0, 1, 2);
  occ->addWidget(OCC4, 3, 0, 1, 2);
  NbVarLabel = named(new QLabel(tr("Maximum number of variables:")), "NbVarLabel");
  NbVar = named(new QSpinBox, "NbVar");
  NbVar->setRange(1, 99);
  NbVar->setValue(3);
  occ->addWidget(NbVarLabel, 4, 0);
  occ->addWidget(NbVar, 4, 1);
  OrderByFreq = named(new QCheckBox(tr("Ordered by frequency")), "OrderByFreq");
  IncludeFreq = named(new QCheckBox(tr("Include item frequency")), "IncludeFreq");
  occ->addWidget(OrderByFreq, 5, 0, 1, 2);
  occ->addWidget(IncludeFreq, 6, 0, 1, 2);
  form->addWidget(OccurrenceGroup, 6, 0, 1, 2);
  AddVarLabel = named(new QLabel(tr("Add variables:")), "AddVarLabel");
  AddVarList = named(new QListWidget, "AddVarList");
  AddVarLabel->setBuddy(AddVarList);
  form->addWidget(AddVarLabel, 0, 2);
  form->addWidget(AddVarList, 1, 2, 7, 1);
  SaveTotal = named(new QCheckBox(tr("Save total number of words")), "SaveTotal");
  form->addWidget(SaveTotal, 7, 0, 1, 2);
  Preview = named(new QTableWidget(5, 5), "Preview");
  // The preview starts hidden at the 5 x 5 placeholder size, the same size PreviewBtnClick
  // restores on hide.
  Preview->hide();
  layout->addWidget(Preview);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  OKBtn = named(buttons->button(QDialogButtonBox::Ok), "OKBtn");
  PreviewBtn =
      named(buttons->addButton(tr("Preview \u00BB"), QDialogButtonBox::ActionRole), "PreviewBtn");
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(PreviewBtn, &QPushButton::clicked, this, &TSaveInfoFrm::PreviewBtnClick);
  connect(VarPrefix, &QLineEdit::textEdited, this, [this](const QString& text) {
    // textEdited fires only on user edits, so this setText does not trigger the handler again.
    // Choices upper-cases the prefix as well.
    if (text != text.toUpper()) VarPrefix->setText(text.toUpper());
    RefreshButtons();
  });
  for (QRadioButton* b : {AppendTo, CreateNew, UseWord, UsePrefix, Occ1, Occ2, Occ3, OCC4})
    connect(b, &QRadioButton::toggled, this, [this] { RefreshButtons(); });
  for (QCheckBox* b : {isEmpty, OrderByFreq, IncludeFreq, SaveTotal})
    connect(b, &QCheckBox::toggled, this, [this] { RefreshButtons(); });
  for (QComboBox* c : {TypeOfData, RoundingMethod})
    connect(c, &QComboBox::currentIndexChanged, this, [this] { RefreshButtons(); });
  connect(NbVar, &QSpinBox::valueChanged, this, [this] { RefreshButtons(); });
  // Checking a variable changes no enabled state, so only a visible preview is rebuilt.
  connect(AddVarList, &QListWidget::itemChanged, this, [this] {
    if (Preview->isVisible()) fillPreview();
  });
  // Applies the enabling rules to the defaults before the dialog is shown.
  RefreshButtons();
}

void TSaveInfoFrm::ResetVar(const QStringList& variables, const QStringList& preferred) {
  // Blocking itemChanged during the rebuild keeps a visible preview from being recomputed once per
  // item.
  const QSignalBlocker block(AddVarList);
  QStringList wanted = checkedBefore();
  // Names checked in an earlier dialog and the preferred names are matched case-insensitively; for
  // example, a preferred "age" checks an item "AGE". Wanted names that are not in variables are
  // ignored.
  wanted << preferred;
  AddVarList->clear();
  for (const QString& name : variables) {
    auto* item = new QListWidgetItem(name, AddVarList);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(wanted.contains(name, Qt::CaseInsensitive) ? Qt::Checked : Qt::Unchecked);
  }
}

QStringList TSaveInfoFrm::AddedVariableNames() const {
  QStringList names;
  for (int i = 0; i < AddVarList->count(); ++i)
    if (AddVarList->item(i)->checkState() == Qt::Checked) names << AddVarList->item(i)->text();
  return names;
}

ItemStatisticsOptions TSaveInfoFrm::Choices() const {
  ItemStatisticsOptions o;
  // max(0, ...) turns an empty selection (-1) into the first enum value.
  o.kind = ItemDataKind(std::max(0, TypeOfData->currentIndex()));
  o.criterion = OccurrenceCriterion(std::max(0, RoundingMethod->currentIndex()));
  // If Occ1 or no layout button is checked, the layout is Dichotomous.
  o.layout = Occ2->isChecked()   ? OccurrenceLayout::Polynomial
             : Occ3->isChecked() ? OccurrenceLayout::Strings
             : OCC4->isChecked() ? OccurrenceLayout::Compound
                                 : OccurrenceLayout::Dichotomous;
  o.nbVar = NbVar->value();
  o.orderByFreq = OrderByFreq->isChecked();
  // Item frequency is kept only for the compound layout, even when the box is checked under
  // another layout.
  o.includeFreq = IncludeFreq->isChecked() && o.layout == OccurrenceLayout::Compound;
  // A checked but disabled option counts as off; RefreshButtons disables UseWord for layouts other
  // than Occ1.
  o.useWord = UseWord->isChecked() && UseWord->isEnabled();
  o.prefix = VarPrefix->text().trimmed().toUpper();
  o.saveEmpty = isEmpty->isChecked() && isEmpty->isEnabled();
  o.saveTotal = SaveTotal->isChecked();
  return o;
}

// ForceNewFile checks CreateNew and disables AppendTo. The isEnabled test keeps append off even if
// AppendTo becomes checked again.
bool TSaveInfoFrm::appendChosen() const { return AppendTo->isChecked() && AppendTo->isEnabled(); }

void TSaveInfoFrm::ForceNewFile() {
  CreateNew->setChecked(true);
  AppendTo->setEnabled(false);
}

void TSaveInfoFrm::RefreshButtons() {
  // Added variables go only into a new file, so the list is disabled while appending.
  AddVarList->setEnabled(!appendChosen());
  AddVarLabel->setEnabled(!appendChosen());
  // Index 1 is "Case occurrence", the only type that uses the criterion and the variable-type
  // group; the criterion row is hidden for every other type.
  const bool occurrence = TypeOfData->currentIndex() == 1;
  OccurrenceGroup->setEnabled(occurrence);
  CriteriaLabel->setEnabled(occurrence);
  RoundingMethod->setEnabled(occurrence);
  CriteriaLabel->setVisible(occurrence);
  RoundingMethod->setVisible(occurrence);
  // True when occurrence is chosen with a layout other than Occ1.
  const bool multiple = occurrence && !Occ1->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{NbVar, NbVarLabel, OrderByFreq})
    w->setEnabled(occurrence);
  IncludeFreq->setEnabled(occurrence && OCC4->isChecked());
  // Code, text and compound variables are named by the prefix.
  if (multiple) UsePrefix->setChecked(true);
  UseWord->setEnabled(!multiple);
  VarPrefix->setVisible(UsePrefix->isChecked());
  // OK needs a way to name the variables: either the keyword itself or a non-blank prefix.
  OKBtn->setEnabled(UseWord->isChecked() || !VarPrefix->text().trimmed().isEmpty());
  if (Preview->isVisible()) fillPreview();
}

void TSaveInfoFrm::fillPreview() {
  const ItemStatisticsOptions o = Choices();
  // This is the OK button's condition. With no naming rule, nothing is rebuilt and the previous
  // preview stays.
  if (!o.useWord && o.prefix.isEmpty()) return;
  ItemStatisticsPerCase stats(run_, o, engine_);
  // Added variables are used only for a new file, with some checked and a data file open, the same
  // condition under which SaveItemStatistics adds them.
  if (!appendChosen() && !AddedVariableNames().isEmpty() && dataFileOpen()) {
    // The current record is noted before the table is built and, when positive, gone back to
    // afterwards, so the data file is on the same record after the preview.
    const int current = DM().GetRecordNum();
    stats.setAddedVariables(AddedVariablesOf(AddedVariableNames()));
    // '.' is the decimal separator, and kPreviewCases caps the number of rows built.
    const GridTable table = ItemStatisticsTable(stats, u'.', kPreviewCases);
    if (current > 0) DM().GoToRecord(current);
    showPreview(table);
    return;
  }
  showPreview(ItemStatisticsTable(stats, u'.', kPreviewCases));
}

void TSaveInfoFrm::showPreview(const GridTable& table) {
  Preview->clear();
  Preview->setColumnCount(table.columnCount());
  // Row 0 of the table holds the headings and becomes the header labels, so the widget gets one
  // row fewer. table.cells must hold at least that heading row.
  Preview->setRowCount(std::max(0, table.rowCount() - 1));
  Preview->setHorizontalHeaderLabels(table.cells.front());
  for (int r = 1; r < table.rowCount(); ++r)
    for (int c = 0; c < table.columnCount(); ++c)
      Preview->setItem(r - 1, c, new QTableWidgetItem(table.cell(r, c)));
}

void TSaveInfoFrm::PreviewBtnClick() {
  // Hiding resets the widget to its 5 x 5 placeholder and shrinks the dialog back to fit its
  // content.
  if (Preview->isVisible()) {
    Preview->hide();
    Preview->clear();
    Preview->setRowCount(5);
    Preview->setColumnCount(5);
    PreviewBtn->setText(tr("Preview \u00BB"));
    adjustSize();
    return;
  }
  Preview->show();
  fillPreview();
  PreviewBtn->setText(tr("\u00AB Hide"));
  // Showing grows the dialog by 250 pixels to make room for the table.
  resize(width(), height() + 250);
}

void SaveItemStatistics(const AnalysisRun& run, EngineQueries& engine, QWidget* parent,
                        const std::function<int(TSaveInfoFrm&)>& exec) {
  TSaveInfoFrm dialog(run, engine, parent);
  // Without an open data file the list stays empty, so no variables can be added.
  if (dataFileOpen())
    dialog.ResetVar(ItemAddableVariables(), programState().ChosenIndependentVariables);
  // exec lets a caller run the dialog itself; its result is compared with QDialog::Accepted, just
  // like exec().
  if ((exec ? exec(dialog) : dialog.exec()) != QDialog::Accepted) return;
  // Stored after every accepted dialog, including append, and used by the next ResetVar.
  checkedBefore() = dialog.AddedVariableNames();
  ItemStatisticsPerCase stats(run, dialog.Choices(), engine);
  if (dialog.appendChosen()) {
    AppendItemStatistics(stats);
    return;
  }
  // Without a project the folder is left empty.
  const QString folder = projectState().ProjectFileName.isEmpty()
                             ? QString()
                             : QFileInfo(projectState().ProjectFileName).absolutePath();
  int entry = 1;
  const QString chosen = interaction().chooseSaveFileEntry(
      QObject::tr("Save Word Frequency List As"), folder, ItemFileFilter(), entry);
  if (chosen.isEmpty()) return;
  // The item file dialog has entries 1 to 13; any other value it returns is clamped into that
  // range.
  entry = std::clamp(entry, 1, 13);
  // The typed extension can override the chosen entry. It is mapped to a table entry, then back to
  // the last item entry with that table entry. If no item entry matches, the clamped choice stays.
  const int tableEntry = TableFormatEntryFor(chosen, ItemFileTableEntry(entry));
  for (int e = 1; e <= 13; ++e)
    if (ItemFileTableEntry(e) == tableEntry) entry = e;
  const QString fileName = TableFileNameFor(chosen, ItemFileTableEntry(entry));
  const QStringList added = dialog.AddedVariableNames();
  // The record number is noted only when added variables are written, because only then is it
  // restored.
  const int current = added.isEmpty() ? 0 : DM().GetRecordNum();
  if (!added.isEmpty()) stats.setAddedVariables(AddedVariablesOf(added));
  bool written = false;
  // The record is restored on success and on failure. The exception itself goes on to the caller,
  // unlike SaveTableToDisk, which shows errors itself.
  try {
    written = WriteItemStatisticsFile(stats, fileName, entry);
  } catch (...) {
    if (current > 0) DM().GoToRecord(current);
    throw;
  }
  if (current > 0) DM().GoToRecord(current);
  // A false result means nothing was written, so no open is offered.
  if (!written) return;
  // Spreadsheets, dBase, SPSS and Stata files: the user may look at the result at once.
  if (entry >= 6 && AskYesNo(QStringLiteral("Do you want to open the file?")) && OpenExportedFile())
    OpenExportedFile()(fileName);
}

}  // namespace vx
