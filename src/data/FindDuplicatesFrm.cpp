/*
 * Lets the user tick the variables that define duplicate cases and choose between writing an
 * indicator variable and deleting duplicates. OkBtnClick runs FindDuplicateCases, then either
 * WriteDuplicateIndicator, keeping a filter expression in filter_, or an optional review in
 * TDuplicateListDlg followed by DeleteDuplicateCases. CheckButtons, tied to the check boxes,
 * action buttons and name fields, keeps OK and the dependent controls in step. RunDuplicateFinder
 * shows the dialog, applies any filter it produced and refreshes the data grid.
 */
#include "data/FindDuplicatesFrm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "data/CaseFilter.h"
#include "data/DataDlgFrm.h"
#include "data/DataModule.h"
#include "data/DuplicateListFrm.h"
#include "data/Duplicates.h"
#include "data/TransformVarFrm.h"
#include "data/VariableTransform.h"
#include "services/Messages.h"

namespace vx {
namespace {

QLineEdit* nameEdit(QWidget* parent, const char* name, const QString& text) {
  auto* edit = new QLineEdit(text, parent);
  edit->setObjectName(QLatin1String(name));
  // Letters first, then letters, digits and "_"; typed letters become capitals.
  edit->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("([A-Za-z][A-Za-z0-9_]*)?")), edit));
  QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& t) {
    // Text already in capitals needs nothing. Otherwise, typing dup1 for example shows DUP1 with
    // the caret where it was. setText emits textChanged, not textEdited, so this handler does not
    // run again.
    if (t == t.toUpper()) return;
    const int caret = edit->cursorPosition();
    edit->setText(t.toUpper());
    edit->setCursorPosition(caret);
  });
  return edit;
}

}  // namespace

TFindDuplicatesDlg::TFindDuplicatesDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FindDuplicatesDlg"));
  setWindowTitle(tr("Find Duplicate Cases"));
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);
  auto* match = new QGroupBox(tr("Match cases on: "), this);
  auto* matchLayout = new QVBoxLayout(match);
  VarList = new QListWidget(match);
  VarList->setObjectName(QStringLiteral("VarList"));
  VarList->setContextMenuPolicy(Qt::CustomContextMenu);
  matchLayout->addWidget(VarList);
  layout->addWidget(match, 1);
  connect(VarList, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu menu;
    const auto tickAll = [this](Qt::CheckState state) {
      for (int i = 0; i < VarList->count(); ++i) VarList->item(i)->setCheckState(state);
    };
    // Each state change emits itemChanged, so CheckButtons runs for every item.
    menu.addAction(tr("Select All"), this, [tickAll] { tickAll(Qt::Checked); });
    menu.addAction(tr("Unselect All"), this, [tickAll] { tickAll(Qt::Unchecked); });
    menu.exec(VarList->viewport()->mapToGlobal(at));
  });

  auto* grid = new QGridLayout;
  isActionDelete = new QRadioButton(tr("Delete duplicates"), this);
  isActionDelete->setObjectName(QStringLiteral("isActionDelete"));
  ReviewCbk = new QCheckBox(tr("Review cases before deletion"), this);
  ReviewCbk->setObjectName(QStringLiteral("ReviewCbk"));
  ReviewCbk->setChecked(true);
  isActionVariable = new QRadioButton(tr("Create an indicator variable"), this);
  isActionVariable->setObjectName(QStringLiteral("isActionVariable"));
  // The indicator action is the default; the review box starts ticked in case deletion is chosen.
  isActionVariable->setChecked(true);
  auto* actions = new QButtonGroup(this);
  actions->addButton(isActionDelete);
  actions->addButton(isActionVariable);
  VarName = nameEdit(this, "VarName", QStringLiteral("DUPLICATE"));
  isIndex = new QCheckBox(tr("Create an index variable"), this);
  isIndex->setObjectName(QStringLiteral("isIndex"));
  RecVarName = nameEdit(this, "RecVarName", QStringLiteral("SEQUENCE"));
  ApplyFilterCbk = new QCheckBox(tr("Filter data:"), this);
  ApplyFilterCbk->setObjectName(QStringLiteral("ApplyFilterCbk"));
  PDCases = new QRadioButton(tr("Primary && Duplicate Cases"), this);
  PDCases->setObjectName(QStringLiteral("PDCases"));
  PDCases->setChecked(true);
  DCases = new QRadioButton(tr("Duplicate Cases Only"), this);
  DCases->setObjectName(QStringLiteral("DCases"));
  UPCases = new QRadioButton(tr("Unique and Primary Cases"), this);
  UPCases->setObjectName(QStringLiteral("UPCases"));
  auto* filters = new QButtonGroup(this);
  for (QRadioButton* b : {PDCases, DCases, UPCases}) filters->addButton(b);
  grid->addWidget(isActionDelete, 0, 0, 1, 2);
  grid->addWidget(ReviewCbk, 1, 1);
  grid->addWidget(isActionVariable, 2, 0, 1, 2);
  grid->addWidget(new QLabel(tr("Name:"), this), 3, 0);
  grid->addWidget(VarName, 3, 1);
  grid->addWidget(isIndex, 4, 0, 1, 2);
  grid->addWidget(new QLabel(tr("Name:"), this), 5, 0);
  grid->addWidget(RecVarName, 5, 1);
  grid->addWidget(ApplyFilterCbk, 6, 0, 1, 2);
  grid->addWidget(PDCases, 7, 1);
  grid->addWidget(DCases, 8, 1);
  grid->addWidget(UPCases, 9, 1);
  layout->addLayout(grid);
  OkBtn = AddOkCancel(this, layout, &CancelBtn);
  OkBtn->setObjectName(QStringLiteral("OkBtn"));

  connect(VarList, &QListWidget::itemChanged, this, &TFindDuplicatesDlg::CheckButtons);
  for (QAbstractButton* b :
       {static_cast<QAbstractButton*>(isActionDelete),
        static_cast<QAbstractButton*>(isActionVariable), static_cast<QAbstractButton*>(isIndex)})
    connect(b, &QAbstractButton::toggled, this, &TFindDuplicatesDlg::CheckButtons);
  connect(VarName, &QLineEdit::textChanged, this, &TFindDuplicatesDlg::CheckButtons);
  connect(RecVarName, &QLineEdit::textChanged, this, &TFindDuplicatesDlg::CheckButtons);
  connect(OkBtn, &QPushButton::clicked, this, &TFindDuplicatesDlg::OkBtnClick);
  // Filled once here, so the list shows the table's fields as they are when the dialog is built.
  FillVarList();
}

