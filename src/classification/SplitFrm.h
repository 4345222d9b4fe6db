// "Test database": the separate data file of the "External data" validation,
// with its text and class variables.
#pragma once

#include <QDialog>
#include <functional>

#include "classification/Classification.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace vx {

class TSplitDlg : public QDialog {
 public:
  explicit TSplitDlg(QWidget* parent = nullptr);
  // Chooses the file and fills the lists; false when cancelled or unreadable.
  bool OpenInclusionLClick();
  bool LoadFile(const QString& chosen);
  void CheckButtons();
  ExternalTestData data() const;

  // The open dialog (starts in the project's folder); tests answer it.
  std::function<QString()> ChooseFile;
  QString ProjectFolder;
  // Preselected when listed: the first document variable of the last run and the
  // variable to predict.
  QString DefaultText;
  QString DefaultClass;

  QLabel* Filename;
  QPushButton* OpenInclusionL;
  QComboBox* TextList;
  QComboBox* ClassList;
  QPushButton* OkBtn;
  QString TablePath;
};

}  // namespace vx
