/*
 * Loads the shared text-analysis engine library at run time with dlopen, binds each entry point
 * named in one macro table, and wraps each one in a function with Qt types. Every wrapper first
 * calls LoadTwCommonLibrary. That call loads the library on first use, reuses it afterwards, and
 * throws when loading failed. All wrappers share one process-wide Binding that holds the lock, the
 * load state, the handle, the bound pointers and the storage of running matrix jobs. Text and
 * array results are copied into Qt or library containers and then handed back to the engine
 * through its matching clear call. Background matrix jobs keep their storage alive in the binding
 * until a finished poll returns true.
 */
#include "engine/TW_Common_Interface.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QUuid>
#include <atomic>
#include <mutex>

#include "twcommon/twcommon.h"

namespace vx {
namespace {

// Every entry point in binding order: F = with a result ("function"),
// P = without ("procedure").
#define VX_TW_ENTRY_POINTS(F, P)                                       \
  F(twCommon_ErrorMessage)                                             \
  P(twCommon_SetDebugModeIsActive)                                     \
  P(twCommon_ClearDLLReturnObject)                                     \
  F(twCommon_ContentAnalysis_Create)                                   \
  F(twCommon_ContentAnalysis_CreateClone)                              \
  P(twCommon_ContentAnalysis_SetDLLCall)                               \
  P(twCommon_ContentAnalysis_SetDefaultInstanceId)                     \
  P(twCommon_ContentAnalysis_Destroy)                                  \
  P(twCommon_ContentAnalysis_Clear)                                    \
  P(twCommon_ContentAnalysis_ClearDLLReturnObject)                     \
  P(twCommon_ContentAnalysis_SetAcceptedCharacters)                    \
  P(twCommon_ContentAnalysis_SetEmbeddedCharacters)                    \
  P(twCommon_ContentAnalysis_SetAcceptNumericalCharacters)             \
  P(twCommon_ContentAnalysis_SetCaseSensitive)                         \
  P(twCommon_ContentAnalysis_SetTextInBracketsOnly)                    \
  P(twCommon_ContentAnalysis_SetTextNotInBracesOnly)                   \
  P(twCommon_ContentAnalysis_SetTextNotInBracketsOnly)                 \
  P(twCommon_ContentAnalysis_SetLemmatizerFileName)                    \
  P(twCommon_ContentAnalysis_SetLemmatizerIsActive)                    \
  P(twCommon_ContentAnalysis_SetStemmerLanguage)                       \
  P(twCommon_ContentAnalysis_SetStemmerIsActive)                       \
  P(twCommon_ContentAnalysis_SetWorkOnDisk)                            \
  P(twCommon_ContentAnalysis_SetExclusionList)                         \
  P(twCommon_ContentAnalysis_SetExclusionIsActive)                     \
  P(twCommon_ContentAnalysis_SetSubstitutionList)                      \
  P(twCommon_ContentAnalysis_SetSubstitutionIsActive)                  \
  P(twCommon_ContentAnalysis_DictionaryCustom)                         \
  P(twCommon_ContentAnalysis_SetDictionaryIsActive)                    \
  P(twCommon_ContentAnalysis_SetUseRecordWeight)                       \
  P(twCommon_ContentAnalysis_SetRecordWeight)                          \
  P(twCommon_ContentAnalysis_DbFileName)                               \
  P(twCommon_ContentAnalysis_DbOpen)                                   \
  P(twCommon_ContentAnalysis_DbClose)                                  \
  P(twCommon_ContentAnalysis_BeginUpdate)                              \
  P(twCommon_ContentAnalysis_EndUpdate)                                \
  F(twCommon_ContentAnalysis_ProcessTextString)                        \
  F(twCommon_ContentAnalysis_DbIndexingIsFinished)                     \
  F(twCommon_ContentAnalysis_DbIndexingETC)                            \
  P(twCommon_ContentAnalysis_DbWaitForIndexingToFinish)                \
  F(twCommon_ContentAnalysis_Categories)                               \
  F(twCommon_ContentAnalysis_Leftovers)                                \
  F(twCommon_ContentAnalysis_CategoryListOfExpressions)                \
  F(twCommon_ContentAnalysis_CategoriesAndFrequenciesFromText)         \
  F(twCommon_ContentAnalysis_Sentences)                                \
  F(twCommon_ContentAnalysis_Tokens)                                   \
  F(twCommon_ContentAnalysis_SparsedText)                              \
  F(twCommon_ContentAnalysis_TokenTransformations)                     \
  F(twCommon_ContentAnalysis_StemmerLanguages)                         \
  F(twCommon_ContentAnalysis_Lemmatize)                                \
  F(twCommon_ContentAnalysis_IsExpressionExcluded)                     \
  P(twCommon_ContentAnalysis_RenameCategory)                           \
  F(twCommon_ContentAnalysis_NumberOfTokens)                           \
  F(twCommon_ContentAnalysis_NumberOfTypes)                            \
  F(twCommon_ContentAnalysis_NumberOfSentences)                        \
  F(twCommon_ContentAnalysis_NumberOfParagraphsNotEmpty)               \
  F(twCommon_ContentAnalysis_NumberOfDocuments)                        \
  F(twCommon_ContentAnalysis_NumberOfLeftovers)                        \
  F(twCommon_ContentAnalysis_NumberOfExclusionHits)                    \
  F(twCommon_ContentAnalysis_NumberOfTokenHits)                        \
  F(twCommon_ContentAnalysis_NumberOfSentenceHits)                     \
  F(twCommon_ContentAnalysis_NumberOfParagraphHits)                    \
  F(twCommon_ContentAnalysis_NumberOfRecordHits)                       \
  F(twCommon_ContentAnalysis_NumberOfDocumentHits)                     \
  F(twCommon_ContentAnalysis_NumberOfTokensInDocument)                 \
  F(twCommon_ContentAnalysis_CategoryFrequency)                        \
  F(twCommon_ContentAnalysis_LeftoverFrequency)                        \
  F(twCommon_ContentAnalysis_CategoryNumberOfRecords)                  \
  F(twCommon_ContentAnalysis_LeftoverNumberOfRecords)                  \
  F(twCommon_ContentAnalysis_RecordCategoryFrequencies)                \
  F(twCommon_ContentAnalysis_ItemColumnCounts)                         \
  F(twCommon_ContentAnalysis_CategoryLocation)                         \
  F(twCommon_ContentAnalysis_CategoryLocationSum)                      \
  F(twCommon_ContentAnalysis_LeftoverLocation)                         \
  F(twCommon_ContentAnalysis_LeftoverLocationSum)                      \
  F(twCommon_ContentAnalysis_LeftoverToCategoryLocation)               \
  F(twCommon_ContentAnalysis_LocationOfCategories)                     \
  P(twCommon_ContentAnalysis_ConvertLeftoverToCategory)                \
  F(twCommon_ContentAnalysis_LeftoverToCategoryIsFinished)             \
  F(twCommon_ContentAnalysis_LeftoverToCategoryProgress)               \
  P(twCommon_ContentAnalysis_WaitForLeftoverToCategoryToFinish)        \
  P(twCommon_ContentAnalysis_CreateRecordCategoryFrequenciesTable)     \
  F(twCommon_ContentAnalysis_RecordCategoryFrequenciesTableExists)     \
  F(twCommon_ContentAnalysis_RecordCategoryFrequenciesTableIsFinished) \
  F(twCommon_ContentAnalysis_RecordCategoryFrequenciesTableProgress)   \
  P(twCommon_ContentAnalysis_DeleteRecordCategoryFrequenciesTable)     \
  P(twCommon_ContentAnalysis_CreateOccurrenceMatrix)                   \
  F(twCommon_ContentAnalysis_OccurrenceMatrixIsFinished)               \
  F(twCommon_ContentAnalysis_OccurrenceMatrixProgress)                 \
  P(twCommon_ContentAnalysis_CreateFrequencyMatrix)                    \
  F(twCommon_ContentAnalysis_FrequencyMatrixIsFinished)                \
  F(twCommon_Lemmatizer_Lemmatize)                                     \
  F(twCommon_RegEx_Test)                                               \
  F(twCommon_Math_NNMF)                                                \
  F(twCommon_PhraseExtractor_Create)                                   \
  P(twCommon_PhraseExtractor_Destroy)                                  \
  P(twCommon_PhraseExtractor_SetHapaxIsActive)                         \
  F(twCommon_PhraseExtractor_ExtractPhrases)                           \
  P(twCommon_PhraseExtractor_StartPhraseAnalysis)                      \
  P(twCommon_PhraseExtractor_StopPhraseAnalysis)                       \
  F(twCommon_PhraseExtractor_PhraseAnalysisIsFinished)                 \
  F(twCommon_PhraseExtractor_PhraseAnalysisStep)                       \
  F(twCommon_PhraseExtractor_PhraseAnalysisStepProgress)               \
  F(twCommon_PhraseExtractor_PhraseList)                               \
  F(twCommon_PhraseExtractor_SavePhraseHits)                           \
  F(twCommon_LanguageDetector_Create)                                  \
  F(twCommon_LanguageDetector_Guess)                                   \
  P(twCommon_LanguageDetector_Destroy)                                 \
  P(twCommon_LanguageDetector_ClearDLLReturnObject)

// Holds one pointer per table entry, typed with decltype of the function declared in twcommon.h,
// so a signature change in that header changes the pointer type here. Both kinds of entry are
// declared the same way, and all pointers start null.
struct EntryPoints {
#define VX_DECLARE(name) decltype(&::name) name = nullptr;
  VX_TW_ENTRY_POINTS(VX_DECLARE, VX_DECLARE)
#undef VX_DECLARE
};

// takeArray copies the engine's location records byte for byte into TtwExpressionLocation. These
// checks stop the build unless the size and the offsets of Frequency and SentenceNo match the
// engine's twExpressionLocation.
static_assert(sizeof(TtwExpressionLocation) == sizeof(twExpressionLocation));
static_assert(offsetof(TtwExpressionLocation, Frequency) ==
              offsetof(twExpressionLocation, Frequency));
static_assert(offsetof(TtwExpressionLocation, SentenceNo) ==
              offsetof(twExpressionLocation, SentenceNo));

// NotLoaded holds until the first successful load. Failed persists: later loads rethrow the stored
// message without trying again, until UnloadTwCommonLibrary sets the state back to NotLoaded.
enum class State { NotLoaded, Loaded, Failed };

// The single record shared by every wrapper. The mutex guards all fields. The state is also atomic
// so the fast path of LoadTwCommonLibrary can read it without locking.
struct Binding {
  // Recursive because LoadTwCommonLibrary holds this lock while it calls twCommonLibraryPath,
  // which locks it again; a plain mutex would deadlock there.
  std::recursive_mutex mutex;
  std::atomic<State> state{State::NotLoaded};
  // The dlopen handle, null whenever no library is loaded.
  void* handle = nullptr;
  EntryPoints ep;
  // Message of the last failed load, rethrown by later LoadTwCommonLibrary calls.
  QString failure;
  // When not empty, replaces the default library path on the next load.
  QString pathOverride;
  // Matrices a running job writes into, kept alive until the job is seen finished.
  std::vector<std::shared_ptr<void>> occurrenceMatrices, frequencyMatrices;
};

// A function-local static is built on first use, so no other static's initialization order can
// reach it before it exists.
Binding& binding() {
  static Binding b;
  return b;
}

// Returns the pointers without locking and without checking the state. Callers must have run
// LoadTwCommonLibrary first, or every pointer is null.
const EntryPoints& ep() { return binding().ep; }

// With a Qt application object this is the executable's folder. Before one exists it resolves
// /proc/self/exe and drops the last path section, so "/opt/app/bin/prog" gives "/opt/app/bin".
QString programFolder() {
  if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
  return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2);
}

// Strings go in as NUL-terminated UTF-16; QString::utf16() never gives null.
const char16_t* in(const QString& s) { return reinterpret_cast<const char16_t*>(s.utf16()); }

// A null engine result becomes a null QString instead of a read through a null pointer.
QString copyText(const char16_t* p) { return p ? QString::fromUtf16(p) : QString(); }

// Copies a text result of the ContentAnalysis family, then releases it.
QString takeText(const char16_t* p, int id) {
  // The copy must come before the clear call, because that call releases the buffer `p` points
  // into. `id` picks the instance whose return object is released.
  QString s = copyText(p);
  ep().twCommon_ContentAnalysis_ClearDLLReturnObject(id);
  return s;
}

// For results not tied to an instance: the buffer is released through the general clear call
// instead of the instance one.
QString takeGeneralText(const char16_t* p) {
  QString s = copyText(p);
  ep().twCommon_ClearDLLReturnObject();
  return s;
}

// Reads the element count with twArrayLength and copies that many elements byte for byte. Out's
// elements must therefore have In's layout, as the static checks above require for locations. A
// zero count gives an empty Out, and the return object is released in every case.
template <class Out, class In>
Out takeArray(const In* p, int id) {
  Out out;
  const uint32_t n = twArrayLength(p);
  if (n) {
    out.resize(n);
    std::memcpy(static_cast<void*>(out.data()), p, sizeof(In) * n);
  }
  ep().twCommon_ContentAnalysis_ClearDLLReturnObject(id);
  return out;
}

// Counts lines in which CRLF, CR or LF each end one line, and a last line without a break counts
// too. "a\r\nb" gives 2, "a\nb\n" gives 2, "\n" gives 1, and "" gives 0.
int lineCount(const QString& items) {
  if (items.isEmpty()) return 0;
  int n = 0;
  for (qsizetype i = 0; i < items.size(); ++i) {
    QChar c = items[i];
    if (c == u'\r' || c == u'\n') {
      ++n;
      // Skips the LF of a CRLF pair so the pair ends only one line.
      if (c == u'\r' && i + 1 < items.size() && items[i + 1] == u'\n') ++i;
    }
  }
  // The loop counts only breaks, so text that does not end in a break still has its last line to
  // add.
  QChar last = items.back();
  if (last != u'\r' && last != u'\n') ++n;
  return n;
}

// A matrix the engine fills in the background: sized n x n for the items and
// kept alive by the binding until the job reports finished.
template <class Matrix, class Kept>
void prepareMatrix(Matrix& matrix, const QString& items, Kept& kept) {
  // The matrix is cleared and the library loaded before anything is kept, so a load failure throws
  // with the matrix empty. Three item lines give a 3 x 3 matrix. The storage handle is pushed
  // under the lock because pollers clear the same list.
  matrix.clear();
  LoadTwCommonLibrary();
  const int n = lineCount(items);
  matrix.resize(n, n);
  std::lock_guard<std::recursive_mutex> lock(binding().mutex);
  kept.push_back(matrix.sharedStorage());
}

// When `done` is true, clears the whole kept list of that job kind, whichever job owned the
// entries. Returns `done` unchanged so the caller can pass it straight on.
template <class Kept>
bool releaseWhenFinished(bool done, Kept& kept) {
  if (done) {
    std::lock_guard<std::recursive_mutex> lock(binding().mutex);
    kept.clear();
  }
  return done;
}

}  // namespace

