/*
 * Shows a loaded SKOS taxonomy as a checkable tree and turns the user's choice into the exchange
 * file. ImportTaxonomy reads the file into a TSkos, Fill builds the items from its hierarchy
 * lines, and Execute runs the dialog. Every edit goes through rows(), which flattens the tree back
 * into SkosRow records in the order Fill created them. The shared rules in SkosUnit count the
 * selection, filter languages and pick the lines to write. The propagating_ flag mutes the
 * itemChanged handler while the code itself changes many check states.
 */
#include "dictionaries/SkosTreeFrm.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "dictionaries/ModelFiles.h"
#include "dictionaries/SKOSLangSelectFrm.h"
#include "services/Folders.h"
#include "services/Messages.h"
#include "services/UserInteraction.h"

namespace vx {

namespace {
// Data role on column 0 holding the line's hasChildren flag, which isCategory reads back.
constexpr int kCategoryRole = Qt::UserRole + 1;

bool isCategory(const QTreeWidgetItem* item) { return item->data(0, kCategoryRole).toBool(); }
}  // namespace

// Assigning through the returned reference changes how Execute runs the dialog; by default it
// calls exec().
std::function<int(QDialog&)>& skosDialogRunner() {
  static std::function<int(QDialog&)> runner = [](QDialog& d) { return d.exec(); };
  return runner;
}

TSKOSTreeDlg::TSKOSTreeDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("SKOSTreeDlg");
  setWindowTitle(tr("Select elements to import"));
  auto* layout = new QVBoxLayout(this);

  auto* panel1 = new QHBoxLayout;
  Label1 = new QLabel(this);
  Label1->setObjectName("Label1");
  MenuBtn = new QToolButton(this);
  MenuBtn->setObjectName("MenuBtn");
  MenuBtn->setText(QStringLiteral("..."));
  panel1->addWidget(Label1, 1);
  panel1->addWidget(MenuBtn);
  layout->addLayout(panel1);

  ATree = new QTreeWidget(this);
  ATree->setObjectName("ATree");
  // Column 2 stays hidden and holds the one-character label kind, which rows() reads back as
  // SkosRow::kind.
  ATree->setColumnCount(3);
  ATree->setHeaderLabels({tr("Entry"), tr("Language"), QString()});
  ATree->hideColumn(2);
  ATree->setSortingEnabled(false);
  ATree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  layout->addWidget(ATree, 1);

  PopupMenu1 = new QMenu(this);
  Filterlanguage1 = PopupMenu1->addAction(tr("Filter language..."));
  Filterlanguage1->setObjectName("Filterlanguage1");
  PopupMenu1->addSeparator();
  Selectall1 = PopupMenu1->addAction(tr("Select all"));
  Selectall1->setObjectName("Selectall1");
  Deselectall1 = PopupMenu1->addAction(tr("Deselect all"));
  Deselectall1->setObjectName("Deselectall1");
  PopupMenu1->addSeparator();
  Fullexpand1 = PopupMenu1->addAction(tr("Full expand"));
  Fullexpand1->setObjectName("Fullexpand1");
  Fullcollapse1 = PopupMenu1->addAction(tr("Full collapse"));
  Fullcollapse1->setObjectName("Fullcollapse1");
  connect(MenuBtn, &QToolButton::clicked, this,
          [this] { PopupMenu1->popup(MenuBtn->mapToGlobal(QPoint(MenuBtn->width(), 0))); });
  connect(Filterlanguage1, &QAction::triggered, this, [this] { FilterLanguageClick(); });
  connect(Selectall1, &QAction::triggered, this, [this] { setAllChecked(true); });
  connect(Deselectall1, &QAction::triggered, this, [this] { setAllChecked(false); });
  connect(Fullexpand1, &QAction::triggered, this, [this] {
    interaction().setBusyCursor(true);
    ATree->expandAll();
    interaction().setBusyCursor(false);
  });
  connect(Fullcollapse1, &QAction::triggered, this, [this] { ATree->collapseAll(); });

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(10);
  buttons->addStretch();
  OKBtn = new QPushButton(tr("OK"), this);
  OKBtn->setObjectName("OKBtn");
  CancelBtn = new QPushButton(tr("Cancel "), this);
  CancelBtn->setObjectName("CancelBtn");
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  buttons->addStretch();
  layout->addLayout(buttons);
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

