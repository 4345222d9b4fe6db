/*
 * Holds a word-vector table, one row per word and one column per dimension, loaded from a vector
 * text file or a topic file, and ranks words and phrases by Pearson correlation with a probe
 * vector built from a query. After every load, PrepareRowSums caches each row's sum and root term.
 * CorrelRowWithVector then needs only a dot product, once setProbeSums has summed the current
 * probe in RVector. Phrase scoring and topic extraction also need the phrase-to-sentence and
 * sentence-to-word indexes. LoadPhrasesAndSentences reads these once, and reads them again only
 * after Clear or ClearSentences sets NeedToLoadSentences. External tools that train vectors or
 * extract phrases run as child processes kept in process-wide records. A few values (the main
 * table, the similarity mode, the last query and the hooks) are shared through accessor functions.
 */
#include "classification/WordEmbedding.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <stdexcept>

#include "frequencies/Phrases.h"
#include "services/ExternalPrograms.h"
#include "services/Messages.h"
#include "services/Progress.h"
#include "services/UserInteraction.h"
#include "services/WorkFolder.h"

namespace vx {
namespace {

// NaN marks an undefined correlation; every comparison with it is false, so a test like r >= MinR
// drops it.
constexpr double kUndefined = std::numeric_limits<double>::quiet_NaN();

// lrint rounds in the current rounding mode, by default to nearest with ties to even: 2.5 gives 2
// and 3.5 gives 4.
long roundHalfEven(double v) { return std::lrint(v); }

// Pearson r from sums; undefined when either root is 0.
double correlation(double n, double sxy, double sx, double rootX, double sy, double rootY) {
  // The negated tests also catch a NaN root, which sqrt gives when rounding leaves n·Σx² − (Σx)²
  // slightly below 0.
  if (!(rootX > 0) || !(rootY > 0)) return kUndefined;
  return (n * sxy - sx * sy) / (rootX * rootY);
}

double sumOf(const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0); }

// Returns sqrt(n·Σx² − (Σx)²), the factor one variable contributes to the denominator of Pearson r
// in sum form. For {1, 2, 3} this is sqrt(3·14 − 36) = sqrt(6).
double rootTerm(const std::vector<double>& v, double sum) {
  double sq = 0;
  for (double x : v) sq += x * x;
  return std::sqrt(double(v.size()) * sq - sum * sum);
}

// Progress that refreshes at most every `intervalMs`; closes on destruction.
class Throttle {
 public:
  explicit Throttle(int intervalMs) : interval_(intervalMs) {}
  ~Throttle() { ShowProgress(QString(), false, 0); }
  void show(const QString& text, double percent) {
    // The first call always shows; later calls within the interval are dropped, so updates inside
    // tight loops cost only a clock read.
    if (shown_ && clock_.elapsed() < interval_) return;
    shown_ = true;
    clock_.restart();
    ShowProgress(text, false, percent);
  }

 private:
  int interval_;
  bool shown_ = false;
  QElapsedTimer clock_;
};

class BusyCursor {
 public:
  // The busy cursor lasts as long as the object, so an exception unwinding through a long
  // operation still restores the normal cursor.
  BusyCursor() { interaction().setBusyCursor(true); }
  ~BusyCursor() { interaction().setBusyCursor(false); }
};

// The file's lines as UTF-8; a byte-order mark decides the encoding.
QByteArray readBytes(const QString& fileName, bool ansiWithoutBom = false) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw std::runtime_error(QStringLiteral("Cannot open file \"%1\": %2")
                                 .arg(fileName, file.errorString())
                                 .toStdString());
  QByteArray bytes = file.readAll();
  // A UTF-8 mark is removed and the bytes are otherwise kept.
  if (bytes.startsWith("\xEF\xBB\xBF")) {
    bytes.remove(0, 3);
  } else if (auto enc = QStringConverter::encodingForData(bytes)) {
    QStringDecoder decode(*enc);
    bytes = QString(decode(bytes)).toUtf8();
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  } else if (ansiWithoutBom) {
    QStringDecoder decode("windows-1252");
    bytes = QString(decode(bytes)).toUtf8();
  }
  return bytes;
}

// The lines of the text as views into it, without their CR.
std::vector<QByteArrayView> lineViews(const QByteArray& bytes) {
  // The views point into bytes, which must outlive them. A final newline gives a trailing empty
  // view: "a\r\nb\n" gives "a", "b" and "".
  std::vector<QByteArrayView> lines;
  const char* p = bytes.constData();
  const char* end = p + bytes.size();
  while (true) {
    const char* nl = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)));
    const char* stop = nl ? nl : end;
    const char* last = stop > p && stop[-1] == '\r' ? stop - 1 : stop;
    lines.emplace_back(p, last - p);
    if (!nl) break;
    p = nl + 1;
  }
  return lines;
}

QList<QByteArray> readLines(const QString& fileName, bool ansiWithoutBom = false) {
  const QByteArray bytes = readBytes(fileName, ansiWithoutBom);
  QList<QByteArray> lines;
  for (QByteArrayView v : lineViews(bytes)) lines << v.toByteArray();
  return lines;
}

bool blankAfterTrim(QByteArrayView line) {
  for (char c : line)
    if (static_cast<unsigned char>(c) > 32) return false;
  return true;
}

