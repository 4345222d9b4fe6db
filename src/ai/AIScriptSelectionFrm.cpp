/*
 * A dialog that lists every AI script with a check mark showing whether it is active. Execute
 * fills the list and runs the dialog modally. OK passes each name and check state to
 * ApplyScriptChoice. Edit and New open the script editor and rebuild the list afterwards, so
 * changes made on disk appear. The onEditor hook receives each editor before it runs.
 */
#include "ai/AIScriptSelectionFrm.h"

#include <QBoxLayout>
#include <QListWidget>
#include <QPushButton>

#include "ai/AIDocTasks.h"
#include "ai/AIScriptEditorFrm.h"
#include "services/Folders.h"
#include "services/Messages.h"

namespace vx {

TAIScriptSelectionDlg::TAIScriptSelectionDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("AIScriptSelectionDlg"));
  setWindowTitle(tr("Script Selection"));
  auto* layout = new QHBoxLayout(this);
  ScriptList = new QListWidget(this);
  layout->addWidget(ScriptList, 1);
  auto* column = new QVBoxLayout;
  EditBtn = new QPushButton(tr("Edit"), this);
  NewBtn = new QPushButton(tr("New"), this);
  OKBtn = new QPushButton(tr("OK"), this);
  CancelBtn = new QPushButton(tr("Cancel"), this);
  for (QPushButton* b : {EditBtn, NewBtn}) column->addWidget(b);
  column->addStretch();
  for (QPushButton* b : {OKBtn, CancelBtn}) column->addWidget(b);
  layout->addLayout(column);
  connect(ScriptList, &QListWidget::currentRowChanged, this, [this] { updateButtons(); });
  connect(EditBtn, &QPushButton::clicked, this, [this] { EditBtnClick(); });
  connect(NewBtn, &QPushButton::clicked, this, [this] { NewBtnClick(); });
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TAIScriptSelectionDlg::Execute() {
  LoadScriptList();
  exec();
}

void TAIScriptSelectionDlg::LoadScriptList() {
  ScriptList->clear();
  // ListScripts calls this callback when a switched-off copy differs from the active script. The
  // user's answer decides whether that copy is deleted.
  const auto entries = ListScripts(programFolders().AIScriptsFolder, [](const QString& name) {
    return AskYesNo(QStringLiteral("The switched-off copy of \"") + name +
                    QStringLiteral("\" differs from the active script. Delete the switched-off "
                                   "copy?"));
  });
  for (const ScriptEntry& e : entries) {
    auto* item = new QListWidgetItem(e.name, ScriptList);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(e.active ? Qt::Checked : Qt::Unchecked);
  }
  updateButtons();
}

// Only Edit depends on the selection. OK and New stay enabled even when the list is empty.
void TAIScriptSelectionDlg::updateButtons() { EditBtn->setEnabled(ScriptList->currentRow() >= 0); }

void TAIScriptSelectionDlg::OKBtnClick() {
  QList<ScriptEntry> entries;
  for (int i = 0; i < ScriptList->count(); ++i)
    entries.append({ScriptList->item(i)->text(), ScriptList->item(i)->checkState() == Qt::Checked});
  ApplyScriptChoice(programFolders().AIScriptsFolder, entries);
  accept();
}

void TAIScriptSelectionDlg::EditBtnClick() {
  QListWidgetItem* item = ScriptList->currentItem();
  if (!item) return;
  const QString folder = programFolders().AIScriptsFolder;
  // A checked script is read from the scripts folder and an unchecked one from its OthersFolder.
  // The check state currently on screen decides which folder is used.
  const QString file = (item->checkState() == Qt::Checked ? folder : OthersFolder(folder)) +
                       item->text() + ScriptExtension;
  TAIScriptEditorDlg editor(this);
  if (editor.LoadScript(file)) {
    if (onEditor) onEditor(editor);
    // When LoadScript fails, the editor is never shown, but the list is still rebuilt below.
    editor.exec();
  }
  // Rebuilding reads the list from disk again, so check marks that were changed but not confirmed
  // with OK are lost.
  LoadScriptList();
}

void TAIScriptSelectionDlg::NewBtnClick() {
  TAIScriptEditorDlg editor(this);
  editor.ClearForm();
  if (onEditor) onEditor(editor);
  editor.exec();
  LoadScriptList();
}

}  // namespace vx
