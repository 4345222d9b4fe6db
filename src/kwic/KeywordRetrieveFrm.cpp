/*
 * Runs the Keyword Retrieval dialog, whose criteria tab turns checked keywords, thresholds, an
 * optional second list with its boolean, up to two variable conditions and added variables into a
 * RetrievalRequest. RetrieveBtnClick runs RunKeywordRetrieval over a work-table source and hands
 * the rows to model_; selecting a row shows its text in RecMemo with the checked keywords
 * highlighted. The results tab sorts, deletes, prints, saves, reports, exports and codes hits with
 * a code from the codebook read from the options file. showEvent records the project's own filter,
 * which GetKWFilterString then joins to the conditions. One instance is held in a QPointer;
 * RetrieveCodes presets it and opens it.
 */
#include "kwic/KeywordRetrieveFrm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTextCursor>
#include <QUrl>
#include <QVBoxLayout>
#include <exception>

#include "data/DataModule.h"
#include "data/ProjectPackage.h"
#include "data/ProjectState.h"
#include "data/ReportStore.h"
#include "data/RetrievalExport.h"
#include "data/Variables.h"
#include "frequencies/WordFrequencies.h"
#include "kwic/Coding.h"
#include "kwic/DocumentViewer.h"
#include "kwic/EditCodeFrm.h"
#include "kwic/FieldEdFrm.h"
#include "kwic/KwicFrm.h"
#include "platform/Dbf.h"
#include "platform/HtmlCellDelegate.h"
#include "platform/KeywordMemo.h"
#include "run/RunState.h"
#include "services/GridHelpers.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "services/Progress.h"
#include "services/Settings.h"
#include "services/StringRoutines.h"
#include "services/UserInteraction.h"

namespace vx {
namespace {

// The one dialog shared by KeywordRetrieveDlg and SetKeywordRetrieveDlg; QPointer resets to null
// when the dialog is destroyed, so RetrieveCodes' null check also covers a deleted dialog.
QPointer<TKeywordRetrieveDlg>& instance() {
  static QPointer<TKeywordRetrieveDlg> dlg;
  return dlg;
}

// Every list in the dialog (both keyword lists, VarList and the value lists) is built from these
// items, so checked() can read any of them by check state.
QListWidgetItem* checkItem(QListWidget* list, const QString& text) {
  auto* item = new QListWidgetItem(text, list);
  item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
  item->setCheckState(Qt::Unchecked);
  return item;
}

// These three types get the date editor in ShowCriteria and the extra "is empty" / "is not empty"
// operators in Var1Change.
bool isDateType(int type) { return type == ftDate || type == ftTime || type == ftDateTime; }

}  // namespace

TKeywordRetrieveDlg* KeywordRetrieveDlg() { return instance(); }
void SetKeywordRetrieveDlg(TKeywordRetrieveDlg* dlg) { instance() = dlg; }

// Both tabs are built first, because CheckButtons touches widgets on the criteria tab and the
// results tab stays disabled until a search returns at least one row.
TKeywordRetrieveDlg::TKeywordRetrieveDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("KeywordRetrieveDlg"));
  setWindowTitle(tr("Keyword Retrieval"));
  setSizeGripEnabled(true);
  model_ = new RetrievalTableModel(this);
  auto* layout = new QVBoxLayout(this);
  PageControl = new QTabWidget(this);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  layout->addWidget(PageControl);
  buildCriteria();
  buildResults();
  PageControl->setTabEnabled(1, false);
  CheckButtons();
}

// Combo indices carry meaning elsewhere: RetrieveWhat's index is the RetrievalUnit, RetrieveIf 0
// is "Include at least" and 1 is "No keyword", and TheBoolean's index is the RetrievalBoolean.
void TKeywordRetrieveDlg::buildCriteria() {
  Criterion = new QWidget(PageControl);
  Criterion->setObjectName(QStringLiteral("Criterion"));
  PageControl->addTab(Criterion, tr("Criteria"));
  auto* grid = new QGridLayout(Criterion);
  // Returns the widget it names, so each member can be created and named in one assignment.
  const auto named = [](auto* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
  };
  RetrieveWhat = named(new QComboBox(Criterion), "RetrieveWhat");
  RetrieveWhat->addItems({tr("Documents"), tr("Paragraphs"), tr("Sentences")});
  // Paragraphs, the same default as RetrievalRequest::unit.
  RetrieveWhat->setCurrentIndex(UnitParagraphs);
  RetrieveIf = named(new QComboBox(Criterion), "RetrieveIf");
  RetrieveIf->addItems({tr("Include at least"), tr("No keyword")});
  SpinNbCat = named(new QSpinBox(Criterion), "SpinNbCat");
  // The upper bound of 9 is only the ceiling; CheckButtons lowers the maximum to the number of
  // checked keywords.
  SpinNbCat->setRange(1, 9);
  NbCatLabel = new QLabel(tr("of these keywords:"), Criterion);
  KeywordList = named(new QListWidget(Criterion), "KeywordList");
  MoreBtn = named(new QPushButton(tr("More \u00BB"), Criterion), "MoreBtn");
  TheBoolean = named(new QComboBox(Criterion), "TheBoolean");
  // The order must stay And, Or, Not, because RetrieveBtnClick passes currentIndex() straight on
  // as request.boolean.
  TheBoolean->addItems({tr("And "), tr("Or"), tr("Not")});
  SpinNbCat2 = named(new QSpinBox(Criterion), "SpinNbCat2");
  SpinNbCat2->setRange(1, 9);
  KeywordList2 = named(new QListWidget(Criterion), "KeywordList2");
  grid->addWidget(new QLabel(tr("Retrieve:"), Criterion), 0, 0);
  grid->addWidget(RetrieveWhat, 0, 1);
  grid->addWidget(RetrieveIf, 1, 0);
  grid->addWidget(SpinNbCat, 1, 1);
  grid->addWidget(NbCatLabel, 1, 2);
  grid->addWidget(KeywordList, 2, 0, 1, 3);
  grid->addWidget(MoreBtn, 3, 0);
  grid->addWidget(TheBoolean, 3, 1);
  grid->addWidget(SpinNbCat2, 3, 2);
  grid->addWidget(KeywordList2, 4, 0, 1, 3);
  // Two condition rows, each holding a text, date and value-list editor of which ShowCriteria
  // shows at most one; the lambdas capture r so the shared slots know which row changed.
  for (int r = 0; r < 2; ++r) {
    const QString n = QString::number(r + 1);
    Var[r] = new QComboBox(Criterion);
    Var[r]->setObjectName("Var" + n);
    Operator[r] = new QComboBox(Criterion);
    Operator[r]->setObjectName("Operator" + n);
    Criteria[r] = new QComboBox(Criterion);
    Criteria[r]->setObjectName("Criteria" + n);
    Criteria[r]->setEditable(true);
    Date[r] = new QDateEdit(QDate::currentDate(), Criterion);
    Date[r]->setObjectName("Date" + n);
    Date[r]->setCalendarPopup(true);
    ValueList[r] = new QListWidget(Criterion);
    ValueList[r]->setObjectName("ValueList" + n);
    ValueList[r]->setMaximumHeight(80);
    auto* row = new QHBoxLayout;
    // Only row 2 has Bool2, which joins it to row 1 as AND or OR; conditionRow sets the joiner
    // only for r == 1.
    if (r == 1) {
      Bool2 = named(new QComboBox(Criterion), "Bool2");
      Bool2->addItems({QStringLiteral("AND"), QStringLiteral("OR")});
      row->addWidget(Bool2);
    }
    row->addWidget(Var[r]);
    row->addWidget(Operator[r]);
    row->addWidget(Criteria[r], 1);
    row->addWidget(Date[r]);
    row->addWidget(ValueList[r], 1);
    grid->addLayout(row, 5 + r, 0, 1, 3);
    connect(Var[r], &QComboBox::activated, this, [this, r](int) { Var1Change(r); });
    connect(Operator[r], &QComboBox::activated, this, [this, r](int) { Operator1Change(r); });
    // Keeps the row's criterion text in step with the picked date, written as a table-backend date
    // literal.
    connect(Date[r], &QDateEdit::dateChanged, this, [this, r](const QDate& d) {
      Criteria[r]->setEditText(DateCriteriaText(d, FilterBackend::Table));
      CheckButtons();
    });
    // The checked labels become a comma-joined criterion text; rowComplete still decides a visible
    // value list by its checked labels, not by this text.
    connect(ValueList[r], &QListWidget::itemChanged, this, [this, r](QListWidgetItem*) {
      Criteria[r]->setEditText(checked(ValueList[r]).join(u','));
      CheckButtons();
    });
    connect(Criteria[r], &QComboBox::editTextChanged, this,
            [this](const QString&) { CheckButtons(); });
  }
  // The variables checked here are added as value columns to every hit row.
  VarList = named(new QListWidget(Criterion), "VarList");
  VarList->setMaximumHeight(90);
  isWordCount = named(new QCheckBox(tr("Word count"), Criterion), "isWordCount");
  isWordCount->setChecked(true);
  grid->addWidget(new QLabel(tr("Add variables:"), Criterion), 7, 0);
  grid->addWidget(VarList, 7, 1, 1, 2);
  grid->addWidget(isWordCount, 8, 0);
  RetrieveBtn = named(new QPushButton(tr("Search"), Criterion), "RetrieveBtn");
  grid->addWidget(RetrieveBtn, 8, 2);

  // Switching between "Include at least" and "No keyword" changes which keyword widgets
  // CheckButtons shows.
  connect(RetrieveIf, &QComboBox::activated, this, [this](int) { CheckButtons(); });
  connect(KeywordList, &QListWidget::itemChanged, this,
          [this](QListWidgetItem*) { CheckButtons(); });
  connect(KeywordList2, &QListWidget::itemChanged, this,
          [this](QListWidgetItem*) { CheckButtons(); });
  connect(MoreBtn, &QPushButton::clicked, this, [this] { MoreBtnClick(); });
  connect(RetrieveBtn, &QPushButton::clicked, this, [this] { RetrieveBtnClick(); });
}

