// Background jobs: leftover conversion, the record-by-category table and the
// co-occurrence matrices. A job runs on its own thread without the instance
// lock; every other call on the instance first waits for it under the lock,
// so the job owns the collection while it runs.
#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>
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
//
// Both matrix jobs stream the items' hits in record ranges instead of sorting
// every hit at once. A first pass over the posting lists counts hits by block
// of records; consecutive blocks form passes of at most a quarter of the
// memory budget, each pass cut into tasks of whole blocks. In a pass, threads
// take items and scatter their hits into the tasks' slices of one array; then
// threads take tasks, sort each by unit and add its units into a partial
// matrix of their own. Every unit lies inside one record, so inside one task.
// The partial matrices are summed at the end.

namespace {

// One hit as the matrices see it (16 bytes: a pass holds millions of them).
struct UnitHit {
  uint32_t rec;
  uint32_t sub;      // paragraph or sentence; 0 for records and documents
  uint32_t docItem;  // document << 24 | item
  uint32_t aux;      // token number (window) or weight index (frequencies)
  uint32_t doc() const { return docItem >> 24; }
  uint32_t item() const { return docItem & 0xFFFFFFu; }
  bool sameUnit(const UnitHit& o) const { return rec == o.rec && sub == o.sub && doc() == o.doc(); }
};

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

constexpr uint32_t kMaxMatrixItems = 1u << 24;
constexpr size_t kMaxBlocks = size_t(1) << 16;
constexpr size_t kScatterBatch = 256;

UnitHit unitHit(const HitRecord& h, char16_t unit, uint32_t item, uint32_t aux) {
  const uint32_t doc = unit == u'R' ? 0 : h.doc;
  const uint32_t sub = unit == u'P' ? h.para : unit == u'S' ? h.sent : 0;
  return UnitHit{h.rec, sub, (doc << 24) | item, aux};
}

// Unit first; then the item (and the weight, so that sums run in one order
// whatever the threads did), or the token for a window.
bool unitItemLess(const UnitHit& a, const UnitHit& b) {
  if (a.rec != b.rec) return a.rec < b.rec;
  if (a.doc() != b.doc()) return a.doc() < b.doc();
  if (a.sub != b.sub) return a.sub < b.sub;
  if (a.item() != b.item()) return a.item() < b.item();
  return a.aux < b.aux;
}

bool unitTokenLess(const UnitHit& a, const UnitHit& b) {
  if (a.rec != b.rec) return a.rec < b.rec;
  if (a.doc() != b.doc()) return a.doc() < b.doc();
  if (a.sub != b.sub) return a.sub < b.sub;
  if (a.aux != b.aux) return a.aux < b.aux;
  return a.item() < b.item();
}

char16_t unitLetter(U16View unit) {
  char16_t u = trim(unit).empty() ? u'R' : trim(unit)[0];
  if (u >= u'a' && u <= u'z') u = char16_t(u - 32);
  if (u != u'R' && u != u'D' && u != u'P' && u != u'S') u = u'R';
  return u;
}

// Runs f(thread) on `threads` threads (the calling one among them); the first
// failure is raised again once all are done.
template <class F>
void runThreads(uint32_t threads, F f) {
  if (threads <= 1) {
    f(0u);
    return;
  }
  std::vector<std::exception_ptr> failed(threads);
  auto guarded = [&](uint32_t t) {
    try {
      f(t);
    } catch (...) {
      failed[t] = std::current_exception();
    }
  };
  std::vector<std::thread> pool;
  for (uint32_t t = 1; t < threads; ++t) pool.emplace_back(guarded, t);
  guarded(0);
  for (std::thread& th : pool) th.join();
  for (const std::exception_ptr& e : failed)
    if (e) std::rethrow_exception(e);
}

// The streaming itself. decode(k, emit) hands every hit of item k to emit;
// count(thread, begin, end) gets one task's hits sorted by `less`.
template <class Decode, class Less, class Count>
void streamUnits(uint32_t items, uint32_t threads, size_t passEntries, uint32_t highestRecord,
                 std::atomic<int>& progress, Decode decode, Less less, Count count) {
  uint32_t shift = 0;
  while ((uint64_t(highestRecord) >> shift) >= kMaxBlocks) ++shift;
  const size_t blocks = size_t(highestRecord >> shift) + 1;
  auto blockOf = [&](uint32_t rec) { return std::min<size_t>(rec >> shift, blocks - 1); };

  std::vector<uint64_t> hist(blocks, 0);
  {
    std::vector<std::vector<uint64_t>> local(threads, std::vector<uint64_t>(blocks, 0));
    std::atomic<uint32_t> next{0};
    runThreads(threads, [&](uint32_t t) {
      std::vector<uint64_t>& h = local[t];
      for (uint32_t k; (k = next++) < items;)
        decode(k, [&](const UnitHit& u) { ++h[blockOf(u.rec)]; });
    });
    for (const auto& h : local)
      for (size_t b = 0; b < blocks; ++b) hist[b] += h[b];
  }
  uint64_t total = 0;
  for (uint64_t h : hist) total += h;
  progress = 5;
  if (!total) return;

  const uint64_t taskTarget =
      std::max<uint64_t>(1, std::min<uint64_t>(total, passEntries) / (uint64_t(threads) * 4));
  std::vector<UnitHit> hits;
  uint64_t done = 0;
  for (size_t b = 0; b < blocks;) {
    // One pass: blocks [first, b), cut into tasks.
    const size_t first = b;
    uint64_t passHits = 0, current = 0;
    std::vector<uint32_t> taskOfBlock;
    std::vector<uint64_t> taskHits;
    while (b < blocks && (passHits == 0 || passHits + hist[b] <= passEntries)) {
      if (taskHits.empty() || current >= taskTarget) {
        taskHits.push_back(0);
        current = 0;
      }
      taskOfBlock.push_back(uint32_t(taskHits.size() - 1));
      taskHits.back() += hist[b];
      current += hist[b];
      passHits += hist[b];
      ++b;
    }
    if (!passHits) continue;
    const size_t tasks = taskHits.size();
    std::vector<size_t> offset(tasks + 1, 0);
    for (size_t t = 0; t < tasks; ++t) offset[t + 1] = offset[t] + size_t(taskHits[t]);
    std::vector<std::atomic<size_t>> cursor(tasks);
    for (size_t t = 0; t < tasks; ++t) cursor[t] = offset[t];
    if (hits.size() < passHits) {
      hits.clear();
      hits.shrink_to_fit();
      hits.resize(size_t(passHits));
    }
    const size_t end = b;

    // Scatter: each thread collects a few hits per task before taking room
    // for them, so that the shared cursors are touched rarely.
    std::atomic<uint32_t> next{0};
    runThreads(threads, [&](uint32_t) {
      std::vector<std::vector<UnitHit>> pending(tasks);
      auto flush = [&](size_t t) {
        std::vector<UnitHit>& p = pending[t];
        const size_t at = cursor[t].fetch_add(p.size());
        if (at + p.size() > offset[t + 1])
          throw std::runtime_error("The collection changed while a matrix was counted");
        std::copy(p.begin(), p.end(), hits.begin() + ptrdiff_t(at));
        p.clear();
      };
      for (uint32_t k; (k = next++) < items;) {
        decode(k, [&](const UnitHit& u) {
          const size_t block = blockOf(u.rec);
          if (block < first || block >= end) return;
          const size_t t = taskOfBlock[block - first];
          std::vector<UnitHit>& p = pending[t];
          if (p.capacity() == 0) p.reserve(kScatterBatch);
          p.push_back(u);
          if (p.size() == kScatterBatch) flush(t);
        });
      }
      for (size_t t = 0; t < tasks; ++t)
        if (!pending[t].empty()) flush(t);
    });

    std::atomic<uint32_t> nextTask{0};
    runThreads(threads, [&](uint32_t thread) {
      for (uint32_t t; (t = nextTask++) < tasks;) {
        UnitHit* from = hits.data() + offset[t];
        UnitHit* to = hits.data() + offset[t + 1];
        std::sort(from, to, less);
        count(thread, from, to);
      }
    });
    done += passHits;
    progress = 5 + int(done * 90 / total);
  }
}

// Packed upper triangle (diagonal included) of an n x n matrix.
struct Triangle {
  std::vector<uint64_t> rowBase;  // index of (i, j) = rowBase[i] + j, j >= i
  explicit Triangle(uint32_t n) : rowBase(n) {
    uint64_t at = 0;
    for (uint32_t i = 0; i < n; ++i) {
      rowBase[i] = at - i;
      at += n - i;
    }
    size = at;
  }
  uint64_t size = 0;
  uint64_t at(uint32_t i, uint32_t j) const { return rowBase[i] + j; }
};

// Sums of the threads' partial matrices, row by row on all threads.
template <class F>
void forRows(uint32_t n, uint32_t threads, F f) {
  std::atomic<uint32_t> next{0};
  runThreads(threads, [&](uint32_t) {
    for (uint32_t i; (i = next++) < n;) f(i);
  });
}

}  // namespace

