// Named entities: the scan of single sentences with hand-worked entities and
// counts, netting and the thresholds, the dictionary and speller filters, bracket
// removal, letters beyond Latin-1, threaded runs equal to sequential ones, and
// the window's commands offscreen.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "ai/AIAnswers.h"
#include "dictionaries/ActiveModel.h"
#include "dictionaries/AddWords.h"
#include "dictionaries/CategorizationModel.h"
#include "dictionaries/SpellerSetup.h"
#include "frequencies/ExtractionSettings.h"
#include "frequencies/NamedEntities.h"
#include "frequencies/NamedEntityAI.h"
#include "frequencies/NamedEntityFrm.h"
#include "frequencies/Phrases.h"
#include "services/ProgramState.h"
#include "services/Progress.h"
#include "services/StringRoutines.h"
#include "services/TextUtilities.h"

namespace vx {
namespace {

using Rows = std::vector<NamedEntityRow>;

// "entity total/unique" per row, in grid order.
QStringList describe(const Rows& rows) {
  // Renders each row as "shown total/unique", so whole results compare as string lists.
  QStringList out;
  for (const NamedEntityRow& r : rows)
    out << QStringLiteral("%1 %2/%3").arg(r.shown).arg(r.total).arg(r.unique);
  return out;
}

// Builds the lists once from the exclusion words, scans every text with one scanner and applies
// the minimum frequency through the filter.
Rows extract(const QStringList& texts, const QStringList& exclusion = {}, int minFreq = 1,
             NamedEntityFilter filter = {}) {
  const NamedEntityLists lists = InitializeNER(exclusion);
  NamedEntityScanner scan(lists);
  for (const QString& t : texts) scan.CumulateNER(t);
  filter.minFrequency = minFreq;
  return FinalizeAndOutputNER(scan, lists, filter, nullptr);
}

struct SentenceCase {
  const char* text;
  QStringList exclusion;
  QStringList expected;
};

TEST(NamedEntityScan, SentencesGiveTheHandWorkedEntities) {
  const SentenceCase cases[] = {
      {"They met Bank of America officials.", {}, {"Bank of America 1/1"}},
      {"They visited the Bank of the West.", {}, {"Bank of the West 1/1"}},
      {"They sued Baker & Baker again.", {}, {"Baker & Baker 1/1"}},
      {"He saw Mr Smith today.", {}, {"Mr Smith 1/1"}},
      // The period after "Mr" ends the sentence: "Smith" opens the next one.
      {"He saw Mr. Smith today.", {}, {}},
      {"They met John F. Kennedy there.", {}, {"John F. Kennedy 1/1"}},
      {"They cited Smith V. Jones often.", {}, {"Smith V. Jones 1/1"}},
      {"They met Baker and Hill today.", {}, {"Baker 1/1", "Hill 1/1"}},
      {"The President met Anna Berg in New York.",
       {"new", "the"},
       {"Anna Berg 1/1", "New York 1/1", "President 1/1"}},
      {"The President met Anna Berg in New York.",
       {"PRESIDENT"},
       {"Anna Berg 1/1", "New York 1/1"}},
      {"Breaking news\nMAYOR MEETS GOVERNOR IN OTTAWA\n", {}, {}},
      {"They joined UNESCO last year.", {}, {"UNESCO 1/1"}},
      {"They met on Thursday in May with Anna.", {}, {"Anna 1/1"}},
      {"Anna left. They met Anna Berg", {}, {"Anna Berg 1/1"}},
      {"She bought it on eBay today.", {}, {"eBay 1/1"}},
      {"They met J and U.S officials.", {}, {"J. 1/1", "U.S. 1/1"}},
      {"They met J Smith there.", {}, {"J Smith 1/1"}},
      {"It went from Paris \x96 Rome, then Oslo-Bergen.",
       {},
       {"Oslo-Bergen 1/1", "Paris 1/1", "Rome 1/1"}},
  };
  // The results are sorted, so each row compares as a set regardless of grid order.
  for (const SentenceCase& c : cases) {
    QStringList got = describe(extract({QString::fromLatin1(c.text)}, c.exclusion));
    got.sort();
    EXPECT_EQ(got, c.expected) << c.text;
  }
}

TEST(NamedEntityScan, NettingAndThresholds) {
  QStringList docs;
  for (int i = 0; i < 3; ++i) docs << "They met Anna Berg today.";
  for (int i = 0; i < 2; ++i) docs << "They met Anna today.";
  // "Anna" 5 times, 3 inside "Anna Berg"; "Berg" only inside it (net 0: not listed).
  EXPECT_EQ(describe(extract(docs)), QStringList({"Anna 5/2", "Anna Berg 3/3"}));
  // The threshold applies to the total: "Anna Berg" seen 3 times stays at 3, goes at 4.
  EXPECT_EQ(describe(extract(docs, {}, 4)), QStringList({"Anna 5/2"}));
  EXPECT_EQ(describe(extract({"They met Anna.", "They met Anna."}, {}, 3)), QStringList());
  // A shorter entity inside a longer one is netted too.
  QStringList nested = {"They met Bank of America Corporation people.",
                        "They met Bank of America people."};
  // "Bank of America" is seen twice, once inside the longer entity, which gives 2/1.
  EXPECT_EQ(describe(extract(nested)),
            QStringList({"Bank of America 2/1", "Bank of America Corporation 1/1"}));
}

TEST(NamedEntityScan, FirstSpellingIsKeptAndWordsListed) {
  const NamedEntityLists lists = InitializeNER({});
  NamedEntityScanner scan(lists);
  scan.CumulateNER("They use EBay daily.");
  scan.CumulateNER("They use eBay daily.");
  QStringList words;
  // The first spelling, "EBay", names the row that counts both documents. The word list gets the
  // lower-case form.
  const Rows rows = FinalizeAndOutputNER(scan, lists, {1, {}, {}}, &words);
  EXPECT_EQ(describe(rows), QStringList({"EBay 2/2"}));
  EXPECT_EQ(words, QStringList({"ebay"}));
}

TEST(NamedEntityScan, LettersBeyondLatin1BelongToNames) {
  QStringList got =
      describe(extract({QString::fromUtf8("They visited Łódź with Antonín Dvořák.")}));
  got.sort();
  EXPECT_EQ(got,
            QStringList({QString::fromUtf8("Antonín Dvořák 1/1"), QString::fromUtf8("Łódź 1/1")}));
  // Latin-1 letters keep the same classes as before.
  EXPECT_EQ(describe(extract({QString::fromUtf8("They met Émile Zola in Besançon.")})),
            QStringList({QString::fromUtf8("Besançon 1/1"), QString::fromUtf8("Émile Zola 1/1")}));
  // Ł is an upper-case letter and ř is not; » is no letter at all.
  EXPECT_TRUE(IsEntityUpper(U'Ł'));
  EXPECT_FALSE(IsEntityUpper(U'ř'));
  EXPECT_FALSE(IsEntityLetter(U'»'));
}

TEST(NamedEntityScan, CommonWordsAndDictionaryEntriesAreDropped) {
  NamedEntityFilter filter;
  // Rows whose word is a common word, or whose dictionary form such as "ANNA_BERG" is in the
  // dictionary, are dropped; only "Zed" remains.
  filter.isCommonWord = [](const QString& w) {
    return w.compare("Apple", Qt::CaseInsensitive) == 0;
  };
  filter.inDictionary = [](const QString& e) {
    return EntityDictionaryForm(e, false) == "ANNA_BERG";
  };
  EXPECT_EQ(describe(extract({"They met Anna Berg and Apple and Zed."}, {}, 1, filter)),
            QStringList({"Zed 1/1"}));
}

TEST(NamedEntityScan, BracketRemoval) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"a{b}{c}d", "ad"},
               {"{a{b}c}", "c}"},
               {"note {hidden} text {end}", "note  text "},
               {"open {never closed", "open {never closed"},
               {"x}y{z", "x}y{z"}};
  for (const auto& c : cases)
    EXPECT_EQ(RemoveBracketedSegments(c.in, u'{', u'}'), QString(c.out)) << c.in;
}

