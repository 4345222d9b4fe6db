// One content-analysis instance: configuration, the compiled model it gives,
// the collection of processed documents and every query on it. The C entry
// points are thin shells over this class; tests drive it directly.
//
// Per token, in this order: the text is folded (upper-cased unless the
// instance is case sensitive), substituted, checked against the exclusion
// list, lemmatized and/or stemmed, and looked up in the dictionary.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Normalizer.h"
#include "Pool.h"
#include "Postings.h"
#include "Regex.h"
#include "Spill.h"
#include "Text.h"
#include "Tokenizer.h"
#include "twcommon/twcommon.h"

namespace vx::twc {

constexpr uint32_t kNone = 0xFFFFFFFFu;

// Last error text of the library (shared by every instance).
void setLastError(U16View text);
U16 lastError();
void clearLastError();

struct Config {
  U16 accepted, embedded;
  bool numeric = false;
  bool caseSensitive = false;
  bool inBracketsOnly = false, notInBraces = false, notInBrackets = false;
  U16 lemmatizerFile;
  bool lemmatizerActive = false;
  U16 stemmerLanguage;
  bool stemmerActive = false;
  bool workOnDisk = false;
  U16 exclusionText;
  bool exclusionActive = true;
  U16 substitutionText;
  bool substitutionActive = true;
  U16 dictionaryText;
  bool dictionaryActive = true;
  bool useRecordWeight = false;
  double recordWeight = 1.0;
  U16 dbFileName;
};

// ---- Compiled model ---------------------------------------------------------

struct TokenMatcher {
  enum Kind : uint8_t { Exact, Verbatim, Pattern, VerbatimPattern };
  Kind kind = Exact;
  uint32_t id = kNone;  // form id (Exact) or surface id (Verbatim)
  U16 pattern;
};

struct Entry {
  uint32_t target = kNone;  // category id, or rule term id
  uint32_t weight = 0;      // weight table index
  std::vector<TokenMatcher> tokens;
  int regex = -1;
};

// Single-token patterns by their literal beginning ("HAPP" of "HAPP*"), so
// that a word is tried only against patterns that can match it.
struct PatternIndex {
  struct Group {
    U16 prefix;
    std::vector<uint32_t> entries;
  };
  std::vector<Group> groups;
  U64Map byHash;                   // hash of a prefix -> first group with it
  std::vector<uint32_t> nextSame;  // next group whose prefix has the same hash
  std::vector<uint32_t> always;    // patterns that begin with a wildcard
  size_t longestPrefix = 0;
  uint64_t prefixLengths = 0;  // bit n - 1: a prefix of n code units (the last bit: 64 or more)
  void add(U16View pattern, uint32_t entry) {
    size_t n = 0;
    while (n < pattern.size() && pattern[n] != u'*' && pattern[n] != u'?' && pattern[n] != u'#')
      ++n;
    if (!n) {
      always.push_back(entry);
      return;
    }
    const U16View prefix = pattern.substr(0, n);
    const uint64_t h = hashU16(prefix) & ~1ull;  // never the map's empty key
    uint32_t g = byHash.get(h);
    while (g != U64Map::kNone && U16View(groups[g].prefix) != prefix) g = nextSame[g];
    if (g == U64Map::kNone) {
      g = uint32_t(groups.size());
      groups.push_back(Group{U16(prefix), {}});
      const uint32_t first = byHash.get(h);
      nextSame.push_back(first);
      byHash.set(h, g);
    }
    groups[g].entries.push_back(entry);
    longestPrefix = std::max(longestPrefix, n);
    prefixLengths |= 1ull << (std::min<size_t>(n, 64) - 1);
  }
  // Looking up every beginning of the form allocates nothing: types are
  // computed once per batch and worker, but there are many of them.
  template <class F>
  void candidates(U16View form, F f) const {
    for (uint32_t e : always) f(e);
    if (groups.empty()) return;
    for (size_t n = 1; n <= longestPrefix && n <= form.size(); ++n) {
      if (!(prefixLengths >> (std::min<size_t>(n, 64) - 1) & 1)) continue;
      const U16View prefix = form.substr(0, n);
      for (uint32_t g = byHash.get(hashU16(prefix) & ~1ull); g != U64Map::kNone; g = nextSame[g])
        if (U16View(groups[g].prefix) == prefix)
          for (uint32_t e : groups[g].entries) f(e);
    }
  }
  bool empty() const { return always.empty() && groups.empty(); }
};

// A compiled set of expressions. Exact tokens are keyed by normalized forms
// (dictionary, rule terms) or by substituted forms (exclusion list).
struct Lexicon {
  std::vector<Entry> entries;
  std::unordered_map<uint32_t, std::vector<uint32_t>> words;
  std::unordered_map<uint32_t, std::vector<uint32_t>> verbatims;
  std::vector<uint32_t> patterns;
  PatternIndex patternIndex;               // Pattern entries, on folded forms
  std::vector<uint32_t> verbatimPatterns;  // matched against the text as written
  U64Map edges;  // phrase trie over form ids: (node << 32 | form) -> child
  std::vector<std::vector<uint32_t>> nodeEntries{1};
  std::vector<uint32_t> complexPhrases;  // phrases with a wildcard or verbatim word
  std::vector<uint32_t> regexes;
  // Per entry: target | weight << 32, kNoHit when the weight is 0 (set once
  // the dictionary is compiled).
  static constexpr uint64_t kNoHit = ~0ull;
  std::vector<uint64_t> hitOf;
  bool hasPhrases() const { return nodeEntries.size() > 1 || !complexPhrases.empty(); }
  bool empty() const { return entries.empty(); }
};

enum class RuleOp : uint8_t { And, Not, Near, NotNear, Before, NotBefore, After, NotAfter, Or };

struct RuleTerm {
  bool isCategory = false;
  uint32_t id = kNone;  // term id, or category id; kNone: matches nothing
};

struct RuleCondition {
  RuleOp op = RuleOp::And;
  RuleTerm term;
  char16_t scope = u'D';
  uint32_t distance = 5;
};

struct Rule {
  uint32_t category = kNone;
  uint32_t weight = 0;
  RuleTerm target;
  std::vector<RuleCondition> conditions;
  bool matchAll = true;
};

struct Model {
  uint32_t version = 0;
  CharTable chars;
  ScanOptions scan;
  bool caseSensitive = false;
  std::unordered_map<uint32_t, uint32_t> substitution;
  bool exclusionActive = false;
  Lexicon exclusion;
  Lexicon dictionary;
  Lexicon terms;
  std::vector<Rule> rules;
  std::unordered_map<U16, uint32_t> termIds;
  std::vector<std::unique_ptr<Regex>> regexes;
  Stemmer stemmer;
  LemmaList lemmas;
  bool lemmatizing = false;
  // Every key of the lexicons and the substitution was interned before the
  // compilation ended: a form or surface id from after it is in none of them.
  uint32_t formsAtCompile = 0, rawsAtCompile = 0;
};

// ---- Collection ---------------------------------------------------------------

// A sum of doubles that does not depend on the order of the additions (64.64
// fixed point), so that a batch split over worker threads gives exactly the
// frequencies of a sequential run.
struct ExactSum {
  __int128 v = 0;
  void add(double x) {
    // Whole numbers, the usual weights, need no conversion of the fraction.
    if (x < 0x1p52 && x > -0x1p52 && x == static_cast<double>(static_cast<int64_t>(x))) {
      v += static_cast<__int128>(static_cast<int64_t>(x)) * (static_cast<__int128>(1) << 64);
      return;
    }
    if (!(x < 0x1p62 && x > -0x1p62)) x = x > 0 ? 0x1p62 : (x < 0 ? -0x1p62 : 0.0);
    v += static_cast<__int128>(x * 0x1p64);
  }
  void add(const ExactSum& o) { v += o.v; }
  double value() const { return static_cast<double>(v) * 0x1p-64; }
};

// Counts of one item (category or leftover word). The hits themselves are in
// a posting list of the instance, created with the first hit written there.
struct ItemStats {
  ExactSum frequency;
  uint32_t hits = 0;
  uint32_t records = 0;
  uint32_t lastRecord = kNone;
  uint32_t postings = kNone;
};

struct Category {
  U16 name;
  bool concealed = false;
  ItemStats stats;
  U16 convertedWord;  // set when the category came from a leftover word
};

struct Token {
  uint32_t start, end;  // 0-based, end exclusive
  uint32_t para, sent;
  uint32_t raw;
};

struct TypeInfo {
  uint32_t count = 0;  // tokens of this surface form in the collection (kept across versions)
  uint32_t version = 0;
  uint32_t fold = 0, subst = 0, norm = 0;
  uint32_t dictMatch = 0;  // 1 + offset into the match store, 0: none
  uint32_t termMatch = 0;
  uint8_t flags = 0;
};

enum TypeFlag : uint8_t {
  tExcluded = 1,
  tDictPhrase = 2,
  tExclPhrase = 4,
  tTermPhrase = 8,
  tJoined = 16,  // a form made of words joined by "_": never stemmed
};

struct Occurrence {
  uint32_t item;  // category id, or term id
  uint8_t doc;
  uint32_t para, sent, tokFirst, tokLast, start, end;  // start/end 1-based inclusive
  uint32_t weight;
  bool fromRule;
};

struct RecordBuffer {
  bool active = false;
  uint32_t rec = 0;
  double weight = 1.0;
  std::vector<Occurrence> hits;
  std::vector<Occurrence> terms;
  void reset() {
    active = false;
    hits.clear();
    terms.clear();
  }
};

struct Counters {
  uint64_t tokens = 0, types = 0, sentences = 0, paragraphsNotEmpty = 0, documents = 0;
  uint64_t leftovers = 0, exclusionHits = 0, tokenHits = 0;
  uint64_t sentenceHits = 0, paragraphHits = 0, recordHits = 0, documentHits = 0;
  uint64_t tokensInDocument = 0;
};

// Record numbers seen: a bit set for the usual small numbers, a hash set beyond.
class RecordSet {
 public:
  bool insert(uint32_t rec);  // true when new
  bool contains(uint32_t rec) const;
  void clear() {
    bits_.clear();
    big_.clear();
  }
  template <class F>
  void forEach(F f) const {
    for (size_t w = 0; w < bits_.size(); ++w)
      for (uint64_t b = bits_[w]; b; b &= b - 1) f(uint32_t(w * 64 + __builtin_ctzll(b)));
    for (uint32_t r : big_) f(r);
  }

