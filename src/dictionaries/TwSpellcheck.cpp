/*
 * Reads, writes and searches spelling dictionaries. A ".pdct" file is a gzip member around text
 * whose first line is a header naming the code page, followed by sorted words, each front-coded
 * against the one before. TTwSpeller loads such files and plain word lists into one table from
 * word (upper-cased unless case-sensitive) to phonetic key. It keeps a custom word file in step
 * with that table and answers existence checks, wildcard searches and ranked suggestions, using an
 * optional phonetic index and a lazily built prefix index. AutocorrectWordFreqList pairs rare
 * non-dictionary words of a frequency list with more frequent similar ones, and
 * TokenFrequencies::List yields lists of the shape AddWordFreqList takes.
 */
#include "dictionaries/TwSpellcheck.h"

#include <zlib.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

#include "dictionaries/WordSimilarity.h"
#include "platform/AnsiCodec.h"
#include "services/Folders.h"
#include "services/WideMatch.h"

namespace vx {

// One list shared by every caller. AddDictionary joins these folders directly to a file name, so
// each entry must already end with a separator.
QStringList& SpellingDictionaryFolders() {
  static QStringList folders;
  return folders;
}

// A base name found in several folders is listed once, in the form its first folder gives it.
QStringList ListSpellingDictionaries() {
  QStringList names;
  for (const QString& folder : SpellingDictionaryFolders()) {
    const QDir dir(folder);
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files)) {
      if (file.suffix().compare(QLatin1String("pdct"), Qt::CaseInsensitive) != 0) continue;
      if (!names.contains(file.completeBaseName())) names << file.completeBaseName();
    }
  }
  // Case-insensitive order with case-sensitive tie-breaking, so "abc" and "ABC" always come out in
  // the same relative order; SortDictionaryWords uses the same rule.
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
  });
  return names;
}

// --- The ".pdct" format -----------------------------------------------------------------

namespace {

constexpr char16_t RecordSeparator = 30;

void putLittleEndian(QByteArray& out, quint32 value) {
  for (int i = 0; i < 4; ++i) out += char((value >> (8 * i)) & 0xFF);
}

// 65001 is decoded as UTF-8 and 1252 through fromAnsi; any other number N goes through the
// "windows-N" codec and throws when Qt has none.
QString decodeCodePage(const QByteArray& bytes, int codePage) {
  if (codePage == 65001) return QString::fromUtf8(bytes);
  if (codePage == 1252) return fromAnsi(bytes);
  QStringDecoder decoder(QByteArray("windows-" + QByteArray::number(codePage)).constData());
  if (!decoder.isValid())
    throw std::runtime_error("The dictionary's code page " + std::to_string(codePage) +
                             " is not supported.");
  return decoder.decode(bytes);
}

// Mirror of decodeCodePage: the same three cases, and an exception for a code page Qt cannot
// encode.
QByteArray encodeCodePage(const QString& text, int codePage) {
  if (codePage == 65001) return text.toUtf8();
  if (codePage == 1252) return toAnsi(text);
  QStringEncoder encoder(QByteArray("windows-" + QByteArray::number(codePage)).constData());
  if (!encoder.isValid())
    throw std::runtime_error("The dictionary's code page " + std::to_string(codePage) +
                             " is not supported.");
  return encoder.encode(text);
}

// Front-coding marks a shared prefix of n characters with the character whose code is 40 + n.
// EncodeDictionaryLines caps n at 22, so the marks run from 40 to 62.
bool isCountCharacter(QChar ch) { return ch.unicode() >= 40 && ch.unicode() <= 62; }

}  // namespace

// Writes the gzip header and trailer by hand around a raw deflate stream (negative window bits),
// so the member stores the name "temp.pdic" and a zero modification time.
QByteArray GzipDictionaryContent(const QByteArray& content) {
  QByteArray out;
  out += char(31);
  out += char(139);
  out += char(8);  // deflate
  out += char(8);  // a file name follows
  putLittleEndian(out, 0);
  out += char(0);  // extra flags
  out += char(0);  // operating system
  out += QByteArray("temp.pdic");
  out += char(0);

  z_stream zs{};
  if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
      Z_OK)
    throw std::runtime_error("The dictionary could not be compressed.");
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.constData()));
  zs.avail_in = uInt(content.size());
  const qsizetype start = out.size();
  // deflateBound sizes the output so that one Z_FINISH call can finish the stream; the buffer is
  // then cut back to the bytes actually written.
  out.resize(start + qsizetype(deflateBound(&zs, uLong(content.size()))));
  zs.next_out = reinterpret_cast<Bytef*>(out.data() + start);
  zs.avail_out = uInt(out.size() - start);
  const int rc = deflate(&zs, Z_FINISH);
  out.resize(start + qsizetype(zs.total_out));
  deflateEnd(&zs);
  if (rc != Z_STREAM_END) throw std::runtime_error("The dictionary could not be compressed.");
  // The trailer holds the CRC-32 of the uncompressed content, then its length, both little-endian.
  putLittleEndian(out, quint32(crc32(0, reinterpret_cast<const Bytef*>(content.constData()),
                                     uInt(content.size()))));
  putLittleEndian(out, quint32(content.size()));
  return out;
}

