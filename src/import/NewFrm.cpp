/*
 * Starts a new project through a dialog of buttons and a popup menu of data-file sources. Each
 * menu action carries an import kind and calls ImportFileClick with it; the documents button and
 * the SEC filings action have their own handlers. Every handler runs its importer inside a try
 * block and shows any std::exception message. On success it calls projectCreated, if set, and
 * accepts the dialog; otherwise it raises the dialog again. The import folder is read from the ini
 * file at construction and written back after a data-file import.
 */
#include "import/NewFrm.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/ProjectPackage.h"
#include "import/DocumentProjects.h"
#include "import/NewProject.h"
#include "services/Messages.h"
#include "services/Settings.h"
#include "services/UserInteraction.h"

namespace vx {

TNewDlg::TNewDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("NewDlg");
  setWindowTitle(tr("New Project"));
  const auto button = [this](const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QLatin1String(name));
    return b;
  };
  FromDCW = button("FromDCW", tr("Run Document Conversion &Wizard"));
  ImportBtn = button("ImportBtn", tr("&Import from datafiles or web services"));
  FromQuery = button("FromQuery", tr("&Import from a database query..."));
  CreateFromDocuments =
      button("CreateFromDocuments", tr("Create a project from a list of documents"));
  CloseBtn = button("CloseBtn", tr("&Close"));
  // The conversion wizard and database queries belong to the outside import library, which
  // this build does not have.
  FromDCW->hide();
  FromQuery->hide();
  auto* layout = new QVBoxLayout(this);
  // The hidden buttons are still added to the layout, so showing them needs no layout change.
  for (QPushButton* b : {FromDCW, ImportBtn, FromQuery, CreateFromDocuments}) layout->addWidget(b);
  layout->addStretch();
  layout->addWidget(CloseBtn);

  // The sources whose importers this build has; the others are not shown.
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName("PopupMenu1");
  const auto item = [this](const char* name, const QString& caption, int kind) {
    QAction* a = PopupMenu1->addAction(caption);
    a->setObjectName(QLatin1String(name));
    a->setData(kind);
    // The kind is captured by value, so each action passes its own kind.
    connect(a, &QAction::triggered, this, [this, kind] { ImportFileClick(kind); });
  };
  item("MSExcel1", tr("MS Excel..."), ImportKindExcel);
  item("CommaSeparatedValue1", tr("Comma Separated Value..."), ImportKindCsv);
  item("TabSeparatedValue1", tr("Tab Separated Value..."), ImportKindTab);
  item("MSAccess1", tr("MS Access..."), ImportKindAccess);
  PopupMenu1->addSeparator();
  item("SPSSdatafile1", tr("SPSS data file..."), ImportKindSpss);
  item("Stata1", tr("Stata v8 to v17 data file..."), ImportKindStata);
  item("TripleSv121", tr("TripleS v1.2 ..."), ImportKindTripleS);
  item("Endnote1", tr("Endnote..."), ImportKindEndNote);
  item("RISfile1", tr("RIS file..."), ImportKindRis);
  item("PSTfile1", tr("PST file..."), ImportKindPst);
  item("MBox1", tr("MBox..."), ImportKindMbox);
  QAction* sec = PopupMenu1->addAction(tr("SEC 10-K and 10-Q filings..."));
  sec->setObjectName("SECFilings1");
  connect(sec, &QAction::triggered, this, [this] { SecFilingsClick(); });

  connect(ImportBtn, &QPushButton::clicked, this, [this] { ImportBtnClick(); });
  connect(CreateFromDocuments, &QPushButton::clicked, this, [this] { CreateFromDocumentsClick(); });
  connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
  // Seeds the shared import folder from the settings, so importers start where the last import
  // left off.
  newProjectState().ImportFolder =
      ReadIniString(QStringLiteral("OPTIONS"), QStringLiteral("Import folder"), QString());
}

void TNewDlg::ImportBtnClick() {
  // Opens the menu at the top-right corner of the button, mapped to screen coordinates.
  PopupMenu1->popup(ImportBtn->mapToGlobal(QPoint(ImportBtn->width(), 0)));
}

void TNewDlg::ImportFileClick(int kind) {
  NewProjectState& s = newProjectState();
  s.ImportKind = kind;
  // The flag is set only for the tab kind and reset for every other kind, so no earlier choice
  // carries over.
  s.TabSeparatedChosen = kind == ImportKindTab;
  bool ok = false;
  try {
    // PST files have their own importer; every other kind goes through ImportDataFile with no
    // preset file name.
    ok = kind == ImportKindPst ? ImportPstProject() : ImportDataFile(QString(), true);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
  try {
    // Stores the folder the import may have changed. Write failures are ignored, because the
    // import result matters more here.
    if (!s.ImportFolder.isEmpty())
      WriteIniString(QStringLiteral("OPTIONS"), QStringLiteral("Import folder"), s.ImportFolder);
  } catch (...) {
  }
  if (ok) {
    if (projectCreated) projectCreated();
    accept();
  } else {
    // On failure or cancel the dialog stays open and is raised above any windows the import
    // opened.
    raise();
  }
}

void TNewDlg::SecFilingsClick() {
  // Clears the kind so state from an earlier file import is not carried into the filings import.
  newProjectState().ImportKind = ImportKindNone;
  bool ok = false;
  try {
    ok = ImportSecFilingsProject();
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
  if (ok) {
    if (projectCreated) projectCreated();
    accept();
  } else {
    raise();
  }
}

void TNewDlg::CreateFromDocumentsClick() {
  // Clears any location from an earlier run before the documents import starts.
  documentProjectState().DocumentsLocation.clear();
  bool ok = false;
  try {
    ok = CreateProjectFromDocuments();
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
  if (ok) {
    if (projectCreated) projectCreated();
    accept();
  } else {
    raise();
  }
}

}  // namespace vx