double readNumber(const char* begin, const char* end) {
  double v = 0;
  if (begin == end) return 0;
  // from_chars rejects a leading plus sign, so it is skipped first. An empty or partly parsed
  // field such as "1.5x" gives 0 rather than an error.
  if (*begin == '+') ++begin;
  const auto r = std::from_chars(begin, end, v);
  if (r.ec != std::errc() || r.ptr != end) return 0;
  return v;
}

// Pieces between runs of `sep`, never empty.
QStringList splitOn(const QString& text, QChar sep) { return text.split(sep, Qt::SkipEmptyParts); }

// Blank-delimited text with double quotes grouping.
QStringList delimitedWords(const QString& text) {
  QStringList out;
  QString cur;
  bool quoted = false, any = false;
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (quoted) {
      if (c == u'"') {
        // Inside quotes a doubled quote is a literal quote: say "a ""b"" c" gives the words say
        // and a "b" c.
        if (i + 1 < text.size() && text[i + 1] == u'"') {
          cur += u'"';
          ++i;
        } else {
          quoted = false;
        }
      } else {
        cur += c;
      }
    } else if (c == u'"') {
      // The quote alone marks a word as present, so "" yields an empty word.
      quoted = any = true;
    } else if (c == u' ') {
      // Only the space character separates words; tabs stay inside them.
      if (any) out << cur;
      cur.clear();
      any = false;
    } else {
      cur += c;
      any = true;
    }
  }
  if (any) out << cur;
  return out;
}

QString fixed3(double v) {
  QLocale locale;
  // Without grouping, 1234.5 gives "1234.500", with the locale's decimal point.
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return locale.toString(v, 'f', 3);
}

// The first "," or "." is taken for the locale's decimal separator.
double floatAnySeparator(const QString& text, bool& ok) {
  const QLocale locale;
  const QString decimal = locale.decimalPoint();
  QString t = text.trimmed();
  const QChar other = decimal == QLatin1String(".") ? u',' : u'.';
  const qsizetype at = t.indexOf(other);
  if (at >= 0) t.replace(at, 1, decimal);
  return locale.toDouble(t, &ok);
}

struct RunRecord {
  QString program;
  std::unique_ptr<QProcess> process;
};
// Never destroyed: a tool still running when the program ends goes on by itself
// instead of being killed by a destructor after the application has gone.
RunRecord& word2vecRun() {
  static RunRecord* r = new RunRecord;
  return *r;
}
RunRecord& extractRun() {
  static RunRecord* r = new RunRecord;
  return *r;
}

bool RunEmbeddingProcess(const QString& program, const QStringList& arguments,
                         const QString& folder, RunRecord& record, bool wait) {
  // Set before the start is tried, so it is true even when the start then fails.
  EmbeddingProcessStarted() = true;
  record.process.reset();  // a previous run of the same tool would write the same files
  record.program = program;
  auto process = std::make_unique<QProcess>();
  process->setProgram(program);
  process->setArguments(arguments);
  if (!folder.isEmpty()) process->setWorkingDirectory(folder);
  // All three streams go to the null device, so no output piles up in this process while the tool
  // runs unwatched.
  process->setStandardInputFile(QProcess::nullDevice());
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setStandardErrorFile(QProcess::nullDevice());
  process->start();
  // Waits up to 30 s for the start. The process is stored either way, so stopRun can still reach
  // it.
  const bool started = process->waitForStarted(30000);
  record.process = std::move(process);
  if (!started) {
    interaction().showPlainMessage(QStringLiteral("Cannot compute embedding"));
    return false;
  }
  if (wait) {
    QProcess* p = record.process.get();
    // Events are processed between 100 ms waits so the interface keeps responding. The loop also
    // ends when the application is closing, and true is still returned then.
    while (p->state() != QProcess::NotRunning && !ApplicationTerminating()) {
      interaction().processEvents();
      p->waitForFinished(100);
    }
  }
  return true;
}

void stopRun(RunRecord& record) {
  if (!record.process) return;
  if (record.process->state() != QProcess::NotRunning) {
    // The process is killed and given up to 5 s to end before its object is destroyed.
    record.process->kill();
    record.process->waitForFinished(5000);
  }
  record.process.reset();
}

}  // namespace

void SortByScoreThenText(ScoredList& list) {
  // Stable sort, highest score first, with equal scores ordered by case-sensitive text so the
  // order does not depend on the input order.
  std::stable_sort(list.begin(), list.end(), [](const ScoredItem& a, const ScoredItem& b) {
    if (a.score != b.score) return a.score > b.score;
    return QString::compare(a.text, b.text, Qt::CaseSensitive) < 0;
  });
}

std::unique_ptr<TWordEmbedding>& MainEmbedding() {
  static std::unique_ptr<TWordEmbedding> table;
  return table;
}
int& PhraseSimilarityMode() {
  // 2 correlates whole-phrase context vectors in FindSimilarPhrases; any other value, 1 by
  // default, averages per-word correlations.
  static int mode = 1;
  return mode;
}
QString& LastPhraseQuery() {
  static QString text;
  return text;
}
bool& EmbeddingProcessStarted() {
  static bool started = false;
  return started;
}

EmbeddingHooks& embeddingHooks() {
  // The defaults are built once on first use and any hook can be replaced. phraseHidden and
  // setCaption are checked for being set before they are called.
  static EmbeddingHooks hooks = [] {
    EmbeddingHooks h;
    h.word2vecProgram = [] {
      return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("vx-word2vec"));
    };
    h.extractProgram = [] { return PhraseToolPath(); };
    h.phraseHidden = [](const QString& phrase) {
      return phraseSearch().IgnoredPhrases.IndexOf(phrase) >= 0;
    };
    h.setCaption = [](const QString& caption) {
      if (statusBarSink().SetCaption) statusBarSink().SetCaption(caption);
    };
    h.workFolder = [] { return GetWorkFolder(); };
    return h;
  }();
  return hooks;
}