// Builds the results tab: a button bar, the code bar, the hit grid above RecMemo in a splitter,
// and the grid's context menu and header sorting.
void TKeywordRetrieveDlg::buildResults() {
  Results = new QWidget(PageControl);
  Results->setObjectName(QStringLiteral("Results"));
  PageControl->addTab(Results, tr("Results"));
  auto* layout = new QVBoxLayout(Results);
  auto* bar = new QHBoxLayout;
  const auto button = [this, bar](const char* name, const QString& text, bool toggle = false) {
    auto* b = new QPushButton(text, Results);
    b->setObjectName(QString::fromLatin1(name));
    b->setCheckable(toggle);
    bar->addWidget(b);
    return b;
  };
  ReportBtn = button("ReportBtn", tr("Create coded segments report"));
  ReportPopup = new QMenu(this);
  ReportPopup->setObjectName(QStringLiteral("ReportPopup"));
  // Both menu entries come from the host: Report1 runs ReportBtnClick and Setup1 opens the host's
  // report options only when the host supplies that callback.
  ReportPopup->addAction(tr("Create coded segments report"), this, [this] { ReportBtnClick(); })
      ->setObjectName(QStringLiteral("Report1"));
  ReportPopup
      ->addAction(tr("Setup..."), this,
                  [] {
                    if (kwicHost().showReportOptions) kwicHost().showReportOptions();
                  })
      ->setObjectName(QStringLiteral("Setup1"));
  ReportBtn->setMenu(ReportPopup);
  // A toggle; when it is on, the grid highlights the memo's keyword texts (see the clicked handler
  // below).
  HilightBtn = button("HilightBtn", tr("Highlight specific words"), true);
  DeleteBtn = button("DeleteBtn", tr("Delete hit from the list"));
  PrintBtn = button("PrintBtn", tr("Print table"));
  SaveBtn = button("SaveBtn", tr("Save table to disk"));
  KeepBtn = button("KeepBtn", tr("Append table to report"));
  WordCloudBtn = button("WordCloudBtn", tr("Word cloud"));
  ExportProjectBtn = button("ExportProjectBtn", tr("Save as a Verbolex project"));
  MultiLine = new QCheckBox(tr("Multilines grid"), Results);
  MultiLine->setObjectName(QStringLiteral("MultiLine"));
  bar->addWidget(MultiLine);
  bar->addStretch();
  layout->addLayout(bar);
  auto* codeBar = new QHBoxLayout;
  CodeLabel = new QLabel(tr("CODE:"), Results);
  CodeLabel->setObjectName(QStringLiteral("CodeLabel"));
  CodeList = new QComboBox(Results);
  CodeList->setObjectName(QStringLiteral("CodeList"));
  CodeList->setEditable(true);
  CodeList->lineEdit()->setReadOnly(true);
  CodeList->setMinimumContentsLength(20);
  CodeList->setInsertPolicy(QComboBox::NoInsert);
  CodeBtn = new QPushButton(tr("Code selected hit"), Results);
  CodeBtn->setObjectName(QStringLiteral("CodeBtn"));
  codeallbtn = new QPushButton(tr("Code all hits"), Results);
  codeallbtn->setObjectName(QStringLiteral("codeallbtn"));
  AddCatBtn = new QPushButton(tr("Define new code"), Results);
  AddCatBtn->setObjectName(QStringLiteral("AddCatBtn"));
  for (QWidget* w :
       std::initializer_list<QWidget*>{CodeLabel, CodeList, CodeBtn, codeallbtn, AddCatBtn})
    codeBar->addWidget(w);
  codeBar->addStretch();
  layout->addLayout(codeBar);
  connect(CodeList, &QComboBox::activated, this, [this](int index) { CodeListSelect(index); });
  connect(CodeBtn, &QPushButton::clicked, this, [this] { CodeBtnClick(); });
  connect(codeallbtn, &QPushButton::clicked, this, [this] { codeallbtnClick(); });
  connect(AddCatBtn, &QPushButton::clicked, this, [this] { AddCatBtnClick(); });
  auto* splitter = new QSplitter(Qt::Vertical, Results);
  HitGrid = new QTableView(splitter);
  HitGrid->setObjectName(QStringLiteral("HitGrid"));
  HitGrid->setModel(model_);
  // The delegate paints each cell from RetrievalHtmlRole, the role through which highlighted words
  // reach the grid.
  HitGrid->setItemDelegate(new HtmlCellDelegate(HitGrid, RetrievalHtmlRole));
  HitGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  HitGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // The view's own sorting stays off; header clicks go to the sectionClicked handler below, which
  // keeps the sort indicator itself.
  HitGrid->setSortingEnabled(false);
  HitGrid->verticalHeader()->setVisible(false);
  HitGrid->horizontalHeader()->setSectionsClickable(true);
  // The code buttons depend on the current row, so they are rechecked on each row change and on
  // every model reset.
  connect(HitGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { CheckCodeButtons(); });
  connect(model_, &QAbstractItemModel::modelReset, this, [this] { CheckCodeButtons(); });
  RecMemo = new KeywordMemo(splitter);
  RecMemo->setObjectName(QStringLiteral("RecMemo"));
  RecMemo->setReadOnly(true);
  QFont font = RecMemo->font();
  font.setPointSize(fontSize_);
  RecMemo->setFont(font);
  splitter->addWidget(HitGrid);
  splitter->addWidget(RecMemo);
  layout->addWidget(splitter, 1);

  auto* popup = new QMenu(this);
  popup->setObjectName(QStringLiteral("GridPopup"));
  popup->addAction(tr("Sort in Natural Order"), this, [this] { model_->sortNatural(); })
      ->setObjectName(QStringLiteral("NaturalOrder1"));
  popup->addAction(tr("Sort by Relevance"), this, [this] { model_->sortByRelevance(); })
      ->setObjectName(QStringLiteral("Relevance1"));
  ViewEdit1 = popup->addAction(tr("View/Edit..."), this,
                               [this] { ViewEditHit(HitGrid->currentIndex().row()); });
  ViewEdit1->setObjectName(QStringLiteral("ViewEdit1"));
  // View/Edit appears only for the table backend (DataBackend 1) and is enabled only for a row
  // with a case number above 0, the same checks ViewEditHit makes.
  connect(popup, &QMenu::aboutToShow, this, [this] {
    const int row = HitGrid->currentIndex().row();
    ViewEdit1->setVisible(DM().DataBackend == 1);
    ViewEdit1->setEnabled(row >= 0 && row < model_->rowCount() &&
                          model_->rows()[size_t(row)].caseNo > 0);
  });
  HitGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(HitGrid, &QWidget::customContextMenuRequested, this,
          [this, popup](QPoint p) { popup->popup(HitGrid->viewport()->mapToGlobal(p)); });
  connect(HitGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
    interaction().setBusyCursor(true);
    // A second click on the column already sorted ascending sorts it descending; a click on any
    // other column, or on one sorted descending, sorts ascending.
    const Qt::SortOrder order =
        HitGrid->horizontalHeader()->sortIndicatorSection() == column &&
                HitGrid->horizontalHeader()->sortIndicatorOrder() == Qt::AscendingOrder
            ? Qt::DescendingOrder
            : Qt::AscendingOrder;
    HitGrid->horizontalHeader()->setSortIndicator(column, order);
    model_->sort(column, order);
    interaction().setBusyCursor(false);
  });
  // A click shows the hit's text in the memo; with Ctrl held, a cell whose text is an openable URL
  // is also opened in the desktop's handler.
  connect(HitGrid, &QTableView::clicked, this, [this](const QModelIndex& index) {
    HitGridSelect(index.row());
    const QString cell = index.data().toString();
    if ((QApplication::keyboardModifiers() & Qt::ControlModifier) && IsOpenableUrl(cell))
      QDesktopServices::openUrl(QUrl(cell.trimmed(), QUrl::StrictMode));
  });
  // On: the words RetrieveBtnClick loaded into the memo go to the model; off: an empty list, which
  // clears the highlighting.
  connect(HilightBtn, &QPushButton::clicked, this, [this](bool on) {
    QStringList words;
    if (on)
      for (const MemoKeyword& k : RecMemo->keywords()) words << k.text;
    model_->setHighlightWords(words);
  });
  // Passes the selected rows together with the current row to the model, which does the deleting.
  connect(DeleteBtn, &QPushButton::clicked, this, [this] {
    QList<int> rows;
    for (const QModelIndex& i : HitGrid->selectionModel()->selectedRows()) rows << i.row();
    model_->deleteRows(rows, HitGrid->currentIndex().row());
  });
  connect(PrintBtn, &QPushButton::clicked, this, [this] {
    if (kwicHost().printGrid) kwicHost().printGrid(HitGrid, tr("Keyword Retrieval hits"));
  });
  connect(SaveBtn, &QPushButton::clicked, this, [this] {
    if (kwicHost().saveGrid) kwicHost().saveGrid(HitGrid, tr("Keyword retrieval table"));
  });
  buildTextPopup();
  connect(ExportProjectBtn, &QPushButton::clicked, this, [this] { SaveAsProject(); });
  connect(WordCloudBtn, &QPushButton::clicked, this,
          [this] { WordFrequenciesOfGridColumn(*model_, QStringLiteral("1")); });
  // Copies the grid into a report page whose row 0 holds the bold headers, so 3 columns and 10
  // hits make a 3 x 11 page; cell() takes the column first.
  connect(KeepBtn, &QPushButton::clicked, this, [this] {
    ReportGrid page(model_->columnCount(), model_->rowCount() + 1);
    for (int c = 0; c < model_->columnCount(); ++c) {
      page.setColumnWidth(c, HitGrid->columnWidth(c));
      page.cell(c, 0).text = model_->headerData(c, Qt::Horizontal).toString();
      page.cell(c, 0).bold = true;
      for (int r = 0; r < model_->rowCount(); ++r)
        page.cell(c, r + 1).text = model_->cellText(r, c);
    }
    try {
      reportStores().AddGridPage(tr("Keyword retrieval"), QString(), false, page);
    } catch (const std::exception& e) {
      ShowErrorMessage(QString::fromUtf8(e.what()));
    }
  });
  // On, rows wrap and grow to fit their text; off, every row goes back to a fixed height of 19.
  connect(MultiLine, &QCheckBox::toggled, this, [this](bool on) {
    HitGrid->setWordWrap(on);
    if (on)
      HitGrid->resizeRowsToContents();
    else
      for (int r = 0; r < model_->rowCount(); ++r) HitGrid->setRowHeight(r, 19);
  });
}