 private:
  std::vector<uint64_t> bits_;
  std::unordered_set<uint32_t> big_;
};

enum class LocationKind { Category, Leftover, LeftoverToCategory };

class Instance {
 public:
  explicit Instance(int32_t id);
  ~Instance();
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  int32_t id() const { return id_; }

  // Configuration: kept by Clear, compiled on next use.
  void setAcceptedCharacters(U16View s);
  void setEmbeddedCharacters(U16View s);
  void setAcceptNumerical(bool v);
  void setCaseSensitive(bool v);
  void setTextInBracketsOnly(bool v);
  void setTextNotInBracesOnly(bool v);
  void setTextNotInBracketsOnly(bool v);
  void setLemmatizerFileName(U16View s);
  void setLemmatizerActive(bool v);
  void setStemmerLanguage(U16View s);
  void setStemmerActive(bool v);
  void setWorkOnDisk(bool v);
  void setExclusionList(U16View s);
  void setExclusionActive(bool v);
  void setSubstitutionList(U16View s);
  void setSubstitutionActive(bool v);
  void setDictionary(U16View s);
  void setDictionaryActive(bool v);
  void setUseRecordWeight(bool v);
  void setRecordWeight(double w);
  void setDbFileName(U16View s);
  Config config();
  void setConfig(const Config& c);

