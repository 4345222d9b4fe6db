#pragma once
// Status texts that count the open data's cases: the record position and the
// default status text with its filter note.
#include <QString>
#include <functional>

namespace vx {

// Panel 0 := current record number " / " record count of the open data.
void ShowRecordPosition();
// Recomputes DefaultStatusText from the open data and shows it; the main
// window's caption names the filter while one leaves cases out. Never throws.
void ShowCaseCount();
// Number of cases of an open Stata file that pass its filter; the Stata reader
// installs it. Without it every case counts as passing.
std::function<int()>& StataFilteredCaseCount();

}  // namespace vx
