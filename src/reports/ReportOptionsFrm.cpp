/*
 * Lets the user choose what the retrieval report prints beside each segment and how reference and
 * segment are laid out. The constructor builds the controls, loads the stored options into the
 * options member once, and copies them into the controls through FormActivate. FormActivate runs
 * again on every show. Clicking OK copies the controls back into options and writes them to the
 * settings. The dialog is accepted only when that write succeeds; otherwise the error is shown and
 * the dialog stays open.
 */
#include "reports/ReportOptionsFrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "services/GridHelpers.h"
#include "services/MessageFrm.h"
#include "services/Messages.h"

namespace vx {

TReportOptionsDlg::TReportOptionsDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ReportOptionsDlg"));
  setWindowTitle(tr("Report Options"));
  auto* outer = new QVBoxLayout(this);
  Reference = new QGroupBox(tr("Reference"), this);
  auto* grid = new QGridLayout(Reference);
  // Every checkbox is parented to the Reference group box and gets an object name equal to its
  // member name.
  auto box = [this](const char* name, const QString& caption) {
    auto* b = new QCheckBox(caption, Reference);
    b->setObjectName(QString::fromLatin1(name));
    return b;
  };
  IsCaseLabel = box("IsCaseLabel", tr("Case label"));
  isDocumentVariable = box("isDocumentVariable", tr("Document variable"));
  isManyDocs = box("isManyDocs", tr("if more than one"));
  isMatching = box("isMatching", tr("Matching"));
  isManyMatch = box("isManyMatch", tr("if more than one"));
  IsVariables = box("IsVariables", tr("Values of additional variables"));
  IsPosition = box("IsPosition", tr("Sentence or Paragraph Number"));
  isCategory = box("isCategory", tr("Category"));
  isHighlight = box("isHighlight", tr("Highlight keywords"));
  grid->addWidget(IsCaseLabel, 0, 0);
  grid->addWidget(isDocumentVariable, 1, 0);
  // Each "if more than one" box sits in column 1, beside the option it qualifies.
  grid->addWidget(isManyDocs, 1, 1);
  grid->addWidget(isMatching, 2, 0);
  grid->addWidget(isManyMatch, 2, 1);
  grid->addWidget(IsVariables, 3, 0, 1, 2);
  grid->addWidget(IsPosition, 4, 0, 1, 2);
  grid->addWidget(isCategory, 5, 0, 1, 2);
  grid->addWidget(isHighlight, 6, 0, 1, 2);
  outer->addWidget(Reference);
  auto* layoutRow = new QHBoxLayout;
  layoutRow->addWidget(new QLabel(tr("Layout mode"), this));
  LayoutMode = new QComboBox(this);
  LayoutMode->setObjectName(QStringLiteral("LayoutMode"));
  LayoutMode->addItems(
      {tr("Reference then segment (indented)"), tr("Segment then reference (flush right)")});
  layoutRow->addWidget(LayoutMode, 1);
  outer->addLayout(layoutRow);
  BitBtn1 = new QPushButton(tr("OK"), this);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn1->setDefault(true);
  outer->addWidget(BitBtn1, 0, Qt::AlignRight);
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  // Options are read from storage only here. Later shows re-apply this in-memory copy, so changes
  // made in a dialog closed without OK are discarded at the next show.
  options = LoadReportOptions();
  FormActivate();
}

void TReportOptionsDlg::FormActivate() {
  // An invalid colour leaves the default palette untouched.
  if (MainPageColor().isValid()) {
    QPalette p = palette();
    p.setColor(QPalette::Window, MainPageColor());
    setPalette(p);
  }
  IsCaseLabel->setChecked(options.CaseLabel);
  isDocumentVariable->setChecked(options.DocumentVariable);
  isMatching->setChecked(options.Matching);
  IsVariables->setChecked(options.Variables);
  IsPosition->setChecked(options.Position);
  isManyMatch->setChecked(options.ManyMatches);
  isManyDocs->setChecked(options.ManyDocuments);
  isHighlight->setChecked(options.Highlight);
  // Layout is 0 or 1, as BitBtn1Click stores it, matching the order of the two combo items.
  LayoutMode->setCurrentIndex(options.Layout);
}

void TReportOptionsDlg::BitBtn1Click() {
  options.CaseLabel = IsCaseLabel->isChecked();
  options.DocumentVariable = isDocumentVariable->isChecked();
  options.Matching = isMatching->isChecked();
  options.Variables = IsVariables->isChecked();
  options.Position = IsPosition->isChecked();
  options.ManyMatches = isManyMatch->isChecked();
  options.ManyDocuments = isManyDocs->isChecked();
  options.Highlight = isHighlight->isChecked();
  // Any index other than 1, including -1 when nothing is selected, is stored as 0 (reference then
  // segment).
  options.Layout = LayoutMode->currentIndex() == 1 ? 1 : 0;
  // If the save throws, options already hold the new choices, but the dialog stays open so the
  // user can try again or cancel.
  try {
    SaveReportOptions(options);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
    return;
  }
  accept();
}

void TReportOptionsDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Re-applying on each show makes the controls match the last loaded or accepted values.
  FormActivate();
}

void TReportOptionsDlg::keyPressEvent(QKeyEvent* event) {
  // An Alt press runs InvalidateFormControls on the whole dialog; the key still reaches QDialog
  // afterwards.
  if (event->key() == Qt::Key_Alt) InvalidateFormControls(this);
  QDialog::keyPressEvent(event);
}

}  // namespace vx