  // Only check changes in column 0 count, and not while propagating_ is set by a cascade or by
  // select/deselect all.
  connect(ATree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
    if (column == 0 && !propagating_) ATreeItemChecked(item);
  });
  connect(ATree, &QTreeWidget::itemExpanded, this,
          [this](QTreeWidgetItem* item) { ATreeItemPicDraw(item); });
  connect(ATree, &QTreeWidget::itemCollapsed, this,
          [this](QTreeWidgetItem* item) { ATreeItemPicDraw(item); });
  resize(560, 620);
}

QString TSKOSTreeDlg::ExchangeFile() {
  return programFolders().WorkFolder + QStringLiteral("temp.cat");
}

void TSKOSTreeDlg::Fill(const std::vector<SkosTreeLine>& lines) {
  // Without the blocker, setCheckState below would fire itemChanged for every new item.
  const QSignalBlocker block(ATree);
  ATree->clear();
  const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
  const QIcon leaf = style()->standardIcon(QStyle::SP_FileIcon);
  std::vector<QTreeWidgetItem*> open;
  for (const SkosTreeLine& line : lines) {
    // Keeps only the open ancestors above this line's level, so the last one left is the parent.
    // Levels 0,1,2 leave three open items; a following level-1 line cuts them to one and hangs
    // under the level-0 item. A jump from 0 to 3 still hangs under the level-0 item, because
    // min(3,1) is 1.
    open.resize(size_t(std::min<qsizetype>(line.level, qsizetype(open.size()))));
    auto* item = open.empty() ? new QTreeWidgetItem(ATree) : new QTreeWidgetItem(open.back());
    item->setText(0, line.text);
    // Label lines carry a kind, so they fill the language and kind columns. Concept lines leave
    // both blank, and rows() then reports a null kind for them.
    if (!line.kind.isNull()) {
      item->setText(1, line.language);
      item->setText(2, QString(line.kind));
    }
    item->setData(0, kCategoryRole, line.hasChildren);
    item->setIcon(0, line.hasChildren ? closed : leaf);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
    open.push_back(item);
  }
}

int TSKOSTreeDlg::Execute(TSkos* skos) {
  // The pointer is used by FilterLanguageClick while the dialog runs, so the TSkos must outlive
  // the run.
  skos_ = skos;
  // Sets the count text and the OK button's state before the first paint.
  ShowDescription();
  return skosDialogRunner()(*this);
}

// A pre-order walk that matches Fill's line order, with level 0 for top items. When items is
// given, items[i] is the tree item of row i; FilterLanguageClick and setAllChecked rely on that
// match.
std::vector<SkosRow> TSKOSTreeDlg::rows(std::vector<QTreeWidgetItem*>* items) const {
  std::vector<SkosRow> out;
  std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int level) {
    SkosRow r;
    r.level = level;
    r.text = item->text(0);
    r.language = item->text(1);
    if (!item->text(2).isEmpty()) r.kind = item->text(2)[0];
    r.hasChildren = isCategory(item);
    r.checked = item->checkState(0) == Qt::Checked;
    r.hidden = item->isHidden();
    out.push_back(std::move(r));
    if (items) items->push_back(item);
    for (int i = 0; i < item->childCount(); ++i) walk(item->child(i), level + 1);
  };
  for (int i = 0; i < ATree->topLevelItemCount(); ++i) walk(ATree->topLevelItem(i), 0);
  return out;
}

void TSKOSTreeDlg::ShowDescription() {
  const SkosSelection s = SkosCountSelection(rows());
  Label1->setText(SkosSelectionText(s));
  // OK stays disabled until at least one visible, non-category row is checked.
  OKBtn->setEnabled(s.checkedItems > 0);
}

