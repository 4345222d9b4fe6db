#include "frequencies/ExtractionSettings.h"

#include <algorithm>

namespace vx {

TExtractionSettings& extractionSettings() {
  static TExtractionSettings settings;
  return settings;
}

void TExtractionSettings::MinWordsChange(int value) {
  MinWords = std::clamp(value, 2, std::min(19, MaxWords));
  if (lengthsChanged) lengthsChanged(MinWords, MaxWords);
}

void TExtractionSettings::MaxWordsChange(int value) {
  MaxWords = std::clamp(value, std::max(2, MinWords), 20);
  if (lengthsChanged) lengthsChanged(MinWords, MaxWords);
}

void TExtractionSettings::NbMaxPhrasesChange(int value) {
  NbMaxPhrases = std::clamp(value, 10, 200000);
  if (lengthsChanged) lengthsChanged(MinWords, MaxWords);
}

}  // namespace vx
