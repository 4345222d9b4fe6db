/*
 * Opens an Access database, lists its user tables and previews the chosen one before
 * ImportAccessTable turns it into the project's table. Execute stores the target and opens the
 * file named in the edit. OpenMDB and TableNamesChange rebuild the list and the grid. Import is
 * enabled only after a table's fields and rows were read without error. db_ keeps the database
 * until another file is opened or the dialog is destroyed.
 */
#include "import/ImportAccessFrm.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "import/NewProject.h"
#include "services/Messages.h"
#include "services/UserInteraction.h"

namespace vx {

TImportAccessDlg::TImportAccessDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("ImportAccessDlg");
  setWindowTitle(tr("Import from MS Access"));
  setSizeGripEnabled(true);
  Panel1 = new QWidget(this);
  TableNames = new QComboBox(Panel1);
  TableNames->setObjectName("TableNames");
  TableNames->setMaxVisibleItems(30);
  MSFilename = new QLineEdit(Panel1);
  MSFilename->setObjectName("MSFilename");
  MSFilename->setReadOnly(true);
  SpeedButton1 = new QToolButton(Panel1);
  SpeedButton1->setObjectName("SpeedButton1");
  SpeedButton1->setText(QStringLiteral("..."));
  CreateBtn = new QPushButton(tr("Import"), Panel1);
  CreateBtn->setObjectName("CreateBtn");
  CreateBtn->setEnabled(false);
  BitBtn2 = new QPushButton(tr("Cancel"), Panel1);
  BitBtn2->setObjectName("BitBtn2");
  Button1 = new QPushButton(tr("Preview >>"), Panel1);
  Button1->setObjectName("Button1");
  PreviewGrid = new QTableWidget(this);
  PreviewGrid->setObjectName("PreviewGrid");
  PreviewGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  PreviewGrid->horizontalHeader()->hide();
  PreviewGrid->verticalHeader()->hide();
  PreviewGrid->hide();

  auto* grid = new QGridLayout(Panel1);
  grid->addWidget(new QLabel(tr("Table name:"), Panel1), 0, 0);
  grid->addWidget(TableNames, 0, 1, 1, 2);
  grid->addWidget(new QLabel(tr("Filename:"), Panel1), 1, 0);
  grid->addWidget(MSFilename, 1, 1);
  grid->addWidget(SpeedButton1, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Button1);
  buttons->addStretch();
  buttons->addWidget(CreateBtn);
  buttons->addWidget(BitBtn2);
  grid->addLayout(buttons, 2, 0, 1, 3);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Panel1);
  layout->addWidget(PreviewGrid, 1);

  connect(TableNames, &QComboBox::currentIndexChanged, this, [this] { TableNamesChange(); });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(CreateBtn, &QPushButton::clicked, this, [this] { CreateBtnClick(); });
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

TImportAccessDlg::~TImportAccessDlg() = default;

bool TImportAccessDlg::Execute(const QString& file, const QString& dataFileBase,
                               bool askProjectName) {
  dataFileBase_ = dataFileBase;
  askProjectName_ = askProjectName;
  MSFilename->setText(file);
  OpenMDB();
  // A file that cannot be opened, or whose table list fails, ends Execute without showing the
  // dialog.
  if (!db_) return false;
  return exec() == QDialog::Accepted;
}

