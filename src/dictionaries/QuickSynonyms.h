#pragma once
// Quick English look-ups shared by the dictionary windows: the English lemma
// of a word (the engine's "English" lemma list), the synonyms of the legacy
// thesaurus "ENGLISH.THS" and the related words of WordNet.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace vx {

class TThesaurus;
class WordNet;

// The engine's English lemma of the word; the word itself when there is none.
QString LemmatizeEnglishWord(const QString& word);

// "English.Ths" of the program folder, found without regard to case; empty when missing.
QString LegacyThesaurusFile();

// Synonyms of the word and, when its lemma differs, of the lemma, from a legacy
// thesaurus file, sorted without repeats; `lookups` counts the look-ups made.
QStringList LegacyThesaurusSynonymsOf(const QString& file, const QString& word,
                                      const std::function<QString(const QString&)>& lemmatize,
                                      int* lookups = nullptr);
// The synonyms, one per line (CR LF), with the dictionaries' case rule; empty
// when there are none or the file is missing.
QString GetLegacyThesaurusSynonyms(const QString& word);
// Synonyms and similar words of WordNet (derived forms tried), one per line,
// with the case rule; empty when the database is not installed.
QString GetAddictThesaurusSynonyms(const QString& word);

// The words the definitions window lists for an entry as shown in a list: the
// text before "(", trimmed; with "*" the dictionary words matching it (its
// trailing blanks and wildcards removed, then "*"), else the word itself.
QStringList DefinitionWordList(const QString& entry,
                               const std::function<QStringList(const QString&)>& findMatch);
// Related words, sorted without repeats: types, type of, parts, part of and
// similar words (derived forms tried); with `more`, the type-of words of each
// type-of word, then the attributes of the last of them.
QStringList RelatedWords(const WordNet& db, const QString& word, bool more);
QStringList AntonymWords(const WordNet& db, const QString& word);

// The main window's primary thesaurus package, open while a package is chosen.
std::unique_ptr<TThesaurus>& primaryThesaurus();

}  // namespace vx