// Documents of a list, one text per record.
class ListDocuments : public PhraseDocuments {
 public:
  // Records are numbered from 1; value() gives an empty text for a record that does not exist.
  explicit ListDocuments(QStringList texts) : texts_(std::move(texts)) {}
  int recordCount() override { return int(texts_.size()); }
  QStringList documents(int record) override { return {texts_.value(record - 1)}; }

 private:
  QStringList texts_;
};

class NamedEntityRun : public ::testing::Test {
 protected:
  // The host hooks are global, so they are saved and replaced. The settings and the result are
  // reset, and the case count is fixed at 100 until useDocuments sets it.
  void SetUp() override {
    saved_ = namedEntityHost();
    extractionSettings() = TExtractionSettings();
    textSettings() = TextProcessingSettings();
    namedEntities().Clear();
    namedEntityHost().caseCount = [] { return 100; };
    namedEntityHost().dataControls = nullptr;
    namedEntityHost().prepareDocuments = nullptr;
  }
  void TearDown() override {
    namedEntityHost() = saved_;
    activeModel().clear();
    activeLookupLists().Clear();
    spellerState().speller.reset();
    spellerState().needsRebuild = true;
    extractionSettings() = TExtractionSettings();
    textSettings() = TextProcessingSettings();
    namedEntities().Clear();
  }
  // Points the host at a fresh source of these texts and makes the case count match their number.
  void useDocuments(const QStringList& texts) {
    namedEntityHost().documents = [texts] { return std::make_unique<ListDocuments>(texts); };
    namedEntityHost().caseCount = [n = int(texts.size())] { return n; };
    namedEntityHost().dataControls = nullptr;
  }
  test::ScopedInteraction script_;
  NamedEntityHost saved_;
};

