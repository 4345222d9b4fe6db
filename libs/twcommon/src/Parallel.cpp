// Parallel batches. Between BeginUpdate and EndUpdate, ProcessTextString
// counts the document's tokens on the calling thread (the program reads the
// counts after every document) and queues it; worker instances with the same
// configuration process whole records; before anything reads results, the
// workers' results are merged into this instance. Counts are integers and
// frequencies exact sums, so the merged results equal a sequential run.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "Engine.h"

namespace vx::twc {

namespace {
constexpr size_t kChunkUnits = 1u << 15;            // code units per chunk of records
constexpr size_t kQueuedUnitsPerWorker = 1u << 20;  // back-pressure on the caller
}  // namespace

struct Instance::Batch {
  struct Doc {
    U16 text;
    uint32_t rec;
    uint8_t doc;
    double weight;
    uint64_t seq;
  };
  using Chunk = std::vector<Doc>;

  std::vector<std::unique_ptr<Instance>> workers;
  std::vector<std::thread> threads;
  std::mutex m;
  std::condition_variable work, space;
  std::deque<Chunk> queue;
  size_t queuedUnits = 0, queueLimit = 0;
  bool closing = false;
  Chunk current;
  size_t currentUnits = 0;
  uint32_t currentRec = kNone;
  uint64_t seq = 0;