// ---- Loading -------------------------------------------------------------------

void setTwCommonLibraryPath(const QString& path) {
  // Affects only the next load. An already loaded library stays in use until
  // UnloadTwCommonLibrary, and an empty path brings back the default.
  std::lock_guard<std::recursive_mutex> lock(binding().mutex);
  binding().pathOverride = path;
}

// The override wins. Otherwise the path is the library file name inside the program folder.
QString twCommonLibraryPath() {
  std::lock_guard<std::recursive_mutex> lock(binding().mutex);
  if (!binding().pathOverride.isEmpty()) return binding().pathOverride;
  // Only the program's own library folder: a library named by the environment would run
  // outside code inside the program.
  return QDir(programFolder()).filePath(QString::fromLatin1(kTwCommonLibraryFileName));
}

// Loaded once per process and reused. The acquire read pairs with the release store at the end, so
// a thread that sees Loaded also sees the filled pointers.
bool LoadTwCommonLibrary() {
  Binding& b = binding();
  if (b.state.load(std::memory_order_acquire) == State::Loaded) return true;
  std::lock_guard<std::recursive_mutex> lock(b.mutex);
  // Checked again under the lock because another thread may have finished loading between the fast
  // check and taking the lock.
  if (b.state == State::Loaded) return true;
  if (b.state == State::Failed) throw TwCommonLoadError(b.failure.toStdString());
  // encodeName converts the path to the local file-name encoding that dlopen expects.
  const QByteArray path = QFile::encodeName(twCommonLibraryPath());
  // RTLD_NOW resolves the library's own dependencies at load time, so a missing one fails here
  // rather than at the first call. RTLD_LOCAL keeps its symbols from resolving references in other
  // libraries.
  void* handle = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
  // Never returns normally. It closes any handle, empties the pointers, records the message and
  // marks the load Failed before throwing. The lock_guard still unlocks while the exception leaves
  // this function.
  auto fail = [&](const QString& message) {
    if (handle) dlclose(handle);
    b.ep = EntryPoints();
    b.handle = nullptr;
    b.failure = message;
    b.state = State::Failed;
    throw TwCommonLoadError(message.toStdString());
  };
  if (!handle) fail(QStringLiteral("Unable to load TW_Common.dll"));
  // Pointers go into this local first and are copied to the binding only after every name was
  // found.
  EntryPoints bound;
  // A missing entry point must not leave the others bound: every later call
  // would go through a null address.
#define VX_BIND(name, kind)                                                  \
  bound.name = reinterpret_cast<decltype(bound.name)>(dlsym(handle, #name)); \
  if (!bound.name)                                                           \
    fail(QStringLiteral(kind) + QStringLiteral(#name) + QStringLiteral(" not found"));
// The kind word starts the failure message, so a missing result-returning entry reads as "function
// <name> not found".
#define VX_BIND_F(name) VX_BIND(name, "function ")
#define VX_BIND_P(name) VX_BIND(name, "procedure ")
  // Binds in table order and stops at the first missing name, because fail throws.
  VX_TW_ENTRY_POINTS(VX_BIND_F, VX_BIND_P)
#undef VX_BIND
#undef VX_BIND_F
#undef VX_BIND_P
  b.ep = bound;
  // The handle and pointers are set before the release store, so no reader sees Loaded with the
  // old empty pointers.
  b.handle = handle;
  // Published last; this store pairs with the acquire read at the top of the function.
  b.state.store(State::Loaded, std::memory_order_release);
  return true;
}

// Returns to NotLoaded and clears the stored failure, so the next wrapper call tries a fresh load,
// possibly from a new override path. Kept matrix storage is dropped as well.
void UnloadTwCommonLibrary() {
  Binding& b = binding();
  std::lock_guard<std::recursive_mutex> lock(b.mutex);
  if (b.handle) dlclose(b.handle);  // the engine waits for its jobs while unloading
  b.handle = nullptr;
  b.ep = EntryPoints();
  b.failure.clear();
  b.occurrenceMatrices.clear();
  b.frequencyMatrices.clear();
  b.state = State::NotLoaded;
}

// A plain atomic read. False both before any load and after a failed one.
bool TwCommonLibraryIsLoaded() { return binding().state == State::Loaded; }

// ---- General ---------------------------------------------------------------------

QString twCommon_ErrorMessage() {
  // The text is copied, and no clear call follows.
  LoadTwCommonLibrary();
  return copyText(ep().twCommon_ErrorMessage());  // owned by the engine, not released
}

void twCommon_SetDebugModeIsActive(bool active) {
  LoadTwCommonLibrary();
  // The engine takes flags as integers; true goes as 1 and false as 0.
  ep().twCommon_SetDebugModeIsActive(active ? 1 : 0);
}

// ---- Instances ---------------------------------------------------------------------

int twCommon_ContentAnalysis_Create() {
  // Each instance made here gets SetDLLCall with 1 before its id is returned.
  LoadTwCommonLibrary();
  int id = ep().twCommon_ContentAnalysis_Create();
  ep().twCommon_ContentAnalysis_SetDLLCall(1, id);
  return id;
}

// A clone gets the same SetDLLCall with 1 as a newly created instance.
int twCommon_ContentAnalysis_CreateClone(int id) {
  LoadTwCommonLibrary();
  int clone = ep().twCommon_ContentAnalysis_CreateClone(id);
  ep().twCommon_ContentAnalysis_SetDLLCall(1, clone);
  return clone;
}

// Generates one wrapper per name below that loads the library and forwards only the instance id.
#define VX_ID_PROCEDURE(name)                    \
  void twCommon_ContentAnalysis_##name(int id) { \
    LoadTwCommonLibrary();                       \
    ep().twCommon_ContentAnalysis_##name(id);    \
  }
VX_ID_PROCEDURE(SetDefaultInstanceId)
VX_ID_PROCEDURE(Destroy)
VX_ID_PROCEDURE(Clear)
VX_ID_PROCEDURE(DbOpen)
VX_ID_PROCEDURE(DbClose)
VX_ID_PROCEDURE(BeginUpdate)
VX_ID_PROCEDURE(EndUpdate)
VX_ID_PROCEDURE(DbWaitForIndexingToFinish)
VX_ID_PROCEDURE(WaitForLeftoverToCategoryToFinish)
VX_ID_PROCEDURE(DeleteRecordCategoryFrequenciesTable)
#undef VX_ID_PROCEDURE

void twCommon_ContentAnalysis_SetDLLCall(bool value, int id) {
  // Sets the same flag that Create and CreateClone set to 1, here from a bool.
  LoadTwCommonLibrary();
  ep().twCommon_ContentAnalysis_SetDLLCall(value ? 1 : 0, id);
}

// ---- Configuration ---------------------------------------------------------------------

#define VX_TEXT_SETTER(name)                                           \
  void twCommon_ContentAnalysis_##name(const QString& value, int id) { \
    LoadTwCommonLibrary();                                             \
    ep().twCommon_ContentAnalysis_##name(in(value), id);               \
  }
// Generates the flag setters, which send true as 1 and false as 0. The text setters pass a UTF-16
// pointer into the QString argument, so it is valid only for the length of the call.
#define VX_BOOL_SETTER(name)                                 \
  void twCommon_ContentAnalysis_##name(bool value, int id) { \
    LoadTwCommonLibrary();                                   \
    ep().twCommon_ContentAnalysis_##name(value ? 1 : 0, id); \
  }
// Each line generates one setter with the engine's entry-point name; the macro used chooses text
// or flag conversion.
VX_TEXT_SETTER(SetAcceptedCharacters)
VX_TEXT_SETTER(SetEmbeddedCharacters)
VX_BOOL_SETTER(SetAcceptNumericalCharacters)
VX_BOOL_SETTER(SetCaseSensitive)
VX_BOOL_SETTER(SetTextInBracketsOnly)
VX_BOOL_SETTER(SetTextNotInBracesOnly)
VX_BOOL_SETTER(SetTextNotInBracketsOnly)
VX_TEXT_SETTER(SetLemmatizerFileName)
VX_BOOL_SETTER(SetLemmatizerIsActive)
VX_TEXT_SETTER(SetStemmerLanguage)
VX_BOOL_SETTER(SetStemmerIsActive)
VX_BOOL_SETTER(SetWorkOnDisk)
VX_TEXT_SETTER(SetExclusionList)
VX_BOOL_SETTER(SetExclusionIsActive)
VX_TEXT_SETTER(SetSubstitutionList)
VX_BOOL_SETTER(SetSubstitutionIsActive)
VX_TEXT_SETTER(DictionaryCustom)
VX_BOOL_SETTER(SetDictionaryIsActive)
VX_BOOL_SETTER(SetUseRecordWeight)
VX_TEXT_SETTER(DbFileName)
#undef VX_TEXT_SETTER
#undef VX_BOOL_SETTER

void twCommon_ContentAnalysis_SetRecordWeight(double weight, int id) {
  // The weight goes to the engine without conversion.
  LoadTwCommonLibrary();
  ep().twCommon_ContentAnalysis_SetRecordWeight(weight, id);
}

// ---- Processing ---------------------------------------------------------------------------

bool twCommon_ContentAnalysis_ProcessTextString(const QString& text, quint32 recordNo,
                                                quint8 documentNo, quint8 option, int id) {
  // Any nonzero engine result counts as success.
  LoadTwCommonLibrary();
  return ep().twCommon_ContentAnalysis_ProcessTextString(in(text), recordNo, documentNo, option,
                                                         id) != 0;
}

bool twCommon_ContentAnalysis_DbIndexingIsFinished(int id) {
  LoadTwCommonLibrary();
  return ep().twCommon_ContentAnalysis_DbIndexingIsFinished(id) != 0;
}

// Returned to the caller as the double the engine gives.
double twCommon_ContentAnalysis_DbIndexingETC(int id) {
  LoadTwCommonLibrary();
  return ep().twCommon_ContentAnalysis_DbIndexingETC(id);
}

// ---- Lists ------------------------------------------------------------------------------------

QString twCommon_ContentAnalysis_Categories(int id) {
  // The list comes back as one text, copied before the instance's return object is released.
  LoadTwCommonLibrary();
  return takeText(ep().twCommon_ContentAnalysis_Categories(id), id);
}

QString twCommon_ContentAnalysis_Leftovers(int id) {
  LoadTwCommonLibrary();
  // Two fixed arguments of 1 go ahead of the instance id.
  return takeText(ep().twCommon_ContentAnalysis_Leftovers(1, 1, id), id);
}

QString twCommon_ContentAnalysis_CategoryListOfExpressions(const QString& category, int id) {
  LoadTwCommonLibrary();
  return takeText(ep().twCommon_ContentAnalysis_CategoryListOfExpressions(in(category), id), id);
}

QString twCommon_ContentAnalysis_CategoriesAndFrequenciesFromText(const QString& text, int id) {
  LoadTwCommonLibrary();
  return takeText(ep().twCommon_ContentAnalysis_CategoriesAndFrequenciesFromText(in(text), id), id);
}

QString twCommon_ContentAnalysis_Sentences(const QString& text, int option) {
  LoadTwCommonLibrary();
  // The second argument is an option, not an instance id, so the result is released through the
  // general clear call.
  return takeGeneralText(ep().twCommon_ContentAnalysis_Sentences(in(text), option));
}

QString twCommon_ContentAnalysis_Tokens(int id) {
  LoadTwCommonLibrary();
  // A fixed first argument of 1 goes ahead of the instance id.
  return takeText(ep().twCommon_ContentAnalysis_Tokens(1, id), id);
}

QString twCommon_ContentAnalysis_SparsedText(quint32 recordNo, const QString& unit, int id) {
  LoadTwCommonLibrary();
  return takeText(ep().twCommon_ContentAnalysis_SparsedText(recordNo, in(unit), id), id);
}

QString twCommon_ContentAnalysis_TokenTransformations(int id) {
  LoadTwCommonLibrary();
  return takeText(ep().twCommon_ContentAnalysis_TokenTransformations(id), id);
}

QString twCommon_ContentAnalysis_StemmerLanguages(int id) {
  LoadTwCommonLibrary();
  return takeText(ep().twCommon_ContentAnalysis_StemmerLanguages(id), id);
}

QString twCommon_ContentAnalysis_Lemmatize(const QString& text, const QString& listOrLanguage,
                                           int id) {
  LoadTwCommonLibrary();
  // Both texts are passed as UTF-16 pointers valid only during the call.
  return takeText(ep().twCommon_ContentAnalysis_Lemmatize(in(text), in(listOrLanguage), id), id);
}

bool twCommon_ContentAnalysis_IsExpressionExcluded(const QString& expression, int id) {
  LoadTwCommonLibrary();
  // Any nonzero engine result counts as excluded.
  return ep().twCommon_ContentAnalysis_IsExpressionExcluded(in(expression), id) != 0;
}

void twCommon_ContentAnalysis_RenameCategory(const QString& oldName, const QString& newName,
                                             int id) {
  LoadTwCommonLibrary();
  // Both names are passed as UTF-16; the engine gives no result.
  ep().twCommon_ContentAnalysis_RenameCategory(in(oldName), in(newName), id);
}

// ---- Counts ----------------------------------------------------------------------------------

#define VX_COUNT(name)                               \
  quint32 twCommon_ContentAnalysis_##name(int id) {  \
    LoadTwCommonLibrary();                           \
    return ep().twCommon_ContentAnalysis_##name(id); \
  }