TWordEmbedding::TWordEmbedding() = default;
TWordEmbedding::~TWordEmbedding() = default;

// ClearAll also drops the phrase and sentence indexes. NeedToLoadSentences is set in every case
// because SentenceWordIndex holds row numbers that a new table invalidates.
void TWordEmbedding::Clear(bool ClearAll) {
  NbRows = 0;
  NbCols = 0;
  RMatrix.clear();
  SumX.clear();
  SQRTSumX2.clear();
  WordList.clear();
  WordIndex.clear();
  Loaded = false;
  if (ClearAll) ClearSentences();
  NeedToLoadSentences = true;
}

void TWordEmbedding::ClearSentences() {
  // The indexes are only filled while NeedToLoadSentences is false, so there is nothing to clear
  // otherwise.
  if (!NeedToLoadSentences) {
    SentenceWordIndex.clear();
    PhraseIndex2.clear();
    PhraseOrder.clear();
    PhraseLst.clear();
  }
  NeedToLoadSentences = true;
}

// Every loader calls this after filling the row-major RMatrix and WordList. For each row it caches
// Σx and sqrt(n·Σx² − (Σx)²), so that row [1, 2, 3] gives 6 and sqrt(6). It also rebuilds
// WordIndex from word to row.
void TWordEmbedding::PrepareRowSums() {
  SumX.assign(NbRows, 0);
  SQRTSumX2.assign(NbRows, 0);
  for (int i = 0; i < NbRows; ++i) {
    const double* row = RMatrix.data() + std::size_t(i) * NbCols;
    double s = 0, sq = 0;
    for (int k = 0; k < NbCols; ++k) {
      s += row[k];
      sq += row[k] * row[k];
    }
    SumX[i] = s;
    SQRTSumX2[i] = std::sqrt(NbCols * sq - s * s);
  }
  WordIndex.clear();
  WordIndex.reserve(NbRows);
  for (int i = 0; i < NbRows; ++i) WordIndex.insert(WordList[i], i);
}

void TWordEmbedding::FastLoadFromTextFile(const QString& Filename) {
  Clear(true);
  EmbFilename = Filename;
  QByteArray bytes = readBytes(Filename);

  const QString decimal = QLocale().decimalPoint();
  const QFileInfo info(Filename);
  // from_chars reads only '.', so in a locale with another decimal point the number fields of
  // files other than .w2v are rewritten with '.'. Tabs become blanks first so that the word ends
  // at the first blank.
  if (info.suffix().toLower() != QLatin1String("w2v") && decimal != QLatin1String(".")) {
    // Only the number fields change: a word holding the separator stays itself.
    const QByteArray sep = decimal.toUtf8();
    QByteArray converted;
    converted.reserve(bytes.size());
    const std::vector<QByteArrayView> source = lineViews(bytes);
    for (std::size_t i = 0; i < source.size(); ++i) {
      QByteArray line = source[i].toByteArray();
      line.replace('\t', ' ');
      const qsizetype blank = line.indexOf(' ');
      if (blank >= 0) {
        QByteArray numbers = line.mid(blank);
        numbers.replace(sep, ".");
        line = line.left(blank) + numbers;
      }
      converted += line;
      if (i + 1 < source.size()) converted += '\n';
    }
    bytes = converted;
    // Written beside the source, never over it.
    if (info.suffix().toLower() != QLatin1String("emb")) {
      QSaveFile out(info.path() + u'/' + info.completeBaseName() + QStringLiteral(".emb"));
      if (out.open(QIODevice::WriteOnly)) {
        const std::vector<QByteArrayView> lines = lineViews(bytes);
        out.write("\xEF\xBB\xBF");
        for (std::size_t i = 0; i < lines.size(); ++i) {
          // The empty view after a final newline is skipped, so no blank line is added.
          if (i + 1 == lines.size() && lines[i].isEmpty()) break;
          out.write(lines[i].data(), lines[i].size());
          out.write("\r\n");
        }
        out.commit();
      }
    }
  }

  std::vector<QByteArrayView> lines = lineViews(bytes);
  // A first line under 30 characters is dropped as not holding a vector, then every blank line is
  // removed.
  if (!lines.empty() && QString::fromUtf8(lines.front()).size() < 30) lines.erase(lines.begin());
  lines.erase(std::remove_if(lines.begin(), lines.end(), blankAfterTrim), lines.end());
  if (lines.empty())
    throw std::runtime_error(QStringLiteral("The word-vector file \"%1\" holds no vectors.")
                                 .arg(Filename)
                                 .toStdString());

  struct Entry {
    QString word;
    QCollatorSortKey key;
    qsizetype blank;
    int line;
  };
  // Words are uppercased and ordered by a case-insensitive collation, so rows follow dictionary
  // order. Equal keys fall back to the raw line bytes, and the stable sort keeps file order for
  // identical lines.
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::vector<Entry> entries;
  entries.reserve(lines.size());
  for (int j = 0; j < int(lines.size()); ++j) {
    const QByteArrayView line = lines[j];
    const qsizetype blank = line.indexOf(' ');
    const QString word = QString::fromUtf8(blank < 0 ? line : line.first(blank)).toUpper();
    entries.push_back({word, collator.sortKey(word), blank, j});
  }
  std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
    if (const int c = a.key.compare(b.key)) return c < 0;
    return lines[a.line] < lines[b.line];
  });

  const QByteArrayView first = lines[entries.front().line];
  NbRows = int(entries.size());
  // The width comes from the first sorted line: its blanks, not counting a final character. "CAT
  // 0.1 0.2 0.3" gives 3 columns, and the trailing blank of "CAT 0.1 0.2 " is not counted, giving
  // 2.
  NbCols = int(std::count(first.begin(), first.end() - 1, ' '));
  RMatrix.assign(std::size_t(NbRows) * NbCols, 0.0);
  WordList.reserve(NbRows);
  for (int j = 0; j < NbRows; ++j) {
    const Entry& e = entries[j];
    WordList << e.word;
    // A line without a blank keeps its word with an all-zero row.
    if (e.blank < 0) continue;
    const QByteArrayView line = lines[e.line];
    const char* p = line.data() + e.blank + 1;
    const char* end = line.data() + line.size();
    double* row = RMatrix.data() + std::size_t(j) * NbCols;
    // Fields beyond NbCols are ignored, a shorter line leaves the remaining columns at 0, and an
    // unreadable field reads as 0.
    for (int k = 0; k < NbCols; ++k) {
      const char* stop = std::find(p, end, ' ');
      row[k] = readNumber(p, stop);
      if (stop == end) break;
      p = stop + 1;
    }
  }
  PrepareRowSums();
  Loaded = true;
}

