/*
 * Builds and runs the automatic document classification window: a tab widget with Settings, Select
 * Features, Learn & Test, History and Apply pages. Outside services such as the data source, the
 * variable lists, the options file and the print, save and report commands come from the shared
 * hooks object; each use checks the hook first and otherwise skips, hides or disables the command.
 * RunBtnClick prepares data for the chosen variable. LearnBtnClick trains and tests, then fills
 * the result grids and the history. ClassifyBtnClick applies the model to a typed text, a file
 * list, the current data file or an external table, and DataExportBtnClick writes the last grid
 * back. gridTag_ records which source the classification grid holds, and syncing_ and saving_ stop
 * the external table view and that grid from feeding selection changes back into each other.
 */
#include "classification/ClassificationFrm.h"

#include <QAction>
#include <QApplication>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "classification/BatchAnalysisFrm.h"
#include "classification/ClassificationHistory.h"
#include "classification/ClassificationModel.h"
#include "classification/ClassifyFrm.h"
#include "classification/ExternalTable.h"
#include "classification/FeaturesPageFrm.h"
#include "classification/HistoryPageFrm.h"
#include "classification/SplitFrm.h"
#include "data/ProjectPackage.h"
#include "platform/IniFile.h"
#include "platform/RtfReader.h"
#include "services/DocumentText.h"
#include "services/Folders.h"
#include "services/Messages.h"
#include "services/Progress.h"
#include "services/TextUtilities.h"
#include "services/UserInteraction.h"

namespace vx {

// One shared set of hooks, created on first call. Callers in this file test a hook before calling
// it, because a hook that was never set leaves its feature inactive.
ClassificationHooks& classificationHooks() {
  static ClassificationHooks hooks;
  return hooks;
}

// A line of 39 em dashes that separates the chosen variables from the "Select variables..." entry
// in the Criteria list.
QString CriteriaSeparator() { return QString(39, QChar(0x2014)); }

// Picks a reader by the lower-cased suffix, so "Report.TXT" is read as text. A PDF is handed to
// ExtractPdfText by name. The other formats read the whole file through the bytes lambda, which
// opens the file only when called. Text and HTML are decoded as UTF-8. An unreadable file or an
// unknown suffix throws std::runtime_error.
QString DocumentFileText(const QString& fileName) {
  const QString ext = QFileInfo(fileName).suffix().toLower();
  const auto bytes = [&fileName] {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
      throw std::runtime_error(QStringLiteral("Cannot read %1").arg(fileName).toStdString());
    return f.readAll();
  };
  if (ext == QLatin1String("pdf")) return ExtractPdfText(fileName);
  if (ext == QLatin1String("rtf")) return RtfToPlainText(bytes());
  if (ext == QLatin1String("txt")) return QString::fromUtf8(bytes());
  if (ext == QLatin1String("htm") || ext == QLatin1String("html")) {
    QTextDocument doc;
    doc.setHtml(QString::fromUtf8(bytes()));
    return doc.toPlainText();
  }
  throw std::runtime_error(
      QStringLiteral("%1: this kind of document cannot be read here").arg(fileName).toStdString());
}

namespace {

QComboBox* classificationCombo(QWidget* parent, const char* name, const QStringList& items) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QLatin1String(name));
  c->addItems(items);
  return c;
}

// Result grids are read-only; values change only through commands such as Change value.
QTableWidget* grid(QWidget* parent, const char* name) {
  auto* g = new QTableWidget(parent);
  g->setObjectName(QLatin1String(name));
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  return g;
}

// Takes the column before the row, the reverse of QTableWidget::setItem, and grows the grid so the
// cell exists.
void setCell(QTableWidget* g, int col, int row, const QString& text) {
  if (row >= g->rowCount()) g->setRowCount(row + 1);
  if (col >= g->columnCount()) g->setColumnCount(col + 1);
  g->setItem(row, col, new QTableWidgetItem(text));
}

// Four decimals, so 0.5 shows as "0.5000". A NaN or an infinity, such as a ratio with a zero
// denominator, shows as an empty cell.
QString fixed4(double v) { return std::isfinite(v) ? QString::number(v, 'f', 4) : QString(); }

QToolButton* toolButton(QWidget* parent, const char* name, const QString& text,
                        const QString& hint) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QLatin1String(name));
  b->setText(text);
  b->setToolTip(hint);
  return b;
}

// Takes effect only when the combo uses a QStandardItemModel; otherwise the item is left as it is.
void disableItem(QComboBox* box, int index) {
  if (auto* model = qobject_cast<QStandardItemModel*>(box->model()))
    if (QStandardItem* item = model->item(index)) item->setEnabled(false);
}

}  // namespace

