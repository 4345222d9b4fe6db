// The word count of a grid column: splitting, markup, column lookup, the
// exclusion list and the rates; the "Word frequency analysis" window offscreen.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

#include "ScriptedInteraction.h"
#include "charts/twWordCloudFrm.h"
#include "dictionaries/CategorizationModel.h"
#include "frequencies/WordFreqFrm.h"
#include "frequencies/WordFrequencies.h"

namespace vx {
namespace {

// Builds a model the caller owns; cells past the end of a short row stay empty.
QStandardItemModel* grid(const QStringList& headings, const QList<QStringList>& rows) {
  auto* m = new QStandardItemModel(int(rows.size()), int(headings.size()));
  m->setHorizontalHeaderLabels(headings);
  for (int r = 0; r < rows.size(); ++r)
    for (int c = 0; c < rows[r].size(); ++c) m->setItem(r, c, new QStandardItem(rows[r][c]));
  return m;
}

// One line per word: word, count and its rate per 10,000 words of the total, with thousands
// separators and one decimal.
QStringList wordFrequenciesDescribe(const WordFrequencies& f) {
  QStringList out;
  for (const WordCount& w : f.words)
    out << QStringLiteral("%1 %2 %3")
               .arg(w.word, FormatWordCount(w.count), FormatWordRate(f.rate(w.count)));
  return out;
}

// The apostrophe splits "cat's" into CAT and S, numbers are dropped, letters outside ASCII are
// kept and upper-cased, and the count is returned; passing true keeps the case, and a text without
// words empties the list.
TEST(WordFrequencies, SplitTextIntoWords) {
  QStringList words;
  EXPECT_EQ(SplitTextIntoWords(QString::fromUtf8("The cat's 3 dogs, Łódź!"), words, false), 5);
  EXPECT_EQ(words, QStringList({"THE", "CAT", "S", "DOGS", QString::fromUtf8("ŁÓDŹ")}));
  SplitTextIntoWords("Mixed Case", words, true);
  EXPECT_EQ(words, QStringList({"Mixed", "Case"}));
  EXPECT_EQ(SplitTextIntoWords("1, 2; 3", words, false), 0);
  EXPECT_TRUE(words.isEmpty());
}

TEST(WordFrequencies, ExcludedWordsCountInTheTotalOnly) {
  std::unique_ptr<QStandardItemModel> m(
      grid({"Case", "Text"}, {{"1", "The cat"}, {"2", "the dog"}}));
  // "The" and "the" both match the lower-case exclusion, yet all four words stay in the total, so
  // each remaining word has 1 times 10000 divided by 4.
  const WordFrequencies f = CountGridColumnWords(*m, "Text", QString(), {"the"});
  EXPECT_EQ(f.total, 4);
  // 1 x 10000 / 4.
  EXPECT_EQ(wordFrequenciesDescribe(f), QStringList({"CAT 1 2,500.0", "DOG 1 2,500.0"}));
}

// Columns are found by trimmed heading first, then by 0-based number; two columns share one total,
// so each word there has 5,000.0; a number out of range or an unknown heading gives no words.
TEST(WordFrequencies, ColumnsByHeadingOrNumber) {
  std::unique_ptr<QStandardItemModel> m(
      grid({"A", "3", " B ", "C"}, {{"alpha", "beta", "gamma", "delta"}}));
  const struct {
    const char* column;
    const char* second;
    QStringList expected;
  } cases[] = {
      {"3", "", {"BETA 1 10,000.0"}},   // a heading named "3" wins over column 3
      {"B", "", {"GAMMA 1 10,000.0"}},  // headings are trimmed
      {"0", "C", {"ALPHA 1 5,000.0", "DELTA 1 5,000.0"}},
      {"9", "", {}},
      {"nothing", "", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(wordFrequenciesDescribe(CountGridColumnWords(*m, c.column, c.second, {})), c.expected)
        << c.column;
  // With blank headings, "3" can only mean the fourth column, whose "d d" gives D twice.
  std::unique_ptr<QStandardItemModel> plain(grid({"", "", "", ""}, {{"a", "b", "c", "d d"}}));
  EXPECT_EQ(wordFrequenciesDescribe(CountGridColumnWords(*plain, "3", "", {})),
            QStringList({"D 2 10,000.0"}));
}

TEST(WordFrequencies, MarkupIsRemovedAndOrderIsByCountThenCode) {
  // Tags are taken out as the expected strings show, and a FONT tag that never closes is left
  // untouched.
  EXPECT_EQ(RemoveGridMarkup("<B>alpha</FONT></B> <FONT color=\"red\">beta"),
            QString(" alpha  \">beta"));
  EXPECT_EQ(RemoveGridMarkup("<FONT never closed"), QString("<FONT never closed"));
  // "Beta" and "beta" count as one word; of 5 words, BETA and ZETA have 2 each, 4,000.0, ordered
  // by their text after the count.
  std::unique_ptr<QStandardItemModel> m(
      grid({"Text"}, {{"<B>zeta</FONT></B> <FONT color=\"red\">alpha"}, {"zeta Beta beta"}}));
  EXPECT_EQ(wordFrequenciesDescribe(CountGridColumnWords(*m, "Text", QString(), {})),
            QStringList({"BETA 2 4,000.0", "ZETA 2 4,000.0", "ALPHA 1 2,000.0"}));
}

// 250 words with counts 300 down to 51 and a total of 100000: the top word's rate is 300 times
// 10000 divided by 100000, 30.0; showModal is replaced so the checks run where the window would
// wait.
TEST(WordFrequencyWindow, TableHasEveryWordTheCloudTheTopTwoHundred) {
  test::ScopedInteraction script;
  WordFrequencies f;
  for (int i = 0; i < 250; ++i)
    f.words.push_back({QStringLiteral("W%1").arg(i, 3, 10, QChar(u'0')), 300 - i});
  f.total = 100000;
  TWordFreqDlg dlg;
  int shown = 0;
  auto saved = TWordFreqDlg::showModal();
  TWordFreqDlg::showModal() = [&](TWordFreqDlg* d) {
    ++shown;
    EXPECT_EQ(d->WGrid->rowCount(), 250);
    EXPECT_EQ(d->WCloud->cloud().WordCount(), 200);
    EXPECT_EQ(d->Notebook->currentIndex(), 0);
    EXPECT_EQ(d->WGrid->item(0, 1)->text(), "300");
    EXPECT_EQ(d->WGrid->item(0, 2)->text(), "30.0");
    // Removing on the table page takes the rows and the cloud's words.
    d->Notebook->setCurrentIndex(1);
    EXPECT_FALSE(d->RemoveWords->isEnabled());
    d->WGrid->selectRow(0);
    EXPECT_TRUE(d->RemoveWords->isEnabled());
    d->RemoveWords->click();
    EXPECT_EQ(d->WGrid->rowCount(), 249);
    EXPECT_EQ(d->WCloud->cloud().WordCount(), 199);
    d->Notebook->setCurrentIndex(0);
    // On the cloud page the selected cloud word leaves the table and the cloud.
    TtwWordCloud& cloud = d->WCloud->cloud();
    int visible = 0;
    while (visible < cloud.WordCount() && !cloud.Word(visible).Visible()) ++visible;
    ASSERT_LT(visible, cloud.WordCount());
    const QString word = cloud.Word(visible).Text();
    const CloudRect box = cloud.Word(visible).BoundsRect();
    EXPECT_FALSE(d->ExcludeBtn->isEnabled());
    cloud.MouseDown(0, box.left + box.width() / 2, box.top + box.height() / 2);
    ASSERT_NE(cloud.SelectedWord(), nullptr);
    // Selecting by mouse does not refresh the buttons here, so RefreshButtons is called before
    // Exclude is checked.
    d->RefreshButtons();
    ASSERT_TRUE(d->ExcludeBtn->isEnabled());
    d->ExcludeBtn->click();
    EXPECT_EQ(d->WGrid->rowCount(), 248);
    EXPECT_TRUE(d->WGrid->findItems(word, Qt::MatchExactly).isEmpty()) << word.toStdString();
    EXPECT_EQ(cloud.WordCount(), 198);
  };
  dlg.ShowWordCounts(f);
  TWordFreqDlg::showModal() = saved;
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(dlg.windowTitle(), " ");
}

TEST(WordFrequencyWindow, HookCountsTheColumnWithTheExclusionList) {
  test::ScopedInteraction script;
  currentModel().exclusionList = QStringList{"the"};
  std::unique_ptr<QStandardItemModel> m(grid({"Text"}, {{"The cat"}, {"the dog"}}));
  TWordFreqDlg dlg;
  QStringList rows;
  auto saved = TWordFreqDlg::showModal();
  TWordFreqDlg::showModal() = [&](TWordFreqDlg* d) {
    for (int r = 0; r < d->WGrid->rowCount(); ++r)
      rows << d->WGrid->item(r, 0)->text() + " " + d->WGrid->item(r, 2)->text();
  };
  // The hook routes the column count to this dialog, which applies the model's exclusion list, so
  // "the" is gone from the rows while still in the total.
  wordFrequencyHooks().show = [&](const QAbstractItemModel& g, const QString& c, const QString& s) {
    dlg.CountColumn(g, c, s);
  };
  WordFrequenciesOfGridColumn(*m, "Text");
  wordFrequencyHooks().show = nullptr;
  TWordFreqDlg::showModal() = saved;
  currentModel().exclusionList.clear();
  EXPECT_EQ(rows, QStringList({"CAT 2,500.0", "DOG 2,500.0"}));
}

}  // namespace
}  // namespace vx
