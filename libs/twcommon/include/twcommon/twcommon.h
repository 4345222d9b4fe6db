/* TW_Common text engine: the C entry points (libTW_Common.so).
 *
 * Contract in brief (README.md beside the library has the full text):
 * - Strings go in as NUL-terminated UTF-16 texts; a null pointer reads as "".
 * - String and array results belong to the engine. Copy them, then release
 *   them with the family's release entry point (twCommon_ContentAnalysis_
 *   ClearDLLReturnObject with the same instance id, or twCommon_ClearDLLReturnObject
 *   for Sentences, Lemmatizer_Lemmatize and RegEx_Test). A null result is an
 *   empty text or array.
 * - An array result points at its first element; its 32-bit element count
 *   stands in the 4 bytes before it (twArrayLength), a 32-bit reference count
 *   before that. Matrices handed to the engine use the same layout: an array
 *   of row pointers, each row an array.
 * - ContentAnalysis entry points take the instance id last; 0 is the default
 *   instance (the main instance unless SetDefaultInstanceId redirected it).
 * - No entry point throws; failures leave a text for twCommon_ErrorMessage.
 */
#ifndef TWCOMMON_TWCOMMON_H
#define TWCOMMON_TWCOMMON_H

#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#if defined(TWCOMMON_BUILDING)
#define TW_API __attribute__((visibility("default")))
#else
#define TW_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef uint8_t twBool;
typedef int32_t twInstanceId;

/* One hit of an expression: 40 bytes, fields at fixed offsets. Positions count
 * UTF-16 code units of the text as handed to the engine, from 1, end inclusive. */
typedef struct twExpressionLocation {
  uint8_t DocumentNo;          /* 0: document number within the record */
  uint8_t Padding1[3];         /* 1 */
  uint32_t ExpressionPosEnd;   /* 4 */
  uint32_t ExpressionPosStart; /* 8 */
  uint32_t Padding2;           /* 12 */
  double Frequency;            /* 16: weighted frequency of this location */
  uint32_t ParagraphNo;        /* 24: line of the document, from 1 */
  uint32_t RecordNo;           /* 28 */
  uint32_t SentenceNo;         /* 32: sentence of the document, from 1 */
  uint32_t Padding3;           /* 36 */
} twExpressionLocation;

/* Header that precedes the elements of every array result and matrix row. */
typedef struct twArrayHeader {
  int32_t RefCount;
  uint32_t Length;
} twArrayHeader;

static inline uint32_t twArrayLength(const void* elements) {
  return elements ? ((const twArrayHeader*)((const char*)elements - sizeof(twArrayHeader)))->Length
                  : 0u;
}

/* ---- General ---------------------------------------------------------- */
TW_API const char16_t* twCommon_ErrorMessage(void);
TW_API void twCommon_SetDebugModeIsActive(twBool active);
TW_API void twCommon_ClearDLLReturnObject(void);

/* ---- ContentAnalysis: instances ---------------------------------------- */
TW_API twInstanceId twCommon_ContentAnalysis_Create(void);
TW_API twInstanceId twCommon_ContentAnalysis_CreateClone(twInstanceId id);
TW_API void twCommon_ContentAnalysis_SetDLLCall(twBool value, twInstanceId id);
TW_API void twCommon_ContentAnalysis_SetDefaultInstanceId(twInstanceId id);
TW_API void twCommon_ContentAnalysis_Destroy(twInstanceId id);
TW_API void twCommon_ContentAnalysis_Clear(twInstanceId id);
TW_API void twCommon_ContentAnalysis_ClearDLLReturnObject(twInstanceId id);

