/*
 * Dialog that either extracts text on a topic from one blob field or summarizes it, for the
 * current case or all cases, and passes an ExtractChoice to RunExtraction. Activate fills the
 * document list and refuses when no blob field exists. Refresh keeps the prompt label and OK state
 * in step with every edit, and OKBtnClick remembers the chosen document for the next opening.
 */
#include "ai/AIExtractFrm.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>

#include "ai/AIHub.h"
#include "data/DataModule.h"
#include "platform/Dbf.h"

namespace vx {

TAIExtractDlg::TAIExtractDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("AIExtractDlg"));
  setWindowTitle(tr("AI Extraction / Summarization"));
  auto* layout = new QVBoxLayout(this);
  auto* taskRow = new QHBoxLayout;
  taskRow->addWidget(new QLabel(tr("Task:"), this));
  isExtraction = new QRadioButton(tr("Text extraction"), this);
  isSummary = new QRadioButton(tr("Summary"), this);
  isExtraction->setChecked(true);
  taskRow->addWidget(isExtraction);
  taskRow->addWidget(isSummary);
  layout->addLayout(taskRow);
  Label1 = new QLabel(this);
  TopicText = new QPlainTextEdit(this);
  TopicText->setObjectName(QStringLiteral("TopicText"));
  layout->addWidget(Label1);
  layout->addWidget(TopicText);
  auto* docRow = new QHBoxLayout;
  docRow->addWidget(new QLabel(tr("Document:"), this));
  DocList = new QComboBox(this);
  DocList->setObjectName(QStringLiteral("DocList"));
  docRow->addWidget(DocList, 1);
  layout->addLayout(docRow);
  auto* casesRow = new QHBoxLayout;
  casesRow->addWidget(new QLabel(tr("Analyze:"), this));
  isCurrentCase = new QRadioButton(tr("Current case"), this);
  isAllCases = new QRadioButton(tr("All cases"), this);
  isAllCases->setChecked(true);
  casesRow->addWidget(isCurrentCase);
  casesRow->addWidget(isAllCases);
  layout->addLayout(casesRow);
  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(new QLabel(tr("Store in variable:"), this));
  Varname = new QLineEdit(this);
  Varname->setObjectName(QStringLiteral("Varname"));
  // At most 10 letters, digits or underscores, upper-cased as typed by the textEdited handler
  // below.
  Varname->setMaxLength(10);
  Varname->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("[A-Za-z0-9_]*")), Varname));
  nameRow->addWidget(Varname, 1);
  layout->addLayout(nameRow);
  auto* buttons = new QHBoxLayout;
  OKBtn = new QPushButton(tr("OK"), this);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  CancelBtn = new QPushButton(tr(" Cancel"), this);
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  layout->addLayout(buttons);

  // The two pairs of choices are independent of each other.
  auto* tasks = new QButtonGroup(this);
  // All four radio buttons share this dialog as parent, so without the groups auto-exclusivity
  // would let only one of the four be checked.
  tasks->addButton(isExtraction);
  tasks->addButton(isSummary);
  auto* cases = new QButtonGroup(this);
  cases->addButton(isCurrentCase);
  cases->addButton(isAllCases);
  for (QRadioButton* r : {isExtraction, isSummary, isCurrentCase, isAllCases})
    connect(r, &QRadioButton::toggled, this, [this] { Refresh(); });
  connect(TopicText, &QPlainTextEdit::textChanged, this, [this] { Refresh(); });
  connect(DocList, &QComboBox::currentIndexChanged, this, [this] { Refresh(); });
  connect(Varname, &QLineEdit::textEdited, this, [this](const QString& t) {
    if (t != t.toUpper()) Varname->setText(t.toUpper());
    Refresh();
  });
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

bool TAIExtractDlg::Activate() {
  DocList->clear();
  TDM& dm = DM();
  QStringList names;
  dm.GetFieldNames(names);
  // Only blob fields are offered as documents.
  for (const QString& n : names)
    if (dm.GetFieldType(n) == ftBlob) DocList->addItem(n);
  // Without any blob field it returns false and Execute shows nothing.
  if (DocList->count() == 0) return false;
  const int at = DocList->findText(remembered_);
  // Reselects the document of the last OK, else the first one.
  DocList->setCurrentIndex(at >= 0 ? at : 0);
  // The topic starts empty on every opening.
  TopicText->clear();
  Refresh();
  return true;
}

void TAIExtractDlg::Execute() {
  if (Activate()) exec();
}

void TAIExtractDlg::Refresh() {
  Label1->setText(isSummary->isChecked()
                      ? tr("Create a summary on...    (leave empty for a generic summary)")
                      : tr("Extract from the following document(s)..."));
  const bool all = isAllCases->isChecked();
  // The name matters only when all cases are analyzed.
  Varname->setEnabled(all);
  // OK needs a document, a topic of at least 4 non-blank characters unless summarizing, and a name
  // of 2 or more characters unless current case. E.g. extraction with topic "tax" stays disabled;
  // a summary with an empty topic on the current case is enabled.
  OKBtn->setEnabled(DocList->currentIndex() >= 0 &&
                    (TopicText->toPlainText().trimmed().size() >= 4 || isSummary->isChecked()) &&
                    (Varname->text().size() >= 2 || isCurrentCase->isChecked()));
}

void TAIExtractDlg::OKBtnClick() {
  // Public, so the enabled state is checked again when called directly.
  if (!OKBtn->isEnabled()) return;
  ExtractChoice c;
  c.summary = isSummary->isChecked();
  c.topic = TopicText->toPlainText();
  c.document = DocList->currentText();
  c.allCases = isAllCases->isChecked();
  c.newName = Varname->text();
  // Remembered before the run, so it is kept even when the run is refused.
  remembered_ = c.document;
  last_ = RunExtraction(aiHub(), c);
  // Only a finished run closes the dialog; otherwise it stays open, with the name field focused
  // after a BadName end.
  if (last_.end == RunEnd::Finished) {
    accept();
    return;
  }
  if (last_.end == RunEnd::BadName) Varname->setFocus();
}

}  // namespace vx