  void dispatch() {
    if (current.empty()) return;
    std::unique_lock<std::mutex> lock(m);
    space.wait(lock, [&] { return queuedUnits < queueLimit || queue.empty(); });
    queuedUnits += currentUnits;
    queue.push_back(std::move(current));
    lock.unlock();
    work.notify_one();
    current = Chunk();
    currentUnits = 0;
  }
};

Instance::Instance(int32_t id) : id_(id) {
  unsigned cores = std::thread::hardware_concurrency();
  workerThreads_ = int(std::min(8u, cores ? cores : 1u));
  if (const char* env = std::getenv("TWCOMMON_THREADS"))
    workerThreads_ = std::max(1, std::atoi(env));
  for (int k = 0; k < kJobCount; ++k) {
    finished_[k] = true;
    progress_[k] = 100;
  }
  weights_.push_back(1.0);
  weightIndex_[0x3FF0000000000000ull] = 0;
}

Instance::~Instance() {
  joinJob();
  drainBatch();
}

void Instance::setWorkerThreads(int n) {
  std::lock_guard<std::mutex> lock(mutex_);
  drainBatch();
  workerThreads_ = std::max(1, std::min(n, 64));
}

namespace {
// Worker threads fill heaps of their own, which grow by the top pad at a
// time (128 KiB by default); every step changes the process's memory map and
// stalls the other threads. Larger steps cost address space, not memory.
void widenHeapSteps() {
#ifdef __GLIBC__
  static std::once_flag once;
  std::call_once(once, [] { mallopt(M_TOP_PAD, 16 << 20); });
#endif
}
}  // namespace

void Instance::enqueue(U16View text, uint32_t rec, uint8_t doc) {
  if (!batch_) {
    widenHeapSteps();
    batch_ = std::make_unique<Batch>();
    Batch& b = *batch_;
    b.queueLimit = kQueuedUnitsPerWorker * size_t(workerThreads_);
    for (int k = 0; k < workerThreads_; ++k) {
      auto w = std::make_unique<Instance>(-1);
      w->workerThreads_ = 1;
      w->config_ = config_;
      shareWorkFile(*w);
      Instance* worker = w.get();
      b.workers.push_back(std::move(w));
      b.threads.emplace_back([&b, worker]() {
        while (true) {
          Batch::Chunk chunk;
          {
            std::unique_lock<std::mutex> lock(b.m);
            b.work.wait(lock, [&] { return !b.queue.empty() || b.closing; });
            if (b.queue.empty()) return;
            chunk = std::move(b.queue.front());
            b.queue.pop_front();
            for (const auto& d : chunk) b.queuedUnits -= d.text.size();
          }
          b.space.notify_all();
          try {
            std::lock_guard<std::mutex> wl(worker->mutex_);
            worker->ensureModel();
            for (const auto& d : chunk) {
              worker->nextSeq_ = d.seq;
              worker->processLocked(d.text, d.rec, d.doc, d.weight);
            }
          } catch (const std::exception& e) {
            setLastError(fromUtf8(e.what()));
          } catch (...) {
            setLastError(u"A worker failed");
          }
        }
      });
    }
  }
  // The counts the program reads after each document, as a sequential run
  // would give them.
  const size_t tokens = scanner_->count(text.data(), text.size(), model_->scan);
  counters_.tokens += tokens;
  counters_.tokensInDocument = tokens;
  if (rec != lastRecordSeen_ && !recordsSeen_.insert(rec)) recordsReentered_ = true;
  lastRecordSeen_ = rec;
  const double weight = config_.useRecordWeight ? config_.recordWeight : 1.0;
  if (weight != 1.0)
    recordWeights_[rec] = weight;
  else
    recordWeights_.erase(rec);

  Batch& b = *batch_;
  // Chunks end between records, so that a record's documents stay together.
  if (rec != b.currentRec && b.currentUnits >= kChunkUnits) b.dispatch();
  b.currentRec = rec;
  b.current.push_back(Batch::Doc{U16(text), rec, doc, weight, b.seq++});
  b.currentUnits += text.size();
  lastTextPending_ = true;
}

void Instance::drainBatch() {
  if (!batch_) return;
  Batch& b = *batch_;
  // The last document stays the current chunk's last until now.
  if (lastTextPending_ && !b.current.empty()) lastText_ = b.current.back().text;
  b.dispatch();
  {
    std::lock_guard<std::mutex> lock(b.m);
    b.closing = true;
  }
  b.work.notify_all();
  for (std::thread& t : b.threads) t.join();
  spillBeforeMerge(b.workers);
  const uint64_t tokens = counters_.tokens, inDocument = counters_.tokensInDocument;
  // The first worker's forms and raws are interned here; the others' are
  // then mostly found, which their own threads do beforehand, leaving only
  // the new ones to intern one by one (in the same order as before, so the
  // same ids).
  const size_t n = b.workers.size();
  std::vector<std::vector<uint32_t>> formMaps(n), rawMaps(n);
  if (n) mergeWorker(*b.workers[0], formMaps[0], rawMaps[0]);
  if (n > 1) {
    std::vector<std::thread> lookups;
    for (size_t k = 1; k < n; ++k)
      lookups.emplace_back([&, k] {
        const Instance& w = *b.workers[k];
        formMaps[k].assign(w.forms_.size(), kNone);
        for (uint32_t f = 0; f < w.forms_.size(); ++f)
          formMaps[k][f] = forms_.find(w.forms_.view(f));
        rawMaps[k].assign(w.types_.size(), kNone);
        for (uint32_t r = 0; r < w.types_.size(); ++r)
          if (w.types_[r].count) rawMaps[k][r] = raws_.find(w.raws_.view(r));
      });
    for (std::thread& t : lookups) t.join();
  }
  for (size_t k = 1; k < n; ++k) mergeWorker(*b.workers[k], formMaps[k], rawMaps[k]);
  // The workers' documents join the forward log in the order they were given;
  // their logs stay as they are, read through a table of form ids.
  // Each worker's documents are in sequence already: merged, not sorted.
  std::vector<uint32_t> segmentOf(n), next(n, 0);
  size_t total = 0;
  for (uint32_t k = 0; k < n; ++k) {
    Instance& w = *b.workers[k];
    total += w.docs_.size();
    segments_.push_back(ForwardSegment{std::move(w.forward_), std::move(formMaps[k])});
    segmentOf[k] = uint32_t(segments_.size());
  }
  // Room at least doubled, so that many small batches cost no rehash each.
  if (docs_.capacity() < docs_.size() + total)
    docs_.reserve(std::max(docs_.size() + total, docs_.capacity() * 2));
  for (size_t left = total; left; --left) {
    uint32_t from = 0;
    uint64_t seq = ~uint64_t(0);
    for (uint32_t k = 0; k < n; ++k) {
      const Instance& w = *b.workers[k];
      if (next[k] < w.docs_.size() && w.docSeq_[next[k]] < seq) {
        seq = w.docSeq_[next[k]];
        from = k;
      }
    }
    DocRef ref = b.workers[from]->docs_[next[from]++];
    ref.segment = segmentOf[from];
    docs_.push_back(ref);
  }
  if (leftovers_.size() < forms_.size()) leftovers_.resize(forms_.size());
  counters_.tokens = tokens;  // counted when the documents were queued
  counters_.tokensInDocument = inDocument;
  batch_.reset();
  // The workers' own tables are freed now; giving them back to the system
  // costs more than a small batch takes, so only after a batch large enough
  // to have needed the work file.
  if (spill_ && spill_->size()) returnFreedMemory();
  afterMerge_ = true;
  if (lastTextPending_) {
    ScanStats stats;
    scanText(lastText_, false, stats);
    lastDocRaws_.clear();
    for (const Token& t : tokens_) lastDocRaws_.push_back(t.raw);
    lastTextPending_ = false;
  }
  ++generation_;
  recountHeldBytes();
  indexMergedDocuments();
  maybeSpill();
}

void Instance::mergeWorker(Instance& w, std::vector<uint32_t>& formMap,
                           const std::vector<uint32_t>& rawMap) {
  std::lock_guard<std::mutex> lock(w.mutex_);
  if (formMap.size() != w.forms_.size()) formMap.assign(w.forms_.size(), kNone);
  if (!w.model_) return;
  w.flushRecord();

  auto form = [&](uint32_t f) {
    if (formMap[f] == kNone) formMap[f] = forms_.intern(w.forms_.view(f));
    return formMap[f];
  };
  std::vector<uint32_t> weightMap(w.weights_.size());
  bool sameWeights = true;
  for (size_t k = 0; k < w.weights_.size(); ++k) {
    weightMap[k] = weightIndex(w.weights_[k]);
    sameWeights &= weightMap[k] == k;
  }
  for (uint32_t f = 0; f < w.forms_.size(); ++f) form(f);

  for (Category& wc : w.categories_) {
    if (!wc.stats.hits) continue;
    ItemStats& s = categories_[categoryFor(wc.name, true)].stats;
    s.frequency.add(wc.stats.frequency);
    s.hits += wc.stats.hits;
    s.records += wc.stats.records;
    s.lastRecord = kNone;
    PostingList& target = postingsFor(s);
    if (sameWeights && wc.stats.postings != kNone) {
      target.appendSegments(std::move(w.postingLists_[wc.stats.postings]));
    } else {
      w.forEachHit(wc.stats, [&](const HitRecord& h) {
        HitRecord m = h;
        m.weight = weightMap[h.weight];
        postingBytes_ += target.add(m, blockCache_);
      });
    }
  }
  for (uint32_t f = 0; f < w.leftovers_.size(); ++f) {
    const ItemStats& ws = w.leftovers_[f];
    if (!ws.hits) continue;
    uint32_t mf = form(f);
    if (leftovers_.size() <= mf) leftovers_.resize(forms_.size());
    ItemStats& s = leftovers_[mf];
    s.frequency.add(ws.frequency);
    s.hits += ws.hits;
    s.records += ws.records;
    s.lastRecord = kNone;
  }
  // The worker compiled the same model, so its type information holds here
  // once its form ids are mapped; recomputing it would redo the normalization
  // of every type on this one thread.
  const bool sameModel = model_ && w.model_;
  std::vector<uint32_t> matches;
  auto copyMatches = [&](uint32_t at) -> uint32_t {
    if (!at) return 0;
    const uint32_t* p = &w.matchStore_[at - 1];
    matches.assign(p + 1, p + 1 + *p);
    return storeMatches(matches);
  };
  for (uint32_t r = 0; r < w.types_.size(); ++r) {
    const TypeInfo& wt = w.types_[r];
    if (!wt.count) continue;
    const uint32_t mr =
        r < rawMap.size() && rawMap[r] != kNone ? rawMap[r] : raws_.intern(w.raws_.view(r));
    if (mr >= types_.size()) types_.resize(std::max<size_t>(raws_.size(), mr + 1));
    TypeInfo& t = types_[mr];
    if (t.version != modelVersion_ && sameModel && wt.version == w.modelVersion_) {
      t.fold = form(wt.fold);
      t.subst = form(wt.subst);
      t.norm = form(wt.norm);
      t.dictMatch = copyMatches(wt.dictMatch);
      t.termMatch = copyMatches(wt.termMatch);
      t.flags = wt.flags;
      t.version = modelVersion_;
      noteOutcome(mr, t);
    }
    t.count += wt.count;
  }

  const Counters& c = w.counters_;
  counters_.sentences += c.sentences;
  counters_.paragraphsNotEmpty += c.paragraphsNotEmpty;
  counters_.documents += c.documents;
  counters_.leftovers += c.leftovers;
  counters_.exclusionHits += c.exclusionHits;
  counters_.tokenHits += c.tokenHits;
  counters_.sentenceHits += c.sentenceHits;
  counters_.paragraphHits += c.paragraphHits;
  counters_.documentHits += c.documentHits;
  w.recordsWithHits_.forEach([&](uint32_t rec) {
    if (recordsWithHits_.insert(rec)) ++counters_.recordHits;
  });

  if (leftovers_.size() < forms_.size()) leftovers_.resize(forms_.size());
}

namespace {
// The lists one indexing thread builds for its words: a list per word met,
// made on the first hit.
class OwnLists {
 public:
  explicit OwnLists(size_t forms) : slot_(forms, kNone) {}
  PostingList& of(uint32_t form) {
    uint32_t& s = slot_[form];
    if (s == kNone) {
      if (!(count_ & (kChunk - 1))) chunks_.emplace_back(new PostingList[kChunk]);
      forms_.push_back(form);
      s = count_++;
    }
    return at(s);
  }
  uint32_t size() const { return count_; }
  PostingList& at(uint32_t i) { return chunks_[i / kChunk][i % kChunk]; }
  uint32_t formAt(uint32_t i) const { return forms_[i]; }

