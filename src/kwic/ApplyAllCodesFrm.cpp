/*
 * Runs autocoding from a small dialog. The constructor builds a combo box that picks paragraphs or
 * sentences, plus OK and Cancel buttons. OK calls CodeAllBtnClick, which works in this order: it
 * maps the included items to codebook codes, asks for confirmation, and adds every missing code to
 * the options file. It then hands the run to RunAutocoding, together with a cloned engine instance
 * and the project's coding store. ShowAutocoding checks AutocodingAvailable before it builds the
 * modal dialog, and CodeAllBtnClick checks it again.
 */
#include "kwic/ApplyAllCodesFrm.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

#include "data/DataModule.h"
#include "data/ProjectPackage.h"
#include "data/ProjectState.h"
#include "dictionaries/CategorizationModel.h"
#include "kwic/AutoCoding.h"
#include "kwic/KeywordRetrieveFrm.h"
#include "platform/Dbf.h"
#include "run/RunState.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "services/Settings.h"
#include "services/StringRoutines.h"
#include "services/UserInteraction.h"

namespace vx {

TApplyAllCodes::TApplyAllCodes(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ApplyAllCodes"));
  setWindowTitle(tr("Autocoding using Content Categories"));
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  Label1 = new QLabel(tr("Automatically retrieve and code:"), this);
  RetrieveWhat = new QComboBox(this);
  RetrieveWhat->setObjectName(QStringLiteral("RetrieveWhat"));
  // CodeAllBtnClick reads index 1 as sentences, so these two entries must keep this order.
  RetrieveWhat->addItems({tr("paragraphs"), tr("sentences")});
  Label2 = new QLabel(tr("using the current content categories."), this);
  row->addWidget(Label1);
  row->addWidget(RetrieveWhat);
  row->addWidget(Label2);
  layout->addLayout(row);
  auto* buttons = new QHBoxLayout;
  CodeAllBtn = new QPushButton(tr("OK"), this);
  CodeAllBtn->setObjectName(QStringLiteral("CodeAllBtn"));
  CodeAllBtn->setDefault(true);
  CancelBtn = new QPushButton(tr("Cancel "), this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  buttons->addStretch();
  buttons->addWidget(CodeAllBtn);
  buttons->addWidget(CancelBtn);
  layout->addLayout(buttons);
  connect(CodeAllBtn, &QPushButton::clicked, this, [this] { CodeAllBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

bool AutocodingAvailable() {
  // Every condition must hold: an options file name, table backend 1, user right 4, only blob text
  // variables, active categorization, and between 1 and 999 included items.
  if (OptionsFileName().isEmpty() || DM().DataBackend != 1 || !UserHasRight(4)) return false;
  const QStringList& variables = programState().ChosenTextVariables;
  if (variables.isEmpty()) return false;
  for (const QString& v : variables)
    if (DM().GetFieldType(v) != ftBlob) return false;
  const int included = runState().IncludedItems.Count();
  return textSettings().CategorizationActive && included > 0 && included < 1000;
}

void TApplyAllCodes::CodeAllBtnClick() {
  // A failed check returns without accept(), so the dialog simply stays open.
  if (!AutocodingAvailable()) return;
  if (!IsHaldemirInstalled()) return;
  const QString file = OptionsFileName();
  const bool legacy = projectState().LegacyProject;
  const bool sentences = RetrieveWhat->currentIndex() == 1;
  const QString unit = RetrieveWhat->currentText().toLower();
  TKeywordRetrieveDlg* retrieval = KeywordRetrieveDlg();
  if (retrieval) retrieval->LoadCode(file);
  Codebook book = ReadCodebook(file, legacy);
  const QString coder = ReadCoderName(file);
  QStringList included;
  const FastStringList& list = runState().IncludedItems;
  for (int i = 0; i < list.Count(); ++i) included << list[i];
  std::vector<AutocodingItem> items = AutocodingItems(included, book);
  int fresh = 0;
  for (const AutocodingItem& item : items) fresh += item.isNew ? 1 : 0;
  // For example, 5 included items of which 2 have no code give fresh 2 and existing 3 in the
  // question.
  const int existing = int(items.size()) - fresh;
  const QString question =
      fresh > 0
          ? tr("Are you sure you want to add %1 new codes to the Haldemir codebook,").arg(fresh) +
                "\r\n" +
                tr("use %1 existing one(s), and apply codings on relevant %2?")
                    .arg(existing)
                    .arg(unit)
          : tr("Are you sure you want to use %1 existing codes and assign codings on "
               "relevant %2?")
                .arg(existing)
                .arg(unit);
  if (!AskYesNo(question)) return;

  // The keyword retrieval conditions limit the run; when they are blank, the project's table
  // filter is used if one is on. An exception here ends the click before any code has been added.
  QString expression;
  try {
    if (retrieval) expression = retrieval->GetKWFilterString();
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
    return;
  }
  if (expression.trimmed().isEmpty() && DM().IsFiltered()) expression = DM().Table1.filter();

  interaction().setBusyCursor(true);
  const QDateTime now = QDateTime::currentDateTime();
  const QString dictionary = QFileInfo(programState().CurrentModelFile).completeBaseName();
  CodeRenames renames;
  // The loop adds new codes one at a time. `renames` is shared across items, so an ancestor
  // renamed for one code gets the same new name for the next. A code that cannot be added marks
  // its item failed, and its codings are counted as skipped. A code that is added takes the name
  // the options file gave it, and the codebook is reread so that the next path sees the new entry.
  for (AutocodingItem& item : items) {
    if (!item.isNew) continue;
    NewCode code;
    code.name = item.code;
    code.categoryPath =
        NewCodeCategoryPath(currentModel().tree, item.item,
                            dictionary.isEmpty() ? tr("Dictionary") : dictionary, book, renames);
    if (legacy) {
      code.name = ToAsciiText(code.name);
      code.categoryPath = ToAsciiText(code.categoryPath);
    }
    code.colour = autocodingColours().next();
    code.now = now;
    AddCodeOutcome outcome;
    try {
      outcome = AddCodeToOptionsFile(file, legacy, code);
    } catch (const std::exception&) {
      outcome.added = false;
    }
    if (!outcome.added) {
      item.failed = true;
      continue;
    }
    item.code = outcome.codeName;
    book = ReadCodebook(file, legacy);
  }

  // Data controls stay disabled for the whole run. The inner block destroys the engine clone and
  // the store before the controls are enabled again.
  DM().DisableDataControls();
  AutocodingResult result;
  {
    CloneEngineInstance clone;
    AutocodingRun run;
    run.sentences = sentences;
    run.filterExpression = expression;
    run.documentVariables = programState().ChosenTextVariables;
    run.items = items;
    // This lambda holds `clone` by reference, which is valid only because `run` does not outlive
    // this block.
    run.categoriesOf = [&clone](const QString& text) {
      return clone.categoriesOf(currentModel().ApplyCaseSensitivity(text));
    };
    const int day = DaysSince1899(now);
    // The day is fixed once for the run, and each bookmark gets a fresh RandomId12.
    run.bookmarkName = [&coder, day](const QString& code) {
      return CodeBookmarkName(code, day, coder, RandomId12());
    };
    auto store = ProjectCodingStore();
    result = RunAutocoding(run, *store);
  }
  DM().EnableDataControls();
  interaction().setBusyCursor(false);
  QString message = tr("A total of %1 codes have been assigned to %2 of %3 %4")
                        .arg(result.counts.codings)
                        .arg(result.counts.withCategory)
                        .arg(result.counts.segments)
                        .arg(unit);
  // Skipped codings and any error that ended the loop early are added to the summary.
  if (result.counts.skipped > 0)
    message += "\r\n" + tr("%1 coding(s) were left out because their code could not be added.")
                            .arg(result.counts.skipped);
  if (!result.error.isEmpty()) message += "\r\n" + result.error;
  ShowMessageText(message);
  if (retrieval) retrieval->LoadCode(file);
  // The dialog is accepted only once a run has actually gone through.
  accept();
}

void ShowAutocoding(QWidget* parent) {
  if (!AutocodingAvailable()) return;
  TApplyAllCodes dlg(parent);
  dlg.exec();
}

}  // namespace vx