  // Processing.
  void clear();
  void beginUpdate();
  void endUpdate();
  bool processText(U16View text, uint32_t rec, uint8_t doc);

  // Lists.
  std::vector<U16> categories();
  std::vector<U16> leftovers();
  U16 leftoversText();  // leftovers() as lines (CR LF between them)
  std::vector<U16> categoryExpressions(U16View category);
  std::vector<std::pair<U16, double>> categoriesFromText(U16View text);
  std::vector<U16> sentences(U16View text);
  std::vector<U16> tokens(bool distinctForms);
  U16 sparsedText(uint32_t rec, U16View unit);
  std::vector<U16> tokenTransformations();
  U16 lemmatize(U16View text, U16View listOrLanguage);
  bool isExcluded(U16View expression);
  // The folded and substituted form of a token as written, and whether the
  // exclusion list takes it: the phrase extractor's view of a word.
  U16 substitutedForm(U16View raw, bool& excluded);
  bool renameCategory(U16View oldName, U16View newName);

  // Counts of the batch; counters() first settles the record in progress (hit
  // counts), tokenCounters() does not (token counts are kept as texts arrive).
  Counters counters();
  Counters tokenCounters();
  uint64_t typeCount();  // distinct normalized forms of the collection

  // Arrays: one value per line of `items`.
  std::vector<double> frequencies(U16View items, uint32_t rec, uint8_t doc, bool leftover);
  std::vector<uint32_t> numberOfRecords(U16View items, bool leftover);
  std::vector<double> recordCategoryFrequencies(uint32_t rec);
  // items x columns counts in one pass over each item's records (see the C entry point).
  bool itemColumnCounts(U16View items, const int32_t* recordColumn, uint32_t records,
                        int32_t columns, bool countRecords, double* counts);
  std::vector<twExpressionLocation> locations(U16View items, U16View unit, uint32_t rec,
                                              uint8_t doc, LocationKind kind, bool sum);
  std::vector<twExpressionLocation> locationOfCategories(U16View unit, uint32_t rec, uint8_t doc);