// The texts of the checked items, in list order; used to build requests and to keep checks across
// refills.
QStringList TKeywordRetrieveDlg::checked(const QListWidget* list) const {
  QStringList items;
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->checkState() == Qt::Checked) items << list->item(i)->text();
  return items;
}

// Refills both keyword lists from the included items and re-checks each item by its text, so a
// keyword no longer included loses its check without notice; signals are blocked so CheckButtons
// does not run once per item.
void TKeywordRetrieveDlg::GetCodes() {
  for (QListWidget* list : {KeywordList, KeywordList2}) {
    const QStringList before = checked(list);
    QSignalBlocker block(list);
    list->clear();
    const FastStringList& items = runState().IncludedItems;
    for (int i = 0; i < items.Count(); ++i)
      checkItem(list, items[i])
          ->setCheckState(before.contains(items[i]) ? Qt::Checked : Qt::Unchecked);
  }
}

void TKeywordRetrieveDlg::FillVariableLists() {
  const QStringList added = checked(VarList);
  QStringList names;
  TDM& dm = DM();
  for (int i = 0; i < dm.GetFieldCount(); ++i) {
    const QString name = dm.GetFieldName(i);
    const int type = dm.GetFieldTypeByIndex(i);
    if (name.compare(QLatin1String("R3C_N0"), Qt::CaseInsensitive) == 0 || type == ftMemo ||
        type == ftBlob || type == ftGraphic)
      continue;
    names << name;
  }
  for (int r = 0; r < 2; ++r) {
    Var[r]->clear();
    Var[r]->addItem(tr("<none>"));
    Var[r]->addItems(names);
    Var1Change(r);
  }
  QSignalBlocker block(VarList);
  VarList->clear();
  for (const QString& n : names)
    checkItem(VarList, n)->setCheckState(added.contains(n) ? Qt::Checked : Qt::Unchecked);
  Bool2->setCurrentIndex(0);
}

