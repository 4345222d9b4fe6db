#pragma once
// The program's one spelling checker and its set-up from the dictionaries
// checked in the main window.
#include <functional>
#include <memory>

#include "dictionaries/TwSpellcheck.h"

namespace vx {

struct SpellerState {
  std::unique_ptr<TTwSpeller> speller;
  // Raised when the choice of dictionaries changes; callers rebuild first.
  bool needsRebuild = true;
};
SpellerState& spellerState();

// Points the dictionary folder list at the per-user "Proof/" folder, then the program's.
void SetSpellingDictionaryFolders();

// Frees the old speller and loads a new one from the checked dictionaries
// ("American" when none is checked) and the user's "CUSTOM.DIC".
bool CreateSpellChecker(std::unique_ptr<TTwSpeller>& speller);
// The program's speller, created first when it is missing or out of date.
TTwSpeller& ReadySpeller();

// Empties the unknown words of the last misspelling search after a new
// dictionary choice; filled by the unknown-words review.
std::function<void()>& clearUnknownWordsHook();

}  // namespace vx