// Inflates one gzip member, growing the output in steps of at most 1 MiB and never past `limit`.
// Output that reaches `limit` before the stream ends is refused.
QByteArray GunzipDictionaryContent(const QByteArray& member, qsizetype limit) {
  // Fewer bytes than a 10-byte header plus an 8-byte trailer, or the wrong magic bytes, is not a
  // gzip member.
  if (member.size() < 18 || quint8(member[0]) != 31 || quint8(member[1]) != 139)
    throw std::runtime_error("This is not a compressed spelling dictionary.");
  z_stream zs{};
  // 16 + MAX_WBITS makes zlib read and check the gzip header and trailer itself.
  if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK)
    throw std::runtime_error("The dictionary could not be decompressed.");
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(member.constData()));
  zs.avail_in = uInt(member.size());
  QByteArray out;
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    if (out.size() >= limit) {
      inflateEnd(&zs);
      throw std::runtime_error("The dictionary is larger than a spelling dictionary may be.");
    }
    const qsizetype have = out.size();
    // At the limit the resize adds nothing, so the loop stops at its next check instead of
    // inflating into a full buffer.
    out.resize(std::min<qsizetype>(limit, have + 1024 * 1024));
    zs.next_out = reinterpret_cast<Bytef*>(out.data() + have);
    zs.avail_out = uInt(out.size() - have);
    rc = inflate(&zs, Z_NO_FLUSH);
    out.resize(out.size() - qsizetype(zs.avail_out));
    if (rc == Z_STREAM_END) break;
    if (rc == Z_DATA_ERROR) {
      const QString why = zs.msg ? QString::fromLatin1(zs.msg) : QString();
      inflateEnd(&zs);
      throw std::runtime_error(("The dictionary is damaged (" + why + ").").toStdString());
    }
    // Input used up while output space remains, without the stream's end: the member was cut
    // short. Z_BUF_ERROR with a full buffer only means another round is needed.
    if (zs.avail_in == 0 && zs.avail_out != 0) {
      inflateEnd(&zs);
      throw std::runtime_error("The dictionary file is truncated.");
    }
    if (rc != Z_OK && rc != Z_BUF_ERROR) {
      inflateEnd(&zs);
      throw std::runtime_error("The dictionary is damaged.");
    }
  }
  inflateEnd(&zs);
  return out;
}

// Reads the code page from the number after "Windows-" (at most four digits, e.g. "…Windows-1250…"
// gives 1250). A header without that marker means UTF-8; the marker without digits throws.
int HeaderCodePage(const QByteArray& header) {
  const qsizetype at = header.indexOf("Windows-");
  if (at < 0) return 65001;
  const QByteArray after = header.mid(at + 8, 4);
  qsizetype digits = 0;
  while (digits < after.size() && after[digits] >= '0' && after[digits] <= '9') ++digits;
  if (digits == 0)
    throw std::runtime_error("The dictionary header names no code page number after \"Windows-\".");
  return after.left(digits).toInt();
}

// Joins the header and words with "\r", each word front-coded against the one before it. With
// ABSENT followed by ABSORB, n = 3 and the second line becomes the character with code 43 followed
// by "ORB". Sorted input keeps shared prefixes long.
QByteArray EncodeDictionaryLines(const QString& header, const QStringList& sortedWords,
                                 int codePage) {
  QString text = header;
  const QString* previous = nullptr;
  for (const QString& word : sortedWords) {
    text += u'\r';
    if (!previous) {
      text += word;
      previous = &word;
      continue;
    }
    qsizetype n = 0;
    // At most 22 shared characters are counted, which keeps the mark within the count range 40 to
    // 62.
    const qsizetype limit = std::min<qsizetype>(22, std::min(word.size(), previous->size()));
    while (n < limit && word[n] == (*previous)[n]) ++n;
    // Never cut a surrogate pair: the rest must stay encodable.
    if (n > 0 && word[n - 1].isHighSurrogate()) --n;
    // A word that starts like a count is written with a count, even of 0 or 1,
    // so that a reader never mistakes its first character for one.
    if (n >= 2 || (!word.isEmpty() && isCountCharacter(word[0]))) {
      // A shared prefix of one character is written plainly, since the mark would cost as much as
      // it saves.
      text += QChar(char16_t(40 + n));
      text += QStringView(word).mid(n);
    } else {
      text += word;
    }
    previous = &word;
  }
  return encodeCodePage(text, codePage);
}