TEST_F(NamedEntityRun, ThreadedScanEqualsSequential) {
  QStringList docs;
  const char* names[] = {"Anna Berg", "Bank of America", "eBay", "EBAY", "Oslo", "Łódź"};
  // 3000 generated documents mix six names, repeated spellings and "Bank of the West" in every
  // fifth one.
  for (int i = 0; i < 3000; ++i)
    docs << QStringLiteral("Report %1 says they met %2 and %3, then %4.")
                .arg(i)
                .arg(QString::fromUtf8(names[i % 6]))
                .arg(QString::fromUtf8(names[(i * 7 + 1) % 6]))
                .arg(i % 5 ? "left" : "Bank of the West");
  const NamedEntityLists lists = InitializeNER({});
  ListDocuments source(docs);
  const NamedEntityScanner one = namedEntities().Scan(source, lists, false, false, 1);
  // The scan with one thread, the scan with four threads and a plain CumulateNER loop must give
  // the same rows.
  const NamedEntityScanner many = namedEntities().Scan(source, lists, false, false, 4);
  NamedEntityScanner plain(lists);
  for (const QString& d : docs) plain.CumulateNER(d);
  for (const NamedEntityScanner* s : {&one, &many}) {
    const Rows a = FinalizeAndOutputNER(*s, lists, {1, {}, {}}, nullptr);
    const Rows b = FinalizeAndOutputNER(plain, lists, {1, {}, {}}, nullptr);
    EXPECT_EQ(describe(a), describe(b));
  }
  // The result must not be empty, or the equality above would prove nothing.
  EXPECT_FALSE(describe(FinalizeAndOutputNER(many, lists, {1, {}, {}}, nullptr)).isEmpty());
}

TEST_F(NamedEntityRun, SearchReadsTheSettingsOfTheRun) {
  useDocuments({"They met President Anna Berg {Secret Name} today.",
                "They met President Anna Berg [Hidden Name] today.", "", "They met Anna Berg."});
  currentModel().exclusionList = QStringList{"today"};
  extractionSettings().NEMinFreq = 1;
  textSettings().InBraces = true;
  textSettings().IgnoreBracket = true;
  // Braces and square brackets are both removed, so "Secret Name" and "Hidden Name" never count,
  // and the excluded word "today" plays no part. "Anna Berg" is seen 3 times, once outside
  // "President Anna Berg", which gives 3/1.
  namedEntities().FindNRBtnClick();
  EXPECT_EQ(describe(namedEntities().Rows),
            QStringList({"Anna Berg 3/1", "President Anna Berg 2/2"}));
  EXPECT_TRUE(namedEntities().IsNamedEntityWord("BERG"));
  EXPECT_FALSE(namedEntities().IsNamedEntityWord("Secret"));

  // Remove common words: the speller knows "president".
  spellerState().speller = std::make_unique<TTwSpeller>();
  spellerState().speller->AddWords({"president"}, true);
  // needsRebuild is cleared, so the run uses this speller as it is.
  spellerState().needsRebuild = false;
  useDocuments({"They met President Obama.", "They saw the President there."});
  namedEntities().FindNRBtnClick();
  EXPECT_EQ(describe(namedEntities().Rows), QStringList({"President 2/1", "President Obama 1/1"}));
  extractionSettings().isRemoveCommon = true;
  // With common words removed, the speller's "president" drops the row "President", but "President
  // Obama" stays.
  namedEntities().FindNRBtnClick();
  EXPECT_EQ(describe(namedEntities().Rows), QStringList({"President Obama 1/1"}));
  currentModel().exclusionList.clear();
}