// Resets the row's operator, criterion and value list, then fills the operators for the variable's
// type and whether it has value labels. Labelled variables that are not date, string or boolean
// get their labels as a checkable value list, which ShowCriteria then shows in place of free text.
void TKeywordRetrieveDlg::Var1Change(int r) {
  Operator[r]->clear();
  Criteria[r]->clearEditText();
  ValueList[r]->clear();
  const QString name = Var[r]->currentIndex() > 0 ? Var[r]->currentText() : QString();
  Operator[r]->setEnabled(!name.isEmpty());
  if (!name.isEmpty()) {
    const int type = DM().GetFieldType(name);
    const bool labels = VarHasLabels(FindVariableIndex(name));
    QStringList ops = FilterOperatorsFor(type, labels);
    if (isDateType(type)) ops << QStringLiteral("is empty") << QStringLiteral("is not empty");
    // The shown text is translated but the item data keeps the untranslated operator, which
    // conditionRow and Operator1Change read.
    for (const QString& op : ops) Operator[r]->addItem(tr(op.toUtf8().constData()), op);
    // No operator is selected until the user picks one, and rowComplete treats the row as
    // incomplete until then.
    Operator[r]->setCurrentIndex(-1);
    if (labels && !isDateType(type) && type != ftString && type != ftWideString &&
        type != ftBoolean) {
      QStringList list;
      GetValueLabelList(name, list, true);
      QSignalBlocker block(ValueList[r]);
      for (const QString& label : list) checkItem(ValueList[r], label);
    }
  }
  ShowCriteria();
  CheckButtons();
}

// "is true" and "is false" become the criterion text, since ShowCriteria shows no value editor for
// boolean variables.
void TKeywordRetrieveDlg::Operator1Change(int r) {
  const QString op = Operator[r]->currentData().toString();
  if (op == u"is true" || op == u"is false") Criteria[r]->setEditText(op);
  ShowCriteria();
  CheckButtons();
}

// Snapshots one row's widgets for the filter builder; fieldType is 0 when no variable is chosen.
// isHidden reads each widget's own flag, so the result holds even while the dialog is not on
// screen.
FilterRow TKeywordRetrieveDlg::conditionRow(int r) const {
  FilterRow row;
  row.variable = Var[r]->currentIndex() > 0 ? Var[r]->currentText() : QString();
  row.fieldType = row.variable.isEmpty() ? 0 : DM().GetFieldType(row.variable);
  row.op = Operator[r]->currentData().toString();
  row.criteria = Criteria[r]->currentText();
  row.date = Date[r]->date();
  row.valueListVisible = !ValueList[r]->isHidden();
  row.checkedLabels = checked(ValueList[r]);
  row.joiner = r == 1 ? Bool2->currentText() : QString();
  return row;
}

// A row with no variable is never complete; a row showing a value list needs an operator and at
// least one checked label; any other row is judged by IsRowComplete, told whether its date editor
// is showing.
bool TKeywordRetrieveDlg::rowComplete(int r) const {
  const FilterRow row = conditionRow(r);
  if (row.variable.isEmpty()) return false;
  if (row.valueListVisible) return !row.checkedLabels.isEmpty() && !row.op.isEmpty();
  return IsRowComplete(row, !Date[r]->isHidden(), true);
}

// Hides all three editors, then shows one: free text when no variable is chosen, none for boolean
// variables or empty/not-empty operators, the date editor for date types, the value list when it
// has labels, else free text.
void TKeywordRetrieveDlg::ShowCriteria() {
  for (int r = 0; r < 2; ++r) {
    Criteria[r]->setVisible(false);
    Date[r]->setVisible(false);
    ValueList[r]->setVisible(false);
    if (Var[r]->currentIndex() <= 0) {
      Criteria[r]->setVisible(true);
      continue;
    }
    const int type = DM().GetFieldType(Var[r]->currentText());
    // Both "is empty" and "is not empty" contain "empty"; neither needs a value.
    const bool empty = Operator[r]->currentData().toString().contains(QStringLiteral("empty"));
    if (type == ftBoolean || empty) continue;
    if (isDateType(type))
      Date[r]->setVisible(true);
    else if (ValueList[r]->count() > 0)
      ValueList[r]->setVisible(true);
    else
      Criteria[r]->setVisible(true);
  }
}

// Only flips the flag; CheckButtons shows or hides the second list and renames the button.
void TKeywordRetrieveDlg::MoreBtnClick() {
  second_ = !second_;
  CheckButtons();
}

// Works out visibility and enabling from the current state. "No keyword" mode hides the keyword
// widgets and forces the second list off. Search is always enabled in that mode; in keyword mode
// it needs a checked keyword in the first list and, when the second list is shown, one in the
// second too.
void TKeywordRetrieveDlg::CheckButtons() {
  const bool keywordMode = RetrieveIf->currentIndex() <= 0;
  if (!keywordMode) second_ = false;
  SpinNbCat->setVisible(keywordMode);
  NbCatLabel->setVisible(keywordMode);
  KeywordList->setVisible(keywordMode);
  MoreBtn->setVisible(keywordMode);
  MoreBtn->setText(second_ ? tr("\u00AB Less") : tr("More \u00BB"));
  TheBoolean->setVisible(second_);
  SpinNbCat2->setVisible(second_);
  KeywordList2->setVisible(second_);
  TheBoolean->setEnabled(keywordMode);
  const int first = int(checked(KeywordList).size());
  const int secondCount = int(checked(KeywordList2).size());
  // The maxima follow the checked counts, clamped to 1..9: 4 checked keywords give a maximum of 4,
  // none gives 1, and 12 give 9.
  SpinNbCat->setMaximum(std::clamp(first, 1, 9));
  SpinNbCat2->setMaximum(std::clamp(secondCount, 1, 9));
  bool search = !keywordMode || first > 0;
  if (keywordMode && second_ && secondCount == 0) search = false;
  RetrieveBtn->setEnabled(search);
  // Row 2's widgets are enabled only when row 1 is complete, matching GetKWFilterString's rule
  // that row 2 counts only after row 1; the local is named row2 because it governs row 2.
  const bool row2 = rowComplete(0);
  for (QWidget* w : {static_cast<QWidget*>(Var[1]), static_cast<QWidget*>(Operator[1]),
                     static_cast<QWidget*>(Criteria[1]), static_cast<QWidget*>(Date[1]),
                     static_cast<QWidget*>(ValueList[1]), static_cast<QWidget*>(Bool2)})
    w->setEnabled(row2);
  Operator[0]->setEnabled(Var[0]->currentIndex() > 0);
  if (row2) Operator[1]->setEnabled(Var[1]->currentIndex() > 0);
}

