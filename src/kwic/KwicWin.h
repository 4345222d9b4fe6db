#pragma once
// "Window definition": the number of words kept on either side of a keyword in
// the "Window of n words" context, and whether the window stays in the sentence.
#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace vx {

class TKWICwindow : public QDialog {
  Q_OBJECT
 public:
  explicit TKWICwindow(QWidget* parent = nullptr);

  QLabel* Label1 = nullptr;  // "Keep up to"
  QSpinBox* NbWords = nullptr;
  QLabel* Label2 = nullptr;  // "words"
  QCheckBox* WithinSentence = nullptr;
  QCheckBox* isSegment = nullptr;  // not shown: stays unchecked
  QPushButton* OkBtn = nullptr;

 protected:
  bool event(QEvent* event) override;
};

}  // namespace vx
