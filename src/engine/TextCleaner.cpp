/*
 * Splits text into cleaned sentences and counts words, optionally writing the sentences as UTF-8
 * lines through a buffered file. TextToCleanSentence walks the text one unit at a time,
 * upper-casing it unless CaseSensitive is set, turning bracket and clause punctuation into ", "
 * markers, and deciding at each period whether a sentence ends. Each finished word goes through
 * WordEnd, which can stem it, apply substitutions from AddSubstitution or LoadLemm, and count it
 * in AWordDict, with first-seen order kept in wordOrder_. Character sets, the stemmer and
 * substitutions affect only text cleaned after they are set.
 */
#include "engine/TextCleaner.h"

#include <libstemmer.h>

#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <stdexcept>

#include "platform/ZipMembers.h"

namespace vx {
namespace {

// Write flushes once the buffer reaches this size. The constructor reserves 4096 bytes more, so
// the final append before a flush usually fits without the buffer growing.
constexpr qsizetype kBufferSize = 64000;

bool IsAsciiLetter(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

// These units are skipped when looking for the first character of the next sentence; tabs are not
// included.
bool IsBreak(QChar c) { return c == u'\n' || c == u'\r' || c == u' '; }

}  // namespace

TTextCleaner::TTextCleaner() { TextBuf.reserve(kBufferSize + 4096); }

TTextCleaner::~TTextCleaner() {
  CloseTextFile();
  if (AStemmer) sb_stemmer_delete(AStemmer);
}

// Both sets are rebuilt from scratch on each call; with IsNumeric, the digits 0 to 9 join the
// valid set before AddedChar1.
void TTextCleaner::AdjustCharacters(bool IsNumeric, const QString& AddedChar1,
                                    const QString& AddedChar2) {
  // Whole UTF-16 units are kept, so a typographic apostrophe stays what it is.
  ValidChar.clear();
  EmbeddedChar.clear();
  if (IsNumeric)
    for (char16_t d = u'0'; d <= u'9'; ++d) ValidChar.insert(d);
  for (QChar c : AddedChar1) ValidChar.insert(c.unicode());
  for (QChar c : AddedChar2) EmbeddedChar.insert(c.unicode());
}

// Any previous file is flushed and closed first; the new file is truncated. The result reports
// only whether the open succeeded.
bool TTextCleaner::OpenTextfile(const QString& Filename) {
  CloseTextFile();
  file_.setFileName(Filename);
  TextBuf.clear();
  return file_.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

// Buffered bytes are dropped when no file is open.
void TTextCleaner::Flush() {
  if (file_.isOpen() && !TextBuf.isEmpty()) file_.write(TextBuf);
  TextBuf.clear();
}

void TTextCleaner::Write(const QByteArray& bytes) {
  TextBuf += bytes;
  if (TextBuf.size() >= kBufferSize) Flush();
}

void TTextCleaner::CloseTextFile() {
  if (!file_.isOpen()) return;
  Flush();
  file_.close();
}

// Each sentence becomes one CRLF line; a RecordNumber of 0 adds no prefix. For example, record 12
// with sentence "THE CAT " writes "12\tTHE CAT \r\n".
void TTextCleaner::SaveCleanSentence(const QString& S, int RecordNumber) {
  if (!file_.isOpen()) throw std::logic_error("the sentence file is not open");
  TextToCleanSentence(S, LineList);
  const QByteArray prefix =
      RecordNumber != 0 ? QByteArray::number(RecordNumber) + '\t' : QByteArray();
  for (const QString& line : LineList) Write(prefix + line.toUtf8() + "\r\n");
}

// Each line splits at its first delimiter, lines without one are skipped, and a later key
// overwrites an earlier one. For example, "RAN=RUN" with '=' maps RAN to RUN. Substitution is
// switched on even if nothing was added.
void TTextCleaner::AddSubstitution(const QStringList& AList, QChar Delimiter) {
  for (const QString& line : AList) {
    const qsizetype at = line.indexOf(Delimiter);
    if (at < 0) continue;
    SubstDict.insert(line.left(at), line.mid(at + 1));
  }
  isSubst = true;
}

// Only the first separator is used, chosen by precedence: apostrophe, then underscore, then space.
// Both halves are added, so "DON'T" adds "DON" and "T".
void TTextCleaner::LoadStopWords(const QStringList& WordList) {
  for (const QString& line : WordList) {
    qsizetype at = line.indexOf(u'\'');
    if (at < 0) at = line.indexOf(u'_');
    if (at < 0) at = line.indexOf(u' ');
    if (at < 0) {
      StopWords.insert(line);
    } else {
      StopWords.insert(line.left(at));
      StopWords.insert(line.mid(at + 1));
    }
  }
}

// Cleaning goes through TextToCleanSentence, so these words are also counted in AWordDict. The
// output starts with a UTF-8 byte order mark, and QSaveFile replaces the target only when commit
// succeeds.
bool TTextCleaner::FixAndSaveStopWords(const QString& WordList, const QString& Filename) {
  QStringList lines;
  TextToCleanSentence(WordList, lines);
  QByteArray bytes("\xEF\xBB\xBF");
  for (const QString& line : lines) bytes += line.toUtf8() + "\r\n";
  QSaveFile out(Filename);
  if (!out.open(QIODevice::WriteOnly)) return false;
  out.write(bytes);
  return out.commit();
}

// Both lists follow first-seen order. A word can land in both: with MinFreq 3 and MinFreq2 10, a
// count of 5 enters AList unless it is a stop word, and always enters BList.
void TTextCleaner::GetHighAndLowFreqList(FreqList& AList, FreqList& BList, int MinFreq,
                                         int MinFreq2) const {
  AList.clear();
  BList.clear();
  for (const QString& word : wordOrder_) {
    const int count = AWordDict.value(word);
    if (count >= MinFreq && !StopWords.contains(word)) AList.emplace_back(word, count);
    if (count < MinFreq2) BList.emplace_back(word, count);
  }
}

// A missing file is ignored. Otherwise the file is read as a zip whose member is the base name
// plus ".lemm": "en.v2.zip" needs "en.v2.lemm", since completeBaseName drops only the last suffix.
// Any failure is rethrown prefixed with the file name.
void TTextCleaner::LoadLemm(const QString& Filename) {
  const QFileInfo info(Filename);
  if (!info.exists()) return;
  QByteArray bytes;
  try {
    ZipMemberReader zip(Filename);
    const QString member = zip.find(info.completeBaseName() + QStringLiteral(".lemm"));
    if (member.isEmpty())
      throw std::runtime_error("the member " +
                               (info.completeBaseName() + QStringLiteral(".lemm")).toStdString() +
                               " is missing");
    bytes = zip.read(member);
  } catch (const std::exception& e) {
    throw std::runtime_error(Filename.toStdString() + ": " + e.what());
  }
  QString text = QString::fromUtf8(bytes);
  // Upper-casing matches the keys to the words, which are upper-cased unless CaseSensitive is set.
  if (!CaseSensitive) text = text.toUpper();
  AddSubstitution(text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))), u'=');
}

