#pragma once
// Configuration of the default engine instance (instance 0) before the
// documents of a run are handed over: token rules, lemmatizer or stemmer,
// exclusion and substitution lists and the dictionary, by run mode
// (RunState::EngineRunMode). Every list is handed over on every run, empty
// when its option is off, so that an option switched off between two runs
// takes effect.
//
//   ConfigureEngineFromSettings();   // instance 0 cleared before, batch opened after
//   ... twCommon_ContentAnalysis_ProcessTextString(...) per document ...
//   twCommon_ContentAnalysis_EndUpdate(0);
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

#include "dictionaries/CategorizationModel.h"

namespace vx {

// Configures instance 0 from the main window's settings and model, opens its work
// database and a batch, and sets NonEmptyCaseCount to 0. Progress texts "Initializing"
// and "Reading dictionary". Raises the stop flag when the model build asked to stop.
void ConfigureEngineFromSettings();

// The active model's dictionary in the engine's text form (ActiveModel.h); in run mode 0
// also saved as "dict.txt" in the work folder. Weights are written with "." whatever the
// user's decimal separator; categories and expressions are handed over as they stand.
QString BuildDictionaryText();

// Lower-cased, with its first character upper-cased ("hELLO" -> "Hello").
QString CapitalizeWord(const QString& word);

// The exclusion text: the items each followed by CR LF; when case sensitive the items
// lower-cased, then each once more in CapitalizeWord form. Blank items are dropped from
// `items` first (the list box loses them too).
QString BuildExclusionText(QStringList& items, bool caseSensitive);

// The substitution text: "word=correction" per automatic correction, then (when
// `withGrid`) "word=replacement" per grid row whose trimmed word is not empty and not
// already corrected. Lines end in CR LF.
QString BuildSubstitutionText(const std::vector<std::pair<QString, QString>>& corrections,
                              const std::vector<SubstitutionRow>& grid, bool withGrid);

// Work folder of the run, ending with "/".
QString RunWorkFolder();

}  // namespace vx
