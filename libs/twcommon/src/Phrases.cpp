/*
 * Finds the most frequent runs of consecutive words across records and reports where each one
 * occurs. Callers add documents per record. The documents are batched into jobs on a bounded
 * queue, and tokenizer threads turn them into blocks of global word ids, split into segments. A
 * block stays in memory or goes to a spill file, depending on a memory budget. start() launches an
 * analysis thread that counts words, then counts runs of each length k built only from frequent
 * runs of k - 1 words. It then marks runs covered by longer ones, chooses the top phrases and
 * finds their records and sentences, publishing step and progress through the owner's fields.
 */
#include "Phrases.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

#include "Pool.h"
#include "Spill.h"
#include "Tokenizer.h"

namespace vx::twc {

namespace {

// Marks a position where no counted run starts, a run that is not frequent, or an entry that has
// not yet seen any record.
constexpr uint32_t kNoId = 0xFFFFFFFFu;
// Runs of one level live in 64 shards, so that the merge of the workers'
// counts runs on every core; an id is the shard and the index within it.
constexpr int kShardBits = 6;
// Shards are chosen from the hash of a key, so the same run lands in the same shard index in every
// worker, and shards can be merged independently.
constexpr uint32_t kShards = 1u << kShardBits;
// The shard takes the top 6 bits and the index the low 26 bits of an id, so a shard holds at most
// 67,108,864 runs.
constexpr int kIndexBits = 26;
constexpr uint32_t kIndexMask = (1u << kIndexBits) - 1;
// A worker closes its block after the first job that brings it to at least 1,048,576 tokens, so a
// job is never split across blocks.
constexpr size_t kBlockTokens = size_t(1) << 20;
// push() waits once the estimated bytes in the queue reach 64 MiB; a single large job can still
// overshoot this.
constexpr size_t kQueueBytes = size_t(64) << 20;

// For example, shard 3 and index 5 pack to 3 << 26 | 5 = 201326597.
inline uint32_t pack(uint32_t shard, uint32_t index) { return shard << kIndexBits | index; }
inline uint32_t shardOf(uint32_t id) { return id >> kIndexBits; }
inline uint32_t indexOf(uint32_t id) { return id & kIndexMask; }
// A run of k words is keyed by the packed id of its first k - 1 words in the high half and its
// last word id in the low half.
inline uint64_t keyOf(uint32_t prefix, uint32_t last) { return uint64_t(prefix) << 32 | last; }
inline uint32_t shardOfKey(uint64_t key) {
  // Takes the top kShardBits of the mixed key, giving a shard in 0..63.
  return uint32_t(mix64(key ^ 0x5bd1e995u) >> (64 - kShardBits));
}

// Uses the environment value when it parses to at least 1, capping it at 64; otherwise uses the
// core count clamped to 1..8, with an unknown count of 0 treated as 1.
int defaultThreads() {
  if (const char* v = std::getenv("TWCOMMON_THREADS"); v && *v) {
    const int n = std::atoi(v);
    if (n >= 1) return std::min(n, 64);
  }
  const unsigned hc = std::thread::hardware_concurrency();
  return int(std::clamp(hc ? hc : 1u, 1u, 8u));
}

// The environment value is read in MiB; a value that is missing, zero, negative or unparseable
// falls back to 128 MiB.
size_t defaultBudget() {
  if (const char* v = std::getenv("TWCOMMON_MEMORY_MB"); v && *v) {
    const long long mb = std::atoll(v);
    if (mb > 0) return size_t(mb) << 20;
  }
  return size_t(128) << 20;
}

// Returns the path before the last '/', or an empty string when there is none; the spill file is
// created in this folder.
std::string folderOf(const U16& file) {
  const std::string path = toUtf8(file);
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Only these characters between two tokens let them stay in one segment, so punctuation breaks a
// phrase.
bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == 0x00A0; }

// Runs `tasks` tasks on `threads` threads; f(task, thread).
template <class F>
void parallelFor(size_t tasks, int threads, F f) {
  // Tasks are claimed one at a time from this counter, so uneven tasks balance across threads; f
  // receives the thread slot so callers can keep per-thread storage.
  std::atomic<size_t> next{0};
  auto loop = [&](int t) {
    for (size_t i = next++; i < tasks; i = next++) f(i, t);
  };
  if (threads <= 1 || tasks <= 1) {
    loop(0);
    return;
  }
  std::vector<std::thread> pool;
  // Spawns min(threads, tasks) - 1 extra threads, and the calling thread works as slot 0.
  const int n = int(std::min<size_t>(size_t(threads), tasks));
  for (int t = 1; t < n; ++t) pool.emplace_back(loop, t);
  loop(0);
  for (auto& th : pool) th.join();
}

struct Segment {
  // The sentence number is counted across all documents of the record's job, and length is the
  // number of tokens in the segment.
  uint32_t record, sentence, length;
};

// Token ids of whole records, segment by segment (runs within which phrases
// may form). The ids of a level's runs sit beside the tokens.
struct Block {
  std::vector<uint32_t> tokens;
  std::vector<Segment> segments;
  // For each token position, holds the id of the current level's run starting there, or kNoId; it
  // is overwritten level by level.
  std::vector<uint32_t> ids;
  // Kept apart from tokens.size() because the tokens are freed once the block is spilled.
  size_t size = 0;
  int owner = -1;  // the worker whose local ids `ids` holds
  // Stays kFailed while the tokens are in memory; otherwise it is the block's position in the
  // spill file.
  uint64_t offset = SpillFile::kFailed;
};

struct LocalEntry {
  uint64_t key;
  // first is the run's first word, and suffix is the global id of its last k - 1 words. records is
  // raised whenever the record differs from lastRecord, as seen by this worker.
  uint32_t first, suffix, count, records, lastRecord;
};
struct LocalShard {
  U64Map map;
  std::vector<LocalEntry> entries;
};

struct GramEntry {
  uint32_t prefix, last, first, suffix, count, records;
};
struct LevelShard {
  U64Map map;
  std::vector<GramEntry> entries;
  // Set by markCovered(); choose() skips covered runs.
  std::vector<uint8_t> covered;  // a longer phrase with the same count holds it
};
struct Level {
  std::vector<LevelShard> shards = std::vector<LevelShard>(kShards);
  size_t size() const {
    size_t n = 0;
    for (const auto& s : shards) n += s.entries.size();
    return n;
  }
};

struct Job {
  uint32_t record = 0;
  std::vector<U16> documents;
  // An estimate of 2 bytes per UTF-16 unit plus 64 per document, used only to bound the queue.
  size_t bytes = 0;
};

struct Hit {
  uint32_t phrase, record, sentence;
  // Ordering by phrase, then record, then sentence lets index() drop duplicates and build each
  // record list in ascending, distinct order.
  bool operator<(const Hit& o) const {
    if (phrase != o.phrase) return phrase < o.phrase;
    if (record != o.record) return record < o.record;
    return sentence < o.sentence;
  }
  bool operator==(const Hit& o) const {
    return phrase == o.phrase && record == o.record && sentence == o.sentence;
  }
};

}  // namespace

struct PhraseExtractor::Impl {
  PhraseExtractor& owner;
  PhraseOptions options;
  // Lets a single occurrence count as frequent; otherwise threshold() is at least 2.
  bool hapax = false;
  int threads = defaultThreads();
  size_t budget = defaultBudget();