// The tabs are added in the order Settings, Select Features, Learn & Test, History, Apply.
// setPagesEnabled addresses them by index 1 to 4, so this order must hold.
TClassificationDlg::TClassificationDlg(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ClassificationDlg"));
  setWindowTitle(tr("Automatic Document Classification"));
  auto* layout = new QVBoxLayout(this);
  Notebook = new QTabWidget(this);
  Notebook->setObjectName(QStringLiteral("Notebook"));
  layout->addWidget(Notebook);

  // Settings
  auto* settings = new QWidget(Notebook);
  auto* form = new QFormLayout(settings);
  form->addRow(new QLabel(tr("Classification options:"), settings));
  // Starts empty; ResetList fills it from the chosen-variables hook.
  Criteria = classificationCombo(settings, "Criteria", {});
  form->addRow(tr("Variable to predict:"), Criteria);
  // currentIndex is compared directly with ClassificationOptions values (LeaveOneOut, Folds20
  // through Folds5, ExternalData), so the item order must match them.
  CrossvalidationMethod = classificationCombo(
      settings, "CrossvalidationMethod",
      {tr("Leave one out"), tr("20 folds crossvalidation"), tr("10 folds crossvalidation"),
       tr("5 folds crossvalidation"), tr("External data")});
  form->addRow(tr("Validation method:"), CrossvalidationMethod);
  FileLabel = new QLabel(settings);
  FileLabel->setObjectName(QStringLiteral("FileLabel"));
  VarLbl = new QLabel(settings);
  VarLbl->setObjectName(QStringLiteral("VarLbl"));
  form->addRow(FileLabel);
  form->addRow(VarLbl);
  RunBtn = new QPushButton(tr("RUN"), settings);
  RunBtn->setObjectName(QStringLiteral("RunBtn"));
  form->addRow(RunBtn);
  Notebook->addTab(settings, tr("Settings"));

  // Select Features
  FeaturesPage = new TFeaturesPage(state_.Features, Notebook);
  Notebook->addTab(FeaturesPage, tr("Select Features"));

  // Learn & Test
  auto* learn = new QWidget(Notebook);
  auto* learnLayout = new QVBoxLayout(learn);
  auto* bar = new QHBoxLayout;
  // The item order must match ClassificationOptions::NaiveBayes and NearestNeighbours, which
  // methodChanged compares against currentIndex.
  ClassificationMethodList = classificationCombo(learn, "ClassificationMethodList",
                                                 {tr("Naive Bayes"), tr("K-Nearest Neighbor")});
  LearnUsing = classificationCombo(learn, "LearnUsing",
                                   {tr("Case occurrence"), tr("Keyword frequency"),
                                    tr("Percentage of words"), tr("Percentage of keywords")});
  // The selected index is cast to FeatureWeighting in RunBtnClick and clamped to 0 to 3 by
  // ApplyExperimentSettings.
  isIDF = classificationCombo(learn, "isIDF",
                              {tr("None"), tr("x IDF"), tr("Chi-square"), tr("Max-chi2")});
  NbKNN = new QSpinBox(learn);
  NbKNN->setObjectName(QStringLiteral("NbKNN"));
  // The neighbour count runs from 1 to 100 with a default of 30; methodChanged shows it only for
  // nearest neighbours.
  NbKNN->setRange(1, 100);
  NbKNN->setValue(30);
  chkUniform = new QCheckBox(tr("Uniform Prior"), learn);
  chkUniform->setObjectName(QStringLiteral("chkUniform"));
  chkUniform->setChecked(true);
  isBestOrdinal = new QCheckBox(tr("Weighted ordinal score"), learn);
  isBestOrdinal->setObjectName(QStringLiteral("isBestOrdinal"));
  // The box stays hidden, but controlsToOptions still stores its state as BestOrdinal.
  isBestOrdinal->hide();
  LearnBtn = new QPushButton(tr("Run"), learn);
  LearnBtn->setObjectName(QStringLiteral("LearnBtn"));
  bar->addWidget(ClassificationMethodList);
  bar->addWidget(new QLabel(tr("Use:"), learn));
  bar->addWidget(LearnUsing);
  bar->addWidget(new QLabel(tr("Weighting:"), learn));
  bar->addWidget(isIDF);
  bar->addWidget(new QLabel(tr("No.:"), learn));
  bar->addWidget(NbKNN);
  bar->addWidget(chkUniform);
  bar->addWidget(isBestOrdinal);
  bar->addStretch();
  bar->addWidget(LearnBtn);
  ExportBtn = new QPushButton(tr("Publish"), learn);
  ExportBtn->setObjectName(QStringLiteral("ExportBtn"));
  ExportBtn->setToolTip(tr("Export classification model to disk"));
  bar->addWidget(ExportBtn);
  SpeedButton5 = toolButton(learn, "SpeedButton5", tr("Print"), tr("Print current table"));
  SpeedButton6 = toolButton(learn, "SpeedButton6", tr("Save"), tr("Save current table to disk"));
  Keep1 = toolButton(learn, "Keep1", tr("Report"), tr("Append to report"));
  bar->addWidget(SpeedButton6);
  bar->addWidget(SpeedButton5);
  bar->addWidget(Keep1);
  learnLayout->addLayout(bar);
  ClassNotebook = new QTabWidget(learn);
  ClassNotebook->setObjectName(QStringLiteral("ClassNotebook"));
  auto* confusion = new QWidget(ClassNotebook);
  auto* confusionLayout = new QVBoxLayout(confusion);
  ClassResult1 = new QLabel(confusion);
  ClassResult1->setObjectName(QStringLiteral("ClassResult1"));
  ClassResult = grid(confusion, "ClassResult");
  ConfusionMatrix = grid(confusion, "ConfusionMatrix");
  // Both grids carry their headings in their cells.
  for (QTableWidget* g : {ClassResult, ConfusionMatrix}) {
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
  }
  confusionLayout->addWidget(ClassResult1);
  confusionLayout->addWidget(ClassResult);
  confusionLayout->addWidget(ConfusionMatrix, 1);
  ClassNotebook->addTab(confusion, tr("Confusion matrix"));
  ConfusionListGrid = grid(ClassNotebook, "ConfusionListGrid");
  ClassNotebook->addTab(ConfusionListGrid, tr(" Confusion List "));
  auto* errors = new QWidget(ClassNotebook);
  auto* errorsLayout = new QHBoxLayout(errors);
  ErrorGrid = grid(errors, "ErrorGrid");
  PreviewError = new QPlainTextEdit(errors);
  PreviewError->setObjectName(QStringLiteral("PreviewError"));
  PreviewError->setReadOnly(true);
  errorsLayout->addWidget(ErrorGrid, 2);
  errorsLayout->addWidget(PreviewError, 1);
  ClassNotebook->addTab(errors, tr("Review Errors"));
  ResultMenu = new QMenu(this);
  ResultMenu->setObjectName(QStringLiteral("ResultMenu"));
  QMenu* copy = ResultMenu->addMenu(tr("Copy"));
  CopyAsText1 = copy->addAction(tr("Table as text"));
  CopyAsText1->setObjectName(QStringLiteral("CopyAsText1"));
  CopyAsHtml1 = copy->addAction(tr("Table as HTML"));
  CopyAsHtml1->setObjectName(QStringLiteral("CopyAsHtml1"));
  CopyAsBitmap1 = copy->addAction(tr("Table as Bitmap"));
  CopyAsBitmap1->setObjectName(QStringLiteral("CopyAsBitmap1"));
  Changevalue1 = ResultMenu->addAction(tr("Change value..."));
  Changevalue1->setObjectName(QStringLiteral("Changevalue1"));
  // Before the menu pops up, its commands are refreshed, so Change value and Copy reflect the grid
  // and tab under the click.
  for (QTableWidget* g : {ConfusionMatrix, ConfusionListGrid, ErrorGrid}) {
    g->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(g, &QWidget::customContextMenuRequested, this, [this, g](const QPoint& at) {
      updateOutputCommands();
      ResultMenu->popup(g->viewport()->mapToGlobal(at));
    });
  }
  learnLayout->addWidget(ClassNotebook, 1);
  Notebook->addTab(learn, tr("Learn && Test"));

  HistoryPage = new THistoryPage(Notebook);
  Notebook->addTab(HistoryPage, tr("History"));
  // A double-clicked history row restores its settings, and the experiment command opens the batch
  // dialog.
  HistoryPage->RowDoubleClicked = [this](int row) { HGridDblClickCell(row); };
  HistoryPage->ExperimentClicked = [this] { GetKwicClick(); };

  // Apply
  auto* apply = new QWidget(Notebook);
  auto* applyLayout = new QVBoxLayout(apply);
  auto* applyBar = new QHBoxLayout;
  ClassifyWhat = classificationCombo(apply, "ClassifyWhat",
                                     {tr("Single document"), tr("List of documents"),
                                      tr("Current data file"), tr("External data file")});
  OpenBtn = new QPushButton(tr("Open file"), apply);
  OpenBtn->setObjectName(QStringLiteral("OpenBtn"));
  ClassifyBtn = new QPushButton(tr("Classify"), apply);
  ClassifyBtn->setObjectName(QStringLiteral("ClassifyBtn"));
  MethodName = new QLineEdit(apply);
  MethodName->setObjectName(QStringLiteral("MethodName"));
  MethodName->setReadOnly(true);
  applyBar->addWidget(ClassifyWhat);
  EditBtn = new QPushButton(tr("Add files"), apply);
  EditBtn->setObjectName(QStringLiteral("EditBtn"));
  applyBar->addWidget(OpenBtn);
  applyBar->addWidget(EditBtn);
  applyBar->addWidget(ClassifyBtn);
  DataExportBtn = new QPushButton(tr("Store"), apply);
  DataExportBtn->setObjectName(QStringLiteral("DataExportBtn"));
  DataExportBtn->setToolTip(tr("Store classification results in datafile"));
  applyBar->addWidget(DataExportBtn);
  SaveScoreBtn = toolButton(apply, "SaveScoreBtn", tr("Save"), tr("Save classification table"));
  PrintScoreBtn = toolButton(apply, "PrintScoreBtn", tr("Print"), tr("Print classification table"));
  Keep3 = toolButton(apply, "Keep3", tr("Report"), tr("Append to report"));
  applyBar->addWidget(SaveScoreBtn);
  applyBar->addWidget(PrintScoreBtn);
  applyBar->addWidget(Keep3);
  applyBar->addWidget(MethodName);
  applyLayout->addLayout(applyBar);
  RichMemo = new QTextEdit(apply);
  RichMemo->setObjectName(QStringLiteral("RichMemo"));
  RichMemo->setAcceptRichText(false);
  ClassificationGrid = grid(apply, "ClassificationGrid");
  ListofFiles = new QListWidget(apply);
  ListofFiles->setObjectName(QStringLiteral("ListofFiles"));
  ListofFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // The filter lets the Delete key remove the selected files; see eventFilter.
  ListofFiles->installEventFilter(this);
  FilePanel = new QLabel(apply);
  FilePanel->setObjectName(QStringLiteral("FilePanel"));
  FilePanel->setWordWrap(true);
  applyLayout->addWidget(FilePanel);
  applyLayout->addWidget(RichMemo, 1);
  applyLayout->addWidget(ListofFiles, 1);
  applyLayout->addWidget(ClassificationGrid, 1);
  externalModel_ = new ExternalTableModel(this);
  DBGrid1 = new QTableView(apply);
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  DBGrid1->setModel(externalModel_);
  DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  applyLayout->addWidget(DBGrid1, 1);
  Notebook->addTab(apply, tr("Apply"));

  // The file choosers and dialog runners are kept in replaceable members, and the handlers call
  // only these. An empty file name or a false result counts as a cancel.
  ChooseDocument = [this] {
    return interaction().chooseOpenFile(
        tr("Open file"), QString(),
        QStringLiteral("Document files (*.pdf *.rtf *.txt *.htm *.html);;Acrobat PDF (*.pdf);;Rich "
                       "Text Format "
                       "(*.rtf);;HTML (*.htm *.html);;Ascii file (*.txt);;All (*)"));
  };
  connect(Criteria, &QComboBox::activated, this, [this](int i) { CriteriaChange(i); });
  connect(CrossvalidationMethod, &QComboBox::activated, this,
          [this](int i) { CrossvalidationMethodChange(i); });
  connect(RunBtn, &QPushButton::clicked, this, [this] { RunBtnClick(); });
  connect(LearnBtn, &QPushButton::clicked, this, [this] { LearnBtnClick(); });
  connect(ExportBtn, &QPushButton::clicked, this, [this] { OldExportBtnClick(); });
  ChooseDocuments = [this] {
    return QFileDialog::getOpenFileNames(
        this, tr("Add files"), programFolders().ProjectsFolder,
        QStringLiteral("All document formats (*.txt *.rtf *.htm *.html *.pdf);;Plain text files "
                       "(*.txt);;Rich Text files (*.rtf);;HTML files (*.html *.htm);;PDF files "
                       "(*.pdf)"));
  };
  connect(ClassifyBtn, &QPushButton::clicked, this, [this] { ClassifyBtnClick(); });
  connect(OpenBtn, &QPushButton::clicked, this, [this] { OpenBtnClick(); });
  connect(EditBtn, &QPushButton::clicked, this, [this] { EditBtnClick(); });
  connect(ErrorGrid, &QTableWidget::currentCellChanged, this,
          [this](int row) { ErrorGridSelectCell(row); });
  connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { Table4AfterScroll(); });
  connect(ClassificationGrid, &QTableWidget::currentCellChanged, this,
          [this](int row) { ClassificationGridSelectCell(row); });
  connect(ClassNotebook, &QTabWidget::currentChanged, this, [this] { updateOutputCommands(); });
  // Progress reported by state_ goes through ClassificationProgress, which sends it to the batch
  // gauge while an experiment runs.
  state_.Progress = [this](const QString& text, double percent) {
    ClassificationProgress(text, percent);
  };
  wireOutputCommands();
  connect(RichMemo, &QTextEdit::textChanged, this, [this] { CheckButtons(); });
  ChooseDataFile = [] {
    return interaction().chooseOpenFile(
        tr("Open data file"), QString(),
        QStringLiteral("Haldemir or Kolpand file (*.vpj *.tpj *.tprj);;Kolpand 1.0 to 2.5 data "
                       "file (*.dbf)"));
  };
  ExecSelectText = [](TSelectTextDlg& d) { return d.exec() == QDialog::Accepted; };
  // After the source is switched, gridTag_ -1 keeps Store disabled until the new source is
  // classified. An open external table is kept only while the choice stays on external data.
  connect(ClassifyWhat, &QComboBox::activated, this, [this] {
    // Results of another choice cannot be stored.
    gridTag_ = -1;
    if (ClassifyWhat->currentIndex() != 3) closeExternalFile();
    ClassificationGrid->clear();
    ClassificationGrid->setRowCount(0);
    CheckButtons();
  });
  connect(DataExportBtn, &QPushButton::clicked, this, [this] { DataExportBtnClick(); });
  ExecSaveClass = [](TSaveClassDlg& d) { return d.exec() == QDialog::Accepted; };
  // Shared by the LearnUsing and isIDF handlers: each change marks the learned model as stale.
  const auto needsLearning = [this] {
    state_.NeedsLearning = true;
    CheckButtons();
  };
  connect(ClassificationMethodList, &QComboBox::activated, this, [this] { methodChanged(); });
  connect(Notebook, &QTabWidget::currentChanged, this, [this](int i) { NotebookChange(i); });
  ExecExperiment = [](TBatchAnalysisDlg& d) { d.exec(); };
  ExecSplit = [](TSplitDlg& d) { return d.exec() == QDialog::Accepted; };
  connect(LearnUsing, &QComboBox::activated, this, needsLearning);
  connect(isIDF, &QComboBox::activated, this, [this, needsLearning](int i) {
    FeaturesPage->isIDFChange(i);
    needsLearning();
  });
  // The neighbour count goes to the classifier once a run has completed, never during one.
  connect(NbKNN, &QSpinBox::valueChanged, this, [this](int k) {
    if (runDone_ && !preparing_) state_.Knn.NumberOfNeighbours = k;
  });
  FeaturesPage->SelectionChanged = [this] { CheckButtons(); };
  // All later pages stay disabled until a run has prepared data.
  NbKNN->setVisible(false);
  setPagesEnabled(false, false, false);
  CheckButtons();
}

