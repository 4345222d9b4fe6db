#pragma once
// "Transform Document...": every document of one document variable passes through a
// preprocessing routine and the results go into the same or a new variable. A library routine
// runs case by case; a program, Python or R routine runs once on all documents ("TextIn.txt",
// one line per case) and its "TextOut.txt" lines go back to the cases in order.
#include <QString>

namespace vx {

struct DocTransformRequest {
  QString source;
  bool overwrite = false;
  QString newName;
  QString routine;  // routine name (file "<routine>.exp")
};

enum class DocTransformResult { Done, Refused, Failed, Stopped };

// Messages go through the interaction interface; documents stay unchanged unless Done.
DocTransformResult TransformDocuments(const DocTransformRequest& request);

}  // namespace vx
