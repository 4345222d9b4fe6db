#pragma once
// The settings of the four extraction analyses (topics, phrases, named entities,
// misspellings), one program-wide object read by each analysis at the moment of
// use. The settings window shows them; members carry its controls' names and
// start values. Setters keep the ranges and the rules between controls.
#include <QString>
#include <functional>

namespace vx {

struct TExtractionSettings {
  // Page "Topics".
  bool isNNMF = false;  // else isFA
  int SegmentBy = 2;    // "by Document", "by Paragraph", "by Sentence", "Window of words"
  int NbWords = 25;     // 1 .. 200
  double MinWeightSpin = 0.2;
  bool isRandomSeed = true;  // else isFixedSeed
  QString SeedValue;
  int nbTopicWords = 0;
  int MinTopicWords = 2;
  bool isCoherenceOrder = true;  // else isExtractionOrder
  bool ShowRelated = false;
  bool isTopicEnrichment = true;
  bool Exhaustive = false;
  int TopicConfidenceLevel = 3;
  bool isTopicMisspellings = true;
  bool isTopicWeights = true;
  int CoherenceMetrix = 1;

  // Page "Phrases".
  int MinWords = 2;         // 2 .. 19
  int MaxWords = 5;         // 2 .. 20, never below MinWords
  int NbMaxPhrases = 5000;  // 10 .. 200000
  bool RemoveEndWithStop = true;
  bool RemoveInCat2 = false;
  bool isOverlap = true;
  bool isPartialContext = true;  // else isFullContext
  bool isRemoveSuggestions = false;
  bool isHighlightSuggestions = false;

  // Page "Named Entities".
  int NEMinFreq = 3;  // 1 .. 9999
  bool RemoveInCat = false;
  bool isRemoveCommon = false;

  // Page "Misspellings".
  int ConfidenceLevel = 2;
  int MinFreq = 2;  // 1 .. 100000
  bool NoCatwords = true;
  bool UnknowninCat = true;
  bool WordsInPhrases = true;

  // "Min words:" changed: the maximum follows; the phrase grid drops shorter rows.
  void MinWordsChange(int value);
  // "Max words:" changed: the minimum follows; the phrase grid drops longer rows.
  void MaxWordsChange(int value);
  void NbMaxPhrasesChange(int value);
  // "Min total frequency:" changed: the entity grid drops the rows found less often.
  void NEMinFreqChange(int value);
  // "Highlight suggestions ..." is usable only while suggestions are not removed.
  bool highlightSuggestionsEnabled() const { return !isRemoveSuggestions; }
  // "words" of "Window of words" shows only for that segmentation.
  bool nbWordsVisible() const { return SegmentBy == 3; }

  // Rules between the controls of the window (its RefreshButtons).
  bool topicMisspellingsEnabled() const { return isTopicEnrichment; }
  bool minTopicWordsVisible() const { return nbTopicWords > 0; }
  bool seedPanelVisible() const { return isNNMF; }
  bool seedValueEnabled() const { return isNNMF && !isRandomSeed; }
  // A loading below 0.2 shows red.
  bool minWeightLow() const { return MinWeightSpin < 0.2 - 1e-9; }
  // Fills an empty SeedValue, so that the box never stays empty.
  void RefreshButtons();
  // "Generate a random number ...": the program generator's next state into SeedValue.
  void GenerateSeedBtnClick();
  // "Hidden phrases" button: the phrase window's hidden phrases edited as lines;
  // blank lines dropped. False when cancelled.
  bool RemovedPhrasesBtnClick();
  // "Hidden phrases", with " (count)" when the list holds any.
  QString removedPhrasesCaption() const;

  // Called after a length change with the new bounds (the phrase window prunes).
  std::function<void(int minWords, int maxWords)> lengthsChanged;
};

TExtractionSettings& extractionSettings();

// The program's 32-bit pseudo-random generator (state x 134775813 + 1): the seed
// button draws from it; a random topic run reseeds it from the clock.
qint32& ProgramRandSeed();
qint32 NextProgramRandom();
// Reseeds from the clock and returns the new state.
qint32 RandomizeProgramRandom();

}  // namespace vx
