#pragma once
// The extracted entities sent to an AI service: numbered lines in blocks, the
// categorizing prompt and the free question, and the answers mapped back to
// grid rows. Only the entity texts leave the program.
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace vx {

class AiHub;

// "n) entity" lines (n the grid row from 1, the entity lower-cased) in
// ceil(R / 100) blocks of at most ceil(R / blocks) + 1 lines.
QList<QStringList> EntityBlocks(const QStringList& entities);

// "Categorize extracted entities...": true when the query ran to its end;
// `categories` then maps grid rows (from 1) to the answers.
bool CategorizeEntities(AiHub& hub, const QStringList& entities, QMap<int, QString>& categories);
// "Ask a question...": true when the query ran to its end; `answer` holds the reply.
bool AskAboutEntities(AiHub& hub, const QString& question, const QStringList& entities,
                      QString& answer);

}  // namespace vx
