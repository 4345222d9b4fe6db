/*
 * The document import options. The ticks are read from the settings section "TImportOptionsDlg"
 * when the dialog is built and written back when it is destroyed, whether it was accepted or
 * cancelled. Execute runs CheckFileInfo on the documents so that RefreshButtons enables only the
 * options that apply. On OK, BitBtn1Click sets the loader's global options, and Execute then
 * copies the ticks into the caller's DocumentProjectChoice.
 */
#include "import/ImportOptionsFrm.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "import/DocumentLoader.h"
#include "import/DocumentProjects.h"
#include "services/Messages.h"
#include "services/Settings.h"

namespace vx {

namespace {
const QString kImportOptionsSection = QStringLiteral("TImportOptionsDlg");

QCheckBox* box(QWidget* parent, const char* name, const QString& caption) {
  auto* b = new QCheckBox(caption, parent);
  b->setObjectName(QLatin1String(name));
  return b;
}
}  // namespace

TImportOptionsDlg::TImportOptionsDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("ImportOptionsDlg");
  setWindowTitle(tr("Importation Options"));
  auto* documents = new QGroupBox(tr("Document Importation"), this);
  IsRemoveFormat = box(documents, "IsRemoveFormat", tr("Import as plain text (faster processing)"));
  isRemoveImage = box(documents, "isRemoveImage", tr("Remove Images"));
  FastPDF = box(documents, "FastPDF", tr("Fast PDF Importation (plain text)"));
  auto* dl = new QVBoxLayout(documents);
  for (QCheckBox* b : {IsRemoveFormat, isRemoveImage, FastPDF}) dl->addWidget(b);
  auto* importation = new QGroupBox(tr("Importation"), this);
  isImportLocation = box(importation, "isImportLocation", tr("Import file location"));
  isImportDate = box(importation, "isImportDate", tr("Import creation date && time"));
  isImportModfied = box(importation, "isImportModfied", tr("Import file modified time"));
  auto* il = new QVBoxLayout(importation);
  for (QCheckBox* b : {isImportLocation, isImportDate, isImportModfied}) il->addWidget(b);
  BitBtn1 = new QPushButton(tr("OK"), this);
  BitBtn1->setObjectName("BitBtn1");
  BitBtn1->setDefault(true);
  BitBtn2 = new QPushButton(tr("Cancel "), this);
  BitBtn2->setObjectName("BitBtn2");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BitBtn1);
  buttons->addWidget(BitBtn2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(documents);
  layout->addWidget(importation);
  layout->addLayout(buttons);

  // The remembered ticks; the warning stays quiet while they are restored.
  restoring_ = true;
  IsRemoveFormat->setChecked(ReadIniBool(kImportOptionsSection, "IsRemoveFormat", false));
  isRemoveImage->setChecked(ReadIniBool(kImportOptionsSection, "isRemoveImage", true));
  FastPDF->setChecked(ReadIniBool(kImportOptionsSection, "FastPDF", false));
  isImportLocation->setChecked(ReadIniBool(kImportOptionsSection, "isImportLocation", false));
  isImportDate->setChecked(ReadIniBool(kImportOptionsSection, "isImportDate", false));
  restoring_ = false;

  connect(IsRemoveFormat, &QCheckBox::toggled, this, [this] { RefreshButtons(); });
  connect(FastPDF, &QCheckBox::toggled, this, [this] { RefreshButtons(); });
  connect(isRemoveImage, &QCheckBox::toggled, this, [this] { isRemoveImageClick(); });
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

// Settings errors are swallowed because a destructor must not throw.
TImportOptionsDlg::~TImportOptionsDlg() {
  try {
    saveTicks();
  } catch (...) {
  }
}

void TImportOptionsDlg::saveTicks() const {
  WriteIniBool(kImportOptionsSection, "IsRemoveFormat", IsRemoveFormat->isChecked());
  WriteIniBool(kImportOptionsSection, "isRemoveImage", isRemoveImage->isChecked());
  WriteIniBool(kImportOptionsSection, "FastPDF", FastPDF->isChecked());
  WriteIniBool(kImportOptionsSection, "isImportLocation", isImportLocation->isChecked());
  WriteIniBool(kImportOptionsSection, "isImportDate", isImportDate->isChecked());
}

// Extensions are found as substrings of the lists. Pictures are passed over. An extension found
// before ".txt" in kinds, or not found at all, marks a rich document, so ".docx" and ".odt" count
// while ".txt" and ".trs" do not.
void TImportOptionsDlg::CheckFileInfo(const QStringList& documents) {
  static const QString images = QStringLiteral(".jpg.jpeg.png.bmp.gif.wmf");
  static const QString kinds = QStringLiteral(".rtf.docx.html.epub.wpd.pptx.pdf.xps.txt.trs");
  HasRichDocuments = false;
  HasPdf = false;
  for (const QString& f : documents) {
    const QString ext = u'.' + QFileInfo(f).suffix().toLower();
    if (ext == QLatin1String(".pdf")) HasPdf = true;
    if (images.contains(ext)) continue;
    const qsizetype at = kinds.indexOf(ext);
    if (at < 0 || at < kinds.indexOf(QLatin1String(".txt"))) HasRichDocuments = true;
  }
}

// The picture option applies only to rich documents kept with their formatting, and fast PDF only
// when a PDF is present.
void TImportOptionsDlg::RefreshButtons() {
  isRemoveImage->setEnabled(HasRichDocuments && !IsRemoveFormat->isChecked());
  IsRemoveFormat->setEnabled(HasRichDocuments);
  FastPDF->setEnabled(HasPdf);
  isImportLocation->setEnabled(true);
  isImportDate->setEnabled(true);
}

void TImportOptionsDlg::isRemoveImageClick() {
  if (!restoring_ && !isRemoveImage->isChecked())
    ShowMessageText(
        tr("WARNING! Importing PDF files with images can take a large amount of time "
           "and will slow down Haldemir!"));
  RefreshButtons();
}

void TImportOptionsDlg::BitBtn1Click() {
  DocumentImportOptions& o = documentImportOptions();
  o.ImportLocationOption = isImportLocation->isChecked();
  // Plain text drops pictures as well, so either tick asks for their removal.
  o.RemoveImagesOption = isRemoveImage->isChecked() || IsRemoveFormat->isChecked();
  o.PlainTextOption = IsRemoveFormat->isChecked();
  accept();
}

bool TImportOptionsDlg::Execute(const QStringList& documents, DocumentProjectChoice& choice) {
  CheckFileInfo(documents);
  RefreshButtons();
  if (exec() != QDialog::Accepted) return false;
  // The file location counts only while its box is enabled. These four facts go only to the
  // choice, not to the loader's options.
  choice.importLocation = isImportLocation->isChecked() && isImportLocation->isEnabled();
  choice.importCreated = isImportDate->isChecked();
  choice.importModified = isImportModfied->isChecked();
  choice.fastPdf = FastPDF->isChecked();
  return true;
}

}  // namespace vx
