#pragma once
// The text variables to analyse and the variables to relate them to, and the
// exploration wizard's sampling and estimates, without widgets.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <random>

namespace vx {

// --- Choose Variables --------------------------------------------------------------------------

// SetVariables: the checked names become the chosen lists (text variables in
// ChosenTextVariables, the count in mainState()); true when at least one text
// variable is checked, which enables both EXPLORE and RUN EXPERT MODE.
bool SetVariables(const QStringList& checkedText, const QStringList& checkedIndependent);

// Candidates of the "In relation with:" list: every variable of the open data
// except character, document, memo, wide-character and picture variables and
// the record identifier "R3C_N0", in list order.
QStringList IndependentVariableCandidates();

// Names joined by commas; a name holding a blank, a comma or a quote is quoted
// (a quote inside doubled), so that SplitDelimitedNames gives them back.
QString JoinDelimitedNames(const QStringList& names);

// [VARIABLES] "DEPENDENT" and "INDEPENDENT" of the project options.
struct StoredVariableChoice {
  QStringList text, independent;
};
StoredVariableChoice ReadVariableNames();
// Writes both keys from the chosen lists.
void SaveVariableNames();

// --- Configuration wizard ----------------------------------------------------------------------

// Every case up to 30 cases, else every (N div 30)-th.
int SampleStep(int caseCount);

// A snippet of a text: a line drawn at random, then the following lines, each
// followed by a blank, until the snippet is longer than 75 characters or the
// lines run out.
QString SampleSnippet(const QString& text, std::mt19937& random);

struct SampleText {
  QStringList snippets;
  qint64 totalCharacters = 0;  // of the sampled documents, whole
  int caseCount = 0;           // of the data
};
// GetSampleText over the open data: the sampled cases read by record number,
// each chosen text variable's document as plain text; empty documents skipped.
SampleText GetSampleText(const QStringList& textVariables, std::mt19937& random);

// W: round(T / snippets × N / 7), halves to even; nothing without a snippet.
std::optional<qint64> EstimateWords(qint64 totalCharacters, int snippets, int caseCount);

// "Add words with:" minimum by the estimated words; 20,001 to 30,000 give 10
// like the sizes below them.
int MinStatForWords(qint64 words);
// 5 × trunc(W / 60,000), kept between 5 and 100.
int TopicsForWords(qint64 words);
// The phrase window's minimum frequency: 3, or round(W / 100,000) above 200,000.
int PhraseMinimumForWords(qint64 words);

// What the sample gives the wizard's controls; `estimated` is false when the
// sample held no text, and the controls keep their values.
struct WizardEstimate {
  bool estimated = false;
  qint64 words = 0;
  int minStat = 0;
  int topics = 0;
  int phraseMinimum = 3;
};
WizardEstimate EstimateFromSample(const SampleText& sample);

// The detector's answer "name TAB code" split; an answer without TAB is all name.
struct LanguageGuess {
  QString name, code;
};
LanguageGuess SplitLanguageGuess(const QString& answer);

// "<none>", then the names without extension of the ".stop" lists of the
// shared and program Proof folders and of the Dictionaries folder, each once,
// sorted without regard to case.
QStringList ExclusionLanguageEntries();
// The ".stop" list of a language entry (shared Proof folder first, then the
// program's, then the Dictionaries folder); empty when none holds it.
QString LocateStopList(const QString& language);

// The words of the last exploration, kept until exit.
struct WizardState {
  bool WizardPrepared = false;
  QString GuessedLanguage;
  QString GuessedLanguageCode;
  // Entries of the "In relation with:" list after FillIndepList.
  int IndependentCandidateCount = 0;
};
WizardState& wizardState();

// The engine's detector on a sample: created with the program's Proof folder,
// asked about the first 500 characters, freed. An empty guess when it cannot
// tell or cannot be created.
LanguageGuess GuessLanguage(const QString& sample);

}  // namespace vx
