#pragma once
// "Filter phrases": the strings the phrase grid keeps (one per line, upper
// case), with "Whole word only". The text of the last Apply fills the memo at
// the next opening.
#include <QDialog>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace vx {

class TFilterPhraseDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TFilterPhraseDlg(QWidget* parent = nullptr);
  QLabel* FilterSTR = nullptr;
  QPlainTextEdit* StrInPhrase = nullptr;
  QCheckBox* iswholeword = nullptr;
  QPushButton* OKBtn = nullptr;

  QStringList lines() const;
  bool wholeWord() const;
  void OKBtnClick();

 protected:
  void showEvent(QShowEvent* e) override;
};

}  // namespace vx
