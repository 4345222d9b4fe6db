#include "data/VarPropertiesFrm.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "data/ProjectPackage.h"
#include "data/Variables.h"
#include "services/UserInteraction.h"

namespace vx {

TVarPropertiesDlg::TVarPropertiesDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("VarPropertiesDlg"));
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);
  Pages = new QTabWidget(this);
  layout->addWidget(Pages, 1);

  PropertiesPage = new QWidget(Pages);
  auto* props = new QFormLayout(PropertiesPage);
  ShowName = new QLabel(PropertiesPage);
  ShowName->setObjectName(QStringLiteral("ShowName"));
  ShowType = new QLabel(PropertiesPage);
  ShowType->setObjectName(QStringLiteral("ShowType"));
  NbDec = new QSpinBox(PropertiesPage);
  NbDec->setObjectName(QStringLiteral("NbDec"));
  NbDec->setRange(0, 8);
  ShortDescS = new QLineEdit(PropertiesPage);
  ShortDescS->setObjectName(QStringLiteral("ShortDescS"));
  LongDescS = new QPlainTextEdit(PropertiesPage);
  LongDescS->setObjectName(QStringLiteral("LongDescS"));
  isReadOnly = new QCheckBox(tr("Read Only"), PropertiesPage);
  isReadOnly->setObjectName(QStringLiteral("isReadOnly"));
  props->addRow(tr("Name:"), ShowName);
  props->addRow(tr("Type:"), ShowType);
  props->addRow(tr("Display decimals:"), NbDec);
  props->addRow(tr("Short description:"), ShortDescS);
  props->addRow(tr("Long description:"), LongDescS);
  props->addRow(isReadOnly);
  Pages->addTab(PropertiesPage, tr("Properties"));

  ValuesPage = new QWidget(Pages);
  auto* values = new QVBoxLayout(ValuesPage);
  LabelList = new QListWidget(ValuesPage);
  LabelList->setObjectName(QStringLiteral("LabelList"));
  LabelList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  TheLabel = new QLineEdit(ValuesPage);
  TheLabel->setObjectName(QStringLiteral("TheLabel"));
  AddBtn = new QPushButton(tr("Add"), ValuesPage);
  AddBtn->setObjectName(QStringLiteral("AddBtn"));
  RemoveBtn = new QPushButton(tr("Remove"), ValuesPage);
  RemoveBtn->setObjectName(QStringLiteral("RemoveBtn"));
  EditBtn = new QPushButton(tr("Edit"), ValuesPage);
  EditBtn->setObjectName(QStringLiteral("EditBtn"));
  LinkTo = new QComboBox(ValuesPage);
  LinkTo->setObjectName(QStringLiteral("LinkTo"));
  auto* row = new QHBoxLayout;
  row->addWidget(TheLabel, 1);
  row->addWidget(AddBtn);
  row->addWidget(RemoveBtn);
  row->addWidget(EditBtn);
  values->addWidget(LabelList, 1);
  values->addLayout(row);
  values->addWidget(new QLabel(tr("Link to values in:"), ValuesPage));
  values->addWidget(LinkTo);
  Pages->addTab(ValuesPage, tr("Values"));

  MissingPage = new QWidget(Pages);
  auto* missing = new QFormLayout(MissingPage);
  for (int i = 0; i < 3; ++i) {
    Missing[i] = new QLineEdit(MissingPage);
    Missing[i]->setObjectName(QStringLiteral("Missing%1").arg(i + 1));
    Missing[i]->installEventFilter(this);
    MissingList[i] = new QComboBox(MissingPage);
    MissingList[i]->setObjectName(QStringLiteral("MissingList%1").arg(i + 1));
    auto* line = new QHBoxLayout;
    line->addWidget(Missing[i]);
    line->addWidget(MissingList[i]);
    missing->addRow(tr("Missing value %1:").arg(i + 1), line);
    connect(Missing[i], &QLineEdit::textEdited, this, [this] { editor_.missingChanged = true; });
    connect(MissingList[i], &QComboBox::currentIndexChanged, this, [this, i](int chosen) {
      if (loading_) return;
      Missing[i]->setText(chosen <= 0 ? QString()
                                      : editor_.missingValueOfLabel(MissingList[i]->currentText()));
      editor_.missingChanged = true;
    });
  }
  Pages->addTab(MissingPage, tr("Missing values"));

  auto* bottom = new QHBoxLayout;
  PriorBtn = new QPushButton(QStringLiteral("<"), this);
  PriorBtn->setObjectName(QStringLiteral("PriorBtn"));
  Nextbtn = new QPushButton(QStringLiteral(">"), this);
  Nextbtn->setObjectName(QStringLiteral("Nextbtn"));
  BitBtn1 = new QPushButton(tr("Close"), this);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  bottom->addWidget(PriorBtn);
  bottom->addWidget(Nextbtn);
  bottom->addStretch(1);
  bottom->addWidget(BitBtn1);
  layout->addLayout(bottom);

  connect(AddBtn, &QPushButton::clicked, this, &TVarPropertiesDlg::AddBtnClick);
  connect(RemoveBtn, &QPushButton::clicked, this, &TVarPropertiesDlg::RemoveBtnClick);
  connect(EditBtn, &QPushButton::clicked, this, &TVarPropertiesDlg::EditBtnClick);
  connect(TheLabel, &QLineEdit::textChanged, this, &TVarPropertiesDlg::UpdateButtons);
  connect(LabelList, &QListWidget::itemSelectionChanged, this, &TVarPropertiesDlg::UpdateButtons);
  connect(LinkTo, &QComboBox::currentIndexChanged, this, [this] {
    if (loading_) return;
    editor_.linkTo = LinkTo->currentText();
    VariableInfo* info = FindVariableInfo(editor_.name);
    if (info) info->LinkTo = editor_.linkTo == u"<none>" ? -1 : FindVariableIndex(editor_.linkTo);
    takeControls();
    LoadLabels(editor_.name);
    editor_.labelsChanged = true;
  });
  connect(PriorBtn, &QPushButton::clicked, this, &TVarPropertiesDlg::PriorBtnClick);
  connect(Nextbtn, &QPushButton::clicked, this, &TVarPropertiesDlg::NextbtnClick);
  connect(BitBtn1, &QPushButton::clicked, this, [this] {
    SaveModifications();
    accept();
  });
}