TClassificationDlg::~TClassificationDlg() = default;

// Index 1 is Select Features, 2 Learn & Test, 3 History and 4 Apply. History follows the learn
// flag.
void TClassificationDlg::setPagesEnabled(bool features, bool learn, bool apply) {
  Notebook->setTabEnabled(1, features);
  Notebook->setTabEnabled(2, learn);
  Notebook->setTabEnabled(3, learn);
  Notebook->setTabEnabled(4, apply);
}

// Shows only the control of the selected method (the neighbour count or the uniform prior) and
// marks learning as needed.
void TClassificationDlg::methodChanged() {
  NbKNN->setVisible(ClassificationMethodList->currentIndex() ==
                    ClassificationOptions::NearestNeighbours);
  chkUniform->setVisible(ClassificationMethodList->currentIndex() ==
                         ClassificationOptions::NaiveBayes);
  state_.NeedsLearning = true;
  CheckButtons();
}

// Docks the window into page, creating a layout when the page has none. It then returns to the
// first tab with later pages disabled and refills the variable list.
void TClassificationDlg::Attach(QWidget* page) {
  if (!page) return;
  if (!page->layout()) new QVBoxLayout(page);
  setParent(page);
  setWindowFlags(Qt::Widget);
  page->layout()->setContentsMargins(0, 0, 0, 0);
  page->layout()->addWidget(this);
  show();
  docked_ = true;
  setPagesEnabled(false, false, false);
  Notebook->setCurrentIndex(0);
  ResetList();
}

// Keeps the previous choice when it is still listed. Otherwise it falls back to the crosstab
// variable's place in the list, and when that is absent, indexOf gives -1 and std::max selects
// item 0. For example, previous "Topic" gone and crosstab "Region" third in the list gives index
// 2.
void TClassificationDlg::ResetList() {
  const QString previous = Criteria->currentText();
  const QStringList chosen = classificationHooks().chosenVariables
                                 ? classificationHooks().chosenVariables()
                                 : QStringList();
  Criteria->clear();
  Criteria->addItems(chosen);
  Criteria->addItem(CriteriaSeparator());
  Criteria->addItem(QStringLiteral(" Select variables..."));
  int index = Criteria->findText(previous);
  if (index < 0 || previous.isEmpty()) {
    const QString with = classificationHooks().crosstabVariable
                             ? classificationHooks().crosstabVariable()
                             : QString();
    index = chosen.indexOf(with);
  }
  Criteria->setCurrentIndex(std::max(0, static_cast<int>(index)));
  // Run is enabled only when the shown item is a chosen variable. The separator, "Select
  // variables..." and an empty list (where item 0 is the separator) all leave it disabled.
  RunBtn->setEnabled(chosen.contains(Criteria->currentText()));
}

void TClassificationDlg::CriteriaChange(int index) {
  // The entry's text starts with a space and must match the text added in ResetList exactly.
  if (Criteria->itemText(index) == QLatin1String(" Select variables...")) {
    // OK or Cancel, the list starts again at its first item.
    if (classificationHooks().chooseVariables) classificationHooks().chooseVariables();
    ResetList();
    Criteria->setCurrentIndex(0);
  }
  const QStringList chosen = classificationHooks().chosenVariables
                                 ? classificationHooks().chosenVariables()
                                 : QStringList();
  RunBtn->setEnabled(chosen.contains(Criteria->currentText()));
  // Results of another variable no longer apply.
  setPagesEnabled(false, false, false);
}

void TClassificationDlg::CrossvalidationMethodChange(int index) {
  // The split dialog is created once and reused, and it is filled in with the first document
  // variable, the predicted variable and the projects folder. On cancel or without a ready test
  // file, the choice goes back to ExternalData when an earlier test file is still ready, and to
  // LeaveOneOut otherwise.
  if (index == ClassificationOptions::ExternalData) {
    ClassificationHooks& h = classificationHooks();
    if (!split_) split_ = new TSplitDlg(this);
    const QStringList documents = h.documentVariables ? h.documentVariables() : QStringList();
    split_->DefaultText = documents.value(0);
    split_->DefaultClass = Criteria->currentText();
    split_->ProjectFolder = programFolders().ProjectsFolder;
    if (!ExecSplit || !ExecSplit(*split_) || !split_->data().ready()) {
      // Without a test file the validation stays as it was.
      CrossvalidationMethod->setCurrentIndex(state_.External.ready()
                                                 ? ClassificationOptions::ExternalData
                                                 : ClassificationOptions::LeaveOneOut);
    } else {
      state_.External = split_->data();
    }
  }
  // Any validation change, including a reverted one, marks the model as needing to learn again.
  ShowSplitLabel();
  state_.NeedsLearning = true;
  CheckButtons();
}

// Both labels stay empty unless external data is the selected validation.
void TClassificationDlg::ShowSplitLabel() {
  const bool external =
      CrossvalidationMethod->currentIndex() == ClassificationOptions::ExternalData;
  FileLabel->setText(external ? tr("Test file: %1").arg(QFileInfo(state_.External.Table).fileName())
                              : QString());
  VarLbl->setText(external ? tr("Text: %1   Class: %2")
                                 .arg(state_.External.TextVariable, state_.External.ClassVariable)
                           : QString());
}

// Options are read only when the hook names an existing file. optionsFromFile_ then lets the batch
// dialog take the stored experiment settings too.
void TClassificationDlg::ReadClassificationOptions() {
  const QString file =
      classificationHooks().optionsFile ? classificationHooks().optionsFile() : QString();
  if (file.isEmpty() || !QFileInfo::exists(file)) return;  // the controls keep their defaults
  TIniFile ini(file);
  state_.ReadOptions(ini);
  optionsFromFile_ = true;
  OptionsToControls();
}

void TClassificationDlg::OptionsToControls() {
  const ClassificationOptions& o = state_.Options;
  ClassificationMethodList->setCurrentIndex(o.Method);
  LearnUsing->setCurrentIndex(o.LearnUsing);
  // Stored ExternalData without a ready test file falls back to index 0, leave one out.
  CrossvalidationMethod->setCurrentIndex(o.Validation == ClassificationOptions::ExternalData &&
                                                 !state_.External.ready()
                                             ? 0
                                             : o.Validation);
  isIDF->setCurrentIndex(o.Weighting);
  NbKNN->setValue(o.Neighbours);
  ClassifyWhat->setCurrentIndex(0);
  NbKNN->setVisible(o.Method == ClassificationOptions::NearestNeighbours);
  chkUniform->setVisible(o.Method == ClassificationOptions::NaiveBayes);
  // Stored plot indices are clamped to the combos' item counts; for example 9 with five items
  // becomes 4. The X choice is passed through PlotWhatChange before PlotWhat2's index is set.
  HistoryPage->PlotWhat->setCurrentIndex(
      std::clamp(o.PlotX, 0, HistoryPage->PlotWhat->count() - 1));
  HistoryPage->PlotWhatChange(HistoryPage->PlotWhat->currentIndex());
  HistoryPage->PlotWhat2->setCurrentIndex(
      std::clamp(o.PlotY, 0, HistoryPage->PlotWhat2->count() - 1));
  ShowSplitLabel();
  if (batch_) batchOptionsToDialog();
}

void TClassificationDlg::batchOptionsToDialog() {
  // Without an options file the dialog keeps its own defaults.
  if (!optionsFromFile_) return;
  const ClassificationOptions& o = state_.Options;
  ExperimentSettings s = batch_->settings();
  // An empty stored sample list is replaced by defaults derived from the feature grid's row count.
  s.Counts = o.BatchSamples.isEmpty() ? DefaultBatchSamples(state_.Features.Grid.rowCount())
                                      : o.BatchSamples;
  s.OnStat = o.BatchSelection;
  s.Optimization = o.BatchOptimize;
  batch_->setSettings(s);
}

// Copies every control into state_.Options. It runs before learning, before options are saved, and
// after settings are restored. Batch settings are copied only once the batch dialog exists.
void TClassificationDlg::controlsToOptions() {
  ClassificationOptions& o = state_.Options;
  o.Method = ClassificationMethodList->currentIndex();
  o.LearnUsing = LearnUsing->currentIndex();
  o.Weighting = isIDF->currentIndex();
  o.Validation = CrossvalidationMethod->currentIndex();
  o.Neighbours = NbKNN->value();
  o.UniformPrior = chkUniform->isChecked();
  o.BestOrdinal = isBestOrdinal->isChecked();
  o.ClassifyWhat = ClassifyWhat->currentIndex();
  o.PlotX = HistoryPage->PlotWhat->currentIndex();
  o.PlotY = HistoryPage->PlotWhat2->currentIndex();
  if (batch_) {
    const ExperimentSettings s = batch_->settings();
    o.BatchSamples = s.Counts;
    o.BatchSelection = s.OnStat;
    o.BatchOptimize = s.Optimization;
  }
}

void TClassificationDlg::ClearData(bool saveOptions) {
  // With nothing prepared there is nothing to clear, and no options are written.
  if (!state_.DataPrepared) return;
  if (saveOptions) {
    const QString file =
        classificationHooks().optionsFile ? classificationHooks().optionsFile() : QString();
    // Options are written only to an options file that already exists. A write error is shown and
    // the data is cleared anyway.
    if (!file.isEmpty() && QFileInfo::exists(file)) {
      try {
        controlsToOptions();
        TIniFile ini(file);
        state_.SaveOptions(ini);
        ini.UpdateFile();
      } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromUtf8(e.what()));
      }
    }
  }
  state_.ClearData();
  ErrorGrid->setRowCount(0);
  ClassificationGrid->setRowCount(0);
  gridTag_ = -1;
  setPagesEnabled(false, false, false);
}