void TWordEmbedding::LoadTopicModel(const QString& Filename) {
  // Only the vector data is cleared; the phrase and sentence indexes stay, though
  // NeedToLoadSentences is set again.
  Clear(false);
  EmbFilename = Filename;
  // A file without a byte-order mark is read as Windows-1252.
  QList<QByteArray> bytes = readLines(Filename, true);
  QStringList lines;
  for (const QByteArray& b : bytes)
    if (!QString::fromUtf8(b).trimmed().isEmpty()) lines << QString::fromUtf8(b);
  if (lines.isEmpty())
    throw std::runtime_error(
        QStringLiteral("The topic file \"%1\" is empty.").arg(Filename).toStdString());
  // The first line names the rows, separated by tabs, and each further non-blank line is one
  // column, so the file is transposed. Names A, B and C with two value lines give 3 rows by 2
  // columns.
  const QStringList names = splitOn(lines.first(), u'\t');
  // When the file name contains FACTORS.OUT, the last two names are not rows.
  NbRows = int(names.size()) - (Filename.contains(QLatin1String("FACTORS.OUT")) ? 2 : 0);
  NbRows = std::max(NbRows, 0);
  NbCols = int(lines.size()) - 1;
  RMatrix.assign(std::size_t(NbRows) * NbCols, 0.0);
  for (int i = 0; i < NbRows; ++i) WordList << names[i];
  for (int t = 1; t <= NbCols; ++t) {
    const QStringList pieces = splitOn(lines[t], u'\t');
    for (int i = 0; i < NbRows; ++i) {
      if (i >= pieces.size())
        throw std::out_of_range(QStringLiteral("List index out of bounds (%1) in \"%2\"")
                                    .arg(i)
                                    .arg(Filename)
                                    .toStdString());
      bool ok = false;
      // A "." or "," in the value is read as the locale's decimal point.
      const double v = floatAnySeparator(pieces[i], ok);
      if (!ok)
        throw std::invalid_argument(QStringLiteral("'%1' is not a valid floating point value")
                                        .arg(pieces[i])
                                        .toStdString());
      // Line t fills column t − 1 of every row.
      RMatrix[std::size_t(i) * NbCols + (t - 1)] = v;
    }
  }
  PrepareRowSums();
}

double TWordEmbedding::CorrelCols(int Col1, int Col2) const {
  // Running means and co-moments are updated per row with h = 1/(i+1), so each column is read in
  // one pass. -9, outside the range of r, is returned when either column has no variance.
  double mx = 0, my = 0, sxx = 0, syy = 0, sxy = 0;
  for (int i = 0; i < NbRows; ++i) {
    const double x = at(i, Col1), y = at(i, Col2);
    const double h = 1.0 / (i + 1);
    const double dx = x - mx, dy = y - my;
    mx = (x + i * mx) * h;
    my = (y + i * my) * h;
    sxx += h * i * dx * dx;
    syy += h * i * dy * dy;
    sxy += h * i * dx * dy;
  }
  if (sxx * syy <= 0) return -9;
  return sxy / std::sqrt(sxx * syy);
}

// TopicNo counts from 1. Words absent from the table are skipped, and 0 is returned when none is
// found.
double TWordEmbedding::ScoreWordList(const QStringList& AList, int TopicNo) const {
  double sum = 0;
  int count = 0;
  for (const QString& item : AList) {
    const auto it = WordIndex.constFind(item);
    if (it == WordIndex.cend()) continue;
    sum += at(*it, TopicNo - 1);
    ++count;
  }
  return count > 0 ? sum / (count + 1) : 0;
}

double TWordEmbedding::CorrelRowWithVector(int row) const {
  // Relies on the probe sums cached by setProbeSums, which must follow every change to RVector.
  const double* r = RMatrix.data() + std::size_t(row) * NbCols;
  double dot = 0;
  for (int k = 0; k < NbCols; ++k) dot += r[k] * RVector[k];
  return correlation(NbCols, dot, SumX[row], SQRTSumX2[row], vSumX, vSQRTSumX2);
}

