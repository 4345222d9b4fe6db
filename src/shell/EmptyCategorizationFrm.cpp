/*
 * Builds the "Create Categorization" dialog and the "Keep items in:" dialog, and puts them behind
 * the model hooks. On its first show, the categorization dialog fills its model list from the
 * known model files and its exclusion list box from the dictionaries folder. It then restores the
 * last list chosen in this run, or guesses one from the project's case text, and switches to "open
 * existing" when the project has its own model. OK starts a new model file with the chosen list,
 * or opens the selected one. Closing any other way goes through FormCloseQuery, which opens or
 * starts the default model. The chosen folder and list live in one static for the whole run.
 */
#include "shell/EmptyCategorizationFrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <exception>

#include "data/DataModule.h"
#include "data/ProjectState.h"
#include "dictionaries/CategorizationModel.h"
#include "dictionaries/ModelFiles.h"
#include "dictionaries/NewModel.h"
#include "dictionaries/ProcessFile.h"
#include "services/DocumentText.h"
#include "services/Folders.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "services/UserInteraction.h"
#include "shell/EntryDialogsFrm.h"
#include "shell/ProgramSettings.h"
#include "shell/Verbole2.h"

namespace vx {
namespace {

// Kept for the run: where the exclusion lists were taken from and the last one chosen.
struct ExclusionChoice {
  // Always ends in '/' (see withSlash), so chosenListFile can put a list name straight after it.
  QString folder;
  // Updated only when the box holds a real entry. FormActivate reselects it on the next dialog if
  // the file still exists.
  QString lastList;
};
ExclusionChoice& exclusionChoice() {
  // A function-local static: one instance per run, created on first use.
  static ExclusionChoice c;
  return c;
}

// For example, "dicts" becomes "dicts/" and "dicts/" is left as it is. An empty folder stays
// empty, so names are not turned into root paths.
QString withSlash(const QString& folder) {
  return folder.isEmpty() || folder.endsWith(u'/') ? folder : folder + u'/';
}

// The open case table as the guess reads it; the current case is put back.
class DataModuleCases : public CaseTextSource {
 public:
  int caseCount() override { return DM().GetRecordCount(); }
  QList<std::pair<QString, int>> variables() override {
    QStringList names;
    DM().GetFieldNames(names);
    QList<std::pair<QString, int>> out;
    for (const QString& name : names) out.append({name, DM().GetFieldType(name)});
    return out;
  }
  QString text(int caseNumber, const QString& variable) override {
    // The data module's record cursor moves only when the case changes, so reading several
    // variables of one case costs one move.
    if (caseNumber != current_) {
      DM().GoToRecord(caseNumber);
      current_ = caseNumber;
    }
    return DocumentToPlainText(DM().GetFieldAsString(variable));
  }
  // Errors are swallowed because a destructor that throws would terminate the program.
  ~DataModuleCases() override {
    if (current_ > 0) try {
        DM().GoToRecord(1);
      } catch (...) {
      }
  }

 private:
  // Stays 0 until text() first moves the cursor; the destructor uses it to tell whether anything
  // moved.
  int current_ = 0;
};

void saveSettings() {
  // A failed ini write is shown to the user instead of being thrown, so the model that was just
  // started stays in place.
  try {
    SaveSettingsToProgramIni();
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
}

void showModel() {
  if (modelFileHooks().modelShown) modelFileHooks().modelShown();
}

}  // namespace

std::function<std::unique_ptr<CaseTextSource>()>& caseTextSourceFactory() {
  // By default, builds a reader over the data module. The slot can be reassigned to supply other
  // cases.
  static std::function<std::unique_ptr<CaseTextSource>()> factory = [] {
    return std::unique_ptr<CaseTextSource>(new DataModuleCases);
  };
  return factory;
}

std::function<int(QDialog&)>& createCategorizationRunner() {
  // By default, shows the dialog modally and returns its result code.
  static std::function<int(QDialog&)> run = [](QDialog& d) { return d.exec(); };
  return run;
}

TEmptyCategorizationDlg::TEmptyCategorizationDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("EmptyCategorizationDlg");
  setWindowTitle(tr("Create Categorization "));
  auto* layout = new QVBoxLayout(this);
  Label1 = new QLabel(tr("This project does not have an associated categorization process file. ") +
                          QStringLiteral("\n\n") + tr("Would you like to:"),
                      this);
  layout->addWidget(Label1);