// Steps run in order: read the options file once per dialog, reprocess documents when the hooks
// report stale results, then clear the old run (saving its options) together with its history and
// experiments. Only after that are the data, features page, case list and weighting rebuilt.
// preparing_ keeps NbKNN changes from reaching the classifier meanwhile. The Apply page stays
// disabled until something has been learned.
bool TClassificationDlg::RunBtnClick() {
  ClassificationHooks& h = classificationHooks();
  ClassificationSource* source = h.source ? h.source() : nullptr;
  if (!source) return false;
  preparing_ = true;
  bool ok = false;
  interaction().setBusyCursor(true);
  try {
    if (!optionsRead_) {
      ReadClassificationOptions();
      optionsRead_ = true;
    }
    if (h.resultsOutOfDate && h.resultsOutOfDate() && h.processDocuments) h.processDocuments();
    // The variable is read before ClearData, because clearing disables the pages but leaves the
    // combo as it is.
    const QString variable = Criteria->currentText();
    ClearData(true);
    // A new run starts a new history and a new experiment table.
    HistoryPage->Clear();
    if (batch_) batch_->DeleteBtnClick(true);
    // Data is prepared for the variable first; the features page is refilled from it before the
    // case list is built, and the weighting picked in isIDF is applied last.
    state_.PrepareData(*source, variable);
    FeaturesPage->Refill();
    state_.BuildCaseList(*source);
    state_.Features.ApplyWeighting(static_cast<FeatureWeighting>(isIDF->currentIndex()));
    setPagesEnabled(true, true, false);
    Notebook->setCurrentIndex(1);
    runDone_ = true;
    ok = true;
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
  interaction().setBusyCursor(false);
  preparing_ = false;
  CheckButtons();
  return ok;
}

// Returns true only when at least one case was tested. On failure LastError holds the reason,
// which RunExperimentCount throws to the batch dialog. During a batch run, message boxes are
// suppressed.
bool TClassificationDlg::LearnBtnClick() {
  LastError.clear();
  ClassificationSource* source =
      classificationHooks().source ? classificationHooks().source() : nullptr;
  if (!source || !state_.DataPrepared) {
    LastError = tr("There are no classification data.");
    return false;
  }
  const bool batch = batch_ && batch_->isRunning();
  controlsToOptions();
  ClassNotebook->setCurrentIndex(0);
  interaction().setBusyCursor(true);
  bool ok = false;
  QElapsedTimer timer;
  timer.start();
  try {
    // A clock-based seed when the hook exists, otherwise a fixed seed of 1, so folds repeat
    // between passes.
    const unsigned seed = classificationHooks().clockSeed ? classificationHooks().clockSeed() : 1u;
    state_.LearnBtnClick(*source, seed);
    MethodName->setText(ClassificationMethodList->currentText());
    if (state_.Result.Stopped) {
      // A stopped pass shows nothing and adds no history row.
      LastError = tr("The learning was stopped.");
    } else if (state_.Result.tested() == 0) {
      LastError = tr("No case was tested.");
      if (!batch) ShowMessageText(LastError);
    } else {
      showResults();
      if (!batch) {
        showPredictionErrors();
        // Records that the error rows came from the test file. This switches the preview source
        // and blocks Change value for them.
        externalErrors_ = state_.Options.Validation == ClassificationOptions::ExternalData;
      }
      // Elapsed milliseconds become seconds, so 1530 becomes 1.53.
      addHistoryRow(static_cast<double>(timer.elapsed()) / 1000.0);
      ok = true;
    }
    // Apply opens once any learning has been counted, even when this pass stopped or tested
    // nothing.
    Notebook->setTabEnabled(4, state_.LearnCount > 0);
  } catch (const std::exception& e) {
    LastError = QString::fromUtf8(e.what());
    if (!batch) ShowErrorMessage(LastError);
  }
  // The stop request is cleared, so the next pass runs unless stopped again.
  state_.LearningStopped = false;
  ClassificationProgress(QString(), 0);
  interaction().setBusyCursor(false);
  CheckButtons();
  return ok;
}

// Class labels are given to the history page before the row is added, in the order of the result's
// actual classes.
void TClassificationDlg::addHistoryRow(double seconds) {
  const ClassificationResult& r = state_.Result;
  QStringList labels;
  for (int c = 0; c < r.ActualClasses.size(); ++c) labels << state_.LabelOf(r.ActualClasses.at(c));
  HistoryPage->SetClasses(labels);
  HistoryPage->AddRun(MakeHistoryRow(state_.Options, CrossvalidationMethod->currentText(),
                                     r.ActiveFeatures, state_.Features.SelectionLabel,
                                     state_.Features.ManualSelection, r, seconds));
}

// Restores a history row's settings into the controls. Empty or out-of-range rows are ignored.
// Negative restored fields mean not recorded and leave their control unchanged, while the
// weighting is always applied. methodChanged runs after the method is set, so the neighbour box
// shows or hides and learning is flagged.
void TClassificationDlg::HGridDblClickCell(int row) {
  const HistoryRows rows = HistoryPage->rows();
  if (row < 0 || static_cast<std::size_t>(row) >= rows.size() ||
      IsEmptyHistoryRow(rows[static_cast<std::size_t>(row)]))
    return;
  const HistoryRestore r = ParseHistoryRow(rows[static_cast<std::size_t>(row)]);
  if (r.Method >= 0) ClassificationMethodList->setCurrentIndex(r.Method);
  if (r.Neighbours > 0) NbKNN->setValue(r.Neighbours);
  methodChanged();
  if (r.LearnUsing >= 0) LearnUsing->setCurrentIndex(r.LearnUsing);
  isIDF->setCurrentIndex(r.Weighting);
  FeatureSelection& fs = state_.Features;
  fs.Criteria.Choice = r.Choice;
  if (r.Choice == FeatureSelectionCriteria::Select) {
    fs.Criteria.OnStat = r.OnStat;
    fs.Criteria.Optimization = r.Optimization;
    if (r.Count >= 0) fs.Criteria.Count = r.Count;
  }
  // The base statistic is changed only when it differs, so the features are not recomputed without
  // need.
  if (r.Base >= 0 && r.Base != static_cast<int>(fs.Base)) {
    FeaturesPage->BaseStat->setCurrentIndex(r.Base);
    FeaturesPage->BaseStatChange(r.Base);
  }
  // External data needs a chosen test file.
  if (r.Validation >= 0 &&
      (r.Validation != ClassificationOptions::ExternalData || state_.External.ready()))
    CrossvalidationMethod->setCurrentIndex(r.Validation);
  ShowSplitLabel();
  // Features are selected again under the restored criteria, and that rule-based selection is
  // marked active.
  fs.SelectFeatures();
  fs.RuleSelectionActive = true;
  state_.NeedsLearning = true;
  CheckButtons();
  // Shows Learn & Test, ready for the user to rerun the restored settings.
  Notebook->setCurrentIndex(2);
  FeaturesPage->isIDFChange(r.Weighting);
  controlsToOptions();
}

// The batch dialog is created on first use and its callbacks are wired once. Stored batch options
// are applied only at that point.
TBatchAnalysisDlg* TClassificationDlg::BatchAnalysisDlg() {
  if (!batch_) {
    batch_ = new TBatchAnalysisDlg(this);
    batch_->setWindowFlags(Qt::Dialog);
    batch_->EditHistoryChart = [this] { HistoryPage->EditChartClick(); };
    batch_->ApplySettings = [this](const ExperimentSettings& s) { ApplyExperimentSettings(s); };
    batch_->RunCount = [this](int count) { RunExperimentCount(count); };
    batch_->StopLearning = [this] { state_.LearningStopped = true; };
    // Reuses the validation handler's file choice and reports whether external data ended up
    // selected, which is false after a cancel with no earlier test file.
    batch_->ChooseTestDatabase = [this] {
      CrossvalidationMethod->setCurrentIndex(ClassificationOptions::ExternalData);
      CrossvalidationMethodChange(ClassificationOptions::ExternalData);
      return CrossvalidationMethod->currentIndex() == ClassificationOptions::ExternalData;
    };
    batch_->ShowHistoryPage = [this](int page) {
      Notebook->setCurrentWidget(HistoryPage);
      HistoryPage->HistoryNotebook->setCurrentIndex(page);
    };
    batchOptionsToDialog();
  }
  return batch_;
}

// The current method, statistics, base, weighting, neighbour count and validation are copied into
// the batch dialog before it is shown.
void TClassificationDlg::GetKwicClick() {
  TBatchAnalysisDlg* d = BatchAnalysisDlg();
  ExperimentSettings s = d->settings();
  s.Method = ClassificationMethodList->currentIndex();
  s.LearnUsing = LearnUsing->currentIndex();
  s.Base = FeaturesPage->BaseStat->currentIndex();
  s.Weighting = isIDF->currentIndex();
  s.Neighbours = NbKNN->value();
  s.Validation = CrossvalidationMethod->currentIndex();
  d->setSettings(s);
  d->FileLabel->setText(FileLabel->text());
  d->VarLbl->setText(VarLbl->text());
  if (ExecExperiment) ExecExperiment(*d);
}

// Throws when external validation is asked for without a test file. Each index is clamped to its
// combo's range, so Method 5 becomes 1 and Validation 7 becomes 4.
void TClassificationDlg::ApplyExperimentSettings(const ExperimentSettings& s) {
  if (s.Validation == ClassificationOptions::ExternalData && !state_.External.ready())
    throw std::runtime_error("No test database was chosen for \"External data\".");
  state_.NeedsLearning = true;
  ClassificationMethodList->setCurrentIndex(std::clamp(s.Method, 0, 1));
  NbKNN->setValue(s.Neighbours);
  methodChanged();
  isIDF->setCurrentIndex(std::clamp(s.Weighting, 0, 3));
  FeaturesPage->isIDFChange(isIDF->currentIndex());
  LearnUsing->setCurrentIndex(std::clamp(s.LearnUsing, 0, 3));
  FeatureSelection& fs = state_.Features;
  fs.Criteria.OnStat = std::clamp(s.OnStat, 0, 2);
  const int base = std::clamp(s.Base, 0, 2);
  if (base != static_cast<int>(fs.Base)) {
    FeaturesPage->BaseStat->setCurrentIndex(base);
    FeaturesPage->BaseStatChange(base);
  }
  fs.Criteria.Cycle = s.Cycle;
  fs.Criteria.Optimization = s.Optimization;
  fs.Criteria.Optimize = s.Optimize;
  Notebook->setCurrentWidget(HistoryPage);
  HistoryPage->HistoryNotebook->setCurrentIndex(1);
  CrossvalidationMethod->setCurrentIndex(std::clamp(s.Validation, 0, 4));
  ShowSplitLabel();
  controlsToOptions();
}

// Selects the top count features and learns. A pass stopped by the user is not an error; any other
// failure is thrown with LastError to the batch dialog.
void TClassificationDlg::RunExperimentCount(int count) {
  FeatureSelection& fs = state_.Features;
  fs.Criteria.Choice = FeatureSelectionCriteria::Select;
  fs.Criteria.Count = count;
  fs.SelectFeatures();
  fs.RuleSelectionActive = true;
  FeaturesPage->ShowSelectionCount();
  if (!LearnBtnClick() && !state_.Result.Stopped) throw std::runtime_error(LastError.toStdString());
  HistoryPage->UpdateChart();
}

// Needs prepared and learned data plus the categorization hook. A cancelled file or description
// dialog returns false with nothing written.
bool TClassificationDlg::OldExportBtnClick() {
  ClassificationHooks& h = classificationHooks();
  ClassificationSource* source = h.source ? h.source() : nullptr;
  if (!source || !state_.DataPrepared || state_.LearnCount == 0 || !h.categorizationInfo)
    return false;
  // The folder of the last export is kept as the start folder for the next one.
  if (ModelFolder.isEmpty()) ModelFolder = programFolders().ModelsFolder;
  const QString chosen =
      interaction().chooseSaveFile(tr("Export classification model to disk"), ModelFolder,
                                   QStringLiteral("Classification model (*.vclas)"));
  if (chosen.isEmpty()) return false;
  ModelFolder = QFileInfo(chosen).absolutePath();
  QString description = ModelDescription;
  if (!interaction().inputQuery(tr("Classification model"), tr("Description"), description, true,
                                8))
    return false;
  ModelDescription = description;
  interaction().setBusyCursor(true);
  bool ok = false;
  try {
    ClassifierModelInput in;
    in.categorizationLines = h.categorizationInfo();
    // The description typed here is the one the model carries.
    const QString line = QStringLiteral("Description=") + EncodeIniText(description);
    // An existing Description line is replaced; otherwise the line goes right after "[SETTINGS]".
    // When neither line exists, no description is added.
    const qsizetype at =
        in.categorizationLines.indexOf(QRegularExpression(QStringLiteral("^Description=")));
    if (at >= 0) {
      in.categorizationLines[at] = line;
    } else {
      const qsizetype settings = in.categorizationLines.indexOf(QStringLiteral("[SETTINGS]"));
      if (settings >= 0) in.categorizationLines.insert(settings + 1, line);
    }
    in.methodText = ClassificationMethodList->currentText();
    in.neighboursText = NbKNN->text();
    // One label per class value, taken from the source for the predicted variable.
    for (const QString& value : state_.ClassValues)
      in.classLabels.emplace_back(value, source->valueLabel(state_.Variable, value));
    in.dataFile = h.dataFile ? h.dataFile() : QString();
    in.documentVariables = h.documentVariables ? h.documentVariables() : QStringList();
    // Hold-out folds leave the naive Bayes sums of one fold out: learn on every case.
    if (state_.Learned.Method == ClassificationOptions::NaiveBayes &&
        state_.Learned.Validation >= ClassificationOptions::Folds20 &&
        state_.Learned.Validation <= ClassificationOptions::Folds5)
      state_.LearnProcess(*source, h.clockSeed ? h.clockSeed() : 1u);
    const QStringList text = ClassifierModelText(state_, in);
    const QFileInfo target(chosen);
    // The model is written under the chosen path without its last suffix: "a/model.v2.vclas"
    // becomes "a/model.v2".
    WriteClassifierModel(text, target.absolutePath() + QLatin1Char('/') + target.completeBaseName(),
                         h.modelVersion ? h.modelVersion() : QString(),
                         programFolders().WorkFolder);
    ok = true;
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
  interaction().setBusyCursor(false);
  CheckButtons();
  return ok;
}

void TClassificationDlg::NotebookChange(int index) {
  // The history chart is refreshed when tab 2 becomes current.
  if (index == 2) HistoryPage->UpdateChart();
  CheckButtons();
}

// The summary grid is 2 rows by 8 columns: captions sit in even columns and values in the odd
// column to their right. Because setCell takes the column first, (0, 0) is "Correct =" and (1, 0)
// its count.
void TClassificationDlg::showResults() {
  const ClassificationResult& r = state_.Result;
  ClassResult1->setText(tr("Classification of %1 using %2 (Statistics = %3)")
                            .arg(state_.Variable, ClassificationMethodList->currentText(),
                                 LearnUsing->currentText()));
  ClassResult->clear();
  ClassResult->setRowCount(2);
  ClassResult->setColumnCount(8);
  setCell(ClassResult, 0, 0, tr("Correct ="));
  setCell(ClassResult, 1, 0, QString::number(r.Correct));
  setCell(ClassResult, 0, 1, tr("Incorrect ="));
  setCell(ClassResult, 1, 1, QString::number(r.Wrong));
  setCell(ClassResult, 4, 0, tr("Nominal Accuracy ="));
  setCell(ClassResult, 5, 0, fixed4(r.Accuracy));
  if (r.OrdinalShown) {
    setCell(ClassResult, 6, 0, tr("Ordinal Accuracy ="));
    setCell(ClassResult, 7, 0, fixed4(r.OrdinalAccuracy));
  }
  setCell(ClassResult, 2, 0, tr("Average precision ="));
  setCell(ClassResult, 3, 0, fixed4(r.AveragePrecision));
  setCell(ClassResult, 2, 1, tr("Average recall ="));
  setCell(ClassResult, 3, 1, fixed4(r.AverageRecall));
  setCell(ClassResult, 4, 1, tr("F1 ="));
  setCell(ClassResult, 5, 1, fixed4(r.F1));
  // Captions to the left, values to the right.
  for (int row = 0; row < ClassResult->rowCount(); ++row)
    for (int col = 0; col < ClassResult->columnCount(); ++col)
      if (QTableWidgetItem* item = ClassResult->item(row, col))
        item->setTextAlignment((col % 2 == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);

  // Confusion is indexed m[predicted][actual], with index k holding totals: m[k][a] counts the
  // cases of actual class a, m[p][k] the cases predicted as p, and m[k][k] all cases. Since
  // setCell takes the column first, actual classes run down rows 2 to k+1 and predicted classes
  // across columns 1 to k. TOTAL fills row k+2 and column k+1, and precision with recall fills
  // column k+2. For k = 2 the grid is 5 by 5.
  const int k = r.ActualClasses.size();
  const auto& m = r.Confusion;
  const auto uk = static_cast<std::size_t>(k);
  ConfusionMatrix->clear();
  ConfusionMatrix->setRowCount(k + 3);
  ConfusionMatrix->setColumnCount(k + 3);
  setCell(ConfusionMatrix, 0, 0, tr("Actual"));
  setCell(ConfusionMatrix, 1, 0, tr("Predicted"));
  ConfusionMatrix->setSpan(0, 1, 1, k + 1);
  setCell(ConfusionMatrix, 0, 1, tr("Frequency\r\nRow Pct\r\nCol Pct\r\nTot Pct"));
  for (int a = 0; a < k; ++a) {
    const QString label = state_.LabelOf(r.ActualClasses.at(a));
    setCell(ConfusionMatrix, a + 1, 1, label);
    setCell(ConfusionMatrix, 0, a + 2, label);
  }
  setCell(ConfusionMatrix, k + 1, 1, tr("TOTAL"));
  setCell(ConfusionMatrix, 0, k + 2, tr("TOTAL"));
  setCell(ConfusionMatrix, k + 2, 1, tr("PRECISION\r\nRECALL"));
  // Two-decimal percent, empty for a zero denominator: 3 of 12 gives "25.00".
  const auto pct = [](int num, int den) {
    return den > 0 ? QString::number(100.0 * num / den, 'f', 2) : QString();
  };
  const int total = m[uk][uk];
  for (std::size_t a = 0; a <= uk; ++a)
    for (std::size_t p = 0; p <= uk; ++p) {
      const int count = m[p][a];
      QString text = QString::number(count);
      // Class cells show count, row percent (of the actual class), column percent (of the
      // predicted class) and percent of all cases. Total cells show count and percent of all cases
      // only.
      if (a < uk && p < uk)
        text += QStringLiteral("\r\n") + pct(count, m[uk][a]) + QStringLiteral("\r\n") +
                pct(count, m[p][uk]) + QStringLiteral("\r\n") + pct(count, total);
      else
        text += QStringLiteral("\r\n") + pct(count, total);
      setCell(ConfusionMatrix, static_cast<int>(p) + 1, static_cast<int>(a) + 2, text);
      if (p == a && a < uk) {
        QTableWidgetItem* item =
            ConfusionMatrix->item(static_cast<int>(a) + 2, static_cast<int>(p) + 1);
        QFont bold = item->font();
        bold.setBold(true);
        item->setFont(bold);
      }
    }
  for (int r = 0; r < ConfusionMatrix->rowCount(); ++r)
    for (int c = 0; c < ConfusionMatrix->columnCount(); ++c)
      if (QTableWidgetItem* item = ConfusionMatrix->item(r, c))
        item->setTextAlignment(r == 0 && c == 1 ? Qt::AlignCenter
                                                : Qt::AlignRight | Qt::AlignVCenter);
  // Each actual class's row ends with its precision and recall. The bottom-right cell holds the
  // averages.
  for (std::size_t c = 0; c < uk; ++c)
    setCell(ConfusionMatrix, k + 2, static_cast<int>(c) + 2,
            fixed4(r.Precision[c]) + QStringLiteral("\r\n") + fixed4(r.Recall[c]));
  setCell(ConfusionMatrix, k + 2, k + 2,
          fixed4(r.AveragePrecision) + QStringLiteral("\r\n") + fixed4(r.AverageRecall));
  ConfusionMatrix->resizeRowsToContents();

  struct Pair {
    int count;
    QString actual, predicted;
    double share;
  };
  // Every misclassified pair with at least one case is listed. Share is its part of the actual
  // class: 5 of 20 cases of A predicted as B gives 0.2500. A stable sort on count, highest first,
  // keeps the actual-then-predicted order among ties.
  std::vector<Pair> pairs;
  for (std::size_t a = 0; a < uk; ++a)
    for (std::size_t p = 0; p < uk; ++p)
      if (p != a && m[p][a] >= 1)
        pairs.push_back({m[p][a], state_.LabelOf(r.ActualClasses.at(static_cast<int>(a))),
                         state_.LabelOf(r.ActualClasses.at(static_cast<int>(p))),
                         double(m[p][a]) / m[uk][a]});
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const Pair& x, const Pair& y) { return x.count > y.count; });
  ConfusionListGrid->clear();
  ConfusionListGrid->setColumnCount(4);
  ConfusionListGrid->setRowCount(static_cast<int>(pairs.size()));
  ConfusionListGrid->setHorizontalHeaderLabels(
      {tr("Actual"), tr("Predicted"), tr("Count"), tr("Pct")});
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const int row = static_cast<int>(i);
    ConfusionListGrid->setItem(row, 0, new QTableWidgetItem(pairs[i].actual));
    ConfusionListGrid->setItem(row, 1, new QTableWidgetItem(pairs[i].predicted));
    ConfusionListGrid->setItem(row, 2, new QTableWidgetItem(QString::number(pairs[i].count)));
    ConfusionListGrid->setItem(row, 3, new QTableWidgetItem(fixed4(pairs[i].share)));
  }
}

