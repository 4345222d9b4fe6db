// Duplicate cases: keys, groups, the indicator and group number, the filters, the review's
// "Keep" and the exact comparison before a deletion. Checksums from python3:
// (~zlib.crc32(bytes(ord(c) & 0xFF for c in text if ord(c) > 32))) & 0xFFFFFFFF.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>

#include "PackageTestSupport.h"
#include "data/CaseFilter.h"
#include "data/DataDlgFrm.h"
#include "data/DuplicateListFrm.h"
#include "data/Duplicates.h"
#include "data/FindDuplicatesFrm.h"
#include "data/Variables.h"
#include "platform/Dbf.h"

namespace vx {
namespace {

TEST(DocumentChecksum, AgainstZlib) {
  EXPECT_EQ(DocumentChecksum("Hello world\tagain"), 2899774257u);
  EXPECT_EQ(DocumentChecksum("First\r\n text  body"), 2923169735u);
  EXPECT_EQ(DocumentChecksum("   "), ~0u);  // nothing counted: the NOT of CRC-32 of nothing
}

class DuplicateProject : public test::PackageFixture {
 protected:
  void SetUp() override {
    test::PackageFixture::SetUp();
    NewProjectDefinition definition;
    definition.fields = {{"NAME", "NVARCHAR", 20, 0, ""},
                         {"AGE", "INTEGER", 4, 0, ""},
                         {"TEXT", "BINARY", 10, 0, ""}};
    definition.fillCases = [](XbaseTable& t) {
      const struct {
        const char* name;
        int age;
        const char* text;
      } rows[] = {{"Ann", 30, "same words here"},  // 1: group of three
                  {"Bob", 40, "other"},            // 2: unique
                  {"Ann", 30, "same words  here\r\n"},
                  {"ann", 30, "same words here"},  // 4: letter case differs
                  {"Ann", 30, "same words\there"},
                  {"Cy", 50, "x"},  // 6 and 7: a pair
                  {"Cy", 50, "x"}};
      for (const auto& r : rows) {
        t.append();
        t.setString(t.fieldIndexOrThrow(u"NAME"), QString::fromLatin1(r.name));
        t.setInteger(t.fieldIndexOrThrow(u"AGE"), r.age);
        t.setBytes(t.fieldIndexOrThrow(u"TEXT"), EncodeForRichEdit(QString::fromLatin1(r.text)));
        t.post();
      }
    };
    CreateProjectPackage(root + "/dups.tprj", definition);
    ASSERT_TRUE(OpenTheFile(root + "/dups.tprj", false));
  }
  void TearDown() override {
    bool off = false;
    DM().SetFiltered(off);
    caseFilter() = CaseFilterState();
    test::PackageFixture::TearDown();
  }
  static QStringList column(const QString& name) {
    QStringList out;
    for (int r = 1; r <= DM().Table1.physicalRecordCount(); ++r) {
      DM().GoToRecord(r);
      out << DM().GetFieldAsString(name).trimmed();
    }
    return out;
  }
};

TEST_F(DuplicateProject, GroupsIndicatorAndFilters) {
  const DuplicateSearch search = FindDuplicateCases({"NAME", "AGE", "TEXT"});
  EXPECT_EQ(search.duplicates, (std::vector<int>{3, 5, 7}));
  EXPECT_EQ(search.primaries, (std::vector<int>{1, 6}));
  EXPECT_EQ(DuplicateQuestion(3), "3 duplicate cases have been found! Do you want to delete them?");
  EXPECT_EQ(DuplicateQuestion(1), "One duplicate case has been found! Do you want to delete it?");
  ASSERT_TRUE(WriteDuplicateIndicator(search, "DUPLICATE", "SEQUENCE"));
  EXPECT_EQ(column("DUPLICATE"), QStringList({"2", "1", "3", "1", "3", "2", "3"}));
  // A group's number is where its key starts among all keys sorted: Ann (three cases) at 0,
  // Bob at 3, Cy (two) at 4, ann at 6.
  EXPECT_EQ(column("SEQUENCE"), QStringList({"0", "3", "0", "6", "0", "4", "4"}));
  EXPECT_EQ(GetValueLabelByName("DUPLICATE", "3", false), "Duplicate");
  // Writing again asks before the two fields are overwritten.
  ui->answers = {mrNo};
  EXPECT_FALSE(WriteDuplicateIndicator(search, "DUPLICATE", "SEQUENCE"));
  EXPECT_EQ(ui->texts("question").last(), "Do you want to overwrite DUPLICATE & SEQUENCE");

  const struct {
    DuplicateFilter kind;
    const char* expression;
    QList<int> records;
  } filters[] = {{DuplicateFilter::PrimaryAndDuplicates, "(DUPLICATE>1)", {1, 3, 5, 6, 7}},
                 {DuplicateFilter::DuplicatesOnly, "(DUPLICATE>2)", {3, 5, 7}},
                 {DuplicateFilter::UniqueAndPrimary, "(DUPLICATE<3)", {1, 2, 4, 6}}};
  for (const auto& f : filters) {
    const QString expression = DuplicateFilterExpression(f.kind, "DUPLICATE");
    EXPECT_EQ(expression, f.expression);
    DM().SetFilterText(expression);
    bool on = true;
    DM().SetFiltered(on);
    QList<int> records;
    for (DM().FirstRecord(); !DM().IsEof(); DM().NextRecord()) records << DM().GetRecordNum();
    EXPECT_EQ(records, f.records) << f.expression;
  }
}

TEST_F(DuplicateProject, KeepAndExactComparisonBeforeDeleting) {
  DuplicateSearch search = FindDuplicateCases({"NAME", "AGE", "TEXT"});
  // The review lists each group, primary first; "Keep" takes the whole group out. It is
  // saved and printed under its title.
  QStringList output;
  const DataGridOutput wired = dataGridOutput();
  dataGridOutput().saveGrid = [&](const QString& title, QTableView* grid) {
    output << "save " + title + " " + QString::number(grid->model()->rowCount());
    return true;
  };
  dataGridOutput().printGrid = [&](const QString& title, QTableView*) {
    output << "print " + title;
    return true;
  };
  TDuplicateListDlg review;
  review.Fill(search);
  review.SaveBtn->click();
  review.PrintBtn->click();
  dataGridOutput() = wired;
  EXPECT_EQ(output, QStringList({"save Duplicate cases 5", "print Duplicate cases"}));
  ASSERT_EQ(review.DupGrid->rowCount(), 5);
  EXPECT_EQ(review.DupGrid->item(0, 0)->text(), "1");
  EXPECT_EQ(review.DupGrid->item(0, 1)->text(), "Ann");
  review.DupGrid->setCurrentCell(4, 0);  // the pair 6 and 7
  review.BitBtn3Click();
  EXPECT_EQ(review.DupGrid->rowCount(), 3);
  EXPECT_EQ(search.duplicates, (std::vector<int>{3, 5}));
  // Case 5 changes after the search: it is kept. Case 3 differs from case 1 in its blanks
  // and line breaks only: the full texts differ, so it is kept as well.
  DM().GoToRecord(5);
  DM().EditRecord();
  DM().SetFieldAsString("NAME", "Anne");
  DM().PostRecord();
  EXPECT_EQ(DeleteDuplicateCases(search), 0);
  EXPECT_EQ(ui->texts("message").last(), "Not identical!");
  EXPECT_EQ(DM().GetRecordCount(), 7);
  // Exact duplicates go, and the table is packed.
  DuplicateSearch pair = FindDuplicateCases({"NAME", "AGE"});
  EXPECT_EQ(pair.duplicates, (std::vector<int>{3, 7}));
  EXPECT_EQ(DeleteDuplicateCases(pair), 2);
  EXPECT_EQ(DM().Table1.physicalRecordCount(), 5);
  EXPECT_EQ(column("NAME"), QStringList({"Ann", "Bob", "ann", "Anne", "Cy"}));
}

TEST_F(DuplicateProject, DialogFromTheProjectWindow) {
  TDataDlg window;
  window.BindDataGrid();
  ASSERT_TRUE(window.FindDuplicates->isVisibleTo(&window));
  QTimer::singleShot(0, [] {
    auto* d = qobject_cast<TFindDuplicatesDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->OkBtn->isEnabled());  // nothing ticked
    d->VarList->item(0)->setCheckState(Qt::Checked);
    d->VarList->item(1)->setCheckState(Qt::Checked);
    EXPECT_TRUE(d->OkBtn->isEnabled());
    d->VarName->clear();
    EXPECT_FALSE(d->OkBtn->isEnabled());
    d->VarName->setText("DUP");
    d->isIndex->setChecked(true);
    d->RecVarName->clear();
    EXPECT_FALSE(d->OkBtn->isEnabled());
    d->RecVarName->setText("GRP");
    EXPECT_FALSE(d->ReviewCbk->isEnabled());
    d->ApplyFilterCbk->setChecked(true);
    d->DCases->setChecked(true);
    d->OkBtn->click();
  });
  window.FindDuplicates->click();
  EXPECT_EQ(column("DUP"), QStringList({"2", "1", "3", "1", "3", "2", "3"}));
  EXPECT_TRUE(DM().IsFiltered());
  EXPECT_EQ(DM().Table1.filter(), "(DUP>2)");
  EXPECT_EQ(window.gridModel()->rowCount(), 3);
}

}  // namespace
}  // namespace vx