// Each line generates one count wrapper that returns the engine's value unconverted as quint32.
VX_COUNT(NumberOfTokens)
VX_COUNT(NumberOfTypes)
VX_COUNT(NumberOfSentences)
VX_COUNT(NumberOfParagraphsNotEmpty)
VX_COUNT(NumberOfDocuments)
VX_COUNT(NumberOfLeftovers)
VX_COUNT(NumberOfExclusionHits)
VX_COUNT(NumberOfTokenHits)
VX_COUNT(NumberOfSentenceHits)
VX_COUNT(NumberOfParagraphHits)
VX_COUNT(NumberOfRecordHits)
VX_COUNT(NumberOfDocumentHits)
VX_COUNT(NumberOfTokensInDocument)
#undef VX_COUNT

// ---- Arrays ------------------------------------------------------------------------------------

TtwArrayOfDouble twCommon_ContentAnalysis_CategoryFrequency(const QString& items, quint32 recordNo,
                                                            quint8 documentNo, int id) {
  // Two fixed zero arguments go ahead of the instance id. The array is copied and then released
  // through the instance.
  LoadTwCommonLibrary();
  return takeArray<TtwArrayOfDouble>(
      ep().twCommon_ContentAnalysis_CategoryFrequency(in(items), recordNo, documentNo, 0, 0, id),
      id);
}

