/*
 * Builds the case-description dialog as a tool window, with an edit box for the descriptor's
 * template, a list of the variables that can be inserted, and OK and Cancel buttons. Each user
 * edit in the box goes straight to the descriptor, so the template follows the typing. A click in
 * the list inserts the variable in braces at the user's last selection or caret. Construction
 * loads the stored template and the variables into the descriptor, and each showing refreshes the
 * widgets from it. OK stores the description and closes the dialog only when storing succeeds.
 */
#include "data/CaseDescFrm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

#include "data/CaseDescriptor.h"
#include "services/Messages.h"

namespace vx {

TCaseDescDlg::TCaseDescDlg(CaseDescriptor& descriptor, QWidget* parent)
    : QDialog(parent, Qt::Tool), descriptor_(descriptor) {
  setObjectName(QStringLiteral("CaseDescDlg"));
  setWindowTitle(tr("Case description"));

  auto* descLabel = new QLabel(tr("Description String:"), this);
  DescString = new QLineEdit(this);
  DescString->setObjectName(QStringLiteral("DescString"));
  descLabel->setBuddy(DescString);
  auto* listLabel = new QLabel(tr("Variables:"), this);
  VarList = new QListWidget(this);
  VarList->setObjectName(QStringLiteral("VarList"));
  listLabel->setBuddy(VarList);
  BitBtn1 = new QPushButton(tr("OK"), this);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn1->setDefault(true);
  BitBtn2 = new QPushButton(tr("Cancel"), this);
  BitBtn2->setObjectName(QStringLiteral("BitBtn2"));

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BitBtn1);
  buttons->addWidget(BitBtn2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(descLabel);
  layout->addWidget(DescString);
  layout->addWidget(listLabel);
  layout->addWidget(VarList, 1);
  layout->addLayout(buttons);

  connect(BitBtn1, &QPushButton::clicked, this, &TCaseDescDlg::accept);
  connect(BitBtn2, &QPushButton::clicked, this, &TCaseDescDlg::reject);
  // textEdited fires for user edits but not for setText, so refreshFromDescriptor does not write
  // back into the descriptor.
  connect(DescString, &QLineEdit::textEdited, this,
          [this](const QString& text) { descriptor_.DescStringChange(text); });
  connect(VarList, &QListWidget::itemClicked, this, &TCaseDescDlg::VarListClick);
  // Both signals are needed: moving the caret without selecting anything emits only
  // cursorPositionChanged.
  connect(DescString, &QLineEdit::selectionChanged, this, &TCaseDescDlg::rememberSelection);
  connect(DescString, &QLineEdit::cursorPositionChanged, this, &TCaseDescDlg::rememberSelection);

  // The order matters: ReadCaseDescriptor empties CaseDescriptorVariables, so ActivateDesc must
  // come after it to find the fields the loaded template names.
  descriptor_.ReadDesc();
  descriptor_.ReadCaseDescriptor();
  descriptor_.ActivateDesc();
  refreshFromDescriptor();
}

void TCaseDescDlg::refreshFromDescriptor() {
  DescString->setText(descriptor_.DescString);
  // New text makes any saved selection meaningless; -1 means none, so a list click then inserts at
  // the box's own caret.
  savedStart_ = -1;
  VarList->clear();
  VarList->addItems(descriptor_.VarList);
}

void TCaseDescDlg::showEvent(QShowEvent* event) {
  refreshFromDescriptor();
  QDialog::showEvent(event);
}

void TCaseDescDlg::rememberSelection() {
  // Only while the box has the focus: losing it clears the selection, and an insertion from
  // the list replaces what the user had selected.
  if (!DescString->hasFocus()) return;
  if (DescString->hasSelectedText()) {
    savedStart_ = DescString->selectionStart();
    savedLength_ = static_cast<int>(DescString->selectedText().size());
  } else {
    savedStart_ = DescString->cursorPosition();
    savedLength_ = 0;
  }
}

void TCaseDescDlg::VarListClick(QListWidgetItem* item) {
  if (!item) return;
  const QString field = QLatin1Char('{') + item->text() + QLatin1Char('}');
  // The saved selection is restored only when the box has none now and it still fits the text. For
  // example, in "Case #{CASENUM}" (15 characters), start 6 with length 9 ends at 15 and is
  // restored.
  if (!DescString->hasSelectedText() && savedStart_ >= 0 &&
      savedStart_ + savedLength_ <= DescString->text().size()) {
    if (savedLength_ > 0)
      DescString->setSelection(savedStart_, savedLength_);
    else
      DescString->setCursorPosition(savedStart_);
  }
  DescString->insert(field);  // replaces the selection at the caret
  const int end = DescString->cursorPosition();
  // Selects what was just inserted. Inserting "{AGE}" at 4 leaves the caret at 9, so characters 4
  // to 9 are selected and the next click replaces them.
  DescString->setSelection(end - static_cast<int>(field.size()), static_cast<int>(field.size()));
  DescString->setFocus();
  descriptor_.DescStringChange(DescString->text());
  VarList->clearSelection();
  VarList->setCurrentRow(-1);
}

void TCaseDescDlg::accept() {
  // The box's final text becomes the template before storing, because StoreDescription activates
  // DescString.
  descriptor_.DescStringChange(DescString->text());
  try {
    descriptor_.StoreDescription();
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromStdString(e.what()));
    // On failure the dialog stays open with its text, so the user can try again or cancel.
    return;
  }
  QDialog::accept();
}

}  // namespace vx