uint32_t Instance::highestRecord() const {
  uint32_t highest = 0;
  recordsSeen_.forEach([&](uint32_t r) { highest = std::max(highest, r); });
  return highest;
}

uint32_t Instance::matrixThreads(uint64_t partialBytes) const {
  const uint64_t room = std::max<uint64_t>(budget(), uint64_t(256) << 20);
  const uint64_t fit = std::max<uint64_t>(1, room / std::max<uint64_t>(partialBytes, 1));
  return uint32_t(std::clamp<uint64_t>(fit, 1, uint64_t(std::max(1, workerThreads_))));
}

size_t Instance::matrixPassEntries() const {
  return std::max<size_t>(64, budget() / 4 / sizeof(UnitHit));
}

void Instance::createOccurrenceMatrix(U16View items, uint32_t* const* matrix, U16View unit,
                                      int32_t window, U16View recordList) {
  std::lock_guard<std::mutex> lock(mutex_);
  joinJob();
  settle();
  std::vector<U16View> lines = splitLines(items);
  MatrixView<uint32_t> m =
      viewMatrix(matrix, uint32_t(std::min<size_t>(lines.size(), kMaxMatrixItems)));
  if (m.n < lines.size())
    setLastError(u"Occurrence matrix smaller than the item list: counting the first " +
                 fromAscii(std::to_string(m.n)));
  const char16_t u = window > 0 && unitLetter(unit) == u'R' ? u'D' : unitLetter(unit);
  std::vector<const ItemStats*> stats;
  for (uint32_t i = 0; i < m.n; ++i) stats.push_back(itemFor(lines[i], false));
  std::unordered_set<uint32_t> records;
  for (U16View r : splitLines(recordList)) {
    uint32_t v;
    if (parseUnsigned(r, v)) records.insert(v);
  }
  const bool filter = !trim(recordList).empty();
  const uint32_t n = m.n;
  const Triangle tri(n);
  const uint64_t partial = window > 0 ? uint64_t(n) * n * 4 : tri.size * 4;
  const uint32_t threads = matrixThreads(partial);
  const size_t passEntries = matrixPassEntries();
  const uint32_t highest = highestRecord();
  startJob(
      kJobOccurrence, [this, m, u, window, stats = std::move(stats), records = std::move(records),
                       filter, n, tri, threads, passEntries, highest]() {
        for (uint32_t i = 0; i < n; ++i) std::fill(m.rows[i], m.rows[i] + n, 0u);
        auto decode = [&](uint32_t k, auto emit) {
          if (!stats[k]) return;
          forEachHit(*stats[k], [&](const HitRecord& h) {
            if (filter && !records.count(h.rec)) return;
            emit(unitHit(h, u, k, h.tok));
          });
        };
        std::atomic<int>& progress = progress_[kJobOccurrence];
        if (window <= 0) {
          std::vector<std::vector<uint32_t>> parts(threads, std::vector<uint32_t>(tri.size, 0));
          std::vector<std::vector<uint32_t>> present(threads);
          streamUnits(n, threads, passEntries, highest, progress, decode, unitItemLess,
                      [&](uint32_t t, const UnitHit* from, const UnitHit* to) {
                        uint32_t* p = parts[t].data();
                        std::vector<uint32_t>& items = present[t];
                        for (const UnitHit* g = from; g < to;) {
                          items.clear();
                          const UnitHit* e = g;
                          for (; e < to && e->sameUnit(*g); ++e)
                            if (items.empty() || items.back() != e->item())
                              items.push_back(e->item());
                          for (size_t a = 0; a < items.size(); ++a) {
                            const uint64_t base = tri.rowBase[items[a]];
                            for (size_t b = a; b < items.size(); ++b) ++p[base + items[b]];
                          }
                          g = e;
                        }
                      });
          forRows(n, threads, [&](uint32_t i) {
            for (uint32_t j = i; j < n; ++j) {
              uint32_t v = 0;
              for (const auto& p : parts) v += p[tri.at(i, j)];
              *m.at(i, j) = v;
              *m.at(j, i) = v;
            }
          });
          return;
        }
        // Window of `window` words inside the unit: an occurrence of i counts for
        // (i, j) when j occurs at most window - 1 tokens away from it; the pair
        // takes the smaller of the two directions so that a <= both diagonals.
        const uint32_t w = uint32_t(window);
        std::vector<std::vector<uint32_t>> parts(threads, std::vector<uint32_t>(size_t(n) * n, 0));
        std::vector<std::vector<uint32_t>> seenOf(threads);
        streamUnits(n, threads, passEntries, highest, progress, decode, unitTokenLess,
                    [&](uint32_t t, const UnitHit* from, const UnitHit* to) {
                      uint32_t* p = parts[t].data();
                      std::vector<uint32_t>& seen = seenOf[t];
                      for (const UnitHit* o = from; o < to; ++o) {
                        const uint64_t row = uint64_t(o->item()) * n;
                        ++p[row + o->item()];
                        seen.clear();
                        for (const UnitHit* y = o; y != from;) {
                          --y;
                          if (!y->sameUnit(*o) || o->aux - y->aux >= w) break;
                          seen.push_back(y->item());
                        }
                        for (const UnitHit* y = o + 1; y < to; ++y) {
                          if (!y->sameUnit(*o) || y->aux - o->aux >= w) break;
                          seen.push_back(y->item());
                        }
                        std::sort(seen.begin(), seen.end());
                        seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
                        for (uint32_t j : seen)
                          if (j != o->item()) ++p[row + j];
                      }
                    });
        forRows(n, threads, [&](uint32_t i) {
          for (uint32_t j = i; j < n; ++j) {
            uint32_t ij = 0, ji = 0;
            for (const auto& p : parts) {
              ij += p[uint64_t(i) * n + j];
              ji += p[uint64_t(j) * n + i];
            }
            const uint32_t v = i == j ? ij : std::min(ij, ji);
            *m.at(i, j) = v;
            *m.at(j, i) = v;
          }
        });
      });
}

