/*
 * Builds and runs the New, Edit and Delete buttons of the Preprocessing tab. The constructor
 * creates the buttons and the menu of routine kinds as children of the list's parent widget. Each
 * menu action passes its tag to CreatePreprocessing, which checks the name, asks before
 * overwriting and saves through the function editor (Python, R) or the routine dialog. Every
 * successful create or edit ends in changed, which refills the list through the reload callback,
 * updates the button states and notifies the model when preprocessing is active.
 * InstallPreprocessingButtons keeps one instance that MainPreprocessingButtons returns.
 */
#include "shell/PreprocessingRoutinesFrm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

#include "dictionaries/CategorizationModel.h"
#include "engine/ExtRoutineFrm.h"
#include "engine/PythonFrm.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "services/QueryFrm.h"
#include "shell/PreprocessingRoutines.h"

namespace vx {

TPreprocessingButtons::TPreprocessingButtons(QComboBox* list, QCheckBox* active,
                                             std::function<void(const QString&)> reload)
    : QObject(list), list_(list), active_(active), reload_(std::move(reload)) {
  QWidget* parent = list->parentWidget();
  NewPreprocessingBtn = new QPushButton(tr("New"), parent);
  NewPreprocessingBtn->setObjectName("NewPreprocessingBtn");
  EditPreprocessingBtn = new QPushButton(tr("Edit"), parent);
  EditPreprocessingBtn->setObjectName("EditPreprocessingBtn");
  DeletePreprocessingBtn = new QPushButton(tr("Delete"), parent);
  DeletePreprocessingBtn->setObjectName("DeletePreprocessingBtn");

  PreprocessingMenu = new QMenu(parent);
  PreprocessingMenu->setObjectName("PreprocessingMenu");
  const struct {
    int tag;
    const char* caption;
  } kinds[] = {{1, "Python function..."},
               {2, "EXE application..."},
               {3, "Win32 DLL call..."},
               {4, "R function"}};
  for (const auto& k : kinds) {
    QAction* a = PreprocessingMenu->addAction(tr(k.caption));
    a->setData(k.tag);
    // The tag is copied into a plain int so that the lambda never refers to the local array, which
    // ends with the constructor.
    const int tag = k.tag;
    connect(a, &QAction::triggered, this, [this, tag] { CreatePreprocessing(tag); });
  }

  connect(NewPreprocessingBtn, &QPushButton::clicked, this,
          &TPreprocessingButtons::NewPreprocessingBtnClick);
  connect(EditPreprocessingBtn, &QPushButton::clicked, this,
          &TPreprocessingButtons::EditPreprocessingBtnClick);
  connect(DeletePreprocessingBtn, &QPushButton::clicked, this,
          &TPreprocessingButtons::DeletePreprocessingBtnClick);
  // It is also called once here, because no index change fires for a selection that already exists
  // when the buttons are built.
  connect(list_, &QComboBox::currentIndexChanged, this, &TPreprocessingButtons::refresh);
  refresh();
}

void TPreprocessingButtons::refresh() {
  const QString file = LocateRoutineEntry(list_->currentText());
  // Both tests are needed: an entry whose file is in neither folder leaves Edit and Delete off,
  // even while it is selected.
  const bool selected = list_->currentIndex() >= 0 && !file.isEmpty();
  DeletePreprocessingBtn->setEnabled(selected);
  EditPreprocessingBtn->setEnabled(selected);
}

void TPreprocessingButtons::changed(const QString& select) {
  reload_(select);
  refresh();
  // The model is told its dictionary changed only when the preprocessing step is on; otherwise the
  // changed routine does not affect it.
  if (active_ && active_->isChecked()) currentModel().NotifyDictionaryChanged();
}

void TPreprocessingButtons::NewPreprocessingBtnClick() {
  PreprocessingMenu->popup(
      NewPreprocessingBtn->mapToGlobal(QPoint(NewPreprocessingBtn->width(), 0)));
}

void TPreprocessingButtons::CreatePreprocessing(int tag) {
  if (tag < 1 || tag > 4) return;
  QString name;
  if (!InputQueryLine(tr("External Process"), tr("Name"), name)) return;
  const QString problem = RoutineNameProblem(name);
  if (!problem.isEmpty()) {
    ShowMessageText(problem);
    return;
  }
  // RoutineNameProblem and NewRoutineFileName both trim the name, so " Clean " is checked and
  // written as "Clean.exp" in the shared proof folder.
  const QString file = NewRoutineFileName(name);
  if (QFileInfo::exists(file) &&
      !AskYesNo(tr("This external routine already exists. Do you want to overwrite it?")))
    return;
  if (tag == 1 || tag == 4) {
    // This is set before the editor is fetched: true for tag 1 (Python), false for tag 4 (R).
    PythonLanguage() = tag == 1;
    TPythonDlg* editor = PythonDlg(list_->window());
    if (!editor->NewFunction(name)) return;
    if (!editor->SaveFunction(file)) {
      ShowErrorMessage(tr("Unable to write %1").arg(file));
      return;
    }
    changed(QFileInfo(file).fileName());
    return;
  }
  TExtRoutineDlg dialog(list_->window());
  if (dialog.exec() != QDialog::Accepted) return;
  try {
    dialog.SavePreprocessingRoutine(file);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
    return;
  }
  changed(QFileInfo(file).fileName());
}

void TPreprocessingButtons::EditPreprocessingBtnClick() { EditRoutine(list_->currentText()); }

void TPreprocessingButtons::EditRoutine(const QString& entry) {
  const QString file = LocateRoutineEntry(entry);
  if (file.isEmpty()) return;
  const RoutineEditor kind = EditorOfRoutineFile(file);
  if (kind != RoutineEditor::Settings) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) return;
    QString text = QString::fromUtf8(in.readAll());
    in.close();
    // indexOf returns -1 when there is no newline, so mid(0) keeps the whole text; otherwise
    // everything after the first newline is kept.
    text = text.mid(text.indexOf(u'\n') + 1);  // without the header line
    PythonLanguage() = kind == RoutineEditor::Python;
    TPythonDlg* editor = PythonDlg(list_->window());
    if (!editor->EditFunction(text.isEmpty() ? QStringLiteral("\r\n") : text)) return;
    if (!editor->SaveFunction(file)) {
      ShowErrorMessage(tr("Unable to write %1").arg(file));
      return;
    }
    // A successful edit clears the last work table signature; creating a new routine does not.
    programState().LastWorkTableSignature.clear();
    changed(entry);
    return;
  }
  TExtRoutineDlg dialog(list_->window());
  // Loading, the dialog and saving share one try block, so a load failure shows its message and
  // the dialog never opens.
  try {
    dialog.LoadPreprocessingRoutine(file);
    if (dialog.exec() != QDialog::Accepted) return;
    dialog.SavePreprocessingRoutine(file);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
    return;
  }
  programState().LastWorkTableSignature.clear();
  changed(entry);
}