  const QString hint = tr("Browse disk for other categorization dictionaries");
  isExisting = new QRadioButton(tr("Open an existing categorization process file?"), this);
  isExisting->setObjectName("isExisting");
  layout->addWidget(isExisting);
  auto* existingRow = new QHBoxLayout;
  ProcessList = new QComboBox(this);
  ProcessList->setObjectName("ProcessList");
  OpenCategorizationBtn = new QPushButton(tr("Browse"), this);
  OpenCategorizationBtn->setObjectName("OpenCategorizationBtn");
  OpenCategorizationBtn->setToolTip(hint);
  existingRow->addWidget(ProcessList, 1);
  existingRow->addWidget(OpenCategorizationBtn);
  layout->addLayout(existingRow);

  isNew = new QRadioButton(tr("Create a new categorization process file? "), this);
  isNew->setObjectName("isNew");
  isNew->setChecked(true);
  layout->addWidget(isNew);
  auto* newRow = new QHBoxLayout;
  newRow->addWidget(new QLabel(tr("Default exclusion list:"), this));
  DefaultExclusion = new QComboBox(this);
  DefaultExclusion->setObjectName("DefaultExclusion");
  OpenExclusionBtn = new QPushButton(tr("Browse"), this);
  OpenExclusionBtn->setObjectName("OpenExclusionBtn");
  OpenExclusionBtn->setToolTip(hint);
  newRow->addWidget(DefaultExclusion, 1);
  newRow->addWidget(OpenExclusionBtn);
  layout->addLayout(newRow);

  OkBtn = new QPushButton(tr("OK"), this);
  OkBtn->setObjectName("OkBtn");
  OkBtn->setDefault(true);
  layout->addWidget(OkBtn, 0, Qt::AlignRight);

  connect(isExisting, &QRadioButton::toggled, this, [this] { RefreshButtons(); });
  connect(isNew, &QRadioButton::toggled, this, [this] { RefreshButtons(); });
  connect(ProcessList, &QComboBox::currentIndexChanged, this, [this] { RefreshButtons(); });
  connect(DefaultExclusion, &QComboBox::currentIndexChanged, this, [this] {
    // An index of -1 leaves the remembered name alone, so clearing the box does not forget the
    // last choice.
    if (DefaultExclusion->currentIndex() >= 0)
      exclusionChoice().lastList = DefaultExclusion->currentText();
    RefreshButtons();
  });
  connect(OpenCategorizationBtn, &QPushButton::clicked, this,
          [this] { OpenCategorizationBtnClick(); });
  connect(OpenExclusionBtn, &QPushButton::clicked, this, [this] { OpenExclusionBtnClick(); });
  connect(OkBtn, &QPushButton::clicked, this, [this] { OkBtnClick(); });
}

void TEmptyCategorizationDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // FormActivate runs on every show, but its setup runs only on the first.
  FormActivate();
}

void TEmptyCategorizationDlg::fillExclusionLists() {
  // Without the blocker, addItems on the emptied box would auto-select item 0 and overwrite
  // lastList through the currentIndexChanged handler.
  const QSignalBlocker block(DefaultExclusion);
  DefaultExclusion->clear();
  DefaultExclusion->addItems(StopListFiles(exclusionChoice().folder));
  DefaultExclusion->setCurrentIndex(-1);
}

void TEmptyCategorizationDlg::FormActivate() {
  if (firstActivation_) {
    firstActivation_ = false;
    ExclusionChoice& c = exclusionChoice();
    const QString last = c.lastList;
    // Each new dialog starts from the dictionaries folder, even if an earlier Browse moved the
    // folder elsewhere.
    c.folder = withSlash(programFolders().DictionariesFolder);
    {
      const QSignalBlocker block(ProcessList);
      ProcessList->clear();
      ProcessList->addItems(modelFileState().models);
      ProcessList->setCurrentIndex(-1);
    }
    fillExclusionLists();
    // For example, if last is "a.stop", it is found at index 2 and the file exists in the folder,
    // so index 2 is selected. If last is empty, not listed or deleted, the list is guessed
    // instead.
    const int lastAt = last.isEmpty() ? -1 : DefaultExclusion->findText(last);
    if (lastAt >= 0 && QFileInfo::exists(c.folder + last))
      DefaultExclusion->setCurrentIndex(lastAt);
    else
      GuessDefaultExclusionList();
    // A project with its own model starts on "open existing" with that model selected; otherwise
    // "new", checked in the constructor, stays.
    const int own = ProjectModelEntry(modelFileState().models, projectState().ProjectFileName);
    if (own >= 0) {
      isExisting->setChecked(true);
      ProcessList->setCurrentIndex(own);
    }
    // The current model's tree and substitutions are emptied and the empty model is shown before
    // the user chooses.
    TCategorizationModel& model = currentModel();
    model.tree.clear();
    model.clearSubstitutions();
    showModel();
  }
  RefreshButtons();
}

