/*
 * Reads and writes the co-occurrence matrix file format and compares two matrices aligned by item
 * text. A matrix file is an archive whose matrix.dat holds a header line, the items, their
 * frequencies and the lower triangle of counts; ParseMatrixText rebuilds the symmetric matrix and
 * refuses malformed text with a 1-based line number. Matrices also come from the current pair
 * table or, per subgroup, from an occurrence provider. The comparisons run per row (chi-square,
 * phi and percentage differences summarised by TopScore), per cell (share of units in common) and
 * per selection ("company"), whose sorted keys BuildCompanyTable splits into the two favoured
 * sides.
 */
#include "cooccurrence/MatrixComparison.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/Zip.h"
#include "platform/ZipMembers.h"
#include "services/Probability.h"
#include "services/SystemServices.h"
#include "services/Translate.h"

namespace vx {

namespace {

constexpr Translator trMatrixComparison{"MatrixComparison"};

QString matrixComparisonFixed(double value, int decimals) {
  return QString::number(value, 'f', decimals);
}

// A zero denominator gives 0 instead of infinity or NaN, so items with no units show rates of 0.
double ratio(double numerator, double denominator) {
  return denominator == 0 ? 0 : numerator / denominator;
}

// Items joined at TAB; an item holding a TAB or a double quote is quoted with inner
// quotes doubled.
QByteArray joinItems(const QStringList& items) {
  QByteArray out;
  for (qsizetype i = 0; i < items.size(); ++i) {
    if (i > 0) out += '\t';
    const QString& item = items[i];
    // An item a"b is written as "a""b"; an item with neither a TAB nor a quote is written as it
    // stands.
    if (item.contains(QLatin1Char('\t')) || item.contains(QLatin1Char('"'))) {
      QString quoted = item;
      quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
      out += '"' + quoted.toUtf8() + '"';
    } else {
      out += item.toUtf8();
    }
  }
  return out;
}

// The inverse of joinItems; nothing for an unterminated quote.
std::optional<QStringList> splitItems(const QString& line) {
  // An empty line yields one empty item and a trailing TAB yields a final empty item, since every
  // field, even an empty one, is pushed before the end is checked.
  QStringList items;
  qsizetype i = 0;
  const qsizetype n = line.size();
  while (true) {
    QString item;
    // A quoted field such as "a""b"x gives a"bx: doubled quotes become one quote and the text
    // after the closing quote is kept.
    if (i < n && line[i] == QLatin1Char('"')) {
      ++i;
      while (true) {
        if (i >= n) return std::nullopt;
        if (line[i] == QLatin1Char('"')) {
          if (i + 1 < n && line[i + 1] == QLatin1Char('"')) {
            item += QLatin1Char('"');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += line[i++];
      }
      // Text after the closing quote belongs to the same field.
      while (i < n && line[i] != QLatin1Char('\t')) item += line[i++];
    } else {
      while (i < n && line[i] != QLatin1Char('\t')) item += line[i++];
    }
    items << item;
    if (i >= n) break;
    ++i;  // the TAB
  }
  return items;
}

// Accepts an optional leading '+'; empty text, spaces, trailing characters or values that overflow
// qint64 give nothing.
std::optional<qint64> strictInteger(QByteArrayView field) {
  const char* begin = field.data();
  const char* end = begin + field.size();
  if (begin != end && *begin == '+') ++begin;
  qint64 value = 0;
  const auto [ptr, ec] = std::from_chars(begin, end, value);
  if (ec != std::errc() || ptr != end || begin == end) return std::nullopt;
  return value;
}

// n TABs give n+1 fields and an empty line gives one empty field, so the result is never empty and
// field 0 always exists.
std::vector<QByteArrayView> splitTabs(QByteArrayView line) {
  std::vector<QByteArrayView> fields;
  qsizetype start = 0;
  for (qsizetype i = 0; i <= line.size(); ++i)
    if (i == line.size() || line[i] == '\t') {
      fields.push_back(line.sliced(start, i - start));
      start = i + 1;
    }
  return fields;
}

}  // namespace

// std::nearbyint follows the current rounding mode; in the default mode halves go to the even
// neighbour, 2.5 to 2 and 3.5 to 4.
double MatrixRoundHalfEven(double value) { return std::nearbyint(value); }

void ClearMatrix(TMatrixType& matrix) { matrix = TMatrixType{}; }

// Every count and frequency becomes 0, with Data holding Dimension² cells, so later code can set
// cells by index without growing anything.
void SetMatrixItems(TMatrixType& matrix, const QStringList& items) {
  matrix.WordList = items;
  matrix.Dimension = int(items.size());
  matrix.WDict.clear();
  for (int i = 0; i < matrix.Dimension; ++i) matrix.WDict.insert(items[i], i);
  matrix.Data.assign(static_cast<std::size_t>(matrix.Dimension) * matrix.Dimension, 0);
  matrix.Freq.assign(matrix.Dimension, 0);
}

// The text is a header line (total words, item count, level), the items, the frequencies, then
// rows k = 0..n-1 of k+1 cells each with zero cells left empty, all ending in CRLF; for two items
// with a mutual count of 3 and a second diagonal of 7, the last two lines are the first diagonal
// value and "3\t7".
QByteArray MatrixFileText(const TMatrixType& matrix) {
  const int n = matrix.Dimension;
  QByteArray out;
  out.reserve(qsizetype(n) * n * 2 + 1024);
  out += QByteArray::number(matrix.TotWords) + '\t' + QByteArray::number(n) + '\t' +
         matrix.strLevel.toUtf8() + "\r\n";
  out += joinItems(matrix.WordList) + "\r\n";
  for (int i = 0; i < n; ++i) {
    if (i > 0) out += '\t';
    // A frequency list shorter than the item count is padded with 0, so the line always has n
    // fields as ParseMatrixText requires.
    out += QByteArray::number(i < int(matrix.Freq.size()) ? matrix.Freq[i] : 0);
  }
  out += "\r\n";
  // 16 characters hold any quint32, which needs at most 10 digits.
  char buffer[16];
  for (int k = 0; k < n; ++k) {
    for (int l = 0; l <= k; ++l) {
      if (l > 0) out += '\t';
      const quint32 v = matrix.at(l, k);
      if (v != 0) {
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
        out.append(buffer, r.ptr - buffer);
      }
    }
    out += "\r\n";
  }
  return out;
}

TMatrixType ParseMatrixText(const QByteArray& text, const QString& fileName) {
  // Every refusal throws MatrixFileError naming the file, the 1-based line and the reason; nothing
  // is returned partly read.
  auto refuse = [&](int line, const QString& why) {
    throw MatrixFileError(trMatrixComparison("%1 is not a readable matrix file (line %2: %3).")
                              .arg(QDir::toNativeSeparators(fileName))
                              .arg(line)
                              .arg(why)
                              .toStdString());
  };
  QByteArrayView all(text);
  // A UTF-8 byte order mark before the header is skipped.
  if (all.startsWith("\xEF\xBB\xBF")) all = all.sliced(3);
  std::vector<QByteArrayView> lines;
  qsizetype start = 0;
  // Lines split at LF with one trailing CR removed; a final newline adds no empty line because the
  // loop stops when start reaches the end.
  while (start < all.size()) {
    qsizetype end = all.indexOf('\n', start);
    if (end < 0) end = all.size();
    QByteArrayView line = all.sliced(start, end - start);
    if (line.endsWith('\r')) line.chop(1);
    lines.push_back(line);
    start = end + 1;
  }
  if (lines.empty()) refuse(1, trMatrixComparison("the file is empty"));

  TMatrixType m;
  const auto header = splitTabs(lines[0]);
  const auto totWords = strictInteger(header[0]);
  // The total is read as a 64-bit integer and refused unless it fits an int.
  if (!totWords || *totWords < INT_MIN || *totWords > INT_MAX)
    refuse(1, trMatrixComparison("the number of words is not an integer"));
  const auto dimension = header.size() > 1 ? strictInteger(header[1]) : std::nullopt;
  if (!dimension) refuse(1, trMatrixComparison("the number of items is not an integer"));
  if (*dimension < 1 || *dimension > kMaxMatrixDimension)
    refuse(
        1,
        trMatrixComparison("%1 items, expected 1 to %2").arg(*dimension).arg(kMaxMatrixDimension));
  const int n = int(*dimension);
  m.TotWords = int(*totWords);
  // The level field is optional; a header of two fields leaves strLevel empty.
  if (header.size() > 2) m.strLevel = QString::fromUtf8(header[2]);

  if (lines.size() < 2) refuse(2, trMatrixComparison("the items are missing"));
  const auto items = splitItems(QString::fromUtf8(lines[1]));
  if (!items) refuse(2, trMatrixComparison("an item's quote is not closed"));
  if (items->size() != n)
    refuse(2, trMatrixComparison("%1 items, expected %2").arg(items->size()).arg(n));

  if (lines.size() < 3) refuse(3, trMatrixComparison("the frequencies are missing"));
  const auto freqs = splitTabs(lines[2]);
  if (qsizetype(freqs.size()) != n)
    refuse(3, trMatrixComparison("%1 frequencies, expected %2").arg(freqs.size()).arg(n));
  std::vector<int> freq(n);
  for (int i = 0; i < n; ++i) {
    const auto v = strictInteger(freqs[i]);
    if (!v || *v < INT_MIN || *v > INT_MAX)
      refuse(3, trMatrixComparison("a frequency is not an integer"));
    freq[i] = int(*v);
  }
  if (qsizetype(lines.size()) < 3 + qsizetype(n))
    refuse(int(lines.size()) + 1, trMatrixComparison("the matrix has %1 rows, expected %2")
                                      .arg(qsizetype(lines.size()) - 3)
                                      .arg(n));

  SetMatrixItems(m, *items);
  m.Freq = std::move(freq);
  for (int k = 0; k < n; ++k) {
    const QByteArrayView line = lines[3 + k];
    int l = 0;
    qsizetype fieldStart = 0;
    for (qsizetype i = 0; i <= line.size(); ++i) {
      if (i < line.size() && line[i] != '\t') continue;
      if (l > k)
        refuse(4 + k, trMatrixComparison("row %1 holds more than %2 values").arg(k + 1).arg(k + 1));
      const QByteArrayView field = line.sliced(fieldStart, i - fieldStart);
      quint32 v = 0;
      // Empty or unreadable cells count as 0.
      if (!field.empty()) {
        const auto r = std::from_chars(field.data(), field.data() + field.size(), v);
        // Negative numbers, text or values beyond quint32 also become 0 here instead of refusing
        // the file.
        if (r.ec != std::errc() || r.ptr != field.data() + field.size()) v = 0;
      }
      // Each lower-triangle cell is written to both halves, so at(i, j) equals at(j, i) after
      // parsing.
      m.at(k, l) = v;
      m.at(l, k) = v;
      ++l;
      fieldStart = i + 1;
    }
  }
  return m;
}

// The matrix text and, when writeModel is given, the model file are written into a temporary
// folder, then every matrix.* file there is zipped into fileName; the folder is removed when work
// goes out of scope, and any failure throws MatrixFileError.
void MatrixSaveToFile(const TMatrixType& matrix, const QString& fileName,
                      const std::function<bool(const QString& modelFile)>& writeModel) {
  auto fail = [&](const QString& why) {
    throw MatrixFileError(trMatrixComparison("The matrix cannot be saved to %1: %2")
                              .arg(QDir::toNativeSeparators(fileName), why)
                              .toStdString());
  };
  QTemporaryDir work;
  if (!work.isValid()) fail(trMatrixComparison("no work folder"));
  QFile dat(work.filePath(QStringLiteral("matrix.dat")));
  if (!dat.open(QIODevice::WriteOnly) || dat.write(MatrixFileText(matrix)) < 0 || !dat.flush())
    fail(dat.errorString());
  dat.close();
  // An empty writeModel saves only matrix.dat; a writeModel returning false aborts before the
  // archive is written.
  if (writeModel && !writeModel(work.filePath(QStringLiteral("matrix.vmodel"))))
    fail(trMatrixComparison("the categorization model could not be written"));
  if (!ZipFiles(fileName, work.filePath(QStringLiteral("matrix.*"))))
    fail(trMatrixComparison("the archive could not be written"));
}

void LoadMatrixFile(TMatrixType& matrix, const QString& fileName) {
  QByteArray text;
  try {
    // Reading is limited to kMaxMatrixMember bytes; the reader's runtime errors are rethrown as
    // MatrixFileError naming the file.
    ZipMemberReader reader(fileName, kMaxMatrixMember);
    text = reader.read(QStringLiteral("matrix.dat"));
  } catch (const std::runtime_error& e) {
    throw MatrixFileError(trMatrixComparison("%1 is not a matrix file: %2")
                              .arg(QDir::toNativeSeparators(fileName), QString::fromUtf8(e.what()))
                              .toStdString());
  }
  // The target matrix is replaced only after the whole text parsed, so a refused file leaves it
  // unchanged.
  TMatrixType m = ParseMatrixText(text, fileName);
  // The label is the name before the last suffix: news.part.zip gives news.part.
  m.SLabel = QFileInfo(fileName).completeBaseName();
  matrix = std::move(m);
}

void LoadCurrentMatrix(TMatrixType& matrix, const QStringList& items,
                       const std::vector<double>& frequencies, const TCrossArray& pairTable,
                       int totWords) {
  const int n = int(items.size());
  // PairIndex takes 1-based positions, so the table must hold at least n*n + 1 entries; a shorter
  // one throws before the matrix is touched.
  if (pairTable.size() < static_cast<std::size_t>(n) * n + 1)
    throw MatrixFileError(
        trMatrixComparison("The pair table is shorter than its %1 items.").arg(n).toStdString());
  TMatrixType m;
  SetMatrixItems(m, items);
  m.TotWords = totWords;
  m.SLabel = QStringLiteral("Current");
  for (int i = 0; i < n; ++i)
    m.Freq[i] = i < int(frequencies.size()) ? int(MatrixRoundHalfEven(frequencies[i])) : 0;
  for (int j = 0; j < n; ++j)
    for (int k = 0; k < n; ++k)
      m.at(j, k) = quint32(std::max(0, pairTable[PairIndex(j + 1, k + 1, n)].Count));
  matrix = std::move(m);
}

namespace {

// The sums of the N smallest and N largest values do not depend on how ties are
// ordered, so two partial selections replace the sort.
std::optional<double> TopScore(std::vector<qint64>& values, int nbTopCells, int* topN) {
  // n is capped at half the values, so the low and high sets never overlap: 7 values with
  // nbTopCells 5 give n = 3, and fewer than 2 values give no score.
  const int m = int(values.size());
  const int n = std::max(0, std::min(nbTopCells, m / 2));
  if (topN) *topN = n;
  if (n == 0) return std::nullopt;
  // After this call the first n positions hold the n smallest values; the second call works only
  // on the rest and places the n largest at the end. The caller's vector is reordered.
  std::nth_element(values.begin(), values.begin() + (n - 1), values.end());
  double low = 0, high = 0;
  for (int i = 0; i < n; ++i) low += double(values[i]);
  std::nth_element(values.begin() + n, values.end() - n, values.end());
  for (int i = m - n; i < m; ++i) high += double(values[i]);
  low /= 10000;
  high /= 10000;
  // With values -2000, 0, 5000 and 8000 and n = 1, low is -0.2 and high 0.8, so the score is
  // 2·0.8/1 + 0.2 = 1.8.
  return 2 * std::abs(high) / n + std::abs(low);
}

}  // namespace

std::optional<double> TopDifferenceScore(std::vector<DifferenceEntry> entries, int nbTopCells,
                                         int* topN) {
  std::vector<qint64> values;
  values.reserve(entries.size());
  for (const DifferenceEntry& e : entries) values.push_back(e.value);
  return TopScore(values, nbTopCells, topN);
}

namespace {

// A minimum of 0 or less lets every item through; otherwise the item's diagonal count must reach
// it.
bool passesMinimum(quint32 units, int minFreq) { return minFreq <= 0 || units >= quint32(minFreq); }

// Index in B of each item of A, -1 when absent: one lookup per item, not per pair.
std::vector<int> IndexInSecond(const TMatrixType& a, const TMatrixType& b) {
  std::vector<int> out(a.Dimension);
  for (int i = 0; i < a.Dimension; ++i) out[i] = b.indexOf(a.WordList[i]);
  return out;
}

}  // namespace

// For each item of A that also exists in B and passes the minimum in both, a 2×2 table is built
// against every other shared item: co-occurrences versus the rest of the item's units, in A and in
// B. The chi-square, phi and percentage differences are scaled by 1000 to integers and summarised
// by TopScore; topN receives n from the last row's difference summary.
std::vector<RowDifference> FindRowDifferences(const TMatrixType& a, const TMatrixType& b,
                                              int minFreq, int nbTopCells, int* topN) {
  std::vector<RowDifference> rows;
  const std::vector<int> inB = IndexInSecond(a, b);
  for (int i = 0; i < a.Dimension; ++i) {
    const int vi = inB[i];
    if (vi < 0 || !passesMinimum(a.at(i, i), minFreq) || !passesMinimum(b.at(vi, vi), minFreq))
      continue;
    std::vector<qint64> chis, phis, diffs;
    chis.reserve(a.Dimension), phis.reserve(a.Dimension), diffs.reserve(a.Dimension);
    const double ai = a.at(i, i), bi = b.at(vi, vi);
    for (int j = 0; j < a.Dimension; ++j) {
      if (j == i) continue;
      const int vj = inB[j];
      if (vj < 0) continue;
      const double ca = a.at(i, j), cb = ai - ca, cc = b.at(vi, vj), cd = bi - cc;
      // A pair absent from both matrices scores 0 instead of calling ChiSquare2x2 on an empty cell
      // pair.
      const double chi = (ca != 0 || cc != 0) ? ChiSquare2x2(ca, cb, cc, cd) : 0;
      const double p1 = ratio(ca, ai) * 100, p2 = ratio(cc, bi) * 100;
      const qint64 chiValue = qint64(MatrixRoundHalfEven(chi * 1000));
      // The chi-square is signed: positive when the pair takes a larger share of the item's units
      // in A than in B.
      chis.push_back(p1 > p2 ? chiValue : -chiValue);
      // The denominator ai + bi is the sum of all four cells, so phi = √(χ²/N).
      const double phi = chi > 0 ? std::sqrt(chi / (ca + cb + cc + cd)) : 0;
      phis.push_back(qint64(MatrixRoundHalfEven(phi * 1000)));
      diffs.push_back(std::abs(qint64(MatrixRoundHalfEven((p1 - p2) * 1000))));
    }
    RowDifference row;
    row.item = a.WordList[i];
    row.freq1 = i < int(a.Freq.size()) ? a.Freq[i] : 0;
    row.freq2 = vi < int(b.Freq.size()) ? b.Freq[vi] : 0;
    row.difference = TopScore(diffs, nbTopCells, topN);
    row.phi = TopScore(phis, nbTopCells, nullptr);
    row.chi = TopScore(chis, nbTopCells, nullptr);
    // The probability text exists only when a chi-square summary exists, that is when at least two
    // other shared items were compared.
    if (row.chi) row.probability = matrixComparisonFixed(ChiSquareProbability(1, *row.chi), 3);
    rows.push_back(std::move(row));
  }
  // Highest phi first; rows without a phi summary sort last as -1, and the stable sort keeps item
  // order among ties.
  std::stable_sort(rows.begin(), rows.end(), [](const RowDifference& x, const RowDifference& y) {
    return x.phi.value_or(-1) > y.phi.value_or(-1);
  });
  return rows;
}

std::vector<CellDifference> FindCellDifferences(const TMatrixType& a, const TMatrixType& b,
                                                int minFreq) {
  struct Kept {
    qint64 key;
    int i, j;
    double d1, d2, diff;
  };
  std::vector<Kept> kept;
  const std::vector<int> inB = IndexInSecond(a, b);
  for (int i = 0; i < a.Dimension; ++i) {
    const int vi = inB[i];
    if (vi < 0 || !passesMinimum(a.at(i, i), minFreq) || !passesMinimum(b.at(vi, vi), minFreq))
      continue;
    for (int j = 0; j < i; ++j) {
      const int vj = inB[j];
      if (vj < 0) continue;
      // Each measure is 2·co-occurrences / (diagonal i + diagonal j), the share of units the two
      // items have in common within one matrix.
      const double d1 = ratio(2.0 * a.at(i, j), double(a.at(i, i)) + a.at(j, j));
      const double d2 = ratio(2.0 * b.at(vi, vj), double(b.at(vi, vi)) + b.at(vj, vj));
      const double diff = std::abs(d1 - d2);
      // Only pairs whose measures differ by more than 0.1 are kept; each pair appears once since j
      // < i.
      if (!(diff > 0.1)) continue;
      // The key sorts the largest differences first: d1 0.5 and d2 0.2 give diff 0.3 and key 700.
      kept.push_back({qint64(MatrixRoundHalfEven((1 - diff) * 1000)), i, j, d1, d2, diff});
    }
  }
  std::sort(kept.begin(), kept.end(), [](const Kept& x, const Kept& y) { return x.key < y.key; });
  std::vector<CellDifference> out;
  out.reserve(kept.size());
  // Ties of the key go by the row's text, built only for the tied rows.
  for (std::size_t start = 0; start < kept.size();) {
    std::size_t end = start + 1;
    while (end < kept.size() && kept[end].key == kept[start].key) ++end;
    std::vector<std::pair<QString, CellDifference>> run;
    for (std::size_t k = start; k < end; ++k) {
      const Kept& c = kept[k];
      CellDifference cell{a.WordList[c.i], a.WordList[c.j], c.d1, c.d2, c.diff};
      QString text;
      if (end - start > 1)
        text = QStringList{cell.item1, cell.item2, matrixComparisonFixed(c.d1, 3),
                           matrixComparisonFixed(c.d2, 3), matrixComparisonFixed(c.diff, 3)}
                   .join(QLatin1Char('\t'));
      run.emplace_back(std::move(text), std::move(cell));
    }
    std::sort(run.begin(), run.end(),
              [](const auto& x, const auto& y) { return x.first < y.first; });
    for (auto& r : run) out.push_back(std::move(r.second));
    start = end;
  }
  return out;
}

// Sums, for every item of A outside the selection, its co-occurrences with all selected items in A
// (a1) and in B (c1), against the summed diagonals s1 and s2 of the selected items. e and f are
// these shares, q their gap, and items with q = 0 are dropped. A selection entry listed twice
// counts twice in every sum, and an entry absent from A still adds to s2.
std::vector<CompanyLine> CompanyLines(const TMatrixType& a, const TMatrixType& b,
                                      const QStringList& selection, CompanyMode mode) {
  std::vector<std::pair<int, int>> chosen;  // index in A, index in B (-1 when absent)
  QSet<int> inSelection;
  double s1 = 0, s2 = 0;
  for (const QString& s : selection) {
    const int ia = a.indexOf(s), ib = b.indexOf(s);
    if (ia >= 0) {
      s1 += a.at(ia, ia);
      inSelection.insert(ia);
    }
    if (ib >= 0) s2 += b.at(ib, ib);
    chosen.emplace_back(ia, ib);
  }
  std::vector<CompanyLine> lines;
  if (selection.isEmpty()) return lines;
  for (int w = 0; w < a.Dimension; ++w) {
    if (inSelection.contains(w)) continue;
    const int vw = b.indexOf(a.WordList[w]);
    double a1 = 0, c1 = 0;
    for (const auto& [ia, ib] : chosen) {
      if (ia >= 0) a1 += a.at(w, ia);
      if (vw >= 0 && ib >= 0) c1 += b.at(ib, vw);
    }
    CompanyLine line;
    line.item = a.WordList[w];
    line.e = ratio(a1, s1);
    line.f = vw >= 0 ? ratio(c1, s2) : 0;
    // The 2×2 table compares the selection's units that meet the item with those that do not, in A
    // and in B.
    line.chi = ChiSquare2x2(a1, s1 - a1, c1, s2 - c1);
    line.phi = std::sqrt(ratio(line.chi, s1 + s2));
    line.q = std::abs(line.e - line.f);
    line.probability = ChiSquareProbability(1, line.chi);
    if (line.q == 0) continue;
    auto finish = [&](CompanyLine l) {
      l.text = QStringList{l.item,
                           matrixComparisonFixed(l.e, 3),
                           matrixComparisonFixed(l.f, 3),
                           matrixComparisonFixed(l.q, 3),
                           l.favour,
                           matrixComparisonFixed(l.phi, 3),
                           matrixComparisonFixed(l.chi, 2),
                           matrixComparisonFixed(l.probability, 3),
                           QString::number(l.u)}
                   .join(QLatin1Char('\t'));
      lines.push_back(std::move(l));
    };
    const qint64 q = qint64(MatrixRoundHalfEven(line.q * 10000));
    const qint64 phi = qint64(MatrixRoundHalfEven(line.phi * 10000));
    // Most-associated mode makes two lines per item: GR1 with key -f·10000, which sorts among the
    // negatives, and GR2 with key e·10000 among the positives.
    if (mode == CompanyMode::MostAssociated) {
      CompanyLine first = line;
      first.key = -qint64(MatrixRoundHalfEven(line.f * 10000));
      first.u = first.key;
      first.favour = QStringLiteral("GR1");
      finish(std::move(first));
      const qint64 e = qint64(MatrixRoundHalfEven(line.e * 10000));
      line.key = e;
      line.u = 10000 - e;
      line.favour = QStringLiteral("GR2");
      finish(std::move(line));
    } else if (line.e > line.f) {
      line.key = mode == CompanyMode::MostDifferent ? q : phi;
      line.u = qint64(MatrixRoundHalfEven((1 - line.e) * 10000));
      line.favour = a.SLabel;
      finish(std::move(line));
    } else {
      line.key = -(mode == CompanyMode::MostDifferent ? q : phi);
      line.u = -qint64(MatrixRoundHalfEven(line.f * 10000));
      line.favour = b.SLabel;
      finish(std::move(line));
    }
  }
  // Ascending keys, text breaking ties, so BuildCompanyTable can take one side from each end.
  std::sort(lines.begin(), lines.end(), [](const CompanyLine& x, const CompanyLine& y) {
    if (x.key != y.key) return x.key < y.key;
    return x.text < y.text;
  });
  return lines;
}

bool PassesFilter(const CompanyLine& line, const StatisticFilter& filter) {
  if (!filter.on) return true;
  // Values are compared as shown with three decimals: a q of 0.1996 shows as 0.200 and passes a
  // threshold of 0.2.
  auto shown = [](double v) { return MatrixRoundHalfEven(v * 1000) / 1000; };
  switch (filter.kind) {
    case 1:
      return shown(line.q) >= filter.threshold;
    case 2:
      return shown(line.phi) >= filter.threshold;
    case 3:
      // Kinds 1 and 2 keep values at or above the threshold, kind 3 keeps probabilities below it,
      // and any other kind keeps everything.
      return shown(line.probability) < filter.threshold;
    default:
      return true;
  }
}

CompanyTable BuildCompanyTable(const std::vector<CompanyLine>& lines, int max,
                               const StatisticFilter& filter, bool sortByU) {
  CompanyTable table;
  const int count = int(lines.size());
  // The first block takes negative keys from the start of the sorted lines, strongest first; the
  // second walks back from the end over positive keys. Each walk covers at most max lines,
  // filtered lines included, and lines with key 0 go in neither block.
  for (int i = 0; i < std::min(max, count); ++i)
    if (lines[i].key < 0 && PassesFilter(lines[i], filter)) table.rows.push_back(lines[i]);
  table.block1 = int(table.rows.size());
  for (int i = count - 1; i >= std::max(0, count - max); --i)
    if (lines[i].key > 0 && PassesFilter(lines[i], filter)) table.rows.push_back(lines[i]);
  table.block2 = int(table.rows.size()) - table.block1;
  // Sorting by u mixes the two blocks, while block1 and block2 still give the counts taken from
  // each side.
  if (sortByU)
    std::stable_sort(table.rows.begin(), table.rows.end(),
                     [](const CompanyLine& x, const CompanyLine& y) { return x.u < y.u; });
  return table;
}

std::vector<PairStatistic> PairStatistics(const TMatrixType& a, const TMatrixType& b,
                                          const QString& x, const QString& y) {
  const int ix = a.indexOf(x), iy = a.indexOf(y), jx = b.indexOf(x), jy = b.indexOf(y);
  // Empty unless both items exist in both matrices.
  if (ix < 0 || iy < 0 || jx < 0 || jy < 0) return {};
  const double ca = a.at(ix, iy), cc = b.at(jx, jy);
  auto row = [&](const QString& first, const QString& second, double r1, double r2) {
    PairStatistic s;
    s.first = first;
    s.second = second;
    s.p1 = ratio(ca, r1);
    s.p2 = ratio(cc, r2);
    s.chi = ChiSquare2x2(ca, r1 - ca, cc, r2 - cc);
    s.phi = std::sqrt(ratio(s.chi, r1 + r2));
    s.probability = ChiSquareProbability(1, s.chi);
    return s;
  };
  // The first row measures the pair against x's own units, the second against y's, each in A and
  // in B.
  return {row(y, x, a.at(ix, ix), b.at(jx, jx)), row(x, y, a.at(iy, iy), b.at(jy, jy))};
}

std::pair<double, double> ItemRates(const TMatrixType& a, const TMatrixType& b,
                                    const QString& item) {
  auto rate = [&](const TMatrixType& m) {
    const qsizetype i = m.WordList.indexOf(item);
    if (i < 0 || i >= qsizetype(m.Freq.size())) return 0.0;
    // Rate per 10000 words: a frequency of 25 out of 50000 words gives 5; an item absent from the
    // matrix or its frequencies gives 0.
    return ratio(m.Freq[i], m.TotWords) * 10000;
  };
  return {rate(a), rate(b)};
}

int GroupOfValue(const QString& value, const SubgroupDefinition& definition) {
  bool ok = false;
  const qint64 code = value.trimmed().toLongLong(&ok);
  if (!ok)
    throw std::invalid_argument(
        trMatrixComparison("'%1' is not a valid integer value").arg(value).toStdString());
  // The code is normalised before the lookup, so " 007 " becomes ";7;" and matches the
  // semicolon-delimited criterion text; a value in both criteria goes to group 2.
  const QString key = QLatin1Char(';') + QString::number(code) + QLatin1Char(';');
  if (definition.criterion2.contains(key)) return 2;
  if (definition.criterion1.contains(key)) return 1;
  return 0;
}

SubgroupRecords AssignGroups(const std::vector<GroupValue>& values,
                             const SubgroupDefinition& definition) {
  SubgroupRecords out;
  for (const GroupValue& v : values) {
    const int group = GroupOfValue(v.value, definition);
    // Values of group 0 add nothing to either side; word counts are rounded half to even before
    // summing.
    if (group == 1) {
      out.totWords1 += int(MatrixRoundHalfEven(v.words));
      out.records1 += v.records;
    } else if (group == 2) {
      out.totWords2 += int(MatrixRoundHalfEven(v.words));
      out.records2 += v.records;
    }
  }
  return out;
}

ComparisonUnit ComparisonUnitOf(int unitChoice, const QString& windowLimitLetter, int windowSize) {
  static const char* letters[] = {"R", "D", "P", "S"};
  // Choices 0 to 3 select a fixed unit letter with size 0; any other choice uses the window letter
  // and size.
  if (unitChoice >= 0 && unitChoice < 4) return {QString::fromLatin1(letters[unitChoice]), 0};
  return {windowLimitLetter, windowSize};
}

bool ComputeTwoMatrix(TMatrixType& first, TMatrixType& second, const QStringList& items,
                      const std::vector<GroupValue>& values, const SubgroupDefinition& definition,
                      const ComparisonUnit& unit, const OccurrenceMatrixProvider& provide,
                      SubgroupRecords* records) {
  const SubgroupRecords groups = AssignGroups(values, definition);
  const QString itemLines = items.join(QLatin1Char('\n'));
  // One provider call per group, over the same item lines; the counts are copied only within both
  // the item count and the provider's rows and columns, and each frequency is the cell on the
  // diagonal.
  auto fill = [&](const QStringList& recordList, const QString& label, int totWords,
                  TMatrixType& out) {
    TtwArrayOfArrayOfLongWord counts;
    if (!provide(itemLines, recordList.join(QLatin1Char('\n')), counts, unit)) return false;
    TMatrixType m;
    SetMatrixItems(m, items);
    m.SLabel = label;
    m.strLevel = unit.letter;
    m.TotWords = totWords;
    const int n = m.Dimension;
    for (int i = 0; i < std::min(n, counts.rowCount()); ++i)
      for (int j = 0; j < std::min(n, counts.columnCount()); ++j) m.at(i, j) = counts.at(i, j);
    for (int k = 0; k < n; ++k) m.Freq[k] = int(m.at(k, k));
    out = std::move(m);
    return true;
  };
  TMatrixType a, b;
  // Both outputs and the records are assigned only after both groups succeeded, so a failing
  // provider leaves them unchanged.
  if (!fill(groups.records1, definition.label1, groups.totWords1, a) ||
      !fill(groups.records2, definition.label2, groups.totWords2, b))
    return false;
  first = std::move(a);
  second = std::move(b);
  if (records) *records = groups;
  return true;
}

double RateAxisMaximum(double largest) {
  // 20% headroom rounded by size: largest 0.7 gives 0.84 (two decimals), 3 gives 3.6 (one
  // decimal), 10 gives 12.
  const double e = largest * 1.2;
  if (e < 1) return MatrixRoundHalfEven(e * 100) / 100;
  if (e >= 5) return MatrixRoundHalfEven(e);
  return MatrixRoundHalfEven(e * 10) / 10;
}

// A tenth of the maximum rounded half to even: 12 gives 1 and 25 gives 2.
double RateAxisIncrement(double maximum) { return MatrixRoundHalfEven(maximum / 10); }

// Rounded up a tenth: largest 0.34 gives 4.4, rounded to 4, so 0.4.
double CompanyAxisBound(double largest) { return MatrixRoundHalfEven(10 * largest + 1) / 10; }

}  // namespace vx
