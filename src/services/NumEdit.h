#pragma once
// An edit box that takes only a number (`TNumEdit`).
#include <QLineEdit>

namespace vx {

class NumEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit NumEdit(QWidget* parent = nullptr);

  bool IntegerOnly = false;
  bool PositiveOnly = false;
  bool RangeCheck = false;
  double RangeMinimum = 0;
  double RangeMaximum = 0;

  // The text read as a number; a text that is no number reads as RangeMinimum.
  double Value() const;
  void setValue(double value);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  bool shown_ = false;
};

}  // namespace vx
