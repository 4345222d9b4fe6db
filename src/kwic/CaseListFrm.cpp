/*
 * Dialog listing chosen cases, one read-only tab per case, built from the project's data.
 * PrepareCases fills the variable list from CaseListVariables and resolves the case names to
 * records through the recordOf_ function given at construction. ShowCases then rebuilds every tab
 * through BuildCaseText, and runs again whenever a variable's check mark changes.
 * ShowCaseListForRecords works the other way round: it turns record numbers into names (labels or
 * "#record") and passes a lookup that turns those names back into records.
 */
#include "kwic/CaseListFrm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include "data/DataModule.h"
#include "services/DocumentText.h"
#include "services/ProgramState.h"
#include "services/UserInteraction.h"

namespace vx {

// recordOf is kept and used on every PrepareCases call.
TCaseListDlg::TCaseListDlg(std::function<int(const QString&)> recordOf, QWidget* parent)
    : QDialog(parent), recordOf_(std::move(recordOf)) {
  setObjectName(QStringLiteral("CaseListDlg"));
  setWindowTitle(tr("List of cases"));
  setSizeGripEnabled(true);
  resize(700, 500);
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(tr("Add variables:"), this));
  VarList = new QListWidget(this);
  VarList->setObjectName(QStringLiteral("VarList"));
  VarList->setMaximumHeight(70);
  top->addWidget(VarList, 1);
  CloseBtn = new QPushButton(tr("Close"), this);
  CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
  top->addWidget(CloseBtn);
  layout->addLayout(top);
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  layout->addWidget(PageControl1, 1);
  connect(CloseBtn, &QPushButton::clicked, this, &QDialog::accept);
  // The values shown above each case follow the check marks.
  connect(VarList, &QListWidget::itemChanged, this, [this] { ShowCases(); });
}

QStringList TCaseListDlg::checkedVariables() const {
  QStringList names;
  for (int i = 0; i < VarList->count(); ++i)
    if (VarList->item(i)->checkState() == Qt::Checked) names << VarList->item(i)->text();
  return names;
}

void TCaseListDlg::PrepareCases(const QString& s) {
  {
    // Without the blocker every setCheckState below would emit itemChanged and rebuild all tabs
    // from the previous cases_.
    QSignalBlocker block(VarList);
    VarList->clear();
    std::vector<bool> checked;
    const QStringList names = CaseListVariables(checked);
    for (int i = 0; i < names.size(); ++i) {
      auto* item = new QListWidgetItem(names[i], VarList);
      // Making items checkable is what lets a check-mark change emit itemChanged and so trigger
      // ShowCases.
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      // checked has exactly names.size() entries, since CaseListVariables fills both together.
      item->setCheckState(checked[size_t(i)] ? Qt::Checked : Qt::Unchecked);
    }
  }
  cases_ = CasesFromNames(s, recordOf_);
  ShowCases();
}

void TCaseListDlg::RetrieveCases(const QString& s) {
  // exec blocks until Close accepts the dialog.
  PrepareCases(s);
  exec();
}

void TCaseListDlg::ShowCases() {
  interaction().setBusyCursor(true);
  // Data controls stay disabled while BuildCaseText moves the data module's current record for
  // each case, and are re-enabled at the end.
  DM().DisableDataControls();
  // Tabs are removed and deleted one at a time, because removeTab does not delete the page widget.
  while (PageControl1->count() > 0) {
    QWidget* page = PageControl1->widget(0);
    PageControl1->removeTab(0);
    delete page;
  }
  const QStringList shown = checkedVariables();
  // The setting is read once, so every tab is built with the same choice.
  const bool selected = segmentSelection().SelectedCodes;
  // One source serves all cases; each BuildCaseText call repositions it.
  auto source = ProjectCaseListSource();
  for (const ListedCase& c : cases_) {
    auto* editor = new QTextEdit;
    editor->setObjectName(QStringLiteral("CaseText"));
    editor->setReadOnly(true);
    editor->document()->setDocumentMargin(5);
    editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A case whose text cannot be built gets an empty tab rather than ending the loop, so every
    // listed case keeps its tab.
    try {
      BuildCaseText(*editor->document(), *source, c.record, programState().ChosenTextVariables,
                    shown, selected);
    } catch (...) {
      editor->setPlainText(QString());
    }
    // Each tab opens scrolled to its start.
    editor->moveCursor(QTextCursor::Start);
    PageControl1->addTab(editor, c.name);
  }
  DM().EnableDataControls();
  interaction().setBusyCursor(false);
}

void ShowCaseListForRecords(const QString& records,
                            const std::vector<std::pair<QString, int>>& labels, QWidget* parent) {
  // The string starts with a separator; CasesFromNames skips the empty piece this creates.
  QString names(QChar(31));
  for (const QString& part : records.split(QChar(31), Qt::SkipEmptyParts)) {
    const int record = part.toInt();
    // A record without a label is named "#" plus the record, e.g. "#12".
    QString name = QStringLiteral("#") + part;
    for (const auto& [label, r] : labels)
      if (r == record) {
        name = label;
        break;
      }
    names += name + QChar(31);
  }
  TCaseListDlg dlg(
      [&labels](const QString& name) {
        for (const auto& [label, r] : labels)
          if (label == name) return r;
        // "#abc" gives 0 from toInt, which CasesFromNames also leaves out.
        return name.startsWith(u'#') ? name.mid(1).toInt() : -1;
      },
      parent);
  dlg.RetrieveCases(names);
}

}  // namespace vx
