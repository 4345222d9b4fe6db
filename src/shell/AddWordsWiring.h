#pragma once
// The Add Words / Categories dialog, the category pickers and the
// dictionaries drop panel in the program: their forms in the registry, the
// Categorization tab's Add, Edit and "Move to..." commands, the hook through
// which result windows hand words over, and the drop panel's docking.
#include <vector>

class QWidget;

namespace vx {

class CategoryItem;

void WireAddWords();

// The Categorization tab's commands.
void Words1Click();
void Categories1Click();
// Edits the items: a category in "Edit Category", words in the Add Words
// dialog's change mode. True when the user confirmed.
bool EditTreeItems(const std::vector<CategoryItem*>& selection);
// Moves the items under the category chosen in "Select category".
bool MoveTreeItems(const std::vector<CategoryItem*>& selection);

// Opens a result window's drop panel host (a pane of a splitter) at the kept
// width and docks the one drop panel there.
void OpenDropPanelIn(QWidget* hostPanel);
// Docks the one drop panel into the host as it is (open or closed).
void DockDropPanelIn(QWidget* hostPanel);
// A host dragged narrower than 150 pixels closes to its button.
void SnapDropPanelHost(QWidget* hostPanel);

}  // namespace vx
