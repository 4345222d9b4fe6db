// SEC filings: headings, form, year, quarter and company of synthetic 10-K and 10-Q texts, page
// footers, paragraphs, and the table in both outputs.
#include <gtest/gtest.h>

#include <QDir>

#include "../data/PackageTestSupport.h"
#include "data/Variables.h"
#include "import/SecFilings.h"
#include "platform/XbaseTable.h"

using namespace vx;

namespace {

// An annual report: a table of contents, Item 1 with a sentence broken by a page break, Item 1A,
// then `footers` pages ending with the footer "Acme annual report" and a page number before
// Item 7.
QStringList annualFiling(int footers) {
  // The table of contents lists Items 1, 1A and 7 before the body, so each heading occurs twice.
  // In the body, Item 7 is in capitals with a dash, and Item 1A has no space after its dot.
  QStringList l{"ACME CORP",
                "FORM 10-K",
                "For the fiscal year ended December 31, 2019",
                "ACME CORP",
                "(Exact name of registrant as specified in its charter)",
                "",
                "TABLE OF CONTENTS",
                "Item 1. Business",
                "Item 1A. Risk Factors",
                "Item 7. Management's Discussion",
                "",
                "PART I",
                "Item 1. Business",
                ""};
  int page = 0;
  // Appends a blank line, the footer, the next page number and another blank line; page counts the
  // footers written so far.
  const auto footer = [&] {
    l << ""
      << "Acme annual report" << QString::number(++page) << "";
  };
  l << "Acme makes widgets."
    << ""
    << "A sentence broken by the";
  footer();
  l << "page break goes on here."
    << "";
  l << "Item 1A.Risk Factors"
    << ""
    << "Rain may stop the trade.";
  footer();
  // Two footers are written before this loop, which adds filler pages until `footers` is reached.
  // So fewer than two still gives two.
  while (page < footers) {
    l << "Filler text on a page.";
    footer();
  }
  l << "ITEM 7 - MANAGEMENT'S DISCUSSION"
    << ""
    << "Sales grew."
    << "";
  return l;
}

QStringList quarterlyFiling() {
  // No quarter is named, so the year can only come from the conformed period line. Part headings
  // come before the items.
  return {"ACME CORP",
          "FORM 10-Q",
          "CONFORMED PERIOD OF REPORT:\t20190331",
          "",
          "PART I - FINANCIAL INFORMATION",
          "Item 1. Financial Statements",
          "",
          "Cash rose.",
          "",
          "Item 2. Discussion of results",
          "",
          "Fine.",
          "",
          "PART II - OTHER INFORMATION",
          ""};
}

SecChoice chosen(std::initializer_list<const char*> names, bool cases = false) {
  SecChoice c;
  // Only the names listed are checked; every other option keeps its default.
  for (const char* n : names) c.checked.insert(QString::fromLatin1(n));
  c.separateCases = cases;
  return c;
}

}  // namespace

TEST(SecSections, TheTableAsListed) {
  const auto& s = SecSections();
  ASSERT_EQ(s.size(), 32u);
  EXPECT_EQ(s[13].longLabel, "9B. Controls & Procedures");  // kept as listed: same as 9A
  EXPECT_EQ(s[31].longLabel, "2.4. Exhibits");              // kept as listed: same number as 29
  EXPECT_EQ(s[1].shortLabel, "Item 1A");
  EXPECT_EQ(s[22].shortLabel, "Item 1.2");
  EXPECT_EQ(s[26].shortLabel, "Item 2.1A");
  // Annual keys keep the item label, and quarterly keys take their part as a prefix (Q1 gives I_,
  // Q2 gives II_). isPart1 gives no key.
  EXPECT_EQ(SecSelectedKeys(chosen({"isItem1A", "isItem10", "Q1Item3", "Q2Item1A", "isPart1"})),
            (QSet<QString>{"ITEM 1A", "ITEM 10", "I_ITEM 3", "II_ITEM 1A"}));
}