void TSKOSTreeDlg::ATreeItemChecked(QTreeWidgetItem* item) {
  // A parent's new state is copied to all its descendants. propagating_ keeps their itemChanged
  // signals from recursing, so the count is redrawn once. Parents are never updated from their
  // children.
  if (item->childCount() > 0) {
    propagating_ = true;
    const Qt::CheckState state = item->checkState(0);
    std::function<void(QTreeWidgetItem*)> apply = [&](QTreeWidgetItem* parent) {
      for (int i = 0; i < parent->childCount(); ++i) {
        parent->child(i)->setCheckState(0, state);
        apply(parent->child(i));
      }
    };
    apply(item);
    propagating_ = false;
  }
  ShowDescription();
}

void TSKOSTreeDlg::ATreeItemPicDraw(QTreeWidgetItem* item) {
  // Only categories switch between the open and closed folder icons; leaves keep the file icon.
  if (!isCategory(item)) return;
  item->setIcon(0, style()->standardIcon(item->isExpanded() ? QStyle::SP_DirOpenIcon
                                                            : QStyle::SP_DirClosedIcon));
}

void TSKOSTreeDlg::setAllChecked(bool checked) {
  propagating_ = true;
  std::vector<QTreeWidgetItem*> items;
  rows(&items);
  // Hidden rows are changed too; their checks are ignored later because SkosChosenLines skips
  // hidden rows.
  for (QTreeWidgetItem* item : items) item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
  propagating_ = false;
  ShowDescription();
}

void TSKOSTreeDlg::FilterLanguageClick() {
  if (!skos_) return;
  TSKOSLangSelectDlg dialog(this);
  // Returns without changes unless the language dialog is accepted.
  if (dialog.Execute(skos_->LangList, true, skos_->DefaultLanguage) != QDialog::Accepted) return;
  interaction().setBusyCursor(true);
  std::vector<QTreeWidgetItem*> items;
  std::vector<SkosRow> r = rows(&items);
  // Renames concepts and sets hidden flags on a copy of the rows, which the loop below writes back
  // through the matching items.
  SkosFilterLanguage(r, dialog.LabelLanguage->currentText(), LanguageName(skos_->DefaultLanguage),
                     SkosChosenLanguages().split(u'\n', Qt::SkipEmptyParts));
  {
    // setText would otherwise emit itemChanged for column 0 and run the check handler on every
    // row.
    const QSignalBlocker block(ATree);
    for (size_t i = 0; i < items.size(); ++i) {
      items[i]->setText(0, r[i].text);
      items[i]->setHidden(r[i].hidden);
    }
  }
  interaction().setBusyCursor(false);
  ShowDescription();
}

void TSKOSTreeDlg::OKBtnClick() {
  // A failed write shows the message and leaves the dialog open, so the user can retry or cancel.
  try {
    SkosWriteLines(SkosChosenLines(rows()), ExchangeFile());
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
    return;
  }
  accept();
}

bool ImportTaxonomy(const QString& fileName, QWidget* parent) {
  TSkos skos;
  // Publishes the local reader; the TSkos destructor clears the pointer again when skos goes out
  // of scope.
  SkosReader() = &skos;
  // Any name containing ".rdf" in any case is read as RDF/XML; every other name is read as Turtle.
  // Load errors are thrown from here, before the dialog is built.
  if (fileName.toUpper().contains(QLatin1String(".RDF")))
    skos.LoadSkosFile(fileName);
  else
    skos.LoadTurtleFile(fileName);
  TSKOSTreeDlg dialog(parent);
  dialog.Fill(skos.BuildSkosHierarchy());
  return dialog.Execute(&skos) == QDialog::Accepted;
}

void WireSkosImport() {
  modelFileHooks().importSkos = [](const QString& file) -> QString {
    const QString made = TSKOSTreeDlg::ExchangeFile();
    // The stale exchange file is deleted first, so its existence afterwards means this run's OK
    // wrote it. The hook returns that path, or an empty string on cancel or error.
    QFile::remove(made);
    try {
      if (!ImportTaxonomy(file, QApplication::activeWindow())) return {};
    } catch (const std::exception& e) {
      ShowErrorMessage(QString::fromUtf8(e.what()));
      return {};
    }
    return QFileInfo::exists(made) ? made : QString();
  };
}

}  // namespace vx