bool Instance::createFrequencyMatrix(U16View items, void* const* matrix, U16View unit,
                                     int32_t window, int32_t option) {
  (void)window;
  std::lock_guard<std::mutex> lock(mutex_);
  joinJob();
  if (option != 0 && option != 1) {
    setLastError(u"CreateFrequencyMatrix: option " + fromAscii(std::to_string(option)) +
                 u" is neither 0 (co-occurrence counts) nor 1 (squared cosines)");
    return false;
  }
  settle();
  std::vector<U16View> lines = splitLines(items);
  const uint32_t wanted = uint32_t(std::min<size_t>(lines.size(), kMaxMatrixItems));
  // Only the lengths are read here; the row type follows the option.
  const uint32_t n = viewMatrix(reinterpret_cast<uint32_t* const*>(matrix), wanted).n;
  const char16_t u = unitLetter(unit);
  std::vector<const ItemStats*> stats;
  for (uint32_t i = 0; i < n; ++i) stats.push_back(itemFor(lines[i], false));
  const Triangle tri(n);
  const uint64_t partial = option == 0 ? uint64_t(n) * n * 8 : tri.size * 8;
  const uint32_t threads = matrixThreads(partial);
  const size_t passEntries = matrixPassEntries();
  const uint32_t highest = highestRecord();
  startJob(kJobFrequency, [this, matrix, option, n, u, stats = std::move(stats), tri, threads,
                           passEntries, highest]() {
    auto decode = [&](uint32_t k, auto emit) {
      if (!stats[k]) return;
      forEachHit(*stats[k], [&](const HitRecord& h) { emit(unitHit(h, u, k, h.weight)); });
    };
    // The items of one unit with their summed frequencies.
    struct Present {
      uint32_t item;
      double f;
    };
    auto unitItems = [this](const UnitHit* g, const UnitHit* to, std::vector<Present>& out) {
      out.clear();
      const double rw = recordWeight(g->rec);
      const UnitHit* e = g;
      for (; e < to && e->sameUnit(*g); ++e) {
        const double f = weights_[e->aux] * rw;
        if (!out.empty() && out.back().item == e->item())
          out.back().f += f;
        else
          out.push_back(Present{e->item(), f});
      }
      return e;
    };
    std::atomic<int>& progress = progress_[kJobFrequency];
    std::vector<std::vector<Present>> scratch(threads);
    if (option == 0) {
      // [i][j] = frequency of j summed over the units holding i.
      const MatrixView<uint32_t> m{reinterpret_cast<uint32_t* const*>(matrix), n};
      for (uint32_t i = 0; i < n; ++i) std::fill(m.rows[i], m.rows[i] + n, 0u);
      std::vector<std::vector<double>> parts(threads, std::vector<double>(size_t(n) * n, 0.0));
      streamUnits(n, threads, passEntries, highest, progress, decode, unitItemLess,
                  [&](uint32_t t, const UnitHit* from, const UnitHit* to) {
                    double* p = parts[t].data();
                    std::vector<Present>& items = scratch[t];
                    for (const UnitHit* g = from; g < to;) {
                      g = unitItems(g, to, items);
                      for (const Present& a : items) {
                        double* row = p + uint64_t(a.item) * n;
                        for (const Present& b : items) row[b.item] += b.f;
                      }
                    }
                  });
      forRows(n, threads, [&](uint32_t i) {
        for (uint32_t j = 0; j < n; ++j) {
          double v = 0;
          for (const auto& p : parts) v += p[uint64_t(i) * n + j];
          v = std::nearbyint(v);  // halves to even
          *m.at(i, j) = v <= 0 ? 0u : v >= 4294967295.0 ? 0xFFFFFFFFu : uint32_t(v);
        }
      });
      return;
    }
    // Option 1: dot products of the unit vectors, then the squared cosine.
    const MatrixView<double> m{reinterpret_cast<double* const*>(matrix), n};
    for (uint32_t i = 0; i < n; ++i) std::fill(m.rows[i], m.rows[i] + n, 0.0);
    std::vector<std::vector<double>> parts(threads, std::vector<double>(tri.size, 0.0));
    streamUnits(n, threads, passEntries, highest, progress, decode, unitItemLess,
                [&](uint32_t t, const UnitHit* from, const UnitHit* to) {
                  double* p = parts[t].data();
                  std::vector<Present>& items = scratch[t];
                  for (const UnitHit* g = from; g < to;) {
                    g = unitItems(g, to, items);
                    for (size_t a = 0; a < items.size(); ++a) {
                      const uint64_t base = tri.rowBase[items[a].item];
                      for (size_t b = a; b < items.size(); ++b)
                        p[base + items[b].item] += items[a].f * items[b].f;
                    }
                  }
                });
    forRows(n, threads, [&](uint32_t i) {
      for (uint32_t j = i; j < n; ++j) {
        double v = 0;
        for (const auto& p : parts) v += p[tri.at(i, j)];
        *m.at(i, j) = v;
      }
    });
    // Entry (i, j) becomes the squared cosine, so that its square root is the cosine.
    std::vector<double> norm(n);
    for (uint32_t i = 0; i < n; ++i) norm[i] = *m.at(i, i);
    for (uint32_t i = 0; i < n; ++i) {
      *m.at(i, i) = norm[i] > 0 ? 1.0 : 0.0;
      for (uint32_t j = i + 1; j < n; ++j) {
        const double d = norm[i] > 0 && norm[j] > 0 ? *m.at(i, j) : 0.0;
        const double c2 = d != 0 ? (d * d) / (norm[i] * norm[j]) : 0.0;
        *m.at(i, j) = c2;
        *m.at(j, i) = c2;
      }
    }
  });
  return true;
}

}  // namespace vx::twc