void TEmptyCategorizationDlg::GuessDefaultExclusionList() {
  QStringList lists;
  for (int i = 0; i < DefaultExclusion->count(); ++i) lists << DefaultExclusion->itemText(i);
  QString guess;
  try {
    // A null source gives no guess. A source that throws is treated the same way.
    if (std::unique_ptr<CaseTextSource> cases = caseTextSourceFactory()())
      guess = vx::GuessDefaultExclusionList(*cases, lists);
  } catch (const std::exception&) {
    // No readable cases: the user picks the list.
  }
  if (!guess.isEmpty()) DefaultExclusion->setCurrentIndex(DefaultExclusion->findText(guess));
}

void TEmptyCategorizationDlg::RefreshButtons() {
  // The model box and its Browse button share one flag, and the exclusion box and its Browse
  // button share another.
  const EmptyCategorizationButtons b =
      EmptyCategorizationButtonStates(isExisting->isChecked(), ProcessList->currentIndex() >= 0,
                                      DefaultExclusion->currentIndex() >= 0);
  ProcessList->setEnabled(b.processList);
  OpenCategorizationBtn->setEnabled(b.processList);
  DefaultExclusion->setEnabled(b.exclusion);
  OpenExclusionBtn->setEnabled(b.exclusion);
  OkBtn->setEnabled(b.ok);
}

QString TEmptyCategorizationDlg::chosenListFile() const {
  // No selection gives an empty path, which StartNewModel receives as "no list".
  if (DefaultExclusion->currentIndex() < 0) return {};
  return exclusionChoice().folder + DefaultExclusion->currentText();
}

void TEmptyCategorizationDlg::OpenCategorizationBtnClick() {
  // The file choosing is done by the namespace-level function of the same name. The box is then
  // refilled from modelFileState, with its selection applied, without firing change signals.
  vx::OpenCategorizationBtnClick();
  const QSignalBlocker block(ProcessList);
  ProcessList->clear();
  ProcessList->addItems(modelFileState().models);
  ProcessList->setCurrentIndex(modelFileState().selected);
  RefreshButtons();
}

void TEmptyCategorizationDlg::OpenExclusionBtnClick() {
  // The box lists ".stop" files, so only those can be chosen here.
  const QString file = interaction().chooseOpenFile(
      tr("Open"), withSlash(programFolders().DictionariesFolder) + DefaultExclusion->currentText(),
      tr("Exclusion list (*.stop)"));
  // A cancelled file dialog gives an empty name.
  if (file.isEmpty() || !QFileInfo(file).isFile()) return;
  // The chosen file's folder becomes the list folder for the rest of the run, so chosenListFile
  // resolves names in it.
  exclusionChoice().folder = withSlash(QFileInfo(file).absolutePath());
  fillExclusionLists();
  DefaultExclusion->setCurrentIndex(DefaultExclusion->findText(QFileInfo(file).fileName()));
  RefreshButtons();
}

void TEmptyCategorizationDlg::OkBtnClick() {
  // Direct calls, as well as clicks, do nothing while OK is disabled.
  if (!OkBtn->isEnabled()) return;
  programState().ProjectModified = true;
  if (isNew->isChecked()) {
    const QString dictionaries = withSlash(programFolders().DictionariesFolder);
    const QString project = QFileInfo(projectState().ProjectFileName).completeBaseName();
    QString file = interaction().chooseSaveFile(tr("Save as"), dictionaries + project,
                                                tr("Categorization model file (*.vmodel)"));
    // A cancelled save falls back to the default model file; a chosen name is passed through
    // ModelFileName.
    file = file.isEmpty() ? DefaultModelFile() : ModelFileName(file);
    if (!StartNewModel(file, chosenListFile(), true)) return;  // reported; the dialog stays
    saveSettings();
    showModel();
  } else {
    // Words outside the model's categories are not forced in for an opened model.
    textSettings().ForceInclude = 0;
    if (TForm1* main = Form1()) main->RefreshOptionControls();
    // The selection is looked up by its text, which gives -1 if the name is not among the models.
    modelFileState().selected = modelFileState().models.indexOf(ProcessList->currentText());
    CategorizationListChange();
    // The freshly opened model starts as unmodified.
    SetModelChanged(false);
  }
  accept();
}

