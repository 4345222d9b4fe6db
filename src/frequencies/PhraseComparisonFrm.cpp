/*
 * A dialog for choosing how phrase comparisons are tabulated, which variable they are crossed
 * with, and which statistic is shown. The settings are kept in the shared phraseComparisonOptions.
 * They are read into the controls at construction and again each time the dialog is shown. They
 * are written back on OK and again when the dialog is destroyed. The CrossWith list is rebuilt
 * from programState's chosen independent variables on every show.
 */
#include "frequencies/PhraseComparisonFrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>

#include "frequencies/PhraseOptions.h"
#include "services/ProgramState.h"

namespace vx {

TPhraseComparisonDlg::TPhraseComparisonDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("PhraseComparisonDlg");
  setWindowTitle(tr("Phrase Comparison"));
  auto* layout = new QFormLayout(this);
  PhraseComparisonStat = new QComboBox(this);
  PhraseComparisonStat->setObjectName("PhraseComparisonStat");
  PhraseComparisonStat->addItems(
      {tr("Frequency"), tr("Case occurrence"), tr("Freq per 100 cases"), tr("Case percent")});
  CrossWith = new QComboBox(this);
  CrossWith->setObjectName("CrossWith");
  StatType = new QComboBox(this);
  StatType->setObjectName("StatType");
  // The four entries match the 0 to 3 range that LoadOptions clamps StatType to.
  StatType->addItems(
      {tr("None"), tr("Chi-square"), QStringLiteral("Max Chi\u00b2"), tr("Pearson's R")});
  HighClass = new QCheckBox(tr("Show highest class"), this);
  HighClass->setObjectName("HighClass");
  layout->addRow(tr("Tabulate:"), PhraseComparisonStat);
  layout->addRow(tr("Compare:"), CrossWith);
  layout->addRow(tr("Statistics:"), StatType);
  layout->addRow(HighClass);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName("BitBtn1");
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("BitBtn2");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addRow(buttons);
  const PhraseComparisonOptions& o = phraseComparisonOptions();
  // These indexes are not clamped here; LoadOptions clamps them on every show.
  PhraseComparisonStat->setCurrentIndex(o.PhraseComparisonStat);
  StatType->setCurrentIndex(o.StatType);
  HighClass->setChecked(o.HighClass);
}

// Options are saved on destruction as well, so leaving by Cancel still keeps the current choices.
TPhraseComparisonDlg::~TPhraseComparisonDlg() { SaveOptions(); }

void TPhraseComparisonDlg::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  const QString chosen = CrossWith->currentText();
  CrossWith->clear();
  CrossWith->addItems(programState().ChosenIndependentVariables);
  // The previous choice is kept by its text. When it is gone, findText gives -1 and the first
  // variable is chosen.
  CrossWith->setCurrentIndex(std::max(0, CrossWith->findText(chosen)));
  LoadOptions();
}

void TPhraseComparisonDlg::LoadOptions() {
  PhraseComparisonOptions& o = phraseComparisonOptions();
  o.LoadOptions();
  // Stored values outside 0 to 3 are clamped into range, so a bad value selects the first or last
  // entry instead of none.
  PhraseComparisonStat->setCurrentIndex(std::clamp(o.PhraseComparisonStat, 0, 3));
  StatType->setCurrentIndex(std::clamp(o.StatType, 0, 3));
  HighClass->setChecked(o.HighClass);
}

void TPhraseComparisonDlg::SaveOptions() {
  PhraseComparisonOptions& o = phraseComparisonOptions();
  o.PhraseComparisonStat = PhraseComparisonStat->currentIndex();
  // CrossWith is stored as an index, but on show it is restored by text from the rebuilt list.
  o.CrossWith = CrossWith->currentIndex();
  o.StatType = StatType->currentIndex();
  o.HighClass = HighClass->isChecked();
  o.SaveOptions();
}

void TPhraseComparisonDlg::accept() {
  SaveOptions();
  QDialog::accept();
}

}  // namespace vx
