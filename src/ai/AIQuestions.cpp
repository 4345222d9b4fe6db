/*
 * Custom questions are stored per query type as numbered settings keys. They are read back
 * decoded, trimmed and deduplicated, and written in one-line form. Saving also removes keys beyond
 * the new list from the program settings file and, when one is named, from the options file. The
 * other helpers check, remember and shorten question text.
 */
#include "ai/AIQuestions.h"

#include "platform/IniFile.h"
#include "services/Folders.h"
#include "services/Settings.h"
#include "services/TextUtilities.h"

namespace vx {

namespace {
constexpr int MaxQuestions = 30;
}

QStringList LoadCustomQuestions(const QString& queryType) {
  QStringList list;
  for (int i = 1; i <= MaxQuestions; ++i) {
    const QString q =
        DecodeIniText(ReadIniString(queryType, QString::number(i), QString())).trimmed();
    // Repeats are compared without letter case and the first one wins, so "Why?" at key 1 and
    // "why?" at key 4 leave only "Why?".
    if (!q.isEmpty() && !list.contains(q, Qt::CaseInsensitive)) list << q;
  }
  return list;
}

QString QuestionOneLine(const QString& question) {
  QString line = EncodeIniText(question);
  // A question that ends in a line break would otherwise end in a dagger after encoding.
  if (line.endsWith(QChar(0x2020))) line.chop(1);
  return line;
}

void SaveCustomQuestions(const QString& queryType, const QStringList& questions) {
  for (int i = 0; i < questions.size(); ++i)
    WriteIniString(queryType, QString::number(i + 1), QuestionOneLine(questions[i]));
  // Earlier, longer lists must not come back.
  QStringList files{programFolders().ProgramIniFile};
  if (!OptionsFileName().isEmpty()) files << OptionsFileName();
  for (const QString& file : files) {
    TIniFile ini(file);
    for (const QString& key : ini.ReadSection(queryType)) {
      bool ok = false;
      const int n = key.toInt(&ok);
      // Keys that are not numbers go, and so do numbers past the list. With three questions, keys
      // "4" to "30" and a key "x" are deleted.
      if (!ok || n > questions.size()) ini.DeleteKey(queryType, key);
    }
  }
}

bool QuestionAcceptable(const QString& text) { return text.trimmed().size() >= 10; }

void RememberQuestion(QStringList& questions, const QString& question) {
  const QString q = question.trimmed();
  // The newest question goes first. A repeat keeps its old position and is not moved to the top.
  if (!q.isEmpty() && !questions.contains(q, Qt::CaseInsensitive)) questions.prepend(q);
}

QString ShortenEntry(const QString& text, const std::function<bool(const QString&)>& fits) {
  if (fits(text)) return text;
  QString s = text;
  while (!s.isEmpty() && !fits(s + QStringLiteral("..."))) {
    const int blank = s.lastIndexOf(QLatin1Char(' '));
    // Without a blank the cut goes character by character, so it always ends.
    s = blank > 0 ? s.left(blank) : s.left(s.size() - 1);
  }
  return s + QStringLiteral("...");
}

}  // namespace vx