// Backend 2 writes Stata literals and any other backend writes table literals. The project filter
// saved in showEvent joins the expression only when the project was filtered then, and row 2's
// date flag also requires a complete row 1.
QString TKeywordRetrieveDlg::GetKWFilterString() const {
  const FilterBackend backend = DM().DataBackend == 2 ? FilterBackend::Stata : FilterBackend::Table;
  const QString project = savedFiltered_ ? savedFilter_ : QString();
  return vx::GetKWFilterString(conditionRow(0), !Date[0]->isHidden(), conditionRow(1),
                               !Date[1]->isHidden() && rowComplete(0), backend, project);
}

// Collects the request from the criteria widgets and runs the search. Building the filter sits
// inside the try because it throws for a value unfit for its variable. Data controls and the busy
// cursor are restored on the error path and on the normal path alike.
void TKeywordRetrieveDlg::RetrieveBtnClick() {
  QElapsedTimer clock;
  clock.start();
  RetrievalRequest r;
  // Guards against a -1 index, which would otherwise reach the request as the unit.
  r.unit = std::max(0, RetrieveWhat->currentIndex());
  r.noKeyword = RetrieveIf->currentIndex() == 1;
  r.keywords = checked(KeywordList);
  r.threshold = SpinNbCat->value();
  r.second = second_;
  r.keywords2 = checked(KeywordList2);
  r.threshold2 = SpinNbCat2->value();
  r.boolean = TheBoolean->currentIndex();
  r.addedVariables = checked(VarList);
  // Whether "[...]" and "{...}" spans are dropped from hit texts follows the program's text
  // settings.
  r.textOptions.ignoreBrackets = textSettings().IgnoreBracket;
  r.textOptions.ignoreBraces = textSettings().InBraces;
  RetrievalResult result;
  interaction().setBusyCursor(true);
  try {
    r.filterExpression = GetKWFilterString();
    DM().DisableDataControls();
    auto source = WorkTableRetrievalSource(r.addedVariables);
    result = RunKeywordRetrieval(r, *source, EngineRetrievalLocator());
  } catch (const std::exception& e) {
    DM().EnableDataControls();
    interaction().setBusyCursor(false);
    ShowErrorMessage(QString::fromUtf8(e.what()));
    return;
  }
  DM().EnableDataControls();
  interaction().setBusyCursor(false);
  RecMemo->clearKeywords();
  for (const QString& word : result.highlightWords) {
    MemoKeyword k;
    k.text = word;
    RecMemo->addKeyword(k);
  }
  // The row count is taken before the rows are moved into the model.
  const int rows = int(result.rows.size());
  model_->setResult(std::move(result.rows), r.unit, !r.noKeyword, r.addedVariables,
                    isWordCount->isChecked());
  // Progress text such as "  57 Paragraphs (1.2s)", the seconds being elapsed milliseconds / 1000
  // shown to one decimal (1234 ms gives 1.2).
  SetProgressText(QStringLiteral("\u00A0\u00A0%1 %2 (%3s)")
                      .arg(rows)
                      .arg(RetrieveWhat->currentText())
                      .arg(double(clock.elapsed()) / 1000.0, 0, 'f', 1));
  // With no hits the results tab is left as it was and only the message is shown.
  if (rows == 0) {
    ShowMessageText(tr("No hit!"));
    return;
  }
  PageControl->setTabEnabled(1, true);
  PageControl->setCurrentIndex(1);
  // Caller mode 4 skips column sizing. Otherwise the text column is 120 wide for documents and 400
  // for the other units, and every other column is auto-sized.
  if (CallerMode != 4) {
    HitGrid->setColumnWidth(1, r.unit == UnitDocuments ? 120 : 400);
    for (int c = 0; c < model_->columnCount(); ++c)
      if (c != 1) AutoSizeGridColumn(HitGrid, c, 6, 200);
  }
  // The highlight toggle reacts only to clicks, so when it is already on the new search's words
  // are pushed here.
  if (HilightBtn->isChecked()) model_->setHighlightWords(result.highlightWords);
  HitGridSelect(0);
}

// Shows a hit's text in the memo, which stays empty for an out-of-range row. For the documents
// unit the whole document is read from a fresh work-table source. Its 1-based number is the index
// of the row's variable among the document variables plus one, so a variable not found gives 0.
void TKeywordRetrieveDlg::HitGridSelect(int row) {
  RecMemo->clear();
  if (row < 0 || row >= model_->rowCount()) return;
  const RetrievalRow& r = model_->rows()[size_t(row)];
  QString text = r.text;
  if (model_->unit() == UnitDocuments && r.caseNo) {
    try {
      auto source = WorkTableRetrievalSource({});
      source->goToCase(r.caseNo);
      const int d = int(source->documentVariables().indexOf(r.variable)) + 1;
      text = source->documentText(d);
      // Drops characters 0x00 through 0x09, tabs among them, from the document text.
      text.remove(QRegularExpression(QStringLiteral("[\\x00-\\x09]")));
    } catch (...) {
      text.clear();
    }
  }
  RecMemo->setPlainText(text);
  RecMemo->applyKeywords();
}

// Each step goes through ZoomedFontSize, and the result is kept in fontSize_ so the memo keeps its
// zoom.
void TKeywordRetrieveDlg::ZoomMemo(int step) {
  fontSize_ = ZoomedFontSize(fontSize_, step);
  QFont font = RecMemo->font();
  font.setPointSize(fontSize_);
  RecMemo->setFont(font);
}

// Ctrl+Plus and Ctrl+Minus zoom the memo by 2 only on the results tab; Alt invalidates the form's
// controls; every key also goes on to QDialog.
void TKeywordRetrieveDlg::keyPressEvent(QKeyEvent* event) {
  if (PageControl->currentIndex() == 1 && (event->modifiers() & Qt::ControlModifier)) {
    if (event->key() == Qt::Key_Plus) return ZoomMemo(2);
    if (event->key() == Qt::Key_Minus) return ZoomMemo(-2);
  }
  if (event->key() == Qt::Key_Alt) InvalidateFormControls(this);
  QDialog::keyPressEvent(event);
}

