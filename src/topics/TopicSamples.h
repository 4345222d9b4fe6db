#pragma once
// What the topic window shows and does for one topic row beyond the grid: the
// sample segments of the topic ranked by its loadings, the slow estimate of its
// frequencies from the engine's hit locations, and the topic handed to the
// dictionaries (a drop panel target, a new category, the exclusion list).
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "engine/twTypes.h"

class QTableView;

namespace vx {

struct AddWordsRequest;
struct DropSelection;

// One retrieved segment: "case char31 paragraph char31 sentence TAB text" and its hits.
struct SampleSegment {
  QString line;
  int hits = 0;
};

struct TopicSampleRow {
  QString ref;            // the case number
  int weight = 0;         // the score x 1000, rounded
  QString text;           // the segment with the keywords in <B>...</B>
  QString score() const;  // weight / 1000 with 3 decimals
};

// The items of a KEYWORDS cell: "; " and blank lines separate them.
QStringList TopicKeywordItems(const QString& keywordsCell);

// Every whole-word, case-insensitive occurrence of each keyword (the last keyword
// first) wrapped in "<B>" and "</B>"; the search goes on after the inserted markup.
QString HighlightSampleText(const QString& text, const QStringList& keywords);

// The segments scored (`score` of the segment's words + hits / 100), highest first,
// at most 100 with `top100`.
std::vector<TopicSampleRow> TopicSampleRows(
    const std::vector<SampleSegment>& segments, const QStringList& keywords, bool top100,
    const std::function<double(const QStringList& words)>& score);

// The score of a segment's words on a topic through the last run's topic vectors.
std::function<double(const QStringList& words)> TopicSampleScorer(int topicNo);

// The estimated frequency columns of one row from the hit locations of each keyword
// by case: EST. FREQ = the rounded sum of frequency x loading, EST. CASES the cases
// with a hit, the percentage of `caseCount`.
using CaseLocations = std::function<TtwArrayOfExpressionLocation(const QString& item)>;
void SlowUpdateFrequencies(int row, int caseCount, const CaseLocations& locate);
// Over the engine's locations and the cases of the last analysis.
void SlowUpdateFrequencies(int row);

// A loading as the dictionary shows it: 4 decimals without trailing zeros.
QString TopicWeightText(double weight);

// The topic of a row handed to the drop panel's selection: "SUBSTITUTION" refuses
// ("Not allowed"), "EXCLUSION LIST" takes the keyword lines as one undo entry,
// "NEW CATEGORY" shows the Add Words dialog with the keywords and their loadings
// and the exceptions (0) under the topic's name, and on OK adds the spelling
// corrections as substitutions and removes the topic; any category or "<ROOT>"
// changes nothing. True when the model changed.
bool SaveTopicToDropTarget(int row, const DropSelection& target,
                           const std::function<bool(const AddWordsRequest&)>& addWords);

// The keyword lines of a topic offered for the exclusion list.
QString TopicExclusionText(int row);

// A comparison chart's stored look under [CHARTING] of the project: the type letter
// ("V" vertical bars, "H" horizontal bars, "L" line), the statistic and the palette.
QString ChartSettingText(QChar type, int statistic, int palette);
// False for a malformed value.
bool ParseChartSetting(const QString& text, QChar& type, int& statistic, int& palette);

// What the topic window borrows for these commands; each command stays hidden
// while its hook is unset.
struct TopicPanelHooks {
  // The segments (sentences, else paragraphs) holding any of the items (blanks as "_").
  std::function<std::vector<SampleSegment>(const QStringList& items, bool sentences)>
      sampleSegments;
  // Keyword retrieval of the items joined by character 31.
  std::function<void(const QString& items)> retrieveCodes;
  // Keyword-in-context of the words, the window floating beside the topic window.
  std::function<void(const QString& words)> keywordInContext;
  // The "Add new words" dialog with the lines; true when the exclusion list changed.
  std::function<bool(const QString& lines)> addToExclusionList;
  // The table saver with a grid and its title.
  std::function<void(QTableView* grid, const QString& title)> saveGrid;
  // The topic window left or joined its page.
  std::function<void(bool docked)> dockedChanged;
};
TopicPanelHooks& topicPanelHooks();

}  // namespace vx
