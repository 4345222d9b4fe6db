/*
 * Holds two thesaurus readers. TThesaurus opens a zip package with extension .vth next to the
 * given file and accepts only its three flat members. It keeps the forms and the synonym index in
 * memory and writes the synonym data into a folder it creates, from which synonymList reads 16-bit
 * records on demand. Headwords, forms and index keys are sorted with compareKeys, so lookups use
 * binary search. The legacy functions read a single file through a ThesaurusData:
 * LegacyThesaurusOpen checks the header and loads a 26×26 table of starting positions, and
 * LegacyThesaurusSynonyms walks entries from there and refills MasterList on each call.
 */
#include "dictionaries/MyThs.h"

#include <sys/stat.h>
#include <zip.h>

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QtEndian>
#include <algorithm>
#include <stdexcept>

#include "platform/AnsiCodec.h"
#include "services/Folders.h"

namespace vx {

namespace {

[[noreturn]] void fail(const QString& text) { throw std::runtime_error(text.toStdString()); }

QString upperAtoZ(QString text) {
  for (QChar& c : text)
    if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - 32);
  return text;
}

// Ordinal, ignoring the case of A to Z.
int compareKeys(const QString& a, const QString& b) {
  const qsizetype n = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i) {
    ushort x = a[i].unicode(), y = b[i].unicode();
    if (x >= 'a' && x <= 'z') x -= 32;
    if (y >= 'a' && y <= 'z') y -= 32;
    if (x != y) return x < y ? -1 : 1;
  }
  // A key that is a prefix of the other sorts first, e.g. "CAT" before "CATS".
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

QStringList splitLines(const QString& text) {
  QString t = text;
  t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  t.replace(u'\r', u'\n');
  QStringList lines = t.split(u'\n');
  // Only a trailing empty item left by a final line break is removed; empty lines inside the text
  // remain.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

class ZipArchive {
 public:
  explicit ZipArchive(const QString& file) {
    int code = 0;
    // Opened read-only with a consistency check; on failure za_ stays null, which the constructor
    // reports, and the error code is not used.
    za_ = zip_open(QFile::encodeName(file).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  }
  ~ZipArchive() {
    if (za_) zip_discard(za_);
  }
  zip_t* get() const { return za_; }

 private:
  zip_t* za_ = nullptr;
};

QByteArray readMember(zip_t* za, zip_uint64_t index, qint64 size, const QString& name) {
  zip_file_t* f = zip_fopen_index(za, index, 0);
  if (!f) fail(QObject::tr("The thesaurus member %1 cannot be read.").arg(name));
  QByteArray out;
  out.resize(qsizetype(size));
  qint64 got = 0;
  bool ok = true;
  // The buffer is filled up to the declared size; a read that returns zero or fails first marks
  // the member damaged.
  while (got < size) {
    const zip_int64_t n = zip_fread(f, out.data() + got, zip_uint64_t(size - got));
    if (n <= 0) {
      ok = false;
      break;
    }
    got += n;
  }
  char extra;
  // A member that inflates past its declared size is damaged or hostile.
  if (ok && zip_fread(f, &extra, 1) != 0) ok = false;
  zip_fclose(f);
  if (!ok) fail(QObject::tr("The thesaurus member %1 is damaged.").arg(name));
  return out;
}

}  // namespace

QStringList ThesaurusLines(const QString& text) { return splitLines(text); }

TThesaurus::TThesaurus(const QString& fileName, const QString& folder)
    : dir_((folder.isEmpty() ? programFolders().WorkFolder : folder) +
           QStringLiteral("/vthXXXXXX")) {
  const QFileInfo info(fileName);
  // The package is the given file's name with its extension replaced by .vth in the same folder,
  // e.g. "Eng.ths" opens "Eng.vth"; base is the name the members must carry.
  const QString package = info.path() + u'/' + info.completeBaseName() + QStringLiteral(".vth");
  const QString base = info.completeBaseName();
  if (!dir_.isValid()) fail(QObject::tr("Cannot create a folder for the thesaurus %1.").arg(base));
  basePath_ = dir_.path() + u'/' + base;

  QByteArray flex, sidx;
  bool haveData = false;
  // With no package, flex and sidx stay empty and haveData stays false, so the constructor throws
  // after loading empty lists.
  if (QFileInfo::exists(package)) {
    ZipArchive archive(package);
    if (!archive.get())
      fail(QObject::tr("The thesaurus %1 is not a readable package.").arg(package));
    zip_t* za = archive.get();
    const zip_int64_t count = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
      const char* raw = zip_get_name(za, zip_uint64_t(i), 0);
      const QString name = raw ? QString::fromUtf8(raw) : QString();
      auto refuse = [&](const QString& why) {
        fail(QObject::tr("The thesaurus package %1 is refused: member \"%2\" %3.")
                 .arg(package, name, why));
      };
      // Only the three files named after the package, stored without folders.
      const bool named = name.compare(base + QStringLiteral(".flex"), Qt::CaseInsensitive) == 0 ||
                         name.compare(base + QStringLiteral(".sidx"), Qt::CaseInsensitive) == 0 ||
                         name.compare(base + QStringLiteral(".sdat"), Qt::CaseInsensitive) == 0;
      // The path test runs before the name test, so such a member is reported as having a path;
      // the name test then admits only base.flex, base.sidx and base.sdat in any letter case.
      if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') ||
          name.contains(QLatin1String("..")))
        refuse(QObject::tr("has a path"));
      if (!named) refuse(QObject::tr("is not part of a thesaurus"));
      zip_uint8_t opsys = 0;
      zip_uint32_t attributes = 0;
      // For members marked as made on Unix, the upper 16 bits of the external attributes hold the
      // file mode, and a symbolic link is refused.
      if (zip_file_get_external_attributes(za, zip_uint64_t(i), 0, &opsys, &attributes) == 0 &&
          opsys == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK)
        refuse(QObject::tr("is a link"));
      zip_stat_t st;
      zip_stat_init(&st);
      if (zip_stat_index(za, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        refuse(QObject::tr("cannot be read"));
      // The declared size decides how much readMember allocates, so it is capped before reading;
      // the negative test catches a size too big for qint64.
      if (qint64(st.size) > MaxMemberSize || qint64(st.size) < 0)
        refuse(QObject::tr("is too large"));
      const QByteArray bytes = readMember(za, zip_uint64_t(i), qint64(st.size), name);
      // The name already matched one of the three, so its last four letters choose the slot; a
      // repeated member overwrites the earlier one.
      const QString suffix = name.right(4).toLower();
      if (suffix == QLatin1String("flex")) {
        flex = bytes;
      } else if (suffix == QLatin1String("sidx")) {
        sidx = bytes;
      } else {
        // Only the synonym data goes to disk, because synonymList seeks in it; the other two
        // members are parsed from memory.
        QFile out(basePath_ + QStringLiteral(".sdat"));
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
          fail(QObject::tr("Cannot write the thesaurus data to %1.").arg(out.fileName()));
        haveData = true;
      }
    }
  }
  loadForms(flex);
  loadIndex(sidx);
  data_.setFileName(basePath_ + QStringLiteral(".sdat"));
  // The data file must have been extracted and must open before any lookup; data_ stays open until
  // the destructor closes it.
  if (!haveData || !data_.open(QIODevice::ReadOnly))
    fail(QObject::tr("The thesaurus %1 has no synonym data (%2).")
             .arg(package, base + QStringLiteral(".sdat")));
}

TThesaurus::~TThesaurus() { data_.close(); }

void TThesaurus::loadForms(const QByteArray& text) {
  const QStringList lines = splitLines(upperAtoZ(fromAnsi(text)));
  QHash<QString, int> known;  // headword -> its line
  struct Raw {
    QString form;
    int line;
  };
  std::vector<Raw> raw;
  QString stem;
  int current = -1;
  // Headword lines read "WORD<TAB>n", where n is how many leading characters the following
  // tab-indented form lines reuse; e.g. "RUNNING<TAB>3" then "<TAB>S" gives the form "RUNS".
  for (int n = 0; n < lines.size(); ++n) {
    const QString& line = lines[n];
    if (line.startsWith(u'\t')) {
      // Form lines before the first headword are dropped; at most 1000 characters after the tab
      // are kept.
      if (current >= 0) raw.push_back({stem + line.mid(1, 1000), current});
      continue;
    }
    if (line.isEmpty()) continue;
    const qsizetype tab = line.indexOf(u'\t');
    bool ok = false;
    // A line with no tab or a count that is not a number of zero or more throws, so one bad line
    // rejects the whole thesaurus.
    const int count = tab > 0 ? line.mid(tab + 1).trimmed().toInt(&ok) : 0;
    if (!ok || count < 0)
      fail(QObject::tr("Malformed headword line in the thesaurus: %1").arg(line));
    const QString headword = line.left(tab);
    // The stem changes on every headword line, a repeat included, so a repeat's forms use its own
    // count but are filed under the first line.
    stem = headword.left(count);
    // A repeated headword adds its forms to the one that started a headword.
    if (!known.contains(headword)) {
      known.insert(headword, n);
      current = n;
      headwords_.push_back({headword, {}});
    }
  }
  // Headwords are sorted so findHeadword can binary search; forms are stable-sorted the same way,
  // so equal forms keep file order and GetHeadwords can use equal_range.
  std::sort(headwords_.begin(), headwords_.end(),
            [](const Headword& a, const Headword& b) { return compareKeys(a.word, b.word) < 0; });
  QHash<QString, int> position;
  for (int i = 0; i < int(headwords_.size()); ++i) position.insert(headwords_[i].word, i);
  std::stable_sort(raw.begin(), raw.end(),
                   [](const Raw& a, const Raw& b) { return compareKeys(a.form, b.form) < 0; });
  forms_.reserve(raw.size());
  for (const Raw& r : raw) {
    // The headword text is taken again from the line the form was filed under and mapped to its
    // index after sorting.
    const QString headword = lines[r.line].left(lines[r.line].indexOf(u'\t'));
    const int h = position.value(headword, -1);
    if (h < 0) continue;  // cannot happen: every form line follows a known headword
    headwords_[h].forms.push_back(int(forms_.size()));
    forms_.push_back({r.form, h});
  }
}

// Each line is "KEY<TAB>position", with keys fully upper-cased; references in the data file index
// this list after it is sorted.
void TThesaurus::loadIndex(const QByteArray& text) {
  for (const QString& line : splitLines(fromAnsi(text).toUpper())) {
    if (line.isEmpty()) continue;
    const qsizetype tab = line.indexOf(u'\t');
    bool ok = false;
    // tab > 0 makes a line without a tab, or one starting with a tab, fail the check and throw.
    const uint position = tab > 0 ? line.mid(tab + 1).trimmed().toUInt(&ok) : 0;
    if (!ok) fail(QObject::tr("Malformed synonym index line in the thesaurus: %1").arg(line));
    index_.push_back({line.left(tab), position});
  }
  std::stable_sort(index_.begin(), index_.end(),
                   [](const Key& a, const Key& b) { return compareKeys(a.key, b.key) < 0; });
}

int TThesaurus::findHeadword(const QString& word) const {
  const auto it = std::lower_bound(
      headwords_.begin(), headwords_.end(), word,
      [](const Headword& h, const QString& w) { return compareKeys(h.word, w) < 0; });
  // The headword's index in the sorted list, or -1; the case of A to Z does not matter.
  return it != headwords_.end() && compareKeys(it->word, word) == 0 ? int(it - headwords_.begin())
                                                                    : -1;
}

QString TThesaurus::GetHeadwords(const QString& form) const {
  // equal_range calls the comparator both as (Form, QString) and as (QString, Form), so the type
  // of a selects the order.
  const auto range =
      std::equal_range(forms_.begin(), forms_.end(), form, [](const auto& a, const auto& b) {
        if constexpr (std::is_same_v<std::decay_t<decltype(a)>, Form>)
          return compareKeys(a.form, b) < 0;
        else
          return compareKeys(a, b.form) < 0;
      });
  // A word that is no known form comes back unchanged; otherwise each distinct headword it belongs
  // to, joined by CR LF.
  if (range.first == range.second) return form;
  QStringList out;
  for (auto it = range.first; it != range.second; ++it) {
    const QString& h = headwords_[it->headword].word;
    if (!out.contains(h)) out << h;
  }
  return out.join(QLatin1String("\r\n"));
}

QString TThesaurus::GetForms(const QString& headword) const {
  QString out = headword;
  const int h = findHeadword(headword);
  if (h >= 0)
    for (int f : headwords_[h].forms) out += QLatin1String("\r\n") + forms_[f].form;
  return out;
}

QStringList TThesaurus::synonymList(const QString& word) const {
  QStringList out;
  const QString key = word.toUpper();
  const auto it =
      std::lower_bound(index_.begin(), index_.end(), key,
                       [](const Key& k, const QString& w) { return compareKeys(k.key, w) < 0; });
  if (it == index_.end() || compareKeys(it->key, key) != 0) return out;
  // The position counts 16-bit units, e.g. position 10 is byte 20; the record there is a count
  // followed by that many little-endian references into index_.
  if (!data_.seek(qint64(it->position) * 2)) return out;
  auto read16 = [this](quint16& v) {
    uchar b[2];
    if (data_.read(reinterpret_cast<char*>(b), 2) != 2) return false;
    v = qFromLittleEndian<quint16>(b);
    return true;
  };
  quint16 count = 0;
  if (!read16(count)) return out;
  for (int i = 0; i < count; ++i) {
    quint16 ref = 0;
    if (!read16(ref)) break;
    if (ref == 65535 || ref >= index_.size()) continue;  // empty slot
    out << index_[ref].key;
  }
  return out;
}

QString TThesaurus::GetSynonyms(const QString& word) const {
  QString out;
  // Each synonym ends with CR LF, the last one included; an unknown word gives an empty string.
  for (const QString& s : synonymList(word)) out += s + QLatin1String("\r\n");
  return out;
}

QString TThesaurus::GetSynonymsWithForms(const QString& word) const {
  QStringList all;
  for (const QString& s : synonymList(word)) {
    all << s;
    all << splitLines(GetForms(s));
  }
  // Synonyms and all their forms are merged and sorted, then each is emitted once; of entries
  // differing only in A to Z case, the first after sorting is kept.
  std::sort(all.begin(), all.end(),
            [](const QString& a, const QString& b) { return compareKeys(a, b) < 0; });
  QString out;
  QString previous;
  for (const QString& s : all) {
    if (!out.isEmpty() && compareKeys(s, previous) == 0) continue;
    out += s + QLatin1String("\r\n");
    previous = s;
  }
  return out;
}

// --- Legacy reader ---------------------------------------------------------------------

QString LegacyLetterGroup(quint8 code) {
  static const char* const groups[] = {
      "ATIO", "TION", "INGS", "FIED", "ABLE", "NESS", "LESS", "MENT", "SIVE", "TIVE", "ANCE",
      "IBLE", "IOUS", "ENCE", "TING", "[TO ", "RATI", "PRES", "OVER", "NATI", "NTER", "CONT",
      "STRA", "INTE", "EMEN", "COMP", "CTIO", "IST",  "ISM",  "ING",  "ERS",  "ERE",  "TIC",
      "TER",  "FUL",  "OUS",  "ATE",  "ITY",  "TED",  "BLE",  "IZE",  "TRY",  "IFY",  "ITE",
      "NCE",  "ENT",  "ANT",  "ACK",  "IVE",  "AVE",  "ERY",  "URE",  "INE",  "AND",  "ISH",
      "EVE",  "OMP",  "ION",  "ESS",  "IER",  "ARY",  "[A ",  "ICE",  "UCE",  "ISE",  "ES",
      "TS",   "RS",   "DS",   "NS",   "AS",   "LL",   "SS",   "TT",   "IL",   "AR",   "PP",
      "AT",   "EL",   "IN",   "AI",   "RD",   "HE",   "ER",   "RE",   "TH",   "SH",   "CH",
      "HT",   "OO",   "ED",   "EE",   "EA",   "EI",   "IE",   "QU",   "AL",   "LY",   "UN",
      "OU",   "ET",   "EN",   "AN",   "ON",   "IC",   "OR",   "LE",   "TY",   "US",   "CC",
      "MM",   "TE",   "OL",   "LO",   "BE",   "DE",   "LT",   "TO",   "IS",   "TR",   "CE",
      "ST",   "IT",   "ID",   "DY"};
  static_assert(sizeof(groups) / sizeof(groups[0]) == 125);
  if (code < 128 || code > 252) return {};
  return QString::fromLatin1(groups[code - 128]);
}

namespace {

// One entry as read: a length byte, that many coded word bytes, a synonym count byte and a back
// byte, then count 16-bit places; entries are addressed in units of 6 bytes.
struct RawEntry {
  QString word;
  int length = 0;
  int count = 0;
  quint8 back = 0;
  qint64 after = 0;  // position after the count bytes
  qint64 next = 0;
};

bool readAt(QFile& f, qint64 pos, char* out, qint64 n) {
  return f.seek(pos) && f.read(out, n) == n;
}

// Reads the entry at `pos`; false at the end of the file.
bool readEntry(QFile& f, qint64 pos, RawEntry& e) {
  char len = 0;
  if (!readAt(f, pos, &len, 1)) return false;
  e.length = quint8(len);
  QByteArray coded(e.length, 0);
  if (e.length > 0 && f.read(coded.data(), e.length) != e.length) return false;
  char counts[2];
  if (f.read(counts, 2) != 2) return false;
  e.count = quint8(counts[0]);
  e.back = quint8(counts[1]);
  e.word.clear();
  for (char c : coded) {
    const quint8 b = quint8(c);
    if (b < 128)
      e.word += QChar(b);
    else
      e.word += LegacyLetterGroup(b);
  }
  e.after = pos + 3 + e.length;
  const qint64 g = e.length + 3 + 2 * e.count;
  // g is the entry's size in bytes, and next moves past it to a 6-byte boundary, e.g. length 4 and
  // count 2 give g = 11 and next = pos + 12.
  e.next = pos + g + 6 - (g % 6);
  return true;
}

// Lower case, then a capital wherever the pattern has a capital A to Z; a
// pattern without small letters makes everything capital.
QString withCasePattern(const QString& word, const QString& pattern) {
  bool hasSmall = false;
  for (QChar c : pattern)
    if (c >= u'a' && c <= u'z') hasSmall = true;
  if (!hasSmall) return word.toUpper();
  QString out = word.toLower();
  // Pattern positions past the word's end are ignored, e.g. pattern "Cat" turns "DOG" into "Dog".
  for (qsizetype i = 0; i < out.size() && i < pattern.size(); ++i)
    if (pattern[i] >= u'A' && pattern[i] <= u'Z') out[i] = out[i].toUpper();
  return out;
}

// Throws, so a legacy lookup that hits a short read ends with an exception instead of a partial
// list.
void readFailed(const ThesaurusData& data) {
  fail(QObject::tr("Read error in the thesaurus %1.").arg(data.ThesaurusFile.fileName()));
}

}  // namespace

std::unique_ptr<ThesaurusData> LegacyThesaurusCreate() { return std::make_unique<ThesaurusData>(); }

// Closes any open file first, then skips bytes up to the first byte of value 26, requires the
// 16-bit little-endian value -503, and reads the 26×26 little-endian start table; any short read
// closes the file and returns false.
bool LegacyThesaurusOpen(ThesaurusData& data, const QString& fileName) {
  LegacyThesaurusClose(data);
  QFile& f = data.ThesaurusFile;
  f.setFileName(fileName);
  if (!f.open(QIODevice::ReadOnly)) return false;
  char c = 0;
  do {
    if (f.read(&c, 1) != 1) {
      f.close();
      return false;
    }
  } while (c != 26);
  uchar sig[2];
  if (f.read(reinterpret_cast<char*>(sig), 2) != 2 || qFromLittleEndian<qint16>(sig) != -503) {
    f.close();
    return false;
  }
  uchar bases[26 * 26 * 2];
  if (f.read(reinterpret_cast<char*>(bases), sizeof bases) != qint64(sizeof bases)) {
    f.close();
    return false;
  }
  for (int i = 0; i < 26 * 26; ++i) data.Bases[i] = qFromLittleEndian<quint16>(bases + 2 * i);
  // ThesaurusOpen is set only after the whole header has been read, and LegacyThesaurusSynonyms
  // returns an empty list while it is false.
  data.ThesaurusOpen = true;
  return true;
}

const QStringList& LegacyThesaurusSynonyms(ThesaurusData& data, const QString& word) {
  data.MasterList.clear();
  if (!data.ThesaurusOpen) return data.MasterList;
  // Only the first two letters choose the start: first*26+second, a second character outside A to
  // Z counting as A; e.g. "CAT" uses slot 2*26+0 = 52, whose value times 6 is the byte position.
  const QString searched = upperAtoZ(word);
  if (searched.isEmpty() || searched[0] < u'A' || searched[0] > u'Z') return data.MasterList;
  const int first = searched[0].unicode() - 'A';
  int second = 0;
  if (searched.size() > 1 && searched[1] >= u'A' && searched[1] <= u'Z')
    second = searched[1].unicode() - 'A';
  QFile& f = data.ThesaurusFile;
  qint64 pos = qint64(data.Bases[first * 26 + second]) * 6;

  // Entry search: the last entry with synonyms up to the searched word.
  bool found = false;
  RawEntry candidate, e;
  // Scanning stops at an entry with a later first letter, or once a candidate at or after the
  // searched word has been seen; the candidate is the last entry with synonyms passed, so it may
  // differ from the searched word.
  while (readEntry(f, pos, e)) {
    if (!e.word.isEmpty() && searched[0] < e.word[0]) break;
    if (e.count > 0) {
      candidate = e;
      // next is reused to hold the candidate's own position, which WPlc keeps in 6-byte units.
      candidate.next = pos;  // its own position
      found = true;
    }
    pos = e.next;
    if (found && candidate.word >= searched) break;
  }
  if (!found) return data.MasterList;

  Entry& m = data.MasterPointer;
  m = Entry();
  m.Wrd = candidate.word;
  m.WPlc = quint16(candidate.next / 6);
  // At most 90 places are read; Place, Lst and SSCnt are filled from index 1.
  m.SCnt = std::min(candidate.count, 90);
  m.Back = candidate.back;
  m.CLen = candidate.length;
  std::vector<std::pair<quint16, int>> places;
  for (int i = 1; i <= m.SCnt; ++i) {
    uchar b[2];
    if (!readAt(f, candidate.after + 2 * (i - 1), reinterpret_cast<char*>(b), 2)) readFailed(data);
    m.Place[i] = qFromLittleEndian<quint16>(b);
    places.push_back({m.Place[i], i});
  }
  // Visited in file order for short seeks, kept in list order.
  std::sort(places.begin(), places.end());
  for (const auto& [place, i] : places) {
    RawEntry s;
    if (!readEntry(f, qint64(place) * 6, s)) readFailed(data);
    m.Lst[i] = s.word;
    m.SSCnt[i] = s.count;
  }

  // This compares the candidate with the query apart from letter case, so a candidate that is only
  // near the word gives an empty list, though MasterPointer still holds it.
  if (withCasePattern(m.Wrd, word) != word) return data.MasterList;
  QStringList synonyms;
  for (int i = 1; i <= m.SCnt; ++i) synonyms << m.Lst[i];
  // Sorting by Latin-1 bytes brings duplicates together so they are skipped; entries starting with
  // "[" or "{" are left out, and the rest take the query's case pattern and go into MasterList in
  // order without repeats.
  std::sort(synonyms.begin(), synonyms.end(),
            [](const QString& a, const QString& b) { return a.toLatin1() < b.toLatin1(); });
  QString previous;
  for (const QString& s : synonyms) {
    if (s == previous) continue;
    previous = s;
    if (s.startsWith(u'[') || s.startsWith(u'{')) continue;
    const QString shown = withCasePattern(s, word);
    const auto it = std::lower_bound(data.MasterList.begin(), data.MasterList.end(), shown);
    if (it == data.MasterList.end() || *it != shown) data.MasterList.insert(it, shown);
  }
  return data.MasterList;
}

void LegacyThesaurusClose(ThesaurusData& data) {
  if (data.ThesaurusFile.isOpen()) data.ThesaurusFile.close();
  data.ThesaurusOpen = false;
}

// Closes and then destroys the data, leaving the pointer null; an already null pointer is
// accepted.
void LegacyThesaurusFree(std::unique_ptr<ThesaurusData>& data) {
  if (data) LegacyThesaurusClose(*data);
  data.reset();
}

}  // namespace vx