  // Words: the source instance's view of each spelling, interned once.
  CharTable chars;
  ScanOptions scan;
  // Guards normalizer, forms and excluded, which all tokenizer threads share through globalWord().
  std::mutex vocabularyMutex;
  std::unique_ptr<Instance> normalizer;
  StringPool forms;
  std::vector<uint8_t> excluded;

  // Documents on their way to the tokenizing workers.
  std::mutex queueMutex;
  std::condition_variable queueReady, queueSpace;
  std::deque<Job> queue;
  size_t queuedBytes = 0;
  bool closing = false;
  // The job being gathered for the record of the latest add() calls; it is pushed when the record
  // changes or the queue closes.
  Job pending;
  bool havePending = false;
  std::vector<std::thread> tokenizers;
  std::atomic<uint64_t> jobsQueued{0}, jobsDone{0};

  std::mutex blocksMutex;
  std::vector<std::unique_ptr<Block>> blocks;
  // The tokens of blocks held in memory; finishBlock() compares them with budget.
  size_t memoryTokens = 0;
  std::unique_ptr<SpillFile> spill;

  std::atomic<bool> stopping{false};
  std::thread analysis;
  uint32_t wanted = 0;

  // Counts.
  std::vector<uint32_t> wordCount, wordRecords;
  std::vector<uint8_t> frequentWord;
  // levels[0] and levels[1] stay empty; single words are counted in wordCount and wordRecords.
  std::vector<Level> levels;  // levels[k] holds runs of k words (k >= 2)
  // Hash-bucket counters reused by each level; they are resized only when the bucket count
  // changes.
  std::vector<uint8_t> filter;
  // The longest k whose level has any frequent run; 1 means no run of two words was frequent.
  uint32_t levelsDone = 1;

  std::vector<PhraseResult> results;