// Inverse of EncodeDictionaryLines. The code page is read from the raw header bytes before the
// whole content is decoded with it. Lines may end in CR, LF or CRLF, and the first word line is
// never taken as front-coded, just as the encoder writes it plainly.
DictionaryText DecodeDictionaryLines(const QByteArray& content, bool frontCoded) {
  DictionaryText d;
  qsizetype headerEnd = 0;
  while (headerEnd < content.size() && content[headerEnd] != '\r' && content[headerEnd] != '\n')
    ++headerEnd;
  QByteArray headerBytes = content.left(headerEnd);
  // A UTF-8 byte order mark is stripped from the header bytes before the marker is searched for,
  // and from the decoded text afterwards.
  if (headerBytes.startsWith("\xEF\xBB\xBF")) headerBytes.remove(0, 3);
  d.codePage = HeaderCodePage(headerBytes);
  QString text = decodeCodePage(content, d.codePage);
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(u'\r', u'\n');
  QStringList lines = text.split(u'\n');
  d.header = lines.value(0);
  QString previous;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    QString line = lines[i];
    // Expands the mark against the previous decoded word: after ABSENT, the character with code 43
    // followed by "ORB" gives ABS + ORB. Plain word lists (frontCoded false) are read as they
    // stand.
    if (frontCoded && i >= 2 && !line.isEmpty() && isCountCharacter(line[0])) {
      const int n = line[0].unicode() - 40;
      line = previous.left(n) + line.mid(1);
    }
    previous = line;
    d.words << line;
  }
  return d;
}

void SortDictionaryWords(QStringList& words) {
  std::sort(words.begin(), words.end(), [](const QString& a, const QString& b) {
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
  });
}

// --- TTwSpeller -------------------------------------------------------------------------

TTwSpeller::TTwSpeller(bool caseSensitive) : caseSensitive_(caseSensitive) {}

QString TTwSpeller::caseForm(const QString& word) const {
  return caseSensitive_ ? word : word.toUpper();
}

// Wraps the base name in bars so only whole entries match: "British.pdct" becomes "|british|",
// found in the first entry, giving 1. Unknown names give 0.
int TTwSpeller::languageFromFileName(const QString& fileName) {
  const QString name = u'|' + QFileInfo(fileName).completeBaseName().toLower() + u'|';
  static const std::pair<const char16_t*, int> table[] = {{u"|american|british|australian|", 1},
                                                          {u"|french|français|", 2},
                                                          {u"|spanish|", 3},
                                                          {u"|italian|", 4},
                                                          {u"|dutch|", 5}};
  for (const auto& [names, language] : table)
    if (QString::fromUtf16(names).contains(name)) return language;
  return 0;
}

// Phonetic key of a word for the speller's language. Language 99 gives every word key 0, and 0, 1
// or any unlisted language uses the four-place SoundexNumber.
std::int32_t TTwSpeller::SoundexLng(const QString& word) const {
  switch (language_) {
    case 2:
      return FrenchSoundex(word);
    case 3:
      return SpanishSoundex(word);
    case 4:
      return ItalianSoundex(word);
    case 5:
      return DutchSoundex(word);
    case 99:
      return 0;
    default:
      return SoundexNumber(word, 4);
  }
}

// The alphabet feeds the substitution and insertion candidates of Suggestions. Characters with
// codes up to 32 are left out, so a space is never tried.
void TTwSpeller::rebuildAlphabet() {
  QList<QChar> chars;
  for (QChar ch : characters_)
    if (ch.unicode() > 32) chars << ch;
  std::sort(chars.begin(), chars.end());
  alphabet_ = QString(chars.constData(), chars.size());
}

// A bare name, with no "/" and no suffix, is searched as "<name>.pdct" in the dictionary folders,
// and the first folder that has it wins. A missing file is skipped without error.
void TTwSpeller::AddDictionary(const QString& fileName) {
  QString name = fileName;
  const QFileInfo given(fileName);
  if (!fileName.contains(u'/') && given.suffix().isEmpty()) {
    for (const QString& folder : SpellingDictionaryFolders()) {
      if (QFileInfo::exists(folder + fileName + ".pdct")) {
        name = folder + fileName + ".pdct";
        break;
      }
    }
  }
  if (!QFileInfo(name).isFile()) return;
  loadedFiles_ << name;
  // Only the first dictionary loaded sets the language; later files keep it.
  if (language_ == 0) language_ = languageFromFileName(name);

  QFile file(name);
  if (!file.open(QIODevice::ReadOnly))
    throw std::runtime_error(("The dictionary " + name + " cannot be read.").toStdString());
  const bool pdct =
      QFileInfo(name).suffix().compare(QLatin1String("pdct"), Qt::CaseInsensitive) == 0;
  QByteArray content = file.readAll();
  if (pdct) {
    try {
      content = GunzipDictionaryContent(content);
    } catch (const std::exception& e) {
      throw std::runtime_error((name + ": " + QString::fromUtf8(e.what())).toStdString());
    }
  }
  DictionaryText d = [&] {
    try {
      return DecodeDictionaryLines(content, pdct);
    } catch (const std::exception& e) {
      throw std::runtime_error((name + ": " + QString::fromUtf8(e.what())).toStdString());
    }
  }();
  // Each loaded file replaces the header and code page, so SaveToFile writes those of the last
  // one.
  header_ = d.header;
  codePage_ = d.codePage;
  qsizetype below = 0, all = 0;
  // Characters are noted in a flat table first: one set insertion per distinct character.
  std::vector<char> seen(65536, 0);
  words_.reserve(words_.size() + d.words.size());
  for (const QString& line : std::as_const(d.words)) {
    const QString word = caseForm(line).trimmed();
    for (QChar ch : word) {
      seen[ch.unicode()] = 1;
      if (ch.unicode() < 123) ++below;
      ++all;
    }
    if (!word.isEmpty()) words_.insert(word, SoundexLng(word));
  }
  for (int code = 0; code < 65536; ++code)
    if (seen[size_t(code)]) characters_.insert(QChar(char16_t(code)));
  rebuildAlphabet();
  // Counts only this file's characters: with 1000 characters of which 985 are below code 123, 985
  // < 990 makes the dictionary non-ASCII, which turns on the ASCII-fit scoring in Suggestions.
  nonAscii_ = all > 0 && double(below) < 0.99 * double(all);
  if (phoneticOn_) buildPhoneticIndex();
}