void TFindDuplicatesDlg::FillVarList() {
  VarList->clear();
  QStringList names;
  // An inactive table leaves the list empty, so OK stays disabled.
  if (DM().Table1.active()) DM().GetFieldNames(names);
  // Starts at 1, so the first field is never offered, and R3C_N0 is skipped in any letter case.
  for (int i = 1; i < names.size(); ++i) {
    if (names[i].compare(QLatin1String("R3C_N0"), Qt::CaseInsensitive) == 0) continue;
    auto* item = new QListWidgetItem(names[i], VarList);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  CheckButtons();
}

void TFindDuplicatesDlg::CheckButtons() {
  bool ticked = false;
  for (int i = 0; i < VarList->count(); ++i)
    if (VarList->item(i)->checkState() == Qt::Checked) ticked = true;
  const bool indicator = isActionVariable->isChecked();
  // OK needs a ticked variable; for the indicator it also needs a name, plus an index name when
  // the index box is ticked. For example, with the indicator chosen, the index ticked and
  // RecVarName blank, OK is disabled.
  OkBtn->setEnabled(ticked && (!indicator || (!VarName->text().trimmed().isEmpty() &&
                                              (!isIndex->isChecked() ||
                                               !RecVarName->text().trimmed().isEmpty()))));
  // Review applies to deletion only; the names, the index box and the filter choices apply only to
  // the indicator.
  ReviewCbk->setEnabled(!indicator);
  for (QWidget* w : {static_cast<QWidget*>(VarName), static_cast<QWidget*>(RecVarName),
                     static_cast<QWidget*>(ApplyFilterCbk), static_cast<QWidget*>(isIndex),
                     static_cast<QWidget*>(PDCases), static_cast<QWidget*>(DCases),
                     static_cast<QWidget*>(UPCases)})
    w->setEnabled(indicator);
}

void TFindDuplicatesDlg::OkBtnClick() {
  QStringList variables;
  for (int i = 0; i < VarList->count(); ++i)
    if (VarList->item(i)->checkState() == Qt::Checked) variables << VarList->item(i)->text();
  // Does nothing while no variable is ticked, a case in which CheckButtons already keeps OK
  // disabled.
  if (variables.isEmpty()) return;
  try {
    DuplicateSearch search = FindDuplicateCases(variables);
    // When there are no duplicates the dialog closes without writing any indicator.
    if (search.duplicates.empty()) {
      ShowMessageText(QStringLiteral("No duplicates!"));
      accept();
      return;
    }
    if (isActionVariable->isChecked()) {
      // The trimmed name is both written and used in the filter expression.
      const QString name = VarName->text().trimmed();
      if (!WriteDuplicateIndicator(search, name,
                                   isIndex->isChecked() ? RecVarName->text().trimmed() : QString()))
        return;  // declined: the dialog stays open
      // The filter is only kept here; RunDuplicateFinder applies it after the dialog closes.
      if (ApplyFilterCbk->isChecked())
        filter_ =
            DuplicateFilterExpression(PDCases->isChecked()  ? DuplicateFilter::PrimaryAndDuplicates
                                      : DCases->isChecked() ? DuplicateFilter::DuplicatesOnly
                                                            : DuplicateFilter::UniqueAndPrimary,
                                      name);
      accept();
      return;
    }
    if (ReviewCbk->isChecked()) {
      TDuplicateListDlg review(this);
      review.Fill(search);
      // Cancelling the review closes the dialog without deleting.
      if (review.exec() != QDialog::Accepted) {
        accept();
        return;
      }
    }
    // Keep in the review may have emptied the list of duplicates, in which case nothing is asked.
    if (!search.duplicates.empty() && AskYesNo(DuplicateQuestion(int(search.duplicates.size()))))
      DeleteDuplicateCases(search);
  } catch (const TransformStopped&) {
  } catch (const std::exception& e) {
    // A stopped transformation ends quietly; other errors are shown, and either way the dialog
    // closes as accepted.
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
  accept();
}

void RunDuplicateFinder() {
  TFindDuplicatesDlg dialog(DataDlg());
  if (dialog.exec() != QDialog::Accepted) return;
  const QString filter = dialog.filterExpression();
  if (!filter.isEmpty()) {
    // The expression replaces the current filter, and the stored condition is cleared before
    // applying.
    caseFilter().FilterExpression = filter;
    caseFilter().FilterCondition.clear();
    ApplyFilterDialogResult(FilterDialogResult::Apply);
  }
  // The grid is refreshed after every accepted run, whether or not a filter was set.
  if (TDataDlg* window = DataDlg()) window->FullRefreshDataGrid();
}

}  // namespace vx
