/*
 * Modal dialog for typing an AI question, with a hidden combo box of earlier questions of one
 * query type. Execute loads that list into questions_, and FillList mirrors it item by item, so a
 * combo index is also an index into questions_. OK records the typed question before accepting,
 * the X button removes the selected entry, and done writes questions_ back on every close, whether
 * accepted or not.
 */
#include "ai/AICustomQfrm.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "ai/AIQuestions.h"
#include "services/Messages.h"

namespace vx {

TAIQuestionsDlg::TAIQuestionsDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("AIQuestionsDlg"));
  setWindowTitle(tr("AI Custom Questions"));
  setMinimumSize(300, 150);
  Label1 = new QLabel(tr("Question:"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setWordWrap(true);
  ExpressionStr = new QPlainTextEdit(this);
  ExpressionStr->setObjectName(QStringLiteral("ExpressionStr"));
  QueryList = new QComboBox(this);
  QueryList->setObjectName(QStringLiteral("QueryList"));
  QueryList->setMaxVisibleItems(30);
  QueryList->hide();
  ShowQueries = new QPushButton(QStringLiteral("\u25BC"), this);
  ShowQueries->setObjectName(QStringLiteral("ShowQueries"));
  ShowQueries->setToolTip(tr("Select previous AI query"));
  ClearQuery = new QPushButton(QStringLiteral("X"), this);
  ClearQuery->setObjectName(QStringLiteral("ClearQuery"));
  ClearQuery->setToolTip(tr("Delete this question from the list"));
  // Enabled only after an entry has been picked, because ClearQueryClick removes the combo's
  // current entry.
  ClearQuery->setEnabled(false);
  OkBtn = new QPushButton(tr("OK"), this);
  OkBtn->setObjectName(QStringLiteral("OkBtn"));
  OkBtn->setDefault(true);
  // Stays disabled until QuestionAcceptable approves the edited text.
  OkBtn->setEnabled(false);
  CancelBtn = new QPushButton(tr("Cancel "), this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  auto* grid = new QGridLayout(this);
  grid->addWidget(Label1, 0, 0, 1, 3);
  grid->addWidget(QueryList, 1, 0);
  grid->addWidget(ShowQueries, 1, 1);
  grid->addWidget(ClearQuery, 1, 2);
  grid->addWidget(ExpressionStr, 2, 0, 1, 3);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(OkBtn);
  buttons->addWidget(CancelBtn);
  grid->addLayout(buttons, 3, 0, 1, 3);
  resize(520, 260);

  connect(ExpressionStr, &QPlainTextEdit::textChanged, this,
          [this] { OkBtn->setEnabled(QuestionAcceptable(ExpressionStr->toPlainText())); });
  connect(ShowQueries, &QPushButton::clicked, this, [this] { ShowQueriesClick(); });
  connect(QueryList, &QComboBox::activated, this, [this](int i) { SelectEntry(i); });
  connect(ClearQuery, &QPushButton::clicked, this, [this] { ClearQueryClick(); });
  connect(OkBtn, &QPushButton::clicked, this, [this] {
    RememberQuestion(questions_, ExpressionStr->toPlainText());
    accept();
  });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

QString TAIQuestionsDlg::Question() const { return ExpressionStr->toPlainText().trimmed(); }

bool TAIQuestionsDlg::Execute(const QString& queryType) {
  ExpressionStr->clear();
  // Set before the list is loaded so that done knows under which query type to save; an empty type
  // skips saving.
  queryType_ = queryType;
  questions_ = LoadCustomQuestions(queryType);
  FillList();
  return exec() == QDialog::Accepted;
}

void TAIQuestionsDlg::FillList() {
  QueryList->clear();
  const QFontMetrics metrics(font());
  // Entries are shortened to fit the editor's width less 25 pixels, never below 60, measured in
  // the dialog's font.
  const int room = std::max(60, ExpressionStr->width() - 25);
  for (const QString& q : questions_)
    QueryList->addItem(ShortenEntry(QuestionOneLine(q), [&](const QString& s) {
      return metrics.horizontalAdvance(s) <= room;
    }));
  // No entry is preselected, so activating any item is a real choice.
  QueryList->setCurrentIndex(-1);
}

void TAIQuestionsDlg::ShowQueriesClick() {
  // resized_ is never reset, so after a first resize the list is rebuilt for the current width
  // each time it is shown.
  if (resized_) FillList();
  QueryList->show();
  QueryList->setFocus();
  QueryList->showPopup();
}

void TAIQuestionsDlg::SelectEntry(int index) {
  if (index < 0 || index >= questions_.size()) return;
  ExpressionStr->setPlainText(questions_[index]);
  QueryList->hide();
  ClearQuery->setEnabled(true);
}

void TAIQuestionsDlg::ClearQueryClick() {
  const int index = QueryList->currentIndex();
  if (index < 0 || index >= questions_.size()) return;
  // Removal changes only questions_; the change is saved when the dialog closes through done.
  questions_.removeAt(index);
  ExpressionStr->clear();
  FillList();
  ClearQuery->setEnabled(false);
}

void TAIQuestionsDlg::done(int result) {
  if (!queryType_.isEmpty()) {
    try {
      SaveCustomQuestions(queryType_, questions_);
    } catch (const std::exception& e) {
      // A failed save is reported but does not keep the dialog open.
      ShowErrorMessage(QString::fromUtf8(e.what()));
    }
  }
  QDialog::done(result);
}

void TAIQuestionsDlg::resizeEvent(QResizeEvent* event) {
  resized_ = true;
  QDialog::resizeEvent(event);
}

}  // namespace vx