void TWordEmbedding::setProbeSums() {
  vSumX = sumOf(RVector);
  vSQRTSumX2 = rootTerm(RVector, vSumX);
}

void TWordEmbedding::FindSimilar(const QString& S, ScoredList& ResultList, double MinR) {
  ResultList.clear();
  // The query is uppercased like the table's words. A lone "-" makes the following words subtract
  // until a lone "+", so "KING - MAN + WOMAN" adds KING and WOMAN and subtracts MAN; unknown words
  // are skipped.
  const QStringList pieces = splitOn(S.toUpper().trimmed(), u' ');
  bool minus = false, found = false;
  RVector.assign(NbCols, 0.0);
  for (const QString& piece : pieces) {
    if (piece == QLatin1String("+")) {
      minus = false;
      continue;
    }
    if (piece == QLatin1String("-")) {
      minus = true;
      continue;
    }
    const auto it = WordIndex.constFind(piece);
    if (it == WordIndex.cend()) continue;
    found = true;
    const double* row = RMatrix.data() + std::size_t(*it) * NbCols;
    for (int k = 0; k < NbCols; ++k) RVector[k] += minus ? -row[k] : row[k];
  }
  // A query without a known word has no probe: nothing is similar to it.
  if (!found) return;
  setProbeSums();
  for (int i = 0; i < NbRows; ++i) {
    const double r = CorrelRowWithVector(i);
    // Scores are r × 10000 rounded, so r = 0.73456 gives 7346. The query's own words stay in the
    // list, and a row without variance gives an undefined r and is dropped.
    if (r >= MinR) ResultList.append({WordList[i], int(roundHalfEven(r * 10000))});
  }
  SortByScoreThenText(ResultList);
}

bool TWordEmbedding::BuildProbeVector(const QString& text, std::vector<double>& vector) const {
  // Each line of text is either a known phrase, whose sentences' words each add their row, or a
  // single word adding its own row; the sum is divided by the number of rows added. Returns true
  // only when a phrase contributed: a word-only text still fills the vector but returns false, and
  // no match leaves it zero.
  vector.assign(NbCols, 0.0);
  long counter = 0;
  bool result = false;
  const auto addRow = [&](int row) {
    const double* r = RMatrix.data() + std::size_t(row) * NbCols;
    for (int k = 0; k < NbCols; ++k) vector[k] += r[k];
    ++counter;
  };
  for (const QString& line : text.split(u'\n')) {
    QString l = line;
    if (l.endsWith(u'\r')) l.chop(1);
    const auto phrase = PhraseIndex2.constFind(l.trimmed());
    if (phrase != PhraseIndex2.cend()) {
      for (qint32 s : *phrase) {
        if (s < 0 || std::size_t(s) >= SentenceWordIndex.size()) continue;
        for (quint32 w : SentenceWordIndex[s]) {
          addRow(int(w));
          result = true;
        }
      }
    } else if (!l.contains(u' ')) {
      const auto it = WordIndex.constFind(l);
      if (it != WordIndex.cend()) addRow(*it);
    }
  }
  if (counter == 0) return false;
  for (double& x : vector) x /= double(counter);
  return result;
}

void TWordEmbedding::FindSimilarPhrases(const QString& S, const QStringList& PhraseList,
                                        ScoredList& ResultList, ScoredList* ResultWords,
                                        double MinR) {
  QString query = S;
  // Hyphens and dots become blanks and doubled blanks are merged, so "state-of-the-art." becomes
  // "state of the art" after trimming.
  query.replace(u'-', u' ').replace(u'.', u' ');
  query.replace(QLatin1String("  "), QLatin1String(" "));
  query = query.trimmed();
  LastPhraseQuery() = query;
  BusyCursor cursor;
  Throttle progress(500);

  // The indexes are loaded on first use from hits.sen and sentences.txt in the work folder. Only
  // listed phrases with at least 5 sentences are kept, up to 5000 of them.
  if (NeedToLoadSentences) {
    const QDir work(embeddingHooks().workFolder());
    LoadPhrasesAndSentences(work.filePath(QStringLiteral("hits.sen")),
                            work.filePath(QStringLiteral("sentences.txt")), &PhraseList, 5, 5000);
  }
  ResultList.clear();
  // -2, outside the range of r, marks a row not yet correlated; a NaN result is cached too, since
  // it never equals -2.
  std::vector<double> cache(NbRows, -2.0);

  // The probe is the mean context of the query. With no match it stays zero, its root term is 0
  // and every correlation below is undefined.
  BuildProbeVector(query, RVector);
  setProbeSums();

  const int count = int(PhraseList.size());
  const int mode = PhraseSimilarityMode();
  for (int j = 0; j < count; ++j) {
    const QString& item = PhraseList[j];
    if (embeddingHooks().phraseHidden && embeddingHooks().phraseHidden(item)) continue;
    progress.show(QStringLiteral("Phrase embeddings"), double(j) / count * 100);
    // Items may carry a count after character 31; both modes look at the phrase only.
    const QString phrase = item.section(QChar(31), 0, 0);
    double score = 0;
    if (mode == 2) {
      // Mode 2 correlates the phrase's own context vector with the probe. Only phrases present in
      // the sentence index get one; the others score 0.
      if (BuildProbeVector(phrase, RVector2)) {
        vSumY = sumOf(RVector2);
        vSumY2 = 0;
        vsumXY = 0;
        for (int k = 0; k < NbCols; ++k) {
          vSumY2 += RVector2[k] * RVector2[k];
          vsumXY += RVector2[k] * RVector[k];
        }
        score = correlation(NbCols, vsumXY, vSumX, vSQRTSumX2, vSumY,
                            std::sqrt(NbCols * vSumY2 - vSumY * vSumY));
        // Here an undefined correlation counts as 0, so it passes whenever MinR is 0 or below.
        if (std::isnan(score)) score = 0;
      }
    } else {
      // Otherwise the score is the mean of the cached correlations of the phrase's known words:
      // 0.6 and 0.2 give 0.4, scored 4000. One undefined correlation makes the mean undefined and
      // the item is dropped.
      double sum = 0;
      int found = 0;
      for (const QString& piece : splitOn(phrase, u' ')) {
        const auto it = WordIndex.constFind(piece);
        if (it == WordIndex.cend()) continue;
        double& r = cache[*it];
        if (r == -2.0) r = CorrelRowWithVector(*it);
        sum += r;
        ++found;
      }
      score = found > 0 ? sum / found : 0;
    }
    if (score >= MinR) ResultList.append({item, int(roundHalfEven(score * 10000))});
  }
  // The Throttle refreshes at most every 500 ms, so the last step is shown directly; the
  // Throttle's destructor closes the progress on return.
  ShowProgress(QStringLiteral("Sorting"), false, 100);
  SortByScoreThenText(ResultList);

  if (ResultWords) {
    ResultWords->clear();
    QSet<QString> asked;
    // Query words, grouped by double quotes, are left out. The other vocabulary words are ranked
    // by correlation with the same probe, and the list is cut to the 150 best.
    for (const QString& w : delimitedWords(query)) asked.insert(w.toUpper());
    for (int i = 0; i < NbRows; ++i) {
      if (asked.contains(WordList[i].toUpper())) continue;
      const double r = CorrelRowWithVector(i);
      if (r >= MinR) ResultWords->append({WordList[i], int(roundHalfEven(r * 10000))});
    }
    SortByScoreThenText(*ResultWords);
    while (ResultWords->size() > 150) ResultWords->removeLast();
  }
}

