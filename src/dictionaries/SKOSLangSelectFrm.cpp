/*
 * Lets the user choose which languages to include from a SKOS import and which one is the default
 * label language. Execute fills a checkable list and the default combo with language names made
 * from the given codes, checks the names already stored in SkosChosenLanguages when asked to, and
 * runs the dialog through skosDialogRunner. OK stays disabled while nothing is checked; when
 * clicked it writes the checked names back to SkosChosenLanguages, one per line.
 */
#include "dictionaries/SKOSLangSelectFrm.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "dictionaries/SkosTreeFrm.h"
#include "dictionaries/SkosUnit.h"

namespace vx {

TSKOSLangSelectDlg::TSKOSLangSelectDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("SKOSLangSelectDlg");
  setWindowTitle(tr("Language Selection"));
  auto* layout = new QVBoxLayout(this);

  auto* panel2 = new QWidget(this);
  panel2->setObjectName("Panel2");
  auto* top = new QVBoxLayout(panel2);
  top->setContentsMargins(0, 0, 0, 0);
  Label1 = new QLabel(tr("Default label language:"), panel2);
  LabelLanguage = new QComboBox(panel2);
  LabelLanguage->setObjectName("LabelLanguage");
  LabelLanguage->setMaxVisibleItems(40);
  Label2 = new QLabel(tr("Check languages to include:"), panel2);
  top->addWidget(Label1);
  top->addWidget(LabelLanguage);
  top->addWidget(Label2);
  layout->addWidget(panel2);

  ListBox = new QListWidget(this);
  ListBox->setObjectName("ListBox");
  // Names fill the list column by column.
  ListBox->setFlow(QListView::TopToBottom);
  ListBox->setWrapping(true);
  ListBox->setResizeMode(QListView::Adjust);
  ListBox->setContextMenuPolicy(Qt::CustomContextMenu);
  layout->addWidget(ListBox, 1);
  PopupMenu1 = new QMenu(this);
  Selectall1 = PopupMenu1->addAction(tr("Select all"));
  Selectall1->setObjectName("Selectall1");
  Deselectall1 = PopupMenu1->addAction(tr("Deselect all"));
  Deselectall1->setObjectName("Deselectall1");
  connect(ListBox, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupMenu1->popup(ListBox->viewport()->mapToGlobal(p)); });
  connect(Selectall1, &QAction::triggered, this, [this] { setAllChecked(true); });
  connect(Deselectall1, &QAction::triggered, this, [this] { setAllChecked(false); });
  connect(ListBox, &QListWidget::itemChanged, this, [this] { RefreshBtn(); });

  auto* panel1 = new QHBoxLayout;
  panel1->addStretch();
  OKBtn = new QPushButton(tr("OK"), this);
  OKBtn->setObjectName("OKBtn");
  OKBtn->setDefault(true);
  BitBtn2 = new QPushButton(tr("Cancel"), this);
  BitBtn2->setObjectName("BitBtn2");
  panel1->addWidget(OKBtn);
  panel1->addWidget(BitBtn2);
  layout->addLayout(panel1);
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
  resize(360, 460);
}

int TSKOSLangSelectDlg::Execute(const QStringList& codes, bool checkNames,
                                const QString& defaultCode) {
  // Signals are blocked while filling so that itemChanged does not refresh OK once per item;
  // RefreshBtn runs once after unblocking.
  QSignalBlocker block(ListBox);
  ListBox->clear();
  LabelLanguage->clear();
  QStringList names;
  // Blank codes are skipped; duplicates are dropped after mapping to names, so two codes with the
  // same name give one entry.
  for (const QString& code : codes)
    if (!code.trimmed().isEmpty()) names << LanguageName(code.trimmed());
  names.removeDuplicates();
  // The stored choice holds names, so prechecking compares names, not codes.
  const QStringList chosen = SkosChosenLanguages().split(u'\n', Qt::SkipEmptyParts);
  for (const QString& name : names) {
    auto* item = new QListWidgetItem(name, ListBox);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(checkNames && chosen.contains(name) ? Qt::Checked : Qt::Unchecked);
  }
  // The combo keeps the order of the codes; only the list is sorted below.
  LabelLanguage->addItems(names);
  // Without the default language nothing is preselected, so that OK alone
  // renames no concept.
  LabelLanguage->setCurrentIndex(LabelLanguage->findText(LanguageName(defaultCode)));
  ListBox->sortItems();
  block.unblock();
  RefreshBtn();
  return skosDialogRunner()(*this);
}

QStringList TSKOSLangSelectDlg::checkedNames() const {
  QStringList out;
  // Returned sorted, so the stored choice does not depend on the list's order.
  for (int i = 0; i < ListBox->count(); ++i)
    if (ListBox->item(i)->checkState() == Qt::Checked) out << ListBox->item(i)->text();
  out.sort();
  return out;
}

void TSKOSLangSelectDlg::RefreshBtn() { OKBtn->setEnabled(!checkedNames().isEmpty()); }

void TSKOSLangSelectDlg::setAllChecked(bool checked) {
  {
    // Blocked so that no refresh runs per item; one RefreshBtn follows.
    const QSignalBlocker block(ListBox);
    for (int i = 0; i < ListBox->count(); ++i)
      ListBox->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  }
  RefreshBtn();
}

void TSKOSLangSelectDlg::OKBtnClick() {
  // Stored only on OK; Cancel leaves the earlier choice in place.
  SkosChosenLanguages() = checkedNames().join(u'\n');
  accept();
}

}  // namespace vx