 private:
  static constexpr uint32_t kChunk = 4096;
  std::vector<uint32_t> slot_, forms_;
  std::vector<std::unique_ptr<PostingList[]>> chunks_;
  uint32_t count_ = 0;
};

// A leftover hit read from the forward log, waiting for its list.
struct PendingHit {
  uint32_t form, doc, para, sent, tok, start, end;
};
// Forward log bytes one thread decodes at a step (a few hundred documents).
constexpr size_t kPieceBytes = size_t(128) << 10, kSmallestPieceBytes = size_t(4) << 10;
constexpr size_t kBins = 256;
// Steps whose hits are held at a time.
constexpr size_t kSlots = 3;
}  // namespace

// The leftover words' hits of the merged documents, read from the forward
// log once. The documents are cut into pieces of about equal bytes, and the
// pieces into steps of one piece per thread. Any thread decodes the next
// piece and sorts its hits by the thread that owns their word (form id
// modulo the threads); once a step is decoded, each owner adds the step's
// hits of its words, piece after piece, to lists of its own (moving its
// largest ones to the work file when they outgrow its part of the budget).
// So every word's hits arrive in document order, as in a sequential run, and
// every token is decoded once. At the end each thread hands its lists over
// as segments, without decoding them.
void Instance::indexMergedDocuments() {
  const size_t from = indexedDocs_, to = docs_.size();
  indexedDocs_ = to;
  if (from >= to) return;
  if (leftovers_.size() < forms_.size()) leftovers_.resize(forms_.size());
  // Lists are made here: the threads must not grow the table of lists.
  for (ItemStats& s : leftovers_)
    if (s.hits) postingsFor(s);
  const size_t limit = budget();
  if (heldBytes() > limit / 2) spillTo(limit / 2);
  const uint32_t threads = uint32_t(std::max(1, workerThreads_));
  const size_t share = limit / 2 / threads;
  SpillFile* const file = &spillFile();

  // Piece p is docs [cut[p], cut[p + 1]); a small batch still gives every
  // thread a few pieces.
  std::vector<size_t> cut{from};
  {
    uint64_t total = 0;
    for (size_t d = from; d < to; ++d) total += docs_[d].size;
    const size_t piece =
        size_t(std::clamp<uint64_t>(total / (threads * 4), kSmallestPieceBytes, kPieceBytes));
    size_t bytes = 0;
    for (size_t d = from; d < to; ++d) {
      if (bytes >= piece) {
        cut.push_back(d);
        bytes = 0;
      }
      bytes += docs_[d].size;
    }
    cut.push_back(to);
  }
  const size_t pieces = cut.size() - 1;
  const size_t steps = (pieces + threads - 1) / threads;

  // hits[step % 2][piece % threads][owner]
  // hits[step % kSlots][piece % threads][owner]
  using Buckets = std::vector<std::vector<std::vector<PendingHit>>>;
  Buckets hits[kSlots];
  for (Buckets& b : hits) b.assign(threads, std::vector<std::vector<PendingHit>>(threads));
  // Pieces are decoded by whichever thread is free, in order, at most
  // kSlots steps ahead of the slowest owner; a step's hits are added once
  // all its pieces are decoded. No thread waits for one that the system
  // has put aside as long as there is a piece to decode.
  std::atomic<size_t> nextPiece{0};
  std::unique_ptr<std::atomic<uint32_t>[]> decoded(new std::atomic<uint32_t>[steps]),
      added(new std::atomic<uint32_t>[steps]);
  for (size_t s = 0; s < steps; ++s) {
    decoded[s] = 0;
    added[s] = 0;
  }
  std::atomic<uint32_t> progress{0};
  auto advance = [&] {
    progress.fetch_add(1, std::memory_order_release);
    progress.notify_all();
  };
  std::vector<std::exception_ptr> failed(threads);
  std::atomic<bool> stop{false};
  const size_t formCount = forms_.size();
  uint32_t shift = 0;
  while ((formCount >> shift) >= kBins) ++shift;
  const size_t bins = (formCount >> shift) + 1;

  auto piecesIn = [&](size_t step) {
    return uint32_t(std::min(pieces, (step + 1) * threads) - step * threads);
  };
  const std::shared_ptr<BlockArena> arena = blockCache_.arena();
  auto work = [&](uint32_t k) {
    BlockCache blocks(arena);
    OwnLists own(formCount);
    size_t held = 0, kept = 0;
    std::vector<std::pair<size_t, uint32_t>> lists;
    std::vector<PostingList*> chosen;
    std::vector<PendingHit> grouped;
    std::vector<uint32_t> binAt(bins + 1);
    auto decodePiece = [&](size_t piece, Buckets& into) {
      std::vector<std::vector<PendingHit>>& out = into[piece % threads];
      for (auto& o : out) o.clear();
      for (size_t d = cut[piece]; d < cut[piece + 1]; ++d)
        decodeDocument(docs_[d], [&](const ForwardToken& t) {
          if (t.kind == kLeftoverToken)
            out[t.form % threads].push_back(
                PendingHit{t.form, uint32_t(d), t.para, t.sent, t.tok, t.start, t.end});
        });
    };
    // The step's hits of this thread's words, in piece order, grouped by
    // bins of form ids (a stable counting sort): the lists of one bin stay
    // in the cache, where hits in text order would each land on a list of
    // their own.
    auto addStep = [&](size_t step, Buckets& from) {
      std::fill(binAt.begin(), binAt.end(), 0);
      size_t n = 0;
      for (size_t p = step * threads; p < std::min(pieces, (step + 1) * threads); ++p)
        for (const PendingHit& h : from[p % threads][k]) {
          ++binAt[(h.form >> shift) + 1];
          ++n;
        }
      if (!n) return;
      for (size_t g = 1; g <= bins; ++g) binAt[g] += binAt[g - 1];
      grouped.resize(n);
      for (size_t p = step * threads; p < std::min(pieces, (step + 1) * threads); ++p)
        for (const PendingHit& h : from[p % threads][k]) grouped[binAt[h.form >> shift]++] = h;
      for (const PendingHit& h : grouped) {
        const DocRef& ref = docs_[h.doc];
        held += own.of(h.form).add(
            HitRecord{ref.rec, ref.doc, h.para, h.sent, h.tok, h.start + 1, h.end, 0}, blocks);
      }
      if (held <= std::max(share, kept + share / 2) || file->failed()) return;
      lists.clear();
      for (uint32_t i = 0; i < own.size(); ++i)
        if (const size_t b = own.at(i).bytes(); b >= 1024) lists.emplace_back(b, i);
      std::sort(lists.begin(), lists.end(), std::greater<>());
      chosen.clear();
      size_t left = held;
      for (const auto& [b, i] : lists) {
        if (left <= share / 2) break;
        chosen.push_back(&own.at(i));
        left -= std::min(left, b);
      }
      held -= std::min(held, spillAll(*file, chosen.data(), chosen.size(), blocks));
      kept = held;
    };
    size_t mine = 0;  // the next step whose hits this thread adds
    while (mine < steps && !stop.load(std::memory_order_acquire)) {
      const uint32_t seen = progress.load(std::memory_order_acquire);
      try {
        if (decoded[mine].load(std::memory_order_acquire) == piecesIn(mine)) {
          addStep(mine, hits[mine % kSlots]);
          added[mine].fetch_add(1, std::memory_order_release);
          ++mine;
          advance();
          continue;
        }
        size_t p = nextPiece.load(std::memory_order_relaxed);
        if (p < pieces) {
          const size_t s = p / threads;
          if (s >= kSlots && added[s - kSlots].load(std::memory_order_acquire) < threads) {
            progress.wait(seen, std::memory_order_acquire);
            continue;
          }
          if (nextPiece.compare_exchange_strong(p, p + 1)) {
            decodePiece(p, hits[s % kSlots]);
            decoded[s].fetch_add(1, std::memory_order_release);
            advance();
          }
          continue;
        }
      } catch (...) {
        failed[k] = std::current_exception();
        stop = true;
        advance();
        return;
      }
      progress.wait(seen, std::memory_order_acquire);
    }
    if (stop.load()) return;
    for (uint32_t i = 0; i < own.size(); ++i) {
      PostingList& target = postingLists_[leftovers_[own.formAt(i)].postings];
      if (target.count())
        target.appendSegments(std::move(own.at(i)));
      else
        target = std::move(own.at(i));
    }
  };
  std::vector<std::thread> pool;
  for (uint32_t k = 1; k < threads; ++k) pool.emplace_back(work, k);
  work(0);
  for (std::thread& t : pool) t.join();
  for (const std::exception_ptr& e : failed)
    if (e) std::rethrow_exception(e);
  recountHeldBytes();
}

}  // namespace vx::twc
