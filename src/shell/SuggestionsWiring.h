#pragma once
// The Suggestions page of the main window's right panel over the program's
// thesauri, WordNet, lemmatizer, unknown words and word vectors; the choice of
// the primary and secondary thesaurus.
namespace vx {

class TSuggestionsPanel;

// Builds the panel on the Suggestions page and connects the word grid's hook.
void WireSuggestions();
TSuggestionsPanel* SuggestionsPanel();
// The index of the last results, built at the first request of a run.
void BuildSuggestionIndex();
void ThesaurusListChange();
void ThesaurusList2Change();

}  // namespace vx
