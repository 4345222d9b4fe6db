/*
 * Builds the export dialog and turns its settings into a written data source. The constructor lays
 * out the controls and connects the data-kind box, the multinomial box and the prefix field to
 * RefreshButtons, which enables the multinomial settings only for case occurrence. ResetVar fills
 * the variable menu from the source, and its checked actions feed both the button text and
 * Choices. SaveBtnClick chooses a file name and builds the table with TableauExportTable. It then
 * writes the table with the Power BI or the Tableau writer, as TableauMode says, may open the
 * file, and closes the dialog.
 */
#include "reports/TableauExportFrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "reports/Tableau.h"
#include "services/Messages.h"
#include "services/Settings.h"
#include "services/UserInteraction.h"

namespace vx {

TTableauExportDlg::TTableauExportDlg(const AnalysisRun& run, EngineQueries& engine,
                                     TableauVariableSource source, QWidget* parent)
    : QDialog(parent), run_(run), engine_(engine), source_(std::move(source)) {
  setObjectName(QStringLiteral("TTableauExportDlg"));
  // TableauMode is read here only for the title. SaveBtnClick reads it again, so a change while
  // the dialog is open alters the written format but not the title.
  const bool powerBi = TableauMode();
  setWindowTitle(powerBi ? tr("Export to Power BI") : tr("Export to Tableau"));
  setMinimumSize(610, 195);
  auto* group = new QGroupBox(tr("Saving options"), this);
  auto* form = new QFormLayout(group);
  TypeOfData = new QComboBox(group);
  TypeOfData->setObjectName(QStringLiteral("TypeOfData"));
  // The item order matches TableauDataKind (0 keyword frequency to 3 TF*IDF). Choices casts the
  // index straight to the enum, so reordering these items changes the exported statistic.
  TypeOfData->addItems(
      {tr("Keyword frequency"), tr("Case occurrence"), tr("Percent of all words"), tr("TF*IDF")});
  form->addRow(tr("Data to export:"), TypeOfData);
  AddVarList = new QToolButton(group);
  AddVarList->setObjectName(QStringLiteral("AddVarList"));
  AddVarList->setPopupMode(QToolButton::InstantPopup);
  AddVarList->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  varMenu_ = new QMenu(AddVarList);
  AddVarList->setMenu(varMenu_);
  form->addRow(tr("Add variables:"), AddVarList);
  isMultinomial = new QCheckBox(tr("Multinomial variables"), group);
  isMultinomial->setObjectName(QStringLiteral("isMultinomial"));
  form->addRow(isMultinomial);
  NbVarLabel = new QLabel(tr("Number of variables:"), group);
  NbVar = new QSpinBox(group);
  NbVar->setObjectName(QStringLiteral("NbVar"));
  // The default of 3 and the "CODES" prefix below repeat the defaults of TableauExportOptions.
  NbVar->setRange(1, 99);
  NbVar->setValue(3);
  form->addRow(NbVarLabel, NbVar);
  PrefixLabel = new QLabel(tr("Prefix:"), group);
  Prefix = new QLineEdit(QStringLiteral("CODES"), group);
  Prefix->setObjectName(QStringLiteral("Prefix"));
  form->addRow(PrefixLabel, Prefix);
  SaveBtn = new QPushButton(tr("Save"), this);
  SaveBtn->setObjectName(QStringLiteral("SaveBtn"));
  RunBtn = new QPushButton(tr("Run"), this);
  RunBtn->setObjectName(QStringLiteral("RunBtn"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(SaveBtn);
  buttons->addWidget(RunBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addLayout(buttons);

  connect(TypeOfData, &QComboBox::currentIndexChanged, this, [this] { RefreshButtons(); });
  connect(isMultinomial, &QCheckBox::toggled, this, [this] { RefreshButtons(); });
  connect(Prefix, &QLineEdit::textChanged, this, [this] { RefreshButtons(); });
  connect(SaveBtn, &QPushButton::clicked, this, [this] { SaveBtnClick(false); });
  connect(RunBtn, &QPushButton::clicked, this, [this] { SaveBtnClick(true); });
  // The menu is still empty at this point, so only source_.checked decides the first selection.
  ResetVar();
  RefreshButtons();
}

void TTableauExportDlg::ResetVar() {
  const QStringList before = CheckedVariables();
  varMenu_->clear();
  for (const QString& name : source_.variables) {
    QAction* action = varMenu_->addAction(name);
    action->setCheckable(true);
    // An action is checked if the source marks it, ignoring case, or if it was checked before this
    // reset. The second rule holds only while the source's checked list is non-empty. Example: Age
    // was checked before and source_.checked is empty, so Age comes back unchecked.
    action->setChecked(source_.checked.contains(name, Qt::CaseInsensitive) ||
                       (before.contains(name) && !source_.checked.isEmpty()));
    connect(action, &QAction::toggled, this, [this] { updateVarText(); });
  }
  updateVarText();
}

QStringList TTableauExportDlg::CheckedVariables() const {
  QStringList names;
  if (!varMenu_) return names;
  for (QAction* action : varMenu_->actions())
    if (action->isChecked()) names << action->text();
  return names;
}

void TTableauExportDlg::updateVarText() {
  // Shows the selection as, for example, "[Age,Sex]", or "[]" when nothing is checked.
  AddVarList->setText(u'[' + CheckedVariables().join(u',') + u']');
}

void TTableauExportDlg::RefreshButtons() {
  // Index 1 is "Case occurrence", the only kind where multinomial output applies.
  const bool occurrence = TypeOfData->currentIndex() == 1;
  isMultinomial->setEnabled(occurrence);
  const bool multinomial = occurrence && isMultinomial->isChecked();
  for (QWidget* w : {static_cast<QWidget*>(NbVar), static_cast<QWidget*>(NbVarLabel),
                     static_cast<QWidget*>(Prefix), static_cast<QWidget*>(PrefixLabel)})
    w->setEnabled(multinomial);
  // Both buttons are disabled only when multinomial output would need a prefix and the prefix is
  // empty.
  RunBtn->setEnabled(!(multinomial && Prefix->text().isEmpty()));
  SaveBtn->setEnabled(RunBtn->isEnabled());
}

TableauExportOptions TTableauExportDlg::Choices() const {
  TableauExportOptions o;
  // The max guards against index -1 when the box has no current item, which falls back to keyword
  // frequency.
  o.kind = TableauDataKind(std::max(0, TypeOfData->currentIndex()));
  o.variables = CheckedVariables();
  // A box left checked from another data kind is ignored, because the box is enabled only for case
  // occurrence.
  o.multinomial = isMultinomial->isEnabled() && isMultinomial->isChecked();
  o.nbVar = NbVar->value();
  o.prefix = Prefix->text();
  return o;
}

void TTableauExportDlg::SaveBtnClick(bool run) {
  const bool powerBi = TableauMode();
  const QString extension = powerBi ? QStringLiteral(".pbids") : QStringLiteral(".tdsx");
  QString fileName;
  if (run) {
    const QString folder = TableauWorkFolder();
    if (folder.isEmpty()) {
      ShowMessageText(QStringLiteral("Cannot create temporary directory."));
      return;
    }
    // Run always writes "temp" plus the extension into the work folder, so every Run uses the same
    // file name.
    fileName = QDir(folder).filePath(QStringLiteral("temp") + extension);
  } else {
    fileName = interaction().chooseSaveFile(windowTitle(), QString(),
                                            powerBi ? tr("Power BI connection file (*.pbids)")
                                                    : tr("Tableau connection file (*.tdsx)"));
    if (fileName.isEmpty()) {
      // Cancelling the file chooser closes the whole dialog as rejected.
      reject();
      return;
    }
    const QFileInfo info(fileName);
    // The extension is forced. Example: "a.b.csv" has the complete base name "a.b", so it becomes
    // "a.b.pbids" or "a.b.tdsx".
    fileName = info.absoluteDir().filePath(info.completeBaseName() + extension);
  }

  interaction().setBusyCursor(true);
  QElapsedTimer shown;
  shown.start();
  const std::vector<QStringList> table =
      TableauExportTable(run_, Choices(), engine_, source_.text, [&shown](double done) {
        // Progress is shown at most once every 200 ms, and not at all during the first 200 ms.
        if (shown.elapsed() < 200) return;
        shown.restart();
        interaction().showProgress(QStringLiteral("Exporting"), false, done * 100);
      });
  interaction().showProgress(QString(), false, 0);

  bool ok = false;
  QString error;
  if (powerBi) {
    ok = WritePowerBiSource(table, fileName, error);
  } else {
    TtwTableau writer;
    // The namespace comes from the "Tableau"/"UserNamespace" setting, with kTableauUserNamespace
    // as the fallback.
    writer.UserNamespace = ReadIniString(QStringLiteral("Tableau"), QStringLiteral("UserNamespace"),
                                         QString::fromLatin1(kTableauUserNamespace));
    ok = writer.CreateDataConnectionFromGrid(table, fileName, QStringLiteral("10.1"));
    error = writer.ErrorMessage();
  }
  interaction().setBusyCursor(false);
  if (!ok) {
    if (!error.isEmpty()) ShowMessageText(error);
  } else if (run || AskYesNo(QStringLiteral("Do you want to open the file?"))) {
    if (!TableauFileOpener()(fileName))
      ShowMessageText(QStringLiteral("No program is set to open ") + fileName + u'.');
  }
  // The dialog closes as accepted even when writing failed.
  accept();
}

}  // namespace vx
