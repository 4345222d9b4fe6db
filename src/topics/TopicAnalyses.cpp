/*
 * Turns the topic grid into a temporary custom dictionary and keeps it active for the lifetime of
 * a scope. TopicDictionaryLines flattens the text from BuildTopicDictionary into
 * category/item/weight lines. TopicSubstitutionLines gathers the grid's spelling corrections, and
 * TopicTemporaryDictionary combines both in custom dictionary mode. TopicAnalysisScope hands that
 * dictionary to a TemporaryAnalysisScope; on destruction it ends that scope first and only then
 * reloads the topic vectors. The hooks are a single process-wide instance that the topic window
 * reads.
 */
#include "topics/TopicAnalyses.h"

#include <QHash>

#include "frequencies/ExtractionSettings.h"
#include "topics/Enrichment.h"
#include "topics/TopicModeling.h"

namespace vx {

// Function-local static: one instance for the whole program, built on the first call.
TopicAnalysisHooks& topicAnalysisHooks() {
  static TopicAnalysisHooks hooks;
  return hooks;
}

// Unindented lines name the current category; tab-indented lines are its entries "item (weight)".
// For example "Price" followed by "\tcheap (0.75)" yields "Price\tcheap\t0.75". Entries before any
// category line get an empty category.
QStringList TopicDictionaryLines(const QString& dictionaryText) {
  QStringList lines;
  QString category;
  for (const QString& line : dictionaryText.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
    if (!line.startsWith(u'\t')) {
      category = line;
      continue;
    }
    QString entry = line;
    while (entry.startsWith(u'\t')) entry.remove(0, 1);
    // lastIndexOf keeps an item that itself contains " (" whole; only the last parenthesis is
    // taken as the weight.
    const qsizetype open = entry.lastIndexOf(QStringLiteral(" ("));
    // Entries with " (" at position 0, with no " (", or with no closing ")" are dropped.
    if (open <= 0 || !entry.endsWith(u')')) continue;
    const QString item = entry.left(open);
    // Takes the text after " (" and before the final ")": for "cheap (0.75)" the size is 12 and
    // open is 5, so mid(7, 4) gives "0.75".
    const QString weight = entry.mid(open + 2, entry.size() - open - 3);
    lines << category + u'\t' + item + u'\t' + weight;
  }
  return lines;
}

QStringList TopicSubstitutionLines() {
  const TopicGrid& g = topicRunState().Grid;
  QStringList lines;
  for (int r = 0; r < g.rowCount(); ++r) {
    QString cell = g.cell(r, QStringLiteral("SPELLING CORRECTIONS"));
    // CRLF is replaced before a lone LF, so a CRLF becomes one separator and not two.
    cell.replace(QStringLiteral("\r\n"), QStringLiteral("; ")).replace(u'\n', QStringLiteral("; "));
    for (const QString& entry : cell.split(QStringLiteral("; "), Qt::SkipEmptyParts)) {
      const qsizetype at = entry.indexOf(u'=');
      // Entries with no "=" or starting with "=" are skipped.
      if (at <= 0) continue;
      const QString word = entry.left(at).trimmed();
      // Stray semicolons are stripped from the correction, so "colour = color;" becomes
      // "colour=color".
      const QString correction = entry.mid(at + 1).remove(u';').trimmed();
      if (!word.isEmpty() && !correction.isEmpty()) lines << word + u'=' + correction;
    }
  }
  return lines;
}

// Only the unindented lines of the unweighted dictionary text are kept, and those are the category
// names.
QStringList TopicCategoryNames() {
  QStringList names;
  for (const QString& line :
       BuildTopicDictionary(false).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
    if (!line.startsWith(u'\t')) names << line;
  return names;
}

TemporaryDictionary TopicTemporaryDictionary() {
  TemporaryDictionary d;
  d.lines = TopicDictionaryLines(BuildTopicDictionary(extractionSettings().isTopicWeights));
  d.substitutions = TopicSubstitutionLines();
  d.runMode = kCustomDictionaryMode;
  return d;
}

TopicAnalysisScope::TopicAnalysisScope()
    : scope_(std::make_unique<TemporaryAnalysisScope>(TopicTemporaryDictionary())) {}

// Resetting first restores the main analysis, so the vectors reload against it. A failed reload is
// swallowed so that the destructor never throws.
TopicAnalysisScope::~TopicAnalysisScope() {
  scope_.reset();
  try {
    LoadTopicVectors();
  } catch (...) {
  }
}

// When two run items share an uppercase spelling, the later one wins. For example, the name
// "price" with the run item "PRICE" gives "PRICE".
QStringList NamesAsRunItems(const QStringList& names, const QStringList& runItems) {
  QHash<QString, QString> byUpper;
  for (const QString& item : runItems) byUpper.insert(item.toUpper(), item);
  QStringList out;
  for (const QString& name : names) out << byUpper.value(name.toUpper(), name);
  return out;
}

}  // namespace vx