TtwArrayOfDouble twCommon_ContentAnalysis_CategoryFrequencyOverall(const QString& items, int id) {
  // The same call with record number 0 and document number 0.
  return twCommon_ContentAnalysis_CategoryFrequency(items, 0, 0, id);
}

TtwArrayOfDouble twCommon_ContentAnalysis_LeftoverFrequency(const QString& items, quint32 recordNo,
                                                            quint8 documentNo, int id) {
  LoadTwCommonLibrary();
  return takeArray<TtwArrayOfDouble>(
      ep().twCommon_ContentAnalysis_LeftoverFrequency(in(items), recordNo, documentNo, 0, 0, id),
      id);
}

TtwArrayOfDouble twCommon_ContentAnalysis_LeftoverFrequencyOverall(const QString& items, int id) {
  // The same call with record number 0 and document number 0.
  return twCommon_ContentAnalysis_LeftoverFrequency(items, 0, 0, id);
}

TtwArrayOfLongWord twCommon_ContentAnalysis_CategoryNumberOfRecords(const QString& items, int id) {
  LoadTwCommonLibrary();
  // Record counts come back as an array of LongWord values, copied and then released.
  return takeArray<TtwArrayOfLongWord>(
      ep().twCommon_ContentAnalysis_CategoryNumberOfRecords(in(items), id), id);
}

