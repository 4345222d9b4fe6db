#pragma once
// The Topics page and the extraction settings window in the program: their forms
// in the registry, the docking, the run's progress window and the values carried
// to and from the program settings.

namespace vx {

void RegisterTopicForms();

}  // namespace vx
