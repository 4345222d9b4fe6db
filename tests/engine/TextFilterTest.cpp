// The paragraph text filter: word patterns, Select and Remove, context paragraphs, the summary
// label and the stored settings.
#include <gtest/gtest.h>

#include <QFile>

#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "engine/TextFilter.h"
#include "services/ProgramState.h"
#include "services/Settings.h"

using namespace vx;

namespace {

// One row of the filter table: the settings, the paragraphs fed in and, per paragraph, the
// expected outcome.
struct FilterCase {
  const char* name;
  const char* words;  // memo text, lines separated by "\n"
  bool select;
  int before;
  int after;
  std::vector<const char*> paragraphs;
  // kept needs one character per paragraph, since expected() reads it by paragraph index.
  const char* kept;  // per paragraph: 'K' kept as it was, '.' blanked
};

// The paragraphs joined by CR LF, filtered with the case's settings.
QString runFilter(const FilterCase& c, QString* input = nullptr) {
  TextFilterSettings s;
  s.Text = QString::fromUtf8(c.words);
  s.Included = c.select;
  s.Before = c.before;
  s.After = c.after;
  // CleanFilterList sets the program-wide words, mode and context counts that ApplyTextFilter then
  // uses, so it has to run first.
  CleanFilterList(s);
  QStringList lines;
  for (const char* p : c.paragraphs) lines << QString::fromUtf8(p);
  QString text = lines.join(QStringLiteral("\r\n"));
  // The input is captured before filtering because ApplyTextFilter changes the text in place.
  if (input) *input = text;
  ApplyTextFilter(text);
  return text;
}

QString expected(const FilterCase& c) {
  QStringList lines;
  for (size_t i = 0; i < c.paragraphs.size(); ++i) {
    const QString p = QString::fromUtf8(c.paragraphs[i]);
    // A blanked paragraph becomes as many spaces as it had characters, so its length and every
    // position after it stay as they were.
    lines << (c.kept[i] == 'K' ? p : QString(p.size(), QLatin1Char(' ')));
  }
  return lines.join(QStringLiteral("\r\n"));
}

}  // namespace

TEST(TextFilter, ParagraphsKeptAndBlanked) {
  // Without stars a word matches only whole and in any case: "tax" keeps "The TAX is high." and "A
  // tax-free zone." but blanks "Taxes rise again." and "syntax". Before and After count only
  // non-empty paragraphs, and the empty or blank ones they pass over are kept too: Before 1 on
  // "tax three" reaches back over "" and "  " to "two".
  const FilterCase cases[] = {
      {"whole word, any case",
       "tax",
       true,
       0,
       0,
       {"Taxes rise again.", "The TAX is high.", "A tax-free zone.", "syntax"},
       ".KK."},
      {"trailing star: beginning of a word",
       "tax*",
       true,
       0,
       0,
       {"Taxes rise again.", "The TAX is high.", "syntax"},
       "KK."},
      {"leading star: end of a word", "*tax", true, 0, 0, {"Surtax.", "Taxes.", "tax"}, "K.K"},
      {"both stars: anywhere", "*ax*", true, 0, 0, {"relaxing", "SYNTAX", "tux"}, "KK."},
      {"typed phrase matches hyphenated words",
       "income_tax",
       true,
       0,
       0,
       {"Income-tax forms", "income tax", "income taxes", "income, tax"},
       "KK.."},
      {"a hyphen in the word matches either spelling",
       "e-mail",
       true,
       0,
       0,
       {"Send an e-mail.", "Send an E mail.", "email"},
       "KK."},
      {"first item that hits wins, others tried in order",
       "zzz\nvat",
       true,
       0,
       0,
       {"VAT rules", "none"},
       "K."},
      {"letters of other scripts",
       "\xC3\xA9t\xC3\xA9",
       true,
       0,
       0,
       {"L'\xC3\x89T\xC3\x89 est chaud", "hiver"},
       "K."},
      {"letters outside the basic plane",
       "\xF0\x9D\x90\x80"
       "bc",
       true,
       0,
       0,
       {"x \xF0\x9D\x90\x80"
        "BC y",
        "x \xF0\x9D\x90\x80"
        "bcd"},
       "K."},
      {"a word without letters never matches",
       "2020\n*\n_",
       true,
       0,
       0,
       {"In 2020 * _", "x"},
       ".."},
      {"remove mode blanks the matches", "tax", false, 0, 0, {"tax here", "none here"}, ".K"},
      {"before skips empty lines",
       "tax",
       true,
       1,
       0,
       {"one", "two", "", "  ", "tax three", "four"},
       ".KKKK."},
      {"after keeps the next two non-empty",
       "tax",
       true,
       0,
       2,
       {"zero", "tax", "", "one", "two", "three"},
       ".KKKK."},
      {"without after nothing follows", "tax", true, 0, 0, {"tax", "one"}, "K."},
      {"context in remove mode is removed too",
       "tax",
       false,
       1,
       1,
       {"a", "b", "tax", "c", "d"},
       "K...K"},
      {"overlapping contexts", "tax", true, 1, 1, {"a", "tax", "b", "tax", "c", "d"}, "KKKKK."},
      // Former fault: the first paragraph extended no context after it, the last none before.
      {"a match in the first paragraph keeps what follows",
       "tax",
       true,
       0,
       1,
       {"tax", "one", "two"},
       "KK."},
      {"a match in the last paragraph keeps what precedes",
       "tax",
       true,
       1,
       0,
       {"one", "two", "tax"},
       ".KK"},
      {"empty list: select blanks everything", "", true, 2, 2, {"tax", "one"}, ".."},
      {"empty list: remove changes nothing", "", false, 2, 2, {"tax", "one"}, "KK"},
  };
  for (const FilterCase& c : cases) {
    // SCOPED_TRACE adds the case name to every failure reported inside the loop.
    SCOPED_TRACE(c.name);
    QString input;
    const QString out = runFilter(c, &input);
    // Filtering only overwrites characters; it never inserts or removes them.
    EXPECT_EQ(out.size(), input.size());
    EXPECT_EQ(out, expected(c));
  }
}

