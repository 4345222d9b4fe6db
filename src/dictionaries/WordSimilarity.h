#pragma once
// Phonetic codings and spelling similarity of single words. Every routine is a
// pure function; the speller stores one language key per dictionary word and
// ranks its candidates with the similarity measures.
#include <QString>
#include <cstdint>

namespace vx {

struct TDoubleMetaphoneAnswer {
  QString primary;
  QString alternate;
};

// --- Phonetic keys ----------------------------------------------------------------------

QString SoundexCode(const QString& word, int length);
// The Soundex code folded into one integer: letter, first digit base 26, the
// rest base 7, times 9 plus the length. 0 for an empty word.
std::int32_t SoundexNumber(const QString& word, int length);
QString FrenchPhoneticCode(const QString& word);
std::int32_t FrenchSoundex(const QString& word);
std::int32_t SpanishSoundex(const QString& word);
std::int32_t ItalianSoundex(const QString& word);
std::int32_t DutchSoundex(const QString& word);
double Phonex(const QString& word);
bool SamePhonex(const QString& word1, const QString& word2);
// German umlauts and ß are expanded (AE, OE, UE, SS) before coding, so that
// "MÜLLER" and "MUELLER" meet.
TDoubleMetaphoneAnswer DoubleMetaphone(const QString& word);
bool SameDoubleMetaphone(const QString& word1, const QString& word2);
QString Metaphone(const QString& word);
bool SameMetaphone(const QString& word1, const QString& word2);

// Best-fit 7-bit form: accents dropped, anything else outside ASCII becomes '?'.
QString AsciiBestFit(const QString& word);

// --- String similarity ------------------------------------------------------------------

double JaroWinklerSimilarity(const QString& word1, const QString& word2, bool ignoreCase);
int DamerauLevenshteinDistance(const QString& word1, const QString& word2);
double DamerauLevenshteinSimilarity(const QString& word1, const QString& word2);
// 0 as soon as the threshold can no longer be reached.
double BoundedEditSimilarity(const QString& word1, const QString& word2, double threshold);
double LevenshteinSimilarity(const QString& word1, const QString& word2);

}  // namespace vx
