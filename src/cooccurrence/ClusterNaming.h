#pragma once
// Short names of clusters: one to three central items, or a phrase of the
// documents that joins two central items; and the item pairs that co-occur at
// least a minimum number of times.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "cooccurrence/CrossArray.h"

namespace vx {

// Where the names are looked up.
struct ClusterNameSource {
  // "record-document-paragraph-sentence" of every unit (letter 'R', 'D', 'P' or 'S')
  // holding the item: as a category, or as a leftover word when it is none.
  std::function<QStringList(const QString& item, QChar unit)> unitKeys;
  // The text of the first document variable of a record.
  std::function<QString(int record)> recordText;
  bool caseSensitive = false;
};

// Name of the cluster text (names between characters 31) for the "Occurrence:"
// option; parts joined by "; ".
QString FindClusterName(const QString& clusterText, int occurrence,
                        const ClusterNameSource& source);
// The names over the program's engine instance 0 and data module.
ClusterNameSource EngineClusterNameSource(bool caseSensitive);
// The unit letter of an occurrence option.
QChar OccurrenceUnitLetter(int occurrence);

// ---- Pairs ---------------------------------------------------------------------------------
struct PairFrequency {
  QString first, second;
  int count = 0;
  double similarity = 0;
};
// Every pair i < j of the table whose count is at least `minimum`: by count
// descending, equal counts by their text.
std::vector<PairFrequency> PairFrequencies(const QStringList& names, const TCrossArray& table,
                                           int minimum);
// Removes the pairs below a raised minimum, without reading the table again.
void RaisePairMinimum(std::vector<PairFrequency>& pairs, int minimum);
// Title of the similarity column: the coefficient's name.
QString PairSimilarityTitle(int coefficientCode);

}  // namespace vx
