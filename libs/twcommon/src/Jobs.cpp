// Background jobs: leftover conversion, the record-by-category table and the
// co-occurrence matrices. A job runs on its own thread without the instance
// lock; every other call on the instance first waits for it under the lock,
// so the job owns the collection while it runs.
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "Engine.h"
#include "Unicode.h"

namespace vx::twc {

void Instance::startJob(JobKind kind, std::function<void()> work) {
  joinJob();
  finished_[kind] = false;
  progress_[kind] = 0;
  job_ = std::thread([this, kind, work = std::move(work)]() {
    try {
      work();
    } catch (const std::exception& e) {
      setLastError(fromUtf8(e.what()));
    } catch (...) {
      setLastError(u"Background job failed");
    }
    progress_[kind] = 100;
    finished_[kind] = true;
  });
}

void Instance::joinJob() {
  if (job_.joinable()) job_.join();
}

void Instance::waitForJobs() {
  std::lock_guard<std::mutex> lock(mutex_);
  joinJob();
}

// ---- Leftover words into categories -------------------------------------------

void Instance::convertLeftoversToCategories(U16View words) {
  std::lock_guard<std::mutex> lock(mutex_);
  joinJob();
  settle();
  std::vector<U16> list;
  for (U16View w : splitLines(words))
    if (!trim(w).empty()) list.emplace_back(trim(w));
  startJob(kJobLeftover, [this, list = std::move(list)]() {
    size_t done = 0;
    for (const U16& word : list) {
      progress_[kJobLeftover] = int(done++ * 100 / std::max<size_t>(list.size(), 1));
      uint32_t li = findLeftover(word);
      if (li == kNone || !leftovers_[li].hits) continue;
      U16 name(forms_.view(li));
      if (categoryByName_.count(name)) continue;  // a category of that name exists: keep the word
      uint32_t c = categoryFor(name, true);
      Category& cat = categories_[c];
      cat.stats = leftovers_[li];  // the hits move with their posting list
      cat.convertedWord = name;
      leftovers_[li] = ItemStats();
    }
    ++generation_;
  });
}

// ---- Record-by-category table ------------------------------------------------------

void Instance::createRecordCategoryTable(U16View items) {
  std::lock_guard<std::mutex> lock(mutex_);
  joinJob();
  settle();
  std::vector<U16> names;
  for (U16View line : splitLines(items)) names.emplace_back(line);
  recordTable_.clear();
  recordTableExists_ = true;
  recordTableItems_ = uint32_t(names.size());
  startJob(kJobRecordTable, [this, names = std::move(names)]() {
    for (size_t k = 0; k < names.size(); ++k) {
      progress_[kJobRecordTable] = int(k * 100 / std::max<size_t>(names.size(), 1));
      const ItemStats* s = itemFor(names[k], false);
      if (!s) continue;
      for (const RecordFreq& r : recordIndex(*s)) {
        auto& row = recordTable_[r.rec];
        if (!row.empty() && row.back().first == k)
          row.back().second += r.freq;
        else
          row.emplace_back(uint32_t(k), r.freq);
      }
    }
  });
}

bool Instance::recordCategoryTableExists() {
  std::lock_guard<std::mutex> lock(mutex_);
  return recordTableExists_;
}

void Instance::deleteRecordCategoryTable() {
  std::lock_guard<std::mutex> lock(mutex_);
  joinJob();
  recordTable_.clear();
  recordTableExists_ = false;
  recordTableItems_ = 0;
}

std::vector<double> Instance::recordCategoryFrequencies(uint32_t rec) {
  std::lock_guard<std::mutex> lock(mutex_);
  joinJob();
  if (!recordTableExists_) {
    setLastError(u"The record-by-category table does not exist");
    return {};
  }
  std::vector<double> out(recordTableItems_, 0.0);
  auto it = recordTable_.find(rec);
  if (it != recordTable_.end())
    for (auto [k, f] : it->second) out[k] += f;
  return out;
}

bool Instance::itemColumnCounts(U16View items, const int32_t* recordColumn, uint32_t records,
                                int32_t columns, bool countRecords, double* counts) {
  std::lock_guard<std::mutex> lock(mutex_);
  joinJob();
  settle();
  if (columns < 0 || (!counts && columns > 0) || (!recordColumn && records > 0)) {
    setLastError(u"ItemColumnCounts: invalid arguments");
    return false;
  }
  size_t k = 0;
  for (U16View name : splitLines(items)) {
    double* row = counts + k * size_t(columns);
    std::fill(row, row + columns, 0.0);
    ++k;
    const ItemStats* s = itemFor(name, false);
    if (!s) continue;
    // The record index is ordered by record, so a record's entries (one per document) are
    // adjacent: it counts once under countRecords.
    uint32_t last = 0;
    bool any = false;
    for (const RecordFreq& r : recordIndex(*s)) {
      if (r.rec >= records) continue;
      const int32_t c = recordColumn[r.rec];
      if (c < 0 || c >= columns) continue;
      if (countRecords) {
        if (r.freq <= 0 || (any && r.rec == last)) continue;
        row[c] += 1;
        last = r.rec;
        any = true;
      } else {
        row[c] += r.freq;
      }
    }
  }
  return true;
}

// ---- Co-occurrence matrices -------------------------------------------------------

namespace {

struct UnitKey {
  uint64_t a;  // record << 8 | document
  uint32_t b;  // paragraph or sentence
  bool operator<(const UnitKey& o) const { return a != o.a ? a < o.a : b < o.b; }
  bool operator==(const UnitKey& o) const { return a == o.a && b == o.b; }
};

UnitKey unitOf(const HitRecord& h, char16_t unit) {
  switch (unit) {
    case u'R':
      return {uint64_t(h.rec) << 8, 0};
    case u'D':
      return {(uint64_t(h.rec) << 8) | h.doc, 0};
    case u'P':
      return {(uint64_t(h.rec) << 8) | h.doc, h.para};
    default:
      return {(uint64_t(h.rec) << 8) | h.doc, h.sent};
  }
}

template <class T>
struct MatrixView {
  T* const* rows = nullptr;
  uint32_t n = 0;  // usable size: never more than the caller's rows and columns
  T* at(uint32_t i, uint32_t j) const { return rows[i] + j; }
};

template <class T>
MatrixView<T> viewMatrix(T* const* matrix, uint32_t items) {
  MatrixView<T> v;
  v.rows = matrix;
  uint32_t n = std::min(twArrayLength(matrix), items);
  for (uint32_t i = 0; i < n; ++i) n = std::min(n, twArrayLength(matrix[i]));
  v.n = n;
  return v;
}

}  // namespace

void Instance::createOccurrenceMatrix(U16View items, uint32_t* const* matrix, U16View unit,
                                      int32_t window, U16View recordList) {
  std::lock_guard<std::mutex> lock(mutex_);
  joinJob();
  settle();
  std::vector<U16View> lines = splitLines(items);
  MatrixView<uint32_t> m = viewMatrix(matrix, uint32_t(lines.size()));
  if (m.n < lines.size())
    setLastError(u"Occurrence matrix smaller than the item list: counting the first " +
                 fromAscii(std::to_string(m.n)));
  char16_t u = trim(unit).empty() ? u'R' : trim(unit)[0];
  if (u >= u'a' && u <= u'z') u = char16_t(u - 32);
  if (u != u'R' && u != u'D' && u != u'P' && u != u'S') u = u'R';
  std::vector<const ItemStats*> stats;
  for (uint32_t i = 0; i < m.n; ++i) stats.push_back(itemFor(lines[i], false));
  std::unordered_set<uint32_t> records;
  for (U16View r : splitLines(recordList)) {
    uint32_t v;
    if (parseUnsigned(r, v)) records.insert(v);
  }
  const bool filter = !trim(recordList).empty();
  startJob(kJobOccurrence,
           [this, m, u, window, stats = std::move(stats), records = std::move(records), filter]() {
             const uint32_t n = m.n;
             for (uint32_t i = 0; i < n; ++i) std::fill(m.rows[i], m.rows[i] + n, 0u);
             if (window <= 0) {
               std::vector<std::pair<UnitKey, uint32_t>> pairs;
               for (uint32_t k = 0; k < n; ++k) {
                 if (!stats[k]) continue;
                 forEachHit(*stats[k], [&](const HitRecord& h) {
                   if (filter && !records.count(h.rec)) return;
                   pairs.emplace_back(unitOf(h, u), k);
                 });
               }
               progress_[kJobOccurrence] = 10;
               std::sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) {
                 return a.first == b.first ? a.second < b.second : a.first < b.first;
               });
               pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
               for (size_t g = 0; g < pairs.size();) {
                 size_t e = g;
                 while (e < pairs.size() && pairs[e].first == pairs[g].first) ++e;
                 for (size_t a = g; a < e; ++a) {
                   uint32_t i = pairs[a].second;
                   ++*m.at(i, i);
                   for (size_t b = a + 1; b < e; ++b) {
                     uint32_t j = pairs[b].second;
                     ++*m.at(i, j);
                     ++*m.at(j, i);
                   }
                 }
                 g = e;
                 progress_[kJobOccurrence] = 10 + int(uint64_t(g) * 89 / pairs.size());
               }
               return;
             }
             // Window of `window` words inside the unit: an occurrence of i counts for
             // (i, j) when j occurs at most window - 1 tokens away from it; the pair
             // takes the smaller of the two directions so that a <= both diagonals.
             struct Occ {
               UnitKey key;
               uint32_t tok, item;
             };
             std::vector<Occ> occ;
             for (uint32_t k = 0; k < n; ++k) {
               if (!stats[k]) continue;
               forEachHit(*stats[k], [&](const HitRecord& h) {
                 if (filter && !records.count(h.rec)) return;
                 occ.push_back(Occ{unitOf(h, u == u'R' ? u'D' : u), h.tok, k});
               });
             }
             std::sort(occ.begin(), occ.end(), [](const Occ& a, const Occ& b) {
               if (!(a.key == b.key)) return a.key < b.key;
               return a.tok != b.tok ? a.tok < b.tok : a.item < b.item;
             });
             const uint32_t w = uint32_t(window);
             std::vector<uint32_t> seen;
             for (size_t x = 0; x < occ.size(); ++x) {
               const Occ& o = occ[x];
               ++*m.at(o.item, o.item);
               seen.clear();
               for (size_t y = x; y-- > 0;) {
                 if (!(occ[y].key == o.key) || o.tok - occ[y].tok >= w) break;
                 seen.push_back(occ[y].item);
               }
               for (size_t y = x + 1; y < occ.size(); ++y) {
                 if (!(occ[y].key == o.key) || occ[y].tok - o.tok >= w) break;
                 seen.push_back(occ[y].item);
               }
               std::sort(seen.begin(), seen.end());
               seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
               for (uint32_t j : seen)
                 if (j != o.item) ++*m.at(o.item, j);
               if ((x & 4095) == 0) progress_[kJobOccurrence] = int(uint64_t(x) * 99 / occ.size());
             }
             for (uint32_t i = 0; i < n; ++i)
               for (uint32_t j = i + 1; j < n; ++j) {
                 uint32_t v = std::min(*m.at(i, j), *m.at(j, i));
                 *m.at(i, j) = v;
                 *m.at(j, i) = v;
               }
           });
}

