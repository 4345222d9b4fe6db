// The exported C entry points: instance registry, result ownership and the
// guard that keeps every exception inside the library.
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Engine.h"
#include "LanguageDetector.h"
#include "Nmf.h"
#include "Phrases.h"

using namespace vx::twc;

namespace {

// Results handed out, kept until the family's release entry point is called.
class ResultStore {
 public:
  // Runs at static destruction and frees whatever no release entry point has claimed. Every key is
  // covered, including both family keys.
  ~ResultStore() {
    for (auto& [id, list] : byId_)
      for (void* p : list) std::free(p);
  }
  // Copies the text with a terminating zero into a malloc block filed under the key, so 5 code
  // units take 12 bytes. An empty text still yields a pointer to a lone terminator, never null.
  // The allocation runs outside the lock; only the filing in add() is locked. A failed malloc
  // throws std::bad_alloc, which the entry guards report as "Out of memory".
  const char16_t* keepText(int32_t id, const U16& text) {
    size_t bytes = (text.size() + 1) * sizeof(char16_t);
    auto* p = static_cast<char16_t*>(std::malloc(bytes));
    if (!p) throw std::bad_alloc();
    std::memcpy(p, text.data(), text.size() * sizeof(char16_t));
    p[text.size()] = 0;
    add(id, p);
    return p;
  }
  // Lays out one block as an 8-byte twArrayHeader followed by the elements, and returns a pointer
  // to the first element, so the header sits directly before what the caller receives. For 3
  // doubles the block is 8 + 24 = 32 bytes, with Length 3 and RefCount 1. The fixed 8-byte offset
  // keeps the malloc alignment good enough for double and uint32_t elements.
  template <class T>
  const T* keepArray(int32_t id, const std::vector<T>& v) {
    // An empty vector returns null and files nothing, unlike keepText, which always returns a
    // terminated string.
    if (v.empty()) return nullptr;
    static_assert(sizeof(twArrayHeader) == 8, "array header layout");
    char* block = static_cast<char*>(std::malloc(sizeof(twArrayHeader) + v.size() * sizeof(T)));
    if (!block) throw std::bad_alloc();
    auto* h = reinterpret_cast<twArrayHeader*>(block);
    h->RefCount = 1;
    h->Length = uint32_t(v.size());
    std::memcpy(block + sizeof(twArrayHeader), v.data(), v.size() * sizeof(T));
    add(id, block);
    return reinterpret_cast<const T*>(block + sizeof(twArrayHeader));
  }
  // Frees every block filed under the key in one step. An unknown key, or a key released twice,
  // does nothing.
  void release(int32_t id) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = byId_.find(id);
    if (it == byId_.end()) return;
    for (void* p : it->second) std::free(p);
    byId_.erase(it);
  }

 private:
  // Only the map is locked. Blocks are allocated and filled before this call, so concurrent
  // callers serialize only the push_back.
  void add(int32_t id, void* p) {
    std::lock_guard<std::mutex> lock(mutex_);
    byId_[id].push_back(p);
  }
  std::mutex mutex_;
  // Keys are whatever id the caller passed, not the resolved instance. Results fetched with id 0
  // are released with id 0, not with the default instance's number. Destroying an instance leaves
  // its results here until they are released under the same key.
  std::unordered_map<int32_t, std::vector<void*>> byId_;
};

// Results of the general family (Sentences, Lemmatizer, RegEx) use this key.
constexpr int32_t kGeneralResults = INT32_MIN;
// Results of the language detector.
constexpr int32_t kLanguageResults = INT32_MIN + 1;

// Guards every read and replacement of the detector, including the whole of a guess.
std::mutex detectorMutex;
std::unique_ptr<LanguageDetector> detector;

// Maps instance ids to shared engine instances and tracks which id stands for 0. Callers get their
// own shared_ptr, so an instance outlives its registry entry while a call still uses it.
class Registry {
 public:
  // A function-local static, built on first use under the language's thread-safe initialisation;
  // its constructor puts the main instance in place.
  static Registry& get() {
    static Registry r;
    return r;
  }

  std::shared_ptr<Instance> find(int32_t id) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Id 0 means "the current default", which is the main instance unless setDefault chose
    // another.
    if (id == 0) id = defaultId_;
    auto it = instances_.find(id);
    if (it == instances_.end()) return nullptr;
    return it->second;
  }
  // Same lookup as find, but an unknown id becomes an exception whose message guarded() stores as
  // the last error.
  std::shared_ptr<Instance> require(int32_t id) {
    auto p = find(id);
    if (!p) throw std::runtime_error("Unknown engine instance " + std::to_string(id));
    return p;
  }
  int32_t create() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Ids count up from 2 and are never reused within a run, so they stay clear of the main id 1
    // and of the negative result keys.
    int32_t id = nextId_++;
    instances_[id] = std::make_shared<Instance>(id);
    return id;
  }
  void destroy(int32_t id) {
    std::shared_ptr<Instance> doomed;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // The instance is moved out under the lock but released after it. Calls already holding a
      // reference keep it alive, and the final release does not block other registry users.
      if (id == 0) id = defaultId_;
      auto it = instances_.find(id);
      if (it == instances_.end()) return;
      doomed = std::move(it->second);
      if (id == kMainId) {
        // The main instance always exists: destroying it leaves a fresh one.
        it->second = std::make_shared<Instance>(kMainId);
      } else {
        instances_.erase(it);
      }
      // A destroyed default falls back to the main instance, so id 0 always resolves.
      if (defaultId_ == id) defaultId_ = kMainId;
    }
    doomed.reset();  // joins a running job outside the registry lock
  }
  bool setDefault(int32_t id) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Unlike find, 0 here resets the default to the main instance instead of meaning "the current
    // default".
    if (id == 0) id = kMainId;
    if (!instances_.count(id)) return false;
    defaultId_ = id;
    return true;
  }
  ResultStore& results() { return results_; }

  static constexpr int32_t kMainId = 1;

 private:
  // The main instance exists from the start, so id 0 and id 1 resolve before any Create call.
  Registry() { instances_[kMainId] = std::make_shared<Instance>(kMainId); }
  std::mutex mutex_;
  std::unordered_map<int32_t, std::shared_ptr<Instance>> instances_;
  int32_t defaultId_ = kMainId;
  int32_t nextId_ = 2;
  ResultStore results_;
};

