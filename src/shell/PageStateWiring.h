#pragma once
// The state of the Text Processing page around the category tree: entering
// the Categorization tab, the categorization switch and the level controls,
// the lemmatization choice, check boxes and drag-and-drop editing of the tree,
// the model's locks, and the tree's expansion and comments at start-up.

#include <QString>

namespace vx {

class TForm1;

// The categorization model's name as a Stata value-label list takes it, while
// categorization is on; empty otherwise.
QString ValueLabelModelName();

// The model's locks applied to the page: locked option boxes disabled (the
// others enabled), the buttons of a locked list disabled.
void ApplyModelLocks(TForm1* main);

// Connects the page's handlers to the main window's hooks.
void WirePageState();

}  // namespace vx