void TPreprocessingButtons::DeletePreprocessingBtnClick() {
  if (list_->currentIndex() < 0) return;
  if (!AskYesNo(tr("Are you sure you want to delete this routine?"))) return;
  DeleteRoutineEntry(list_->currentText());
  // The list is reloaded with no entry to select, because the deleted entry is gone.
  reload_(QString());
  refresh();
}

namespace {
QPointer<TPreprocessingButtons>& mainButtons() {
  // A weak pointer: it is null before installation and becomes null again once the owning list is
  // destroyed.
  static QPointer<TPreprocessingButtons> buttons;
  return buttons;
}
}  // namespace

TPreprocessingButtons* MainPreprocessingButtons() { return mainButtons(); }

TPreprocessingButtons* InstallPreprocessingButtons(QWidget* mainWindow,
                                                   std::function<void(const QString&)> reload) {
  auto* list = mainWindow->findChild<QComboBox*>("PreprocessingList");
  if (!list || !list->parentWidget()) return nullptr;
  auto* buttons = new TPreprocessingButtons(
      list, mainWindow->findChild<QCheckBox*>("PreprocessingActive"), std::move(reload));
  mainButtons() = buttons;
  auto* row = new QHBoxLayout;
  row->addWidget(buttons->NewPreprocessingBtn);
  row->addWidget(buttons->EditPreprocessingBtn);
  row->addWidget(buttons->DeletePreprocessingBtn);
  row->addStretch();
  // In a form layout the row goes directly under the list's row. If the list is not in that form,
  // getWidgetPosition leaves at at -1, so the row is inserted at index 0.
  if (auto* form = qobject_cast<QFormLayout*>(list->parentWidget()->layout())) {
    int at = -1;
    QFormLayout::ItemRole role;
    form->getWidgetPosition(list, &at, &role);
    form->insertRow(at + 1, QString(), row);
  } else if (auto* box = qobject_cast<QBoxLayout*>(list->parentWidget()->layout())) {
    // In a box layout the row is appended at the end of the box, not placed next to the list.
    box->addLayout(row);
  }
  return buttons;
}

}  // namespace vx
