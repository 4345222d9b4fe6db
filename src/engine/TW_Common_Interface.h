#pragma once
// Binding of the text engine, libTW_Common.so (libs/twcommon; its README.md is
// the engine's full contract).
//
// Loading: the first wrapper call loads the library from the folder of the
// running program and binds every entry point by name. Only tests and tools
// choose another library, through setTwCommonLibraryPath(); the environment is
// never read for it, so the shipped program runs no engine but its own. A
// missing library raises TwCommonLoadError with
// "Unable to load TW_Common.dll"; a missing entry point raises it with
// "function <name> not found" (entry point with a result) or
// "procedure <name> not found". After a failed load the library is released
// and every later call raises the same error until UnloadTwCommonLibrary()
// resets the binding.
//
// Wrappers: one per entry point, named like it. Texts go in as QString (UTF-16,
// passed without copying) and come back as QString; lists are one item per
// line (CR LF). Arrays come back as copies. Every engine-owned result is
// released right after the copy through its family's release entry point.
//
// Instances: ContentAnalysis wrappers take the instance id last; 0 is the
// default instance (the main instance unless SetDefaultInstanceId redirected
// it). Create and CreateClone mark the new instance as driven by the program
// (SetDLLCall 1).
//
// Background jobs: ConvertLeftoverToCategory, CreateRecordCategoryFrequenciesTable,
// CreateOccurrenceMatrix(RowsCols) and CreateFrequencyMatrix return at once;
// poll the matching IsFinished/Progress wrappers. A matrix handed to a job is
// allocated by the wrapper and kept alive by the binding until the job is
// seen finished, so dropping it early is harmless.
//
// All wrappers are meant for the main thread.
#include <QString>
#include <stdexcept>

#include "engine/twTypes.h"

