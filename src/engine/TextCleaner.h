#pragma once
// Turns document text into cleaned sentences for the phrase and word-vector tools: one line per
// sentence, words upper-cased, punctuation reduced to commas, foreign characters dropped, words
// optionally stemmed or substituted, and every word counted.
#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

struct sb_stemmer;

namespace vx {

class TTextCleaner {
 public:
  TTextCleaner();
  ~TTextCleaner();
  TTextCleaner(const TTextCleaner&) = delete;
  TTextCleaner& operator=(const TTextCleaner&) = delete;

  bool CaseSensitive = false;
  int Nbwords = 0;
  int NbSub = 0;
  bool Stemming = false;

  void AdjustCharacters(bool IsNumeric, const QString& AddedChar1, const QString& AddedChar2);
  // Creates or overwrites the output file; false when it cannot be created.
  bool OpenTextfile(const QString& Filename);
  void CloseTextFile();
  bool Fileopen() const { return file_.isOpen(); }
  void SaveCleanSentence(const QString& S, int RecordNumber);
  void AddSubstitution(const QStringList& AList, QChar Delimiter);
  void LoadStopWords(const QStringList& WordList);
  bool IsStopWord(const QString& word) const { return StopWords.contains(word); }
  // Cleans the words (one per line) like any text and saves them UTF-8 with a byte-order mark.
  bool FixAndSaveStopWords(const QString& WordList, const QString& Filename);
  // Lines "word count" with the count beside them, in the order the words were first met.
  using FreqList = std::vector<std::pair<QString, int>>;
  void GetHighAndLowFreqList(FreqList& AList, FreqList& BList, int MinFreq, int MinFreq2) const;
  // Reads "<name>.lemm" from the zip archive; a missing archive is ignored, a damaged one or a
  // missing member throws std::runtime_error naming the archive.
  void LoadLemm(const QString& Filename);
  void LoadStemmer(const QString& StemmerName);
  // The Snowball algorithm of a stemmer name, or empty when the name selects none.
  static QByteArray StemmerAlgorithm(const QString& StemmerName);
  void TextToCleanSentence(const QString& TheText, QStringList& SList);

  int WordCount(const QString& word) const { return AWordDict.value(word, 0); }
  const QStringList& Lines() const { return LineList; }

 private:
  void WordEnd(QString& o, qsizetype wordStart);
  bool IsValid(QChar c) const { return ValidChar.contains(c.unicode()); }
  bool IsEmbedded(QChar c) const { return EmbeddedChar.contains(c.unicode()); }
  void Write(const QByteArray& bytes);
  void Flush();

  QHash<QString, QString> SubstDict;
  QHash<QString, int> AWordDict;
  QStringList wordOrder_;
  QStringList LineList;
  QByteArray TextBuf;
  QFile file_;
  bool isSubst = false;
  QSet<char16_t> ValidChar;
  QSet<char16_t> EmbeddedChar;
  sb_stemmer* AStemmer = nullptr;
  QSet<QString> StopWords;
  QString scratch_;
};

}  // namespace vx
