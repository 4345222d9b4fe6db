#pragma once
// TSECFilings: "SEC 10-K & 10-Q Filings Importation", the choice of items and output.
#include <QDialog>
#include <QMap>

#include "import/SecFilings.h"

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace vx {

class TSECFilings : public QDialog {
  Q_OBJECT
 public:
  explicit TSECFilings(QWidget* parent = nullptr);
  ~TSECFilings() override;

  void CheckChildren(QCheckBox* box);
  void CheckButtons();
  void OkBtnClick();
  SecChoice choice() const;
  QCheckBox* box(const QString& name) const { return boxes.value(name); }

  QTabWidget* PageControl = nullptr;
  QMap<QString, QCheckBox*> boxes;  // every check box by its component name
  QRadioButton* isSeparateDoc = nullptr;
  QRadioButton* isSeparateCases = nullptr;
  QLabel* summary10K = nullptr;
  QLabel* summary10Q = nullptr;
  QPushButton* OkBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  // Where the table goes (the import folder's base name).
  QString dataFileBase;
};

}  // namespace vx