// Empty lines are skipped and a repeated word keeps one entry. With phonetic suggestions on, the
// whole phonetic index is rebuilt on each call.
void TTwSpeller::AddWords(const QStringList& lines, bool updateAlphabet) {
  for (const QString& line : lines) {
    const QString word = caseForm(line.trimmed());
    if (word.isEmpty()) continue;
    words_.insert(word, SoundexLng(word));
    if (updateAlphabet)
      for (QChar ch : word) characters_.insert(ch);
  }
  if (updateAlphabet) rebuildAlphabet();
  if (phoneticOn_) buildPhoneticIndex();
}

// Replaces the custom list with the file's words. The byte order mark is kept so that
// AddToCustomDictionary writes the file back in the same encoding. An empty name or an unreadable
// file leaves the list empty but still names the file.
void TTwSpeller::SetCustomDictionaryFile(const QString& fileName) {
  customFile_ = fileName;
  customWords_.clear();
  customBom_.clear();
  QFile file(fileName);
  if (fileName.isEmpty() || !file.open(QIODevice::ReadOnly)) return;
  const QByteArray bytes = file.readAll();
  QString text;
  if (bytes.startsWith("\xEF\xBB\xBF")) {
    customBom_ = bytes.left(3);
    text = QString::fromUtf8(bytes.mid(3));
  } else if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
    customBom_ = bytes.left(2);
    QStringDecoder decoder(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE
                                                        : QStringConverter::Utf16BE);
    text = decoder.decode(bytes.mid(2));
  } else {
    // Without a byte order mark the file is taken as ANSI.
    text = fromAnsi(bytes);
  }
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts))
    if (!line.trimmed().isEmpty()) customWords_ << line.trimmed();
  customWords_.sort();
  AddWords(customWords_, true);
}

// Adds the word to the speller and rewrites the whole custom file. Without a custom file yet, the
// file becomes CUSTOM.DIC in the shared proof folder, which is created if needed.
void TTwSpeller::AddToCustomDictionary(const QString& word) {
  const QString trimmed = word.trimmed();
  if (trimmed.isEmpty()) return;
  // The list holds a word once regardless of case, but the speller still receives the word as
  // typed.
  if (!customWords_.contains(trimmed, Qt::CaseInsensitive)) {
    customWords_ << trimmed;
    customWords_.sort();
  }
  AddWords({trimmed}, true);
  if (customFile_.isEmpty()) {
    const QString folder = programFolders().SharedProofFolder;
    if (folder.isEmpty())
      throw std::runtime_error("There is no folder for the user's spelling dictionary.");
    ForceFolder(folder);
    customFile_ = folder + "CUSTOM.DIC";
  }
  // A new file is written as UTF-8 with a byte order mark; an existing file without one stays
  // ANSI.
  if (customBom_.isEmpty() && !QFileInfo::exists(customFile_)) customBom_ = "\xEF\xBB\xBF";
  QByteArray bytes = customBom_;
  const QString text = customWords_.join(QLatin1String("\r\n")) + QLatin1String("\r\n");
  if (customBom_ == "\xEF\xBB\xBF")
    bytes += text.toUtf8();
  else if (customBom_ == "\xFF\xFE")
    bytes += QStringEncoder(QStringConverter::Utf16LE).encode(text);
  else if (customBom_ == "\xFE\xFF")
    bytes += QStringEncoder(QStringConverter::Utf16BE).encode(text);
  else
    bytes += toAnsi(text);
  // QSaveFile replaces the file only on a successful commit, so a failed write leaves the old list
  // on disk.
  QSaveFile out(customFile_);
  if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
    throw std::runtime_error(
        ("The spelling dictionary " + customFile_ + " cannot be written.").toStdString());
}

// The word is brought to the stored case form, so a speller that ignores case matches any spelling
// of case.
bool TTwSpeller::WordExists(const QString& word) const { return words_.contains(caseForm(word)); }

