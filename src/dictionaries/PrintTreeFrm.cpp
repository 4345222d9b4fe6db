/*
 * A dialog that gathers print options, restores them from the "Printing" settings section and
 * writes them back when it is destroyed. Print builds a printer for the chosen name, lets the
 * printTreePrinterSetup hook adjust it, and calls printOn. printOn measures the fonts on that
 * printer, fills PrintMetrics and PrintOptions, takes entries from the current model's tree or
 * exclusion list, and asks PlanPrint for positions. It then draws the lines, printing a footer, a
 * new page and the title each time the planned page number advances.
 */
#include "dictionaries/PrintTreeFrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

#include "dictionaries/CategorizationModel.h"
#include "dictionaries/CategoryPickersFrm.h"
#include "dictionaries/PrintLayout.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "services/Settings.h"

namespace vx {
namespace {

const QString kSection = QStringLiteral("Printing");

// Gives the check box an object name so it can be found by name.
QCheckBox* check(QWidget* parent, const char* name, const QString& caption) {
  auto* c = new QCheckBox(caption, parent);
  c->setObjectName(name);
  return c;
}

}  // namespace

std::function<void(QPrinter&)>& printTreePrinterSetup() {
  // Function-local static shared by every dialog. It is empty unless someone assigns it, and
  // PrintBtnClick calls it only when set.
  static std::function<void(QPrinter&)> setup;
  return setup;
}

TPrintTreeDlg::TPrintTreeDlg(bool dictionary, const QFont& treeFont, QWidget* parent)
    : QDialog(parent), dictionary_(dictionary), font_(treeFont) {
  setObjectName("PrintTreeDlg");
  setWindowTitle(dictionary ? tr("Print categorization dictionary") : tr("Print exclusion list"));
  FontSize = new QSpinBox(this);
  FontSize->setObjectName("FontSize");
  FontSize->setRange(3, 20);
  LastColNo = new QSpinBox(this);
  LastColNo->setObjectName("LastColNo");
  LastColNo->setRange(1, 7);
  PrintWhat = new QComboBox(this);
  PrintWhat->setObjectName("PrintWhat");
  // The item order must match PrintContent (All 0, AsShown 1, Selected 2), because printOn casts
  // the current index straight to PrintContent.
  PrintWhat->addItems({tr("All"), tr("As shown"), tr("Selected")});
  IsNoWeight = check(this, "IsNoWeight", tr("Suppress weights"));
  isPageBreak = check(this, "isPageBreak", tr("Start new page on root category"));
  isTitle = check(this, "isTitle", tr("Title:"));
  TitleText = new QLineEdit(this);
  TitleText->setObjectName("TitleText");
  isFooter = check(this, "isFooter", tr("Footer"));
  isFilename = check(this, "isFilename", tr("File name"));
  isPageNumber = check(this, "isPageNumber", tr("Page number"));
  isDate = check(this, "isDate", tr("Date"));
  PrinterList = new QComboBox(this);
  PrinterList->setObjectName("PrinterList");
  PrintBtn = new QPushButton(tr("Print"), this);
  PrintBtn->setObjectName("PrintBtn");
  SetupBtn = new QPushButton(tr("Properties..."), this);
  SetupBtn->setObjectName("SetupBtn");
  CancelBtn = new QPushButton(tr("Cancel"), this);
  CancelBtn->setObjectName("CancelBtn");

  auto* form = new QGridLayout;
  auto* sizes = new QHBoxLayout;
  sizes->addWidget(new QLabel(tr("Font size:"), this));
  sizes->addWidget(FontSize);
  sizes->addSpacing(50);
  sizes->addWidget(new QLabel(tr("Number of columns:"), this));
  sizes->addWidget(LastColNo);
  sizes->addStretch();
  form->addLayout(sizes, 0, 0, 1, 2);
  auto* contentLabel = new QLabel(tr("Content:"), this);
  form->addWidget(contentLabel, 1, 0);
  form->addWidget(PrintWhat, 1, 1);
  form->addWidget(IsNoWeight, 2, 0, 1, 2);
  form->addWidget(isPageBreak, 3, 0, 1, 2);
  form->addWidget(isTitle, 4, 0);
  form->addWidget(TitleText, 4, 1);
  auto* footer = new QHBoxLayout;
  footer->addWidget(isFooter);
  footerLabel_ = new QLabel(tr("Content:"), this);
  footer->addWidget(footerLabel_);
  for (QCheckBox* c : {isFilename, isPageNumber, isDate}) {
    footer->addSpacing(10);
    footer->addWidget(c);
  }
  footer->addStretch();
  form->addLayout(footer, 5, 0, 1, 2);
  form->addWidget(new QLabel(tr("Printer:"), this), 6, 0);
  form->addWidget(PrinterList, 6, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(PrintBtn);
  buttons->addWidget(SetupBtn);
  buttons->addWidget(CancelBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);

  // Content choice, weights and page breaks only apply to the dictionary. printOn also ignores
  // page breaks for the exclusion list.
  for (QWidget* w :
       std::initializer_list<QWidget*>{contentLabel, PrintWhat, IsNoWeight, isPageBreak})
    w->setVisible(dictionary_);

  FontSize->setValue(ReadIniInteger(kSection, "Font size", 8));
  LastColNo->setValue(ReadIniInteger(kSection, "Columns", 2));
  TitleText->setText(ReadIniString(kSection, "Title Text", QString()));
  IsNoWeight->setChecked(ReadIniBool(kSection, "No Weight", true));
  isTitle->setChecked(ReadIniBool(kSection, "Title", false));
  isFooter->setChecked(ReadIniBool(kSection, "Footer", true));
  isFilename->setChecked(ReadIniBool(kSection, "Filename", true));
  isPageNumber->setChecked(ReadIniBool(kSection, "Page Number", true));
  isDate->setChecked(ReadIniBool(kSection, "Date", true));
  isPageBreak->setChecked(ReadIniBool(kSection, "Page Break", false));
  // Removing "Selected" before the stored index is restored lets a stored 2 fall back to 0 when
  // only two items remain.
  if (!currentModel().settings().CanSelect) PrintWhat->removeItem(2);
  const int content = ReadIniInteger(kSection, "Content", 0);
  PrintWhat->setCurrentIndex(content >= 0 && content < PrintWhat->count() ? content : 0);

  QStringList printers = QPrinterInfo::availablePrinterNames();
  printers.sort();
  PrinterList->addItems(printers);
  // A non-editable combo box only takes this text if a matching printer name exists; otherwise the
  // first name in sorted order stays current.
  PrinterList->setCurrentText(QPrinterInfo::defaultPrinterName());

  // Runs once before the connection so the footer parts start out matching the restored Footer
  // setting.
  CheckButtons();
  connect(isFooter, &QCheckBox::toggled, this, [this] { CheckButtons(); });
  connect(PrintBtn, &QPushButton::clicked, this, &TPrintTreeDlg::PrintBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(SetupBtn, &QPushButton::clicked, this, [this] {
    // This printer exists only for the properties dialog. PrintBtnClick builds a new printer from
    // the chosen name.
    QPrinter printer(QPrinterInfo::printerInfo(PrinterList->currentText()));
    QPrintDialog(&printer, this).exec();
  });
}

// Runs on Cancel as well as after printing, so the choices are stored either way.
TPrintTreeDlg::~TPrintTreeDlg() {
  try {
    WriteIniInteger(kSection, "Content", PrintWhat->currentIndex());
    WriteIniString(kSection, "Title Text", TitleText->text());
    WriteIniInteger(kSection, "Font size", FontSize->value());
    WriteIniInteger(kSection, "Columns", LastColNo->value());
    WriteIniBool(kSection, "No Weight", IsNoWeight->isChecked());
    WriteIniBool(kSection, "Title", isTitle->isChecked());
    WriteIniBool(kSection, "Footer", isFooter->isChecked());
    WriteIniBool(kSection, "Filename", isFilename->isChecked());
    WriteIniBool(kSection, "Page Number", isPageNumber->isChecked());
    WriteIniBool(kSection, "Date", isDate->isChecked());
    WriteIniBool(kSection, "Page Break", isPageBreak->isChecked());
  } catch (...) {
    // Settings that cannot be stored are not worth an error after printing.
  }
}

// The file name, page number and date boxes and their label are enabled only while Footer is
// checked.
void TPrintTreeDlg::CheckButtons() {
  const bool on = isFooter->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{isFilename, isPageNumber, isDate, footerLabel_})
    w->setEnabled(on);
}

void TPrintTreeDlg::PrintBtnClick() {
  // The dialog is hidden while printing and accepted afterwards, even when printOn returns false.
  hide();
  QPrinter printer(QPrinterInfo::printerInfo(PrinterList->currentText()), QPrinter::HighResolution);
  if (printTreePrinterSetup()) printTreePrinterSetup()(printer);
  printOn(printer);
  accept();
}

bool TPrintTreeDlg::printOn(QPrinter& printer) {
  const QString modelName = QFileInfo(programState().CurrentModelFile).fileName();
  printer.setDocName(QStringLiteral("Verbolex - %1").arg(modelName));
  // Full-page mode measures coordinates from the paper edge, matching fullRectPixels below. The
  // paint rectangle's top is passed as the unprintable top reserve.
  printer.setFullPage(true);
  QPainter painter;
  if (!painter.begin(&printer)) {
    ShowErrorMessage(tr("The printer could not be started."));
    return false;
  }
  QFont font = font_;
  font.setPointSize(FontSize->value());
  painter.setFont(font);
  QFont titleFont(QStringLiteral("Times New Roman"), 16, QFont::Bold);
  QFont footerFont(QStringLiteral("Times New Roman"), 8);
  // Metrics are taken against the printer so heights and widths are in the same printer units as
  // the page rectangle.
  const QFontMetrics fm(font, &printer);
  const QFontMetrics tm(titleFont, &printer);
  const QFontMetrics dm(footerFont, &printer);
  const QString date = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
  const QRect page = printer.pageLayout().fullRectPixels(printer.resolution());

  PrintMetrics m;
  m.pageWidth = page.width();
  m.pageHeight = page.height();
  m.dpiX = printer.logicalDpiX();
  m.dpiY = printer.logicalDpiY();
  m.unprintableTop = printer.pageLayout().paintRectPixels(printer.resolution()).top();
  m.lineTextHeight = fm.height();
  m.indentWidth = fm.horizontalAdvance(QStringLiteral("TTT"));
  m.titleTextHeight = tm.height();
  m.dateTextHeight = dm.height();
  PrintOptions o;
  o.columns = LastColNo->value();
  o.title = isTitle->isChecked();
  o.footer = isFooter->isChecked();
  // Page breaks are requested only for the dictionary, whatever the hidden check box holds.
  o.pageBreak = dictionary_ && isPageBreak->isChecked();

  const std::vector<PrintEntry> entries =
      dictionary_ ? PrintEntriesOfTree(currentModel().tree, PrintContent(PrintWhat->currentIndex()),
                                       IsNoWeight->isChecked())
                  : PrintEntriesOfList(currentModel().exclusionList);
  const PrintPlan plan = PlanPrint(entries, m, o);
  const PrintGeometry& g = plan.geometry;

  auto printTitle = [&] {
    if (!o.title) return;
    painter.setFont(titleFont);
    const int w = tm.horizontalAdvance(TitleText->text());
    // ComputePrintGeometry reserves round(2 * title height) at the top when a title is on. The
    // text top is set halfway down that band: height 100 gives a band of 200 and a text top at
    // 100.
    painter.drawText((m.pageWidth - w) / 2, int(std::lround(2.0 * tm.height())) / 2 + tm.ascent(),
                     TitleText->text());
    painter.setFont(font);
  };
  auto printFooter = [&](int pageNo) {
    if (!o.footer) return;
    painter.setFont(footerFont);
    const int y = g.footerY + dm.ascent();
    if (isDate->isChecked())
      painter.drawText(m.pageWidth - m.pageWidth / 40 - dm.horizontalAdvance(date), y, date);
    if (isPageNumber->isChecked()) painter.drawText(m.pageWidth / 2, y, QString::number(pageNo));
    if (isFilename->isChecked()) painter.drawText(m.pageWidth / 40, y, modelName);
    painter.setFont(font);
  };

  // The folder picture is a square of round(1.2 * P), matching the geometry's note; P 45 gives 54.
  const int square = int(std::lround(1.2 * g.picture));
  int current = 1;
  printTitle();
  for (const PlacedLine& line : plan.lines) {
    // When a forced break skips a page number, this loop emits each page in between with only its
    // title and footer.
    while (current < line.page) {
      printFooter(current);
      printer.newPage();
      ++current;
      printTitle();
    }
    // PlacedLine.y is the top of the line; drawText needs a baseline, so the ascent is added.
    const int baseline = line.y + fm.ascent();
    if (line.entry->mark == PrintEntry::Bullet) {
      painter.drawText(line.markX, baseline, QString(QChar(0x2022)));
    } else if (line.entry->mark == PrintEntry::Picture) {
      // A small folder: tab on top, body below.
      const QRect body(line.markX, line.markY + square / 4, square, square * 3 / 4);
      // The tab is half the square wide and a quarter high; the body fills the lower three
      // quarters. Square 60 gives a 30×15 tab and a 60×45 body from markY+15.
      painter.fillRect(QRect(line.markX, line.markY, square / 2, square / 4),
                       QColor(0xE0, 0xB0, 0x40));
      painter.fillRect(body, QColor(0xF0, 0xC8, 0x50));
    }
    painter.drawText(line.textX, baseline, line.entry->text);
  }
  // Closes the last page. With no entries, one page holds only the title and footer.
  printFooter(current);
  painter.end();
  return true;
}

// The dialog lives on the stack, so its settings are written when this function returns.
void PrintDictionary(bool dictionary, const QFont& treeFont, QWidget* parent) {
  TPrintTreeDlg dialog(dictionary, treeFont, parent);
  pickerDialogRunner()(dialog);
}

}  // namespace vx