void TKeywordRetrieveDlg::applyPresetCondition(int r, const QString& condition) {
  const QString name = condition.section(u'\t', 0, 0);
  const QString value = condition.section(u'\t', 1, 1);
  const int index = Var[r]->findText(name);
  if (index <= 0) return;
  Var[r]->setCurrentIndex(index);
  Var1Change(r);
  Operator[r]->setCurrentIndex(0);
  Operator1Change(r);
  if (!Date[r]->isHidden()) {
    // A date that does not parse in the data module's short date format leaves the date editor as
    // it was.
    const QDate date = QDate::fromString(value, DM().ShortDateFormat);
    if (date.isValid()) Date[r]->setDate(date);
  } else if (!ValueList[r]->isHidden()) {
    // A label is checked when it equals the whole value or any of its ';'-separated parts, so
    // "North;South" checks both "North" and "South".
    const QStringList parts = value.split(u';');
    for (int i = 0; i < ValueList[r]->count(); ++i) {
      QListWidgetItem* item = ValueList[r]->item(i);
      if (item->text() == value || parts.contains(item->text())) item->setCheckState(Qt::Checked);
    }
  } else {
    Criteria[r]->setEditText(value);
  }
}

// Presets the dialog for RetrieveCodes: keywords given as a char-31-separated list are checked and
// all others unchecked, the mode becomes "Include at least", and the unit is applied only when it
// is 0 to 2.
void TKeywordRetrieveDlg::ApplyPreset(const QString& items, int unit, int minimum,
                                      const QString& condition, int callerMode) {
  GetCodes();
  const QStringList wanted = items.split(QChar(31), Qt::SkipEmptyParts);
  {
    QSignalBlocker block(KeywordList);
    for (int i = 0; i < KeywordList->count(); ++i)
      KeywordList->item(i)->setCheckState(
          wanted.contains(KeywordList->item(i)->text()) ? Qt::Checked : Qt::Unchecked);
  }
  RetrieveIf->setCurrentIndex(0);
  if (unit >= 0 && unit <= 2) RetrieveWhat->setCurrentIndex(unit);
  // CheckButtons must run before setValue so the spin box's maximum already reflects the checked
  // keywords; with 2 checked, a minimum of 3 is clamped to 2.
  CheckButtons();
  SpinNbCat->setValue(std::max(1, minimum));
  CallerMode = callerMode;
  // The variable combos must hold the field names before the preset conditions look their
  // variables up.
  FillVariableLists();
  QStringList fields = condition.split(u'\t');
  // "AGE TAB 30 TAB SEX TAB Male" gives row 1 "AGE TAB 30" and row 2 "SEX TAB Male"; with only two
  // or three fields row 2 stays empty.
  PresetCondition1 = fields.size() >= 2 ? fields[0] + u'\t' + fields[1] : QString();
  PresetCondition2 = fields.size() >= 4 ? fields[2] + u'\t' + fields[3] : QString();
  if (!PresetCondition1.isEmpty()) applyPresetCondition(0, PresetCondition1);
  // Re-run between the two rows so that row 2 is enabled only if row 1 came out complete.
  CheckButtons();
  if (!PresetCondition2.isEmpty()) applyPresetCondition(1, PresetCondition2);
  CheckButtons();
}

// Builds the memo's context menu. The dictionary, exclusion and KWIC entries act on the selected
// word, and each is enabled as the menu opens only when the host supplies its callback and, where
// given, its may-add check allows it.
void TKeywordRetrieveDlg::buildTextPopup() {
  TextPopup = new QMenu(this);
  TextPopup->setObjectName(QStringLiteral("TextPopup"));
  const auto item = [this](const char* name, const QString& text, auto slot) {
    QAction* a = TextPopup->addAction(text, this, slot);
    a->setObjectName(QString::fromLatin1(name));
    return a;
  };
  Cut1 = item("Cut1", tr("Cu&t"), [this] { RecMemo->cut(); });
  Copy1 = item("Copy1", tr("&Copy"), [this] { RecMemo->copy(); });
  Paste1 = item("Paste1", tr("&Paste"), [this] { RecMemo->paste(); });
  TextPopup->addSeparator();
  ToCategories1 = item("ToCategories1", tr("To &Categorization dictionary..."), [this] {
    const QString word = SelectedWord().trimmed();
    if (!word.isEmpty() && kwicHost().addToCategories) kwicHost().addToCategories(word);
  });
  ToExclusion1 = item("ToExclusion1", tr("To &Exclusion list..."), [this] {
    const QString word = SelectedWord().trimmed();
    if (!word.isEmpty() && kwicHost().addToExclusion) kwicHost().addToExclusion(word);
  });
  Kwic1 = item("Kwic1", tr("&Key-Word-In-Context"), [this] { ShowWordInContext(); });
  connect(TextPopup, &QMenu::aboutToShow, this, [this] {
    const KwicHost& h = kwicHost();
    ToCategories1->setEnabled(h.addToCategories &&
                              (!h.mayAddToCategories || h.mayAddToCategories()));
    ToExclusion1->setEnabled(h.addToExclusion && (!h.mayAddToExclusion || h.mayAddToExclusion()));
    Kwic1->setEnabled(bool(h.showWordInContext));
  });
  RecMemo->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(RecMemo, &QWidget::customContextMenuRequested, this,
          [this](QPoint p) { TextPopup->popup(RecMemo->viewport()->mapToGlobal(p)); });
}

// The word around the selection, counting as word characters those IsWordChar accepts plus any
// code below 256 flagged in AcceptedChars.
QString TKeywordRetrieveDlg::SelectedWord() const {
  const QTextCursor cursor = RecMemo->textCursor();
  return WordAtSelection(
      RecMemo->toPlainText(), cursor.selectionStart(), cursor.selectionEnd(), [](QChar c) {
        return IsWordChar(c) ||
               (c.unicode() < 256 && wordCharacterSets().AcceptedChars[c.unicode()]);
      });
}

// Does nothing when no word is selected or the host has no KWIC callback; the KWIC window opens 20
// pixels right of and below the dialog's top-left corner.
void TKeywordRetrieveDlg::ShowWordInContext() {
  const QString word = SelectedWord().trimmed();
  if (!word.isEmpty() && kwicHost().showWordInContext)
    kwicHost().showWordInContext(word, frameGeometry().topLeft() + QPoint(20, 20));
}

