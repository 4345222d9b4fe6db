#pragma once
// AI queries about the main window's words: the frequency grid's words and the
// suggestion items. Prompts, data blocks and what the answers check.
#include <QString>
#include <QStringList>
#include <vector>

namespace vx {

class AiHub;

inline constexpr int AIBlockTokenLimit = 200;

// Adds the items one by one; whenever the list's estimate passes the limit
// it becomes the next data block. Returns the number of blocks.
int GatherIntoBlocks(AiHub& hub, const QStringList& items);

// One entry per tree position; position 0 never takes part.
struct SuggestionItem {
  QString text;  // the item's text as shown
  int level = 1;
  bool hidden = false;
  bool checked = false;
};
// The text before " (", empty without it.
QString SuggestionText(const QString& itemText);
bool TakesPart(const std::vector<SuggestionItem>& tree, int position);

// Each returns whether the query ran to its end.
bool AskAboutWords(AiHub& hub, const QString& question, const QStringList& items);
bool CustomSelection(AiHub& hub, const QString& question, std::vector<SuggestionItem>& tree);
bool SelectRelatedItems(AiHub& hub, const QString& word, std::vector<SuggestionItem>& tree);
// The checked items' texts, one per line, for the user to keep or drop.
QString CheckedSuggestionLines(const std::vector<SuggestionItem>& tree);
// False (nothing sent) when the kept list is empty.
bool ExplainRelationship(AiHub& hub, const QString& word, const QString& keptItems);
bool RunAIAssistant(AiHub& hub, const QString& question);

// Answer lines matched to the items, letter case ignored.
void CheckSelectedSuggestions(const QStringList& answerLines, std::vector<SuggestionItem>& tree);
// "3) related" or "3) synonym" checks the item at tree position 3 (the number it was sent with).
void CheckRelatedSuggestions(AiHub& hub, std::vector<SuggestionItem>& tree);

}  // namespace vx