TEST_F(NamedEntityRun, RemoveInCatDropsModelItemsAndPatterns) {
  useDocuments({"They met Anna Berg and Oslo people and Zed."});
  extractionSettings().NEMinFreq = 1;
  extractionSettings().RemoveInCat = true;
  ModelItem item;
  item.expression = "ANNA_BERG";
  item.category = "PEOPLE";
  activeModel().ModelItemList.push_back(item);
  PatternLookupLists& lookup = activeLookupLists();
  lookup.Words = QStringList{"ANNA_BERG", "OSL*"};
  lookup.Patterns = QStringList{"OSL*"};
  SortWordListByInitial(lookup.Patterns);
  lookup.Reindex();
  // RemoveInCat drops "Anna Berg", which is a model item, and "Oslo", which matches the pattern
  // OSL*.
  namedEntities().FindNRBtnClick();
  EXPECT_EQ(describe(namedEntities().Rows), QStringList({"Zed 1/1"}));
}

TEST_F(NamedEntityRun, StopEndsTheLoopAndKeepsWhatWasRead) {
  QStringList docs;
  for (int i = 0; i < 5; ++i) docs << QStringLiteral("They met Anna Berg.");
  struct Stopping : ListDocuments {
    using ListDocuments::ListDocuments;
    QStringList documents(int record) override {
      // Stop is requested while record 2 is read. Records 1 and 2 are still counted, which gives
      // 2/2, and the loop ends there.
      if (record == 2) RequestStop();
      return ListDocuments::documents(record);
    }
  };
  namedEntityHost().documents = [docs] { return std::make_unique<Stopping>(docs); };
  namedEntityHost().dataControls = nullptr;
  extractionSettings().NEMinFreq = 1;
  namedEntities().FindNRBtnClick();
  EXPECT_TRUE(namedEntities().Stopped);
  EXPECT_EQ(describe(namedEntities().Rows), QStringList({"Anna Berg 2/2"}));
}

TEST(NamedEntityAI, BlocksOfNumberedLowerCaseLines) {
  const struct {
    int rows;
    std::vector<int> sizes;
  } cases[] = {{250, {85, 85, 80}}, {100, {100}}, {101, {52, 49}}, {1, {1}}, {0, {}}};
  for (const auto& c : cases) {
    QStringList entities;
    for (int i = 0; i < c.rows; ++i) entities << QStringLiteral("Name %1").arg(i + 1);
    const QList<QStringList> blocks = EntityBlocks(entities);
    std::vector<int> sizes;
    for (const QStringList& b : blocks) sizes.push_back(int(b.size()));
    EXPECT_EQ(sizes, c.sizes) << c.rows;
    if (c.rows == 250) {
      // Each line is numbered from 1 as "n) " and lower-cased.
      EXPECT_EQ(blocks[0].first(), "1) name 1");
      EXPECT_EQ(blocks[2].last(), "250) name 250");
    }
  }
}

// --- The window ----------------------------------------------------------------------------

class NamedEntityWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    savedHost_ = namedEntityWindowHost();
    namedEntityWindowHost() = NamedEntityWindowHost();
    namedEntities().Clear();
    // Both "St. Louis" and "St Louis" are included, so the dictionary form ST_LOUIS belongs to two
    // rows.
    for (const auto& [entity, total] : std::vector<std::pair<QString, int>>{
             {"St. Louis", 9}, {"Anna Berg", 7}, {"Oslo", 5}, {"St Louis", 4}, {"Zed", 2}}) {
      NamedEntityRow r;
      r.entity = r.shown = entity;
      r.total = r.unique = total;
      namedEntities().Rows.push_back(r);
    }
    dlg_ = std::make_unique<TNamedEntityDlg>();
    dlg_->resize(800, 400);
    dlg_->show();
  }
  void TearDown() override {
    dlg_.reset();
    addWordsHooks().showAddWords = nullptr;
    namedEntityWindowHost() = savedHost_;
    namedEntities().Clear();
    currentModel().exclusionList.clear();
  }
  // Finds a menu action by its object name.
  QAction* item(QMenu* menu, const char* name) { return menu->findChild<QAction*>(name); }
  // Selects whole rows through the selection model, as a keyboard would, without any mouse event.
  void selectRows(std::initializer_list<int> rows) {
    dlg_->NEGrid->clearSelection();
    for (int r : rows)
      dlg_->NEGrid->selectionModel()->select(
          dlg_->NEGrid->model()->index(r, 0),
          QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  // The entity texts of the grid's first column, top to bottom.
  QStringList entities() const {
    QStringList out;
    for (int r = 0; r < dlg_->NEGrid->rowCount(); ++r) out << dlg_->NEGrid->item(r, 0)->text();
    return out;
  }
  test::ScopedInteraction script_;
  NamedEntityWindowHost savedHost_;
  std::unique_ptr<TNamedEntityDlg> dlg_;
};

TEST_F(NamedEntityWindow, AddToCategorizationGoesThroughTheHookOnly) {
  selectRows({0, 2, 4});
  // RefreshMenus re-reads the hook: without a hook the command stays disabled.
  dlg_->RefreshMenus();
  EXPECT_FALSE(item(dlg_->PopupMenu1, "Addtocategorization1")->isEnabled());
  AddWordsRequest seen;
  addWordsHooks().showAddWords = [&](const AddWordsRequest& r) {
    seen = r;
    return true;
  };
  dlg_->RefreshMenus();
  QAction* add = item(dlg_->PopupMenu1, "Addtocategorization1");
  ASSERT_TRUE(add->isEnabled());
  add->trigger();
  // Last selected row first, as dictionary names; "St Louis" goes with "St. Louis".
  EXPECT_EQ(seen.items, QStringList({"ZED", "OSLO", "ST_LOUIS"}));
  EXPECT_EQ(entities(), QStringList({"Anna Berg"}));
  EXPECT_EQ(namedEntities().Rows.size(), 1u);
}

TEST_F(NamedEntityWindow, CancelledDialogKeepsTheRows) {
  // A hook that returns false leaves all five rows in place.
  addWordsHooks().showAddWords = [](const AddWordsRequest&) { return false; };
  selectRows({1});
  dlg_->RefreshMenus();
  item(dlg_->PopupMenu1, "Addtocategorization1")->trigger();
  EXPECT_EQ(entities().size(), 5);
}

TEST_F(NamedEntityWindow, ExclusionListAndRights) {
  bool allowed = false;
  namedEntityWindowHost().mayModifyModel = [&] { return allowed; };
  QString context;
  namedEntityWindowHost().showInContext = [&](const QString& items) { context = items; };
  selectRows({1, 2});
  dlg_->RefreshMenus();
  // Without the right to change the model, both commands stay disabled.
  EXPECT_FALSE(item(dlg_->PopupMenu1, "AddtoexclusionList1")->isEnabled());
  EXPECT_FALSE(item(dlg_->PopupMenu1, "Remove1")->isEnabled());
  QAction* kwic = item(dlg_->PopupMenu1, "KeywordinContext1");
  ASSERT_TRUE(kwic->isEnabled());  // needs no right
  kwic->trigger();
  // Context items are sent as dictionary forms joined by ";", the last selected row first.
  EXPECT_EQ(context, "OSLO;ANNA_BERG");
  allowed = true;
  dlg_->RefreshMenus();
  ASSERT_TRUE(item(dlg_->PopupMenu1, "AddtoexclusionList1")->isEnabled());
  item(dlg_->PopupMenu1, "AddtoexclusionList1")->trigger();
  EXPECT_TRUE(currentModel().exclusionList.contains("OSLO"));
  EXPECT_TRUE(currentModel().exclusionList.contains("ANNA_BERG"));
  // Rows 1 and 2 go to the exclusion list and leave the grid.
  EXPECT_EQ(entities(), QStringList({"St. Louis", "St Louis", "Zed"}));
  // Drags to the dictionaries panel carry the items as lines, and need the right.
  selectRows({0, 2});
  std::unique_ptr<QMimeData> drag(dlg_->EntityDragData());
  ASSERT_NE(drag, nullptr);
  // Rows 0 and 2 are now St. Louis and Zed; their forms travel as lines, the last selected first.
  EXPECT_EQ(drag->text(), "ZED\nST_LOUIS");
  allowed = false;
  EXPECT_EQ(dlg_->EntityDragData(), nullptr);
}

TEST_F(NamedEntityWindow, AnswersFillTheCategoryColumnByRowNumber) {
  QMap<int, QString> answers;
  // Both "2 Person" and "4) Place" are parsed; row 99 has no grid row and is ignored.
  AddResponseLines({"2 Person", "4) Place", "99 Nothing"}, answers);
  dlg_->ShowCategories(answers);
  ASSERT_EQ(dlg_->NEGrid->columnCount(), 4);
  EXPECT_EQ(dlg_->NEGrid->horizontalHeaderItem(3)->text(), "CATEGORY");
  // Answer number n lands in grid row n-1, in the CATEGORY column added as column 3; rows without
  // an answer get no item.
  EXPECT_EQ(dlg_->NEGrid->item(1, 3)->text(), "Person");
  EXPECT_EQ(dlg_->NEGrid->item(3, 3)->text(), "Place");
  EXPECT_EQ(dlg_->NEGrid->item(0, 3), nullptr);
}

TEST_F(NamedEntityWindow, MouseSelectionShowsRelatedItemsAndTheCheckRule) {
  int asked = 0;
  namedEntityWindowHost().similarEntities = [&](const QString& text, const QStringList&) {
    ++asked;
    // The host receives the selected entity in this upper-case form, with two blanks between its
    // words.
    EXPECT_EQ(text, "ST  LOUIS");
    return QStringList{"ST. LOUIS", "OSLO", "ZED"};
  };
  // Keyboard selection does not ask.
  dlg_->NEGrid->setFocus();
  selectRows({0});
  EXPECT_EQ(asked, 0);
  dlg_->NEGrid->clearSelection();
  const QRect cell = dlg_->NEGrid->visualItemRect(dlg_->NEGrid->item(0, 0));
  QTest::mouseClick(dlg_->NEGrid->viewport(), Qt::LeftButton, {}, cell.center());
  ASSERT_EQ(asked, 1);
  ASSERT_EQ(dlg_->RelatedItems->topLevelItemCount(), 1);
  QTreeWidgetItem* root = dlg_->RelatedItems->topLevelItem(0);
  // Of the three similar items, ST. LOUIS is the selected row itself and is left out.
  ASSERT_EQ(root->childCount(), 2);  // the selected entity itself is left out
  EXPECT_EQ(root->child(0)->text(0), "Oslo (5)");
  root->child(1)->setCheckState(0, Qt::Checked);
  dlg_->RelatedItems->clearSelection();
  dlg_->RefreshMenus();
  QAction* check = item(dlg_->SuggestPopup, "CheckSelected1");
  QAction* uncheck = item(dlg_->SuggestPopup, "UncheckSelected1");
  EXPECT_FALSE(check->isVisible());
  // Only the Check or the Uncheck command is visible, depending on the check state of the related
  // items, and the choice follows each change.
  EXPECT_TRUE(uncheck->isVisible());
  uncheck->trigger();
  EXPECT_EQ(root->child(1)->checkState(0), Qt::Unchecked);
  EXPECT_TRUE(check->isVisible());
  EXPECT_FALSE(uncheck->isVisible());
  // Checked related items join the grid's items.
  root->child(0)->setCheckState(0, Qt::Checked);
  // The result holds the grid selection first and then the checked related items.
  EXPECT_EQ(dlg_->SelectedItems(), QStringList({"ST_LOUIS", "OSLO"}));
}

}  // namespace
}  // namespace vx
