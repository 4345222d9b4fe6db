#pragma once
// Plain computations behind the topic window's views: hit lines with their marks,
// the words of a topic's cloud, the topic map (exponent, scaling limits, rotation,
// bubbles, links, closest topics), the detailed results (band keys, factor summary,
// top words, heat colours) and the sequence and statistics of a model series.
#include <QColor>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

#include "classification/WordEmbedding.h"

namespace vx {

// ---- Hit lines and cloud -------------------------------------------------------------

// The line with the hit keyword marked yellow and bold, the topic keywords green.
QString HighlightHitLine(const QString& line, const QString& keyword,
                         const QStringList& topicKeywords);
// The four mark texts removed (the text copy of the hit grid).
QString StripHitMarks(const QString& html);
// The words of every topic number of a "NO" cell (a merged topic lists several),
// at most 50 per topic, from the loaded topic vectors.
ScoredList TopicCloudItems(const QString& noCell);

// ---- Topic map -----------------------------------------------------------------------

struct TopicCorrelations {
  std::vector<std::vector<float>> r;  // r[c][row], as read from topics.cor
  QStringList names;
  int count() const { return int(names.size()); }
};
// "topics.cor" and, when present, the names of "topics.name". Throws on an unreadable file.
TopicCorrelations LoadTopicCorrelations(const QString& corFile, const QString& nameFile);
// Exponent of the similarities from the strongest correlation between two topics.
double MapExponent(double strongest);
double StrongestCorrelation(const TopicCorrelations& c, int* positivePairs = nullptr);
struct MdsLimits {
  double tolerance;
  int iterations;
};
MdsLimits TopicMdsLimits(int topics);
// The map of the topics: n x 2 coordinates (empty when the scaling failed).
std::vector<std::pair<double, double>> ComputeTopicMap(const TopicCorrelations& c);
// Rotation of the knob (degrees).
std::pair<double, double> RotatePoint(double x, double y, int degrees);
// Radius factor of a topic from the statistic of field `field` (1-based) of the
// stats text: its value over the largest, times 3; 0 for an unknown topic, the
// smallest radius when the largest is 0.
double BubbleSize(const QString& statsText, int field, int topic);
// The statistics the bubbles can show: (caption, field), EIGENVALUE left out after NMF.
std::vector<std::pair<QString, int>> BubbleStatistics(const QString& statsText, bool nmf);
// Pairs i < j (0-based) with a positive weight round(10000 r), strongest first, and
// how many the "Link Strength" position draws.
struct TopicLink {
  int i, j, weight;
};
std::vector<TopicLink> TopicLinkList(const TopicCorrelations& c);
int LinksDrawn(int position, int count);
// Rows of the correlation table of a selected topic (1-based): number, name, value.
struct ClosestTopic {
  int number;
  QString name;
  QString correlation;
};
std::vector<ClosestTopic> ClosestTopics(const TopicCorrelations& c, int selected, bool all);

// ---- Detailed results ----------------------------------------------------------------

struct TopicResults {
  QStringList words;                         // in band order
  std::vector<std::vector<double>> weights;  // weights[word][topic], band order
  std::vector<int> keys;                     // band key of each word, ascending
  // Factor analysis: "Factor", "Eigenvalue", "% Variance", "Tot Variance" per factor.
  std::vector<QStringList> summary;
  std::vector<double> eigenvalues;
  int topics = 0;
};
// The result file (NMF.OUT or FACTORS.OUT) in band order. Throws on an unreadable file.
TopicResults LoadTopicResults(const QString& fileName, bool factors);
// Band key of a word: round(1000 - 1000 x best + 10000 x dominant topic).
int BandKey(const std::vector<double>& weights);
// Highest number of top words: 30, or fewer when the table has fewer words.
int MaxTopWords(int wordCount);
// "Topic t" then the N best words, each with " (weight)" when asked.
std::vector<QStringList> TopWordRows(const TopicResults& r, int n, bool withWeights);
// Ctrl + copy: the words of each row, each followed by a blank, lower case.
QString TopWordsPlainText(const std::vector<QStringList>& rows);
// The largest |v| below 1 of the table; undefined correlations (-9) are left out.
double HeatMaximum(const std::vector<std::vector<double>>& values);
// Background of a cell; invalid (default) for 0 and values of 1 or more.
QColor HeatColor(double v, double heatMax);

// ---- Series of topic models ----------------------------------------------------------

// The numbers of topics of a series: Min, Min + Step, ..., always ending on Max.
std::vector<int> SeriesSequence(int minTopics, int maxTopics, int step);
int SeriesReplications(bool nmf, bool randomSeed, int replications);
QString SeriesStatisticsHeader(bool nmf);
// One model's line from the run state; `ran` false leaves the statistics empty.
QString SeriesStatisticsLine(int topics, int run, bool nmf, const QString& seed, bool ran);
// "Topic modeling batch #n" for the next series of this program run.
QString NextSeriesBatchName();

}  // namespace vx