bool TVarPropertiesDlg::eventFilter(QObject* watched, QEvent* event) {
  // Missing values: numbers only for numeric variables; editing keys always pass.
  if (event->type() == QEvent::KeyPress)
    for (QLineEdit* edit : Missing)
      if (watched == edit) {
        editor_.missingChanged = true;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete ||
            key->text().isEmpty())
          return false;
        const QChar c = key->text()[0];
        const bool isInteger = editor_.typeText == u"Integer" || editor_.nominal;
        if (!editor_.floatingPoint && !isInteger) return false;
        if (c == u'-') return edit->cursorPosition() != 0;
        if (c.isDigit()) return false;
        if (editor_.floatingPoint && (c == u'.' || c == u',')) return false;
        return true;
      }
  return QDialog::eventFilter(watched, event);
}

void TVarPropertiesDlg::closeEvent(QCloseEvent* event) {
  SaveModifications();
  QDialog::closeEvent(event);
}

void TVarPropertiesDlg::LoadLabels(const QString& name) {
  loading_ = true;
  if (editor_.LoadLabels(name)) {
    setWindowTitle(QStringLiteral("Variable Properties Editor - ") + name);
    ShowName->setText(name);
    ShowType->setText(QString(editor_.typeText).replace(QStringLiteral("&&"), QStringLiteral("&")));
    NbDec->setEnabled(editor_.floatingPoint);
    NbDec->setValue(editor_.decimals);
    ShortDescS->setText(editor_.shortDesc);
    LongDescS->setPlainText(editor_.longDesc);
    isReadOnly->setChecked(editor_.readOnly);
    LinkTo->clear();
    LinkTo->addItems(editor_.linkChoices);
    LinkTo->setCurrentText(editor_.linkTo);
    LabelList->clear();
    LabelList->addItems(editor_.labels);
    Pages->setTabVisible(1, editor_.valuesPage);
    Pages->setTabVisible(2, editor_.missingPage);
    if (!editor_.valuesPage && Pages->currentIndex() == 1) Pages->setCurrentIndex(0);
    const QString values[] = {editor_.missing1, editor_.missing2, editor_.missing3};
    for (int i = 0; i < 3; ++i) {
      Missing[i]->setText(values[i]);
      Missing[i]->setVisible(!editor_.nominal);
      MissingList[i]->setVisible(editor_.nominal);
      MissingList[i]->clear();
      MissingList[i]->addItem(QString());
      for (const QString& label : editor_.labels)
        if (!label.startsWith(u'*')) MissingList[i]->addItem(label);
      const QString label = GetValueLabelByName(name, values[i], false);
      MissingList[i]->setCurrentIndex(
          values[i].isEmpty() ? 0 : std::max(0, MissingList[i]->findText(label)));
    }
    PriorBtn->setEnabled(editor_.priorEnabled);
    Nextbtn->setEnabled(editor_.nextEnabled);
  }
  loading_ = false;
  applyRights();
  UpdateButtons();
}