// Saves the grid as a project file, skipping an empty grid; ".tprj" is appended when the chosen
// name has no suffix. Hidden columns get width 0 and shown ones at least 1, so a width of 0 marks
// a hidden column.
void TKeywordRetrieveDlg::SaveAsProject() {
  if (model_->rowCount() == 0) return;
  const QString folder = QFileInfo(projectState().ProjectFileName).absolutePath();
  QString file = interaction().chooseSaveFile(tr("Save as a Verbolex project"), folder,
                                              tr("Project file (*.tprj)|*.tprj"));
  if (file.isEmpty()) return;
  if (QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".tprj");
  RetrievalGrid grid;
  for (int c = 0; c < model_->columnCount(); ++c) {
    grid.headings << model_->headerData(c, Qt::Horizontal).toString();
    grid.widths.push_back(HitGrid->isColumnHidden(c) ? 0 : std::max(1, HitGrid->columnWidth(c)));
  }
  for (int r = 0; r < model_->rowCount(); ++r) {
    QStringList row;
    for (int c = 0; c < model_->columnCount(); ++c) row << model_->cellText(r, c);
    grid.rows.push_back(row);
  }
  try {
    SaveRetrievalAsProject(grid, 1, file);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
}

// Snapshots the project's filter text (table backend only) and whether the project is filtered,
// for GetKWFilterString. It loads the codebook when coding is possible and shows only the buttons
// whose host callbacks exist.
void TKeywordRetrieveDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  savedFilter_ = DM().DataBackend == 1 ? DM().Table1.filter() : QString();
  savedFiltered_ = DM().IsFiltered();
  KeepBtn->setVisible(DM().ReportStoreOpen);
  if (CodingPossible()) LoadCode(OptionsFileName());
  CheckCodeButtons();
  WordCloudBtn->setEnabled(bool(wordFrequencyHooks().show));
  PrintBtn->setVisible(bool(kwicHost().printGrid));
  SaveBtn->setVisible(bool(kwicHost().saveGrid));
  ReportBtn->setVisible(kwicHost().showReport && kwicHost().segmentReportOptions);
}