void TWordEmbedding::LoadPhrasesAndSentences(const QString& PhraseFilename,
                                             const QString& SentenceFilename,
                                             const QStringList* InList, int MinFreq,
                                             int MaxPhrases) {
  // Loads at most once until NeedToLoadSentences is set again.
  if (!NeedToLoadSentences) return;
  Throttle progress(250);
  ShowProgress(QStringLiteral("Load phrases and sentences"), false, 0);
  PhraseIndex2.clear();
  PhraseOrder.clear();
  std::vector<bool> needed;

  // The caller's phrases may carry a count after character 31.
  QSet<QString> wanted;
  if (InList)
    for (const QString& item : *InList) wanted.insert(item.section(QChar(31), 0, 0).toUpper());

  {
    QFile file(PhraseFilename);
    if (!file.open(QIODevice::ReadOnly))
      throw std::runtime_error(QStringLiteral("Cannot open file \"%1\": %2")
                                   .arg(PhraseFilename, file.errorString())
                                   .toStdString());
    for (qint64 i = 0; !file.atEnd(); ++i) {
      QByteArray bytes = file.readLine();
      if (i == 0 && bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
      while (bytes.endsWith('\n') || bytes.endsWith('\r')) bytes.chop(1);
      const QStringList pieces = splitOn(QString::fromUtf8(bytes), u'\t');
      if (i % 100 == 0 && embeddingHooks().setCaption)
        embeddingHooks().setCaption(QStringLiteral("D") + QString::number(i));
      progress.show(QStringLiteral("Analyzing phrase context"),
                    MaxPhrases > 0 ? double(i) / MaxPhrases * 100 : 100);
      // A phrase line holds the phrase, then tab-separated sentence numbers. It is kept only with
      // more than MinFreq pieces, so MinFreq 5 needs at least 5 numbers, and only when listed if a
      // list is given. Numbers that do not parse are stored as -1 and skipped later.
      if (pieces.size() > MinFreq && (!InList || wanted.contains(pieces[0].toUpper()))) {
        IntegerArray sentences(pieces.size() - 1, 0);
        for (int k = 1; k < pieces.size(); ++k) {
          bool ok = false;
          const int v = pieces[k].toInt(&ok);
          sentences[k - 1] = ok ? v : -1;
          if (ok && v >= 0) {
            // needed marks which sentence lines will be parsed.
            if (std::size_t(v) >= needed.size()) needed.resize(std::size_t(v) + 1, false);
            needed[v] = true;
          }
        }
        // A repeated phrase keeps its first position in PhraseOrder but takes its later sentence
        // list.
        if (!PhraseIndex2.contains(pieces[0])) PhraseOrder << pieces[0];
        PhraseIndex2.insert(pieces[0], std::move(sentences));
        // Reading stops after MaxPhrases kept phrases, or once the line counted from 0 reaches
        // MaxPhrases.
        if (PhraseIndex2.size() >= MaxPhrases) break;
      }
      if (i >= MaxPhrases) break;
    }
  }

  SentenceWordIndex.clear();
  QFile file(SentenceFilename);
  if (!file.open(QIODevice::ReadOnly)) {
    // The flag is cleared before throwing, so later calls return at once instead of retrying the
    // missing file.
    NeedToLoadSentences = false;
    throw std::runtime_error(QStringLiteral("Cannot open file \"%1\": %2")
                                 .arg(SentenceFilename, file.errorString())
                                 .toStdString());
  }
  const double size = std::max<qint64>(file.size(), 1);
  qint64 read = 0;
  // Line q of the file is sentence q. Lines that are not needed are stored as empty entries so
  // positions still match sentence numbers, and words not in the table are dropped.
  for (std::size_t q = 0; !file.atEnd(); ++q) {
    QByteArray bytes = file.readLine();
    read += bytes.size();
    progress.show(QStringLiteral("Analyzing sentence context"), read / size * 100);
    WordArray words;
    if (q < needed.size() && needed[q]) {
      if (q == 0 && bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
      while (bytes.endsWith('\n') || bytes.endsWith('\r')) bytes.chop(1);
      // The record number before the TAB is no word; the first word is.
      const qsizetype tab = bytes.indexOf('\t');
      if (tab >= 0) bytes.remove(0, tab + 1);
      for (const QString& piece : splitOn(QString::fromUtf8(bytes), u' ')) {
        const auto it = WordIndex.constFind(piece);
        if (it != WordIndex.cend()) words.push_back(quint32(*it));
      }
    }
    SentenceWordIndex.push_back(std::move(words));
  }
  NeedToLoadSentences = false;
  // A sentence number past the file's last line leaves needed longer than the index;
  // BuildProbeVector and CreateTopicVectors skip such numbers.
  if (needed.size() > SentenceWordIndex.size())
    ShowMessageText(QStringLiteral(
        "Some phrases refer to sentences that \"sentences.txt\" does not hold; those references "
        "were skipped. The phrase file and the sentence file may come from different runs."));
}

void TWordEmbedding::CreateTopicVectors(double MinR, double TMR, ScoredList& TPList,
                                        ScoredList& FPList) {
  // Topics are the table's columns. Topic t's vector sums the rows of every word whose loading in
  // column t exceeds MinR, each weighted by that loading, and words loading at least TMR are
  // members of t. The phrase and sentence indexes must already be loaded.
  const int n = NbCols;
  Throttle progress(250);
  std::vector<std::vector<double>> topic(n, std::vector<double>(n, 0.0));
  std::vector<std::vector<int>> topicsOf(NbRows);
  std::vector<double> m(n, 0.0), s(n, 0.0);
  for (int t = 0; t < n; ++t) {
    progress.show(QStringLiteral("Extracting topic vectors"), double(t) / n * 100);
    for (int w = 0; w < NbRows; ++w) {
      // The loading is rounded to float precision before both comparisons and the weighting.
      const double L = double(float(at(w, t)));
      if (!(L > MinR)) continue;
      const double* row = RMatrix.data() + std::size_t(w) * n;
      for (int k = 0; k < n; ++k) topic[t][k] += L * row[k];
      if (L >= TMR) topicsOf[w].push_back(t);
    }
    m[t] = sumOf(topic[t]);
    s[t] = rootTerm(topic[t], m[t]);
  }

  struct Slot {
    int row = -1;
    std::vector<double> V;
    long p = 0;
  };
  std::vector<double> C(n);
  std::vector<int> counts(n);
  for (const QString& phrase : PhraseOrder) {
    progress.show(QStringLiteral("Analyzing phrase context"), 100);
    const IntegerArray& sentences = PhraseIndex2[phrase];
    std::vector<Slot> slots;
    std::fill(counts.begin(), counts.end(), 0);
    // Each phrase word gets a slot, and counts[t] is how many of the phrase's words are members of
    // topic t.
    bool members = false;
    for (const QString& word : splitOn(phrase, u' ')) {
      Slot slot;
      const auto it = WordIndex.constFind(word);
      if (it != WordIndex.cend() && !topicsOf[*it].empty()) {
        for (int t : topicsOf[*it]) ++counts[t];
        slot.row = *it;
        slot.V.assign(n, 0.0);
        members = true;
      }
      slots.push_back(std::move(slot));
    }
    if (members) {
      bool left = false;
      // Topics with two or more member words are zeroed, and member checks continue only if some
      // topic has exactly one member word.
      for (int t = 0; t < n; ++t) {
        if (counts[t] > 1) counts[t] = 0;
        left = left || counts[t] == 1;
      }
      members = left;
    }

    // C becomes the mean row over every word occurrence in the phrase's sentences, and N the
    // number of occurrences. Each member slot also sums its own word's occurrences in V and counts
    // them in p.
    std::fill(C.begin(), C.end(), 0.0);
    long N = 0;
    for (qint32 sentence : sentences) {
      if (sentence < 0 || std::size_t(sentence) >= SentenceWordIndex.size()) continue;
      for (quint32 w : SentenceWordIndex[sentence]) {
        const double* row = RMatrix.data() + std::size_t(w) * n;
        for (int k = 0; k < n; ++k) C[k] += row[k];
        ++N;
        if (!members) continue;
        for (Slot& slot : slots) {
          if (slot.row != int(w)) continue;
          for (int k = 0; k < n; ++k) slot.V[k] += row[k];
          ++slot.p;
        }
      }
    }
    if (N > 0)
      for (double& c : C) c /= double(N);
    const double sumC = sumOf(C);
    const double rootC = rootTerm(C, sumC);

    for (int t = 0; t < n; ++t) {
      if (members && counts[t] == 1) {
        const auto k = std::find_if(slots.begin(), slots.end(), [&](const Slot& slot) {
          return slot.row >= 0 &&
                 std::count(topicsOf[slot.row].begin(), topicsOf[slot.row].end(), t) > 0;
        });
        // For a topic with exactly one member word, e is the mean topic-t loading of the context
        // without that word's occurrences. N = 10, C[t] = 0.2, V[t] = 1.8 and p = 3 give e = (2 −
        // 1.8) / 7 ≈ 0.029. Below 0.03 the phrase is a false positive for t, and no correlation is
        // computed for it.
        if (k != slots.end() && k->p < N) {
          const double e = (C[t] * N - k->V[t]) / double(N - k->p);
          if (e < 0.03) {
            FPList.append(
                {QString::number(t + 1) + u'\t' + fixed3(0) + u'\t' + fixed3(e) + u'\t' + phrase,
                 int(roundHalfEven((1 - e + (1000 - t)) * 1000))});
            continue;
          }
        }
      }
      double dot = 0;
      for (int k = 0; k < n; ++k) dot += C[k] * topic[t][k];
      const double r = correlation(n, dot, m[t], s[t], sumC, rootC);
      // A context or topic without variance has no correlation to report.
      if (std::isnan(r)) continue;
      // A phrase is listed when its context correlates above 0.4 with the topic vector or its mean
      // loading on t exceeds 0.05. The fields are the topic number from 1, r, C[t], the phrase and
      // N.
      if (r > 0.4 || C[t] > 0.05)
        TPList.append({QString::number(t + 1) + u'\t' + fixed3(r) + u'\t' + fixed3(C[t]) + u'\t' +
                           phrase + u'\t' + QString::number(N),
                       int(roundHalfEven(r * 10000))});
    }
  }
}

void TWordEmbedding::ComputeWord2Vec(const QString& InputFile, bool WaitAndLoad,
                                     const QString& OutputFile) {
  const QFileInfo input(InputFile);
  const QDir folder = input.absoluteDir();
  // The default output is the input's base name with .w2v, beside the input.
  const QString output = OutputFile.isEmpty()
                             ? folder.filePath(input.completeBaseName() + QStringLiteral(".w2v"))
                             : OutputFile;
  EmbFilename = QFileInfo(output).absoluteFilePath();
  // The run works in the input folder; an output elsewhere keeps its own folder.
  const QString outputName = folder.relativeFilePath(EmbFilename);
  QStringList arguments{QStringLiteral("-train"),  input.fileName(),
                        QStringLiteral("-output"), outputName,
                        QStringLiteral("-size"),   QString::number(Dimension),
                        QStringLiteral("-cbow"),   QStringLiteral("1")};
  // An existing vocab.txt in the input folder is reused instead of a minimum count.
  if (QFileInfo::exists(folder.filePath(QStringLiteral("vocab.txt"))))
    arguments << QStringLiteral("-read-vocab") << QStringLiteral("vocab.txt");
  else
    arguments << QStringLiteral("-min-count") << QString::number(MinCount);
  arguments << QStringLiteral("-debug") << QStringLiteral("0");

  BusyCursor cursor;
  // Without waiting, IsComputing stays set until KillWord2Vec. EmbFilename already names the
  // output, so EnsureMainEmbeddingLoaded can load it once the tool has finished.
  IsComputing = true;
  RunEmbeddingProcess(embeddingHooks().word2vecProgram(), arguments, folder.absolutePath(),
                      word2vecRun(), WaitAndLoad);
  if (WaitAndLoad) {
    IsComputing = false;
    FastLoadFromTextFile(EmbFilename);
  }
}

bool TWordEmbedding::ExtractPhrases(const QString& InputFile, const QString& SParamStr) {
  const QString program = embeddingHooks().extractProgram();
  if (!QFileInfo(program).isExecutable()) return false;
  // The first argument is the input's folder with a trailing slash, followed by each
  // blank-separated parameter.
  QStringList arguments{QFileInfo(InputFile).absolutePath() + u'/'};
  arguments << splitOn(SParamStr, u' ');
  // The run is not awaited; false means the tool is not executable or did not start.
  return RunEmbeddingProcess(program, arguments, QString(), extractRun(), false);
}

bool TWordEmbedding::EmbeddingStillRunning() const {
  QProcess* p = word2vecRun().process.get();
  // No run, or an application that is closing, counts as not running.
  if (!p || ApplicationTerminating()) return false;
  // A zero wait lets QProcess update its state without blocking.
  if (p->state() != QProcess::NotRunning) p->waitForFinished(0);
  return p->state() != QProcess::NotRunning;
}

void TWordEmbedding::KillWord2Vec(bool Force) {
  // Without Force nothing happens unless IsComputing is set; otherwise the runs of both tools are
  // stopped.
  if (!Force && !IsComputing) return;
  stopRun(word2vecRun());
  stopRun(extractRun());
  IsComputing = false;
  EmbeddingProcessStarted() = false;
}

bool EnsureMainEmbeddingLoaded() {
  TWordEmbedding* table = MainEmbedding().get();
  if (!table) return false;
  if (table->Loaded) return true;
  // Loads lazily. Returns false when there is no table, no file is named or present, or the
  // training tool may still be writing the file.
  if (table->EmbFilename.isEmpty() || !QFileInfo::exists(table->EmbFilename) ||
      table->EmbeddingStillRunning())
    return false;
  BusyCursor cursor;
  table->FastLoadFromTextFile(table->EmbFilename);
  return table->Loaded;
}

}  // namespace vx
