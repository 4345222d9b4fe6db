#pragma once
// Editing one variable of the current case from the document viewer: chooses the data editing
// dialog's mode, shows it and writes the value back through the data module.
#include <QString>
#include <functional>

class QWidget;

namespace vx {

class TDataEdit;

// Edits `name` for the current case, whose value reads `currentValue`. On OK the value is
// stored and `result` gets the text to show (the label chosen, or the value); returns true
// then. Nothing happens, and false comes back, when the user may not edit data or cancels.
// `run` shows the prepared dialog and returns its result (exec() when not given; tests drive
// the dialog through it).
bool EditVar(const QString& name, const QString& currentValue, QString& result,
             QWidget* parent = nullptr, const std::function<int(TDataEdit&)>& run = {});

}  // namespace vx
