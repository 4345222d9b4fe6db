// The "Variable order" dialog, driven headlessly.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "data/VarOrderFrm.h"

using namespace vx;

TEST(VarOrderDlg, UpDownAndDropMoveTheSelectedVariable) {
  TVarOrderDlg dlg;
  EXPECT_EQ(dlg.windowTitle(), "Variable order");
  EXPECT_GE(dlg.minimumWidth(), 260);
  EXPECT_GE(dlg.minimumHeight(), 350);
  dlg.setVariables({"A", "B", "C", "D"});

  // Nothing selected: the buttons do nothing.
  dlg.ListOfCharts->setCurrentRow(-1);
  QTest::mouseClick(dlg.UpBtn, Qt::LeftButton);
  EXPECT_EQ(dlg.variables(), (QStringList{"A", "B", "C", "D"}));

  dlg.ListOfCharts->setCurrentRow(0);
  QTest::mouseClick(dlg.UpBtn, Qt::LeftButton);  // the first cannot go up
  EXPECT_EQ(dlg.variables(), (QStringList{"A", "B", "C", "D"}));
  QTest::mouseClick(dlg.DownBtn, Qt::LeftButton);
  EXPECT_EQ(dlg.variables(), (QStringList{"B", "A", "C", "D"}));
  EXPECT_EQ(dlg.ListOfCharts->currentItem()->text(), "A");  // stays selected
  EXPECT_TRUE(dlg.ListOfCharts->currentItem()->isSelected());

  dlg.ListOfCharts->setCurrentRow(3);
  QTest::mouseClick(dlg.DownBtn, Qt::LeftButton);  // the last cannot go down
  EXPECT_EQ(dlg.variables(), (QStringList{"B", "A", "C", "D"}));
  QTest::mouseClick(dlg.UpBtn, Qt::LeftButton);
  EXPECT_EQ(dlg.variables(), (QStringList{"B", "A", "D", "C"}));
  EXPECT_EQ(dlg.ListOfCharts->currentItem()->text(), "D");

  // A drop on an item moves the dragged one there and selects it.
  dlg.moveItem(3, 0);
  EXPECT_EQ(dlg.variables(), (QStringList{"C", "B", "A", "D"}));
  EXPECT_EQ(dlg.ListOfCharts->currentRow(), 0);
  dlg.moveItem(1, 7);  // nowhere
  EXPECT_EQ(dlg.variables(), (QStringList{"C", "B", "A", "D"}));
}

TEST(VarOrderDlg, OkAndCancel) {
  TVarOrderDlg dlg;
  dlg.setVariables({"X"});
  QTimer::singleShot(0, [&] { QTest::mouseClick(dlg.OKBtn, Qt::LeftButton); });
  EXPECT_EQ(dlg.exec(), QDialog::Accepted);
  QTimer::singleShot(0, [&] { QTest::mouseClick(dlg.CancelBtn, Qt::LeftButton); });
  EXPECT_EQ(dlg.exec(), QDialog::Rejected);
}
