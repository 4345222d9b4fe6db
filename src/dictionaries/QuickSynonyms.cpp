/*
 * Looks up English synonyms and related words for the dictionary windows, using the engine's
 * lemmatizer, a legacy thesaurus file found in the program folder, and the English WordNet
 * database. Results are collected into sorted lists without repeats through addSorted. The two Get
 * functions turn such a list into CR LF text passed through the current model's case rule. The
 * legacy thesaurus is opened anew on each call and kept open by none.
 */
#include "dictionaries/QuickSynonyms.h"

#include <QDir>

#include "dictionaries/CategorizationModel.h"
#include "dictionaries/MyThs.h"
#include "dictionaries/WordNet.h"
#include "engine/TW_Common_Interface.h"
#include "services/Folders.h"

namespace vx {

namespace {

// Every word, the last one included, ends with CR LF, and the case rule is applied once to the
// whole text.
QString casedLines(const QStringList& words) {
  QString out;
  for (const QString& w : words) out += w + QLatin1String("\r\n");
  return currentModel().ApplyCaseSensitivity(out);
}

// The insertion point comes from a binary search, so the list must already be sorted, and a word
// equal to the one found there is dropped.
void addSorted(QStringList& list, const QString& word) {
  const auto it = std::lower_bound(list.begin(), list.end(), word);
  if (it == list.end() || *it != word) list.insert(it, word);
}

}  // namespace

QString LemmatizeEnglishWord(const QString& word) {
  QString lemma;
  // Any exception from the engine falls back to the word itself, as an empty lemma does.
  try {
    lemma = twCommon_Lemmatizer_Lemmatize(word, QStringLiteral("English"));
  } catch (...) {
    lemma.clear();
  }
  return lemma.isEmpty() ? word : lemma;
}

QString LegacyThesaurusFile() {
  const QDir folder(programFolders().ProgramFolder);
  // Scanning the entries and comparing without case finds the file however its name is spelled,
  // and the first match wins.
  for (const QString& name : folder.entryList(QDir::Files))
    if (name.compare(QLatin1String("English.Ths"), Qt::CaseInsensitive) == 0)
      return folder.filePath(name);
  return {};
}

QStringList LegacyThesaurusSynonymsOf(const QString& file, const QString& word,
                                      const std::function<QString(const QString&)>& lemmatize,
                                      int* lookups) {
  QStringList out;
  if (lookups) *lookups = 0;
  if (file.isEmpty()) return out;
  std::unique_ptr<ThesaurusData> data = LegacyThesaurusCreate();
  if (!LegacyThesaurusOpen(*data, file)) return out;
  // The look-up is counted before querying with the lowercased word, so a look-up that throws is
  // still counted.
  auto lookUp = [&](const QString& w) {
    if (lookups) ++*lookups;
    for (const QString& s : LegacyThesaurusSynonyms(*data, w.toLower())) addSorted(out, s);
  };
  try {
    lookUp(word);
    const QString lemma = lemmatize ? lemmatize(word) : word;
    // A second look-up happens only when the lemma differs, e.g. "running" giving "run". With no
    // lemmatizer the word is its own lemma, so only one look-up is made.
    if (lemma != word) lookUp(lemma);
  } catch (...) {
    // A damaged entry leaves what was found so far.
  }
  LegacyThesaurusFree(data);
  return out;
}

QString GetLegacyThesaurusSynonyms(const QString& word) {
  return casedLines(LegacyThesaurusSynonymsOf(LegacyThesaurusFile(), word, LemmatizeEnglishWord));
}

QString GetAddictThesaurusSynonyms(const QString& word) {
  const WordNet& db = englishWordNet();
  if (!db.isOpen()) return {};
  QStringList words = db.Synonyms(word, true);
  for (const QString& w : db.Related(word, WordRelation::Similar, true)) addSorted(words, w);
  return casedLines(words);
}

QStringList DefinitionWordList(const QString& entry,
                               const std::function<QStringList(const QString&)>& findMatch) {
  QString word = entry;
  // E.g. "run* (verb)" becomes "run*", which has a wildcard, loses its trailing "*" and is matched
  // as "run*". "apple (noun)" gives just "apple".
  if (const qsizetype paren = word.indexOf(u'('); paren >= 0) word = word.left(paren).trimmed();
  if (!word.contains(u'*')) return word.isEmpty() ? QStringList() : QStringList{word};
  while (!word.isEmpty() && QStringLiteral(" #*?").contains(word.back())) word.chop(1);
  return findMatch ? findMatch(word + u'*') : QStringList();
}

QStringList RelatedWords(const WordNet& db, const QString& word, bool more) {
  QStringList out;
  auto add = [&out](const QStringList& words) {
    for (const QString& w : words) addSorted(out, w);
  };
  add(db.Related(word, WordRelation::Types, true));
  const QStringList typeOf = db.Related(word, WordRelation::TypeOf, true);
  add(typeOf);
  add(db.Related(word, WordRelation::Parts, true));
  add(db.Related(word, WordRelation::PartOf, true));
  add(db.Related(word, WordRelation::Similar, true));
  if (more) {
    QString last = word;
    // The last type-of word supplies the attributes, and with none the word itself does.
    for (const QString& t : typeOf) {
      add(db.Related(t, WordRelation::TypeOf, true));
      last = t;
    }
    add(db.Related(last, WordRelation::Attribute, true));
  }
  return out;
}

QStringList AntonymWords(const WordNet& db, const QString& word) {
  return db.Related(word, WordRelation::Antonym, true);
}

std::unique_ptr<TThesaurus>& primaryThesaurus() {
  static std::unique_ptr<TThesaurus> thesaurus;
  return thesaurus;
}

}  // namespace vx
