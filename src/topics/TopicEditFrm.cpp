/*
 * Provides the two dialogs that edit a row of topicRunState().Grid. TMergeFactorDlg lists
 * MergeCandidates for the selected row and lets the user pick one; OK is enabled only while a row
 * is current, and the caller reads the choice from FactorList. TEditTopicDlg renames the row's
 * TOPIC cell and shows the row's items, grouped by TopicEditGroups, as checkable tree children.
 * Remove and Exclude pass the checked (group, item) pairs to RemoveTopicItems and delete their
 * tree nodes. Exclude also tells the current model that its dictionary changed.
 */
#include "topics/TopicEditFrm.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "data/ProjectPackage.h"
#include "dictionaries/CategorizationModel.h"
#include "topics/TopicModeling.h"

namespace vx {

TMergeFactorDlg::TMergeFactorDlg(int selectedRow, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("MergeFactorDlg"));
  setWindowTitle(tr("Merge Topic"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(tr("Select the topic to merge into:"), this));
  FactorList = new QListWidget(this);
  FactorList->setObjectName(QStringLiteral("FactorList"));
  FactorList->addItems(MergeCandidates(selectedRow));
  layout->addWidget(FactorList, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  OKBtn = buttons->button(QDialogButtonBox::Ok);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(FactorList, &QListWidget::currentRowChanged, this, [this] { CheckButtons(); });
  const int preselected = MergePreselection(selectedRow);
  // A preselection at or past the end of the list is not applied and leaves no row current, so OK
  // stays disabled.
  if (preselected < FactorList->count()) FactorList->setCurrentRow(preselected);
  // Called directly because currentRowChanged does not fire when nothing was preselected.
  CheckButtons();
}

void TMergeFactorDlg::CheckButtons() { OKBtn->setEnabled(FactorList->currentRow() >= 0); }

TEditTopicDlg::TEditTopicDlg(int row, QWidget* parent) : QDialog(parent), row_(row) {
  setObjectName(QStringLiteral("EditTopicDlg"));
  setWindowTitle(tr("Topic Items"));
  setMinimumSize(350, 300);
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  TopicName = new QPlainTextEdit(this);
  TopicName->setObjectName(QStringLiteral("TopicName"));
  TopicName->setMaximumHeight(60);
  QFont bold = TopicName->font();
  bold.setBold(true);
  TopicName->setFont(bold);
  // The name is read once, when the dialog is built; later grid changes are not reflected here.
  TopicName->setPlainText(topicRunState().Grid.cell(row, QStringLiteral("TOPIC")));
  ApplyBtn = new QPushButton(tr("Apply"), this);
  ApplyBtn->setObjectName(QStringLiteral("ApplyBtn"));
  ApplyBtn->setToolTip(tr("Change the topic name"));
  top->addWidget(TopicName, 1);
  top->addWidget(ApplyBtn);
  layout->addLayout(top);
  ItemTree = new QTreeWidget(this);
  ItemTree->setObjectName(QStringLiteral("ItemTree"));
  ItemTree->setHeaderHidden(true);
  // Group nodes are only enabled, so they cannot be checked or selected. Their item children are
  // checkable and start unchecked.
  for (const auto& [group, items] : TopicEditGroups(row)) {
    auto* node = new QTreeWidgetItem(ItemTree, {group});
    node->setFont(0, bold);
    node->setFlags(Qt::ItemIsEnabled);
    for (const QString& item : items) {
      auto* child = new QTreeWidgetItem(node, {item});
      child->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
      child->setCheckState(0, Qt::Unchecked);
    }
  }
  ItemTree->expandAll();
  layout->addWidget(ItemTree, 1);
  auto* buttons = new QHBoxLayout;
  RemoveBtn = new QPushButton(tr("Remove"), this);
  RemoveBtn->setObjectName(QStringLiteral("RemoveBtn"));
  RemoveBtn->setToolTip(tr("Remove selected items from the topic"));
  ExcludeBtn = new QPushButton(tr("Exclude"), this);
  ExcludeBtn->setObjectName(QStringLiteral("ExcludeBtn"));
  ExcludeBtn->setToolTip(
      tr("Remove selected items from the topic and add them to the exclusion list"));
  auto* close = new QPushButton(tr("Close"), this);
  buttons->addWidget(RemoveBtn);
  buttons->addWidget(ExcludeBtn);
  buttons->addStretch(1);
  buttons->addWidget(close);
  layout->addLayout(buttons);
  connect(ApplyBtn, &QPushButton::clicked, this, [this] { ApplyBtnClick(); });
  connect(RemoveBtn, &QPushButton::clicked, this, [this] { RemoveTopics(false); });
  connect(ExcludeBtn, &QPushButton::clicked, this, [this] { RemoveTopics(true); });
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  // itemChanged fires when a check state toggles, which re-evaluates the buttons after each click.
  connect(ItemTree, &QTreeWidget::itemChanged, this, [this] { RefreshButtons(); });
  RefreshButtons();
}

void TEditTopicDlg::ApplyBtnClick() {
  // The edited text is written as typed, including an empty name or line breaks.
  topicRunState().Grid.setCell(row_, QStringLiteral("TOPIC"), TopicName->toPlainText());
}

void TEditTopicDlg::RemoveTopics(bool exclude) {
  // Texts and node pointers are gathered in a first pass. Deleting a child while walking the tree
  // would shift the child indices of this loop.
  std::vector<std::pair<QString, QString>> checked;
  std::vector<QTreeWidgetItem*> nodes;
  for (int g = 0; g < ItemTree->topLevelItemCount(); ++g) {
    QTreeWidgetItem* group = ItemTree->topLevelItem(g);
    for (int i = 0; i < group->childCount(); ++i)
      if (group->child(i)->checkState(0) == Qt::Checked) {
        checked.emplace_back(group->text(0), group->child(i)->text(0));
        nodes.push_back(group->child(i));
      }
  }
  // The grid is changed from the copied texts. Deleting a QTreeWidgetItem afterwards also detaches
  // it from its group.
  RemoveTopicItems(row_, checked, exclude);
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) delete *it;
  // Only an exclusion changes the model's dictionary, so only it triggers the notification.
  if (exclude) currentModel().NotifyDictionaryChanged();
  RefreshButtons();
}

// Both loops stop at the first checked child.
void TEditTopicDlg::RefreshButtons() {
  bool any = false;
  for (int g = 0; g < ItemTree->topLevelItemCount() && !any; ++g)
    for (int i = 0; i < ItemTree->topLevelItem(g)->childCount() && !any; ++i)
      any = ItemTree->topLevelItem(g)->child(i)->checkState(0) == Qt::Checked;
  RemoveBtn->setEnabled(any);
  // Adding to the exclusion list changes the model: the right and the lock apply.
  ExcludeBtn->setEnabled(any && UserHasRight(18) &&
                         !currentModel().info.lock(ModelLock::Exclusion));
}

}  // namespace vx
