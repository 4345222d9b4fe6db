/*
 * Dialog that lets the user bin one variable and store the result. Prepare loads the case texts
 * once into caseTexts_ and builds a first binning with five bins. Control changes are copied into
 * `binning` by RefreshButtons without computing anything; only Generate recomputes, refills the
 * grid and updates the warning about values outside every bin. Grid edits change labels or upper
 * boundaries in place, and OK hands `binning` and caseTexts_ to StoreBins. The filling_ flag keeps
 * the grid and spin box updates made by FillControls from feeding back into these handlers.
 */
#include "data/BinningFrm.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "data/DataModule.h"
#include "data/ProjectPackage.h"
#include "data/TransformVarFrm.h"
#include "data/Variables.h"
#include "platform/Dbf.h"
#include "services/Messages.h"

namespace vx {
namespace {

// Accepts the locale's number format first and falls back to ParseValueText, as LoadValues does.
std::optional<double> numberOfText(const QString& text) {
  bool ok = false;
  const double v = QLocale().toDouble(text.trimmed(), &ok);
  if (ok) return v;
  return ParseValueText(text.trimmed());
}

}  // namespace

TBinningDlg::TBinningDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("BinningDlg"));
  setWindowTitle(tr("Binning"));
  auto* layout = new QVBoxLayout(this);
  AddDestinationControls(this, layout, &isOverwrite, &isNew, &NewVarName);
  auto* method = new QHBoxLayout;
  isEqualIntervals = new QRadioButton(tr("Equal intervals"), this);
  isEqualIntervals->setObjectName(QStringLiteral("isEqualIntervals"));
  isEqualIntervals->setChecked(true);
  isEqualFrequencies = new QRadioButton(tr("Equal frequencies"), this);
  isEqualFrequencies->setObjectName(QStringLiteral("isEqualFrequencies"));
  auto* methods = new QButtonGroup(this);
  methods->addButton(isEqualIntervals);
  methods->addButton(isEqualFrequencies);
  method->addWidget(isEqualIntervals);
  method->addWidget(isEqualFrequencies);
  layout->addLayout(method);
  auto* form = new QFormLayout;
  seBins = new QSpinBox(this);
  seBins->setObjectName(QStringLiteral("seBins"));
  seBins->setRange(2, 50);
  seBins->setValue(5);
  form->addRow(tr("Number of bins:"), seBins);
  edtStart = new QLineEdit(this);
  edtStart->setObjectName(QStringLiteral("edtStart"));
  form->addRow(tr("Start:"), edtStart);
  edtInc = new QLineEdit(this);
  edtInc->setObjectName(QStringLiteral("edtInc"));
  form->addRow(tr("Increment:"), edtInc);
  layout->addLayout(form);
  auto* bounds = new QGroupBox(tr("Boundaries:"), this);
  auto* boundsRow = new QHBoxLayout(bounds);
  rbIncludeBoundary = new QRadioButton(tr("Include upper boundary (<=)"), bounds);
  rbIncludeBoundary->setObjectName(QStringLiteral("rbIncludeBoundary"));
  rbIncludeBoundary->setChecked(true);
  rbExcludeBoundary = new QRadioButton(tr("Exclude upper boundary (<)"), bounds);
  rbExcludeBoundary->setObjectName(QStringLiteral("rbExcludeBoundary"));
  boundsRow->addWidget(rbIncludeBoundary);
  boundsRow->addWidget(rbExcludeBoundary);
  layout->addWidget(bounds);
  btnGenerate = new QPushButton(tr("Generate"), this);
  btnGenerate->setObjectName(QStringLiteral("btnGenerate"));
  layout->addWidget(btnGenerate, 0, Qt::AlignLeft);
  BinGrid = new QTableWidget(0, 3, this);
  BinGrid->setObjectName(QStringLiteral("BinGrid"));
  BinGrid->setHorizontalHeaderLabels({tr("Label"), tr("Upper boundary"), tr("Frequency")});
  BinGrid->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(BinGrid, 1);
  lblWarning = new QLabel(this);
  lblWarning->setObjectName(QStringLiteral("lblWarning"));
  lblWarning->setVisible(false);
  layout->addWidget(lblWarning);
  OKBtn = AddOkCancel(this, layout, &CancelBtn);

  // Changes to the bin count, the method or the boundary choice make the next Generate a full
  // recompute; typed start or increment values do not, so they are used as given.
  connect(seBins, &QSpinBox::valueChanged, this, [this] { RefreshButtons(true); });
  connect(edtStart, &QLineEdit::textEdited, this, [this] { RefreshButtons(false); });
  connect(edtInc, &QLineEdit::textEdited, this, [this] { RefreshButtons(false); });
  for (QRadioButton* b :
       {isEqualIntervals, isEqualFrequencies, rbIncludeBoundary, rbExcludeBoundary})
    connect(b, &QRadioButton::clicked, this, [this] { RefreshButtons(true); });
  connect(btnGenerate, &QPushButton::clicked, this, &TBinningDlg::btnGenerateClick);
  // Changes made while filling_ is set come from the code itself and are ignored.
  connect(BinGrid, &QTableWidget::cellChanged, this, [this](int row, int column) {
    if (filling_) return;
    CellEdited(row, column, BinGrid->item(row, column)->text());
  });
  connect(OKBtn, &QPushButton::clicked, this, &TBinningDlg::OKBtnClick);
}

