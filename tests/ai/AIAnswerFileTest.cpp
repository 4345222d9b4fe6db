// Answers of a batch over the documents read back per case: case lines, widths,
// numbers, categories, and answers only for the cases that were sent.
#include <gtest/gtest.h>

#include "TestEnv.h"
#include "ai/AIAnswerFile.h"
#include "services/MissingValues.h"

using namespace vx;

namespace {

// A case line is a non-negative number in angle brackets, blanks allowed inside; on success the
// line becomes the trimmed rest, otherwise it stays as it was.
TEST(AIAnswerFile, CaseLines) {
  struct Row {
    QString line;
    bool caseLine;
    int number;
    QString rest;
  } rows[] = {
      {"<12> Positive", true, 12, "Positive"}, {"<12>", true, 12, ""},
      {"< 7 >  spaced  ", true, 7, "spaced"},  {"<x> text", false, 0, "<x> text"},
      {"<-1> text", false, 0, "<-1> text"},    {"12> text", false, 0, "12> text"},
      {"<12 text", false, 0, "<12 text"},
  };
  for (const Row& r : rows) {
    QString line = r.line;
    int n = 0;
    EXPECT_EQ(ParseCaseLine(line, n), r.caseLine) << r.line.toStdString();
    EXPECT_EQ(line, r.rest) << r.line.toStdString();
    if (r.caseLine) EXPECT_EQ(n, r.number);
  }
}

TEST(AIAnswerFile, WidthsAndVariableKinds) {
  // 998 characters after "<1>" give a width of 1000 and 997 give 999; markers whose answers sit on
  // the following lines give 3.
  EXPECT_EQ(LongestAnswerWidth({"<1>" + QString(998, 'a'), "<2> b"}), 1000);
  EXPECT_EQ(LongestAnswerWidth({"<1>" + QString(997, 'a')}), 999);
  EXPECT_EQ(LongestAnswerWidth({"<1>", "Positive", "<2>", "Negative"}), 3);
  struct Row {
    QString type;
    int width;
    QString spec;
  } rows[] = {
      {"Short string", 999, "NVARCHAR,999"},
      {"Short string", 1000, "BINARY,10"},
      {"Integer number", 3, "Integer,4,NULL"},
      {"Nominal/Ordinal", 3, "Integer,4,NULL"},
      {"Floating point number", 3, "Double,10,2,NULL"},
      {"Document", 3, "BINARY,10"},
  };
  // A width of 1000 turns a short string into a document field; integers and categories share one
  // spec, and documents ignore the width.
  for (const Row& r : rows)
    EXPECT_EQ(AnswerVariableSpec(r.type, r.width, "NVARCHAR"), r.spec) << r.type.toStdString();
}

// The first number counts, thousands commas dropped; "Yes, 5", text without digits and a value
// beyond int give the integer missing code.
TEST(AIAnswerFile, NumbersInAnswers) {
  struct Whole {
    QString answer;
    int value;
  } wholes[] = {{"about 1,250 words", 1250},
                {"-3 points", -3},
                {"7/10", 7},
                {"Yes, 5", IntegerMissingCode},
                {"none", IntegerMissingCode},
                {"99999999999", IntegerMissingCode}};
  for (const Whole& w : wholes)
    EXPECT_EQ(ParseWholeNumber(w.answer), w.value) << w.answer.toStdString();
  // Decimals take only the point: "1,250.5" stops at the comma giving 1, and ".5" reads as 5.
  struct Decimal {
    QString answer;
    double value;
  } decimals[] = {{"score 7.5 of 10", 7.5},
                  {"1,250.5", 1},
                  {".5", 5},
                  {"-2.25 degrees", -2.25},
                  {"nothing", SystemMissingValue}};
  for (const Decimal& d : decimals)
    EXPECT_DOUBLE_EQ(ParseDecimalNumber(d.answer), d.value) << d.answer.toStdString();
}

TEST(AIAnswerFile, CategoriesExactThenLongestContained) {
  // Codes are 1-based over the non-empty labels; an exact match ignoring case wins, otherwise the
  // longest contained label, and 0 means none.
  const QStringList labels{"Neutral", "", "Positive", "Very positive"};
  EXPECT_EQ(MatchCategory(labels, "very positive overall"), 3);
  EXPECT_EQ(MatchCategory(labels, "POSITIVE"), 2);
  EXPECT_EQ(MatchCategory(labels, "none"), 0);
}

TEST(AIAnswerFile, AnswersOnlyForTheCasesSent) {
  // One file holds a preamble, the unsent case 99, a repeated case 12 and a line longer than the
  // 30-character limit.
  const QString file = test::freshFolder("answers") + "/AI_Response.out";
  test::writeAll(file,
                 "preamble of the service\r\n"
                 "<12> Good\r\noverall\r\n"
                 "<13>\r\nPositive\r\nMostly\r\n"
                 "<99> never sent\r\n"
                 "<14> Negative\r\n"
                 "<12> Better\r\n"
                 "<15>\r\n" +
                     QByteArray(40, 'x') + "\r\n");
  const CaseAnswers a = ReadCaseAnswers(file, {12, 13, 14, 15}, 30);
  EXPECT_EQ(a.answers.value(12), "Better") << "a repeated case keeps the later answer";
  // Answers on the lines after a marker keep their line ends; an answer on the marker line has
  // none.
  EXPECT_EQ(a.answers.value(13), "Positive\r\nMostly\r\n");
  EXPECT_EQ(a.answers.value(14), "Negative");
  EXPECT_EQ(a.answers.value(15), QString(30, 'x') + "\r\n") << "an overlong line is cut";
  EXPECT_FALSE(a.answers.contains(99));
  EXPECT_EQ(a.unknownCases, 1);
  EXPECT_EQ(a.cutLines, 1);
  // With only case 12 sent, the other markers add no answers.
  const CaseAnswers first = ReadCaseAnswers(file, {12}, 1000);
  EXPECT_EQ(first.answers.size(), 1);
  EXPECT_THROW(ReadCaseAnswers(file + ".missing", {}), std::runtime_error);
}

TEST(AIAnswerFile, GoodThenOverall) {
  const QString file = test::freshFolder("answers2") + "/AI_Response.out";
  test::writeAll(file, "<12> Good\r\noverall\r\n<13> Positive\r\n<14>\r\n");
  const CaseAnswers a = ReadCaseAnswers(file, {12, 13, 14});
  EXPECT_EQ(a.answers.value(12), "Good\r\noverall\r\n");
  EXPECT_EQ(a.answers.value(13), "Positive");
  EXPECT_FALSE(a.answers.contains(14)) << "a last case without an answer is not written";
}

}  // namespace
