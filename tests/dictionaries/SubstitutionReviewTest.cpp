// The substitution review's rows and the lexicon exceptions it edits.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "dictionaries/ChangeJournal.h"
#include "dictionaries/ModelFiles.h"
#include "dictionaries/SubstitutionEdits.h"
#include "dictionaries/SubstitutionReview.h"
#include "services/ProgramState.h"

namespace vx {
namespace {

// Points the lexicon folder at a temporary directory and selects the English list, so the lexicon
// file is English.lex there; the journal is emptied before and after so entries from other tests
// do not count.
class LexiconTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    modelFileState().LexiconFolder = dir_.path();
    textSettings().LemmatizationList = "English";
    changeJournal().clear();
  }
  void TearDown() override {
    modelFileState().LexiconFolder.clear();
    textSettings().LemmatizationList.clear();
    changeJournal().clear();
  }
  QString file() const { return dir_.filePath("English.lex"); }
  QByteArray contents() const {
    QFile f(file());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  QTemporaryDir dir_;
};

TEST(SubstitutionReview, TransformationLinesBecomeRows) {
  // Each CR LF line "ORIGINAL=SUBSTITUTE\tfrequency" gives one row; length counts the original's
  // letters, 7 for WALKING, and inverted holds it reversed.
  const std::vector<TransformationRow> rows =
      TransformationRows("WALKING=WALK\t3\r\nMICE=MOUSE\t1\r\n");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].original, "WALKING");
  EXPECT_EQ(rows[0].substituted, "WALK");
  EXPECT_EQ(rows[0].length, 7);
  EXPECT_EQ(rows[0].freq, "3");
  EXPECT_EQ(rows[0].inverted, "GNIKLAW");
  EXPECT_EQ(rows[1].inverted, "ECIM");
  // Empty text gives no rows.
  EXPECT_TRUE(TransformationRows("").empty());
}

TEST_F(LexiconTest, KeepInvariantReplacesTheWordsLine) {
  EXPECT_TRUE(LoadLexiconLines().isEmpty());
  EXPECT_TRUE(QFile::exists(file()));  // created empty
  AddLemmaException("MICE", "MOUSE");
  AddLemmaException("DATA", "DATUM");
  // DATA=DATUM is replaced by DATA=DATA, and the lines come back sorted, DATA before MICE although
  // MICE was added first.
  KeepWordInvariant("DATA");
  EXPECT_EQ(LoadLexiconLines(), (QStringList{"DATA=DATA", "MICE=MOUSE"}));
}

TEST_F(LexiconTest, RemovedExceptionsAreJournaledOneByOne) {
  AddLemmaException("A", "B");
  AddLemmaException("C", "D");
  AddLemmaException("E", "F");
  // Three additions, and then a journal entry with another code, still leave nothing to undo.
  EXPECT_FALSE(CanUndoSubstitutions(changeJournal()));
  changeJournal().record("DE", {"WORD"});
  EXPECT_FALSE(CanUndoSubstitutions(changeJournal()));
  for (const QString& line : {QString("E=F"), QString("A=B")})
    substitutionEditor().RemoveLemmaException(LexiconWord(line), true);
  EXPECT_EQ(LoadLexiconLines(), (QStringList{"C=D"}));
  // Each removal records its own DS entry after the DE one, and those entries make undo possible.
  ASSERT_EQ(changeJournal().size(), 3);
  EXPECT_EQ(changeJournal().entries()[1].code, "DS");
  EXPECT_EQ(changeJournal().entries()[2].code, "DS");
  EXPECT_TRUE(CanUndoSubstitutions(changeJournal()));
}

TEST_F(LexiconTest, TheListNameCannotLeaveTheLexiconFolder) {
  // Path parts in the list name are ignored: the file is still English.lex in the lexicon folder.
  textSettings().LemmatizationList = "../../elsewhere/English";
  EXPECT_EQ(QDir::cleanPath(LexiconFileName()), QDir::cleanPath(file()));
}

}  // namespace
}  // namespace vx