// Builds the coded segments report over the grid's rows. The callback selects each row into the
// memo so that document hits give their full text, and the row that was current is selected again
// afterwards. An error discards all pieces, so no report is shown.
void TKeywordRetrieveDlg::ReportBtnClick() {
  const KwicHost& host = kwicHost();
  if (!host.showReport || !host.segmentReportOptions || model_->rowCount() == 0) return;
  const SegmentReportOptions options = host.segmentReportOptions();
  const int current = HitGrid->currentIndex().row();
  std::vector<KwicReportPiece> pieces;
  interaction().showProgress(tr("Retrieving"), false, 0);
  interaction().setBusyCursor(true);
  try {
    pieces = BuildSegmentReport(*model_, options, [this](int row) {
      // The pane's own text of the hit: the whole document for the documents unit.
      HitGridSelect(row);
      return RecMemo->toPlainText();
    });
  } catch (const std::exception& e) {
    pieces.clear();
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
  interaction().setBusyCursor(false);
  interaction().showProgress(QString(), false, 0);
  HitGridSelect(current);
  if (pieces.empty()) return;
  host.showReport(pieces);
}

void TKeywordRetrieveDlg::closeEvent(QCloseEvent* event) {
  for (int r = 0; r < 2; ++r) {
    Var[r]->setCurrentIndex(0);
    Var1Change(r);
  }
  PageControl->setCurrentIndex(0);
  CallerMode = 0;
  RecMemo->clear();
  QDialog::closeEvent(event);
}

// --- Coding ------------------------------------------------------------------------------

bool TKeywordRetrieveDlg::CodingPossible() const {
  // Coding needs the table backend, an options file and at least one chosen text variable, every
  // one of them a blob field.
  if (DM().DataBackend != 1 || OptionsFileName().isEmpty()) return false;
  const QStringList& variables = programState().ChosenTextVariables;
  if (variables.isEmpty()) return false;
  for (const QString& v : variables)
    if (DM().GetFieldType(v) != ftBlob) return false;
  return true;
}

// Reloads the code combo from the codebook in the options file. A missing file leaves the combo
// empty. Skipped lines are reported only when they differ from the last set reported, so reopening
// the dialog does not repeat the message. The previously chosen code is selected again by name if
// it is still a code.
void TKeywordRetrieveDlg::LoadCode(const QString& optionsFile) {
  const QString keep = chosenCode_;
  QSignalBlocker block(CodeList);
  CodeList->clear();
  codebook_ = Codebook();
  chosenCode_.clear();
  if (optionsFile.isEmpty() || !QFileInfo::exists(optionsFile)) {
    CheckCodeButtons();
    return;
  }
  coder_ = ReadCoderName(optionsFile);
  codebook_ = ReadCodebook(optionsFile, projectState().LegacyProject);
  if (!codebook_.skippedLines.isEmpty() && codebook_.skippedLines != reportedSkipped_)
    ShowMessageText(tr("Codebook lines that cannot be read were skipped:") + "\r\n" +
                    codebook_.skippedLines.join(QStringLiteral("\r\n")));
  reportedSkipped_ = codebook_.skippedLines;
  for (size_t i = 0; i < codebook_.items.size(); ++i) {
    const CodebookItem& item = codebook_.items[i];
    // Indents 3 spaces per level (level 2 gives 6) and stores the item's index in codebook_.items
    // as the item data, the link SelectCode and CodeListSelect follow.
    CodeList->addItem(QString(item.level * 3, u' ') + item.name, int(i));
    const int row = CodeList->count() - 1;
    // Codes get a colour swatch and their description as a tooltip; every other item is shown
    // bold.
    if (item.isCode) {
      QPixmap swatch(10, 10);
      swatch.fill(BgrToColour(item.colour));
      CodeList->setItemIcon(row, QIcon(swatch));
      CodeList->setItemData(row, item.description, Qt::ToolTipRole);
    } else {
      QFont bold = CodeList->font();
      bold.setBold(true);
      CodeList->setItemData(row, bold, Qt::FontRole);
    }
  }
  if (!keep.isEmpty()) SelectCode(keep);
  if (chosenCode_.isEmpty()) CodeList->setEditText(QString());
  CheckCodeButtons();
}

// Unknown names and non-code items are ignored. The combo row is set with signals blocked so
// CodeListSelect does not run, and the edit text shows the bare name without indentation.
void TKeywordRetrieveDlg::SelectCode(const QString& name) {
  const int item = codebook_.indexOf(name);
  if (item < 0 || !codebook_.items[size_t(item)].isCode) return;
  for (int row = 0; row < CodeList->count(); ++row)
    if (CodeList->itemData(row).toInt() == item) {
      QSignalBlocker block(CodeList);
      CodeList->setCurrentIndex(row);
    }
  chosenCode_ = codebook_.items[size_t(item)].name;
  CodeList->setEditText(chosenCode_);
  CheckCodeButtons();
}

// Picking a non-code item falls back to its firstCode; when it has none, "No code!" is shown and
// no code stays chosen, which keeps both code buttons disabled.
void TKeywordRetrieveDlg::CodeListSelect(int index) {
  chosenCode_.clear();
  const int item = index >= 0 ? CodeList->itemData(index).toInt() : -1;
  if (item >= 0 && item < int(codebook_.items.size())) {
    int code = item;
    if (!codebook_.items[size_t(item)].isCode) code = codebook_.firstCode(item);
    if (code < 0)
      ShowMessageText(tr("No code!"));
    else
      chosenCode_ = codebook_.items[size_t(code)].name;
  }
  CodeList->setEditText(chosenCode_);
  CheckCodeButtons();
}

// The code bar shows only for the table backend. Coding one hit needs a current row with a case
// number above 0 and non-empty text; coding all needs any rows. Both also need a chosen code,
// possible coding and the user right checked here.
void TKeywordRetrieveDlg::CheckCodeButtons() {
  const bool table = DM().DataBackend == 1;
  for (QWidget* w :
       std::initializer_list<QWidget*>{CodeLabel, CodeList, CodeBtn, codeallbtn, AddCatBtn})
    w->setVisible(table);
  const bool possible = CodingPossible();
  const bool right = UserHasRight(4);
  CodeLabel->setEnabled(possible && !codebook_.empty());
  CodeList->setEnabled(possible && !codebook_.empty());
  const int row = HitGrid->currentIndex().row();
  const bool hit = row >= 0 && row < model_->rowCount() && model_->rows()[size_t(row)].caseNo > 0 &&
                   !model_->rows()[size_t(row)].text.isEmpty();
  CodeBtn->setEnabled(possible && right && hit && !chosenCode_.isEmpty());
  codeallbtn->setEnabled(possible && right && model_->rowCount() > 0 && !chosenCode_.isEmpty());
  AddCatBtn->setEnabled(possible && right);
}

// The bookmark name is built anew on each call from the code, today's days since 1899, the coder
// read from the options file and a RandomId12 value.
QString TKeywordRetrieveDlg::bookmarkName(const QString& code) const {
  return CodeBookmarkName(code, DaysSince1899(QDateTime::currentDateTime()), coder_, RandomId12());
}

// Table backend only; a row with case number 0 or no matching project record opens nothing, and
// the viewer allows editing only when the hooks permit it.
void TKeywordRetrieveDlg::ViewEditHit(int row) {
  if (DM().DataBackend != 1 || row < 0 || row >= model_->rowCount()) return;
  const RetrievalRow& r = model_->rows()[size_t(row)];
  if (r.caseNo == 0) return;
  // Hits number the work table's rows; the viewer moves in the project's table.
  DocumentViewerRequest request;
  request.record = DM().TempRecordToCaseNo(int(r.caseNo));
  if (request.record < 1) return;
  request.variable = r.variable;
  const DocumentViewerHooks& h = documentViewerHooks();
  ShowDocumentViewer(this, h.mayEditDocuments && h.mayEditDocuments(), request);
}

// Codes one hit, returning false when the row has no case or no project record. The paragraph
// number comes from the row's key text ("   12" gives 12), or 0 for documents. A coding error is
// shown with the paragraph column's name and the 1-based row and counted as a failure.
bool TKeywordRetrieveDlg::codeRow(RetrievalCoder& coder, int row, const QString& code) {
  const RetrievalRow& r = model_->rows()[size_t(row)];
  if (r.caseNo == 0) return false;
  CodingHit hit;
  hit.record = DM().TempRecordToCaseNo(int(r.caseNo));
  hit.variable = r.variable;
  hit.unit = model_->unit();
  hit.text = r.text;
  hit.paragraph = model_->unit() == UnitDocuments ? 0 : r.paragraph.trimmed().toInt();
  if (hit.record < 1) return false;
  try {
    return coder.code(hit, bookmarkName(code));
  } catch (const std::exception& e) {
    ShowErrorMessage(QStringLiteral("%1  %2").arg(model_->paragraphColumn()).arg(row + 1) + "\r\n" +
                     QString::fromUtf8(e.what()));
    return false;
  }
}

void TKeywordRetrieveDlg::CodeBtnClick() {
  const int row = HitGrid->currentIndex().row();
  if (!CodeBtn->isEnabled() || row < 0 || row >= model_->rowCount()) return;
  // Returns without coding when IsHaldemirInstalled is false.
  if (!IsHaldemirInstalled()) return;
  auto store = ProjectCodingStore();
  RetrievalCoder coder(*store);
  const bool coded = codeRow(coder, row, chosenCode_);
  try {
    // Coding results are written out by flush; when it fails, only the error is shown and the
    // "could not apply" message is skipped.
    coder.flush();
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
    return;
  }
  if (!coded) ShowMessageText(tr("Could not apply codes to %1 segment(s)").arg(1));
}

// Codes every row after a confirmation, with grid and memo updates off and data controls disabled
// for the run. The stop flag is cleared first so StopRequested can end the loop early. Progress is
// shown at most every 500 ms; finishing row index 49 of 200 shows 25%.
void TKeywordRetrieveDlg::codeallbtnClick() {
  if (!codeallbtn->isEnabled() || model_->rowCount() == 0) return;
  if (!IsHaldemirInstalled()) return;
  const int rows = model_->rowCount();
  if (!AskYesNo(tr("Are you sure you want to code all %1 hits?").arg(rows))) return;
  interaction().setBusyCursor(true);
  HitGrid->setUpdatesEnabled(false);
  RecMemo->setUpdatesEnabled(false);
  stopFlag() = false;
  DM().DisableDataControls();
  auto store = ProjectCodingStore();
  RetrievalCoder coder(*store);
  QElapsedTimer shown;
  shown.start();
  int failed = 0;
  // An exception from the loop or from flush ends the run with a message; the restoring steps
  // after the block run either way.
  try {
    for (int row = 0; row < rows && !StopRequested(); ++row) {
      if (!codeRow(coder, row, chosenCode_)) ++failed;
      if (shown.elapsed() >= 500) {
        ShowProgress(tr("Coding"), true, double(row + 1) * 100.0 / rows);
        shown.restart();
      }
    }
    coder.flush();
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
  ShowProgress(QString(), false, 0);
  DM().EnableDataControls();
  RecMemo->setUpdatesEnabled(true);
  HitGrid->setUpdatesEnabled(true);
  interaction().setBusyCursor(false);
  if (rows > 0) HitGrid->selectRow(0);
  if (failed > 0) ShowMessageText(tr("Could not apply codes to %1 segment(s)").arg(failed));
}

// After a code is added, the codebook is reloaded from the options file and the new code becomes
// the chosen one.
void TKeywordRetrieveDlg::AddCatBtnClick() {
  if (!AddCatBtn->isEnabled()) return;
  TEditCodeDlg dlg(this);
  dlg.Initialize();
  if (dlg.exec() == QDialog::Accepted) {
    LoadCode(OptionsFileName());
    SelectCode(dlg.addedCode());
  }
}

// Presets and opens the shared dialog. Caller mode 4 shows and closes it at once, so showEvent
// (filter snapshot, codebook) and closeEvent (condition rows, CallerMode and memo reset) both run
// without waiting for the user. Every other mode runs it modally.
void RetrieveCodes(const QString& items, int unit, int minimum, const QString& condition,
                   int callerMode) {
  TKeywordRetrieveDlg* dlg = KeywordRetrieveDlg();
  if (!dlg) return;
  dlg->ApplyPreset(items, unit, minimum, condition, callerMode);
  if (callerMode == 4) {
    dlg->show();
    dlg->close();
    return;
  }
  dlg->exec();
}

}  // namespace vx