bool TBinningDlg::Prepare(const QString& variable) {
  source_ = variable;
  NewVarName->clear();
  // A failure while reading the cases is shown, and the dialog is not run.
  try {
    caseTexts_ = LoadBinningValues(variable);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
    return false;
  }
  const int type = DM().GetFieldType(variable);
  // A fresh TtwBinning drops everything left from an earlier variable.
  binning = TtwBinning();
  binning.IntegerVariable = type == ftInteger || type == ftSmallint || type == ftWord;
  binning.LoadValues(caseTexts_, variable);
  {
    // Signals are blocked so that narrowing the maximum, which may lower the value, doesn't call
    // RefreshButtons before the grid is filled.
    const QSignalBlocker block(seBins);
    // The maximum is the distinct text count, capped at 20 and never below 2; e.g. 7 distinct
    // texts allow up to 7 bins.
    seBins->setMaximum(std::max(2, std::min(20, binning.DistinctCount)));
  }
  binning.SetBinCount(5);
  binning.Compute(true);
  FillControls();
  RefreshWarning();
  // Overwriting the source needs a user right; without it, the new-variable option is preselected.
  const bool mayModify = UserHasRight(15);
  isOverwrite->setEnabled(mayModify);
  (mayModify ? isOverwrite : isNew)->setChecked(true);
  return true;
}

int TBinningDlg::Execute(const QString& variable) {
  if (!Prepare(variable)) return QDialog::Rejected;
  return exec();
}

void TBinningDlg::FillControls() {
  // filling_ stays set while the grid and spin box are filled, so cellChanged and valueChanged
  // don't re-enter CellEdited or RefreshButtons.
  filling_ = true;
  BinGrid->setRowCount(int(binning.Bins.size()));
  for (int r = 0; r < int(binning.Bins.size()); ++r) {
    const TtwBinningClass& bin = binning.Bins[size_t(r)];
    BinGrid->setItem(r, 0, new QTableWidgetItem(bin.label));
    BinGrid->setItem(r, 1, new QTableWidgetItem(BinNumberText(bin.upper)));
    auto* frequency = new QTableWidgetItem(QString::number(bin.frequency));
    // Frequencies are derived, so their column is read-only.
    frequency->setFlags(frequency->flags() & ~Qt::ItemIsEditable);
    BinGrid->setItem(r, 2, frequency);
  }
  seBins->setValue(binning.BinCount);
  (binning.EqualIntervals ? isEqualIntervals : isEqualFrequencies)->setChecked(true);
  edtStart->setText(BinNumberText(binning.StartValue));
  edtInc->setText(BinNumberText(binning.Increment));
  edtStart->setEnabled(binning.EqualIntervals);
  edtInc->setEnabled(binning.EqualIntervals);
  filling_ = false;
}