void Instance::createFrequencyMatrix(U16View items, double* const* matrix, U16View unit,
                                     int32_t window) {
  (void)window;
  std::lock_guard<std::mutex> lock(mutex_);
  joinJob();
  settle();
  std::vector<U16View> lines = splitLines(items);
  MatrixView<double> m = viewMatrix(matrix, uint32_t(lines.size()));
  char16_t u = trim(unit).empty() ? u'R' : trim(unit)[0];
  if (u >= u'a' && u <= u'z') u = char16_t(u - 32);
  if (u != u'R' && u != u'D' && u != u'P' && u != u'S') u = u'R';
  std::vector<const ItemStats*> stats;
  for (uint32_t i = 0; i < m.n; ++i) stats.push_back(itemFor(lines[i], false));
  startJob(kJobFrequency, [this, m, u, stats = std::move(stats)]() {
    const uint32_t n = m.n;
    for (uint32_t i = 0; i < n; ++i) std::fill(m.rows[i], m.rows[i] + n, 0.0);
    struct Cell {
      UnitKey key;
      uint32_t item;
      double f;
    };
    std::vector<Cell> cells;
    for (uint32_t k = 0; k < n; ++k) {
      if (!stats[k]) continue;
      forEachHit(*stats[k], [&](const HitRecord& h) {
        cells.push_back(Cell{unitOf(h, u), k, weights_[h.weight] * recordWeight(h.rec)});
      });
    }
    std::sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) {
      return a.key == b.key ? a.item < b.item : a.key < b.key;
    });
    // Frequencies per unit and item, then dot products of the unit vectors.
    size_t w = 0;
    for (size_t r = 0; r < cells.size(); ++r) {
      if (w && cells[w - 1].key == cells[r].key && cells[w - 1].item == cells[r].item)
        cells[w - 1].f += cells[r].f;
      else
        cells[w++] = cells[r];
    }
    cells.resize(w);
    for (size_t g = 0; g < cells.size();) {
      size_t e = g;
      while (e < cells.size() && cells[e].key == cells[g].key) ++e;
      for (size_t a = g; a < e; ++a)
        for (size_t b = a; b < e; ++b)
          *m.at(cells[a].item, cells[b].item) += cells[a].f * cells[b].f;
      g = e;
    }
    // Entry (i, j) becomes the squared cosine, so that its square root is the cosine.
    std::vector<double> norm(n);
    for (uint32_t i = 0; i < n; ++i) norm[i] = *m.at(i, i);
    for (uint32_t i = 0; i < n; ++i) {
      *m.at(i, i) = norm[i] > 0 ? 1.0 : 0.0;
      for (uint32_t j = i + 1; j < n; ++j) {
        double d = norm[i] > 0 && norm[j] > 0 ? *m.at(i, j) : 0.0;
        double c2 = d != 0 ? (d * d) / (norm[i] * norm[j]) : 0.0;
        *m.at(i, j) = c2;
        *m.at(j, i) = c2;
      }
    }
  });
}

}  // namespace vx::twc