void TImportAccessDlg::OpenMDB() {
  // Blocking signals keeps the refill from running TableNamesChange. The index is left at -1, so
  // no table is read until the user picks one.
  const QSignalBlocker block(TableNames);
  TableNames->clear();
  FieldList.clear();
  PreviewGrid->clear();
  PreviewGrid->setRowCount(2);
  PreviewGrid->setColumnCount(2);
  CreateBtn->setEnabled(false);
  db_ = OpenAccessFile(MSFilename->text());
  if (!db_) return;
  try {
    // An exception here drops the database, so Import cannot be pressed.
    for (const std::string& name : db_->tableNames())
      if (!IsAccessSystemTableName(name))
        TableNames->addItem(QString::fromUtf8(name.data(), qsizetype(name.size())));
  } catch (const std::exception& e) {
    db_.reset();
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
  TableNames->setCurrentIndex(-1);
}

void TImportAccessDlg::TableNamesChange() {
  PreviewGrid->clear();
  PreviewGrid->setRowCount(2);
  PreviewGrid->setColumnCount(2);
  FieldList.clear();
  CreateBtn->setEnabled(false);
  if (!db_ || TableNames->currentIndex() < 0) return;
  const std::string table = TableNames->currentText().toStdString();
  try {
    // Row 0 holds field names, row 1 type codes and column 0 record numbers, so record n goes to
    // row n + 1 and field i to column i + 1.
    const std::vector<AccessField> fields = db_->fields(table);
    PreviewGrid->setColumnCount(int(fields.size()) + 1);
    for (size_t i = 0; i < fields.size(); ++i) {
      FieldList << QString::fromUtf8(fields[i].name.data(), qsizetype(fields[i].name.size()));
      PreviewGrid->setItem(0, int(i) + 1, new QTableWidgetItem(FieldList.back()));
      PreviewGrid->setItem(1, int(i) + 1, new QTableWidgetItem(QString::number(fields[i].type)));
    }
    int n = 0;
    db_->readRows(table, [&](const AccessRow& row) {
      ++n;
      PreviewGrid->setRowCount(n + 2);
      PreviewGrid->setItem(n + 1, 0, new QTableWidgetItem(QString::number(n)));
      // Values past the field count are dropped, and null values leave their cell empty.
      for (size_t i = 0; i < row.size() && i < fields.size(); ++i)
        if (row[i])
          PreviewGrid->setItem(
              n + 1, int(i) + 1,
              new QTableWidgetItem(QString::fromUtf8(row[i]->data(), qsizetype(row[i]->size()))));
      // Returning false stops the reading: after the 100th record n is 100.
      return n < kPreviewRows;
    });
  } catch (const std::exception& e) {
    // On failure, Import stays disabled and the rows read so far stay shown.
    ShowErrorMessage(QString::fromUtf8(e.what()));
    return;
  }
  // The type row is squeezed to 4 pixels: the codes stay in the grid but are nearly hidden.
  PreviewGrid->setRowHeight(1, 4);
  CreateBtn->setEnabled(true);
}

void TImportAccessDlg::Button1Click() {
  if (PreviewGrid->isHidden()) {
    PreviewGrid->show();
    // Showing makes the dialog four times the panel's height. Hiding takes back the grid's height
    // plus 4, but never goes below the panel's size hint.
    resize(width(), 4 * Panel1->height());
    Button1->setText(tr("Preview <<"));
  } else {
    const int h = PreviewGrid->height() + 4;
    PreviewGrid->hide();
    resize(width(), std::max(Panel1->sizeHint().height(), height() - h));
    Button1->setText(tr("Preview >>"));
  }
}

void TImportAccessDlg::SpeedButton1Click() {
  // The chooser starts in the current file's folder. A cancelled choice keeps the open database.
  const QString file =
      interaction().chooseOpenFile(tr("MS Access"), QFileInfo(MSFilename->text()).absolutePath(),
                                   QStringLiteral("MS Access (*.mdb *.accdb)"));
  if (file.isEmpty()) return;
  MSFilename->setText(file);
  OpenMDB();
}

void TImportAccessDlg::CreateBtnClick() {
  if (!db_ || TableNames->currentIndex() < 0) return;
  // A cancelled name or a failed import keeps the dialog open for another choice.
  if (askProjectName_ && !AskNewProjectFile(MSFilename->text())) return;
  if (ImportAccessTable(*db_, TableNames->currentText(), dataFileBase_)) accept();
}

}  // namespace vx
