/*
 * Builds the dialog in which the user gathers document files to import, and installs it as the
 * import library's document chooser. The list widget is the only store of the choice. Documents
 * reads its rows back, AddFiles skips paths already listed, and Remove deletes the selected rows.
 * WidgetImportLibrary opens a new dialog on each request and hands it any pending custom mask as
 * the file filter. It clears the mask first, so the mask serves only that one request.
 */
#include "import/DocumentListFrm.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "import/ImportLibrary.h"
#include "services/Folders.h"

namespace vx {

// Each widget gets an object name, so it can be looked up by name with findChild.
TDocumentListDlg::TDocumentListDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("DocumentListDlg");
  setWindowTitle(tr("Documents to import"));
  FileList = new QListWidget(this);
  FileList->setObjectName("FileList");
  // With extended selection, Shift and Ctrl pick several rows, so one Remove click can delete them
  // all.
  FileList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  const auto button = [this](const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QLatin1String(name));
    return b;
  };
  AddFilesBtn = button("AddFilesBtn", tr("Add &files..."));
  AddFolderBtn = button("AddFolderBtn", tr("Add a f&older..."));
  RemoveBtn = button("RemoveBtn", tr("&Remove"));
  OkBtn = button("OkBtn", tr("OK"));
  CancelBtn = button("CancelBtn", tr("Cancel"));
  auto* side = new QVBoxLayout;
  // The stretch pushes OK and Cancel to the bottom of the button column, below the three list
  // buttons.
  for (QPushButton* b : {AddFilesBtn, AddFolderBtn, RemoveBtn}) side->addWidget(b);
  side->addStretch();
  side->addWidget(OkBtn);
  side->addWidget(CancelBtn);
  auto* layout = new QHBoxLayout(this);
  // Stretch factor 1 gives the list all the extra width when the dialog is widened.
  layout->addWidget(FileList, 1);
  layout->addLayout(side);
  resize(640, 400);

  // A cancelled file dialog returns an empty list, and AddFiles then adds nothing.
  connect(AddFilesBtn, &QPushButton::clicked, this, [this] {
    AddFiles(
        QFileDialog::getOpenFileNames(this, tr("Documents"), programFolders().ProjectsFolder,
                                      FileFilter.isEmpty() ? DocumentFileFilter() : FileFilter));
  });
  connect(AddFolderBtn, &QPushButton::clicked, this, [this] {
    const QString folder = QFileDialog::getExistingDirectory(this, tr("Folder of documents"),
                                                             programFolders().ProjectsFolder);
    if (!folder.isEmpty()) AddFolder(folder);
  });
  connect(RemoveBtn, &QPushButton::clicked, this,
          [this] { qDeleteAll(FileList->selectedItems()); });
  connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// Paths are compared as exact strings against a snapshot of the rows taken before the loop.
void TDocumentListDlg::AddFiles(const QStringList& files) {
  const QStringList present = Documents();
  for (const QString& f : files)
    if (!present.contains(f)) FileList->addItem(f);
}

// Files found in the folder pass through the same duplicate check as files picked one by one.
void TDocumentListDlg::AddFolder(const QString& folder) { AddFiles(ListDocumentsInFolder(folder)); }

QStringList TDocumentListDlg::Documents() const {
  QStringList out;
  for (int i = 0; i < FileList->count(); ++i) out << FileList->item(i)->text();
  return out;
}

namespace {
// "Caption (*.a;*.b)" lines to a file dialog's filter.
QString MaskToFilter(const QString& mask) {
  // Each non-empty line becomes one filter entry, and the entries are joined with ";;" as a Qt
  // file dialog expects.
  QStringList entries;
  for (QString line :
       mask.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts)) {
    const qsizetype open = line.lastIndexOf(u'(');
    // Only the part from the last "(" onward is changed, so "Text (*.txt;*.rtf)" becomes "Text
    // (*.txt *.rtf)", the space-separated pattern form.
    if (open >= 0) line = line.left(open) + line.mid(open).replace(u';', u' ');
    entries << line.trimmed();
  }
  return entries.join(QStringLiteral(";;"));
}

class WidgetImportLibrary final : public ImportLibrary {
 public:
  explicit WidgetImportLibrary(QWidget* owner) : owner_(owner) {}
  QStringList twData_GetListOfDocuments() override {
    TDocumentListDlg dialog(owner_);
    dialog.FileFilter = MaskToFilter(customMask);
    // The mask is cleared before the dialog runs, so a later request falls back to the default
    // documents filter.
    customMask.clear();
    // Cancel yields an empty list, and the caller treats that as nothing to import.
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.Documents();
  }

 private:
  // QPointer turns null if the owner widget is deleted, and the dialog is then created without a
  // parent.
  QPointer<QWidget> owner_;
};
}  // namespace

void InstallDocumentChooser(QWidget* owner) {
  // The chooser object passes into installImportLibrary through the unique_ptr.
  installImportLibrary(std::make_unique<WidgetImportLibrary>(owner));
}

}  // namespace vx