TEST(TextFilter, LineBreaksAndPositionsStay) {
  TextFilterSettings s;
  s.Text = QStringLiteral("keep");
  CleanFilterList(s);
  // Former fault: lone LF and CR came back as CR LF and a CR LF was added at the end, which
  // moved every later character.
  QString text = QStringLiteral("keep a\ndrop b\rkeep c\r\ndrop d");
  ApplyTextFilter(text);
  // Each line break keeps its own kind: the lone CR after the blanked "drop b" stays a CR, and its
  // six characters become six spaces.
  EXPECT_EQ(text, QStringLiteral("keep a\n      \rkeep c\r\n      "));

  QString trailing = QStringLiteral("drop\r\nkeep\r\n");
  ApplyTextFilter(trailing);
  // The final CR LF is kept and nothing is appended after it.
  EXPECT_EQ(trailing, QStringLiteral("    \r\nkeep\r\n"));

  QString empty;
  ApplyTextFilter(empty);
  EXPECT_TRUE(empty.isEmpty());
}

// A pattern is the upper-cased word with a blank on each side that has no star, the blanks marking
// word edges; a hyphen turns into a blank, and a word with no letters gives an empty pattern,
// which the filter table shows never matches.
TEST(TextFilter, PatternsOfFilterWords) {
  const struct {
    const char* word;
    const char* pattern;
  } rows[] = {
      {"TAX", " TAX "},
      {"TAX*", " TAX"},
      {"*TAX", "TAX "},
      {"*TAX*", "TAX"},
      {"INCOME TAX", " INCOME TAX "},
      {"E-MAIL", " E MAIL "},
      {"*", ""},
      {"**", ""},
      {"1999", ""},
  };
  for (const auto& row : rows)
    EXPECT_EQ(MakeFilterPattern(QString::fromLatin1(row.word)), QString::fromLatin1(row.pattern))
        << row.word;
}

TEST(TextFilter, WordsAreTidiedUpperCasedAndBlanksRestored) {
  TextFilterSettings s;
  s.Text = QStringLiteral("  tax  \r\n\r\n   \nincome_tax\n vat_\n");
  s.Included = false;
  s.Before = 3;
  s.After = 150;  // outside the spin edit's range
  CleanFilterList(s);
  // " vat_" is trimmed first and only then has its underscore turned back into a blank, which is
  // why "VAT " ends in a blank; the empty and blank lines are dropped.
  EXPECT_EQ(textFilter().TextFilterWords, (QStringList{"TAX", "INCOME TAX", "VAT "}));
  EXPECT_FALSE(textFilter().TextFilterSelect);
  EXPECT_EQ(textFilter().TextFilterBefore, 3);
  // After is clamped to 99, the top of the dialog's spin edits.
  EXPECT_EQ(textFilter().TextFilterAfter, 99);
}

