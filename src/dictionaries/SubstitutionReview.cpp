/*
 * Turns the engine's replacement report into table rows and reads the lexicon file of the current
 * lemmatization list as plain lines. The remaining helpers store a word as its own replacement,
 * take the word of a lexicon line and look in the change journal for substitution entries.
 */
#include "dictionaries/SubstitutionReview.h"

#include <QFile>
#include <QRegularExpression>
#include <algorithm>

#include "dictionaries/ChangeJournal.h"
#include "dictionaries/SubstitutionEdits.h"
#include "dictionaries/TextLines.h"

namespace vx {

std::vector<TransformationRow> TransformationRows(const QString& engineText) {
  std::vector<TransformationRow> rows;
  for (QString line : engineText.split(QRegularExpression(QStringLiteral("\r?\n")))) {
    if (line.trimmed().isEmpty()) continue;
    // Turning '=' into TAB lets one split give all three fields: "RAN=RUN<TAB>3" yields original
    // RAN, substituted RUN, length 3, freq "3" and inverted "NAR".
    line.replace(u'=', u'\t');
    const QStringList f = line.split(u'\t');
    TransformationRow r;
    r.original = f.value(0);
    r.substituted = f.value(1);
    r.length = static_cast<int>(r.original.size());
    r.freq = f.value(2);
    r.inverted = r.original;
    std::reverse(r.inverted.begin(), r.inverted.end());
    rows.push_back(r);
  }
  return rows;
}

QStringList LoadLexiconLines() {
  const QString file = LexiconFileName();
  if (!QFile::exists(file)) {
    QFile f(file);
    if (f.open(QIODevice::WriteOnly)) f.close();
    return {};
  }
  try {
    QStringList lines = ReadTextFileLines(file).lines;
    lines.removeAll(QString());
    return lines;
  } catch (...) {
    return {};
  }
}

void KeepWordInvariant(const QString& word) { AddLemmaException(word, word); }

bool CanUndoSubstitutions(const ChangeJournal& journal) {
  return std::any_of(journal.entries().begin(), journal.entries().end(),
                     [](const auto& e) { return e.code.endsWith(u'S'); });
}

QString LexiconWord(const QString& line) { return line.section(u'=', 0, 0); }

}  // namespace vx