  Impl(PhraseExtractor& o, const Config& source, const PhraseOptions& opt)
      : owner(o), options(opt) {
    // For example, minWords 0 becomes 2, and maxWords 100 becomes 64 (never below minWords).
    options.minWords = std::clamp<uint32_t>(options.minWords, 2, 64);
    options.maxWords = std::clamp<uint32_t>(options.maxWords, options.minWords, 64);
    Config c = source;
    // Lemmatizing, stemming and the dictionary are switched off, so forms come only from the
    // normalizer's substitution.
    c.lemmatizerActive = false;
    c.stemmerActive = false;
    c.dictionaryText.clear();
    c.dictionaryActive = false;
    normalizer = std::make_unique<Instance>(-1);
    normalizer->setConfig(c);
    chars.build(c.accepted, c.embedded, c.numeric);
    scan.inBracketsOnly = c.inBracketsOnly;
    scan.notInBrackets = c.notInBrackets;
    scan.notInBraces = c.notInBraces;
    spill = std::make_unique<SpillFile>(folderOf(c.dbFileName));
  }

  // For example, minCount 0 without hapax gives 2, and minCount 5 gives 5.
  uint32_t threshold() const { return std::max<uint32_t>(options.minCount, hapax ? 1 : 2); }
  uint32_t measure(uint32_t count, uint32_t records) const {
    return options.countRecords ? records : count;
  }

  uint32_t globalWord(U16View raw) {
    std::lock_guard<std::mutex> lock(vocabularyMutex);
    bool ex = false;
    // Different spellings can map to the same substituted form, so they share one id.
    const U16 form = normalizer->substitutedForm(raw, ex);
    const uint32_t id = forms.intern(form);
    if (id >= excluded.size()) excluded.resize(id + 1, 0);
    // A form is excluded when any of its spellings is.
    if (ex) excluded[id] = 1;
    return id;
  }

  // ---- Tokenizing ----------------------------------------------------------

  void push(Job&& job) {
    std::unique_lock<std::mutex> lock(queueMutex);
    // Waits while the queue is full; if stop() is called, the job is dropped instead of queued.
    queueSpace.wait(lock, [&] { return queuedBytes < kQueueBytes || stopping; });
    if (stopping) return;
    queuedBytes += job.bytes;
    queue.push_back(std::move(job));
    ++jobsQueued;
    queueReady.notify_one();
  }

  void add(U16View text, uint32_t record) {
    if (stopping) return;
    // The tokenizer threads start at the first add(), so the thread count is fixed from then on.
    if (tokenizers.empty())
      for (int t = 0; t < threads; ++t) tokenizers.emplace_back([this] { tokenizeLoop(); });
    // Consecutive documents with the same record go into one job, so they are tokenized together
    // and their sentences are numbered in one sequence.
    if (havePending && pending.record != record) {
      push(std::move(pending));
      pending = Job();
      havePending = false;
    }
    pending.record = record;
    pending.documents.emplace_back(text);
    pending.bytes += text.size() * 2 + 64;
    havePending = true;
  }

  // Pushes the last pending job, then sets closing so that the workers exit once the queue is
  // empty.
  void closeQueue() {
    if (havePending) {
      push(std::move(pending));
      pending = Job();
      havePending = false;
    }
    std::lock_guard<std::mutex> lock(queueMutex);
    closing = true;
    queueReady.notify_all();
  }

  void tokenizeLoop() {
    Scanner scanner(chars);
    // Each worker interns raw spellings locally, and globalOf caches their global ids, so the
    // shared vocabulary lock is taken only the first time this worker sees a spelling.
    StringPool raws;
    std::vector<uint32_t> globalOf;
    auto block = std::make_unique<Block>();
    while (true) {
      Job job;
      {
        std::unique_lock<std::mutex> lock(queueMutex);
        queueReady.wait(lock, [&] { return !queue.empty() || closing || stopping; });
        // On closing, the queue is drained before exiting; on stopping, the worker exits at once,
        // even with jobs left.
        if (queue.empty() || stopping) break;
        job = std::move(queue.front());
        queue.pop_front();
        queuedBytes -= job.bytes;
        queueSpace.notify_one();
      }
      // Offsets each document's sentence numbers; for example, after documents with 3 and 2
      // sentences, the third document starts at 5.
      uint32_t sentenceBase = 0;
      for (const U16& doc : job.documents) {
        ScanStats stats;
        uint32_t prevEnd = 0, prevSentence = 0;
        // Reset per document, so a segment never spans two documents.
        bool open = false;
        Segment* seg = nullptr;
        scanner.scan(
            doc.data(), doc.size(), scan,
            [&](uint32_t start, uint32_t end, uint32_t, uint32_t sentence, U16View form) {
              const uint32_t raw = raws.internToken(form);
              if (raw == globalOf.size()) globalOf.push_back(globalWord(form));
              // A token extends the open segment only when it is in the same sentence and every
              // character since the previous token's end is blank.
              bool joins = open && sentence == prevSentence;
              for (uint32_t k = prevEnd; joins && k < start; ++k) joins = isBlank(doc[k]);
              if (!joins) {
                block->segments.push_back(Segment{job.record, sentenceBase + sentence, 0});
                // The pointer is taken right after push_back, and it is replaced before the vector
                // grows again.
                seg = &block->segments.back();
                open = true;
              }
              block->tokens.push_back(globalOf[raw]);
              ++seg->length;
              prevEnd = end;
              prevSentence = sentence;
            },
            stats);
        sentenceBase += stats.sentences;
      }
      ++jobsDone;
      if (block->tokens.size() >= kBlockTokens) {
        finishBlock(std::move(block));
        block = std::make_unique<Block>();
      }
    }
    if (!block->tokens.empty()) finishBlock(std::move(block));
  }