namespace vx {

class TwCommonLoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// File name of the engine in the program folder.
inline constexpr const char* kTwCommonLibraryFileName = "libTW_Common.so";

// Full path of the library to load; empty restores the default (the program's
// own folder). Takes effect at the next load.
void setTwCommonLibraryPath(const QString& path);
QString twCommonLibraryPath();

// True when the library is ready; raises TwCommonLoadError otherwise.
bool LoadTwCommonLibrary();
// Releases the library and clears a remembered load failure.
void UnloadTwCommonLibrary();
bool TwCommonLibraryIsLoaded();

// ---- General ------------------------------------------------------------------
QString twCommon_ErrorMessage();  // last error of the library, empty when none
void twCommon_SetDebugModeIsActive(bool active);

// ---- ContentAnalysis: instances -------------------------------------------------
int twCommon_ContentAnalysis_Create();             // new instance id
int twCommon_ContentAnalysis_CreateClone(int id);  // copy of the configuration, no texts
void twCommon_ContentAnalysis_SetDLLCall(bool value, int id);
void twCommon_ContentAnalysis_SetDefaultInstanceId(int id);  // 0 restores the main instance
void twCommon_ContentAnalysis_Destroy(int id);
void twCommon_ContentAnalysis_Clear(int id);  // texts and results gone, configuration kept

// ---- ContentAnalysis: configuration (kept until set again) --------------------------
void twCommon_ContentAnalysis_SetAcceptedCharacters(const QString& chars, int id);
void twCommon_ContentAnalysis_SetEmbeddedCharacters(const QString& chars, int id);
void twCommon_ContentAnalysis_SetAcceptNumericalCharacters(bool value, int id);
void twCommon_ContentAnalysis_SetCaseSensitive(bool value, int id);
void twCommon_ContentAnalysis_SetTextInBracketsOnly(bool value, int id);
void twCommon_ContentAnalysis_SetTextNotInBracesOnly(bool value, int id);
void twCommon_ContentAnalysis_SetTextNotInBracketsOnly(bool value, int id);
void twCommon_ContentAnalysis_SetLemmatizerFileName(const QString& fileName, int id);
void twCommon_ContentAnalysis_SetLemmatizerIsActive(bool value, int id);
void twCommon_ContentAnalysis_SetStemmerLanguage(const QString& language, int id);
void twCommon_ContentAnalysis_SetStemmerIsActive(bool value, int id);
void twCommon_ContentAnalysis_SetWorkOnDisk(bool value, int id);
// One word, pattern or "_" phrase per line.
void twCommon_ContentAnalysis_SetExclusionList(const QString& text, int id);
void twCommon_ContentAnalysis_SetExclusionIsActive(bool value, int id);
// One "word=replacement" per line.
void twCommon_ContentAnalysis_SetSubstitutionList(const QString& text, int id);
void twCommon_ContentAnalysis_SetSubstitutionIsActive(bool value, int id);
// Lines: category TAB expression TAB weight.
void twCommon_ContentAnalysis_DictionaryCustom(const QString& text, int id);
void twCommon_ContentAnalysis_SetDictionaryIsActive(bool value, int id);
void twCommon_ContentAnalysis_SetUseRecordWeight(bool value, int id);
void twCommon_ContentAnalysis_SetRecordWeight(double weight, int id);
void twCommon_ContentAnalysis_DbFileName(const QString& fileName, int id);

// ---- ContentAnalysis: processing ------------------------------------------------------
void twCommon_ContentAnalysis_DbOpen(int id);
void twCommon_ContentAnalysis_DbClose(int id);
void twCommon_ContentAnalysis_BeginUpdate(int id);
void twCommon_ContentAnalysis_EndUpdate(int id);
// False when the engine refused the document (twCommon_ErrorMessage says why).
bool twCommon_ContentAnalysis_ProcessTextString(const QString& text, quint32 recordNo,
                                                quint8 documentNo, quint8 option, int id);
bool twCommon_ContentAnalysis_DbIndexingIsFinished(int id);
double twCommon_ContentAnalysis_DbIndexingETC(int id);  // days since 30 Dec 1899
void twCommon_ContentAnalysis_DbWaitForIndexingToFinish(int id);

// ---- ContentAnalysis: lists (one item per line) ------------------------------------------
QString twCommon_ContentAnalysis_Categories(int id);
QString twCommon_ContentAnalysis_Leftovers(int id);  // passes the options 1 and 1
QString twCommon_ContentAnalysis_CategoryListOfExpressions(const QString& category, int id);
QString twCommon_ContentAnalysis_CategoriesAndFrequenciesFromText(const QString& text, int id);
QString twCommon_ContentAnalysis_Sentences(const QString& text, int option = 0);
QString twCommon_ContentAnalysis_Tokens(int id);  // the distinct forms of the run (option 1)
QString twCommon_ContentAnalysis_SparsedText(quint32 recordNo, const QString& unit, int id);
QString twCommon_ContentAnalysis_TokenTransformations(int id);
QString twCommon_ContentAnalysis_StemmerLanguages(int id = 0);
QString twCommon_ContentAnalysis_Lemmatize(const QString& text, const QString& listOrLanguage,
                                           int id);
bool twCommon_ContentAnalysis_IsExpressionExcluded(const QString& expression, int id);
void twCommon_ContentAnalysis_RenameCategory(const QString& oldName, const QString& newName,
                                             int id);

// ---- ContentAnalysis: counts of the batch -------------------------------------------------
quint32 twCommon_ContentAnalysis_NumberOfTokens(int id);
quint32 twCommon_ContentAnalysis_NumberOfTypes(int id);
quint32 twCommon_ContentAnalysis_NumberOfSentences(int id);
quint32 twCommon_ContentAnalysis_NumberOfParagraphsNotEmpty(int id);
quint32 twCommon_ContentAnalysis_NumberOfDocuments(int id);
quint32 twCommon_ContentAnalysis_NumberOfLeftovers(int id);
quint32 twCommon_ContentAnalysis_NumberOfExclusionHits(int id);
quint32 twCommon_ContentAnalysis_NumberOfTokenHits(int id);
quint32 twCommon_ContentAnalysis_NumberOfSentenceHits(int id);
quint32 twCommon_ContentAnalysis_NumberOfParagraphHits(int id);
quint32 twCommon_ContentAnalysis_NumberOfRecordHits(int id);
quint32 twCommon_ContentAnalysis_NumberOfDocumentHits(int id);
quint32 twCommon_ContentAnalysis_NumberOfTokensInDocument(int id);

// ---- ContentAnalysis: arrays (one value per line of `items`) ---------------------------------
// Record 0 and document 0 mean the whole collection.
TtwArrayOfDouble twCommon_ContentAnalysis_CategoryFrequency(const QString& items, quint32 recordNo,
                                                            quint8 documentNo, int id);
TtwArrayOfDouble twCommon_ContentAnalysis_CategoryFrequencyOverall(const QString& items, int id);
TtwArrayOfDouble twCommon_ContentAnalysis_LeftoverFrequency(const QString& items, quint32 recordNo,
                                                            quint8 documentNo, int id);
TtwArrayOfDouble twCommon_ContentAnalysis_LeftoverFrequencyOverall(const QString& items, int id);
TtwArrayOfLongWord twCommon_ContentAnalysis_CategoryNumberOfRecords(const QString& items, int id);
TtwArrayOfLongWord twCommon_ContentAnalysis_LeftoverNumberOfRecords(const QString& items, int id);
// Needs the record-by-category table; values in the order of the table's item list.
TtwArrayOfDouble twCommon_ContentAnalysis_RecordCategoryFrequencies(quint32 recordNo, int id);

// items x columns counts, row-major, in one pass over each item's records:
// every record r with recordColumn[r] >= 0 adds the item's weighted frequency in r
// (or 1 per record holding it, countRecords) to that column. Empty on failure.
// `items` are CR LF separated lines.
std::vector<double> twCommon_ContentAnalysis_ItemColumnCounts(const QString& items,
                                                              const std::vector<int>& recordColumn,
                                                              int columns, bool countRecords,
                                                              int id);

// Units: "W" one location per hit, "S" sentence, "P" paragraph, "D" document,
// "R" record (one location per unit holding the item, Frequency summed).
// recordNo / documentNo restrict the hits (0: all).
TtwArrayOfExpressionLocation twCommon_ContentAnalysis_CategoryLocation(const QString& expression,
                                                                       const QString& unit,
                                                                       qint32 recordNo,
                                                                       quint8 documentNo, int id);
TtwArrayOfExpressionLocation twCommon_ContentAnalysis_CategoryLocationOverall(
    const QString& expression, const QString& unit, int id);
TtwArrayOfExpressionLocation twCommon_ContentAnalysis_CategoryLocationSum(
    const QString& expressions, const QString& unit, qint32 recordNo, quint8 documentNo, int id);
TtwArrayOfExpressionLocation twCommon_ContentAnalysis_LeftoverLocation(const QString& expression,
                                                                       const QString& unit,
                                                                       qint32 recordNo,
                                                                       quint8 documentNo, int id);
TtwArrayOfExpressionLocation twCommon_ContentAnalysis_LeftoverLocationOverall(
    const QString& expression, const QString& unit, int id);
TtwArrayOfExpressionLocation twCommon_ContentAnalysis_LeftoverLocationSum(
    const QString& expressions, const QString& unit, qint32 recordNo, quint8 documentNo, int id);
TtwArrayOfExpressionLocation twCommon_ContentAnalysis_LeftoverToCategoryLocation(
    const QString& expression, const QString& unit, qint32 recordNo, quint8 documentNo, int id);
TtwArrayOfExpressionLocation twCommon_ContentAnalysis_LeftoverToCategoryLocationOverall(
    const QString& expression, const QString& unit, int id);
TtwArrayOfExpressionLocation twCommon_ContentAnalysis_LocationOfCategories(const QString& unit,
                                                                           int id);

// ---- ContentAnalysis: background jobs --------------------------------------------------------
void twCommon_ContentAnalysis_ConvertLeftoverToCategory(const QString& words, bool flag, int id);
bool twCommon_ContentAnalysis_LeftoverToCategoryIsFinished(int id);
int twCommon_ContentAnalysis_LeftoverToCategoryProgress(int id);
void twCommon_ContentAnalysis_WaitForLeftoverToCategoryToFinish(int id);
void twCommon_ContentAnalysis_CreateRecordCategoryFrequenciesTable(const QString& items, int id);
bool twCommon_ContentAnalysis_RecordCategoryFrequenciesTableExists(int id);
bool twCommon_ContentAnalysis_RecordCategoryFrequenciesTableIsFinished(int id);
int twCommon_ContentAnalysis_RecordCategoryFrequenciesTableProgress(int id);
void twCommon_ContentAnalysis_DeleteRecordCategoryFrequenciesTable(int id);

// Occurrence counts on the default instance: matrix is sized n x n (n = lines of
// `items`) and filled in the background; entry (i, j) = units holding both
// items, (i, i) = units holding item i. Unit "R", "D", "P" or "S"; a window of
// n words counts neighbours at most n - 1 tokens away inside the unit.
bool twCommon_ContentAnalysis_CreateOccurrenceMatrix(const QString& items,
                                                     TtwArrayOfArrayOfLongWord& matrix,
                                                     const QString& unit, qint32 windowSize = 0,
                                                     qint32 option = 0);
// The same for the listed records only (one record number per line).
bool twCommon_ContentAnalysis_CreateOccurrenceMatrixRowsCols(
    const QString& items, const QString& recordList, TtwArrayOfArrayOfLongWord& matrix,
    const QString& unit, qint32 windowSize = 0, qint32 option = 0);
bool twCommon_ContentAnalysis_OccurrenceMatrixIsFinished(int id);
int twCommon_ContentAnalysis_OccurrenceMatrixProgress(int id);
// Frequency matrices, n x n, filled in the background; the row type gives the
// engine's option. Counts (option 0): [i][j] = frequency of item j summed over
// the units holding item i, rounded half to even; [i][i] = frequency of item i.
bool twCommon_ContentAnalysis_CreateFrequencyMatrix(const QString& items,
                                                    TtwArrayOfArrayOfLongWord& matrix,
                                                    const QString& unit, qint32 windowSize = 0);
// Squared cosines (option 1): entry (i, j) is the squared cosine of the items'
// frequency vectors over the units (its square root is the cosine).
bool twCommon_ContentAnalysis_CreateFrequencyMatrix(const QString& items,
                                                    TtwArrayOfArrayOfDouble& matrix,
                                                    const QString& unit, qint32 windowSize = 0);
bool twCommon_ContentAnalysis_FrequencyMatrixIsFinished(int id);

// ---- Lemmatizer and RegEx ----------------------------------------------------------------------
// Empty when no lemmatization list for `language` is found.
QString twCommon_Lemmatizer_Lemmatize(const QString& text, const QString& language);
// The matches of `pattern` in `text` joined by `separator`; empty on no match or a bad pattern.
QString twCommon_RegEx_Test(const QString& pattern, const QString& text, const QString& separator);
// ---- Math ---------------------------------------------------------------------
// Non-negative factorization of a rows x m matrix into `factors` rows of m
// loadings (each row scaled to a largest value of 1); option 6 is the only mode.
// An empty input calls nothing and leaves the result empty; false with the
// engine's error text (twCommon_ErrorMessage) when the engine refuses.
bool twCommon_Math_NNMF(const TtwArrayOfArrayOfDouble& matrix, TtwArrayOfArrayOfDouble& result,
                        int rows, int factors, int iterations, int option, int seed,
                        const QString& text);

// ---- PhraseExtractor (one extractor in the engine) ----------------------------------------
// Create replaces the extractor (raises on failure); it counts like the default
// instance at that moment. StartPhraseAnalysis returns at once: poll
// PhraseAnalysisIsFinished. PhraseList: lines of phrase, frequency, cases and
// length separated by character 31. SavePhraseHits writes "hits.pos" and
// "Hits.sec" layouts to the two files.
void twCommon_PhraseExtractor_Create(int minWords, int maxWords, int minFrequency, bool countCases,
                                     int option);
void twCommon_PhraseExtractor_Destroy();
void twCommon_PhraseExtractor_SetHapaxIsActive(bool value);
bool twCommon_PhraseExtractor_ExtractPhrases(const QString& text, quint32 recordNo);
void twCommon_PhraseExtractor_StartPhraseAnalysis(int wanted);
void twCommon_PhraseExtractor_StopPhraseAnalysis();
bool twCommon_PhraseExtractor_PhraseAnalysisIsFinished();
quint8 twCommon_PhraseExtractor_PhraseAnalysisStep();
quint8 twCommon_PhraseExtractor_PhraseAnalysisStepProgress();
QString twCommon_PhraseExtractor_PhraseList();
bool twCommon_PhraseExtractor_SavePhraseHits(const QString& posFile, const QString& secFile);

// ---- LanguageDetector --------------------------------------------------------------------------
// One detector for the program: the models listed by "fpdb.conf" in `modelFolder` when that
// file is there, else the system's. False when no model set can be read.
bool twCommon_LanguageDetector_Create(const QString& modelFolder);
// "<lower-case English name>\t<language code>" of the first `maxChars` characters; empty when
// the text is too short to tell, matches no language, or no detector was created.
QString twCommon_LanguageDetector_Guess(const QString& text, int maxChars);
void twCommon_LanguageDetector_Destroy();

// ---- twSystemUtils ---------------------------------------------------------------------------
namespace twSystemUtils {
// A new GUID as text: its first group as 8 upper-case hexadecimal digits, the
// second and third as 4, the first two bytes of the fourth as 2 + 2 and its
// last six bytes as 2 each, the groups joined by `separator`; with
// onlySecondGroup, only the second group's 4 digits. A failed creation is
// tried again twice after 10 ms, then raises std::runtime_error
// "twSystemUtils.twCreateUniqueId: CreateGUID".
QString twCreateUniqueId(const QString& separator, bool onlySecondGroup);
}  // namespace twSystemUtils

}  // namespace vx