// Each error line is tab-separated: case, actual, predicted, then one score per class in
// ClassifierClasses order, which is also the header order. The actual and predicted values are
// shown as labels.
void TClassificationDlg::showPredictionErrors() {
  const QStringList classes = state_.ClassifierClasses();
  QStringList headers{tr("Case"), tr("Actual"), tr("Predicted")};
  for (const QString& c : classes) headers << state_.LabelOf(c);
  ErrorGrid->clear();
  ErrorGrid->setColumnCount(static_cast<int>(headers.size()));
  ErrorGrid->setHorizontalHeaderLabels(headers);
  ErrorGrid->setRowCount(static_cast<int>(state_.Result.ErrorLines.size()));
  for (int r = 0; r < state_.Result.ErrorLines.size(); ++r) {
    const QStringList fields = state_.Result.ErrorLines[r].split(QLatin1Char('\t'));
    for (int c = 0; c < fields.size(); ++c) {
      QString text = fields[c];
      if (c == 1 || c == 2) text = state_.LabelOf(text);
      auto* item = new QTableWidgetItem(text);
      item->setTextAlignment(Qt::AlignCenter);
      ErrorGrid->setItem(r, c, item);
    }
    // The actual class's score in blue, the predicted one's in red.
    const QString actual = state_.LabelOf(fields.value(1));
    const QString predicted = state_.LabelOf(fields.value(2));
    // Score cells are matched to classes by comparing header text with the label text.
    for (int c = 3; c < fields.size() && c < headers.size(); ++c) {
      QTableWidgetItem* item = ErrorGrid->item(r, c);
      const bool isActual = headers[c] == actual;
      if (!isActual && headers[c] != predicted) continue;
      QFont bold = item->font();
      bold.setBold(true);
      item->setFont(bold);
      item->setForeground(isActual ? QColor(Qt::blue) : QColor(Qt::red));
    }
  }
  ErrorGrid->resizeColumnsToContents();
}