void TVarPropertiesDlg::applyRights() {
  // Without the right to modify existing variables the editor only shows.
  const bool allowed = UserHasRight(15);
  for (QWidget* w :
       std::initializer_list<QWidget*>{ShortDescS, isReadOnly, NbDec, ValuesPage, MissingPage})
    w->setEnabled(allowed && (w != NbDec || editor_.floatingPoint));
  LongDescS->setReadOnly(!allowed);
}

void TVarPropertiesDlg::UpdateButtons() {
  RemoveBtn->setEnabled(!LabelList->selectedItems().isEmpty());
  EditBtn->setEnabled(LabelList->selectedItems().size() == 1);
  AddBtn->setEnabled(!TheLabel->text().trimmed().isEmpty());
}

void TVarPropertiesDlg::AddBtnClick() {
  editor_.addLabel(TheLabel->text());
  LabelList->clear();
  LabelList->addItems(editor_.labels);
  TheLabel->clear();
}

void TVarPropertiesDlg::RemoveBtnClick() {
  QList<int> rows;
  for (QListWidgetItem* item : LabelList->selectedItems()) rows << LabelList->row(item);
  if (!editor_.removeLabels(rows)) return;
  LabelList->clear();
  LabelList->addItems(editor_.labels);
}

void TVarPropertiesDlg::EditBtnClick() {
  const QList<QListWidgetItem*> selected = LabelList->selectedItems();
  if (selected.size() != 1) return;
  const int row = LabelList->row(selected.first());
  QString text = selected.first()->text();
  if (!interaction().inputQuery(tr("Edit label"), tr("Label:"), text, false, 1)) return;
  editor_.editLabel(row, text);
  LabelList->clear();
  LabelList->addItems(editor_.labels);
}

void TVarPropertiesDlg::takeControls() {
  editor_.shortDesc = ShortDescS->text();
  editor_.longDesc = LongDescS->toPlainText();
  editor_.readOnly = isReadOnly->isChecked();
  editor_.decimals = NbDec->value();
  editor_.missing1 = Missing[0]->text();
  editor_.missing2 = Missing[1]->text();
  editor_.missing3 = Missing[2]->text();
}

void TVarPropertiesDlg::SaveModifications() {
  takeControls();
  editor_.SaveModifications();
}

void TVarPropertiesDlg::PriorBtnClick() {
  SaveModifications();
  const int at = editor_.index - 1;
  if (at >= 0) LoadLabels(variableList()[at].Name);
}

void TVarPropertiesDlg::NextbtnClick() {
  SaveModifications();
  const int at = editor_.index + 1;
  if (at < variableList().size()) LoadLabels(variableList()[at].Name);
}

}  // namespace vx