TtwArrayOfLongWord twCommon_ContentAnalysis_LeftoverNumberOfRecords(const QString& items, int id) {
  LoadTwCommonLibrary();
  return takeArray<TtwArrayOfLongWord>(
      ep().twCommon_ContentAnalysis_LeftoverNumberOfRecords(in(items), id), id);
}

TtwArrayOfDouble twCommon_ContentAnalysis_RecordCategoryFrequencies(quint32 recordNo, int id) {
  LoadTwCommonLibrary();
  // One record's frequencies, copied and then released like the other arrays.
  return takeArray<TtwArrayOfDouble>(
      ep().twCommon_ContentAnalysis_RecordCategoryFrequencies(recordNo, id), id);
}

std::vector<double> twCommon_ContentAnalysis_ItemColumnCounts(const QString& items,
                                                              const std::vector<int>& recordColumn,
                                                              int columns, bool countRecords,
                                                              int id) {
  LoadTwCommonLibrary();
  // Lines are counted by '\n' characters plus one, so "a\nb" gives 2, "a" gives 1, and empty text
  // gives 0.
  const qsizetype lines = items.isEmpty() ? 0 : items.count(QLatin1Char('\n')) + 1;
  // The engine writes straight into this zero-filled buffer of lines x columns values; 2 items and
  // 3 columns give 6. Negative columns count as 0.
  std::vector<double> counts(std::size_t(lines) * std::size_t(std::max(columns, 0)), 0.0);
  // Copies the record-to-column map into the qint32 element type the engine takes.
  std::vector<qint32> map(recordColumn.begin(), recordColumn.end());
  // With no items or no columns the engine is not called, and the zero-filled vector, possibly
  // empty, is returned.
  if (lines == 0 || columns <= 0) return counts;
  // An engine failure returns an empty vector instead of the partly written counts.
  if (!ep().twCommon_ContentAnalysis_ItemColumnCounts(in(items), map.data(), quint32(map.size()),
                                                      columns, countRecords ? 1 : 0, counts.data(),
                                                      id))
    return {};
  return counts;
}