  void finishBlock(std::unique_ptr<Block> b) {
    b->size = b->tokens.size();
    b->tokens.shrink_to_fit();
    b->segments.shrink_to_fit();
    bool toDisk;
    {
      std::lock_guard<std::mutex> lock(blocksMutex);
      // For example, with the default 134,217,728-byte budget, memoryTokens 33,000,000 plus a
      // 1,048,576-token block gives 136,194,304 bytes, so the block is spilled.
      toDisk = (memoryTokens + b->size) * 4 > budget;
    }
    if (toDisk) {
      const uint64_t at =
          spill->append(reinterpret_cast<const uint8_t*>(b->tokens.data()), b->size * 4);
      // If the append fails, the block stays in memory and is counted toward memoryTokens below.
      if (at != SpillFile::kFailed) {
        b->offset = at;
        std::vector<uint32_t>().swap(b->tokens);
      }
    }
    std::lock_guard<std::mutex> lock(blocksMutex);
    if (b->offset == SpillFile::kFailed) memoryTokens += b->size;
    blocks.push_back(std::move(b));
  }

  const uint32_t* tokensOf(const Block& b) {
    if (b.offset == SpillFile::kFailed) return b.tokens.data();
    // A spilled block is read into scratch from threadScratch; callers finish with one block's
    // tokens before asking for the next.
    uint8_t* scratch = threadScratch(b.size * 4);
    spill->read(b.offset, b.size * 4, scratch);
    return reinterpret_cast<const uint32_t*>(scratch);
  }

  // ---- Counting ------------------------------------------------------------

  void setProgress(size_t done, size_t total) {
    // Returns a percentage capped at 100, or 100 when total is 0.
    owner.progress_ = total ? int(std::min<size_t>(100, done * 100 / total)) : 100;
  }

  void countWords() {
    const uint32_t words = forms.size();
    struct Local {
      std::vector<uint32_t> count, records, last;
    };
    std::vector<Local> local(threads);
    std::atomic<size_t> done{0};
    parallelFor(blocks.size(), threads, [&](size_t bi, int t) {
      Local& l = local[t];
      // Each thread's arrays are allocated on the first block it takes; threads that take no block
      // stay empty and add nothing in the merge.
      if (l.count.empty()) {
        l.count.assign(words, 0);
        l.records.assign(words, 0);
        l.last.assign(words, kNoId);
      }
      const Block& b = *blocks[bi];
      const uint32_t* tok = tokensOf(b);
      size_t pos = 0;
      for (const Segment& s : b.segments) {
        for (uint32_t j = 0; j < s.length; ++j) {
          const uint32_t w = tok[pos + j];
          ++l.count[w];
          if (l.last[w] != s.record) {
            l.last[w] = s.record;
            ++l.records[w];
          }
        }
        pos += s.length;
      }
      // Counting shares one scale of blocks × maxWords: with 10 blocks and maxWords 4, the word
      // pass ends at 10/40 = 25%, and level k starts at 10 × (k - 1).
      setProgress(++done, blocks.size() * options.maxWords);
    });
    wordCount.assign(words, 0);
    wordRecords.assign(words, 0);
    for (const Local& l : local)
      for (uint32_t w = 0; w < l.count.size(); ++w) {
        wordCount[w] += l.count[w];
        wordRecords[w] += l.records[w];
      }
    frequentWord.assign(words, 0);
    for (uint32_t w = 0; w < words; ++w)
      frequentWord[w] = measure(wordCount[w], wordRecords[w]) >= threshold();
  }