  // Background jobs. Pollers never wait; every other call waits for a running job.
  void convertLeftoversToCategories(U16View words);
  bool leftoverConversionFinished() const { return finished_[kJobLeftover]; }
  int leftoverConversionProgress() const { return progress_[kJobLeftover]; }
  void createRecordCategoryTable(U16View items);
  bool recordCategoryTableExists();
  bool recordCategoryTableFinished() const { return finished_[kJobRecordTable]; }
  int recordCategoryTableProgress() const { return progress_[kJobRecordTable]; }
  void deleteRecordCategoryTable();
  void createOccurrenceMatrix(U16View items, uint32_t* const* matrix, U16View unit, int32_t window,
                              U16View recordList);
  bool occurrenceMatrixFinished() const { return finished_[kJobOccurrence]; }
  int occurrenceMatrixProgress() const { return progress_[kJobOccurrence]; }
  // Option 0: uint32 rows, [i][j] = frequency of item j summed over the units holding
  // item i (rounded, halves to even). Option 1: double rows, squared cosines. Any
  // other option is refused (false, with an error) and starts nothing.
  bool createFrequencyMatrix(U16View items, void* const* matrix, U16View unit, int32_t window,
                             int32_t option);
  bool frequencyMatrixFinished() const { return finished_[kJobFrequency]; }
  void waitForJobs();
  // Hit locations are indexed while documents are processed, or on all cores
  // as a batch is merged: nothing is left to do after a batch.
  bool indexingFinished() const { return true; }
  double indexingSecondsLeft() const { return 0.0; }

  // Worker threads for the documents of a batch (between BeginUpdate and
  // EndUpdate); 1 processes them on the calling thread. The default is the
  // number of cores up to 8, or $TWCOMMON_THREADS.
  void setWorkerThreads(int n);

  // Memory held by the collection (postings, forward index, pools), in bytes.
  size_t memoryBytes();
  // Bytes the hit lists and the forward log may hold in memory before they
  // move to the work file: 256 MiB, 16 MiB with SetWorkOnDisk, or
  // $TWCOMMON_MEMORY_MB; setMemoryBudget overrides all three.
  void setMemoryBudget(size_t bytes);
  // Bytes of the work file (0 while nothing was moved there).
  uint64_t workFileBytes();

 private:
  enum JobKind { kJobLeftover, kJobRecordTable, kJobOccurrence, kJobFrequency, kJobCount };

