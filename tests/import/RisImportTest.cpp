// RIS references as cases: the scan's categories, widths and kinds, and the values of the table.
#include <gtest/gtest.h>

#include "../data/PackageTestSupport.h"
#include "data/DataModule.h"
#include "import/RisImport.h"
#include "platform/Dbf.h"
#include "platform/XbaseTable.h"

using namespace vx;

namespace {

// The abstract continues on a line without a tag. The second reference has a non-numeric VL and no
// EP, PY carries a trailing /// or a leap day, and XX is an unknown tag.
const char kFile[] =
    "TY  - JOUR\r\n"
    "AU  - Lee, Ann\r\n"
    "AU  - Roe, Bob\r\n"
    "TI  - Widgets\r\n"
    "AB  - First line\r\n"
    "second line\r\n"
    "PY  - 2019///\r\n"
    "Y1  - 2018/05/03\r\n"
    "VL  - 12\r\n"
    "SP  - 101\r\n"
    "EP  - 115\r\n"
    "XX  - unknown tag\r\n"
    "ER  - \r\n"
    "TY  - BOOK\r\n"
    "AU  - Caf\xc3\xa9, Zo\xc3\xab\r\n"
    "VL  - 12A\r\n"
    "SP  - 101\r\n"
    "PY  - 2020/02/29\r\n";  // the last reference has no end line

class RisImport : public test::PackageFixture {
 protected:
  // Moves to a 1-based record and reads the named field as text; the field must exist, or the
  // lookup throws.
  QString column(XbaseTable& t, int row, const char* name) {
    t.goTo(std::uint32_t(row));
    return t.asString(t.fieldIndexOrThrow(QString::fromLatin1(name)));
  }
};

}  // namespace

TEST_F(RisImport, ScanFindsKindsWidthsAndEveryReference) {
  test::writeAll(root + "/refs.ris", kFile);
  const RisScan scan = ScanRisFile(root + "/refs.ris");
  EXPECT_EQ(scan.references, 2);
  // Absent kinds (journal, keywords ...) and unknown tags are not offered.
  EXPECT_EQ(scan.found, (std::vector<int>{1, 2, 4, 6, 7, 8, 9, 15}));
  EXPECT_EQ(scan.width[1], 18);   // "Lee, Ann; Roe, Bob"
  EXPECT_FALSE(scan.integer[4]);  // "12A"
  EXPECT_TRUE(scan.integer[6]);
  EXPECT_EQ(scan.width[9], 250);  // the abstract starts at 250
}

TEST_F(RisImport, ValuesOfTheTable) {
  test::writeAll(root + "/refs.ris", kFile);
  const RisScan scan = ScanRisFile(root + "/refs.ris");
  struct Case {
    bool date, merge;
    const char* year1;
    const char* year2;
  };
  for (const Case& c :
       {Case{false, false, "2019", "2020"}, Case{true, true, "01/01/2019", "02/29/2020"}}) {
    RisOptions o;
    o.selected = {1, 2, 4, 6, 7, 8, 9};
    o.pubyearDate = c.date;
    o.mergePages = c.merge;
    const QString base = root + "/HLDProj";
    // Each round writes HLDProj.DBF again from the same scan.
    ImportRisFile(root + "/refs.ris", scan, o, base);
    XbaseTable t;
    t.tableName = base + ".DBF";
    t.dateFormat = "MM/dd/yyyy";
    t.open();
    ASSERT_EQ(t.physicalRecordCount(), 2);
    EXPECT_EQ(column(t, 1, "AUTHOR"), "Lee, Ann; Roe, Bob");
    EXPECT_EQ(column(t, 2, "AUTHOR"), QStringLiteral("Caf\u00e9, Zo\u00eb"));
    EXPECT_EQ(column(t, 1, "PUBYEAR"), c.year1);  // Y1 after PY leaves PY's year
    EXPECT_EQ(column(t, 2, "PUBYEAR"), c.year2);
    EXPECT_NE(t.field(t.fieldIndexOrThrow(u"VOLUME")).typeCode(), ftInteger);
    EXPECT_EQ(column(t, 2, "VOLUME"), "12A");
    t.goTo(1);
    EXPECT_EQ(t.asBytes(t.fieldIndexOrThrow(u"ABSTRACT")), "First line\r\nsecond line");
    if (c.merge) {
      EXPECT_EQ(column(t, 1, "PAGES"), "101-115");
      // With no EP, the merged range is left open after the dash.
      EXPECT_EQ(column(t, 2, "PAGES"), "101-");
      // Merging replaces the separate page fields, so STARTPAGE is absent.
      EXPECT_EQ(t.fieldIndex(u"STARTPAGE"), -1);
    } else {
      EXPECT_EQ(column(t, 1, "STARTPAGE"), "101");
      EXPECT_EQ(column(t, 1, "ENDPAGE"), "115");
    }
    t.close();
  }
}