// Pairs (key, word) sorted by key. phoneticStart_ maps each key to its first position, so
// Suggestions reads one contiguous run: keys 5, 5, 9 give starts 5 → 0 and 9 → 2.
void TTwSpeller::buildPhoneticIndex() {
  phoneticList_.clear();
  phoneticStart_.clear();
  phoneticList_.reserve(size_t(words_.size()));
  for (auto it = words_.cbegin(); it != words_.cend(); ++it)
    phoneticList_.emplace_back(it.value(), it.key());
  std::sort(phoneticList_.begin(), phoneticList_.end());
  for (size_t i = 0; i < phoneticList_.size(); ++i)
    if (i == 0 || phoneticList_[i].first != phoneticList_[i - 1].first)
      phoneticStart_.insert(phoneticList_[i].first, int(i));
}

// Turning the index off frees it; AddDictionary and AddWords rebuild it only while it is on.
void TTwSpeller::SetPhoneticSuggestions(bool on) {
  phoneticOn_ = on;
  if (on) {
    buildPhoneticIndex();
  } else {
    phoneticList_.clear();
    phoneticStart_.clear();
  }
}

// With a literal first character only words starting with it are tried; an empty pattern or one
// opening with #, *, ? or [ tries every word. Results are sorted.
QStringList TTwSpeller::FindMatch(const QString& pattern) const {
  QStringList found;
  const QChar first = pattern.isEmpty() ? QChar() : pattern[0];
  const bool anyStart =
      first.isNull() || first == u'#' || first == u'*' || first == u'?' || first == u'[';
  for (auto it = words_.cbegin(); it != words_.cend(); ++it) {
    const QString& word = it.key();
    if (!anyStart && (word.isEmpty() || word[0] != first)) continue;
    if (MatchWideWildcard(pattern, word)) found << word;
  }
  found.sort();
  return found;
}

// Builds a sorted word list and a map from each 1- to 3-character prefix to the first and last
// index of the words sharing it; sorting makes those words contiguous. The index stays until an
// empty pattern discards it, so words added afterwards are not seen until then.
QStringList TTwSpeller::FastFindMatch(const QString& pattern) {
  if (fastIndexBuilt_ && pattern.isEmpty()) {
    sortedWords_.clear();
    prefixIndex_.clear();
    fastIndexBuilt_ = false;
    return {};
  }
  if (!fastIndexBuilt_) {
    sortedWords_ = words_.keys();
    sortedWords_.sort();
    for (int i = 0; i < sortedWords_.size(); ++i) {
      const QString& word = sortedWords_[i];
      for (int len = 1; len <= 3; ++len) {
        const QString prefix = word.left(len);
        auto found = prefixIndex_.find(prefix);
        if (found == prefixIndex_.end())
          prefixIndex_.insert(prefix, {i, i});
        else
          found->second = i;
        if (len >= word.size()) break;
      }
    }
    fastIndexBuilt_ = true;
  }
  QStringList found;
  if (pattern.isEmpty()) return found;
  int from = 0, to = int(sortedWords_.size()) - 1;
  // Only the pattern's first three characters are looked up. When they are not an indexed prefix,
  // for instance because they hold a wildcard, every word is tried.
  const auto range = prefixIndex_.constFind(pattern.left(3));
  if (range != prefixIndex_.cend()) {
    from = range->first;
    to = range->second;
  }
  for (int i = from; i <= to; ++i)
    if (MatchWideWildcard(pattern, sortedWords_[i])) found << sortedWords_[i];
  return found;
}

