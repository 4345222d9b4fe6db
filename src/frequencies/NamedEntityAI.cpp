/*
 * Sends a list of entity texts to an AI service through AiHub and reads its answer back.
 * EntityBlocks numbers the entities and splits them into blocks, and sendBlocks saves each block
 * as one data file. CategorizeEntities and AskAboutEntities each follow the same order: clear and
 * prepare the hub, set the prompt, zero the data counters, save the blocks, run the query, then
 * read the response file. Categorizing turns the reply into a map from row number to category. The
 * free question returns the reply text unchanged.
 */
#include "frequencies/NamedEntityAI.h"

#include <QFile>
#include <QRegularExpression>

#include "ai/AIAnswers.h"
#include "ai/AIHub.h"

namespace vx {
namespace {

// Adds a CRLF before the line only when the box already has text that does not end in a newline,
// so the prompt lines never run together.
void addLine(QString& box, const QString& line) {
  if (!box.isEmpty() && !box.endsWith(u'\n')) box += QStringLiteral("\r\n");
  box += line;
}

// Returns the number of blocks saved, which ExecuteMultiple then receives as its block count.
int sendBlocks(AiHub& hub, const QStringList& entities) {
  const QList<QStringList> blocks = EntityBlocks(entities);
  for (QStringList block : blocks) hub.SaveDataFile(block);
  return int(blocks.size());
}

// Returns an empty string when the response file cannot be opened, so a failed read looks the same
// as an empty reply.
QString responseText() {
  QFile f(AiHub::ResponseFileName());
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace

QList<QStringList> EntityBlocks(const QStringList& entities) {
  QList<QStringList> blocks;
  const int rows = int(entities.size());
  if (rows == 0) return blocks;
  // The block count is ceil(rows / 100), and each block's size limit is ceil(rows / count) + 1.
  // For 250 rows: count is 3 and full is 84 + 1 = 85, giving blocks of 85, 85 and 80 lines. For
  // 100 rows the limit is 101, so all 100 lines go in one block.
  const int count = (rows + 99) / 100;
  const int full = (rows + count - 1) / count + 1;
  QStringList block;
  for (int r = 0; r < rows; ++r) {
    // The number is the 1-based position in `entities`. It becomes the key in the categories map,
    // which ShowCategories matches against grid row + 1.
    block << QStringLiteral("%1) %2").arg(r + 1).arg(entities[r].toLower());
    if (block.size() >= full) {
      blocks << block;
      block.clear();
    }
  }
  if (!block.isEmpty()) blocks << block;
  return blocks;
}

bool CategorizeEntities(AiHub& hub, const QStringList& entities, QMap<int, QString>& categories) {
  hub.DeleteAIData();
  hub.Prepare();
  hub.AddTopic();
  hub.DataFileCount = hub.TotalDataTokens = hub.MaxDataTokens = 0;
  addLine(hub.UserTxt,
          QStringLiteral("Please categorize the following named entities, considering all possible "
                         "categories and using the full context to make the best determination. "
                         "Only provide one category per entity, and one respose per line. Return "
                         "only the number and the category."));
  addLine(hub.UserTxt, QStringLiteral("Do not add comment, resoning, or explanation."));
  hub.AddLanguage();
  const int blocks = sendBlocks(hub, entities);
  const bool done = hub.ExecuteMultiple(blocks, 101, QStringLiteral("Classify NE"));
  if (done) {
    // Blank lines are dropped, and both CRLF and LF line endings are accepted.
    hub.ResponseList =
        responseText().split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
    hub.ResponseToResponseDict(true);
    categories = hub.ResponseDict;
  }
  // Runs whether or not the query finished.
  hub.SetInfo(true);
  return done;
}

bool AskAboutEntities(AiHub& hub, const QString& question, const QStringList& entities,
                      QString& answer) {
  hub.DeleteAIData();
  hub.Prepare();
  hub.AddCustomQuestion(question);
  hub.DataFileCount = hub.TotalDataTokens = hub.MaxDataTokens = 0;
  const int blocks = sendBlocks(hub, entities);
  const bool done = hub.ExecuteMultiple(blocks, 101, QStringLiteral("Custom"));
  if (done) answer = responseText();
  hub.SetInfo(true);
  return done;
}

}  // namespace vx
