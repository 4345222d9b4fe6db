/*
 * Shows a two-tab dialog for choosing which 10-K and 10-Q items to extract and how to store them,
 * then runs the import. Every check box is created through one helper that files it in `boxes`
 * under its object name. Each box is restored from and saved to the "SEC FILINGS" settings section
 * under that name. A click on an "all" or "part" box ticks its children through CheckChildren, and
 * every change ends in CheckButtons, which refreshes the per-form summaries and the OK button from
 * SecOutputCount. OK asks for the filings and a project file, then drives SecImporter in the order
 * CreateDataFile, ProcessFile per file, Finish, writing to `dataFileBase`.
 */
#include "import/SecFilingFrm.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "import/ImportLibrary.h"
#include "import/NewProject.h"
#include "services/Messages.h"
#include "services/Settings.h"
#include "services/UserInteraction.h"

namespace vx {

namespace {

// Settings section under which each box's checked state is stored, keyed by the box's object name.
const QString kSecFilingSection = QStringLiteral("SEC FILINGS");

// Caption i labels the box of SecSections()[i] for i from 0 to 20, so this order must stay in step
// with the section table.
const char* const kAnnualCaptions[21] = {
    "Item 1. Business",
    "Item 1A. Risk Factors",
    "Item 1B. Unresolve Staff Comments",
    "Item 2. Properties",
    "Item 3. Legal Proceedings",
    "Item 4. Submission of Matters to a Vote",
    "Item 5.  Market for Registrant's Common Equity",
    "Item 6. Selected Financial Data",
    "Item 7. Management's Discussion",
    "Item 7A. Quantitative and Qualitative Disclosures",
    "Item 8. Financial Statements and Supplementary Data",
    "Item 9. Changes in  &&  Disagreement with Accountants",
    "Item 9A. Controls and Procedures",
    "Item 9B. Other Information",
    "Item 10. Directors, Executive Officers and Corporate Governance",
    "Item 11. Executive Compensation",
    "Item 12. Security Ownership of Certain Beneficials Owners",
    "Item 13. Certain Relationship and Related Transactions",
    "Item 14. Principal Accountant Fees and Services",
    "Item 15. Exhibits and Financial Statement Schedules",
    "Item 16. Resum\u00e9",
};
// Caption i - 21 labels the box of SecSections()[i] for i from 21 to 31.
const char* const kQuarterlyCaptions[11] = {
    "Item 1. Financial statments",
    "Item 2. Financial conditions and results of operation",
    "Item 3. Quantitative and Qualitative Disclosure about Market Risk",
    "Item 4. Controls and procedures",
    "Item 1. Legal Proceedings",
    "Item 1A. Risk Factors",
    "Item 2. Unregistered sales of equity and use of proceeds",
    "Item 3. Default Upon Senion Securities",
    "Item 4. Mine safety discolsures",
    "Item 5. Other Information",
    "Item 6. Exhibits",
};

}  // namespace

TSECFilings::TSECFilings(QWidget* parent) : QDialog(parent) {
  setObjectName("SECFilings");
  setWindowTitle(tr("SEC 10-K & 10-Q Filings Importation"));
  PageControl = new QTabWidget(this);
  PageControl->setObjectName("PageControl");
  // Creates a box and files it in `boxes` by name; QMap::insert replaces any earlier box of the
  // same name, so names must be unique across both tabs.
  const auto check = [this](QWidget* owner, QLayout* layout, const QString& name,
                            const QString& caption) {
    auto* b = new QCheckBox(caption, owner);
    b->setObjectName(name);
    layout->addWidget(b);
    boxes.insert(name, b);
    return b;
  };
  // Builds one tab from top to bottom: the "all" box, the part boxes of the matching form, one box
  // per item, then the "remaining" box.
  const auto page = [&](const QString& title, const QString& all, const QString& allCaption,
                        bool quarterly, const QString& remaining) {
    auto* w = new QWidget(PageControl);
    auto* group = new QGroupBox(tr("Select Content to Import"), w);
    auto* grid = new QVBoxLayout(group);
    check(group, grid, all, allCaption);
    for (const SecGroup& g : SecGroups()) {
      if (g.quarterly != quarterly) continue;
      const QString caption =
          !quarterly ? QStringLiteral("Part %1 (selected sections grouped together)")
                           .arg(QStringList{"I", "II", "III", "IV"}[g.tag - 32])
          : g.tag == 36
              ? QStringLiteral("Part I. FINANCIAL INFORMATION (selected sections grouped together)")
              : QStringLiteral("Part II. OTHER INFORMATION (selected sections grouped together)");
      check(group, grid, g.checkName, caption);
    }
    // Section indexes 0 to 20 are 10-K items and 21 to 31 are 10-Q items, as laid out in
    // SecSections().
    const int first = quarterly ? 21 : 0, last = quarterly ? 31 : 20;
    for (int i = first; i <= last; ++i)
      check(group, grid, SecSections()[size_t(i)].checkName,
            QString::fromUtf8(quarterly ? kQuarterlyCaptions[i - 21] : kAnnualCaptions[i]));
    // The two tabs use different names, isRemaining and isRemaining2, so that both boxes can live
    // in the map.
    check(group, grid, remaining, tr("Store remaining text in a document"));
    (new QVBoxLayout(w))->addWidget(group);
    PageControl->addTab(w, title);
  };
  page(tr("10-K forms"), QStringLiteral("isAllSections"), tr("All sections (grouped together)"),
       false, QStringLiteral("isRemaining"));
  page(tr("10-Q forms"), QStringLiteral("QAllSections"), tr("All sections"), true,
       QStringLiteral("isRemaining2"));
  PageControl->setCurrentIndex(0);

  auto* output = new QGroupBox(tr("Output"), this);
  auto* row = new QHBoxLayout(output);
  row->addWidget(new QLabel(tr("Store extracted items:"), output));
  isSeparateDoc = new QRadioButton(tr("In separate variables"), output);
  isSeparateDoc->setObjectName("isSeparateDoc");
  isSeparateCases = new QRadioButton(tr("In separate cases"), output);
  isSeparateCases->setObjectName("isSeparateCases");
  row->addWidget(isSeparateDoc);
  row->addWidget(isSeparateCases);
  row->addSpacing(10);
  check(output, row, QStringLiteral("LongLabels"),
        tr("Use long descriptive section names as labels "));
  // Separate document variables is the default, and the two radio buttons share `output` as their
  // parent.
  isSeparateDoc->setChecked(true);

  summary10K = new QLabel(this);
  summary10K->setObjectName("summary10K");
  summary10Q = new QLabel(this);
  summary10Q->setObjectName("summary10Q");
  OkBtn = new QPushButton(tr("OK"), this);
  OkBtn->setObjectName("OkBtn");
  CancelBtn = new QPushButton(tr("Cancel"), this);
  CancelBtn->setObjectName("CancelBtn");
  auto* bottom = new QHBoxLayout;
  auto* labels = new QVBoxLayout;
  labels->addWidget(summary10K);
  labels->addWidget(summary10Q);
  bottom->addLayout(labels, 1);
  bottom->addWidget(OkBtn);
  bottom->addWidget(CancelBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PageControl);
  layout->addWidget(output);
  layout->addLayout(bottom);

  // States are restored before the handlers are connected. `clicked` is not emitted by setChecked,
  // so restoring does not cascade into CheckChildren.
  for (QCheckBox* b : boxes) {
    b->setChecked(ReadIniBool(kSecFilingSection, b->objectName(), false));
    const QString name = b->objectName();
    const bool parent = name.contains(QLatin1String("AllSections")) ||
                        name.startsWith(QLatin1String("isPart")) ||
                        name.startsWith(QLatin1String("QPart"));
    // CheckChildren ends with CheckButtons itself, so each branch refreshes the summary exactly
    // once.
    connect(b, &QCheckBox::clicked, this, [this, b, parent] {
      if (parent)
        CheckChildren(b);
      else
        CheckButtons();
    });
  }
  // `toggled` fires on both checking and unchecking, so a switch to "separate cases" also
  // refreshes the summaries.
  connect(isSeparateDoc, &QRadioButton::toggled, this, [this] { CheckButtons(); });
  connect(OkBtn, &QPushButton::clicked, this, [this] { OkBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  // Sets the summaries and OK's enabled state from the restored boxes.
  CheckButtons();
}

TSECFilings::~TSECFilings() {
  // Exceptions from saving are swallowed so that none leaves the destructor.
  try {
    for (QCheckBox* b : boxes) WriteIniBool(kSecFilingSection, b->objectName(), b->isChecked());
  } catch (...) {
  }
}

SecChoice TSECFilings::choice() const {
  SecChoice c;
  for (QCheckBox* b : boxes)
    if (b->isChecked()) c.checked.insert(b->objectName());
  c.separateCases = isSeparateCases->isChecked();
  // Long labels only apply to ITEM value labels, which exist only in separate-cases mode.
  c.longLabels = c.separateCases && c.on(QStringLiteral("LongLabels"));
  return c;
}

// Only ever ticks boxes, never clears them, so unticking a parent leaves its children checked. It
// recomputes from every parent, not just the clicked one. For example, ticking isAllSections ticks
// isPart1 to isPart4, and then isPart2 ticks items 6 to 13.
void TSECFilings::CheckChildren(QCheckBox* changed) {
  const auto checkRange = [this](int first, int last) {
    for (int i = first; i <= last; ++i) box(SecSections()[size_t(i)].checkName)->setChecked(true);
  };
  // The "all" boxes must be handled before the group loop so that the parts they tick also tick
  // their items in the same pass.
  if (box("isAllSections")->isChecked())
    for (const char* p : {"isPart1", "isPart2", "isPart3", "isPart4"}) box(p)->setChecked(true);
  if (box("QAllSections")->isChecked())
    for (const char* p : {"QPart1", "QPart2"}) box(p)->setChecked(true);
  for (const SecGroup& g : SecGroups())
    if (box(g.checkName)->isChecked()) checkRange(g.first, g.last);
  Q_UNUSED(changed);
  CheckButtons();
}

void TSECFilings::CheckButtons() {
  const SecChoice c = choice();
  box("LongLabels")->setEnabled(isSeparateCases->isChecked());
  const int k = SecOutputCount(c, false), q = SecOutputCount(c, true);
  // Example: 3 outputs in variable mode give "3 document variable(s) per 10-K form". With cases, 1
  // gives "1 case" and 5 gives "Up to 5 cases", since empty sections produce no case.
  const auto text = [&](int n, const char* form) {
    if (!c.separateCases)
      return QStringLiteral("%1 document variable(s) per %2 form").arg(n).arg(form);
    return n < 2 ? QStringLiteral("%1 case per %2 form").arg(n).arg(form)
                 : QStringLiteral("Up to %1 cases per %2 form").arg(n).arg(form);
  };
  summary10K->setText(text(k, "10-K"));
  summary10K->setVisible(k > 0);
  summary10Q->setText(text(q, "10-Q"));
  summary10Q->setVisible(q > 0);
  // OK needs at least one output on either tab.
  OkBtn->setEnabled(k + q > 0);
}

void TSECFilings::OkBtnClick() {
  ImportLibrary& library = importLibrary();
  // The mask must be set before the document list is requested.
  library.twData_SetCustomFileMask(QStringLiteral(
      "SEC Filing format (*.txt;*.htm;*.html)\r\nPlain text files (*.txt)\r\nHTML files "
      "(*.html;*.htm)"));
  const QStringList files = library.twData_GetListOfDocuments();
  // An empty selection or a declined project file returns without closing the dialog.
  if (files.isEmpty()) return;
  if (!AskNewProjectFile(files.first())) return;
  interaction().setBusyCursor(true);
  try {
    SecImporter importer(choice(), files);
    // If the table cannot be created, the busy cursor is reset and the dialog stays open.
    if (!importer.CreateDataFile(dataFileBase)) {
      interaction().setBusyCursor(false);
      return;
    }
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < files.size(); ++i) {
      // Progress is redrawn at most every 500 ms and counts files already done; with 10 files, the
      // fourth (i = 3) shows "4/10" at 30 %.
      if (timer.elapsed() > 500) {
        timer.restart();
        interaction().showProgress(
            QStringLiteral("Importing forms: %1/%2").arg(i + 1).arg(files.size()), false,
            100.0 * i / files.size());
      }
      importer.ProcessFile(files[i]);
    }
    interaction().showProgress(QString(), false, 0);
    importer.Finish();
  } catch (const std::exception& e) {
    interaction().showProgress(QString(), false, 0);
    interaction().setBusyCursor(false);
    ShowErrorMessage(QString::fromUtf8(e.what()));
    return;
  }
  interaction().setBusyCursor(false);
  // The dialog is accepted only after Finish has written the label and variable files.
  accept();
}

}  // namespace vx
