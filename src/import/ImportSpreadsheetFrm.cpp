/*
 * Opens a workbook, lets the user pick a sheet and either all of it or a cell range, and writes
 * that to OutputFile. LoadSpreadsheet opens the workbook and runs the dialog. sheet() reads the
 * chosen sheet once and keeps it until another index is chosen, and both the preview and
 * ConvertSpreadsheet use it. Next accepts only when the conversion succeeds, so a bad range or a
 * write error leaves the dialog open.
 */
#include "import/ImportSpreadsheetFrm.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

#include "import/SpreadsheetImport.h"
#include "platform/Spreadsheet.h"
#include "services/Messages.h"

namespace vx {

TImportSpreadsheetDlg::TImportSpreadsheetDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("ImportSpreadsheetDlg");
  setWindowTitle(tr("Import "));
  setMinimumSize(400, 147);
  auto* title = new QLabel(tr("SHEET SELECTION"), this);
  title->setObjectName("Panel2");
  PageList = new QComboBox(this);
  PageList->setObjectName("PageList");
  PageList->setMaxVisibleItems(30);
  rbAll = new QRadioButton(tr("All"), this);
  rbAll->setObjectName("rbAll");
  rbAll->setChecked(true);
  rbRange = new QRadioButton(tr("Range"), this);
  rbRange->setObjectName("rbRange");
  edRange = new QLineEdit(this);
  edRange->setObjectName("edRange");
  // Digits, ":" and capital letters only; other keys are swallowed.
  edRange->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Z0-9:]*")), edRange));
  edRange->hide();
  OkBtn = new QPushButton(tr("Next >"), this);
  OkBtn->setObjectName("OkBtn");
  OkBtn->setDefault(true);
  CancelBtn = new QPushButton(tr("Cancel"), this);
  CancelBtn->setObjectName("CancelBtn");
  PreviewBtn = new QPushButton(tr("Preview >>"), this);
  PreviewBtn->setObjectName("PreviewBtn");
  PGrid = new QTableWidget(this);
  PGrid->setObjectName("PGrid");
  PGrid->horizontalHeader()->hide();
  PGrid->verticalHeader()->hide();
  PGrid->hide();

  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(tr("Sheet:"), this));
  top->addWidget(PageList, 1);
  top->addWidget(new QLabel(tr("Range:"), this));
  top->addWidget(rbAll);
  top->addWidget(rbRange);
  top->addWidget(edRange);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(PreviewBtn);
  buttons->addStretch();
  buttons->addWidget(OkBtn);
  buttons->addWidget(CancelBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(title);
  layout->addLayout(top);
  layout->addWidget(PGrid, 1);
  layout->addLayout(buttons);

  // The range box is visible only while Range is ticked.
  connect(rbAll, &QRadioButton::toggled, this,
          [this] { edRange->setVisible(rbRange->isChecked()); });
  connect(rbRange, &QRadioButton::toggled, this,
          [this] { edRange->setVisible(rbRange->isChecked()); });
  connect(PageList, &QComboBox::currentIndexChanged, this, [this] { PageListChange(); });
  connect(PreviewBtn, &QPushButton::clicked, this, [this] { PreviewBtnClick(); });
  connect(OkBtn, &QPushButton::clicked, this, [this] {
    if (ConvertSpreadsheet()) accept();
  });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TImportSpreadsheetDlg::~TImportSpreadsheetDlg() = default;

void TImportSpreadsheetDlg::OpenWorkbook(const QString& fileName) {
  // A workbook that cannot be opened throws here, before the old one is replaced. Signals are
  // blocked so that choosing the first sheet does not read it for a preview.
  book_ = std::make_unique<Workbook>(fileName);
  sheet_.reset();
  sheetIndex_ = -1;
  const QSignalBlocker block(PageList);
  PageList->clear();
  PageList->addItems(book_->sheetTitles());
  PageList->setCurrentIndex(0);
}

bool TImportSpreadsheetDlg::LoadSpreadsheet(const QString& fileName) {
  // The wait cursor is restored before an open error is passed on, so the cursor stack stays
  // balanced for the caller.
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    OpenWorkbook(fileName);
  } catch (...) {
    QGuiApplication::restoreOverrideCursor();
    throw;
  }
  QGuiApplication::restoreOverrideCursor();
  return exec() == QDialog::Accepted;
}

const Worksheet& TImportSpreadsheetDlg::sheet() {
  // An empty sheet list gives -1, which is taken as 0. The sheet is read again only when the index
  // differs from the cached one.
  const int index = std::max(0, PageList->currentIndex());
  if (!sheet_ || sheetIndex_ != index) {
    sheet_ = std::make_unique<Worksheet>(book_->readSheet(index));
    sheetIndex_ = index;
  }
  return *sheet_;
}

bool TImportSpreadsheetDlg::ConvertSpreadsheet() {
  if (!book_) return false;
  std::optional<SheetRange> range;
  if (rbRange->isChecked()) {
    // An invalid range is reported before any sheet is read.
    range = ParseSheetRange(edRange->text());
    if (!range) {
      ShowMessageText(tr("Not a valid range"));
      return false;
    }
  }
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    // Errors from reading or writing are shown, and the dialog stays open.
    const Worksheet& s = sheet();
    WriteSheetRange(s, range ? *range : WholeSheetRange(s), OutputFile);
  } catch (const std::exception& e) {
    QGuiApplication::restoreOverrideCursor();
    ShowErrorMessage(QString::fromUtf8(e.what()));
    return false;
  }
  QGuiApplication::restoreOverrideCursor();
  return true;
}

// Row 0 holds column letters and column 0 row numbers from 1, so sheet cell (r, c) goes to grid
// cell (r + 1, c + 1). Rows are sparse maps from column to text, and columns past the cap are
// skipped.
void TImportSpreadsheetDlg::fillPreview() {
  const Worksheet& s = sheet();
  // The preview shows the beginning of large sheets.
  const int rows = std::min(s.rowCount(), 500), columns = std::min(s.columnCount(), 256);
  PGrid->clear();
  PGrid->setRowCount(rows + 1);
  PGrid->setColumnCount(columns + 1);
  for (int c = 0; c < columns; ++c)
    PGrid->setItem(0, c + 1, new QTableWidgetItem(ColumnLetters(c)));
  for (int r = 0; r < rows; ++r) {
    PGrid->setItem(r + 1, 0, new QTableWidgetItem(QString::number(r + 1)));
    if (const std::map<int, QString>* cells = s.row(r))
      for (const auto& [c, text] : *cells)
        if (c < columns) PGrid->setItem(r + 1, c + 1, new QTableWidgetItem(text));
  }
}

void TImportSpreadsheetDlg::PreviewBtnClick() {
  // Hiding shrinks the dialog to its contents. Showing refills the grid from the current sheet
  // each time and makes the dialog at least 400 pixels tall.
  if (PGrid->isVisible()) {
    PreviewBtn->setText(tr("Preview >>"));
    PGrid->hide();
    adjustSize();
    return;
  }
  PreviewBtn->setText(tr("<< Preview"));
  if (book_) fillPreview();
  PGrid->show();
  resize(width(), std::max(height(), 400));
}

void TImportSpreadsheetDlg::PageListChange() {
  // A hidden preview is not refilled; the sheet is read when it is next shown or converted.
  if (PGrid->isVisible() && book_) fillPreview();
}

}  // namespace vx