TEST(SecHeadings, CandidatesFromHeadingLines) {
  struct Case {
    const char* line;
    const char* candidate;  // "" for none
  };
  // Leading spaces and a missing space after the dot are accepted. "Items 1 and 2", the number 17
  // and "Itemized" give no candidate.
  const Case cases[] = {
      {"Item 1A.Risk Factors", "ITEM 1A"},
      {"ITEM 1A - RISK FACTORS", "ITEM 1A"},
      {"Item 7A. Quantitative and Qualitative Disclosures", "ITEM 7A"},
      {"  PART II - OTHER INFORMATION", "PART II"},
      {"Items 1 and 2. Business and Properties", ""},
      {"Item 17. Nothing", ""},
      {"Itemized list", ""},
  };
  for (const Case& c : cases) {
    const QList<SecMark> found = HeadingCandidates({c.line});
    EXPECT_EQ(found.isEmpty() ? QString() : found[0].text, c.candidate) << c.line;
  }
}

TEST(SecHeadings, TableOfContentsOrBody) {
  // Two occurrences: the second (the body); one occurrence: that one.
  EXPECT_EQ(AnnualHeadings({{"ITEM 7", 9}, {"ITEM 7", 80}, {"ITEM 8", 10}}),
            (QList<SecMark>{{"ITEM 7", 80}, {"ITEM 8", 10}}));
  const QList<SecMark> quarterly{{"PART I", 10},   {"ITEM 1", 11},   {"ITEM 2", 12},
                                 {"PART II", 13},  {"ITEM 1A", 14},  {"ITEM 6", 15},
                                 {"PART I", 30},   {"ITEM 1", 31},   {"ITEM 2", 70},
                                 {"PART II", 100}, {"ITEM 1A", 101}, {"ITEM 6", 120}};
  EXPECT_EQ(QuarterlyHeadings(quarterly),
            (QList<SecMark>{
                {"I_ITEM 1", 31}, {"I_ITEM 2", 70}, {"II_ITEM 1A", 101}, {"II_ITEM 6", 120}}));
}

TEST(SecFacts, FormYearQuarterCompany) {
  // A tie between the form counts goes to 10-Q.
  EXPECT_EQ(FormTypeOf({"FORM 10-K", "FORM 10-Q"}), "10-Q");  // equal counts
  EXPECT_EQ(FormTypeOf({"FORM 10-K", "10-K", "FORM 10-Q"}), "10-K");
  EXPECT_EQ(FiscalYearOf({"x", "For the fiscal year ended December 31, 2019"}), 2019);
  EXPECT_EQ(FiscalYearOf({"FISCAL YEAR ENDED December 31, 2018"}), -1);  // at the line's start
  // The year comes from the first four digits of the conformed period.
  EXPECT_EQ(FiscalYearOf({"CONFORMED PERIOD OF REPORT:\t20190331"}), 2019);
  EXPECT_EQ(QuarterOf({"nothing here"}), 4);
  // Second and third quarter are each named twice and first quarter once; the result is 3.
  EXPECT_EQ(QuarterOf({"second quarter and third quarter", "SECOND QUARTER, THIRD QUARTER",
                       "first quarter"}),
            3);
  // The name is cut where CENTRAL INDEX KEY begins.
  EXPECT_EQ(CompanyOf({"a", "b", "COMPANY CONFORMED NAME: ACME CORP CENTRAL INDEX KEY: 0000123"}),
            "ACME CORP");
  EXPECT_EQ(CompanyOf(annualFiling(2)), "ACME CORP");
  EXPECT_EQ(CompanyOf({"a", "b", "FORM 10-K", "Widget Works Inc.", "x", "FORM 10-K"}),
            "Widget Works Inc.");  // "x" is too short: two lines up
}