// Generates one location wrapper per name below. Each passes two fixed zero arguments ahead of the
// instance id and copies the records as TtwExpressionLocation.
#define VX_LOCATION(name)                                                                          \
  TtwArrayOfExpressionLocation twCommon_ContentAnalysis_##name(                                    \
      const QString& expression, const QString& unit, qint32 recordNo, quint8 documentNo,          \
      int id) {                                                                                    \
    LoadTwCommonLibrary();                                                                         \
    return takeArray<TtwArrayOfExpressionLocation>(                                                \
        ep().twCommon_ContentAnalysis_##name(in(expression), in(unit), recordNo, documentNo, 0, 0, \
                                             id),                                                  \
        id);                                                                                       \
  }
VX_LOCATION(CategoryLocation)
VX_LOCATION(CategoryLocationSum)
VX_LOCATION(LeftoverLocation)
VX_LOCATION(LeftoverLocationSum)
VX_LOCATION(LeftoverToCategoryLocation)
#undef VX_LOCATION

TtwArrayOfExpressionLocation twCommon_ContentAnalysis_CategoryLocationOverall(
    const QString& expression, const QString& unit, int id) {
  // The same call with record number 0 and document number 0.
  return twCommon_ContentAnalysis_CategoryLocation(expression, unit, 0, 0, id);
}

TtwArrayOfExpressionLocation twCommon_ContentAnalysis_LeftoverLocationOverall(
    const QString& expression, const QString& unit, int id) {
  // The same call with record number 0 and document number 0.
  return twCommon_ContentAnalysis_LeftoverLocation(expression, unit, 0, 0, id);
}

TtwArrayOfExpressionLocation twCommon_ContentAnalysis_LeftoverToCategoryLocationOverall(
    const QString& expression, const QString& unit, int id) {
  // The same call with record number 0 and document number 0.
  return twCommon_ContentAnalysis_LeftoverToCategoryLocation(expression, unit, 0, 0, id);
}

TtwArrayOfExpressionLocation twCommon_ContentAnalysis_LocationOfCategories(const QString& unit,
                                                                           int id) {
  LoadTwCommonLibrary();
  // Four fixed zero arguments go ahead of the instance id.
  return takeArray<TtwArrayOfExpressionLocation>(
      ep().twCommon_ContentAnalysis_LocationOfCategories(in(unit), 0, 0, 0, 0, id), id);
}

// ---- Background jobs ---------------------------------------------------------------------------