TEST(TextFilter, SummaryLabel) {
  const struct {
    const char* text;
    bool select;
    const char* label;
  } rows[] = {
      {"tax\nincome\nvat", true, "Select paragraphs using 3 item(s) (tax, income, vat)"},
      {"tax", false, "Remove paragraphs using 1 item(s) (tax)"},
      {"  \n\n", true, "Click here to set text filter"},
      // Longer than 40 characters joined: the first 35, trailing blanks dropped, then "...".
      {"taxation\nincome_statement\nvalue_added\ncustoms", true,
       "Select paragraphs using 4 item(s) (taxation, income_statement, value_a...)"},
      {"abcdefghijklmnopqrstuvwxyz0123456\nxyz\nyy", true,
       "Select paragraphs using 3 item(s) (abcdefghijklmnopqrstuvwxyz0123456,...)"},
      {"abcdefghijklmnopqrstuvwxyz0123456\nx\nyy", true,  // exactly 40: whole
       "Select paragraphs using 3 item(s) (abcdefghijklmnopqrstuvwxyz0123456, x, yy)"},
  };
  // In the fourth row the joined items run to 49 characters, so the first 35 end in "value_a"; in
  // the fifth, 33 + 2 + 3 + 2 + 2 = 42 characters, and the first 35 end in ", " whose blank is
  // dropped before "..."; the sixth joins to exactly 40 and is shown whole.
  for (const auto& row : rows) {
    TextFilterSettings s;
    s.Text = QString::fromLatin1(row.text);
    s.Included = row.select;
    EXPECT_EQ(TextFilterLabel(s), QString::fromLatin1(row.label)) << row.text;
  }
}

// The options file has an [OPTIONS] section but no [TEXT FILTER] one, so reads start from the
// defaults.
class TextFilterSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    options = test::freshFolder("filter") + "/HLDProj.vpj";
    test::writeAll(options, "[OPTIONS]\r\nFile desc=\r\n");
    OptionsFileName() = options;
    ProjectDataChanged() = false;
  }
  void TearDown() override { OptionsFileName().clear(); }
  QString options;
};

TEST_F(TextFilterSettingsTest, StoredInTheProjectOptionsFile) {
  EXPECT_EQ(ReadTextFilterSettings().Included, true);  // defaults
  EXPECT_EQ(ReadTextFilterSettings().Text, QString());

  TextFilterSettings s;
  s.Text = QStringLiteral(" tax \nincome_tax\n\n");
  s.Included = false;
  s.Before = 2;
  s.After = 1;
  // With true, SettingsToLabel sets the label and the words in force and also writes the settings
  // to the options file, as the reads below show.
  SettingsToLabel(s, true);
  EXPECT_EQ(textSettings().TextFilterLbl,
            QStringLiteral("Remove paragraphs using 2 item(s) (tax, income_tax)"));
  EXPECT_EQ(textFilter().TextFilterWords, (QStringList{"TAX", "INCOME TAX"}));

  const QString stored = QString::fromUtf8(test::readAll(options));
  EXPECT_TRUE(stored.contains(QStringLiteral("[TEXT FILTER]"))) << stored.toStdString();
  // The tidied lines are stored on one line, joined by the separator character, with the blank
  // line and the outer blanks gone.
  EXPECT_TRUE(stored.contains(QStringLiteral("Text=tax\u2020income_tax\r\n")))
      << stored.toStdString();
  EXPECT_TRUE(stored.contains(QStringLiteral("Before=2"))) << stored.toStdString();

  const TextFilterSettings back = ReadTextFilterSettings();
  EXPECT_FALSE(back.Included);
  // Reading back turns the separator into CR LF.
  EXPECT_EQ(back.Text, QStringLiteral("tax\r\nincome_tax"));
  EXPECT_EQ(back.Before, 2);
  EXPECT_EQ(back.After, 1);
}

TEST_F(TextFilterSettingsTest, AnEmptiedListIsStoredAndRefreshWritesNothing) {
  TextFilterSettings s;
  s.Text = QStringLiteral("tax");
  SettingsToLabel(s, true);

  // Former fault: emptying the list kept the old words in the options file, so they came
  // back at the next activation of the dialog and at the next opening of the project.
  s.Text = QStringLiteral("\n  \n");
  SettingsToLabel(s, true);
  EXPECT_EQ(textSettings().TextFilterLbl, QStringLiteral("Click here to set text filter"));
  // An emptied list is written as an empty Text rather than skipped, so the earlier "tax" does not
  // survive in the file.
  EXPECT_TRUE(ReadTextFilterSettings().Text.isEmpty());
  EXPECT_TRUE(textFilter().TextFilterWords.isEmpty());

  s.Text = QStringLiteral("vat\ntax");
  s.Included = false;
  SettingsToLabel(s, true);
  // Wiping the state in force and the label first shows that RefreshTextFilter rebuilds both from
  // the stored settings.
  textFilter() = TextFilterState{};
  textSettings().TextFilterLbl = QStringLiteral("Empty");
  const QByteArray before = test::readAll(options);
  RefreshTextFilter();
  // RefreshTextFilter only reads the options file; its bytes stay the same.
  EXPECT_EQ(test::readAll(options), before);
  EXPECT_EQ(textFilter().TextFilterWords, (QStringList{"VAT", "TAX"}));
  EXPECT_FALSE(textFilter().TextFilterSelect);
  EXPECT_EQ(textSettings().TextFilterLbl,
            QStringLiteral("Remove paragraphs using 2 item(s) (vat, tax)"));
}