// Matching ignores case. Four display names map to other algorithm names, any other listed name
// passes through, and an unknown name gives an empty result.
QByteArray TTextCleaner::StemmerAlgorithm(const QString& StemmerName) {
  static const char* const kNames[] = {
      "arabic",    "armenian",   "basque",          "catalan",    "czech",   "danish",
      "dutch",     "english",    "finnish",         "french",     "german",  "hungarian",
      "irish",     "italian",    "kraaij_pohlmann", "latin",      "lovins",  "norwegian",
      "porter",    "portuguese", "romanian",        "russian",    "slovene", "spanish",
      "swedish",   "tamil",      "turkish",         "indonesian", "greek",   "nepali",
      "lithuanian"};
  const QString key = StemmerName.toLower();
  if (key == QStringLiteral("dutch (kraaij-pohlmann)")) return "kraaij_pohlmann";
  if (key == QStringLiteral("english (lovins)")) return "lovins";
  if (key == QStringLiteral("english (porter)")) return "porter";
  if (key == QStringLiteral("english (snowball)")) return "english";
  for (const char* name : kNames)
    if (key == QLatin1String(name)) return name;
  return {};
}

// The old stemmer is released first, so a failed load leaves stemming off rather than keeping the
// previous language.
void TTextCleaner::LoadStemmer(const QString& StemmerName) {
  Stemming = false;
  if (AStemmer) sb_stemmer_delete(AStemmer);
  AStemmer = nullptr;
  const QByteArray algorithm = StemmerAlgorithm(StemmerName);
  // Names the installed library lacks give no stemmer, like unknown names.
  if (!algorithm.isEmpty()) AStemmer = sb_stemmer_new(algorithm.constData(), "UTF_8");
  Stemming = AStemmer != nullptr;
}

// The word is everything in o from wordStart to its end. When it ends in a space or comma,
// trailing non-letters are trimmed while at least one unit remains, so "ABC , " becomes "ABC".
void TTextCleaner::WordEnd(QString& o, qsizetype wordStart) {
  if (wordStart < 0 || wordStart >= o.size()) return;
  // The scratch word keeps its buffer from word to word: counting a known word allocates nothing.
  QString& word = scratch_;
  word.resize(0);
  word.append(QStringView(o).mid(wordStart));
  if (word.isEmpty()) return;
  if (word.endsWith(u' ') || word.endsWith(u',')) {
    while (word.size() > 1 && !word.back().isLetter()) word.chop(1);
  }
  // Snowball receives the lowercase UTF-8 form, and the stem is upper-cased even in case-sensitive
  // mode. Only a changed form rewrites the tail of o, as for example "RUNNING " becoming "RUN ".
  if (Stemming && AStemmer) {
    const QByteArray lower = word.toLower().toUtf8();
    const sb_symbol* stem = sb_stemmer_stem(
        AStemmer, reinterpret_cast<const sb_symbol*>(lower.constData()), int(lower.size()));
    if (stem) {
      const QString upper =
          QString::fromUtf8(reinterpret_cast<const char*>(stem), sb_stemmer_length(AStemmer))
              .toUpper();
      if (upper != word) {
        o.truncate(wordStart);
        o += upper;
        o += u' ';
        word = upper;
        ++NbSub;
      }
    }
  }
  // Substitution looks up the stemmed form, and the count below is kept under the final replaced
  // form.
  if (isSubst) {
    const auto it = SubstDict.constFind(word);
    if (it != SubstDict.constEnd()) {
      o.truncate(wordStart);
      o += *it;
      o += u' ';
      word = *it;
      ++NbSub;
    }
  }
  auto it = AWordDict.find(word);
  if (it == AWordDict.end()) {
    AWordDict.insert(word, 1);
    wordOrder_ << word;
  } else {
    ++*it;
  }
  ++Nbwords;
}