// Per thread, so the pointer from twCommon_ErrorMessage stays valid until the same thread asks
// again.
thread_local U16 errorCopy;
bool debugMode = false;

// Wraps an entry point so no exception leaves the library. It clears the last error, runs f, and
// on any exception records a message and returns neutral. A call that returns normally can still
// have set an error itself.
template <class R, class F>
R guarded(R neutral, F f) {
  try {
    clearLastError();
    return f();
  } catch (const std::bad_alloc&) {
    setLastError(u"Out of memory");
  } catch (const std::exception& e) {
    setLastError(fromUtf8(e.what()));
  } catch (...) {
    setLastError(u"Unexpected failure");
  }
  return neutral;
}

// Void variant of guarded; the int result is thrown away.
template <class F>
void guardedVoid(F f) {
  guarded(0, [&] {
    f();
    return 0;
  });
}

// Pollers leave the last error alone: they run while a job may report one.
template <class R, class F>
R polled(R neutral, F f) {
  try {
    return f();
  } catch (...) {
    return neutral;
  }
}

// The caller's zero-terminated text, its length found eight code units at a
// time (a document's text is long). The loads are aligned, so none crosses
// into a page the text does not reach; the bytes they read around the text
// are ignored.
__attribute__((no_sanitize_address)) U16View longTextOf(const char16_t* s) {
#if !defined(__SSE2__)
  return viewOf(s);
#else
  const auto at = reinterpret_cast<uintptr_t>(s);
  // Null and odd addresses use the plain scan; an odd start would not line up the 16-bit compare
  // lanes with the code units.
  if (!s || (at & 1)) return viewOf(s);
  const char* block = reinterpret_cast<const char*>(at & ~uintptr_t(15));
  // Each 16-bit lane equal to zero sets two mask bits, one per byte. The shift clears bits for
  // bytes before s inside the first aligned block. For s at offset 6, bits 0 to 5 are dropped.
  const __m128i zero = _mm_setzero_si128();
  // No lambda for the load: the sanitizer exemption covers this function only.
  unsigned mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(
                      _mm_load_si128(reinterpret_cast<const __m128i*>(block)), zero))) &
                  (~0u << (at & 15));
  // Moves one aligned 16-byte block (8 code units) at a time until some lane holds zero.
  while (!mask) {
    block += 16;
    mask = unsigned(_mm_movemask_epi8(
        _mm_cmpeq_epi16(_mm_load_si128(reinterpret_cast<const __m128i*>(block)), zero)));
  }
  // The lowest set bit is the byte offset of the first zero unit in the block. For s at offset 6
  // with the terminator at offset 10, ctz is 10 and the length is (10 - 6) / 2 = 2.
  const char* end = block + __builtin_ctz(mask);
  return U16View(s, size_t(end - reinterpret_cast<const char*>(s)) / 2);
#endif
}

Registry& reg() { return Registry::get(); }
// Resolves the id (0 included) or throws, which the guards turn into the "Unknown engine instance"
// error.
std::shared_ptr<Instance> inst(int32_t id) { return reg().require(id); }

// Files the result under the id as given, without checking that such an instance exists.
const char16_t* text(int32_t id, const U16& s) { return reg().results().keepText(id, s); }
// Joins the list with join() and hands the result out as a single string.
const char16_t* lines(int32_t id, const std::vector<U16>& v) { return text(id, join(v)); }

// The engine's single phrase extractor. Pollers and queries take their own
// reference, so Destroy never frees it under a running call.
struct PhraseSlot {
  std::mutex mutex;
  std::shared_ptr<PhraseExtractor> extractor;
  // Returns a copy of the reference under the lock, so the caller keeps the extractor alive even
  // if another thread swaps it out meanwhile.
  std::shared_ptr<PhraseExtractor> get() {
    std::lock_guard<std::mutex> lock(mutex);
    return extractor;
  }
  // Installs next and returns the previous extractor, so the caller drops it after the lock is
  // released.
  std::shared_ptr<PhraseExtractor> swap(std::shared_ptr<PhraseExtractor> next) {
    std::lock_guard<std::mutex> lock(mutex);
    extractor.swap(next);
    return next;
  }
};
PhraseSlot& phrases() {
  static PhraseSlot slot;
  return slot;
}

// File paths reach the phrase extractor as UTF-8.
std::string pathOf(const char16_t* s) { return toUtf8(viewOf(s)); }

double nowAsDateTime() {
  using namespace std::chrono;
  double seconds = duration<double>(system_clock::now().time_since_epoch()).count();
  // 25569 days separate this day count's zero from the Unix epoch. Adding exactly one day of
  // seconds gives 25570.0.
  return 25569.0 + seconds / 86400.0;  // days since 30 December 1899
}

}  // namespace