/* ---- ContentAnalysis: configuration ------------------------------------- */
TW_API void twCommon_ContentAnalysis_SetAcceptedCharacters(const char16_t* chars, twInstanceId id);
TW_API void twCommon_ContentAnalysis_SetEmbeddedCharacters(const char16_t* chars, twInstanceId id);
TW_API void twCommon_ContentAnalysis_SetAcceptNumericalCharacters(twBool value, twInstanceId id);
TW_API void twCommon_ContentAnalysis_SetCaseSensitive(twBool value, twInstanceId id);
TW_API void twCommon_ContentAnalysis_SetTextInBracketsOnly(twBool value, twInstanceId id);
TW_API void twCommon_ContentAnalysis_SetTextNotInBracesOnly(twBool value, twInstanceId id);
TW_API void twCommon_ContentAnalysis_SetTextNotInBracketsOnly(twBool value, twInstanceId id);
TW_API void twCommon_ContentAnalysis_SetLemmatizerFileName(const char16_t* fileName,
                                                           twInstanceId id);
TW_API void twCommon_ContentAnalysis_SetLemmatizerIsActive(twBool value, twInstanceId id);
TW_API void twCommon_ContentAnalysis_SetStemmerLanguage(const char16_t* language, twInstanceId id);
TW_API void twCommon_ContentAnalysis_SetStemmerIsActive(twBool value, twInstanceId id);
TW_API void twCommon_ContentAnalysis_SetWorkOnDisk(twBool value, twInstanceId id);
TW_API void twCommon_ContentAnalysis_SetExclusionList(const char16_t* text, twInstanceId id);
TW_API void twCommon_ContentAnalysis_SetExclusionIsActive(twBool value, twInstanceId id);
TW_API void twCommon_ContentAnalysis_SetSubstitutionList(const char16_t* text, twInstanceId id);
TW_API void twCommon_ContentAnalysis_SetSubstitutionIsActive(twBool value, twInstanceId id);
TW_API void twCommon_ContentAnalysis_DictionaryCustom(const char16_t* text, twInstanceId id);
TW_API void twCommon_ContentAnalysis_SetDictionaryIsActive(twBool value, twInstanceId id);
TW_API void twCommon_ContentAnalysis_SetUseRecordWeight(twBool value, twInstanceId id);
TW_API void twCommon_ContentAnalysis_SetRecordWeight(double weight, twInstanceId id);
TW_API void twCommon_ContentAnalysis_DbFileName(const char16_t* fileName, twInstanceId id);

/* ---- ContentAnalysis: processing ----------------------------------------- */
TW_API void twCommon_ContentAnalysis_DbOpen(twInstanceId id);
TW_API void twCommon_ContentAnalysis_DbClose(twInstanceId id);
TW_API void twCommon_ContentAnalysis_BeginUpdate(twInstanceId id);
TW_API void twCommon_ContentAnalysis_EndUpdate(twInstanceId id);
/* 1 when the document was taken, 0 on failure (see twCommon_ErrorMessage). */
TW_API twBool twCommon_ContentAnalysis_ProcessTextString(const char16_t* text, uint32_t recordNo,
                                                         uint8_t documentNo, uint8_t option,
                                                         twInstanceId id);
TW_API twBool twCommon_ContentAnalysis_DbIndexingIsFinished(twInstanceId id);
TW_API double twCommon_ContentAnalysis_DbIndexingETC(twInstanceId id);
TW_API void twCommon_ContentAnalysis_DbWaitForIndexingToFinish(twInstanceId id);

/* ---- ContentAnalysis: lists (CR LF between lines) ---------------------------- */
TW_API const char16_t* twCommon_ContentAnalysis_Categories(twInstanceId id);
TW_API const char16_t* twCommon_ContentAnalysis_Leftovers(twBool option1, twBool option2,
                                                          twInstanceId id);
TW_API const char16_t* twCommon_ContentAnalysis_CategoryListOfExpressions(const char16_t* category,
                                                                          twInstanceId id);
TW_API const char16_t* twCommon_ContentAnalysis_CategoriesAndFrequenciesFromText(
    const char16_t* text, twInstanceId id);
TW_API const char16_t* twCommon_ContentAnalysis_Sentences(const char16_t* text, int32_t option);
TW_API const char16_t* twCommon_ContentAnalysis_Tokens(twBool option, twInstanceId id);
TW_API const char16_t* twCommon_ContentAnalysis_SparsedText(uint32_t recordNo, const char16_t* unit,
                                                            twInstanceId id);
