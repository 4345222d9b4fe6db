#pragma once
// Which variables of the project hold geographic information, kept under [MAPPING] of the
// project options file, and the list of map projections.
#include <QString>
#include <QStringList>

#include "charts/Geocoding.h"

namespace vx {

// Variable box contents: "<none>", then string variables (location boxes) or floating-point
// variables (coordinate boxes), without "R3C_N0", in the data file's order.
QStringList MappingLocationBox();
QStringList MappingCoordinateBox();

// The box entry to select: a saved name found after "<none>", else the first conventional
// name (";"-separated) in the box, else "<none>".
QString SelectMappingVariable(const QStringList& box, const QString& saved,
                              const QString& conventional);

// The boxes' choices from [MAPPING] (names found in the current boxes) and the defaults.
MappingChoices LoadMappingVariables();
// Writes every key, the defaults trimmed; sets CurrentProjection.
void SaveMappingVariables(const MappingChoices& choices);
// The projection last loaded or saved in this run.
QString& CurrentProjection();

// "projections.txt" of the GIS folder, one projection a line; throws when it cannot be read.
QStringList LoadProjections(const QString& file);
QString ProjectionsFile();
// The text between the first ":" and the next ")", at most 8 characters.
QString ProjectionCode(const QString& projection);

// The other box already holding the name (not "<none>"), for "Variable already used!".
bool MappingVariableUsed(const QString& name, const QStringList& others);

}  // namespace vx
