#pragma once
// The word-vector table: one row of numbers per word, loaded from a word2vec
// text file (similar words and phrases for the main, phrase and named-entity
// windows) or from a topic model (one column per topic: topic vectors and the
// phrases that go with a topic). The phrase and sentence indexes tie the
// frequent phrases of "hits.sen" to the sentences of "sentences.txt".
//
// The vectors are trained by the companion program vx-word2vec and the phrases
// found by the phrase tool, both run as child processes so that closing a
// project can stop them.
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace vx {

// Word numbers of one sentence (rows of the table); 32 bits, so a table of any
// size can index its sentences.
using WordArray = std::vector<quint32>;
// Sentence numbers of one phrase.
using IntegerArray = std::vector<qint32>;

// One hit of a result list: the text and its score x 10000, rounded.
struct ScoredItem {
  QString text;
  int score = 0;
  bool operator==(const ScoredItem&) const = default;
};
using ScoredList = QList<ScoredItem>;
// Score descending, then text in ordinal order.
void SortByScoreThenText(ScoredList& list);

class TWordEmbedding {
 public:
  TWordEmbedding();
  ~TWordEmbedding();
  TWordEmbedding(const TWordEmbedding&) = delete;
  TWordEmbedding& operator=(const TWordEmbedding&) = delete;

  double vSumX = 0, vSQRTSumX2 = 0;
  double vSumY = 0, vSumY2 = 0, vsumXY = 0;
  bool IsComputing = false;
  std::vector<double> RMatrix;  // NbRows x NbCols, row after row
  std::vector<double> RVector, RVector2;
  std::vector<double> SumX, SQRTSumX2;
  QStringList WordList;
  QHash<QString, int> WordIndex;
  int NbRows = 0;
  int NbCols = 0;
  int MinCount = 5;
  int Dimension = 100;
  bool Loaded = false;
  QString EmbFilename;
  std::vector<WordArray> SentenceWordIndex;
  bool NeedToLoadSentences = true;
  QStringList PhraseLst;
  // Phrase -> sentence numbers; PhraseOrder keeps the order of first reading.
  QHash<QString, IntegerArray> PhraseIndex2;
  QStringList PhraseOrder;

  double at(int row, int col) const { return RMatrix[std::size_t(row) * NbCols + col]; }

  void Clear(bool ClearAll);
  void ClearSentences();
  // Throws std::runtime_error when the file cannot be read or holds no vector.
  void FastLoadFromTextFile(const QString& Filename);
  // Throws on an unreadable file, a weight that is no number or a short line.
  void LoadTopicModel(const QString& Filename);
  double CorrelCols(int Col1, int Col2) const;
  double ScoreWordList(const QStringList& AList, int TopicNo) const;
  void FindSimilar(const QString& S, ScoredList& ResultList, double MinR);
  void FindSimilarPhrases(const QString& S, const QStringList& PhraseList, ScoredList& ResultList,
                          ScoredList* ResultWords, double MinR);
  void LoadPhrasesAndSentences(const QString& PhraseFilename, const QString& SentenceFilename,
                               const QStringList* InList, int MinFreq, int MaxPhrases);
  void CreateTopicVectors(double MinR, double TMR, ScoredList& TPList, ScoredList& FPList);

  // Runs of the companion programs.
  void ComputeWord2Vec(const QString& InputFile, bool WaitAndLoad, const QString& OutputFile);
  bool ExtractPhrases(const QString& InputFile, const QString& SParamStr);
  bool EmbeddingStillRunning() const;
  void KillWord2Vec(bool Force);

  double CorrelRowWithVector(int row) const;

 private:
  void PrepareRowSums();
  void setProbeSums();
  bool BuildProbeVector(const QString& text, std::vector<double>& vector) const;
};

// The program's table: created by the main window at start-up, freed at exit.
std::unique_ptr<TWordEmbedding>& MainEmbedding();
// 1 scores a phrase by the mean correlation of its words, 2 by its context.
int& PhraseSimilarityMode();
// The cleaned query of the last FindSimilarPhrases.
QString& LastPhraseQuery();
// Set whenever a companion program starts; cleared by KillWord2Vec.
bool& EmbeddingProcessStarted();

// What the table reaches outside itself; each member has a working default.
struct EmbeddingHooks {
  std::function<QString()> word2vecProgram;                 // vx-word2vec beside the program
  std::function<QString()> extractProgram;                  // the phrase tool
  std::function<bool(const QString& phrase)> phraseHidden;  // the phrase window's hidden phrases
  std::function<void(const QString& caption)> setCaption;   // the main window's caption
  std::function<QString()> workFolder;
};
EmbeddingHooks& embeddingHooks();

// The main table loaded from its file when that file exists, it is not loaded
// and no training runs (the windows' lazy load). False when no vectors can be had.
bool EnsureMainEmbeddingLoaded();

}  // namespace vx