bool TEmptyCategorizationDlg::FormCloseQuery() {
  // Closing without OK always leaves a model behind, either the existing default file or a newly
  // started one. The only exception is when StartNewModel fails.
  const QString file = DefaultModelFile();
  // An existing default model is the user's work: replaced only when they say so.
  if (QFileInfo::exists(file) &&
      !AskYesNo(tr("%1 already exists. Do you want to replace it?").arg(file))) {
    // The user declined to replace it, so the existing default file is opened and the dialog may
    // close.
    OpenModelFile(file);
    return true;
  }
  const QString list =
      DefaultExclusion->currentIndex() < 0
          ? QString()
          : withSlash(programFolders().DictionariesFolder) + DefaultExclusion->currentText();
  // Returning false keeps the dialog open, because reject closes only on true.
  if (!StartNewModel(file, list, false)) return false;
  saveSettings();
  showModel();
  return true;
}

void TEmptyCategorizationDlg::reject() {
  // Escape and the window's close button both land here, so FormCloseQuery runs for them too.
  if (FormCloseQuery()) QDialog::reject();
}

TNewProcessDlg::TNewProcessDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("NewProcessDlg");
  setWindowTitle(tr("New"));
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox(tr("Keep items in: "), this);
  auto* boxes = new QVBoxLayout(group);
  isExclusion = new QCheckBox(group);
  isExclusion->setObjectName("isExclusion");
  isSubstitution = new QCheckBox(group);
  isSubstitution->setObjectName("isSubstitution");
  isCategorization = new QCheckBox(group);
  isCategorization->setObjectName("isCategorization");
  boxes->addWidget(isExclusion);
  boxes->addWidget(isSubstitution);
  boxes->addWidget(isCategorization);
  layout->addWidget(group);
  auto* row = new QHBoxLayout;
  row->addStretch();
  BitBtn1 = new QPushButton(tr("OK"), this);
  BitBtn1->setObjectName("BitBtn1");
  BitBtn1->setDefault(true);
  BitBtn2 = new QPushButton(tr("Cancel "), this);
  BitBtn2->setObjectName("BitBtn2");
  row->addWidget(BitBtn1);
  row->addWidget(BitBtn2);
  layout->addLayout(row);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

bool AskKeepItems(KeepItemsChoice& choice) {
  const KeepItemsBoxes enabled = KeepItemsEnabled(choice);
  // Nothing to keep, so no dialog is shown and choice is left unchanged.
  if (!enabled.any()) return true;
  TNewProcessDlg dlg(Form1());
  const QStringList captions = KeepItemsCaptions(choice);
  // Index i pairs a box with captions[i] and on[i].
  QCheckBox* boxes[] = {dlg.isExclusion, dlg.isSubstitution, dlg.isCategorization};
  const bool on[] = {enabled.exclusion, enabled.substitution, enabled.categorization};
  for (int i = 0; i < 3; ++i) {
    boxes[i]->setText(captions[i]);
    boxes[i]->setEnabled(on[i]);
  }
  if (dialogRunner()(dlg) != QDialog::Accepted) return false;
  // A box that was disabled counts as unchecked, whatever its check state.
  choice.exclusion = on[0] && dlg.isExclusion->isChecked();
  choice.substitution = on[1] && dlg.isSubstitution->isChecked();
  choice.categorization = on[2] && dlg.isCategorization->isChecked();
  return true;
}

void ShowCreateCategorization() {
  TEmptyCategorizationDlg dlg(Form1());
  // The result code is ignored; the outcome comes from the dialog's own OK and close handlers.
  createCategorizationRunner()(dlg);
}

void WireNewModel() {
  // These hooks stay empty until WireNewModel runs.
  programSettingsHooks().showCreateCategorization = [] { ShowCreateCategorization(); };
  modelFileHooks().keepItems = [](KeepItemsChoice& choice) { return AskKeepItems(choice); };
}

}  // namespace vx