TEST(SecPages, FooterRepeatedElevenTimesGoesWithItsPageNumber) {
  const QSet<QString> keys{"ITEM 1", "ITEM 1A"};
  // At eleven repeats, the footer and the page number after it are removed, and the sentence split
  // by the page break is joined again.
  const SecFiling eleven = AnalyzeFiling(annualFiling(11), keys);
  EXPECT_EQ(eleven.form, "10-K");
  EXPECT_EQ(eleven.fiscalYear, 2019);
  EXPECT_EQ(eleven.sections[0],
            "Acme makes widgets.\r\n\r\nA sentence broken by the page break goes on here.\r\n");
  EXPECT_EQ(eleven.sections[1], "Rain may stop the trade.\r\n");

  // Ten repeats are not enough: the footer stays, with its page number joined onto it, and the
  // sentence stays split around it.
  const SecFiling ten = AnalyzeFiling(annualFiling(10), keys);
  EXPECT_EQ(ten.sections[0],
            "Acme makes widgets.\r\n\r\nA sentence broken by the\r\n\r\nAcme annual report "
            "1\r\n\r\npage break goes on here.\r\n");
}

TEST(SecPages, ParagraphsAcrossPageBreaks) {
  const QStringList lines{
      "One ends here.", "XXXXX footer", "Next starts", "XXXXX footer", "and goes on", "", "",
      "Year 2019",      "XXXXX 3",      "Last"};
  // "Next starts" is joined across a footer to "and goes on", while "One ends here." ends its
  // paragraph. The two blank lines shrink to one, and the "XXXXX" lines go.
  EXPECT_EQ(
      RebuildParagraphs(lines, 0, 9),
      (QStringList{"One ends here.", "", "Next starts and goes on", "", "Year 2019", "", "Last"}));
}

class SecImport : public test::PackageFixture {
 protected:
  QString file(const QString& name, const QStringList& lines) {
    const QString path = root + "/" + name;
    // The lines are joined by CRLF and written as UTF-8.
    test::writeAll(path, lines.join("\r\n").toUtf8());
    return path;
  }
  QString column(XbaseTable& t, int row, const char* name) {
    t.goTo(std::uint32_t(row));
    return t.asString(t.fieldIndexOrThrow(QString::fromLatin1(name)));
  }
};

TEST_F(SecImport, SeparateVariables) {
  const QString k = file("acme-2019.txt", annualFiling(11));
  const QString html = root + "/acme-q1.htm";
  test::writeAll(html, ("<html><head><script>document.write('x')</script></head><body>" +
                        quarterlyFiling().join("<br>") + "</body></html>")
                           .toUtf8());
  const QString empty = file("empty.txt", {"nothing to see"});
  // Every file is passed up front; the FILE column is 14 wide, the 9 characters of acme-2019 plus
  // 5.
  SecImporter importer(chosen({"isItem1", "isItem1A", "Q1Item1", "isRemaining"}), {k, html, empty});
  const QString base = root + "/HLDProj";
  ASSERT_TRUE(importer.CreateDataFile(base));
  // ProcessFile returns the number of cases written for the file.
  EXPECT_EQ(importer.ProcessFile(k), 1);
  EXPECT_EQ(importer.ProcessFile(html), 1);
  EXPECT_EQ(importer.ProcessFile(empty), 0);  // no heading: no case
  importer.Finish();

  XbaseTable t;
  t.tableName = base + ".DBF";
  t.open();
  QStringList names;
  for (int i = 0; i < t.fieldCount(); ++i) names << t.field(i).name;
  EXPECT_EQ(names, (QStringList{"R3C_N0", "FILE", "COMPANY", "FISCAL_YRS", "QUARTER", "FORM",
                                "ITEM_1", "ITEM_1A", "I_ITEM_1", "REMAINING"}));
  EXPECT_EQ(t.field(t.fieldIndexOrThrow(u"FILE")).length(), 14);  // "acme-2019" + 5
  EXPECT_EQ(t.physicalRecordCount(), 2);
  EXPECT_EQ(column(t, 1, "FILE"), "acme-2019");
  EXPECT_EQ(column(t, 1, "COMPANY"), "ACME CORP");
  EXPECT_EQ(column(t, 1, "FISCAL_YRS"), "2019");
  // FORM is coded, 0 for 10-K and 1 for 10-Q, and its labels go to the .VLB file.
  EXPECT_EQ(column(t, 1, "FORM"), "0");
  t.goTo(1);
  // An annual filing leaves QUARTER null.
  EXPECT_TRUE(t.isNull(t.fieldIndexOrThrow(u"QUARTER")));
  EXPECT_TRUE(column(t, 1, "ITEM_1").startsWith("Acme makes widgets."));
  const QString rest = column(t, 1, "REMAINING");
  // REMAINING gathers the text outside the chosen sections, the table of contents included.
  EXPECT_TRUE(rest.contains("TABLE OF CONTENTS"));
  EXPECT_TRUE(rest.contains("ITEM 7 - MANAGEMENT'S DISCUSSION"));
  EXPECT_FALSE(rest.contains("Acme makes widgets."));
  // The HTML filing: its script neither ran nor shows.
  EXPECT_EQ(column(t, 2, "FORM"), "1");
  EXPECT_EQ(column(t, 2, "QUARTER"), "4");  // no quarter named
  EXPECT_EQ(column(t, 2, "FISCAL_YRS"), "2019");
  EXPECT_EQ(column(t, 2, "I_ITEM_1"), "Cash rose.\r\n");
  EXPECT_FALSE(column(t, 2, "REMAINING").contains("document.write"));
  t.close();
  const QString labels = QString::fromUtf8(test::readAll(base + ".VLB"));
  EXPECT_TRUE(labels.contains("QUARTER\t5"));
  EXPECT_TRUE(labels.contains("FORM\t2"));
}

