#pragma once
// The proximity plot's numbers: for target items, every other item ranked by its
// similarity to the target in the pair table of the last co-occurrence computation,
// the bars of the plot and the automatic choice of the closest items.
#include <QString>
#include <QStringList>
#include <vector>

#include "cooccurrence/CrossArray.h"

namespace vx {

struct ProximityRow {
  QString target, item;
  int together = 0;     // "CO-OCCURS"
  int itemAlone = 0;    // "DO NOT": the item's own count minus the pair count
  int targetAlone = 0;  // "IS ABSENT": the target's own count minus the pair count
  double similarity = 0;
};

// Rows of each target (in target order) with every non-target item of similarity above
// 0, read from the target's own row of the table (width = items.size()); sorted by
// similarity descending. A target missing from the items gives no rows.
std::vector<ProximityRow> ProximityRows(const QStringList& items, const TCrossArray& table,
                                        const QStringList& targets);

// Heading of the similarity column: "Cosine" for cases, second order or the cosine
// coefficient (list position 3), else the coefficient's text up to its first blank or
// apostrophe.
QString ProximityCoefficientHeading(bool caseMode, bool secondOrder, int coefficientIndex,
                                    const QString& coefficientText);
// The three count columns are hidden for cases, the cosine and second order.
bool ProximityCountsHidden(bool caseMode, bool secondOrder, int coefficientIndex);
// round(similarity x 50) bullets.
QString ProximityStrength(double similarity);
// The status sentence of a table row.
QString ProximitySentence(const ProximityRow& row);

struct ProximityPlot {
  QStringList items;                        // plotted, in bar order
  std::vector<std::vector<double>> values;  // per target, per item; dual: first negated
  double largest = 0;                       // largest similarity of the plotted rows
};
// The bars for the checked items that are not targets, ordered alphabetically or by
// strength (largest round(1000 x similarity), ties in case-sensitive text order).
ProximityPlot BuildProximityPlot(const std::vector<ProximityRow>& rows, const QStringList& targets,
                                 const QStringList& checkedItems, bool alphabetical, bool dual);

// The automatic selection: pairs by strength; each visit counts for its target; an item
// is taken when it is new, not a target and its target has not passed `count` visits.
// Stops at `count` items across all targets, or when every target reached `count`.
QStringList SelectClosestItems(const std::vector<ProximityRow>& rows, const QStringList& targets,
                               int count, bool acrossAllTargets);

// Axis step from a range: 0.01 below 0.1, 0.02 below 0.2, 0.1 from 0.5, else 0.05.
double ProximityAxisStep(double range);

}  // namespace vx