TW_API const char16_t* twCommon_ContentAnalysis_TokenTransformations(twInstanceId id);
TW_API const char16_t* twCommon_ContentAnalysis_StemmerLanguages(twInstanceId id);
TW_API const char16_t* twCommon_ContentAnalysis_Lemmatize(const char16_t* text,
                                                          const char16_t* listOrLanguage,
                                                          twInstanceId id);
TW_API twBool twCommon_ContentAnalysis_IsExpressionExcluded(const char16_t* expression,
                                                            twInstanceId id);
TW_API void twCommon_ContentAnalysis_RenameCategory(const char16_t* oldName,
                                                    const char16_t* newName, twInstanceId id);

/* ---- ContentAnalysis: counts of the batch --------------------------------- */
TW_API uint32_t twCommon_ContentAnalysis_NumberOfTokens(twInstanceId id);
TW_API uint32_t twCommon_ContentAnalysis_NumberOfTypes(twInstanceId id);
TW_API uint32_t twCommon_ContentAnalysis_NumberOfSentences(twInstanceId id);
TW_API uint32_t twCommon_ContentAnalysis_NumberOfParagraphsNotEmpty(twInstanceId id);
TW_API uint32_t twCommon_ContentAnalysis_NumberOfDocuments(twInstanceId id);
TW_API uint32_t twCommon_ContentAnalysis_NumberOfLeftovers(twInstanceId id);
TW_API uint32_t twCommon_ContentAnalysis_NumberOfExclusionHits(twInstanceId id);
TW_API uint32_t twCommon_ContentAnalysis_NumberOfTokenHits(twInstanceId id);
TW_API uint32_t twCommon_ContentAnalysis_NumberOfSentenceHits(twInstanceId id);
TW_API uint32_t twCommon_ContentAnalysis_NumberOfParagraphHits(twInstanceId id);
TW_API uint32_t twCommon_ContentAnalysis_NumberOfRecordHits(twInstanceId id);
TW_API uint32_t twCommon_ContentAnalysis_NumberOfDocumentHits(twInstanceId id);
TW_API uint32_t twCommon_ContentAnalysis_NumberOfTokensInDocument(twInstanceId id);

/* ---- ContentAnalysis: arrays ------------------------------------------------ */
TW_API const double* twCommon_ContentAnalysis_CategoryFrequency(const char16_t* items,
                                                                uint32_t recordNo,
                                                                uint8_t documentNo, int32_t option1,
                                                                int32_t option2, twInstanceId id);
TW_API const double* twCommon_ContentAnalysis_LeftoverFrequency(const char16_t* items,
                                                                uint32_t recordNo,
                                                                uint8_t documentNo, int32_t option1,
                                                                int32_t option2, twInstanceId id);
TW_API const uint32_t* twCommon_ContentAnalysis_CategoryNumberOfRecords(const char16_t* items,
                                                                        twInstanceId id);
TW_API const uint32_t* twCommon_ContentAnalysis_LeftoverNumberOfRecords(const char16_t* items,
                                                                        twInstanceId id);
TW_API const double* twCommon_ContentAnalysis_RecordCategoryFrequencies(uint32_t recordNo,
                                                                        twInstanceId id);
/* recordNo and documentNo restrict the hits to one record / document (0: all). */
TW_API const twExpressionLocation* twCommon_ContentAnalysis_CategoryLocation(
    const char16_t* expression, const char16_t* unit, int32_t recordNo, uint8_t documentNo,
    int32_t option1, int32_t option2, twInstanceId id);
TW_API const twExpressionLocation* twCommon_ContentAnalysis_CategoryLocationSum(
    const char16_t* expressions, const char16_t* unit, int32_t recordNo, uint8_t documentNo,
    int32_t option1, int32_t option2, twInstanceId id);
TW_API const twExpressionLocation* twCommon_ContentAnalysis_LeftoverLocation(
    const char16_t* expression, const char16_t* unit, int32_t recordNo, uint8_t documentNo,
    int32_t option1, int32_t option2, twInstanceId id);
TW_API const twExpressionLocation* twCommon_ContentAnalysis_LeftoverLocationSum(
    const char16_t* expressions, const char16_t* unit, int32_t recordNo, uint8_t documentNo,
    int32_t option1, int32_t option2, twInstanceId id);