TEST_F(SecImport, SeparateCasesWithAnEmptyGroup) {
  const QString q = file("q.txt", quarterlyFiling());
  // With separate cases, each chosen section becomes its own row, with an ITEM code, a line count
  // and the text.
  SecChoice c = chosen({"Q1Item1", "QPart2", "LongLabels"}, true);
  c.longLabels = true;
  SecImporter importer(c, {q});
  const QString base = root + "/HLDProj";
  ASSERT_TRUE(importer.CreateDataFile(base));
  EXPECT_EQ(importer.ProcessFile(q), 2);
  importer.Finish();
  XbaseTable t;
  t.tableName = base + ".DBF";
  t.open();
  EXPECT_EQ(column(t, 1, "ITEM"), "21");
  EXPECT_EQ(column(t, 1, "NB_LINES"), "2");
  EXPECT_EQ(column(t, 1, "TEXT"), "Cash rose.\r\n");
  EXPECT_EQ(column(t, 2, "ITEM"), "37");
  // A section that is not found still gets a row, with NB_LINES -1 and empty text.
  EXPECT_EQ(column(t, 2, "NB_LINES"), "-1");
  EXPECT_EQ(column(t, 2, "TEXT"), "");
  t.close();
  const QString labels = QString::fromUtf8(test::readAll(base + ".VLB"));
  EXPECT_TRUE(labels.contains("ITEM\t40"));
  EXPECT_TRUE(labels.contains("21 = '1.1. Financial Statements'"));
  EXPECT_TRUE(labels.contains("37 = 'Part II OTHER INFORMATION'"));
}

TEST(SecOutputs, VariablesAndCounts) {
  const SecChoice c = chosen({"isPart1", "isItem1", "isItem7", "Q2Item1A", "isRemaining2"});
  // isItem1, chosen together with isPart1, yields no variable of its own.
  EXPECT_EQ(SecSectionVariables(c), (QStringList{"PART_I", "ITEM_7", "II_ITEM_1A", "REMAINING"}));
  EXPECT_EQ(SecOutputCount(c, false), 2);
  EXPECT_EQ(SecOutputCount(c, true), 2);
  // With the all-sections choices, the single items give way to one whole-document variable per
  // form.
  EXPECT_EQ(SecSectionVariables(chosen({"isAllSections", "isItem1", "QAllSections"})),
            (QStringList{"DOC_10K", "DOC_10Q"}));
}