  // Runs of k words, where both runs of k - 1 words inside are frequent.
  // Returns false when none is frequent.
  bool countLevel(uint32_t k, std::vector<std::vector<std::vector<uint32_t>>>& translate) {
    struct Local {
      std::vector<LocalShard> shards = std::vector<LocalShard>(kShards);
    };
    std::vector<Local> local(threads);
    std::atomic<size_t> done{0};
    const size_t progressBase = blocks.size() * (k - 1);
    auto translator = [&](Block& b, const uint32_t* tok) {
      // Returns for position i the global id of the frequent run of k - 1 words starting there, or
      // kNoId. At k = 2 this is the word itself; above that, the block's worker-local id is mapped
      // through the table of the worker that wrote it.
      const std::vector<std::vector<uint32_t>>* prev = k > 2 ? &translate[b.owner] : nullptr;
      const uint32_t* ids = b.ids.data();
      return [this, prev, ids, tok](size_t i) -> uint32_t {
        if (!prev) return frequentWord[tok[i]] ? tok[i] : kNoId;
        const uint32_t id = ids[i];
        return id == kNoId ? kNoId : (*prev)[shardOf(id)][indexOf(id)];
      };
    };
    // First a pass that counts runs by a hash of their key in a table of
    // saturating byte counters: a run whose bucket stays below the threshold
    // is rare for sure and never enters the exact tables, which then hold
    // little beyond the frequent runs.
    size_t tokens = 0;
    for (const auto& b : blocks) tokens += b->size;
    // Uses the smallest power of two at or above the token count, between 2^16 and 2^28; for
    // example, 3,000,000 tokens give 4,194,304 buckets.
    size_t buckets = size_t(1) << 16;
    while (buckets < tokens && buckets < (size_t(1) << 28)) buckets <<= 1;
    if (filter.size() != buckets)
      filter.assign(buckets, 0);
    else
      std::fill(filter.begin(), filter.end(), uint8_t(0));
    const uint64_t mask = buckets - 1;
    // Collisions only raise a bucket, so a bucket below the threshold proves the run rare. Runs
    // are counted here by occurrences, and records never exceed occurrences, so the test holds for
    // either measure; above 255, saturated buckets pass and the exact count decides.
    const uint32_t limit = std::min<uint32_t>(threshold(), 255);
    parallelFor(blocks.size(), threads, [&](size_t bi, int) {
      if (stopping) return;
      Block& b = *blocks[bi];
      const uint32_t* tok = tokensOf(b);
      // Resized before translator() captures ids.data(), since the translator keeps that pointer.
      if (b.ids.size() != b.size) b.ids.resize(b.size);
      auto before = translator(b, tok);
      size_t pos = 0;
      for (const Segment& s : b.segments) {
        if (s.length >= k) {
          uint32_t a = before(pos);
          for (uint32_t j = 0; j + k <= s.length; ++j) {
            // A run of k words is a candidate only when both runs of k - 1 words inside it, at i
            // and i + 1, are frequent.
            const uint32_t next = before(pos + j + 1);
            if (a != kNoId && next != kNoId) {
              std::atomic_ref<uint8_t> c(filter[mix64(keyOf(a, tok[pos + j + k - 1])) & mask]);
              uint8_t v = c.load(std::memory_order_relaxed);
              while (v < 255 &&
                     !c.compare_exchange_weak(v, uint8_t(v + 1), std::memory_order_relaxed)) {
              }
            }
            a = next;
          }
        }
        pos += s.length;
      }
    });
    if (stopping) return false;
    parallelFor(blocks.size(), threads, [&](size_t bi, int t) {
      if (stopping) return;
      Block& b = *blocks[bi];
      const uint32_t* tok = tokensOf(b);
      uint32_t* ids = b.ids.data();
      auto before = translator(b, tok);
      Local& l = local[t];
      size_t pos = 0;
      for (const Segment& s : b.segments) {
        if (s.length < k) {
          std::fill(ids + pos, ids + pos + s.length, kNoId);
          pos += s.length;
          continue;
        }
        // ids is overwritten in place: the entry for position i is written only after i + 1 has
        // been read, and a carries the already-read value forward.
        uint32_t a = before(pos);
        const uint32_t last = s.length - k;
        for (uint32_t j = 0; j <= last; ++j) {
          const size_t i = pos + j;
          const uint32_t next = before(i + 1);
          const uint64_t key = keyOf(a, tok[i + k - 1]);
          if (a != kNoId && next != kNoId && filter[mix64(key) & mask] >= limit) {
            const uint32_t sh = shardOfKey(key);
            LocalShard& ls = l.shards[sh];
            uint32_t e = ls.map.get(key);
            if (e == U64Map::kNone) {
              e = uint32_t(ls.entries.size());
              // Local indexes must fit in 26 bits; the exception reaches start(), which stores it
              // as the last error.
              if (e > kIndexMask) throw std::runtime_error("Too many distinct phrases");
              ls.map.set(key, e);
              ls.entries.push_back(LocalEntry{key, tok[i], next, 0, 0, kNoId});
            }
            LocalEntry& le = ls.entries[e];
            ++le.count;
            if (le.lastRecord != s.record) {
              le.lastRecord = s.record;
              ++le.records;
            }
            ids[i] = pack(sh, e);
          } else {
            ids[i] = kNoId;
          }
          a = next;
        }
        // No run of k words starts in the last k - 1 positions of a segment.
        std::fill(ids + pos + last + 1, ids + pos + s.length, kNoId);
        pos += s.length;
      }
      // Records whose local numbering ids now holds, for the next level's translator.
      b.owner = t;
      setProgress(progressBase + ++done, blocks.size() * options.maxWords);
    });
    if (stopping) return false;

    // Merge shard by shard; only the frequent runs stay, renumbered.
    std::vector<std::vector<std::vector<uint32_t>>> next(
        threads, std::vector<std::vector<uint32_t>>(kShards));
    Level& level = levels[k];
    std::atomic<size_t> frequent{0};
    // Each task handles one shard of every worker and writes only next[w][sh] for its own shard,
    // so the tasks need no lock.
    parallelFor(kShards, threads, [&](size_t sh, int) {
      LevelShard all;
      for (int w = 0; w < threads; ++w) {
        LocalShard& ls = local[w].shards[sh];
        // Maps each worker-local index to its index in the merged shard, and is later rewritten to
        // the packed global id or kNoId.
        std::vector<uint32_t>& tr = next[w][sh];
        tr.resize(ls.entries.size());
        for (size_t j = 0; j < ls.entries.size(); ++j) {
          const LocalEntry& le = ls.entries[j];
          uint32_t g = all.map.get(le.key);
          if (g == U64Map::kNone) {
            g = uint32_t(all.entries.size());
            all.map.set(le.key, g);
            all.entries.push_back(
                GramEntry{uint32_t(le.key >> 32), uint32_t(le.key), le.first, le.suffix, 0, 0});
          }
          all.entries[g].count += le.count;
          all.entries[g].records += le.records;
          tr[j] = g;
        }
        // Frees the worker's local table as soon as it is merged.
        ls = LocalShard();
      }
      LevelShard& keep = level.shards[sh];
      std::vector<uint32_t> renumber(all.entries.size(), kNoId);
      for (size_t g = 0; g < all.entries.size(); ++g) {
        const GramEntry& e = all.entries[g];
        if (measure(e.count, e.records) < threshold()) continue;
        renumber[g] = uint32_t(keep.entries.size());
        keep.map.set(keyOf(e.prefix, e.last), renumber[g]);
        keep.entries.push_back(e);
      }
      keep.covered.assign(keep.entries.size(), 0);
      frequent += keep.entries.size();
      for (int w = 0; w < threads; ++w)
        for (uint32_t& v : next[w][sh])
          v = renumber[v] == kNoId ? kNoId : pack(uint32_t(sh), renumber[v]);
    });
    // translate now maps this level's worker-local ids, which the blocks' ids hold, for the next
    // level.
    translate.swap(next);
    return frequent > 0;
  }