TW_API const twExpressionLocation* twCommon_ContentAnalysis_LeftoverToCategoryLocation(
    const char16_t* expression, const char16_t* unit, int32_t recordNo, uint8_t documentNo,
    int32_t option1, int32_t option2, twInstanceId id);
TW_API const twExpressionLocation* twCommon_ContentAnalysis_LocationOfCategories(
    const char16_t* unit, int32_t recordNo, uint8_t documentNo, int32_t option1, int32_t option2,
    twInstanceId id);

/* ---- ContentAnalysis: background jobs ------------------------------------------ */
TW_API void twCommon_ContentAnalysis_ConvertLeftoverToCategory(const char16_t* words, twBool flag,
                                                               twInstanceId id);
TW_API twBool twCommon_ContentAnalysis_LeftoverToCategoryIsFinished(twInstanceId id);
TW_API int32_t twCommon_ContentAnalysis_LeftoverToCategoryProgress(twInstanceId id);
TW_API void twCommon_ContentAnalysis_WaitForLeftoverToCategoryToFinish(twInstanceId id);
TW_API void twCommon_ContentAnalysis_CreateRecordCategoryFrequenciesTable(const char16_t* items,
                                                                          twInstanceId id);
TW_API twBool twCommon_ContentAnalysis_RecordCategoryFrequenciesTableExists(twInstanceId id);
TW_API twBool twCommon_ContentAnalysis_RecordCategoryFrequenciesTableIsFinished(twInstanceId id);
TW_API int32_t twCommon_ContentAnalysis_RecordCategoryFrequenciesTableProgress(twInstanceId id);
TW_API void twCommon_ContentAnalysis_DeleteRecordCategoryFrequenciesTable(twInstanceId id);
/* Counts of the listed items (one per line) by column, in one pass over each item's
 * records: counts (items x columns doubles, row-major, filled by the caller's buffer)
 * gets, for every record r < records with recordColumn[r] in 0 .. columns - 1, the
 * item's weighted frequency in r, or 1 per record holding it when countRecords.
 * Items are looked up as categories first, then as leftover words; an unknown item
 * gives a row of zeros. Returns 0 (with an error) for invalid arguments. */
TW_API twBool twCommon_ContentAnalysis_ItemColumnCounts(const char16_t* items,
                                                        const int32_t* recordColumn,
                                                        uint32_t records, int32_t columns,
                                                        twBool countRecords, double* counts,
                                                        twInstanceId id);
/* Both matrix jobs work on the default instance. `matrix` is an array of n row
 * pointers (n = lines of `items`), each row an array; the caller keeps it alive
 * until the job reports finished. `recordList` (lines of record numbers) limits
 * the counting to those records; empty counts all. */
TW_API void twCommon_ContentAnalysis_CreateOccurrenceMatrix(const char16_t* items,
                                                            uint32_t* const* matrix,
                                                            const char16_t* unit,
                                                            int32_t windowSize, int32_t option,
                                                            const char16_t* recordList);
TW_API twBool twCommon_ContentAnalysis_OccurrenceMatrixIsFinished(twInstanceId id);
TW_API int32_t twCommon_ContentAnalysis_OccurrenceMatrixProgress(twInstanceId id);
/* Frequency matrix of the items over the units "R", "D", "P" or "S" (the window size
 * is not used). The option says what `matrix` holds and its row type:
 *   0: rows of uint32; [i][j] = the weighted frequency of item j summed over the units
 *      holding item i, rounded half to even ([i][i] = the frequency of item i);
 *   1: rows of double; [i][j] = the squared cosine of the items' frequency vectors
 *      over the units (its square root is the cosine), [i][i] = 1 for an item found.
 * Any other option is refused with an error and leaves the matrix alone. */
TW_API void twCommon_ContentAnalysis_CreateFrequencyMatrix(const char16_t* items,
                                                           void* const* matrix,
                                                           const char16_t* unit, int32_t windowSize,
                                                           int32_t option);
TW_API twBool twCommon_ContentAnalysis_FrequencyMatrixIsFinished(twInstanceId id);

