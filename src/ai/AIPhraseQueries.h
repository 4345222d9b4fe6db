#pragma once
// AI queries about the phrase window's phrases: classification of the grid's
// phrases, the selection among its suggestions, explanations, incomplete
// phrases and free questions. Prompts, data blocks and what the answers change.
#include <QMap>
#include <QString>
#include <QStringList>
#include <vector>

#include "ai/AIWordQueries.h"

namespace vx {

class AiHub;

// A suggestion of the phrase window takes part from tree position 2 on, at level 2 and
// not hidden.
bool PhraseSuggestionTakesPart(const std::vector<SuggestionItem>& tree, int position);

// "Find syntactic categories..." (custom empty) or "Perform custom classification..." of the
// grid's phrases (row numbers from 1). Returns the answers by row number; nothing when the
// query did not run to its end.
QMap<int, QString> ClassifyPhrases(AiHub& hub, const QStringList& phrases, const QString& custom);
// "Select related phrases...": the suggestions sent under their numbers (2, 3, ...) whose
// answer is synonym or related get checked.
bool SelectRelatedPhrases(AiHub& hub, const QString& phrase, std::vector<SuggestionItem>& tree);
// "Custom selection...": the suggestions named by an answer line (letter case ignored).
bool CustomPhraseSelection(AiHub& hub, const QString& question, std::vector<SuggestionItem>& tree);
// "Explain relationship...": false (nothing sent) when the kept list is blank.
bool ExplainPhraseRelationship(AiHub& hub, const QString& phrase, const QString& keptItems);
// "Remove incomplete phrases..." (question empty) or "Ask a question...": numbered items,
// the answer shown in the text window.
bool AskAboutPhrases(AiHub& hub, const QString& question, const QList<QPair<int, QString>>& items);

}  // namespace vx