  const GramEntry& gram(uint32_t k, uint32_t id) const {
    return levels[k].shards[shardOf(id)].entries[indexOf(id)];
  }
  uint32_t countOf(uint32_t k, uint32_t id) const {
    return k == 1 ? wordCount[id] : gram(k, id).count;
  }

  U16 textOf(uint32_t k, uint32_t id) const {
    std::vector<uint32_t> words;
    // Walks the prefix chain down to the first word. For example, for "a b c" it collects c, then
    // b, then a, and the reverse loop joins them as "a b c".
    while (k > 1) {
      const GramEntry& e = gram(k, id);
      words.push_back(e.last);
      id = e.prefix;
      --k;
    }
    words.push_back(id);
    U16 text;
    for (size_t i = words.size(); i-- > 0;) {
      if (!text.empty()) text.push_back(u' ');
      text.append(forms.view(words[i]));
    }
    return text;
  }

  // A run is covered when a phrase one word longer, or covered itself, has
  // the same number of occurrences: every occurrence of it is inside that one.
  void markCovered() {
    // Runs top-down, so flags set from level k + 1 are in place before level k passes them on;
    // runs at levelsDone have no longer run and are never covered.
    for (uint32_t k = levelsDone; k >= 3; --k) {
      Level& level = levels[k];
      for (uint32_t sh = 0; sh < kShards; ++sh) {
        const LevelShard& ls = level.shards[sh];
        for (size_t i = 0; i < ls.entries.size(); ++i) {
          const GramEntry& e = ls.entries[i];
          const bool valid = !excluded[e.first] && !excluded[e.last];
          // A run with an excluded end cannot be listed itself, but once covered it still passes
          // coverage down.
          if (!valid && !ls.covered[i]) continue;
          for (uint32_t inner : {e.prefix, e.suffix}) {
            LevelShard& under = levels[k - 1].shards[shardOf(inner)];
            // For example, if "new york city" and "new york" both occur 5 times, then "new york"
            // is covered, while "york city" with 7 occurrences is not.
            if (under.entries[indexOf(inner)].count == e.count) under.covered[indexOf(inner)] = 1;
          }
        }
      }
      setProgress(levelsDone - k + 1, levelsDone);
    }
  }

  struct Candidate {
    uint32_t measure, level, id;
  };