/* ---- Math ---------------------------------------------------------------------- */
/* Non-negative matrix factorization of `matrix` (rows row pointers, each row an
 * array of the same length m; negative entries read as 0) into `factors` topics.
 * `result` is an array of `factors` row pointers, each an array of at least m
 * doubles, which receives H (factors x m), each row scaled to a largest value of 1.
 * Option 6 (Lee-Seung multiplicative updates, Frobenius norm) is the only mode;
 * the text is ignored. Returns 0 with an error for another option or an empty input. */
TW_API twBool twCommon_Math_NNMF(const double* const* matrix, double* const* result,
                                 int32_t rows, int32_t factors, int32_t iterations,
                                 int32_t option, int32_t seed, const char16_t* text);

/* ---- Lemmatizer and RegEx --------------------------------------------------- */
TW_API const char16_t* twCommon_Lemmatizer_Lemmatize(const char16_t* text,
                                                     const char16_t* language);
TW_API const char16_t* twCommon_RegEx_Test(const char16_t* pattern, const char16_t* text,
                                           const char16_t* separator);

/* ---- PhraseExtractor ----------------------------------------------------------
 * One extractor at a time: Create replaces it (stopping a running analysis),
 * Destroy frees it. It tokenizes, folds and substitutes like the default
 * instance at the time of Create, without stemming or lemmatization, and takes
 * that instance's exclusion list. Results of PhraseList are released with
 * twCommon_ClearDLLReturnObject. Without an extractor, or before the start,
 * the analysis reads as finished (step 4, 100 %) with an empty list. */
TW_API twBool twCommon_PhraseExtractor_Create(int32_t minWords, int32_t maxWords,
                                             int32_t minFrequency, twBool countCases,
                                             int32_t option);
TW_API void twCommon_PhraseExtractor_Destroy(void);
TW_API void twCommon_PhraseExtractor_SetHapaxIsActive(twBool value);
/* One document of a record; a record's documents come one after another. */
TW_API twBool twCommon_PhraseExtractor_ExtractPhrases(const char16_t* text, uint32_t recordNo);
/* Starts the analysis on its own thread; wanted caps the list (0: no cap). */
TW_API void twCommon_PhraseExtractor_StartPhraseAnalysis(int32_t wanted);
/* Ends a running analysis early: the list holds the levels counted so far. */
TW_API void twCommon_PhraseExtractor_StopPhraseAnalysis(void);
TW_API twBool twCommon_PhraseExtractor_PhraseAnalysisIsFinished(void);
TW_API uint8_t twCommon_PhraseExtractor_PhraseAnalysisStep(void);
TW_API uint8_t twCommon_PhraseExtractor_PhraseAnalysisStepProgress(void);
/* Lines of phrase, frequency, records and length separated by character 31;
 * waits for a running analysis. */
TW_API const char16_t* twCommon_PhraseExtractor_PhraseList(void);
/* Writes the records ("hits.pos") and "record.sentence" ids ("Hits.sec") of
 * the listed phrases: TAB-separated UTF-8 lines ending in CR LF. */
TW_API twBool twCommon_PhraseExtractor_SavePhraseHits(const char16_t* posFile,
                                                     const char16_t* secFile);

/* ---- LanguageDetector: one detector for the whole library --------------- */
/* Models from "fpdb.conf" in the folder when it is there, else the system's;
 * false, with an error, when none can be read. */
TW_API twBool twCommon_LanguageDetector_Create(const char16_t* modelFolder);
/* "<lower-case English name>\t<code>" of the first maxChars units (all when
 * 0 or less); empty when the text is too short, unknown, or no detector exists.
 * Released by twCommon_LanguageDetector_ClearDLLReturnObject. */
TW_API const char16_t* twCommon_LanguageDetector_Guess(const char16_t* text, int32_t maxChars);
TW_API void twCommon_LanguageDetector_Destroy(void);
TW_API void twCommon_LanguageDetector_ClearDLLReturnObject(void);

#ifdef __cplusplus
}
#endif

#endif /* TWCOMMON_TWCOMMON_H */
