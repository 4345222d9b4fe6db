// The report window, its options and the page title dialog, offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include "ScriptedInteraction.h"
#include "data/DataModule.h"
#include "reports/EditDescFrm.h"
#include "reports/ReportDocument.h"
#include "reports/ReportFrm.h"
#include "reports/ReportOptionsFrm.h"
#include "reports/SaveInfo.h"
#include "services/Folders.h"
#include "services/Settings.h"
#include "services/WidgetInteraction.h"

namespace vx {
namespace {

// Returns the character format at the end of the first match of text, that is, of its last
// character; when the text is missing the cursor is null and a default format comes back.
QTextCharFormat formatAt(const QTextDocument& doc, const QString& text) {
  QTextCursor c = doc.find(text);
  return c.charFormat();
}

TEST(ReportWindow, ClearedReportStartsInArial9WithHalfInchMargins) {
  TReportDlg report;
  report.RtfMemo->setPlainText("old text");
  // Triggering New1 must remove "old text", so only the two added blocks remain.
  report.New1->trigger();
  // The 300 is a left indent in twips; at 20 twips per point it is the 15-point margin checked
  // below, and AddRightText starts a second, right-aligned block.
  report.AddText("first segment", 300);
  report.AddRightText("CASE: 12");
  const QTextDocument& doc = *report.RtfMemo->document();
  EXPECT_EQ(doc.blockCount(), 2);
  EXPECT_EQ(doc.firstBlock().text(), "first segment");
  EXPECT_EQ(doc.firstBlock().blockFormat().alignment(), Qt::AlignJustify);
  EXPECT_DOUBLE_EQ(doc.firstBlock().blockFormat().leftMargin(), 15.0);  // 300 twips
  EXPECT_EQ(doc.lastBlock().blockFormat().alignment(), Qt::AlignRight);
  const QFont font = formatAt(doc, "first").font();
  EXPECT_EQ(font.family(), "Arial");
  EXPECT_EQ(font.pointSize(), 9);
  // 720 twips = 12.7 mm on every side.
  const QMarginsF m = report.pageLayout().margins(QPageLayout::Millimeter);
  for (double side : {m.left(), m.top(), m.right(), m.bottom()}) EXPECT_NEAR(side, 12.7, 0.01);
}

TEST(ReportWindow, AppendTextKinds) {
  TReportDlg report;
  report.ClearText();
  // AppendText's second argument picks the style: 1 draws in ReportColor(3), 2 plain black, 3
  // bold; all three runs share one justified block.
  report.AppendText("reference ", 1);
  report.AppendText("body ", 2);
  report.AppendText("keyword", 3);
  const QTextDocument& doc = *report.RtfMemo->document();
  EXPECT_EQ(doc.toPlainText(), "reference body keyword");
  EXPECT_EQ(formatAt(doc, "reference").foreground().color(), ReportColor(3));
  EXPECT_EQ(formatAt(doc, "body").fontWeight(), QFont::Normal);
  EXPECT_EQ(formatAt(doc, "body").foreground().color(), QColor(Qt::black));
  EXPECT_EQ(formatAt(doc, "keyword").fontWeight(), QFont::Bold);
  EXPECT_EQ(doc.firstBlock().blockFormat().alignment(), Qt::AlignJustify);
}

TEST(ReportWindow, ReplaceAllAndPrintToPdf) {
  TReportDlg report;
  report.ClearText();
  report.AddText("love and LOVE and glove", 100);
  // Whole-word search without case sensitivity matches "love" and "LOVE" but not the "love" inside
  // "glove", so two replacements are made.
  EXPECT_EQ(ReplaceAllInReport(*report.RtfMemo->document(), "love", "care",
                               QTextDocument::FindWholeWords),
            2);
  EXPECT_EQ(report.RtfMemo->toPlainText(), "care and care and glove");
  QTemporaryDir dir;
  QPrinter printer;
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(dir.path() + "/report.pdf");
  ASSERT_TRUE(report.Print(&printer));
  QFile pdf(dir.path() + "/report.pdf");
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  // A PDF file begins with "%PDF", which shows Print wrote real output.
  EXPECT_TRUE(pdf.readAll().startsWith("%PDF"));
  // Saved as RTF and opened again.
  report.SaveFile(dir.path() + "/report.rtf");
  // New1 empties the window first, so the text compared after OpenFile can only come from the
  // saved RTF file.
  report.New1->trigger();
  report.OpenFile(dir.path() + "/report.rtf");
  EXPECT_EQ(report.RtfMemo->toPlainText(), "care and care and glove");
}

TEST(ReportWindow, KeepOnlyWithAReportStore) {
  // Keep1 is shown only while DM().ReportStoreOpen is true; the flag is global, so the test sets
  // it back to false at the end.
  DM().ReportStoreOpen = false;
  TReportDlg report;
  report.show();
  EXPECT_FALSE(report.Keep1->isVisible());
  report.hide();
  DM().ReportStoreOpen = true;
  report.show();
  EXPECT_TRUE(report.Keep1->isVisible());
  DM().ReportStoreOpen = false;
}

TEST(ReportOptionsDialog, ConfirmStoresTheNineKeys) {
  QTemporaryDir dir;
  // Settings go to an ini file in a temporary folder, and programFolders() is reset at the end so
  // later tests do not read this file.
  programFolders().UserFolder = dir.path() + u'/';
  programFolders().ProgramIniFile = dir.path() + "/verbolex.ini";
  {
    // The dialog is destroyed at the end of this block; the keys are then read from the file, and
    // a second dialog is built to load them back.
    TReportOptionsDlg dialog;
    EXPECT_TRUE(dialog.IsCaseLabel->isChecked());  // defaults
    EXPECT_FALSE(dialog.isHighlight->isChecked());
    EXPECT_EQ(dialog.LayoutMode->currentIndex(), 0);
    dialog.IsCaseLabel->setChecked(false);
    dialog.isDocumentVariable->setChecked(true);
    dialog.isManyDocs->setChecked(true);
    dialog.isHighlight->setChecked(true);
    dialog.isCategory->setChecked(true);
    dialog.LayoutMode->setCurrentIndex(1);
    // BitBtn1 confirms the dialog and writes the choices to the REPORT section.
    dialog.BitBtn1->click();
  }
  EXPECT_FALSE(ReadIniBool("REPORT", "Case Label", true));
  EXPECT_TRUE(ReadIniBool("REPORT", "Document variable", false));
  EXPECT_TRUE(ReadIniBool("REPORT", "Many documents", false));
  // Read with a default of true, "Matching" comes back false, so a false value was stored for it.
  EXPECT_FALSE(ReadIniBool("REPORT", "Matching", true));
  EXPECT_EQ(ReadIniInteger("REPORT", "Layout", 0), 1);
  TReportOptionsDlg again;
  EXPECT_FALSE(again.IsCaseLabel->isChecked());
  EXPECT_TRUE(again.isHighlight->isChecked());
  EXPECT_EQ(again.LayoutMode->currentIndex(), 1);
  // isCategory was checked but the new dialog starts unchecked, so that choice is not read back
  // from the ini file.
  EXPECT_FALSE(again.isCategory->isChecked());  // not kept
  programFolders() = ProgramFolders{};
}

TEST(EditDescription, OkReturnsTheTextsCancelKeepsThem) {
  QString title = "Word counts", description = "first";
  {
    TEditDescDlg dialog;
    // The single-shot timer fires once EditDescription's modal loop is running, so the edits and
    // the click happen while the dialog is open; EditDescription returns whether it was accepted.
    QTimer::singleShot(0, &dialog, [&] {
      dialog.Title->setText("Counts");
      dialog.Description->setPlainText("line 1\nline 2");
      dialog.BitBtn1->click();
    });
    EXPECT_TRUE(dialog.EditDescription(title, description));
  }
  EXPECT_EQ(title, "Counts");
  // Line breaks in the description come back as CR LF.
  EXPECT_EQ(description, "line 1\r\nline 2");
  TEditDescDlg dialog;
  QTimer::singleShot(0, &dialog, [&] {
    dialog.Title->setText("changed");
    dialog.reject();
  });
  // Rejected: EditDescription returns false and the title keeps "Counts" although the field was
  // changed.
  EXPECT_FALSE(dialog.EditDescription(title, description));
  EXPECT_EQ(title, "Counts");
}

// The real save dialog opens on the remembered entry; the entry chosen there and the name
// typed decide the format.
TEST(SaveDialog, OpensOnTheRememberedEntry) {
  QTemporaryDir dir;
  programFolders().UserFolder = dir.path() + u'/';
  programFolders().ProgramIniFile = dir.path() + "/verbolex.ini";
  // Entry 3 is remembered before the dialog opens, and the dialog must offer the CSV filter for
  // it.
  WriteIniInteger("OPTIONS", "Table format", 3);
  // The real widget interaction replaces the scripted one so that a real QFileDialog opens; the
  // previous one is put back after the save.
  auto previous = installInteraction(std::make_unique<WidgetInteraction>());
  GridTable table;
  table.cells = {{"Word", "Freq"}, {"apple", "3"}};
  table.columnWidths = {60, 60};
  QString offered;
  // The timer runs inside the modal dialog's loop; an ASSERT failure here only leaves the lambda.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    offered = dialog->selectedNameFilter();
    // With TAB chosen and a name without extension, ".tab" is added and 2 becomes the remembered
    // format.
    dialog->selectNameFilter(dialog->nameFilters().at(1));  // TAB
    dialog->selectFile(dir.path() + "/words");
    QMetaObject::invokeMethod(dialog, "accept");
  });
  const QString written = TSaveInfoDlg::SaveTableToDisk("Save the table", table, false);
  installInteraction(std::move(previous));
  EXPECT_TRUE(offered.startsWith("Comma Separated File")) << offered.toStdString();
  EXPECT_EQ(written, dir.path() + "/words.tab");
  QFile f(written);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "Word\tFreq\r\napple\t3\r\n");
  EXPECT_EQ(ReadIniInteger("OPTIONS", "Table format", 0), 2);
  programFolders() = ProgramFolders{};
}

}  // namespace
}  // namespace vx