// Builds candidates by edits of the word, scores each by bounded edit similarity, and ranks them.
// Inputs under three characters get none, and the second argument is ignored.
QStringList TTwSpeller::Suggestions(const QString& input, double) const {
  if (input.size() < 3) return {};
  QString word = caseForm(input);
  // Runs of three or more equal characters become two, scanning from the end.
  for (qsizetype i = word.size() - 1; i >= 2; --i) {
    if (i < word.size() && word[i] == word[i - 1] && word[i] == word[i - 2]) word.remove(i, 1);
  }
  const qsizetype L = word.size();
  // On non-ASCII dictionaries a candidate whose ASCII best fit equals the word's gains 20 points.
  const QString asciiWord = nonAscii_ ? AsciiBestFit(word) : QString();
  double threshold = 0.66;
  std::map<QString, int> candidates;

  // Kind 1 (two dictionary words split by a space) skips the dictionary check and loses 10 points;
  // every other kind must be a stored word. Only scores above 60 are kept, and the first score
  // recorded for a text stays.
  auto add = [&](const QString& c, int kind) {
    if (kind != 1 && !words_.contains(c)) return;
    const double x = BoundedEditSimilarity(word, c, threshold);
    int score = int(std::lround(100 * x));
    if (nonAscii_ && AsciiBestFit(c) == asciiWord) score += 20;
    // A good dictionary candidate raises the bar for later ones: from 0.66, x = 0.9 lifts the
    // threshold to 0.87.
    if (kind == 1)
      score -= 10;
    else if (x > threshold + 0.03)
      threshold = x - 0.03;
    if (score > 60) candidates.emplace(c, score);
  };

  // Every split point whose two halves are both words offers the pair joined by a space.
  for (qsizetype cut = 1; cut < L; ++cut) {
    const QString left = word.left(cut);
    const QString right = word.mid(cut);
    if (words_.contains(left) && words_.contains(right)) add(left + u' ' + right, 1);
  }
  for (qsizetype i = 0; i < L; ++i) add(QString(word).remove(i, 1), 2);
  // Dropping the first two characters is tried only for words longer than six.
  if (L > 6) add(word.mid(2), 2);
  for (qsizetype i = 0; i + 1 < L; ++i) {
    // Swapping two equal characters would give the word back, so those pairs are skipped.
    if (word[i] == word[i + 1]) continue;
    QString c = word;
    std::swap(c[i], c[i + 1]);
    add(c, 3);
  }
  for (qsizetype i = 0; i + 2 < L; ++i) {
    if (word[i] == word[i + 2]) continue;
    QString c = word;
    std::swap(c[i], c[i + 2]);
    add(c, 4);
  }
  for (qsizetype i = 0; i < L; ++i)
    for (QChar ch : alphabet_) {
      QString c = word;
      c[i] = ch;
      add(c, 5);
    }
  // Insertion also tries the position after the last character, hence i <= L.
  for (qsizetype i = 0; i <= L; ++i)
    for (QChar ch : alphabet_) add(QString(word).insert(i, ch), 6);
  if (phoneticOn_) {
    const std::int32_t key = SoundexLng(word);
    const auto start = phoneticStart_.constFind(key);
    if (start != phoneticStart_.cend()) {
      for (size_t i = size_t(*start); i < phoneticList_.size() && phoneticList_[i].first == key;
           ++i) {
        const QString& c = phoneticList_[i].second;
        // Words of the same phonetic key qualify only if their length differs by less than four
        // and their similarity clears the current threshold.
        if (std::abs(c.size() - L) >= 4) continue;
        if (BoundedEditSimilarity(word, c, threshold) > threshold) add(c, 7);
      }
    }
  }
  {
    // Strips leading and trailing characters that are not letters of the dictionary, keeping at
    // least three. If the stripped form is a word it becomes a candidate; otherwise every
    // candidate so far is dropped for the suggestions of the stripped form, all scored 0.
    QString trimmed = word;
    auto good = [&](QChar ch) { return characters_.contains(ch) && ch.isLetter(); };
    while (trimmed.size() > 3 && !good(trimmed[0])) trimmed.remove(0, 1);
    while (trimmed.size() > 3 && !good(trimmed.back())) trimmed.chop(1);
    if (trimmed != word) {
      if (words_.contains(trimmed)) {
        add(trimmed, 8);
      } else {
        candidates.clear();
        for (const QString& s : Suggestions(trimmed)) candidates.emplace(s, 0);
      }
    }
  }

  struct Ranked {
    QString text;
    int score;
  };
  // The map yields candidates in text order, so the stable sorts below break equal scores
  // alphabetically.
  std::vector<Ranked> list;
  list.reserve(candidates.size());
  for (const auto& [text, score] : candidates) list.push_back({text, score});
  auto resort = [&] {
    std::stable_sort(list.begin(), list.end(), [](const Ranked& a, const Ranked& b) {
      return a.score != b.score ? a.score > b.score : a.text < b.text;
    });
  };
  // Re-ranking needs at least two candidates; a single one is returned as it is.
  if (list.size() >= 2) {
    const std::int32_t key = SoundexLng(word);
    resort();
    // Only candidates scoring more than six below the best are left out of the phonetic bonuses:
    // +1 for the same stored key (or, in French, a Phonex match) and +2 for a Double Metaphone
    // match.
    const int bar = list.front().score - 6;
    for (Ranked& r : list) {
      if (r.score <= bar) continue;
      const auto stored = words_.constFind(r.text);
      if (stored != words_.cend() && *stored == key)
        r.score += 1;
      else if (language_ == 2 && SamePhonex(word, r.text))
        r.score += 1;
      if (SameDoubleMetaphone(word, r.text)) r.score += 2;
    }
    resort();
    // A tie at the top is broken by Jaro-Winkler similarity: 85 and 85 with 0.92 and 0.88 become
    // 8592 and 8588.
    if (list[0].score == list[1].score) {
      for (Ranked& r : list)
        r.score = r.score * 100 + int(std::lround(100 * JaroWinklerSimilarity(word, r.text, true)));
      resort();
    }
    // For a word ending in "ll" whose best candidate ends in "lly", that candidate without its
    // last two characters moves one point ahead: for REALL, REAL is placed above REALLY.
    const QString& first = list[0].text;
    if ((word.endsWith(QLatin1String("ll")) && first.endsWith(QLatin1String("lly"))) ||
        (word.endsWith(QLatin1String("LL")) && first.endsWith(QLatin1String("LLY")))) {
      const QString shorter = first.chopped(2);
      for (Ranked& r : list)
        if (r.text == shorter) {
          r.score = list[0].score + 1;
          resort();
          break;
        }
    }
    // Between two top candidates of equal score and length, one ending in A and one in E, the E
    // form is put first.
    if (list[0].score == list[1].score && list[0].text.size() == list[1].text.size() &&
        list[0].text.endsWith(u'A') && list[1].text.endsWith(u'E'))
      std::swap(list[0], list[1]);
  }
  QStringList result;
  for (const Ranked& r : list) result << r.text;
  return result;
}