// SetBinCount runs before SetIncrement and SetStart so the end value they derive uses the new
// count; texts that don't parse leave the previous start or increment in place.
void TBinningDlg::RefreshButtons(bool recomputeCause) {
  if (filling_) return;
  const bool intervals = isEqualIntervals->isChecked();
  edtStart->setEnabled(intervals);
  edtInc->setEnabled(intervals);
  binning.SetBinCount(seBins->value());
  if (const std::optional<double> inc = numberOfText(edtInc->text())) binning.SetIncrement(*inc);
  if (const std::optional<double> start = numberOfText(edtStart->text())) binning.SetStart(*start);
  binning.EqualIntervals = intervals;
  binning.IncludeUpper = rbIncludeBoundary->isChecked();
  if (recomputeCause) recompute_ = true;
}

void TBinningDlg::btnGenerateClick() {
  // recompute_ is cleared afterwards, so later Generates keep the typed start and increment until
  // the count, method or boundary choice changes again.
  binning.Compute(recompute_);
  FillControls();
  RefreshWarning();
  recompute_ = false;
}

void TBinningDlg::RefreshWarning() {
  // Counts every value that falls into no bin; StoreBins stores those cases as null.
  const int outside = binning.CountOutside();
  lblWarning->setText(
      QStringLiteral("WARNING: %1 item(s) outside ranges will be stored as missing").arg(outside));
  lblWarning->setVisible(outside > 0);
}

bool TBinningDlg::CellEdited(int row, int column, const QString& text) {
  if (row < 0 || row >= int(binning.Bins.size())) return false;
  TtwBinningClass& bin = binning.Bins[size_t(row)];
  // Puts the previous text back with filling_ set, so the restore doesn't trigger another
  // CellEdited.
  const auto restore = [&](const QString& former) {
    filling_ = true;
    BinGrid->item(row, column)->setText(former);
    filling_ = false;
  };
  if (column == 0) {
    if (text.trimmed().isEmpty()) {
      ShowMessageText(QStringLiteral("Label cannot be blank"));
      restore(bin.label);
      return false;
    }
    // A hand-edited label holds only until the next RecountAndLabel(true), which Compute and
    // boundary edits both call and which relabels every bin.
    bin.label = text;
    bin.automaticLabel = false;
    return true;
  }
  // Edits in the frequency column never change a bin.
  if (column != 1) return false;
  const std::optional<double> value = numberOfText(text);
  // A new boundary must lie strictly between its neighbours' boundaries, which keeps Bins ordered
  // for Classify; e.g. between 10 and 30, only values above 10 and below 30 pass.
  const bool afterPrevious = row == 0 || (value && *value > binning.Bins[size_t(row - 1)].upper);
  const bool beforeNext = row == int(binning.Bins.size()) - 1 ||
                          (value && *value < binning.Bins[size_t(row + 1)].upper);
  if (!value || !afterPrevious || !beforeNext) {
    ShowMessageText(QStringLiteral("The new upper boundary creates bin overlaps"));
    restore(BinNumberText(bin.upper));
    return false;
  }
  bin.upper = *value;
  // Only counts and labels are redone; the other boundaries stay as they are.
  binning.RecountAndLabel(true);
  FillControls();
  RefreshWarning();
  return true;
}

void TBinningDlg::OKBtnClick() {
  BinningRequest request;
  request.source = source_;
  request.overwrite = isOverwrite->isChecked();
  request.newName = NewVarName->text();
  request.bins = &binning;
  // StoreBins classifies the texts read in Prepare, not freshly read field values.
  RunVariableCommand(this, [&] { return StoreBins(request, caseTexts_); });
}

}  // namespace vx
