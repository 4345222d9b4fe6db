/*
 * Builds and runs AI queries about words and suggestion items through an AiHub. Each query clears
 * the hub's data, cuts its items into data blocks with GatherIntoBlocks, adds the prompt lines,
 * runs the hub, and then reads the response file to check tree items or to show the text. Only
 * level-1 items that are not hidden, past position 0, take part; related-item queries send tree
 * positions so that the answers can point back at the items.
 */
#include "ai/AIWordQueries.h"

#include <QFile>

#include "ai/AIAnswers.h"
#include "ai/AIHub.h"
#include "ai/AIQueryLines.h"
#include "services/TextUtilities.h"

namespace vx {

namespace {

// The text before " (" of every item that takes part, in tree order.
QStringList takingPart(const std::vector<SuggestionItem>& tree) {
  QStringList items;
  for (int p = 0; p < int(tree.size()); ++p)
    if (TakesPart(tree, p)) items << SuggestionText(tree[p].text);
  return items;
}

}  // namespace

// The item that crosses AIBlockTokenLimit stays in the block it pushed over the limit. The count
// returned is the hub's DataFileCount, so callers reset the counters before gathering.
int GatherIntoBlocks(AiHub& hub, const QStringList& items) {
  QStringList block;
  for (const QString& item : items) {
    block << item;
    if (EstimateTokenCount(block.join(QStringLiteral("\r\n"))) > AIBlockTokenLimit)
      hub.SaveDataFile(block);
  }
  // The last, smaller block is saved as well.
  if (!block.isEmpty()) hub.SaveDataFile(block);
  return hub.DataFileCount;
}

QString SuggestionText(const QString& itemText) {
  // "house (4)" gives "house"; an item without " (" gives empty text.
  const int p = itemText.indexOf(QStringLiteral(" ("));
  return p < 0 ? QString() : itemText.left(p);
}

bool TakesPart(const std::vector<SuggestionItem>& tree, int position) {
  // Out-of-range positions and position 0 never take part.
  if (position <= 0 || position >= int(tree.size())) return false;
  return tree[position].level == 1 && !tree[position].hidden;
}

bool AskAboutWords(AiHub& hub, const QString& question, const QStringList& items) {
  // The data is cleared and the prompt built before the counters are reset and the blocks saved.
  hub.DeleteAIData();
  hub.Prepare();
  hub.AddCustomQuestion(question);
  ResetDataCounters(hub);
  const int blocks = GatherIntoBlocks(hub, items);
  const bool done = hub.ExecuteMultiple(blocks, 101, QStringLiteral("Custom Word Question"));
  // The response is shown only when the query finished and showText is set; an unreadable file
  // shows empty text.
  if (done && hub.hooks.showText) {
    QFile f(AiHub::ResponseFileName());
    QString text;
    if (f.open(QIODevice::ReadOnly)) text = QString::fromUtf8(f.readAll());
    hub.hooks.showText(text, hub.QueryInfo(true));
  }
  hub.SetInfo(true);
  return done;
}

bool CustomSelection(AiHub& hub, const QString& question, std::vector<SuggestionItem>& tree) {
  hub.DeleteAIData();
  ResetDataCounters(hub);
  const int blocks = GatherIntoBlocks(hub, takingPart(tree));
  // Prompt lines are added only when there are blocks to send.
  if (blocks > 0) {
    hub.Prepare();
    hub.AddTopic();
    AddSelectionRequest(hub.UserTxt, question);
    hub.AddLanguage();
  }
  const bool done = hub.ExecuteMultiple(blocks, 102, QStringLiteral("Custom selection"));
  if (done) CheckSelectedSuggestions(ResponseFileLines(), tree);
  return done;
}

bool SelectRelatedItems(AiHub& hub, const QString& word, std::vector<SuggestionItem>& tree) {
  hub.DeleteAIData();
  ResetDataCounters(hub);
  // Each item goes out under its tree position, so that an answer's number
  // names that item again even with section headings in between.
  QStringList lines;
  for (int p = 0; p < int(tree.size()); ++p)
    if (TakesPart(tree, p))
      lines << QString::number(p) + QStringLiteral(") ") + SuggestionText(tree[p].text);
  const int blocks = GatherIntoBlocks(hub, lines);
  if (blocks > 0) {
    hub.Prepare();
    hub.AddTopic();
    AddPromptLine(
        hub.UserTxt,
        QStringLiteral("Here are some words and phrases that may be related to the word \"") +
            word + QLatin1Char('"'));
    AddRelatedCategoryRequest(hub.UserTxt);
    hub.AddLanguage();
  }
  const bool done = hub.ExecuteMultiple(blocks, 102, QStringLiteral("Related phrases"));
  if (done) CheckRelatedSuggestions(hub, tree);
  return done;
}

// Trimmed item texts, each followed by CR LF; the result is empty when nothing is checked, and
// ExplainRelationship then sends nothing.
QString CheckedSuggestionLines(const std::vector<SuggestionItem>& tree) {
  QString text;
  for (int p = 0; p < int(tree.size()); ++p)
    if (TakesPart(tree, p) && tree[p].checked)
      text += SuggestionText(tree[p].text).trimmed() + QStringLiteral("\r\n");
  return text;
}

bool ExplainRelationship(AiHub& hub, const QString& word, const QString& keptItems) {
  if (keptItems.trimmed().isEmpty()) return false;
  hub.DeleteAIData();
  // No data blocks here: the kept items go straight into DataTxt.
  hub.MaxDataTokens = hub.TotalDataTokens = 0;
  hub.Prepare();
  hub.AddTopic();
  AddPromptLine(hub.UserTxt, QStringLiteral("Here are some words that may be related to \"") +
                                 word + QLatin1Char('"'));
  AddPromptLine(hub.UserTxt, QStringLiteral("Please explain succintly why they are related to ") +
                                 word + QLatin1Char('.'));
  AddPromptLine(hub.UserTxt, QStringLiteral("If it is not related, just say \"not related\""));
  hub.AddLanguage();
  hub.DataTxt = DecodeIniText(keptItems);
  hub.Execute(10, QStringLiteral("Explanation"));
  hub.SetInfo(true);
  return !hub.QueryCancelled;
}

bool RunAIAssistant(AiHub& hub, const QString& question) {
  // Only the role as system text and the question as user text; it waits for the hub after
  // Execute, then calls SetInfo(false).
  hub.SystemTxt.clear();
  hub.AddRole();
  hub.UserTxt.clear();
  hub.AddCustomQuestion(question);
  hub.Execute(10, QStringLiteral("Generic"));
  hub.Wait();
  hub.SetInfo(false);
  return !hub.QueryCancelled;
}

void CheckSelectedSuggestions(const QStringList& answerLines, std::vector<SuggestionItem>& tree) {
  QStringList wanted;
  // Lines are trimmed and matched case-insensitively against the whole item text, so " House"
  // checks the item "house (4)", but "The house" does not. Checks are only added, never cleared.
  for (const QString& line : answerLines) wanted << line.toUpper().trimmed();
  for (int p = 0; p < int(tree.size()); ++p)
    if (TakesPart(tree, p) && wanted.contains(SuggestionText(tree[p].text), Qt::CaseInsensitive))
      tree[p].checked = true;
}

void CheckRelatedSuggestions(AiHub& hub, std::vector<SuggestionItem>& tree) {
  hub.ResponseList = ResponseFileLines();
  hub.ResponseToResponseDict(true);
  // Starts at 1 because position 0 never takes part. An item is checked only when the answer for
  // its number says SYNONYM or RELATED, in any letter case; earlier checks are kept.
  for (int p = 1; p < int(tree.size()); ++p) {
    if (!TakesPart(tree, p)) continue;
    const auto it = hub.ResponseDict.constFind(p);
    if (it == hub.ResponseDict.constEnd()) continue;
    const QString category = it->trimmed().toUpper();
    if (category == QLatin1String("SYNONYM") || category == QLatin1String("RELATED"))
      tree[p].checked = true;
  }
}

}  // namespace vx
