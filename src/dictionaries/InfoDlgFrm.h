#pragma once
// "Information": the description, version and editing locks of the current
// categorization model. The dialog only shows and edits a ModelInformation; the
// model keeps the values and writes them with its file.
#include <QDialog>
#include <array>

#include "dictionaries/ModelInformation.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace vx {

class TDictInfo : public QDialog {
  Q_OBJECT
 public:
  explicit TDictInfo(QWidget* parent = nullptr);

  QTabWidget* Notebook = nullptr;
  QPlainTextEdit* DictDescription = nullptr;
  QLineEdit* VersionStr = nullptr;
  QCheckBox* ShowDescription = nullptr;
  // The lock boxes in file order (ModelLock); the two list locks by name too.
  std::array<QCheckBox*, kModelLockCount> LockBoxes{};
  QCheckBox* LockExclusion = nullptr;
  QCheckBox* LockInclusion = nullptr;
  QPushButton* OKBtn = nullptr;

  QCheckBox* lockBox(ModelLock lock) const { return LockBoxes[static_cast<size_t>(lock)]; }

  // The controls show `info`.
  void FromInformation(const ModelInformation& info);
  // What the controls hold goes back into `info` (its stores stay).
  void ToInformation(ModelInformation& info) const;
  // Empties the description and version and unchecks every box.
  void Clear();

 protected:
  // Opens on the first page.
  void showEvent(QShowEvent* event) override;
};

}  // namespace vx