  void choose() {
    std::vector<Candidate> list;
    for (uint32_t k = options.minWords; k <= levelsDone; ++k)
      for (uint32_t sh = 0; sh < kShards; ++sh) {
        const LevelShard& ls = levels[k].shards[sh];
        for (size_t i = 0; i < ls.entries.size(); ++i) {
          const GramEntry& e = ls.entries[i];
          if (ls.covered[i] || excluded[e.first] || excluded[e.last]) continue;
          list.push_back(Candidate{measure(e.count, e.records), k, pack(sh, uint32_t(i))});
        }
      }
    // Only runs that can make the list get their text.
    if (list.size() > wanted && wanted > 0) {
      std::nth_element(
          list.begin(), list.begin() + (wanted - 1), list.end(),
          [](const Candidate& a, const Candidate& b) { return a.measure > b.measure; });
      const uint32_t cut = list[wanted - 1].measure;
      list.erase(std::remove_if(list.begin(), list.end(),
                                [&](const Candidate& c) { return c.measure < cut; }),
                 list.end());
    } else if (wanted == 0) {
      list.clear();
    }
    std::vector<std::pair<U16, Candidate>> named;
    named.reserve(list.size());
    for (const Candidate& c : list) named.emplace_back(textOf(c.level, c.id), c);
    std::sort(named.begin(), named.end(), [](const auto& a, const auto& b) {
      if (a.second.measure != b.second.measure) return a.second.measure > b.second.measure;
      return a.first < b.first;
    });
    if (named.size() > wanted) named.resize(wanted);
    results.clear();
    results.reserve(named.size());
    for (auto& [text, c] : named) {
      const GramEntry& e = gram(c.level, c.id);
      PhraseResult r;
      r.text = std::move(text);
      r.frequency = e.count;
      r.records = e.records;
      r.length = c.level;
      results.push_back(std::move(r));
    }
    // listed[k] maps a packed run id to its position in results, for index().
    listed.assign(levelsDone + 1, U64Map());
    for (size_t p = 0; p < named.size(); ++p)
      listed[named[p].second.level].set(named[p].second.id, uint32_t(p));
  }
  std::vector<U64Map> listed;

  // Records and sentences of the listed phrases, from the tokens once more.
  void index() {
    std::vector<std::vector<Hit>> hits(threads);
    std::atomic<size_t> done{0};
    parallelFor(blocks.size(), threads, [&](size_t bi, int t) {
      if (stopping) return;
      const Block& b = *blocks[bi];
      const uint32_t* tok = tokensOf(b);
      std::vector<Hit>& out = hits[t];
      size_t pos = 0;
      for (const Segment& s : b.segments) {
        // Starts a walk at each position holding a frequent word, with at least one word after it
        // in the segment.
        for (uint32_t j = 0; j + 1 < s.length; ++j) {
          uint32_t id = tok[pos + j];
          if (!frequentWord[id]) continue;
          const uint32_t longest = std::min<uint32_t>(levelsDone, s.length - j);
          for (uint32_t k = 2; k <= longest; ++k) {
            const uint64_t key = keyOf(id, tok[pos + j + k - 1]);
            const uint32_t sh = shardOfKey(key);
            const uint32_t g = levels[k].shards[sh].map.get(key);
            // Every counted longer run extends one found at this level, so a miss ends the walk.
            if (g == U64Map::kNone) break;
            id = pack(sh, g);
            const uint32_t p = listed[k].get(id);
            if (p != U64Map::kNone) out.push_back(Hit{p, s.record, s.sentence});
          }
        }
        pos += s.length;
      }
      setProgress(++done, blocks.size());
    });
    if (stopping) return;
    size_t total = 0;
    for (auto& h : hits) total += h.size();
    std::vector<Hit> all;
    all.reserve(total);
    for (auto& h : hits) {
      all.insert(all.end(), h.begin(), h.end());
      std::vector<Hit>().swap(h);
    }
    std::sort(all.begin(), all.end());
    // A phrase seen twice in one sentence counts once.
    all.erase(std::unique(all.begin(), all.end()), all.end());
    for (const Hit& h : all) {
      PhraseResult& r = results[h.phrase];
      // Hits are sorted by record within each phrase, so comparing with the last entry is enough
      // to keep record numbers distinct.
      if (r.recordNumbers.empty() || r.recordNumbers.back() != h.record)
        r.recordNumbers.push_back(h.record);
      r.sentenceIds.emplace_back(h.record, h.sentence);
    }
  }

