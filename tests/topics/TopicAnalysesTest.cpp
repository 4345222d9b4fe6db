// Analyses on the topics: the topics as a temporary dictionary (categories, weights,
// exceptions, phrases after the blank line, spelling corrections as substitutions), and
// the main analysis back however the analysis ends.
#include <gtest/gtest.h>

#include <QDir>
#include <stdexcept>

#include "TestEnv.h"
#include "frequencies/ExtractionSettings.h"
#include "run/RunState.h"
#include "services/Folders.h"
#include "services/ProgramState.h"
#include "topics/TopicAnalyses.h"
#include "topics/TopicFiles.h"
#include "topics/TopicModeling.h"

namespace vx {
namespace {

class TopicAnalyses : public ::testing::Test {
 protected:
  void SetUp() override {
    programFolders().WorkFolder = test::freshFolder(QStringLiteral("topicanalyses")) + "/";
    extractionSettings() = TExtractionSettings();
    extractionSettings().isTopicWeights = false;
    TopicGrid& g = topicRunState().Grid;
    g.setRowCount(2);
    g.setCell(0, "NO", "1");
    g.setCell(0, "TOPIC", "BANK\nMONEY");
    // Phrases follow the words after a blank line.
    g.setCell(0, "KEYWORDS", "bank; money\n\ncentral bank; ");
    g.setCell(0, "EXCEPTIONS", "river bank; ");
    g.setCell(0, "SPELLING CORRECTIONS", "monney = money; ");
    g.setCell(1, "NO", "2 5");  // merged topics
    g.setCell(1, "KEYWORDS", "river");
    g.setCell(1, "SPELLING CORRECTIONS", "rivr = river; nothing; ");
    saved_ = temporaryAnalysisHost();
  }
  void TearDown() override {
    temporaryAnalysisHost() = saved_;
    topicRunState().Grid.setRowCount(0);
  }

  TemporaryAnalysisHost saved_;
};

TEST_F(TopicAnalyses, TopicsBecomeCategoryLinesAndSubstitutions) {
  const TemporaryDictionary d = TopicTemporaryDictionary();
  EXPECT_EQ(d.lines, (QStringList{"BANK;MONEY\tbank\t1", "BANK;MONEY\tmoney\t1",
                                  "BANK;MONEY\tcentral_bank\t1", "BANK;MONEY\triver_bank\t0",
                                  "TOPIC 2\triver\t1"}));
  EXPECT_EQ(d.substitutions, (QStringList{"monney=money", "rivr=river"}));
  EXPECT_EQ(d.runMode, kCustomDictionaryMode);
  EXPECT_EQ(TopicCategoryNames(), (QStringList{"BANK;MONEY", "TOPIC 2"}));
  // Lines without a weight in brackets are no items; a weight with decimals stays as is.
  EXPECT_EQ(TopicDictionaryLines("A\r\n\tx (0.25)\r\n\ty\r\nB\r\n\t\tz_z (1)\r\n"),
            (QStringList{"A\tx\t0.25", "B\tz_z\t1"}));
  // The engine may name a category in its own case.
  EXPECT_EQ(NamesAsRunItems({"Bank;money", "other"}, {"BANK;MONEY", "X"}),
            (QStringList{"BANK;MONEY", "other"}));
}

TEST_F(TopicAnalyses, MainAnalysisComesBackWhenTheAnalysisFails) {
  TemporaryAnalysisHost& host = temporaryAnalysisHost();
  QStringList calls;
  host.createInstance = [&] {
    calls << "create";
    return 9;
  };
  host.setDefaultInstance = [&](int id) { calls << QString("default %1").arg(id); };
  host.processDocuments = [&] {
    calls << QString("run mode %1, %2 lines, %3")
                 .arg(runState().EngineRunMode)
                 .arg(programState().TemporaryDictionaryLines.size())
                 .arg(programState().TemporarySubstitutionLines.join('|'));
  };
  host.resetContentAnalysis = [&] {
    calls << "reset";
    programState().TemporaryInstanceId = 0;
  };
  host.allowPageChange = [&](bool allowed) { calls << (allowed ? "pages on" : "pages off"); };
  host.markResultsOutOfDate = [&] { calls << "out of date"; };
  // The window opened on the topics fails.
  EXPECT_THROW(
      {
        TopicAnalysisScope scope;
        EXPECT_EQ(programState().TemporaryInstanceId, 9);
        throw std::runtime_error("crosstab failed");
      },
      std::runtime_error);
  EXPECT_EQ(calls, (QStringList{"pages off", "create", "default 9",
                                "run mode 2, 5 lines, monney=money|rivr=river", "reset",
                                "out of date", "pages on"}));
  EXPECT_EQ(programState().TemporaryInstanceId, 0);
  EXPECT_EQ(runState().EngineRunMode, 0);
  EXPECT_TRUE(programState().TemporaryDictionaryLines.isEmpty());
  EXPECT_TRUE(programState().TemporarySubstitutionLines.isEmpty());

  // The run itself fails: the instance made for it goes all the same.
  calls.clear();
  host.processDocuments = [&] { throw std::runtime_error("engine failed"); };
  EXPECT_THROW(TopicAnalysisScope scope, std::runtime_error);
  EXPECT_EQ(calls,
            (QStringList{"pages off", "create", "default 9", "reset", "out of date", "pages on"}));
  EXPECT_EQ(runState().EngineRunMode, 0);
}

}  // namespace
}  // namespace vx