extern "C" {

// ---- General ------------------------------------------------------------------

TW_API const char16_t* twCommon_ErrorMessage(void) {
  try {
    // Copying into the thread-local buffer keeps the returned pointer valid after the entry call
    // ends. If the copy itself fails, a static empty string is returned instead.
    errorCopy = lastError();
    return errorCopy.c_str();
  } catch (...) {
    return u"";
  }
}

TW_API void twCommon_SetDebugModeIsActive(twBool active) { debugMode = active != 0; }

// Frees what the general family handed out: Sentences, Lemmatizer, RegEx and the phrase list.
// Being a poller, it leaves the last error as it is.
TW_API void twCommon_ClearDLLReturnObject(void) {
  polled(0, [] {
    reg().results().release(kGeneralResults);
    return 0;
  });
}

// ---- Instances -------------------------------------------------------------------

TW_API twInstanceId twCommon_ContentAnalysis_Create(void) {
  // Returns 0 on failure; 0 is never a created id, since ids start at 2.
  return guarded(0, [] { return reg().create(); });
}

// The source is resolved first, so an unknown id fails before any new instance is registered. Only
// the configuration is copied into the clone.
TW_API twInstanceId twCommon_ContentAnalysis_CreateClone(twInstanceId id) {
  return guarded(0, [&] {
    Config c = inst(id)->config();
    int32_t clone = reg().create();
    reg().require(clone)->setConfig(c);
    return clone;
  });
}

// Only checks that the id resolves. The flag is ignored, and an unknown id sets the last error.
TW_API void twCommon_ContentAnalysis_SetDLLCall(twBool, twInstanceId id) {
  guardedVoid([&] { inst(id); });
}

TW_API void twCommon_ContentAnalysis_SetDefaultInstanceId(twInstanceId id) {
  guardedVoid([&] {
    // Id 0 resets the default to the main instance; an unknown id leaves the default unchanged and
    // reports an error.
    if (!reg().setDefault(id))
      throw std::runtime_error("Unknown engine instance " + std::to_string(id));
  });
}

// Destroying the main instance, or id 0 while the default is main, replaces it with a fresh one
// rather than removing it. An unknown id is ignored without an error.
TW_API void twCommon_ContentAnalysis_Destroy(twInstanceId id) {
  guardedVoid([&] { reg().destroy(id); });
}

TW_API void twCommon_ContentAnalysis_Clear(twInstanceId id) {
  guardedVoid([&] { inst(id)->clear(); });
}

// Releases results filed under this exact id. This is the counterpart of every per-instance list,
// text and array entry point.
TW_API void twCommon_ContentAnalysis_ClearDLLReturnObject(twInstanceId id) {
  polled(0, [&] {
    reg().results().release(id);
    return 0;
  });
}

// ---- Configuration ------------------------------------------------------------------

#define VX_TEXT_ENTRY(entry, method)                          \
  TW_API void entry(const char16_t* value, twInstanceId id) { \
    guardedVoid([&] { inst(id)->method(viewOf(value)); });    \
  }
#define VX_BOOL_ENTRY(entry, method)                    \
  TW_API void entry(twBool value, twInstanceId id) {    \
    guardedVoid([&] { inst(id)->method(value != 0); }); \
  }

// Each generated setter resolves the instance, passes the caller's text as a view or the flag as
// value != 0, and reports an unknown id through the last error.
VX_TEXT_ENTRY(twCommon_ContentAnalysis_SetAcceptedCharacters, setAcceptedCharacters)
VX_TEXT_ENTRY(twCommon_ContentAnalysis_SetEmbeddedCharacters, setEmbeddedCharacters)
VX_BOOL_ENTRY(twCommon_ContentAnalysis_SetAcceptNumericalCharacters, setAcceptNumerical)
VX_BOOL_ENTRY(twCommon_ContentAnalysis_SetCaseSensitive, setCaseSensitive)
VX_BOOL_ENTRY(twCommon_ContentAnalysis_SetTextInBracketsOnly, setTextInBracketsOnly)
VX_BOOL_ENTRY(twCommon_ContentAnalysis_SetTextNotInBracesOnly, setTextNotInBracesOnly)
VX_BOOL_ENTRY(twCommon_ContentAnalysis_SetTextNotInBracketsOnly, setTextNotInBracketsOnly)
VX_TEXT_ENTRY(twCommon_ContentAnalysis_SetLemmatizerFileName, setLemmatizerFileName)
VX_BOOL_ENTRY(twCommon_ContentAnalysis_SetLemmatizerIsActive, setLemmatizerActive)
VX_TEXT_ENTRY(twCommon_ContentAnalysis_SetStemmerLanguage, setStemmerLanguage)
VX_BOOL_ENTRY(twCommon_ContentAnalysis_SetStemmerIsActive, setStemmerActive)
VX_BOOL_ENTRY(twCommon_ContentAnalysis_SetWorkOnDisk, setWorkOnDisk)
VX_TEXT_ENTRY(twCommon_ContentAnalysis_SetExclusionList, setExclusionList)
VX_BOOL_ENTRY(twCommon_ContentAnalysis_SetExclusionIsActive, setExclusionActive)
VX_TEXT_ENTRY(twCommon_ContentAnalysis_SetSubstitutionList, setSubstitutionList)
VX_BOOL_ENTRY(twCommon_ContentAnalysis_SetSubstitutionIsActive, setSubstitutionActive)
VX_TEXT_ENTRY(twCommon_ContentAnalysis_DictionaryCustom, setDictionary)
VX_BOOL_ENTRY(twCommon_ContentAnalysis_SetDictionaryIsActive, setDictionaryActive)
VX_BOOL_ENTRY(twCommon_ContentAnalysis_SetUseRecordWeight, setUseRecordWeight)
VX_TEXT_ENTRY(twCommon_ContentAnalysis_DbFileName, setDbFileName)

#undef VX_TEXT_ENTRY
#undef VX_BOOL_ENTRY

TW_API void twCommon_ContentAnalysis_SetRecordWeight(double weight, twInstanceId id) {
  guardedVoid([&] { inst(id)->setRecordWeight(weight); });
}

// ---- Processing -------------------------------------------------------------------------

TW_API void twCommon_ContentAnalysis_DbOpen(twInstanceId id) {
  // Only checks that the id resolves; no other work is done here.
  guardedVoid([&] { inst(id); });
}
TW_API void twCommon_ContentAnalysis_DbClose(twInstanceId id) {
  // Blocks until the instance's jobs are done. This is the same wait as DbWaitForIndexingToFinish
  // and WaitForLeftoverToCategoryToFinish.
  guardedVoid([&] { inst(id)->waitForJobs(); });
}
TW_API void twCommon_ContentAnalysis_BeginUpdate(twInstanceId id) {
  guardedVoid([&] { inst(id)->beginUpdate(); });
}
TW_API void twCommon_ContentAnalysis_EndUpdate(twInstanceId id) {
  guardedVoid([&] { inst(id)->endUpdate(); });
}

// The fourth byte argument is ignored. The text's length comes from longTextOf, the only entry
// point here that measures its input that way.
TW_API twBool twCommon_ContentAnalysis_ProcessTextString(const char16_t* value, uint32_t recordNo,
                                                         uint8_t documentNo, uint8_t,
                                                         twInstanceId id) {
  return guarded(twBool(0), [&] {
    return twBool(inst(id)->processText(longTextOf(value), recordNo, documentNo) ? 1 : 0);
  });
}

// An unknown id reads as finished, so a polling loop ends instead of spinning.
TW_API twBool twCommon_ContentAnalysis_DbIndexingIsFinished(twInstanceId id) {
  return polled(twBool(1), [&] {
    auto p = reg().find(id);
    return twBool(!p || p->indexingFinished() ? 1 : 0);
  });
}
// Returns a day-count timestamp: now plus the remaining seconds converted to days. 3600 seconds
// left adds about 0.0417. An unknown id gives just the current time.
TW_API double twCommon_ContentAnalysis_DbIndexingETC(twInstanceId id) {
  return polled(0.0, [&] {
    auto p = reg().find(id);
    double seconds = p ? p->indexingSecondsLeft() : 0.0;
    return nowAsDateTime() + seconds / 86400.0;
  });
}
TW_API void twCommon_ContentAnalysis_DbWaitForIndexingToFinish(twInstanceId id) {
  guardedVoid([&] { inst(id)->waitForJobs(); });
}

// ---- Lists ------------------------------------------------------------------------------------

TW_API const char16_t* twCommon_ContentAnalysis_Categories(twInstanceId id) {
  // Every list below is one joined string owned by the result store until ClearDLLReturnObject is
  // called with the same id.
  return guarded<const char16_t*>(nullptr, [&] { return lines(id, inst(id)->categories()); });
}

// Both flags are ignored.
TW_API const char16_t* twCommon_ContentAnalysis_Leftovers(twBool, twBool, twInstanceId id) {
  return guarded<const char16_t*>(nullptr, [&] { return text(id, inst(id)->leftoversText()); });
}

TW_API const char16_t* twCommon_ContentAnalysis_CategoryListOfExpressions(const char16_t* category,
                                                                          twInstanceId id) {
  return guarded<const char16_t*>(
      nullptr, [&] { return lines(id, inst(id)->categoryExpressions(viewOf(category))); });
}

// Each category becomes one "name=frequency" line, with the number written by formatNumber.
TW_API const char16_t* twCommon_ContentAnalysis_CategoriesAndFrequenciesFromText(
    const char16_t* value, twInstanceId id) {
  return guarded<const char16_t*>(nullptr, [&] {
    std::vector<U16> out;
    for (const auto& [name, freq] : inst(id)->categoriesFromText(viewOf(value)))
      out.push_back(name + u"=" + formatNumber(freq));
    return lines(id, out);
  });
}

// The integer argument is ignored. The default instance does the splitting, and the result is
// filed under the general key, so twCommon_ClearDLLReturnObject releases it.
TW_API const char16_t* twCommon_ContentAnalysis_Sentences(const char16_t* value, int32_t) {
  return guarded<const char16_t*>(
      nullptr, [&] { return lines(kGeneralResults, inst(0)->sentences(viewOf(value))); });
}

TW_API const char16_t* twCommon_ContentAnalysis_Tokens(twBool option, twInstanceId id) {
  return guarded<const char16_t*>(nullptr,
                                  [&] { return lines(id, inst(id)->tokens(option != 0)); });
}

TW_API const char16_t* twCommon_ContentAnalysis_SparsedText(uint32_t recordNo, const char16_t* unit,
                                                            twInstanceId id) {
  return guarded<const char16_t*>(
      nullptr, [&] { return text(id, inst(id)->sparsedText(recordNo, viewOf(unit))); });
}

TW_API const char16_t* twCommon_ContentAnalysis_TokenTransformations(twInstanceId id) {
  return guarded<const char16_t*>(nullptr,
                                  [&] { return lines(id, inst(id)->tokenTransformations()); });
}

// The id only keys the result: no instance is looked up, so even an unknown id returns the
// language names.
TW_API const char16_t* twCommon_ContentAnalysis_StemmerLanguages(twInstanceId id) {
  return guarded<const char16_t*>(nullptr, [&] {
    std::vector<U16> names;
    for (const auto& l : Stemmer::languages()) names.push_back(l.first);
    return lines(id, names);
  });
}

TW_API const char16_t* twCommon_ContentAnalysis_Lemmatize(const char16_t* value,
                                                          const char16_t* listOrLanguage,
                                                          twInstanceId id) {
  return guarded<const char16_t*>(nullptr, [&] {
    return text(id, inst(id)->lemmatize(viewOf(value), viewOf(listOrLanguage)));
  });
}

TW_API twBool twCommon_ContentAnalysis_IsExpressionExcluded(const char16_t* expression,
                                                            twInstanceId id) {
  return guarded(twBool(0),
                 [&] { return twBool(inst(id)->isExcluded(viewOf(expression)) ? 1 : 0); });
}

TW_API void twCommon_ContentAnalysis_RenameCategory(const char16_t* oldName,
                                                    const char16_t* newName, twInstanceId id) {
  guardedVoid([&] { inst(id)->renameCategory(viewOf(oldName), viewOf(newName)); });
}

// ---- Counts -------------------------------------------------------------------------------------

#define VX_COUNT_ENTRY(entry, field, settle)                                  \
  TW_API uint32_t entry(twInstanceId id) {                                    \
    return guarded(uint32_t(0), [&] {                                         \
      Counters c = settle ? inst(id)->counters() : inst(id)->tokenCounters(); \
      return uint32_t(std::min<uint64_t>(c.field, 0xFFFFFFFFu));              \
    });                                                                       \
  }

// Each generated getter picks counters() when the flag is true and tokenCounters() otherwise, then
// caps the 64-bit field at the 32-bit maximum, so 5,000,000,000 reads as 4294967295.
VX_COUNT_ENTRY(twCommon_ContentAnalysis_NumberOfTokens, tokens, false)
VX_COUNT_ENTRY(twCommon_ContentAnalysis_NumberOfSentences, sentences, false)
VX_COUNT_ENTRY(twCommon_ContentAnalysis_NumberOfParagraphsNotEmpty, paragraphsNotEmpty, false)
VX_COUNT_ENTRY(twCommon_ContentAnalysis_NumberOfDocuments, documents, false)
VX_COUNT_ENTRY(twCommon_ContentAnalysis_NumberOfLeftovers, leftovers, false)
VX_COUNT_ENTRY(twCommon_ContentAnalysis_NumberOfExclusionHits, exclusionHits, false)
VX_COUNT_ENTRY(twCommon_ContentAnalysis_NumberOfTokenHits, tokenHits, true)
VX_COUNT_ENTRY(twCommon_ContentAnalysis_NumberOfSentenceHits, sentenceHits, true)
VX_COUNT_ENTRY(twCommon_ContentAnalysis_NumberOfParagraphHits, paragraphHits, true)
VX_COUNT_ENTRY(twCommon_ContentAnalysis_NumberOfRecordHits, recordHits, true)
VX_COUNT_ENTRY(twCommon_ContentAnalysis_NumberOfDocumentHits, documentHits, true)
VX_COUNT_ENTRY(twCommon_ContentAnalysis_NumberOfTokensInDocument, tokensInDocument, false)

#undef VX_COUNT_ENTRY

TW_API uint32_t twCommon_ContentAnalysis_NumberOfTypes(twInstanceId id) {
  // Same cap as the count getters.
  return guarded(uint32_t(0),
                 [&] { return uint32_t(std::min<uint64_t>(inst(id)->typeCount(), 0xFFFFFFFFu)); });
}

// ---- Arrays ------------------------------------------------------------------------------------

TW_API const double* twCommon_ContentAnalysis_CategoryFrequency(const char16_t* items,
                                                                uint32_t recordNo,
                                                                uint8_t documentNo, int32_t,
                                                                int32_t, twInstanceId id) {
  // Both trailing integers are ignored. The final flag selects leftovers over categories. An empty
  // result returns null without setting an error.
  return guarded<const double*>(nullptr, [&] {
    return reg().results().keepArray(
        id, inst(id)->frequencies(viewOf(items), recordNo, documentNo, false));
  });
}

TW_API const double* twCommon_ContentAnalysis_LeftoverFrequency(const char16_t* items,
                                                                uint32_t recordNo,
                                                                uint8_t documentNo, int32_t,
                                                                int32_t, twInstanceId id) {
  return guarded<const double*>(nullptr, [&] {
    return reg().results().keepArray(
        id, inst(id)->frequencies(viewOf(items), recordNo, documentNo, true));
  });
}

// Same flag as the frequency arrays: false asks about categories, true about leftovers.
TW_API const uint32_t* twCommon_ContentAnalysis_CategoryNumberOfRecords(const char16_t* items,
                                                                        twInstanceId id) {
  return guarded<const uint32_t*>(nullptr, [&] {
    return reg().results().keepArray(id, inst(id)->numberOfRecords(viewOf(items), false));
  });
}

TW_API const uint32_t* twCommon_ContentAnalysis_LeftoverNumberOfRecords(const char16_t* items,
                                                                        twInstanceId id) {
  return guarded<const uint32_t*>(nullptr, [&] {
    return reg().results().keepArray(id, inst(id)->numberOfRecords(viewOf(items), true));
  });
}

TW_API const double* twCommon_ContentAnalysis_RecordCategoryFrequencies(uint32_t recordNo,
                                                                        twInstanceId id) {
  return guarded<const double*>(nullptr, [&] {
    return reg().results().keepArray(id, inst(id)->recordCategoryFrequencies(recordNo));
  });
}

// Shared by the five location entry points below, which differ only in kind and in whether the
// listed expressions are summed.
static const twExpressionLocation* locationEntry(const char16_t* items, const char16_t* unit,
                                                 int32_t recordNo, uint8_t documentNo,
                                                 LocationKind kind, bool sum, twInstanceId id) {
  return guarded<const twExpressionLocation*>(nullptr, [&] {
    // Zero and negative record numbers both map to record 0.
    uint32_t rec = recordNo > 0 ? uint32_t(recordNo) : 0;
    return reg().results().keepArray(
        id, inst(id)->locations(viewOf(items), viewOf(unit), rec, documentNo, kind, sum));
  });
}

TW_API const twExpressionLocation* twCommon_ContentAnalysis_CategoryLocation(
    const char16_t* expression, const char16_t* unit, int32_t recordNo, uint8_t documentNo, int32_t,
    int32_t, twInstanceId id) {
  return locationEntry(expression, unit, recordNo, documentNo, LocationKind::Category, false, id);
}

TW_API const twExpressionLocation* twCommon_ContentAnalysis_CategoryLocationSum(
    const char16_t* expressions, const char16_t* unit, int32_t recordNo, uint8_t documentNo,
    int32_t, int32_t, twInstanceId id) {
  return locationEntry(expressions, unit, recordNo, documentNo, LocationKind::Category, true, id);
}

TW_API const twExpressionLocation* twCommon_ContentAnalysis_LeftoverLocation(
    const char16_t* expression, const char16_t* unit, int32_t recordNo, uint8_t documentNo, int32_t,
    int32_t, twInstanceId id) {
  return locationEntry(expression, unit, recordNo, documentNo, LocationKind::Leftover, false, id);
}

TW_API const twExpressionLocation* twCommon_ContentAnalysis_LeftoverLocationSum(
    const char16_t* expressions, const char16_t* unit, int32_t recordNo, uint8_t documentNo,
    int32_t, int32_t, twInstanceId id) {
  return locationEntry(expressions, unit, recordNo, documentNo, LocationKind::Leftover, true, id);
}

TW_API const twExpressionLocation* twCommon_ContentAnalysis_LeftoverToCategoryLocation(
    const char16_t* expression, const char16_t* unit, int32_t recordNo, uint8_t documentNo, int32_t,
    int32_t, twInstanceId id) {
  return locationEntry(expression, unit, recordNo, documentNo, LocationKind::LeftoverToCategory,
                       false, id);
}

TW_API const twExpressionLocation* twCommon_ContentAnalysis_LocationOfCategories(
    const char16_t* unit, int32_t recordNo, uint8_t documentNo, int32_t, int32_t, twInstanceId id) {
  // Same record mapping as locationEntry, but the locations of all categories are asked for at
  // once.
  return guarded<const twExpressionLocation*>(nullptr, [&] {
    uint32_t rec = recordNo > 0 ? uint32_t(recordNo) : 0;
    return reg().results().keepArray(id,
                                     inst(id)->locationOfCategories(viewOf(unit), rec, documentNo));
  });
}

// ---- Background jobs ---------------------------------------------------------------------------

TW_API void twCommon_ContentAnalysis_ConvertLeftoverToCategory(const char16_t* words, twBool,
                                                               twInstanceId id) {
  // The flag is ignored. The conversion's state is read through the pollers below, and its wait is
  // the instance's shared waitForJobs.
  guardedVoid([&] { inst(id)->convertLeftoversToCategories(viewOf(words)); });
}
// Pollers report finished, or progress 100, for unknown ids, and never touch the last error.
TW_API twBool twCommon_ContentAnalysis_LeftoverToCategoryIsFinished(twInstanceId id) {
  return polled(twBool(1), [&] {
    auto p = reg().find(id);
    return twBool(!p || p->leftoverConversionFinished() ? 1 : 0);
  });
}
TW_API int32_t twCommon_ContentAnalysis_LeftoverToCategoryProgress(twInstanceId id) {
  return polled(int32_t(100), [&] {
    auto p = reg().find(id);
    return int32_t(p ? p->leftoverConversionProgress() : 100);
  });
}
TW_API void twCommon_ContentAnalysis_WaitForLeftoverToCategoryToFinish(twInstanceId id) {
  guardedVoid([&] { inst(id)->waitForJobs(); });
}

TW_API void twCommon_ContentAnalysis_CreateRecordCategoryFrequenciesTable(const char16_t* items,
                                                                          twInstanceId id) {
  guardedVoid([&] { inst(id)->createRecordCategoryTable(viewOf(items)); });
}
// Unlike the pollers, this uses guarded, so an unknown id sets an error and reads as false.
TW_API twBool twCommon_ContentAnalysis_RecordCategoryFrequenciesTableExists(twInstanceId id) {
  return guarded(twBool(0), [&] { return twBool(inst(id)->recordCategoryTableExists() ? 1 : 0); });
}
TW_API twBool twCommon_ContentAnalysis_RecordCategoryFrequenciesTableIsFinished(twInstanceId id) {
  return polled(twBool(1), [&] {
    auto p = reg().find(id);
    return twBool(!p || p->recordCategoryTableFinished() ? 1 : 0);
  });
}
TW_API int32_t twCommon_ContentAnalysis_RecordCategoryFrequenciesTableProgress(twInstanceId id) {
  return polled(int32_t(100), [&] {
    auto p = reg().find(id);
    return int32_t(p ? p->recordCategoryTableProgress() : 100);
  });
}
TW_API void twCommon_ContentAnalysis_DeleteRecordCategoryFrequenciesTable(twInstanceId id) {
  guardedVoid([&] { inst(id)->deleteRecordCategoryTable(); });
}

// The caller's arrays are passed straight to the instance; their sizes are given only by records
// and columns.
TW_API twBool twCommon_ContentAnalysis_ItemColumnCounts(const char16_t* items,
                                                        const int32_t* recordColumn,
                                                        uint32_t records, int32_t columns,
                                                        twBool countRecords, double* counts,
                                                        twInstanceId id) {
  return guarded(twBool(0), [&] {
    return twBool(inst(id)->itemColumnCounts(viewOf(items), recordColumn, records, columns,
                                             countRecords != 0, counts)
                      ? 1
                      : 0);
  });
}

// Builds the matrix on the default instance; there is no instance argument. The fifth argument is
// ignored.
TW_API void twCommon_ContentAnalysis_CreateOccurrenceMatrix(const char16_t* items,
                                                            uint32_t* const* matrix,
                                                            const char16_t* unit,
                                                            int32_t windowSize, int32_t,
                                                            const char16_t* recordList) {
  guardedVoid([&] {
    // The matrix rows are the caller's buffers and are passed through as given.
    inst(0)->createOccurrenceMatrix(viewOf(items), matrix, viewOf(unit), windowSize,
                                    viewOf(recordList));
  });
}
TW_API twBool twCommon_ContentAnalysis_OccurrenceMatrixIsFinished(twInstanceId id) {
  return polled(twBool(1), [&] {
    auto p = reg().find(id);
    return twBool(!p || p->occurrenceMatrixFinished() ? 1 : 0);
  });
}
TW_API int32_t twCommon_ContentAnalysis_OccurrenceMatrixProgress(twInstanceId id) {
  return polled(int32_t(100), [&] {
    auto p = reg().find(id);
    return int32_t(p ? p->occurrenceMatrixProgress() : 100);
  });
}
// Also runs on the default instance. Its poller below takes an explicit id.
TW_API void twCommon_ContentAnalysis_CreateFrequencyMatrix(const char16_t* items,
                                                           void* const* matrix,
                                                           const char16_t* unit, int32_t windowSize,
                                                           int32_t option) {
  guardedVoid([&] {
    inst(0)->createFrequencyMatrix(viewOf(items), matrix, viewOf(unit), windowSize, option);
  });
}
TW_API twBool twCommon_ContentAnalysis_FrequencyMatrixIsFinished(twInstanceId id) {
  return polled(twBool(1), [&] {
    auto p = reg().find(id);
    return twBool(!p || p->frequencyMatrixFinished() ? 1 : 0);
  });
}

// ---- Lemmatizer and RegEx -------------------------------------------------------------------

TW_API const char16_t* twCommon_Lemmatizer_Lemmatize(const char16_t* value,
                                                     const char16_t* language) {
  // Loading the list first makes an unreadable list or unknown language fail with its own message
  // and a null result, before any text is processed.
  return guarded<const char16_t*>(nullptr, [&]() -> const char16_t* {
    LemmaList list;
    U16 err;
    if (!list.load(viewOf(language), false, err)) {
      setLastError(err);
      return nullptr;
    }
    // Lemmas replace the words they stand for; the rest of the text stays.
    Instance scratch(-1);
    // A scratch instance with id -1 is built for this call only and never entered in the registry,
    // so no other entry point can reach it.
    scratch.setAcceptedCharacters(u"'-");
    return text(kGeneralResults, scratch.lemmatize(viewOf(value), viewOf(language)));
  });
}

TW_API const char16_t* twCommon_RegEx_Test(const char16_t* pattern, const char16_t* value,
                                           const char16_t* separator) {
  // Returns every match joined by the separator, so matches "ab" and "cd" with separator "," give
  // "ab,cd". With no match the result is an empty string, not null.
  return guarded<const char16_t*>(nullptr, [&]() -> const char16_t* {
    U16 err;
    auto re = Regex::compile(viewOf(pattern), false, err);
    if (!re) {
      setLastError(err);
      return nullptr;
    }
    // Matching runs on the UTF-8 bytes, while the output is cut from the caller's UTF-16 text.
    Utf8Text t;
    t.assign(viewOf(value));
    U16View source = viewOf(value);
    U16 out;
    bool first = true;
    bool ok = re->forEachMatch(
        t.bytes,
        [&](size_t a, size_t b) {
          // The separator goes between matches only, never before the first.
          if (!first) out.append(viewOf(separator));
          first = false;
          // unitAt maps byte offsets to UTF-16 unit offsets, so each match is copied from the
          // caller's text as it stands.
          out.append(source.substr(t.unitAt[a], t.unitAt[b] - t.unitAt[a]));
        },
        err);
    // A failure during matching still returns the matches found so far, with the last error set.
    if (!ok) setLastError(err);
    return text(kGeneralResults, out);
  });
}

// ---- Math ------------------------------------------------------------------------

TW_API twBool twCommon_Math_NNMF(const double* const* matrix, double* const* result, int32_t rows,
                                 int32_t factors, int32_t iterations, int32_t option, int32_t seed,
                                 const char16_t* text) {
  (void)text;  // accepted and ignored
  return guarded<twBool>(0, [&]() -> twBool {
    // Any option other than 6 is rejected before the input is read.
    if (option != 6) {
      setLastError(u"NNMF: option 6 (multiplicative updates) is the only mode");
      return 0;
    }
    // The first row fixes the column count for all rows, so it must exist and be non-empty.
    if (!matrix || rows <= 0 || !matrix[0] || twArrayLength(matrix[0]) == 0) {
      setLastError(u"NNMF: the input matrix is empty");
      return 0;
    }
    if (factors <= 0 || !result || iterations < 0) {
      setLastError(u"NNMF: invalid number of factors or iterations");
      return 0;
    }
    // Copies the input into one row-major buffer of rows × cols values; 3 rows of 4 give 12
    // doubles.
    const size_t n = size_t(rows), cols = twArrayLength(matrix[0]);
    std::vector<double> x(n * cols);
    for (size_t i = 0; i < n; ++i) {
      if (!matrix[i] || twArrayLength(matrix[i]) != cols) {
        setLastError(u"NNMF: the rows of the input differ in length");
        return 0;
      }
      // Negative inputs are clamped to 0, as the factorisation requires non-negative data.
      for (size_t j = 0; j < cols; ++j) x[i * cols + j] = std::max(0.0, matrix[i][j]);
    }
    // Each of the factors result rows must hold at least cols values; extra space is left
    // untouched.
    for (int32_t t = 0; t < factors; ++t)
      if (!result[t] || twArrayLength(result[t]) < cols) {
        setLastError(u"NNMF: the result rows are too short");
        return 0;
      }
    // The factor count becomes p.k, the number of rows in h that are copied out below.
    NmfProblem p{x.data(), n, cols, size_t(factors)};
    std::vector<double> w, h;
    // The same seed gives the same starting factors. The w factor is computed but never returned.
    nmfRandomStart(p, uint32_t(seed), w, h);
    nmfMultiplicative(p, iterations, w, h);
    nmfScaleRows(h, p.k, cols);
    // Copies only the first cols values of each h row into the caller's matching result row.
    for (size_t t = 0; t < p.k; ++t)
      std::memcpy(result[t], h.data() + t * cols, cols * sizeof(double));
    return 1;
  });
}

// ---- PhraseExtractor -------------------------------------------------------------

TW_API twBool twCommon_PhraseExtractor_Create(int32_t minWords, int32_t maxWords,
                                              int32_t minFrequency, twBool countCases,
                                              int32_t option) {
  (void)option;  // accepted and ignored
  // The replacement is built before the swap, so if construction throws, the previous extractor
  // stays in place.
  return guarded<twBool>(0, [&]() -> twBool {
    PhraseOptions o;
    // Negative sizes and counts are clamped to 0 before the unsigned casts.
    o.minWords = uint32_t(std::max(minWords, 0));
    o.maxWords = uint32_t(std::max(maxWords, 0));
    o.minCount = uint32_t(std::max(minFrequency, 0));
    o.countRecords = countCases != 0;
    // The extractor takes a copy of the default instance's configuration at this moment; later
    // setter calls do not reach it.
    auto next = std::make_shared<PhraseExtractor>(inst(0)->config(), o);
    phrases().swap(std::move(next)).reset();  // the old one stops and joins here
    return 1;
  });
}

// Leaves the slot empty. The entry points below then throw "No phrase extractor" or return their
// idle values.
TW_API void twCommon_PhraseExtractor_Destroy(void) {
  guardedVoid([] { phrases().swap(nullptr).reset(); });
}

TW_API void twCommon_PhraseExtractor_SetHapaxIsActive(twBool value) {
  guardedVoid([&] {
    // Silently does nothing when no extractor exists.
    if (auto p = phrases().get()) p->setHapaxActive(value != 0);
  });
}

// Texts can only be added after Create; without an extractor this reports an error and returns 0.
TW_API twBool twCommon_PhraseExtractor_ExtractPhrases(const char16_t* value, uint32_t recordNo) {
  return guarded<twBool>(0, [&]() -> twBool {
    auto p = phrases().get();
    if (!p) throw std::runtime_error("No phrase extractor");
    p->add(viewOf(value), recordNo);
    return 1;
  });
}

// A negative count is clamped to 0.
TW_API void twCommon_PhraseExtractor_StartPhraseAnalysis(int32_t wanted) {
  guardedVoid([&] {
    auto p = phrases().get();
    if (!p) throw std::runtime_error("No phrase extractor");
    p->start(uint32_t(std::max(wanted, 0)));
  });
}

// Runs as a poller, so stopping keeps any error the job reported.
TW_API void twCommon_PhraseExtractor_StopPhraseAnalysis(void) {
  polled(0, [] {
    if (auto p = phrases().get()) p->stop();
    return 0;
  });
}

// Reads as finished when there is no extractor, or when the analysis was never started.
TW_API twBool twCommon_PhraseExtractor_PhraseAnalysisIsFinished(void) {
  return polled<twBool>(1, []() -> twBool {
    auto p = phrases().get();
    return !p || !p->started() || p->finished();
  });
}

// Before a start, or with no extractor, reports the indexing step.
TW_API uint8_t twCommon_PhraseExtractor_PhraseAnalysisStep(void) {
  return polled<uint8_t>(kPhraseIndexing, []() -> uint8_t {
    auto p = phrases().get();
    return p && p->started() ? uint8_t(p->step()) : uint8_t(kPhraseIndexing);
  });
}

// Same defaults as the step poller: 100 when idle.
TW_API uint8_t twCommon_PhraseExtractor_PhraseAnalysisStepProgress(void) {
  return polled<uint8_t>(100, []() -> uint8_t {
    auto p = phrases().get();
    return p && p->started() ? uint8_t(p->stepProgress()) : uint8_t(100);
  });
}

TW_API const char16_t* twCommon_PhraseExtractor_PhraseList(void) {
  return guarded<const char16_t*>(nullptr, []() -> const char16_t* {
    auto p = phrases().get();
    // Before a start this returns an empty string, not null; the text is released by
    // twCommon_ClearDLLReturnObject.
    if (!p || !p->started()) return text(kGeneralResults, U16());
    return text(kGeneralResults, p->phraseList());
  });
}

// Both paths are converted to UTF-8. A failed save turns the extractor's message into the last
// error and returns 0.
TW_API twBool twCommon_PhraseExtractor_SavePhraseHits(const char16_t* posFile,
                                                      const char16_t* secFile) {
  return guarded<twBool>(0, [&]() -> twBool {
    auto p = phrases().get();
    if (!p || !p->started()) throw std::runtime_error("No phrase analysis");
    std::string error;
    if (!p->saveHits(pathOf(posFile), pathOf(secFile), error)) throw std::runtime_error(error);
    return 1;
  });
}

// ---- LanguageDetector ----------------------------------------------------------

TW_API twBool twCommon_LanguageDetector_Create(const char16_t* modelFolder) {
  // The model is loaded before the lock is taken, so a guess in progress is not held up by the
  // load, and a failed load keeps the previous detector.
  return guarded<twBool>(0, [&]() -> twBool {
    auto made = std::make_unique<LanguageDetector>(toUtf8(viewOf(modelFolder)));
    std::lock_guard<std::mutex> lock(detectorMutex);
    detector = std::move(made);
    return 1;
  });
}

// The lock is held for the whole guess, so Create and Destroy wait until it ends. maxChars of zero
// or less is passed as 0.
TW_API const char16_t* twCommon_LanguageDetector_Guess(const char16_t* value, int32_t maxChars) {
  return guarded<const char16_t*>(nullptr, [&]() -> const char16_t* {
    std::lock_guard<std::mutex> lock(detectorMutex);
    if (!detector) throw std::runtime_error("The language detector was not created");
    // Guesses are filed under their own key and released only by
    // twCommon_LanguageDetector_ClearDLLReturnObject.
    return text(kLanguageResults,
                detector->guess(viewOf(value), maxChars > 0 ? size_t(maxChars) : 0));
  });
}

// Waits for any guess in progress, because it takes the same lock.
TW_API void twCommon_LanguageDetector_Destroy(void) {
  guardedVoid([] {
    std::lock_guard<std::mutex> lock(detectorMutex);
    detector.reset();
  });
}

// Frees every guess handed out so far; pointers from earlier guesses must not be used afterwards.
TW_API void twCommon_LanguageDetector_ClearDLLReturnObject(void) {
  polled(0, [] {
    reg().results().release(kLanguageResults);
    return 0;
  });
}

}  // extern "C"