// A repeated word takes its latest count; the maximum only grows until ClearWordFreqList.
void TTwSpeller::AddWordFreqList(const std::vector<std::pair<QString, int>>& words) {
  for (const auto& [word, count] : words) {
    frequencies_.insert(word, count);
    maxFrequency_ = std::max(maxFrequency_, count);
  }
}

void TTwSpeller::ClearWordFreqList() {
  frequencies_.clear();
  maxFrequency_ = 0;
}

// Ranks the frequency list, protected words first, and for each rarer word outside the dictionary
// seeks a more frequent, similar word to replace it. Returns sorted lines of word, correction, its
// count, the count of the speller's top suggestion and the similarity in percent, separated by
// RecordSeparator.
QStringList TTwSpeller::AutocorrectWordFreqList(QStringList protectedWords, int topCount,
                                                bool lenient, bool consultSuggestions,
                                                const std::function<void()>& processEvents) {
  progress_ = 0;
  if (frequencies_.isEmpty()) return {};
  protectedWords.sort();
  struct Entry {
    QString word;
    qint64 value;
    bool isProtected;
    bool corrected;
  };
  std::vector<Entry> ranking;
  ranking.reserve(size_t(frequencies_.size()));
  qsizetype found = 0;
  for (auto it = frequencies_.cbegin(); it != frequencies_.cend(); ++it) {
    const bool isProtected =
        std::binary_search(protectedWords.cbegin(), protectedWords.cend(), it.key());
    if (isProtected) ++found;
    // Adding 1000000 puts protected words ahead of every other entry, so they are always
    // candidates as targets.
    ranking.push_back({it.key(), it.value() + (isProtected ? 1000000 : 0), isProtected, false});
  }
  std::sort(ranking.begin(), ranking.end(), [](const Entry& a, const Entry& b) {
    return a.value != b.value ? a.value > b.value : a.word < b.word;
  });
  const qsizetype count = qsizetype(ranking.size());
  // topCount counts unprotected words, so the protected ones found are added: topCount 10 with 2
  // protected gives depth 12, and the count at position 12 becomes the minimum a correction must
  // reach. A negative topCount takes the whole list.
  const qsizetype depth = topCount < 0 ? count : qsizetype(topCount) + found;
  // Past the list's end no entry holds the bar: every more frequent word qualifies.
  qint64 bar = depth < count ? ranking[size_t(depth)].value : 0;
  // The lenient mode lowers both the starting similarity to beat and the level at which a match
  // agreeing with the speller is accepted.
  const double accept = lenient ? 0.7 : 0.75;
  const double start = lenient ? 0.68 : 0.73;

  QStringList lines;
  // The most frequent entry has nothing above it to be corrected to, so the scan starts at 1.
  // processEvents runs every 100 entries.
  for (qsizetype c = 1; c < count; ++c) {
    progress_ = int(std::lround(double(c) / double(count) * 100));
    if (c % 100 == 0 && processEvents) processEvents();
    const Entry& source = ranking[size_t(c)];
    const QString& w = source.word;
    // Protected words are targets, never corrected themselves.
    if (source.isProtected || w.size() < 4 || WordExists(w)) continue;
    double best = start;
    QString correction;
    const qint64 m = source.value;
    // Length difference allowed between a word and its target, by the word's length: 12 or more
    // gives 4, 7 to 11 gives 3, shorter gives 2, and the difference must stay below it.
    const qsizetype tolerance = w.size() >= 12 ? 4 : (w.size() >= 7 ? 3 : 2);
    // Targets come only from the entries above the word, and never from deeper than `depth`.
    const qsizetype last = std::min(c - 1, depth);
    for (qsizetype i = 0; i <= last; ++i) {
      const Entry& target = ranking[size_t(i)];
      if (target.corrected || target.value <= m) continue;
      const QString& t = target.word;
      auto ch = [](const QString& s, qsizetype k) { return k < s.size() ? s[k] : QChar(); };
      // A cheap filter before the similarity: the first two characters must line up directly or
      // shifted by one.
      const bool related = ch(t, 0) == ch(w, 0) || (ch(t, 1) == ch(w, 1) && !ch(t, 1).isNull()) ||
                           ch(t, 0) == ch(w, 1) || ch(w, 0) == ch(t, 1) || ch(t, 0) == ch(w, 2);
      if (!related || std::abs(t.size() - w.size()) >= tolerance) continue;
      const double s = DamerauLevenshteinSimilarity(w, t);
      if (s > best) {
        best = s;
        correction = t;
      }
    }
    QStringList suggested;
    bool consulted = false;
    // When consulting suggestions, the minimum count for a correction drops to the word's own
    // count, and the speller's top suggestion replaces the correction if it is at least as
    // frequent and closer.
    if (consultSuggestions) {
      bar = m;
      suggested = Suggestions(w);
      consulted = true;
      if (!suggested.isEmpty()) {
        const QString& s0 = suggested.front();
        if (frequency(s0) >= m && DamerauLevenshteinSimilarity(s0, w) > best) correction = s0;
      }
    }
    // No target found, or one less frequent than required.
    if (correction.isEmpty() || frequency(correction) < bar) continue;
    int f = 0;
    // Matches below 0.856 must agree with the speller's top suggestion: kept when the target is
    // closer, equal to it above the acceptance level, or equally close with the same Soundex code.
    // Otherwise they are dropped, except above 0.8 when the suggestion has no count.
    if (best < 0.856) {
      if (!consulted) {
        suggested = Suggestions(w);
        consulted = true;
      }
      if (!suggested.isEmpty()) {
        const QString& s0 = suggested.front();
        const double r = BoundedEditSimilarity(w, s0, best);
        f = frequency(s0);
        const bool keep = best > r || (best > accept && s0 == correction) ||
                          (best == r && SoundexCode(correction, 4) == SoundexCode(w, 4));
        if (!keep && (best <= 0.8 || f > 0)) continue;
      }
    }
    lines << w + QChar(RecordSeparator) + correction + QChar(RecordSeparator) + QString::number(m) +
                 QChar(RecordSeparator) + QString::number(f) + QChar(RecordSeparator) +
                 QString::number(std::lround(best * 100));
    // A corrected word is marked so that later, rarer words are never corrected to it.
    ranking[size_t(c)].corrected = true;
  }
  progress_ = 100;
  lines.sort();
  return lines;
}