void TTextCleaner::TextToCleanSentence(const QString& TheText, QStringList& SList) {
  SList.clear();
  const QString& given = TheText;
  QString w = TheText;
  if (!CaseSensitive) {
    // Unit by unit keeps positions aligned with the text as given for the sentence-end test.
    for (QChar& c : w) c = c.toUpper();
  }
  // The appended space closes the last word through the blank handling, and last is that space's
  // index.
  w += u' ';
  const qsizetype last = w.size() - 1;
  QString o;
  o.reserve(std::min<qsizetype>(w.size(), 4096) + 300);
  qsizetype wordStart = 0;

  // Runs of blanks collapse into one space. After a ", " marker the word has already been ended,
  // so it is not counted twice.
  auto blank = [&](bool isTabOrBlank) {
    Q_UNUSED(isTabOrBlank);
    if (o.isEmpty() || o.back() == u'\r' || o.back() == u' ') return;
    if (o.back() != u',') WordEnd(o, wordStart);
    o += u' ';
  };
  auto endSentence = [&] {
    WordEnd(o, wordStart);
    SList << o;
    o.clear();
  };
  auto letter = [&](QChar c) {
    o += c;
    // A letter right after a space, or at the start of o, begins a new word.
    if (o.size() == 1 || o[o.size() - 2] == u' ') wordStart = o.size() - 1;
  };
  auto innerPeriod = [&] {
    if (!o.isEmpty() && o.back() != u' ') o += u' ';
  };
  // p+1 is known to be a blank or period here, so scanning starts at p+2 and passes over breaks.
  // The case test reads the text as given, because w may be upper-cased: "end. The" ends a
  // sentence and "end. the" does not.
  auto sentenceEnds = [&](qsizetype p) {
    if (p == last) return true;
    qsizetype q = p + 2;
    while (q < last && IsBreak(w[q])) ++q;
    if (q >= last) return true;
    return given[q].isUpper();
  };
  // An embedded character is kept only if a letter or valid character follows after any further
  // embedded ones, so "DON'T" keeps its apostrophe while a trailing one before a space is dropped.
  auto embeddedHolds = [&](qsizetype p) {
    if (p == last) return false;
    for (qsizetype q = p + 1; q <= last; ++q) {
      const QChar c = w[q];
      if (c.isLetter() || IsValid(c)) return true;
      if (!IsEmbedded(c)) return false;
    }
    return false;
  };

  for (qsizetype p = 0; p <= last; ++p) {
    const QChar c = w[p];
    switch (c.unicode()) {
      case u'\t':
      case u' ':
        blank(true);
        continue;
      case u'\n':
      case u'\r':
      case u'!':
      case u'?':
        // Line breaks, '!' and '?' end the sentence unless nothing is pending.
        if (o.isEmpty() || o.back() == u'\r') continue;
        endSentence();
        continue;
      case u'(':
      case u')':
      case u',':
      case u':':
      case u';':
      case u'[':
      case u']':
      case u'{':
      case u'}':
        if (!o.isEmpty() && o.back() != u' ') {
          WordEnd(o, wordStart);
          o += u' ';
        }
        o += QStringLiteral(", ");
        continue;
      case u'.': {
        const QChar next = p < last ? w[p + 1] : QChar(u' ');
        // A period whose next unit is not a space or period, as inside "3.5" or "A.B", only
        // separates the parts, as does any period while o holds two units or fewer.
        if (o.size() <= 2 || (next != u' ' && next != u'.')) {
          innerPeriod();
        } else if (p >= 2 && (w[p - 2] == u' ' || w[p - 2] == u'.')) {
          // the period after a one-letter word is dropped
        } else if (sentenceEnds(p)) {
          endSentence();
        } else {
          innerPeriod();
        }
        continue;
      }
      default:
        break;
    }
    if (IsAsciiLetter(c) || c.isLetter() || IsValid(c)) {
      letter(c);
    } else if (IsEmbedded(c) && o.size() > 1 && o[o.size() - 2] != u' ' && embeddedHolds(p)) {
      o += c;
    } else {
      blank(false);
    }
  }
  // A pending tail is kept only when it is longer than one unit, so a lone leftover space is not
  // emitted as a sentence.
  if (o.size() > 1) SList << o;
}

}  // namespace vx