void twCommon_ContentAnalysis_ConvertLeftoverToCategory(const QString& words, bool flag, int id) {
  LoadTwCommonLibrary();
  // Starts a background job. Callers poll LeftoverToCategoryIsFinished and
  // LeftoverToCategoryProgress, or block with WaitForLeftoverToCategoryToFinish.
  ep().twCommon_ContentAnalysis_ConvertLeftoverToCategory(in(words), flag ? 1 : 0, id);
}

bool twCommon_ContentAnalysis_LeftoverToCategoryIsFinished(int id) {
  LoadTwCommonLibrary();
  return ep().twCommon_ContentAnalysis_LeftoverToCategoryIsFinished(id) != 0;
}

int twCommon_ContentAnalysis_LeftoverToCategoryProgress(int id) {
  LoadTwCommonLibrary();
  return ep().twCommon_ContentAnalysis_LeftoverToCategoryProgress(id);
}

void twCommon_ContentAnalysis_CreateRecordCategoryFrequenciesTable(const QString& items, int id) {
  LoadTwCommonLibrary();
  // Starts building the table in the background. The Exists, IsFinished and Progress wrappers
  // below report its state.
  ep().twCommon_ContentAnalysis_CreateRecordCategoryFrequenciesTable(in(items), id);
}

bool twCommon_ContentAnalysis_RecordCategoryFrequenciesTableExists(int id) {
  LoadTwCommonLibrary();
  return ep().twCommon_ContentAnalysis_RecordCategoryFrequenciesTableExists(id) != 0;
}

bool twCommon_ContentAnalysis_RecordCategoryFrequenciesTableIsFinished(int id) {
  LoadTwCommonLibrary();
  return ep().twCommon_ContentAnalysis_RecordCategoryFrequenciesTableIsFinished(id) != 0;
}

int twCommon_ContentAnalysis_RecordCategoryFrequenciesTableProgress(int id) {
  LoadTwCommonLibrary();
  return ep().twCommon_ContentAnalysis_RecordCategoryFrequenciesTableProgress(id);
}

bool twCommon_ContentAnalysis_CreateOccurrenceMatrixRowsCols(const QString& items,
                                                             const QString& recordList,
                                                             TtwArrayOfArrayOfLongWord& matrix,
                                                             const QString& unit, qint32 windowSize,
                                                             qint32 option) {
  // Must come first: prepareMatrix loads the library, without which ep() would still hold null
  // pointers. The engine then writes into the matrix through exchangeData in the background. This
  // function always returns true, and callers should wait for OccurrenceMatrixIsFinished before
  // reading the matrix.
  prepareMatrix(matrix, items, binding().occurrenceMatrices);
  ep().twCommon_ContentAnalysis_CreateOccurrenceMatrix(in(items), matrix.exchangeData(), in(unit),
                                                       windowSize, option, in(recordList));
  return true;
}

bool twCommon_ContentAnalysis_CreateOccurrenceMatrix(const QString& items,
                                                     TtwArrayOfArrayOfLongWord& matrix,
                                                     const QString& unit, qint32 windowSize,
                                                     qint32 option) {
  // The same job with an empty record list.
  return twCommon_ContentAnalysis_CreateOccurrenceMatrixRowsCols(items, QString(), matrix, unit,
                                                                 windowSize, option);
}

bool twCommon_ContentAnalysis_OccurrenceMatrixIsFinished(int id) {
  LoadTwCommonLibrary();
  // A true answer also drops every kept occurrence matrix.
  return releaseWhenFinished(ep().twCommon_ContentAnalysis_OccurrenceMatrixIsFinished(id) != 0,
                             binding().occurrenceMatrices);
}

int twCommon_ContentAnalysis_OccurrenceMatrixProgress(int id) {
  LoadTwCommonLibrary();
  return ep().twCommon_ContentAnalysis_OccurrenceMatrixProgress(id);
}

namespace {
// Shared by both element types. The LongWord overload passes option 0 and the double overload
// passes 1. The data pointer is cast to the untyped form the engine entry point takes.
template <class Matrix>
void createFrequencyMatrix(const QString& items, Matrix& matrix, const QString& unit,
                           qint32 windowSize, qint32 option) {
  prepareMatrix(matrix, items, binding().frequencyMatrices);
  ep().twCommon_ContentAnalysis_CreateFrequencyMatrix(
      in(items), reinterpret_cast<void* const*>(matrix.exchangeData()), in(unit), windowSize,
      option);
}
}  // namespace

bool twCommon_ContentAnalysis_CreateFrequencyMatrix(const QString& items,
                                                    TtwArrayOfArrayOfLongWord& matrix,
                                                    const QString& unit, qint32 windowSize) {
  // Always returns true; FrequencyMatrixIsFinished reports when the matrix is filled.
  createFrequencyMatrix(items, matrix, unit, windowSize, 0);
  return true;
}

bool twCommon_ContentAnalysis_CreateFrequencyMatrix(const QString& items,
                                                    TtwArrayOfArrayOfDouble& matrix,
                                                    const QString& unit, qint32 windowSize) {
  // Same as the LongWord overload but with option 1; also always returns true.
  createFrequencyMatrix(items, matrix, unit, windowSize, 1);
  return true;
}

bool twCommon_ContentAnalysis_FrequencyMatrixIsFinished(int id) {
  LoadTwCommonLibrary();
  // A true answer also drops every kept frequency matrix.
  return releaseWhenFinished(ep().twCommon_ContentAnalysis_FrequencyMatrixIsFinished(id) != 0,
                             binding().frequencyMatrices);
}

// ---- Math ----------------------------------------------------------------------------------

bool twCommon_Math_NNMF(const TtwArrayOfArrayOfDouble& matrix, TtwArrayOfArrayOfDouble& result,
                        int rows, int factors, int iterations, int option, int seed,
                        const QString& text) {
  // The result is cleared first, so both the early false return and a load failure leave it empty.
  result.clear();
  LoadTwCommonLibrary();
  // Non-positive rows or an empty matrix return false without calling the engine.
  if (rows <= 0 || matrix.isEmpty()) return false;
  // The engine writes into a result of factors x input columns; a 100 x 20 input with 5 factors
  // gives a 5 x 20 result.
  result.resize(factors, matrix.columnCount());
  return ep().twCommon_Math_NNMF(matrix.exchangeData(), result.exchangeData(), rows, factors,
                                 iterations, option, seed, in(text)) != 0;
}

