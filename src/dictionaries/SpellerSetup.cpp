/*
 * Keeps the program's one speller and builds it from the checked dictionaries, falling back to
 * "American" when none of them loaded, plus the user's CUSTOM.DIC. ReadySpeller builds lazily,
 * only when the speller is missing or needsRebuild is set.
 */
#include "dictionaries/SpellerSetup.h"

#include "services/Folders.h"
#include "services/ProgramState.h"
#include "services/Progress.h"
#include "services/TextUtilities.h"
#include "services/UserInteraction.h"

namespace vx {

SpellerState& spellerState() {
  static SpellerState state;
  return state;
}

std::function<void()>& clearUnknownWordsHook() {
  static std::function<void()> hook;
  return hook;
}

void SetSpellingDictionaryFolders() {
  const ProgramFolders& f = programFolders();
  QStringList& folders = SpellingDictionaryFolders();
  folders.clear();
  // The per-user folder first: what the user added wins over what came with the program.
  if (!f.SharedProofFolder.isEmpty()) folders << f.SharedProofFolder;
  if (!f.ProgramProofFolder.isEmpty()) folders << f.ProgramProofFolder;
}

bool CreateSpellChecker(std::unique_ptr<TTwSpeller>& speller) {
  // The destructor runs on every return and while an exception unwinds, so the progress text and
  // busy cursor are reset and needsRebuild is cleared either way.
  struct Cleanup {
    ~Cleanup() {
      ShowProgress(QString(), false, 0);
      interaction().setBusyCursor(false);
      spellerState().needsRebuild = false;
    }
  } cleanup;
  interaction().setBusyCursor(true);
  // Freed before the new one is made, so two dictionary sets are not in memory together.
  speller.reset();
  speller = std::make_unique<TTwSpeller>();
  SetSpellingDictionaryFolders();
  auto load = [&](const QString& name) {
    ShowProgress(QStringLiteral("Initializing language dictionary: ") + name, false, 0);
    speller->AddDictionary(name);
  };
  for (const QString& name : textSettings().DictionaryList) load(name);
  // Tested on what loaded rather than on the list, so the fallback also covers checked
  // dictionaries that failed to load.
  if (speller->LoadedFiles().isEmpty()) load(QStringLiteral("American"));
  speller->SetCustomDictionaryFile(LocateProofFile(QStringLiteral("CUSTOM.DIC")));
  interaction().processEvents();
  return true;
}

TTwSpeller& ReadySpeller() {
  SpellerState& s = spellerState();
  if (!s.speller || s.needsRebuild) CreateSpellChecker(s.speller);
  return *s.speller;
}

}  // namespace vx