  // Compilation.
  void markDirty() { dirty_ = true; }
  void ensureModel();
  void compile();
  uint32_t weightIndex(double w);
  uint32_t categoryFor(U16View name, bool create);
  uint32_t formId(U16View s) { return forms_.intern(s); }
  U16 normalizeWord(U16View folded);
  bool parseExpression(U16View expr, Lexicon& lex, uint32_t target, uint32_t weight,
                       bool keyIsSubst, U16& error);
  void parseRule(U16View category, U16View expr, uint32_t weight);
  RuleTerm ruleTerm(U16View text);
  const TypeInfo& typeInfo(uint32_t raw) {
    if (raw < types_.size() && types_[raw].version == modelVersion_) return types_[raw];
    return typeInfoSlow(raw);
  }
  const TypeInfo& typeInfoSlow(uint32_t raw);
  void fetchFoldsAhead(uint32_t raw);
  uint32_t foldsAheadFrom_ = 0;  // surface forms before it had their folds fetched
  std::vector<uint64_t> foldHashes_;
  U16 foldAhead_;
  void computeType(uint32_t raw, TypeInfo& t);
  bool tokenMatches(const TokenMatcher& m, uint32_t raw, const TypeInfo& t, bool keyIsSubst);
  // Single-token pattern entries of `lex` matching the type, in dictionary order.
  void matchingPatterns(const Lexicon& lex, uint32_t raw, const TypeInfo& t, bool keyIsSubst,
                        std::vector<uint32_t>& out);
  uint32_t storeMatches(const std::vector<uint32_t>& list);
  // A type's token outcome unless a phrase takes it (low bits), and whether
  // its tokens need a second look (may begin a phrase, or hit a category):
  // one byte per surface form, so that a text's tokens find theirs in few
  // cache lines. Noted wherever a type is made current.
  static constexpr uint8_t kOwnOutcome = 3, kSecondLookShift = 2;
  std::vector<uint8_t> outcomeCodes_;
  void noteOutcome(uint32_t raw, const TypeInfo& t);

  // Analysis of one document into the record buffer.
  void scanText(U16View text, bool wantSpans, ScanStats& stats);
  void analyze(U16View text, uint8_t doc, RecordBuffer& buffer, bool withRules);
  // stopAtHits: a phrase does not run into a token a regular expression took.
  size_t longestPhrase(const Lexicon& lex, size_t i, bool keyIsSubst, std::vector<uint32_t>& out,
                       bool stopAtHits);
  void allPhrases(const Lexicon& lex, size_t i, std::vector<std::pair<uint32_t, size_t>>& out);
  void regexPass(U16View text, const Lexicon& lex, uint8_t doc, RecordBuffer& buffer, bool consume);
  void commitDocument(uint32_t rec, uint8_t doc, double recWeight);
  void startRecord(uint32_t rec, double weight);
  void processLocked(U16View text, uint32_t rec, uint8_t doc, double weight);

  // Parallel batches: the calling thread counts each document's tokens and
  // queues it; worker instances process whole records; their results are
  // merged into this instance, in document order where order matters, before
  // anything reads them.
  struct Batch;
  std::unique_ptr<Batch> batch_;
  int workerThreads_ = 0;
  U16 lastText_;
  bool lastTextPending_ = false;
  bool afterMerge_ = false;  // counts of the last record came from a merge
  void enqueue(U16View text, uint32_t rec, uint8_t doc);
  void drainBatch();
  void mergeWorker(Instance& w, std::vector<uint32_t>& formMap,
                   const std::vector<uint32_t>& rawMap);
  uint64_t nextSeq_ = 0;          // worker side: sequence number of the document
  std::vector<uint64_t> docSeq_;  // worker side: sequence number of each document
  void flushRecord();
  void evaluateRules(RecordBuffer& buffer);

  // Queries.
  uint64_t countTypes() const;
  void settle();  // flush the record in progress before reading results
  uint32_t findCategory(U16View name) const;
  uint32_t findLeftover(U16View word);
  const ItemStats* itemFor(U16View name, bool leftoverFirst);
  const std::vector<RecordFreq>& recordIndex(const ItemStats& s) const;
  uint32_t distinctRecords(const ItemStats& s) const;
  double recordWeight(uint32_t rec) const;

  // Matrix jobs: the highest record number seen, the threads whose partial
  // matrices of `partialBytes` fit in memory, and the hits one pass may hold.
  uint32_t highestRecord() const;
  uint32_t matrixThreads(uint64_t partialBytes) const;
  size_t matrixPassEntries() const;

  void startJob(JobKind kind, std::function<void()> work);
  void joinJob();

  const int32_t id_;
  std::mutex mutex_;
  Config config_;
  bool dirty_ = true;
  std::unique_ptr<Model> model_;
  uint32_t versionCounter_ = 0;
  bool inUpdate_ = false;

  // Pools: surface forms as they stand in the text, and folded/normalized forms.
  StringPool raws_, forms_;
  BigVector<TypeInfo> types_;
  std::vector<uint32_t> matchStore_;
  std::vector<uint32_t> singleMatchAt_;  // entry -> its one-entry list in the store, + 1
  std::vector<double> weights_;
  std::unordered_map<uint64_t, uint32_t> weightIndex_;