// Writes every word in its stored case form, sorted and front-coded, under the last loaded header
// and code page, as a ".pdct" file beside `fileName` whatever suffix that had. False when the
// write fails.
bool TTwSpeller::SaveToFile(const QString& fileName) const {
  QStringList sorted;
  sorted.reserve(words_.size());
  for (auto it = words_.cbegin(); it != words_.cend(); ++it) sorted << it.key().trimmed();
  SortDictionaryWords(sorted);
  const QByteArray member =
      GzipDictionaryContent(EncodeDictionaryLines(header_, sorted, codePage_));
  const QFileInfo info(fileName);
  const QString target = info.path() + u'/' + info.completeBaseName() + QLatin1String(".pdct");
  QSaveFile out(target);
  if (!out.open(QIODevice::WriteOnly) || out.write(member) != member.size() || !out.commit())
    return false;
  return QFileInfo::exists(target);
}

}  // namespace vx

namespace vx {

// Tokens are maximal runs of letters, and of ASCII digits when digits are on. The loop runs one
// step past the end so that a token ending the text is still counted.
void TokenFrequencies::SplitIntoTokens(QStringView text, int caseCounter) {
  qsizetype start = -1;
  auto wordCharacter = [this](QChar ch) {
    return ch.isLetter() || (digits_ && ch >= u'0' && ch <= u'9');
  };
  for (qsizetype i = 0; i <= text.size(); ++i) {
    const bool inside = i < text.size() && wordCharacter(text[i]);
    if (inside && start < 0) start = i;
    if (!inside && start >= 0) {
      // One reused buffer: a word already counted costs no allocation.
      scratch_.resize(0);
      scratch_.append(text.mid(start, i - start));
      CountToken(scratch_, caseCounter);
      start = -1;
    }
  }
}

// Cases counts changes of caseCounter, which equals the number of cases only while calls for one
// case are consecutive: counters 1, 1, 2 give Cases 2, but 1, 2, 1 give 3.
void TokenFrequencies::CountToken(const QString& word, int caseCounter) {
  FreqInfo& info = counts_[word];
  if (info.Freq == 0) {
    info = {1, 1, caseCounter};
    return;
  }
  ++info.Freq;
  if (info.LastCase != caseCounter) {
    ++info.Cases;
    info.LastCase = caseCounter;
  }
}

// Mode 2 ranks by Cases, mode 3 by Freq weighted with log10(processedCases / Cases), any other
// mode by Freq. With 100 processed cases, Cases 10 and Freq 7, mode 3 gives 7. Ties are ordered by
// word.
std::vector<std::pair<QString, int>> TokenFrequencies::List(int mode, int processedCases) const {
  std::vector<std::pair<QString, int>> list;
  list.reserve(size_t(counts_.size()));
  for (auto it = counts_.cbegin(); it != counts_.cend(); ++it) {
    int value = it->Freq;
    if (mode == 2)
      value = it->Cases;
    else if (mode == 3)
      value = int(std::lround(std::log10(double(processedCases) / double(it->Cases)) * it->Freq));
    list.emplace_back(it.key(), value);
  }
  std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  });
  return list;
}

}  // namespace vx
