/*
 * Keeps the one program-wide TExtractionSettings, created on first use, and its setters that clamp
 * the phrase-length and phrase-count bounds, reporting changes through lengthsChanged when that
 * hook is set. It also edits the phrase search's ignored list through an input query, and owns the
 * shared 32-bit generator that seed generation advances.
 */
#include "frequencies/ExtractionSettings.h"

#include <QDateTime>
#include <QObject>
#include <algorithm>

#include "frequencies/NamedEntities.h"
#include "frequencies/Phrases.h"
#include "services/UserInteraction.h"

namespace vx {

TExtractionSettings& extractionSettings() {
  static TExtractionSettings settings;
  return settings;
}

void TExtractionSettings::MinWordsChange(int value) {
  // The upper limit follows MaxWords but never exceeds 19. With MaxWords 5, a value of 8 is stored
  // as 5, and MaxWords itself is left as it was.
  MinWords = std::clamp(value, 2, std::min(19, MaxWords));
  if (lengthsChanged) lengthsChanged(MinWords, MaxWords);
}

void TExtractionSettings::MaxWordsChange(int value) {
  // With MinWords 4, a value of 3 is stored as 4.
  MaxWords = std::clamp(value, std::max(2, MinWords), 20);
  if (lengthsChanged) lengthsChanged(MinWords, MaxWords);
}

void TExtractionSettings::NbMaxPhrasesChange(int value) {
  NbMaxPhrases = std::clamp(value, 10, 200000);
  if (lengthsChanged) lengthsChanged(MinWords, MaxWords);
}

void TExtractionSettings::NEMinFreqChange(int value) {
  NEMinFreq = value;
  namedEntities().KeepMinFrequency(value);
}

void TExtractionSettings::RefreshButtons() {
  if (SeedValue.isEmpty()) GenerateSeedBtnClick();
}

void TExtractionSettings::GenerateSeedBtnClick() {
  SeedValue = QString::number(NextProgramRandom());
}

bool TExtractionSettings::RemovedPhrasesBtnClick() {
  TStringList& list = phraseSearch().IgnoredPhrases;
  QStringList lines;
  for (int i = 0; i < list.Count(); ++i) lines << list[i];
  QString text = lines.join(QLatin1Char('\n'));
  const QString caption = QObject::tr("Hidden phrases");
  // A cancelled query leaves the list untouched. On success every non-blank line is kept,
  // untrimmed and with duplicates.
  if (!interaction().inputQuery(caption, QObject::tr("Items") + QLatin1Char(':'), text, true, -1))
    return false;
  list.Clear();
  for (const QString& line : text.split(QLatin1Char('\n')))
    if (!line.trimmed().isEmpty()) list.Add(line);
  return true;
}

QString TExtractionSettings::removedPhrasesCaption() const {
  const int count = phraseSearch().IgnoredPhrases.Count();
  QString caption = QObject::tr("Hidden phrases");
  if (count > 0) caption += QStringLiteral(" (%1)").arg(count);
  return caption;
}

qint32& ProgramRandSeed() {
  static qint32 seed = 0;
  return seed;
}

qint32 NextProgramRandom() {
  quint32 state = quint32(ProgramRandSeed());
  // Unsigned arithmetic wraps modulo 2^32 with no signed overflow. From the start state 0, the
  // draws are 1, then 134775814.
  state = state * 134775813u + 1u;
  ProgramRandSeed() = qint32(state);
  return ProgramRandSeed();
}

qint32 RandomizeProgramRandom() {
  ProgramRandSeed() = qint32(quint32(QDateTime::currentMSecsSinceEpoch() & 0xffffffffu));
  return ProgramRandSeed();
}

}  // namespace vx