  std::vector<Category> categories_;
  std::unordered_map<U16, uint32_t> categoryByName_;
  std::unordered_map<U16, uint32_t> categoryByFolded_;
  std::vector<std::vector<std::pair<U16, uint32_t>>> categoryExpressions_;  // per category
  BigVector<ItemStats> leftovers_;                                          // by form id
  BlockCache blockCache_;  // the blocks this thread takes for the lists
  BigVector<PostingList> postingLists_;
  PostingList& postingsFor(ItemStats& s) {
    if (s.postings == kNone) {
      s.postings = uint32_t(postingLists_.size());
      postingLists_.emplace_back();
    }
    return postingLists_[s.postings];
  }
  const PostingList* postingsOf(const ItemStats& s) const {
    return s.postings == kNone ? nullptr : &postingLists_[s.postings];
  }
  template <class F>
  void forEachHit(const ItemStats& s, F f) const {
    if (const PostingList* p = postingsOf(s)) p->forEach(f);
  }

  Counters counters_;
  RecordBuffer buffer_;
  RecordSet recordsSeen_, recordsWithHits_;
  bool recordsReentered_ = false;
  std::unordered_map<uint32_t, double> recordWeights_;
  uint64_t generation_ = 1;

  // Forward log: every document's tokens in order (normalized form, outcome,
  // position). It serves SparsedText and is the source of the leftover words'
  // postings, which the indexer builds after a batch rather than per token.
  struct DocRef {
    uint32_t rec;
    uint8_t doc;
    uint64_t offset;  // in the work file when onDisk, else in the log's bytes
    uint32_t size;
    uint32_t segment : 31 = 0;  // 0: forward_; k: segments_[k - 1], a merged worker's log
    uint32_t onDisk : 1 = 0;
  };
  struct ForwardSegment {
    ByteBuffer bytes;             // the documents not moved to the work file
    std::vector<uint32_t> forms;  // the worker's form ids in this instance
  };
  ByteBuffer forward_;
  std::vector<ForwardSegment> segments_;
  std::vector<DocRef> docs_;
  // (record, document) in order, made from docs_ when a record's text is
  // asked for (rarely), rather than kept up for every document.
  std::vector<std::pair<uint32_t, uint32_t>> recordDocs_;
  size_t recordDocsMade_ = 0;  // documents recordDocs_ holds
  std::vector<uint32_t> lastDocRaws_;
  // Documents before it have their leftover words' hits in the posting lists.
  size_t indexedDocs_ = 0;
  void indexMergedDocuments();
  template <class F>
  void decodeDocument(const DocRef& ref, F f) const;

  // Work file and memory budget. Workers of a batch share the instance's
  // file and split its budget.
  static constexpr size_t kNoBudget = ~size_t(0);
  std::shared_ptr<SpillFile> spill_;
  size_t budgetOverride_ = kNoBudget;
  size_t postingBytes_ = 0;    // in-memory bytes of the posting lists
  size_t segmentBytes_ = 0;    // in-memory bytes of merged workers' logs
  size_t firstMemoryDoc_ = 0;  // documents before it are all in the work file
  size_t keptAfterSpill_ = 0;  // bytes the last spill left in memory
  size_t untrimmedBytes_ = 0;  // bytes spills freed on the heap since it was trimmed
  size_t budget() const;
  SpillFile& spillFile();
  void shareWorkFile(Instance& worker);
  size_t heldBytes() const { return forward_.capacity() + segmentBytes_ + postingBytes_; }
  void recountHeldBytes();
  void maybeSpill();
  void returnFreedMemory();
  void spillTo(size_t target);
  void spillForward(SpillFile& file);
  void spillBeforeMerge(const std::vector<std::unique_ptr<Instance>>& workers);
  void dropWorkFile();

  // Record-by-category table.
  bool recordTableExists_ = false;
  uint32_t recordTableItems_ = 0;
  std::unordered_map<uint32_t, std::vector<std::pair<uint32_t, double>>> recordTable_;