// Dispatches on the source: 2 is the current data file, 1 the file list, 3 the external table, and
// 0 the typed text. gridTag_ is set only after a source finishes, so a failed run leaves Store
// disabled.
void TClassificationDlg::ClassifyBtnClick() {
  ClassificationSource* source =
      classificationHooks().source ? classificationHooks().source() : nullptr;
  if (!source || !state_.DataPrepared) return;
  try {
    // Hold-out folds leave no full model: a naive Bayes learned for k folds learns again.
    if (state_.Learned.Method == ClassificationOptions::NaiveBayes &&
        state_.Learned.Validation >= ClassificationOptions::Folds20 &&
        state_.Learned.Validation <= ClassificationOptions::Folds5) {
      // The control switches to leave one out, and that choice is stored before learning again on
      // all cases.
      CrossvalidationMethod->setCurrentIndex(ClassificationOptions::LeaveOneOut);
      controlsToOptions();
      state_.LearnProcess(*source,
                          classificationHooks().clockSeed ? classificationHooks().clockSeed() : 1u);
    }
    const QStringList classes = state_.ClassifierClasses();
    const int k = static_cast<int>(classes.size());
    gridTag_ = -1;
    if (ClassifyWhat->currentIndex() == 2) {
      classifyDataFile(*source, classes);
      gridTag_ = 2;
      CheckButtons();
      return;
    }
    if (ClassifyWhat->currentIndex() == 1) {
      classifyFiles(*source, classes);
      gridTag_ = 1;
      CheckButtons();
      return;
    }
    if (ClassifyWhat->currentIndex() == 3) {
      classifyExternalFile(*source, classes);
      gridTag_ = 3;
      CheckButtons();
      return;
    }
    ClassificationGrid->clear();
    ClassificationGrid->setColumnCount(k + 2);
    ClassificationGrid->setRowCount(1);
    // Column 0 names the document, column 1 gets the predicted label, and one score column follows
    // per class.
    QStringList headers{tr("Document"), QString()};
    for (const QString& c : classes) headers << state_.LabelOf(c);
    ClassificationGrid->setHorizontalHeaderLabels(headers);
    const ClassificationState::TextPrediction p =
        state_.ClassifyTheText(*source, RichMemo->toPlainText());
    ClassificationGrid->setItem(0, 0, new QTableWidgetItem(tr("Open document")));
    writePrediction(0, p, k);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
  CheckButtons();
}

// Scores fill columns from 2 and stop at the smaller of the class count and the number of scores.
void TClassificationDlg::writePrediction(int row, const ClassificationState::TextPrediction& p,
                                         int classCount) {
  ClassificationGrid->setItem(row, 1, new QTableWidgetItem(state_.LabelOf(p.Class)));
  for (int i = 0; i < classCount && static_cast<std::size_t>(i) < p.Values.size(); ++i) {
    auto* item =
        new QTableWidgetItem(QString::number(p.Values[static_cast<std::size_t>(i)], 'f', 4));
    item->setTextAlignment(Qt::AlignCenter);
    ClassificationGrid->setItem(row, i + 2, item);
  }
}

// Each listed file is classified into its own row. Progress is reported at most at the throttle's
// interval; for example, file 3 of 4 reports 75 percent.
void TClassificationDlg::classifyFiles(ClassificationSource& source, const QStringList& classes) {
  const int k = static_cast<int>(classes.size());
  const int files = ListofFiles->count();
  ClassificationGrid->clear();
  ClassificationGrid->setColumnCount(k + 2);
  ClassificationGrid->setRowCount(files);
  QStringList headers{tr("Document"), QString()};
  for (const QString& c : classes) headers << state_.LabelOf(c);
  ClassificationGrid->setHorizontalHeaderLabels(headers);
  interaction().setBusyCursor(true);
  ProgressThrottle throttle(250);
  for (int i = 0; i < files; ++i) {
    const QString file = ListofFiles->item(i)->text();
    ClassificationGrid->setItem(i, 0, new QTableWidgetItem(file));
    // A file that cannot be read keeps its row with the name only.
    try {
      writePrediction(i, state_.ClassifyTheText(source, DocumentFileText(file)), k);
    } catch (const std::exception&) {
    }
    if (throttle.Due()) ClassificationProgress(tr("Classification"), 100.0 * (i + 1) / files);
  }
  ClassificationProgress(QString(), 0);
  interaction().setBusyCursor(false);
  ClassificationGrid->resizeColumnsToContents();
}

// Predicts every case of the current data file, joining its document variables with CRLF. A last
// column shows each case's actual class, looked up by record number. The data cursor goes back to
// its starting record on success and on error.
void TClassificationDlg::classifyDataFile(ClassificationSource& source,
                                          const QStringList& classes) {
  ClassificationHooks& h = classificationHooks();
  if (!h.caseData) throw std::runtime_error("There is no data file.");
  const std::unique_ptr<ClassifyDataFile> data = h.caseData();
  const QStringList documents = h.documentVariables ? h.documentVariables() : QStringList();
  std::map<int, QString> actual;
  for (const auto& [record, value] : source.caseValues(state_.Variable)) actual[record] = value;
  const int k = static_cast<int>(classes.size());
  ClassificationGrid->clear();
  ClassificationGrid->setColumnCount(k + 3);
  ClassificationGrid->setRowCount(0);
  QStringList headers{tr("Case"), QString()};
  for (const QString& c : classes) headers << state_.LabelOf(c);
  headers << state_.Variable;
  ClassificationGrid->setHorizontalHeaderLabels(headers);
  const int current = data->currentRecord();
  // The count is at least 1, so the percent never divides by zero.
  const int total = std::max(1, data->recordCount());
  interaction().setBusyCursor(true);
  ProgressThrottle throttle(250);
  int row = 0;
  try {
    for (data->first(); !data->eof(); data->next(), ++row) {
      const int record = data->currentRecord();
      QString text;
      for (const QString& v : documents) text += data->text(v) + QStringLiteral("\r\n");
      const ClassificationState::TextPrediction p = state_.ClassifyTheText(source, text);
      ClassificationGrid->setRowCount(row + 1);
      ClassificationGrid->setItem(row, 0, new QTableWidgetItem(QString::number(record)));
      writePrediction(row, p, k);
      const auto a = actual.find(record);
      ClassificationGrid->setItem(
          row, k + 2,
          new QTableWidgetItem(a == actual.end() ? QString() : state_.LabelOf(a->second)));
      if (throttle.Due()) ClassificationProgress(tr("Classification"), 100.0 * (row + 1) / total);
    }
  } catch (...) {
    ClassificationProgress(QString(), 0);
    data->goToRecord(current);
    interaction().setBusyCursor(false);
    throw;
  }
  ClassificationProgress(QString(), 0);
  data->goToRecord(current);
  interaction().setBusyCursor(false);
  ClassificationGrid->resizeColumnsToContents();
}

void TClassificationDlg::closeExternalFile() {
  externalTable_.clear();
  externalTexts_.clear();
  externalIsCopy_ = false;
  FilePanel->clear();
  externalModel_->clear();
}

// The current row is tracked by record number, not row position, so the same case is selected
// again after the table reopens.
void TClassificationDlg::reopenExternalView() {
  if (externalTable_.isEmpty()) return;
  const int record = externalModel_->recordAt(DBGrid1->currentIndex().row());
  try {
    externalModel_->open(externalTable_);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
    return;
  }
  const int row = externalModel_->rowOfRecord(record);
  if (row >= 0) DBGrid1->setCurrentIndex(externalModel_->index(row, 0));
}

void TClassificationDlg::showPreview(int record) {
  RichMemo->setPlainText(externalModel_->previewText(record, externalTexts_));
}

// Ignored while predictions are saved or the view is closed, and for records numbered 0 or below.
// Classification grid rows are matched by record number; syncing_ stops
// ClassificationGridSelectCell from moving the view back.
void TClassificationDlg::Table4AfterScroll() {
  if (saving_ || !externalModel_->isOpen()) return;
  const int record = externalModel_->recordAt(DBGrid1->currentIndex().row());
  if (record <= 0) return;
  if (!syncing_ && gridTag_ == 3 && ClassificationGrid->isVisible()) {
    syncing_ = true;
    for (int r = 0; r < ClassificationGrid->rowCount(); ++r) {
      const QTableWidgetItem* item = ClassificationGrid->item(r, 0);
      if (item && item->text().toInt() == record) {
        ClassificationGrid->setCurrentCell(
            r, ClassificationGrid->currentColumn() < 0 ? 0 : ClassificationGrid->currentColumn());
        break;
      }
    }
    syncing_ = false;
  }
  showPreview(record);
}

// The reverse direction: a grid row selects the same record in the table view and previews it.
// Only an external-table grid is synced.
void TClassificationDlg::ClassificationGridSelectCell(int row) {
  if (gridTag_ != 3 || syncing_ || saving_ || !externalModel_->isOpen() || row < 0) return;
  const QTableWidgetItem* item = ClassificationGrid->item(row, 0);
  const int target = item ? externalModel_->rowOfRecord(item->text().toInt()) : -1;
  if (target < 0) return;
  syncing_ = true;
  DBGrid1->setCurrentIndex(externalModel_->index(target, 0));
  showPreview(externalModel_->recordAt(target));
  syncing_ = false;
}

// Any open external file and its grid are dropped first. A project package is turned into a
// temporary test table, and externalIsCopy_ then keeps Store off, since the predictions would only
// reach the copy. Cancelling the text-field choice, or checking none, leaves the file closed.
// Returns whether a table is now open.
bool TClassificationDlg::OpenExternalDataFile(const QString& fileName) {
  closeExternalFile();
  ClassificationGrid->clear();
  ClassificationGrid->setRowCount(0);
  gridTag_ = -1;
  if (!QFileInfo::exists(fileName)) {
    ShowMessageText(tr("File not found!"));
    CheckButtons();
    return false;
  }
  try {
    const bool package = IsProjectPackage(fileName);
    const QString table =
        package ? PrepareTestDatabase(fileName, programFolders().WorkHLDTempFolder, "HLDApply")
                : fileName;
    const TestTableFields fields = ListTestTableFields(table);
    if (!selectText_) selectText_ = new TSelectTextDlg(this);
    const ClassificationHooks& h = classificationHooks();
    selectText_->SetVariables(fields.Text,
                              h.documentVariables ? h.documentVariables() : QStringList());
    if (fields.Text.isEmpty() || !ExecSelectText || !ExecSelectText(*selectText_) ||
        selectText_->checkedVariables().isEmpty()) {
      CheckButtons();
      return false;
    }
    externalTable_ = table;
    externalTexts_ = selectText_->checkedVariables();
    externalIsCopy_ = package;
    externalModel_->open(table);
    if (externalModel_->rowCount() > 0) DBGrid1->setCurrentIndex(externalModel_->index(0, 0));
    FilePanel->setText(
        tr("Data file: %1 (%2)")
            .arg(QFileInfo(fileName).fileName(), externalTexts_.join(QStringLiteral(", "))));
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
  CheckButtons();
  return !externalTable_.isEmpty();
}

// The view closes the table for the duration of the pass. The Reopen guard's destructor reopens it
// on every exit, including a thrown exception. Progress is shown for every record, without
// throttling.
void TClassificationDlg::classifyExternalFile(ClassificationSource& source,
                                              const QStringList& classes) {
  if (externalTable_.isEmpty()) throw std::runtime_error("No external data file is open.");
  // The view lets go of the table while it is read exclusively.
  externalModel_->close();
  struct Reopen {
    TClassificationDlg* dialog;
    ~Reopen() { dialog->reopenExternalView(); }
  } reopen{this};
  const std::unique_ptr<ClassifyDataFile> data = TableClassifyDataFile(externalTable_);
  const int k = static_cast<int>(classes.size());
  ClassificationGrid->clear();
  ClassificationGrid->setColumnCount(k + 2);
  ClassificationGrid->setRowCount(0);
  QStringList headers{tr("Case"), QString()};
  for (const QString& c : classes) headers << state_.LabelOf(c);
  ClassificationGrid->setHorizontalHeaderLabels(headers);
  const int total = std::max(1, data->recordCount());
  interaction().setBusyCursor(true);
  int row = 0;
  try {
    for (data->first(); !data->eof(); data->next(), ++row) {
      QString text;
      for (const QString& v : externalTexts_) text += data->text(v) + QStringLiteral("\r\n");
      const ClassificationState::TextPrediction p = state_.ClassifyTheText(source, text);
      ClassificationGrid->setRowCount(row + 1);
      ClassificationGrid->setItem(row, 0,
                                  new QTableWidgetItem(QString::number(data->currentRecord())));
      ClassificationGrid->setItem(row, 1, new QTableWidgetItem(state_.LabelOf(p.Class)));
      for (int i = 0; i < k && static_cast<std::size_t>(i) < p.Values.size(); ++i)
        ClassificationGrid->setItem(
            row, i + 2,
            new QTableWidgetItem(QString::number(p.Values[static_cast<std::size_t>(i)], 'f', 4)));
      ShowProgress(tr("Classification"), false, 100.0 * (row + 1) / total);
    }
  } catch (...) {
    ShowProgress(QString(), false, 0);
    interaction().setBusyCursor(false);
    throw;
  }
  ShowProgress(QString(), false, 0);
  interaction().setBusyCursor(false);
  ClassificationGrid->resizeColumnsToContents();
}

// Stores only when the grid holds results for the current choice, and only for the data file (2)
// or an external table that is not a copy (3).
bool TClassificationDlg::DataExportBtnClick() {
  ClassificationHooks& h = classificationHooks();
  ClassificationSource* source = h.source ? h.source() : nullptr;
  const int what = ClassifyWhat->currentIndex();
  if (!source || gridTag_ != what) return false;
  if (what == 2 && !h.caseData) return false;
  if (what == 3 && (externalTable_.isEmpty() || externalIsCopy_)) return false;
  if (what != 2 && what != 3) return false;
  if (!saveClass_) saveClass_ = new TSaveClassDlg(this);
  saveClass_->VariableToPredict = state_.Variable;
  saveClass_->CheckButtons();
  if (!ExecSaveClass || !ExecSaveClass(*saveClass_)) return false;
  SavePredictionOptions o;
  o.SavePredicted = saveClass_->isSavePredicted->isChecked();
  o.VarName = saveClass_->VarName->text();
  o.SaveScores = saveClass_->isSaveScores->isChecked();
  o.VarPrefix = saveClass_->VarPrefix->text();
  o.VariableToPredict = state_.Variable;
  // The current data file's grid ends with the actual class.
  const int k = ClassificationGrid->columnCount() - (what == 2 ? 3 : 2);
  for (int i = 0; i < k; ++i) {
    const QTableWidgetItem* header = ClassificationGrid->horizontalHeaderItem(i + 2);
    o.ClassHeaders << (header ? header->text() : QString());
  }
  std::map<int, QString> byValue;
  // Labels are kept only for numeric class values and are ordered by number. Non-numeric values
  // are skipped.
  for (const QString& value : state_.ClassValues) {
    bool numeric = false;
    const int v = value.toInt(&numeric);
    if (numeric) byValue[v] = state_.LabelOf(value);
  }
  o.Labels.assign(byValue.begin(), byValue.end());
  std::map<int, PredictionRow> rows;
  const auto cell = [this](int r, int c) {
    const QTableWidgetItem* item = ClassificationGrid->item(r, c);
    return item ? item->text() : QString();
  };
  // Rows are keyed by the case number in column 0, so a repeated number keeps its last row.
  for (int r = 0; r < ClassificationGrid->rowCount(); ++r) {
    PredictionRow row;
    row.Label = cell(r, 1);
    for (int i = 0; i < k; ++i) row.Scores << cell(r, i + 2);
    rows[cell(r, 0).toInt()] = row;
  }
  bool ok = false;
  ClassificationGrid->setUpdatesEnabled(false);
  interaction().setBusyCursor(true);
  try {
    if (what == 3) {
      // saving_ mutes the view handlers while the table is closed and written. The view is
      // reopened and the flag cleared on the failure path too, before rethrowing.
      saving_ = true;
      externalModel_->close();
      try {
        const std::unique_ptr<ClassifyDataFile> data = TableClassifyDataFile(externalTable_);
        ok = SavePredictionsInTable(*data, rows, o);
      } catch (...) {
        saving_ = false;
        reopenExternalView();
        throw;
      }
      saving_ = false;
      reopenExternalView();
    } else if (h.stataProject && h.stataProject()) {
      ok = SavePredictionsInStata(rows, o);
    } else {
      const std::unique_ptr<ClassifyDataFile> data = h.caseData();
      ok = SavePredictionsInTable(*data, rows, o);
    }
  } catch (const std::exception& e) {
    ShowProgress(QString(), false, 0);
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
  interaction().setBusyCursor(false);
  ClassificationGrid->setUpdatesEnabled(true);
  return ok;
}

// For an external table the data file chooser runs; for any other choice a document is read into
// the memo. CheckButtons hides this button for the list and current-data choices.
void TClassificationDlg::OpenBtnClick() {
  if (ClassifyWhat->currentIndex() == 3) {
    const QString file = ChooseDataFile ? ChooseDataFile() : QString();
    if (!file.isEmpty()) OpenExternalDataFile(file);
    return;
  }
  const QString file = ChooseDocument ? ChooseDocument() : QString();
  if (file.isEmpty()) return;
  try {
    RichMemo->setPlainText(DocumentFileText(file));
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
  CheckButtons();
}

// Shows the controls of the selected source. Classify needs input for that source (text, files, a
// data file hook or an open table) plus prepared data and at least one learning.
void TClassificationDlg::CheckButtons() {
  const int what = ClassifyWhat->currentIndex();
  const bool single = what == 0;
  const bool list = what == 1;
  RichMemo->setVisible(single || what == 3);
  DBGrid1->setVisible(what == 3);
  OpenBtn->setVisible(single || what == 3);
  EditBtn->setVisible(list);
  ListofFiles->setVisible(list);
  FilePanel->setVisible(what == 3);
  ClassifyBtn->setEnabled(((single && !RichMemo->toPlainText().trimmed().isEmpty()) ||
                           (list && ListofFiles->count() > 0) ||
                           (what == 2 && static_cast<bool>(classificationHooks().caseData)) ||
                           (what == 3 && !externalTable_.isEmpty())) &&
                          state_.DataPrepared && state_.LearnCount > 0);
  DataExportBtn->setVisible(what == 2 || what == 3);
  // Store is enabled only when the grid holds the current choice's results, and never for a
  // packaged copy.
  DataExportBtn->setEnabled(what == gridTag_ && !(what == 3 && externalIsCopy_));
  LearnBtn->setEnabled(state_.DataPrepared);
  ExportBtn->setVisible(static_cast<bool>(classificationHooks().categorizationInfo));
  ExportBtn->setEnabled(state_.DataPrepared && state_.LearnCount > 0);
  FeaturesPage->ShowSelectionCount();
  updateOutputCommands();
}

// Tab 1 is the confusion list, tab 2 the error review, and any other tab the confusion matrix.
QTableWidget* TClassificationDlg::CurrentResultGrid() const {
  switch (ClassNotebook->currentIndex()) {
    case 1:
      return ConfusionListGrid;
    case 2:
      return ErrorGrid;
    default:
      return ConfusionMatrix;
  }
}

QString TClassificationDlg::CurrentResultTitle() const {
  switch (ClassNotebook->currentIndex()) {
    case 1:
      return tr("Error lists");
    case 2:
      return tr("Review errors");
    default:
      return tr("Confusion Matrix");
  }
}

void TClassificationDlg::wireOutputCommands() {
  // Each command asks for its service when used, so a service given later still serves.
  const auto grid = [](auto member) {
    return [member](const QString& title, QTableView* g) {
      const auto& f = classificationHooks().*member;
      if (f) f(title, g);
    };
  };
  const auto print = grid(&ClassificationHooks::printGrid);
  const auto save = grid(&ClassificationHooks::saveGrid);
  const auto report = grid(&ClassificationHooks::reportGrid);
  const auto copy = [this](int kind) {
    if (classificationHooks().copyGrid) classificationHooks().copyGrid(CurrentResultGrid(), kind);
  };
  const auto chart = [](auto member) {
    return [member](QWidget* c) {
      const auto& f = classificationHooks().*member;
      if (f) f(c);
    };
  };
  const auto reportChart = [](const QString& title, QWidget* c) {
    if (classificationHooks().reportChart) classificationHooks().reportChart(title, c);
  };
  connect(SpeedButton5, &QToolButton::clicked, this,
          [this, print] { print(CurrentResultTitle(), CurrentResultGrid()); });
  connect(SpeedButton6, &QToolButton::clicked, this,
          [this, save] { save(CurrentResultTitle(), CurrentResultGrid()); });
  connect(Keep1, &QToolButton::clicked, this,
          [this, report] { report(CurrentResultTitle(), CurrentResultGrid()); });
  connect(CopyAsText1, &QAction::triggered, this, [copy] { copy(0); });
  connect(CopyAsHtml1, &QAction::triggered, this, [copy] { copy(1); });
  connect(CopyAsBitmap1, &QAction::triggered, this, [copy] { copy(2); });
  connect(Changevalue1, &QAction::triggered, this, [this] { Changevalue1Click(); });
  connect(SaveScoreBtn, &QToolButton::clicked, this,
          [this, save] { save(tr("Save Classification Table"), ClassificationGrid); });
  connect(PrintScoreBtn, &QToolButton::clicked, this,
          [this, print] { print(tr("Document Classification Results"), ClassificationGrid); });
  connect(Keep3, &QToolButton::clicked, this,
          [this, report] { report(tr("Classification"), ClassificationGrid); });

  TFeaturesPage* f = FeaturesPage;
  connect(f->SpeedButton1, &QToolButton::clicked, this,
          [f, save] { save(tr("Save predictors table"), f->FeatureGrid); });
  connect(f->SpeedButton2, &QToolButton::clicked, this,
          [f, print] { print(tr("List of predictors"), f->FeatureGrid); });
  connect(f->SpeedButton10, &QToolButton::clicked, this, [this, f, report] {
    report(tr("Relationship of features with %1").arg(state_.Variable), f->FeatureGrid);
  });
  connect(f->AsMetafile1, &QAction::triggered, this,
          [f, c = chart(&ClassificationHooks::copyChartAsMetafile)] { c(f->Chart1); });
  connect(f->SaveChart1, &QAction::triggered, this,
          [f, c = chart(&ClassificationHooks::saveChart)] { c(f->Chart1); });
  connect(f->AppendChart1, &QAction::triggered, this, [this, f, reportChart] {
    reportChart(tr("Distribution of %1 across %2").arg(f->currentFeature(), state_.Variable),
                f->Chart1);
  });

  // Unlike the buttons above, the history page gets a command only when its hook is already set at
  // this point.
  ClassificationHooks& h = classificationHooks();
  THistoryPage* p = HistoryPage;
  if (h.printGrid) p->PrintGrid = print;
  if (h.saveGrid) p->SaveGrid = save;
  if (h.reportGrid) p->ReportGrid = report;
  if (h.saveChart) p->SaveChart = chart(&ClassificationHooks::saveChart);
  if (h.printChart) p->PrintChart = chart(&ClassificationHooks::printChart);
  if (h.copyChartAsMetafile)
    p->CopyChartAsMetafile = chart(&ClassificationHooks::copyChartAsMetafile);
  if (h.reportChart) p->ReportChart = reportChart;
  p->ReportOpen = [] {
    const ClassificationHooks& hooks = classificationHooks();
    return hooks.reportOpen && hooks.reportOpen();
  };
}

// Hooks decide which commands are visible, and results decide which are enabled. Report commands
// appear only when a report is open and its hook exists.
void TClassificationDlg::updateOutputCommands() {
  const ClassificationHooks& h = classificationHooks();
  const bool reportOpen = h.reportOpen && h.reportOpen();
  const bool report = reportOpen && static_cast<bool>(h.reportGrid);
  const bool results = state_.DataPrepared && state_.Result.tested() > 0;
  SpeedButton5->setVisible(static_cast<bool>(h.printGrid));
  SpeedButton6->setVisible(static_cast<bool>(h.saveGrid));
  Keep1->setVisible(report);
  for (QToolButton* b : {SpeedButton5, SpeedButton6, Keep1}) b->setEnabled(results);
  for (QAction* a : {CopyAsText1, CopyAsHtml1, CopyAsBitmap1})
    a->setVisible(static_cast<bool>(h.copyGrid));
  // Values are changed in the data file, never in the separate test file.
  Changevalue1->setVisible(static_cast<bool>(h.editCaseValue));
  Changevalue1->setEnabled(ClassNotebook->currentIndex() == 2 && ErrorGrid->currentRow() >= 0 &&
                           !externalErrors_);

  // Score commands are enabled when the first row has a predicted class.
  const QTableWidgetItem* score = ClassificationGrid->item(0, 1);
  const bool scores = score && !score->text().isEmpty();
  SaveScoreBtn->setVisible(static_cast<bool>(h.saveGrid));
  PrintScoreBtn->setVisible(static_cast<bool>(h.printGrid));
  Keep3->setVisible(report);
  for (QToolButton* b : {SaveScoreBtn, PrintScoreBtn, Keep3}) b->setEnabled(scores);

  TFeaturesPage* f = FeaturesPage;
  f->SpeedButton1->setVisible(static_cast<bool>(h.saveGrid));
  f->SpeedButton2->setVisible(static_cast<bool>(h.printGrid));
  f->SpeedButton10->setVisible(report);
  for (QToolButton* b : {f->SpeedButton1, f->SpeedButton2, f->SpeedButton10})
    b->setEnabled(state_.DataPrepared);
  f->AsMetafile1->setVisible(static_cast<bool>(h.copyChartAsMetafile));
  f->SaveChart1->setVisible(static_cast<bool>(h.saveChart));
  f->AppendChart1->setVisible(reportOpen && static_cast<bool>(h.reportChart));
  HistoryPage->UpdateCommands();
}

// Column 0 must hold a case number, or the preview stays empty. Error rows from a test file read
// from it. Otherwise, a single document variable is shown as is, and several are each shown under
// their name in brackets.
void TClassificationDlg::ErrorGridSelectCell(int row) {
  PreviewError->clear();
  updateOutputCommands();
  const QTableWidgetItem* item = ErrorGrid->item(row, 0);
  bool ok = false;
  const int record = item ? item->text().toInt(&ok) : 0;
  if (!ok) return;
  // The preview is a help: a case that cannot be read leaves it empty.
  try {
    if (externalErrors_) {
      PreviewError->setPlainText(ExternalCaseText(state_.External, record));
      return;
    }
    const ClassificationHooks& h = classificationHooks();
    if (!h.caseData) return;
    const std::unique_ptr<ClassifyDataFile> data = h.caseData();
    data->goToRecord(record);
    const QStringList documents = h.documentVariables ? h.documentVariables() : QStringList();
    QString text;
    if (documents.size() == 1) {
      text = data->text(documents.first());
    } else {
      for (const QString& v : documents)
        text +=
            QLatin1Char('[') + v + QStringLiteral("]\n\n") + data->text(v) + QStringLiteral("\n\n");
    }
    PreviewError->setPlainText(text);
  } catch (const std::exception&) {
  }
}

// Repeats the checks behind the menu's enabled state. The hook may change value, and the grid
// shows the new value only when the hook returns true.
void TClassificationDlg::Changevalue1Click() {
  const ClassificationHooks& h = classificationHooks();
  const int row = ErrorGrid->currentRow();
  if (!h.editCaseValue || ClassNotebook->currentIndex() != 2 || row < 0 || externalErrors_) return;
  const QTableWidgetItem* id = ErrorGrid->item(row, 0);
  QTableWidgetItem* actual = ErrorGrid->item(row, 1);
  bool ok = false;
  const int record = id ? id->text().toInt(&ok) : 0;
  if (!ok || !actual) return;
  QString value = actual->text();
  if (h.editCaseValue(record, state_.Variable, value)) actual->setText(value);
}

// During a batch run, progress goes to the batch gauge and pending events are processed before
// returning. Otherwise a percent of 0.001 or below clears the progress display.
void TClassificationDlg::ClassificationProgress(const QString& text, double percent) {
  if (batch_ && batch_->isRunning()) {
    batch_->Gauge1->setValue(qRound(percent));
    interaction().processEvents();
    return;
  }
  if (percent <= 0.001)
    ShowProgress(QString(), false, 0);
  else
    ShowProgress(text, false, percent);
}

// Chosen files replace the list instead of adding to it. A cancelled choice keeps the current
// list.
void TClassificationDlg::EditBtnClick() {
  const QStringList files = ChooseDocuments ? ChooseDocuments() : QStringList();
  if (files.isEmpty()) return;
  ListofFiles->clear();
  ListofFiles->addItems(files);
  CheckButtons();
}

// Delete removes the selected files from the list and consumes the key. Every other event goes on
// to QWidget.
bool TClassificationDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ListofFiles && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
    qDeleteAll(ListofFiles->selectedItems());
    CheckButtons();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace vx
