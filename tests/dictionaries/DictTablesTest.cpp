/*
 * Checks dictionary import, export and print layout. ReadDictionaryTable turns CSV, tab, XML,
 * Excel and Access files into table rows. BuildImportLines maps the chosen columns to category
 * levels, item and weight and emits tab-indented lines. BuildExportTable and the writers go the
 * other way, from a CategoryTree back to rows and files. The print tests feed entries from a list
 * or a tree through ComputePrintGeometry and PlanPrint on one fixed page of metrics and check
 * where each line lands.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <stdexcept>

#include "../import/FakeAccessDatabase.h"
#include "TestEnv.h"
#include "dictionaries/CategoryTree.h"
#include "dictionaries/DictTables.h"
#include "dictionaries/PrintLayout.h"

using namespace vx;

namespace {

// Built from the same code point as ItemSyntaxNB. Import output uses it to join rule operators to
// their operands.
const QChar DictTablesNB(0x00A0);

// Arguments follow the role order category, subcategories 2 to 4, item, weight. A value of -1
// leaves that role unmapped.
ImportColumns cols(int cat, int sub2, int sub3, int sub4, int item, int weight) {
  ImportColumns c;
  const int v[RoleCount] = {cat, sub2, sub3, sub4, item, weight};
  for (int r = 0; r < RoleCount; ++r) c.column[r] = v[r];
  return c;
}

// Joining with '|' lets a whole import result be compared as one string, and empty lines show up
// as "||".
QString joined(const QStringList& lines) { return lines.join(u'|'); }

// Returns the path, so the reader sees a real file with the given name and extension.
QString writeFile(const QString& name, const QByteArray& bytes) {
  const QString path = test::freshFolder("dicttables") + "/" + name;
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(bytes);
  return path;
}

// Row 0 is the header. With sparse entry (third argument true), an empty category cell repeats the
// category above. Entries are upper-cased, blanks become underscores, and a missing weight is
// written as (1).
TEST(DictImportLines, SparseEntryFillsCategoriesDownTheBlock) {
  const TableRows rows{
      {"CATEGORY", "ITEM"}, {"econ", "inflation"}, {"", "tax rate"}, {"war", "army"}, {"", "navy"}};
  EXPECT_EQ(joined(BuildImportLines(rows, cols(0, -1, -1, -1, 1, -1), true, false, QLocale::c())),
            "ECON|\tINFLATION (1)|\tTAX_RATE (1)|WAR|\tARMY (1)|\tNAVY (1)");
  // Without sparse entry the empty cell starts an empty line and its item goes to the top.
  EXPECT_EQ(joined(BuildImportLines(rows, cols(0, -1, -1, -1, 1, -1), false, false, QLocale::c())),
            "ECON|\tINFLATION (1)||TAX_RATE (1)|WAR|\tARMY (1)||NAVY (1)");
}

TEST(DictImportLines, ScatteredRowsOfOnePathAreWrittenTogether) {
  const TableRows rows{{"CATEGORY", "SUBCATEGORY 2", "ITEM", "WEIGHT"},
                       {"A", "x", "one", "2"},
                       {"B", "", "two", "abc"},
                       {"a", "X", "three", "0.5"}};
  // Category paths match regardless of case, so "a"/"X" joins "A"/"x" and THREE lands beside ONE
  // before B starts. The weight "abc" falls back to 1, and "0.5" is kept as written.
  EXPECT_EQ(joined(BuildImportLines(rows, cols(0, 1, -1, -1, 2, 3), false, false, QLocale::c())),
            "A|\tX|\t\tONE (2)|\t\tTHREE (0.5)|B|\tTWO (1)");
}

TEST(DictImportLines, LevelThreeWithoutLevelTwoAndDeepLevelFour) {
  const TableRows rows{{"C", "S2", "S3", "S4", "I"},
                       {"A", "", "T", "", "w1"},
                       {"A", "B", "C", "D\\E\\F", "w2"},
                       {"A (x)", "", "", "", "w3"}};
  // A level-3 cell without a level-2 cell is written two tabs deep directly under A. The level-4
  // cell D\E\F puts F five tabs deep and W2 six tabs deep. The parentheses in "A (x)" become
  // brackets, so the line is not read as an item with a weight.
  EXPECT_EQ(joined(BuildImportLines(rows, cols(0, 1, 2, 3, 4, -1), false, false, QLocale::c())),
            "A|\t\tT|\tW1 (1)|\tB|\t\tC|\t\t\t\t\tF|\t\t\t\t\t\tW2 (1)|A [X]|\tW3 (1)");
}

TEST(DictImportLines, CaseSensitiveKeepsLetters) {
  const TableRows rows{{"C", "I"}, {"Econ", "Tax rate"}};
  EXPECT_EQ(joined(BuildImportLines(rows, cols(0, -1, -1, -1, 1, -1), false, true, QLocale::c())),
            "Econ|\tTax_rate (1)");
}

TEST(DictImportLines, RulesKeepTheirCaseWithOperatorsNormalised) {
  const TableRows rows{{"C", "I"}, {"a", "@tax near rate"}};
  // An item starting with "@" is a rule and keeps its case. Only its operator is upper-cased and
  // joined to its operands by the NB character.
  EXPECT_EQ(joined(BuildImportLines(rows, cols(0, -1, -1, -1, 1, -1), false, false, QLocale::c())),
            "A|\t@tax" + QString(DictTablesNB) + "NEAR" + DictTablesNB + "rate (1)");
}

TEST(DictImportLines, RuleOperatorTable) {
  const QString nb(DictTablesNB);
  const struct {
    QString in, out;
  } cases[] = {
      {"@a and b", "@a" + nb + "AND" + nb + "b"},
      {"@a" + nb + "and b", "@a" + nb + "AND" + nb + "b"},
      {"@a and" + nb + "b", "@a" + nb + "AND" + nb + "b"},
      {"@a not near b", "@a" + nb + "NOT NEAR" + nb + "b"},
      {"@a NOT" + nb + "before b", "@a" + nb + "NOT BEFORE" + nb + "b"},
      {"@a not after" + nb + "b", "@a" + nb + "NOT AFTER" + nb + "b"},
      {"@a after b", "@a" + nb + "AFTER" + nb + "b"},
      {"@sandy notes", "@sandy notes"},
  };
  for (const auto& c : cases) EXPECT_EQ(NormalizeRuleOperators(c.in), c.out) << c.in.toStdString();
}

TEST(DictImportColumns, ChoicesAndDefaults) {
  const QStringList choices = ImportColumnChoices({"Category", "ITEM", "WEIGHT", "CATEGORY"});
  EXPECT_EQ(choices, QStringList({"<none>", "1- Category", "2- ITEM", "3- WEIGHT", "4- CATEGORY"}));
  EXPECT_EQ(DefaultImportChoice(choices, "CATEGORY"), 4);
  EXPECT_EQ(DefaultImportChoice(choices, "ITEM"), 2);
  EXPECT_EQ(DefaultImportChoice(choices, "SUBCATEGORY 2"), 0);
}

TEST(DictTableReaders, CsvXmlAndRefusals) {
  const TableRows csv =
      ReadDictionaryTable(writeFile("d.csv",
                                    "\xEF\xBB\xBF"
                                    "CATEGORY,ITEM\r\n\"A, B\",\"say \"\"hi\"\"\nthere\"\r\n"));
  ASSERT_EQ(csv.size(), 2u);
  EXPECT_EQ(csv[1], QStringList({"A, B", "say \"hi\"\nthere"}));
  const TableRows tab = ReadDictionaryTable(writeFile("d.tab", "C\tI\nx\t\xE9t\xE9\n"));
  EXPECT_EQ(tab[1], QStringList({"x", QString::fromUtf8("\xC3\xA9t\xC3\xA9")}));

  const TableRows xml =
      ReadDictionaryTable(writeFile("d.xml",
                                    "<Table><Row><CATEGORY>A</CATEGORY><ITEM>x</ITEM></Row>"
                                    "<Row><ITEM>y</ITEM><WEIGHT>2</WEIGHT></Row></Table>"));
  ASSERT_EQ(xml.size(), 3u);
  EXPECT_EQ(xml[0], QStringList({"CATEGORY", "ITEM", "WEIGHT"}));
  EXPECT_EQ(xml[2], QStringList({"", "y", "2"}));

  // An entity declaration, a truncated document, a broken workbook and a database file that cannot
  // be opened must each raise std::runtime_error rather than return rows.
  for (const auto& [name, bytes] : std::vector<std::pair<QString, QByteArray>>{
           {"bomb.xml", "<!DOCTYPE t [<!ENTITY a \"aaaa\">]><Table><Row><I>&a;</I></Row></Table>"},
           {"cut.xml", "<Table><Row><I>x</I></Ro"},
           {"broken.xlsx", "PK\x03\x04 not really"},
           {"db.mdb", "Standard Jet DB"}})
    EXPECT_THROW(ReadDictionaryTable(writeFile(name, bytes)), std::runtime_error)
        << name.toStdString();
}

// An Access table (a stand-in database): only user tables are offered, the chosen one is read
// with its field names first, OLE fields left out; no choice reads nothing.
TEST(DictTableReaders, AccessTableChosenFromUserTables) {
  const QString file = test::freshFolder("dict-mdb") + "/words.mdb";
  test::writeAll(file, "stand-in");
  // The opener returns the same fake database whatever path it is given, with a system table, an
  // OLE field and null cells.
  test::ScopedAccessOpener opener([](const std::string&) {
    auto db = std::make_unique<test::FakeAccessDatabase>();
    test::FakeAccessTable t;
    t.fields = {{"CATEGORY", AccessText, 20}, {"Pic", AccessOle, 0}, {"ITEM", AccessMemo, 0}};
    t.rows = {{std::string("a"), std::string("\x01"), std::string("x y")},
              {std::nullopt, std::nullopt, std::string("z")}};
    db->tables = {{"MSysObjects", {}}, {"Words", t}};
    return db;
  });
  QStringList offered;
  const TableRows rows = ReadDictionaryTable(file, [&](const QStringList& tables) {
    offered = tables;
    return QStringLiteral("Words");
  });
  // MSysObjects is not offered, the OLE column "Pic" is dropped, and null cells come back as empty
  // strings.
  EXPECT_EQ(offered, QStringList{"Words"});
  EXPECT_EQ(rows, (TableRows{{"CATEGORY", "ITEM"}, {"a", "x y"}, {"", "z"}}));
  // A chooser that returns an empty name gets no rows at all.
  EXPECT_TRUE(ReadDictionaryTable(file, [](const QStringList&) { return QString(); }).empty());
}

// The workbook fixtures of the table readers (tests/fixtures/tables/make_tables.py): Name, Age,
// Born, Score, Active, Note; the last row holds only a note.
TEST(DictTableReaders, WorkbooksGiveTheSameDictionary) {
  for (const char* file : {"tables/book.xlsx", "tables/book.xls"}) {
    const TableRows rows = ReadDictionaryTable(test::fixture(file));
    const QChar uml(0x00CB);
    // Column 0 is the category, column 1 the item and column 3 the weight. Both workbook formats
    // must give the same lines, including the item "007" with its leading zeros and the trailing
    // empty line from the note-only row.
    EXPECT_EQ(joined(BuildImportLines(rows, cols(0, -1, -1, -1, 1, 3), false, false, QLocale::c())),
              "ANN|\t34 (1234.5)|BOB|\t7 (0.1)|ZO" + QString(uml) + "|\t007 (-2.25)|")
        << file;
  }
}

// Weights are read and written with the user's number format; "1.5" is no German number.
TEST(DictImportLines, WeightsInTheLocaleFormat) {
  const TableRows rows{{"C", "I", "W"}, {"a", "x", "1,5"}, {"a", "y", "1.5"}};
  // Under a German locale "1,5" reads as a weight and is written back as "1,5". "1.5" fails to
  // parse, so Y falls back to weight 1.
  EXPECT_EQ(joined(BuildImportLines(rows, cols(0, -1, -1, -1, 1, 2), false, false,
                                    QLocale(QLocale::German, QLocale::Germany))),
            "A|\tX (1,5)|\tY (1)");
}

// Parse problems are ignored. The fixtures here are all well-formed.
CategoryTree treeOf(const QStringList& lines) {
  CategoryTree t;
  t.fromTabLines(lines);
  return t;
}

TEST(DictExport, OnlyMainCategoriesAndUnitWeightsGiveTwoColumns) {
  // With only top-level categories and every weight equal to 1, including "1,0", the export has
  // just CATEGORY and ITEM. rows[1] is ECON/TAX.
  const TableRows rows =
      BuildExportTable(treeOf({"ECON", "\tTAX (1)", "\tRATE (1,0)", "WAR", "\tARMY (1)"}));
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], QStringList({"CATEGORY", "ITEM"}));
  EXPECT_EQ(rows[2], QStringList({"ECON", "RATE"}));
  EXPECT_EQ(rows[3], QStringList({"WAR", "ARMY"}));
}

TEST(DictExport, LevelsAndWeightsKeepTheirColumns) {
  const TableRows rows =
      BuildExportTable(treeOf({"A", "\tB", "\t\tC", "\t\t\tD", "\t\t\t\tE", "\t\t\t\t\tDEEP (2)",
                               "\t\tNEAR_B (x)", "\tTOP (1)"}));
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], QStringList({"CATEGORY", "SUBCATEGORY 2", "SUBCATEGORY 3", "SUBCATEGORY 4",
                                  "ITEM", "WEIGHT"}));
  EXPECT_EQ(rows[1], QStringList({"A", "B", "C", "D\\E", "DEEP", "2"}));
  EXPECT_EQ(rows[2], QStringList({"A", "B", "", "", "NEAR_B", "x"}));
  EXPECT_EQ(rows[3], QStringList({"A", "", "", "", "TOP", "1"}));
}

TEST(DictExport, XmlNamesAndTargets) {
  // Symbols become words, a leading digit gets a "D" prefix, runs of blanks collapse into one
  // underscore, and an empty header becomes COL plus the column number.
  EXPECT_EQ(XmlColumnName("#", 1), "no");
  EXPECT_EQ(XmlColumnName("%", 2), "PCT");
  EXPECT_EQ(XmlColumnName("SUBCATEGORY 2", 2), "SUBCATEGORY_2");
  EXPECT_EQ(XmlColumnName("", 3), "COL3");
  EXPECT_EQ(XmlColumnName("2nd", 4), "D2nd");
  EXPECT_EQ(XmlColumnName("a  b", 4), "a_b");

  const struct {
    QString typed;
    DictExportKind chosen;
    DictExportKind kind;
    QString name;
  } cases[] = {
      {"/t/d.xls", DictExportKind::Csv, DictExportKind::Xlsx, "/t/d.xlsx"},
      {"/t/d.csv", DictExportKind::Xml, DictExportKind::Csv, "/t/d.csv"},
      {"/t/d.xlsx", DictExportKind::Tab, DictExportKind::Tab, "/t/d.tab"},
      {"/t/d.TAB", DictExportKind::Xml, DictExportKind::Tab, "/t/d.tab"},
      {"/t/d", DictExportKind::Xml, DictExportKind::Xml, "/t/d.xml"},
      {"/t/d.txt", DictExportKind::Cat, DictExportKind::Cat, "/t/d.txt"},
  };
  for (const auto& c : cases) {
    const DictExportTarget t = ResolveDictExport(c.typed, c.chosen);
    EXPECT_EQ(int(t.kind), int(c.kind)) << c.typed.toStdString();
    EXPECT_EQ(t.fileName, c.name);
  }
}

TEST(DictExport, WrittenTablesReadBack) {
  const TableRows rows{
      {"CATEGORY", "ITEM"}, {"A, B", "say \"x\""}, {QString::fromUtf8("\xC3\xA9"), ""}};
  const QString folder = test::freshFolder("dictexport");
  // The CSV row has a comma and quotes inside cells, and the last row has an empty cell.
  WriteDelimitedTable(rows, folder + "/t.csv", u',');
  EXPECT_EQ(ReadDictionaryTable(folder + "/t.csv"), rows);
  WriteXmlTable(rows, folder + "/t.xml");
  QFile f(folder + "/t.xml");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray xml = f.readAll();
  EXPECT_TRUE(xml.contains("<Table>") && xml.contains("<Row>"));
  // The empty ITEM cell of the last row must be left out of the XML rather than written as an
  // empty element.
  EXPECT_FALSE(xml.contains("<ITEM></ITEM>") || xml.contains("<ITEM/>"));
  const TableRows back = ReadDictionaryTable(folder + "/t.xml");
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[1], rows[1]);
}

// --- Print layout ---------------------------------------------------------------------------

PrintMetrics page() {
  PrintMetrics m;
  m.pageWidth = 3000;
  m.pageHeight = 4200;
  m.dpiX = m.dpiY = 300;
  m.unprintableTop = 50;
  m.lineTextHeight = 40;
  m.indentWidth = 60;
  m.titleTextHeight = 80;
  m.dateTextHeight = 30;
  return m;
}

TEST(PrintLayoutTest, Geometry) {
  PrintOptions o;
  const PrintGeometry g = ComputePrintGeometry(page(), o);
  // M = 3000/30; T = 4200/30; R = max(50, 4200/40); L = 43; N = round(3955/43) - 4.
  EXPECT_EQ(g.margin, 100);
  EXPECT_EQ(g.top, 140);
  EXPECT_EQ(g.bottomReserve, 105);
  EXPECT_EQ(g.lineHeight, 43);
  EXPECT_EQ(g.linesPerColumn, 88);
  EXPECT_EQ(g.picture, 36);
  EXPECT_EQ(g.footerY, 4200 - 75);
  o.title = true;
  o.footer = false;
  // Turning on the title moves the top from 140 to 160, and turning off the footer changes the
  // subtraction from 4 lines to 2.
  EXPECT_EQ(ComputePrintGeometry(page(), o).top, 160);
  EXPECT_EQ(ComputePrintGeometry(page(), o).linesPerColumn, 90);  // round(3935/43) - 2
}

TEST(PrintLayoutTest, ColumnsFillBeforeTheNextPage) {
  PrintMetrics m = page();
  m.pageHeight = 2000;  // N = round((2000-50-66)/43) - 4 = 40
  PrintOptions o;
  o.columns = 3;
  ASSERT_EQ(ComputePrintGeometry(m, o).linesPerColumn, 40);
  QStringList list;
  for (int i = 1; i <= 121; ++i) list << QString::number(i);
  const std::vector<PrintEntry> entries = PrintEntriesOfList(list);
  const PrintPlan plan = PlanPrint(entries, m, o);
  // With 40 lines per column, entry 41 (index 40) starts column 2. Its x is one column width,
  // (3000 - 200) / 3, past the margin of 100.
  EXPECT_EQ(plan.lines[40].column, 2);
  EXPECT_EQ(plan.lines[40].line, 1);
  EXPECT_EQ(plan.lines[40].textX, (3000 - 200) / 3 + 100);
  EXPECT_EQ(plan.lines[119].page, 1);
  EXPECT_EQ(plan.lines[119].column, 3);
  EXPECT_EQ(plan.lines[120].page, 2);
  EXPECT_EQ(plan.lines[120].column, 1);
  EXPECT_EQ(plan.lines[120].line, 1);
  EXPECT_EQ(plan.pages, 2);
}

TEST(PrintLayoutTest, TreeContentWeightsAndPageBreaks) {
  CategoryTree t =
      treeOf({"ECON", "\tINFLATION (2)", "\tSUB", "\t\tDEEP (1)", "WAR", "\tARMY (1)", "LONE"});
  for (CategoryItem* i : t.items()) i->expanded = false;
  t.items()[0]->expanded = true;  // SUB stays collapsed
  t.items()[1]->checked = true;
  auto texts = [](const std::vector<PrintEntry>& es) {
    QStringList out;
    for (const PrintEntry& e : es) out << e.text;
    return out.join(u'|');
  };
  // The boolean drops weights from entry text.
  EXPECT_EQ(texts(PrintEntriesOfTree(t, PrintContent::All, true)),
            "ECON|INFLATION|SUB|DEEP|WAR|ARMY|LONE");
  EXPECT_EQ(texts(PrintEntriesOfTree(t, PrintContent::All, false)),
            "ECON|INFLATION (2)|SUB|DEEP (1)|WAR|ARMY (1)|LONE");
  // AsShown keeps what expansion reveals. ECON is open, so INFLATION and SUB show, but DEEP under
  // the collapsed SUB and ARMY under the collapsed WAR do not. Selected keeps only checked items.
  EXPECT_EQ(texts(PrintEntriesOfTree(t, PrintContent::AsShown, true)),
            "ECON|INFLATION|SUB|WAR|LONE");
  EXPECT_EQ(texts(PrintEntriesOfTree(t, PrintContent::Selected, true)), "INFLATION");

  const std::vector<PrintEntry> all = PrintEntriesOfTree(t, PrintContent::All, true);
  PrintOptions o;
  o.pageBreak = true;
  const PrintPlan plan = PlanPrint(all, page(), o);
  // WAR begins page 2; LONE has no children and stays there.
  EXPECT_EQ(plan.lines[4].page, 2);
  EXPECT_EQ(plan.lines[4].line, 1);
  EXPECT_EQ(plan.lines[6].page, 2);
  EXPECT_EQ(plan.lines[6].line, 3);
  // Bullet half an indent before an entry's text, picture 0.7 indents before a category's.
  const PlacedLine& entry = plan.lines[1];
  EXPECT_EQ(entry.entry->mark, PrintEntry::Bullet);
  EXPECT_EQ(entry.textX, 100 + 60);
  EXPECT_EQ(entry.markX, 100 + 30);
  // The second line's y is top plus 86, which is two line heights of 43.
  EXPECT_EQ(entry.y, 140 + 86);
  // The picture sits 0.7 of the 60-unit indent, 42 units, left of the margin.
  EXPECT_EQ(plan.lines[0].markX, 100 - 42);
  EXPECT_EQ(plan.lines[0].markY, 140 + 39);
}

}  // namespace
