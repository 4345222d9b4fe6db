#pragma once
// After a topic run: frequent phrases related to the topics through word vectors,
// the best appended to the keywords, a name per topic, the topic-by-topic
// correlations ("topics.cor"), the display order from their clustering and the
// three most related topics of each. Also the state the suggestions pane reads.
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

#include "classification/WordEmbedding.h"

namespace vx {

struct TopicEnrichmentState {
  std::unique_ptr<TWordEmbedding> TopicEmbedding;
  // "topic TAB score TAB score TAB phrase TAB count" with score x 10000 attached.
  ScoredList TPList;
  // "topic TAB score TAB exception score TAB phrase" with an ordering key attached.
  ScoredList FPList;
  int LastMaxPhrases = 0;
  double TopicConfidence = 0.85;
  bool TopicsEnriched = false;
  // Data rows of the grid when the last enrichment started.
  int TopicGridRows = 0;
  QString TopicStatsText;
  // Suggestions pane: "word TAB correction" lines; "group/entry" lines of checked
  // entries; entries the user dragged (1: to the exceptions, 2: to the phrases).
  QString SpellingCorrections;
  QString CheckedSuggestions;
  std::vector<std::pair<QString, int>> MovedSuggestions;
};
TopicEnrichmentState& topicEnrichment();

// Phrase limit of the sentence index: 15 per topic + 1500, 5000 more when exhaustive.
int MaxTopicPhrases(int nbTopics, bool exhaustive);
// Score a phrase needs to join the keywords, by confidence level 0 (Low) .. 3 (Highest).
double TopicConfidenceFor(int level);

// The whole enrichment of the current grid (nbTopics: the number asked for).
// Throws when the topic model file cannot be read for the correlations.
void EnrichTopics(int nbTopics);
void AppendPhrasesToKeywords();
void NameTopics();
// "NO" TAB columns 4 to 7, heading line included, CR LF line ends.
QString BuildTopicStatsText();
// Correlations, "topics.cor", RELATED TOPICS and ORDER. Throws on an unreadable
// model file.
void CorrelateTopics();
// The last run's model into TopicEmbedding (empty when its file is missing).
void LoadTopicVectors();
// At most 50 words of a topic (1-based) with weight round(10000 x loading) > 0.
ScoredList TopicCloudWords(int topic);

// Naming tests, over the keyword list.
int MinWordRank(const QString& phrase, const QStringList& keywords);
bool StemMatch(const QString& a, const QString& b);
bool NoWordOverlap(const QString& x, const QString& name);
// The keywords of a cell: split at "; ", empty parts left out.
QStringList SplitKeywords(const QString& cell);

}  // namespace vx
