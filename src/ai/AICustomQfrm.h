#pragma once
// "AI Custom Questions": a free question for an AI request, or one asked before.
#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace vx {

class TAIQuestionsDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TAIQuestionsDlg(QWidget* parent = nullptr);
  // True when closed with OK; the question is then in ExpressionStr.
  bool Execute(const QString& queryType);
  QString Question() const;
  const QStringList& SavedQuestions() const { return questions_; }

  QLabel* Label1 = nullptr;
  QPlainTextEdit* ExpressionStr = nullptr;
  QComboBox* QueryList = nullptr;
  QPushButton *ShowQueries = nullptr, *ClearQuery = nullptr, *OkBtn = nullptr, *CancelBtn = nullptr;

  void FillList();
  void ShowQueriesClick();
  void SelectEntry(int index);
  void ClearQueryClick();

 protected:
  void done(int result) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QString queryType_;
  QStringList questions_;
  bool resized_ = false;
};

}  // namespace vx
