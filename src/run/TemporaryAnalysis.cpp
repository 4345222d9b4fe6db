/*
 * Wires the default host hooks to the engine and pipeline, and implements a scope that runs
 * analysis on a temporary engine instance. The constructor blocks page changes, puts the
 * dictionary's lines and run mode into shared program and run state, creates and selects the
 * instance, then processes documents. restore undoes all of this, whether called from the
 * destructor or from a failed constructor.
 */
#include "run/TemporaryAnalysis.h"

#include "engine/TW_Common_Interface.h"
#include "run/Pipeline.h"
#include "run/RunState.h"
#include "services/ProgramState.h"

namespace vx {

TemporaryAnalysisHost& temporaryAnalysisHost() {
  // Built once by an immediately called lambda. allowPageChange stays empty and is skipped until
  // the program installs it.
  static TemporaryAnalysisHost host = [] {
    TemporaryAnalysisHost h;
    h.createInstance = [] { return twCommon_ContentAnalysis_Create(); };
    h.setDefaultInstance = [](int id) { twCommon_ContentAnalysis_SetDefaultInstanceId(id); };
    h.processDocuments = [] { ProcessDocumentsForAnalysis(); };
    h.resetContentAnalysis = [] { ResetContentAnalysis(); };
    h.markResultsOutOfDate = [] { programState().ResultsOutOfDate = true; };
    return h;
  }();
  return host;
}

TemporaryAnalysisScope::TemporaryAnalysisScope(const TemporaryDictionary& dictionary)
    : markOutOfDate_(dictionary.markOutOfDate) {
  TemporaryAnalysisHost& host = temporaryAnalysisHost();
  ProgramState& state = programState();
  if (host.allowPageChange) host.allowPageChange(false);
  try {
    state.TemporaryDictionaryLines = dictionary.lines;
    state.TemporarySubstitutionLines = dictionary.substitutions;
    runState().EngineRunMode = dictionary.runMode;
    state.TemporaryInstanceId = host.createInstance();
    // Set only once createInstance has returned, so restore resets only an instance that exists.
    created_ = true;
    host.setDefaultInstance(state.TemporaryInstanceId);
    // The lines stay while the scope lasts: a recount from the window opened meanwhile
    // runs on the same categories.
    host.processDocuments();
  } catch (...) {
    // A destructor does not run when the constructor throws, so the state is restored here before
    // rethrowing.
    restore();
    throw;
  }
}

TemporaryAnalysisScope::~TemporaryAnalysisScope() { restore(); }

void TemporaryAnalysisScope::restore() {
  TemporaryAnalysisHost& host = temporaryAnalysisHost();
  // Errors from the reset are swallowed so that restore, which also runs in the destructor, never
  // throws and still clears the state below.
  try {
    if (created_) host.resetContentAnalysis();
  } catch (...) {
  }
  created_ = false;
  // Whatever the reset did, the engine is back on the main instance.
  ProgramState& state = programState();
  state.TemporaryDictionaryLines.clear();
  state.TemporarySubstitutionLines.clear();
  runState().EngineRunMode = 0;
  if (markOutOfDate_ && host.markResultsOutOfDate) host.markResultsOutOfDate();
  if (host.allowPageChange) host.allowPageChange(true);
}

}  // namespace vx