  void run() {
    owner.step_ = kPhraseSorting;
    closeQueue();
    // All tokens must be in blocks before counting, so the workers are joined first.
    for (auto& th : tokenizers) th.join();
    tokenizers.clear();
    levels.clear();
    levels.resize(options.maxWords + 1);
    levelsDone = 1;
    if (!stopping) {
      owner.step_ = kPhraseCounting;
      owner.progress_ = 0;
      countWords();
      std::vector<std::vector<std::vector<uint32_t>>> translate;
      for (uint32_t k = 2; k <= options.maxWords && !stopping; ++k) {
        // Stops at the first level with no frequent run, since every longer run would need one.
        if (!countLevel(k, translate)) break;
        levelsDone = k;
      }
    }
    // Pruning, choosing and indexing run only when some run of two or more words is frequent.
    if (levelsDone >= 2) {
      owner.step_ = kPhrasePruning1;
      owner.progress_ = 0;
      markCovered();
      owner.step_ = kPhrasePruning2;
      owner.progress_ = 0;
      choose();
      owner.progress_ = 100;
      if (!stopping) {
        owner.step_ = kPhraseIndexing;
        owner.progress_ = 0;
        index();
      }
    }
    owner.progress_ = 100;
  }
};

PhraseExtractor::PhraseExtractor(const Config& source, const PhraseOptions& options)
    : d_(std::make_unique<Impl>(*this, source, options)) {}

PhraseExtractor::~PhraseExtractor() {
  // Stops first so the analysis thread and any waiting tokenizers return early; the tokenizers are
  // joined here too when start() was never called.
  stop();
  if (d_->analysis.joinable()) d_->analysis.join();
  {
    std::lock_guard<std::mutex> lock(d_->queueMutex);
    d_->closing = true;
    d_->queueReady.notify_all();
  }
  for (auto& th : d_->tokenizers) th.join();
}

void PhraseExtractor::setWorkerThreads(int n) {
  // Ignored once tokenizers run or analysis has started, since the thread count sizes the
  // per-thread storage.
  if (d_->tokenizers.empty() && !started_) d_->threads = std::clamp(n, 1, 64);
}
// Read by finishBlock(), so it applies to blocks finished afterwards.
void PhraseExtractor::setMemoryBudget(size_t bytes) { d_->budget = bytes; }
void PhraseExtractor::setHapaxActive(bool active) {
  if (!started_) d_->hapax = active;
}

void PhraseExtractor::add(U16View text, uint32_t record) {
  if (started_) return;
  d_->add(text, record);
}

void PhraseExtractor::start(uint32_t wanted) {
  if (started_) return;
  started_ = true;
  // A wanted of 0 means no limit.
  d_->wanted = wanted ? wanted : 0xFFFFFFFFu;
  finished_ = false;
  d_->analysis = std::thread([this] {
    try {
      d_->run();
    } catch (const std::exception& e) {
      // On an exception, the error is kept and the results are emptied; finished_ is set in either
      // case.
      setLastError(fromUtf8(e.what()));
      d_->results.clear();
    }
    finished_ = true;
  });
}

void PhraseExtractor::stop() {
  d_->stopping = true;
  // Notifies under the queue lock, so a thread between checking its wait condition and sleeping
  // cannot miss the wake-up.
  std::lock_guard<std::mutex> lock(d_->queueMutex);
  d_->queueReady.notify_all();
  d_->queueSpace.notify_all();
}

void PhraseExtractor::wait() {
  if (started_ && d_->analysis.joinable()) d_->analysis.join();
}

const std::vector<PhraseResult>& PhraseExtractor::phrases() {
  // Blocks until the analysis thread ends.
  wait();
  return d_->results;
}

U16 PhraseExtractor::phraseList() {
  std::vector<U16> lines;
  for (const PhraseResult& r : phrases()) {
    U16 line = r.text;
    for (uint32_t v : {r.frequency, r.records, r.length}) {
      // Each number is preceded by character 31: the phrase, then frequency, records and length.
      line.push_back(char16_t(31));
      line += fromAscii(std::to_string(v));
    }
    lines.push_back(std::move(line));
  }
  return join(lines);
}

bool PhraseExtractor::saveHits(const std::string& posFile, const std::string& secFile,
                               std::string& error) {
  const auto& list = phrases();
  auto write = [&](const std::string& path, bool sentences) {
    // Writes to a ".part" file and renames it only after a complete write, so an existing file is
    // replaced only on success.
    const std::string temp = path + ".part";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
      error = "Cannot write " + path;
      return false;
    }
    std::string line;
    bool ok = true;
    for (const PhraseResult& r : list) {
      line = toUtf8(r.text);
      if (sentences) {
        for (const auto& [rec, sen] : r.sentenceIds)
          line += "\t" + std::to_string(rec) + "." + std::to_string(sen);
      } else {
        for (uint32_t rec : r.recordNumbers) line += "\t" + std::to_string(rec);
      }
      line += "\r\n";
      ok = ok && std::fwrite(line.data(), 1, line.size(), f) == line.size();
    }
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
      std::remove(temp.c_str());
      error = "Cannot write " + path;
      return false;
    }
    return true;
  };
  // The sentence file is written only when the record file succeeded.
  return write(posFile, false) && write(secFile, true);
}

// The current size of the spill file that holds blocks over the memory budget.
uint64_t PhraseExtractor::workFileBytes() const { return d_->spill->size(); }

}  // namespace vx::twc
