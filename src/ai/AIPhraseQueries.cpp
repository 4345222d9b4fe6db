/*
 * Builds and runs the phrase window's AI queries on the shared hub. Each one clears the hub's data
 * and counters, fills the prompt, splits numbered lines into blocks with GatherIntoBlocks and
 * sends them with ExecuteMultiple, or sends one Execute request. Afterwards the response file is
 * read back into the hub's ResponseDict to fill results or check suggestions. Parsed multi-block
 * queries pass rule type 102, free questions 101.
 */
#include "ai/AIPhraseQueries.h"

#include <QFile>

#include "ai/AIAnswers.h"
#include "ai/AIHub.h"
#include "ai/AIQueryLines.h"
#include "services/TextUtilities.h"

namespace vx {

namespace {

QString quoted(const QString& text) { return u'"' + text + u'"'; }

// Shows the whole response file with the batch summary; if the file cannot be read the window
// still opens, with empty text. Nothing happens without a showText hook.
void showAnswer(AiHub& hub) {
  if (!hub.hooks.showText) return;
  QFile f(AiHub::ResponseFileName());
  QString text;
  if (f.open(QIODevice::ReadOnly)) text = QString::fromUtf8(f.readAll());
  hub.hooks.showText(text, hub.QueryInfo(true));
}

}  // namespace

bool PhraseSuggestionTakesPart(const std::vector<SuggestionItem>& tree, int position) {
  // Positions 0 and 1 never take part, nor any index past the end; in a five-item tree, position 4
  // at level 2 and not hidden does.
  if (position < 2 || position >= int(tree.size())) return false;
  return tree[position].level == 2 && !tree[position].hidden;
}

QMap<int, QString> ClassifyPhrases(AiHub& hub, const QStringList& phrases, const QString& custom) {
  // Old data files, counters and parsed answers go before the prompt is rebuilt, so this query
  // starts from an empty ResponseDict.
  hub.DeleteAIData();
  ResetDataCounters(hub);
  hub.ResponseDict.clear();
  hub.Prepare();
  if (!custom.isEmpty()) {
    AddPromptLine(hub.UserTxt, QStringLiteral("Please categorize the following phrases ") + custom);
    AddPromptLine(hub.UserTxt,
                  QStringLiteral("Return one response per line with the phrase number and "
                                 "the category name. The output should look like this:"));
    AddPromptLine(hub.UserTxt, QStringLiteral("1) categoriy name"));
    AddPromptLine(hub.UserTxt, QString());
    AddPromptLine(hub.UserTxt, QStringLiteral("Do not add comments, reasoning, or explanation."));
  } else {
    // Topic and language lines are added only to the grammatical prompt; the custom one goes
    // without them.
    hub.AddTopic();
    AddPromptLine(hub.UserTxt,
                  QStringLiteral("Please categorize the following phrases using their grammatical "
                                 "categories."));
    AddPromptLine(hub.UserTxt,
                  QStringLiteral("Return one response per line with the phrase number and "
                                 "the grammatical category. It should look like this:"));
    AddPromptLine(hub.UserTxt, QStringLiteral("1) noun phrase"));
    AddPromptLine(hub.UserTxt, QString());
    AddPromptLine(hub.UserTxt, QStringLiteral("Do not add comments, reasoning, or explanation."));
    hub.AddLanguage();
  }
  QStringList lines;
  // Phrases are numbered from 1 and lowered: {"Big Dog", "red car"} go out as "1) big dog" and "2)
  // red car", and that number is the key the answers come back under.
  for (int i = 0; i < phrases.size(); ++i)
    lines << QString::number(i + 1) + QStringLiteral(") ") + phrases[i].toLower();
  const int blocks = GatherIntoBlocks(hub, lines);
  const QString name = custom.isEmpty() ? QStringLiteral("Syntactic classifification")
                                        : QStringLiteral("Custom classifification");
  QMap<int, QString> answers;
  if (hub.ExecuteMultiple(blocks, 102, name)) {
    hub.ResponseList = ResponseFileLines();
    hub.ResponseToResponseDict(true);
    // Keys outside 1..phrases.size() are dropped, so an answer numbered 3 for two phrases is
    // ignored.
    for (auto it = hub.ResponseDict.cbegin(); it != hub.ResponseDict.cend(); ++it)
      if (it.key() >= 1 && it.key() <= phrases.size()) answers.insert(it.key(), it->trimmed());
  }
  // The summary is set whether or not the query ran to its end.
  hub.SetInfo(true);
  return answers;
}

bool SelectRelatedPhrases(AiHub& hub, const QString& phrase, std::vector<SuggestionItem>& tree) {
  hub.DeleteAIData();
  ResetDataCounters(hub);
  QStringList lines;
  // If tree positions 3 and 5 take part, they go out as "2)" and "3)" and sent is {3, 5}.
  std::vector<int> sent;  // tree position of each number, from 2
  for (int p = 0; p < int(tree.size()); ++p) {
    if (!PhraseSuggestionTakesPart(tree, p)) continue;
    lines << QString::number(int(sent.size()) + 2) + QStringLiteral(") ") +
                 SuggestionText(tree[p].text).trimmed();
    sent.push_back(p);
  }
  const int blocks = GatherIntoBlocks(hub, lines);
  // With no suggestion to send, returns false before the prompt is built or anything is sent.
  if (blocks == 0) return false;
  hub.Prepare();
  hub.AddTopic();
  AddPromptLine(
      hub.UserTxt,
      QStringLiteral("Here are some phrases and words that may be related to the phrase ") +
          quoted(phrase));
  AddRelatedCategoryRequest(hub.UserTxt);
  hub.AddLanguage();
  const bool done = hub.ExecuteMultiple(blocks, 102, QStringLiteral("Related phrases"));
  if (done) {
    hub.ResponseList = ResponseFileLines();
    hub.ResponseToResponseDict(true);
    for (auto it = hub.ResponseDict.cbegin(); it != hub.ResponseDict.cend(); ++it) {
      // Answer key 3 gives k = 1 and so tree[sent[1]]; keys outside the sent range are skipped.
      const int k = it.key() - 2;
      if (k < 0 || k >= int(sent.size())) continue;
      const QString answer = it->trimmed().toUpper();
      // Only an exact SYNONYM or RELATED answer, in any letter case, checks the item; no item is
      // ever unchecked here.
      if (answer == QLatin1String("SYNONYM") || answer == QLatin1String("RELATED"))
        tree[sent[k]].checked = true;
    }
  }
  return done;
}

bool CustomPhraseSelection(AiHub& hub, const QString& question, std::vector<SuggestionItem>& tree) {
  hub.DeleteAIData();
  ResetDataCounters(hub);
  QStringList items;
  for (int p = 0; p < int(tree.size()); ++p)
    if (PhraseSuggestionTakesPart(tree, p)) items << SuggestionText(tree[p].text).trimmed();
  const int blocks = GatherIntoBlocks(hub, items);
  if (blocks == 0) return false;
  hub.Prepare();
  hub.AddTopic();
  AddSelectionRequest(hub.UserTxt, question);
  hub.AddLanguage();
  const bool done = hub.ExecuteMultiple(blocks, 102, QStringLiteral("Custom selection"));
  if (done) {
    QStringList wanted;
    // Each answer line is compared whole with the trimmed suggestion text, letter case ignored, so
    // a line carrying a number or extra words matches nothing.
    for (const QString& line : ResponseFileLines()) wanted << line.toUpper().trimmed();
    wanted.sort();
    for (int p = 0; p < int(tree.size()); ++p)
      if (PhraseSuggestionTakesPart(tree, p) &&
          wanted.contains(SuggestionText(tree[p].text).trimmed(), Qt::CaseInsensitive))
        tree[p].checked = true;
  }
  return done;
}

bool ExplainPhraseRelationship(AiHub& hub, const QString& phrase, const QString& keptItems) {
  // A blank kept list returns before the hub's data is cleared.
  if (keptItems.trimmed().isEmpty()) return false;
  hub.DeleteAIData();
  ResetDataCounters(hub);
  hub.Prepare();
  hub.AddTopic();
  AddPromptLine(
      hub.UserTxt,
      QStringLiteral("Here are some phrases that may be related to the phrase ") + quoted(phrase));
  AddPromptLine(hub.UserTxt, QStringLiteral("Please explain succintly why they are related to ") +
                                 phrase + u'.');
  AddPromptLine(hub.UserTxt,
                QStringLiteral("If it is not related, just return ") + quoted("**NOT RELATED**"));
  hub.AddLanguage();
  // The decoded kept items become the single data text, sent in one Execute request rather than in
  // blocks.
  hub.DataTxt = DecodeIniText(keptItems);
  hub.Execute(10, QStringLiteral("Explanation"));
  hub.SetInfo(true);
  return !hub.QueryCancelled;
}

bool AskAboutPhrases(AiHub& hub, const QString& question, const QList<QPair<int, QString>>& items) {
  hub.DeleteAIData();
  hub.Prepare();
  // An empty question gives the fixed incomplete-phrases prompt with CRLF line ends.
  if (question.isEmpty()) {
    hub.UserTxt = QStringLiteral("Can you identify phrases that are incomplete\r\n") +
                  QStringLiteral(
                      "Only list those incomplete phrases. One per line.  Don't "
                      "provide any explanation or comment\r\n") +
                  QStringLiteral("\r\n");
  } else {
    hub.AddCustomQuestion(question);
  }
  ResetDataCounters(hub);
  QStringList lines;
  for (const auto& [number, text] : items)
    lines << QString::number(number) + QStringLiteral(") ") + text.toLower();
  const int blocks = GatherIntoBlocks(hub, lines);
  const bool done = hub.ExecuteMultiple(blocks, 101, QStringLiteral("Custom"));
  // The answer is shown only when the whole batch ran.
  if (done) showAnswer(hub);
  hub.SetInfo(true);
  return done;
}

}  // namespace vx