// ---- Lemmatizer and RegEx ----------------------------------------------------------------------

QString twCommon_Lemmatizer_Lemmatize(const QString& text, const QString& language) {
  LoadTwCommonLibrary();
  // Not tied to an instance, so the result is released through the general clear call.
  return takeGeneralText(ep().twCommon_Lemmatizer_Lemmatize(in(text), in(language)));
}

QString twCommon_RegEx_Test(const QString& pattern, const QString& text, const QString& separator) {
  LoadTwCommonLibrary();
  // The result text is copied, then released through the general clear call.
  return takeGeneralText(ep().twCommon_RegEx_Test(in(pattern), in(text), in(separator)));
}

// ---- PhraseExtractor ------------------------------------------------------------------------

void twCommon_PhraseExtractor_Create(int minWords, int maxWords, int minFrequency, bool countCases,
                                     int option) {
  LoadTwCommonLibrary();
  // A zero engine result throws runtime_error carrying the engine's own error message.
  if (!ep().twCommon_PhraseExtractor_Create(minWords, maxWords, minFrequency, countCases ? 1 : 0,
                                            option))
    throw std::runtime_error(twCommon_ErrorMessage().toStdString());
}

void twCommon_PhraseExtractor_Destroy() {
  LoadTwCommonLibrary();
  ep().twCommon_PhraseExtractor_Destroy();
}

void twCommon_PhraseExtractor_SetHapaxIsActive(bool value) {
  LoadTwCommonLibrary();
  ep().twCommon_PhraseExtractor_SetHapaxIsActive(value ? 1 : 0);
}

bool twCommon_PhraseExtractor_ExtractPhrases(const QString& text, quint32 recordNo) {
  LoadTwCommonLibrary();
  return ep().twCommon_PhraseExtractor_ExtractPhrases(in(text), recordNo) != 0;
}

void twCommon_PhraseExtractor_StartPhraseAnalysis(int wanted) {
  LoadTwCommonLibrary();
  // Starts the analysis. The IsFinished, Step and StepProgress wrappers report on it, and
  // StopPhraseAnalysis ends it.
  ep().twCommon_PhraseExtractor_StartPhraseAnalysis(wanted);
}

void twCommon_PhraseExtractor_StopPhraseAnalysis() {
  LoadTwCommonLibrary();
  ep().twCommon_PhraseExtractor_StopPhraseAnalysis();
}

bool twCommon_PhraseExtractor_PhraseAnalysisIsFinished() {
  LoadTwCommonLibrary();
  return ep().twCommon_PhraseExtractor_PhraseAnalysisIsFinished() != 0;
}

quint8 twCommon_PhraseExtractor_PhraseAnalysisStep() {
  LoadTwCommonLibrary();
  return ep().twCommon_PhraseExtractor_PhraseAnalysisStep();
}

quint8 twCommon_PhraseExtractor_PhraseAnalysisStepProgress() {
  LoadTwCommonLibrary();
  return ep().twCommon_PhraseExtractor_PhraseAnalysisStepProgress();
}

QString twCommon_PhraseExtractor_PhraseList() {
  LoadTwCommonLibrary();
  // The phrase list is copied, then released through the general clear call.
  return takeGeneralText(ep().twCommon_PhraseExtractor_PhraseList());
}

bool twCommon_PhraseExtractor_SavePhraseHits(const QString& posFile, const QString& secFile) {
  LoadTwCommonLibrary();
  // Any nonzero engine result counts as saved.
  return ep().twCommon_PhraseExtractor_SavePhraseHits(in(posFile), in(secFile)) != 0;
}

// ---- LanguageDetector --------------------------------------------------------------------------

bool twCommon_LanguageDetector_Create(const QString& modelFolder) {
  LoadTwCommonLibrary();
  // Any nonzero engine result counts as created.
  return ep().twCommon_LanguageDetector_Create(in(modelFolder)) != 0;
}

QString twCommon_LanguageDetector_Guess(const QString& text, int maxChars) {
  LoadTwCommonLibrary();
  // The copy comes first; the result is then released through the detector's own clear call, not
  // an instance or the general one.
  QString s = copyText(ep().twCommon_LanguageDetector_Guess(in(text), maxChars));
  ep().twCommon_LanguageDetector_ClearDLLReturnObject();
  return s;
}

void twCommon_LanguageDetector_Destroy() {
  LoadTwCommonLibrary();
  ep().twCommon_LanguageDetector_Destroy();
}

// ---- twSystemUtils ---------------------------------------------------------------------------

QString twSystemUtils::twCreateUniqueId(const QString& separator, bool onlySecondGroup) {
  // Tries up to three times and pauses 10 ms only between tries, not after the last one. If every
  // UUID is null, it throws.
  QUuid id;
  for (int attempt = 0; attempt < 3; ++attempt) {
    id = QUuid::createUuid();
    if (!id.isNull()) break;
    if (attempt < 2) QThread::msleep(10);
  }
  if (id.isNull()) throw std::runtime_error("twSystemUtils.twCreateUniqueId: CreateGUID");
  // Zero-pads to the given width and uppercases, so 0xab with 4 digits gives "00AB".
  auto hex = [](quint64 v, int digits) {
    return QStringLiteral("%1").arg(v, digits, 16, QLatin1Char('0')).toUpper();
  };
  // Only the 4 hex digits of data2.
  if (onlySecondGroup) return hex(id.data2, 4);
  // The first three groups have 8, 4 and 4 digits.
  QStringList groups{hex(id.data1, 8), hex(id.data2, 4), hex(id.data3, 4)};
  // Each of the eight bytes of data4 is its own 2-digit group, so the separator falls between
  // every pair of them: eleven groups in all.
  for (int k = 0; k < 8; ++k) groups << hex(id.data4[k], 2);
  return groups.join(separator);
}

}  // namespace vx
