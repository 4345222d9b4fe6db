#pragma once
// The categorization process file ".vmodel": a UTF-8 text file (BOM, CR LF) with
// the sections "[EXCLUSION]", "[SUBSTITUTION]", "[CATEGORIZATION]",
// "[EXPANDED]", "[OPTIONS]" and the model information "[PROTECTION]" ... "[END]".
#include <QString>
#include <QStringList>
#include <vector>

#include "dictionaries/CategorizationModel.h"

namespace vx {

inline const QString kModelExtension = QStringLiteral(".vmodel");

// The name with its extension replaced by ".vmodel".
QString ModelFileName(const QString& name);

// The file's lines. With processing options the selection, text-preparation and
// sampling options are added (the work copy of an analysis).
QStringList CategorizationProcessLines(const TCategorizationModel& model,
                                       bool withProcessingOptions);

// Puts the lines of a model file into the model and its settings. Lines that
// cannot be read are skipped and returned (1-based line numbers).
std::vector<LineProblem> ReadCategorizationProcessLines(TCategorizationModel& model,
                                                        const QStringList& lines,
                                                        bool withProcessingOptions);

// Writes the model to `fileName` with its extension replaced by ".vmodel"; a
// name holding ".vcat" writes nothing (archives are written elsewhere). Failures
// are reported to the user; the model then stays modified. True when written.
bool SaveCategorizationProcess(TCategorizationModel& model, const QString& fileName,
                               bool withProcessingOptions);

// Reads a model file into the model. Lines that cannot be read are reported with
// their numbers and skipped. Throws std::runtime_error when the file cannot be
// read; the model's closing steps (not modified, results out of date) run anyway.
void LoadCategorizationProcess(TCategorizationModel& model, const QString& fileName,
                               bool withProcessingOptions);

// The same on the main window's model.
bool SaveCategorizationProcess(const QString& fileName, bool withProcessingOptions);
void LoadCategorizationProcess(const QString& fileName, bool withProcessingOptions = false);

}  // namespace vx
