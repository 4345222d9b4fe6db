#pragma once
// The program's word-vector table in the program: made with the main window and
// freed at exit, emptied when a run starts or the project closes, its training
// stopped at exit and at project closing, and its similar phrases offered as
// the named-entity window's related items.

namespace vx {

// Before the main window is made: its creation makes the table.
void WireWordEmbedding();

}  // namespace vx
