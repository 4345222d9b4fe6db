#pragma once
// The text preparation pipeline: one run of the content analysis over the open
// project.
//
// ProcessDocumentsForAnalysis reads the Text Processing settings, prepares the
// documents into the work table when the data file, the chosen variables, the
// weighting or the preparation options changed since the last preparation (a
// sampled or stopped run always prepares again), configures engine instance 0,
// hands every case that passes the case filter (and the sampling draw) to the
// engine with its work-table record number and weight, and finally fills the
// result lists and counters (RunState.h). A call made while a run is under way
// returns at once.
//
// A window with a dictionary of its own:
//   programState().TemporaryDictionaryLines = ...;
//   runState().EngineRunMode = 2;
//   programState().TemporaryInstanceId = twCommon_ContentAnalysis_Create();
//   twCommon_ContentAnalysis_SetDefaultInstanceId(programState().TemporaryInstanceId);
//   ProcessDocumentsForAnalysis();
//   ... use the results ...
//   ResetContentAnalysis();
//
// Failures of the data tables or the engine binding are thrown after the run
// has been closed (the busy mark cleared, the data controls attached again, the
// lists filled from what was processed); the next run then prepares again.
#include <QString>
#include <QtGlobal>

namespace vx {

void ProcessDocumentsForAnalysis();

// Hands the current work-table row to the engine; fromTexts: its documents are the
// prepared texts of the case just copied (rebuilding pass) rather than the table's fields.
void ProcessOneRecord(bool fromTexts);
// Hands one document of the current case to the engine (document numbers from 1) and
// reports progress.
void ProcessOneDocument(bool fromTexts, quint8 documentNo, const QString& text);

// True when "Include cases with missing values" is on, or when no independent variable of the
// analysis is empty or missing for the current case: the work table's row (fromWorkTable) or the
// data file's current case. A value text of 30 characters or more counts as present.
bool CaseHasNoMissing(bool fromWorkTable);

// Back to the main engine instance after a run with a temporary dictionary: the temporary
// instance is closed and destroyed, the run mode set to 0, the result lists refilled.
void ResetContentAnalysis();

// The lemmatization list changed: the loaded list is dropped and "lemm.tmp" deleted.
void ResetLemmatization();

// The sampling draw (0..99) of the cases; seeding it makes a sampled run repeatable.
void SeedSampling(quint32 seed);

}  // namespace vx