  // Scratch of the document being analysed (reused, so no allocation per token).
  std::vector<Token> tokens_;
  struct PendingForm {
    uint64_t hash;
    uint64_t head0, head1;  // code units 0-3 and 4-7, zero beyond the length
    uint32_t at, length;    // at: in filteredForms_, kNone: the token's slice of the text
  };
  std::vector<PendingForm> pendingForms_;
  std::vector<uint32_t> cacheMisses_;         // tokens the token cache did not hold
  TokenCache tokenCache_;                     // in front of raws_
  static constexpr size_t kTokenGroup = 256;  // tokens whose lookups overlap
  uint32_t groupScratch_[kTokenGroup];        // leftover forms of a group of tokens
  // (token, pool text) of the cache's hits on words longer than it keeps
  std::vector<std::pair<uint32_t, uint32_t>> cacheTails_;
  U16 filteredForms_;
  std::vector<uint8_t> outcome_;
  std::vector<uint32_t> attention_;  // tokens that may begin a phrase or hit a category
  std::vector<uint32_t> scratchList_;
  std::vector<uint32_t> phraseScratch_;
  std::vector<uint32_t> flushOrder_;
  uint32_t lastScanSentences_ = 0, lastScanParagraphs_ = 0;
  uint32_t lastRecordSeen_ = kNone;
  std::vector<std::pair<uint32_t, size_t>> scratchPairs_;
  U16 scratchText_, scratchSubst_;
  uint32_t modelVersion_ = 0;
  Utf8Text utf8_;
  std::unique_ptr<Scanner> scanner_;

  std::thread job_;
  std::atomic<bool> finished_[kJobCount];
  std::atomic<int> progress_[kJobCount];
};

// Forward log layout per document: tokens in order; before a token, 0 marks
// the next sentence and 1 followed by the line count marks the next
// paragraph (and sentence). A token is ((form << 2 | kind) + 2) and its
// placement (putPlacement), all variable-length integers.
enum ForwardKind : uint8_t { kLeftoverToken = 0, kExcludedToken = 1, kOtherToken = 2 };

// Gap from the previous token and length in one number: (length << 2 | gap)
// for gaps 0 to 2 (one byte for most words), (length << 2 | 3) then the gap.
template <class Put>
inline void putPlacement(Put& put, uint32_t gap, uint32_t length) {
  if (gap < 3) {
    put((uint64_t(length) << 2) | gap);
  } else {
    put((uint64_t(length) << 2) | 3);
    put(gap);
  }
}

struct ForwardToken {
  uint32_t form, para, sent, tok, start, end;  // start 0-based, end exclusive
  uint8_t kind;
};

inline uint64_t readVar(const uint8_t* data, size_t& p) {
  uint64_t v = 0;
  int shift = 0;
  while (true) {
    uint8_t b = data[p++];
    v |= uint64_t(b & 0x7F) << shift;
    if (!(b & 0x80)) return v;
    shift += 7;
  }
}

template <class F>
void Instance::decodeDocument(const DocRef& ref, F f) const {
  const ForwardSegment* seg = ref.segment ? &segments_[ref.segment - 1] : nullptr;
  const uint8_t* data = seg ? seg->bytes.data() : forward_.data();
  const uint32_t* forms = seg ? seg->forms.data() : nullptr;
  size_t p = ref.offset, end = ref.offset + ref.size;
  if (ref.onDisk) {
    uint8_t* scratch = threadScratch(ref.size);
    spill_->read(ref.offset, ref.size, scratch);
    data = scratch;
    p = 0;
    end = ref.size;
  }
  ForwardToken t{0, 1, 1, 0, 0, 0, 0};
  uint32_t prevEnd = 0;
  while (p < end) {
    uint64_t v = readVar(data, p);
    if (v == 0) {
      ++t.sent;
      continue;
    }
    if (v == 1) {
      t.para += uint32_t(readVar(data, p));
      ++t.sent;
      continue;
    }
    v -= 2;
    t.kind = uint8_t(v & 3);
    t.form = forms ? forms[v >> 2] : uint32_t(v >> 2);
    const uint64_t placement = readVar(data, p);
    const uint32_t gap =
        (placement & 3) == 3 ? uint32_t(readVar(data, p)) : uint32_t(placement & 3);
    t.start = prevEnd + gap;
    t.end = t.start + uint32_t(placement >> 2);
    prevEnd = t.end;
    ++t.tok;
    f(t);
  }
}

}  // namespace vx::twc
