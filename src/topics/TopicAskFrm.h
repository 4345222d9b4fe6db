#pragma once
// TAskTopicDlg: what to ask the AI about (all topics or the current one, words,
// phrases or both, the top 10 words or the displayed ones). The choices are kept
// for the program's run.
#include <QDialog>

class QLabel;
class QPushButton;
class QRadioButton;

namespace vx {

class TAskTopicDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TAskTopicDlg(QWidget* parent = nullptr);
  void OKBtnClick();

  QRadioButton *AllTopics = nullptr, *CurrentTopic = nullptr;
  QRadioButton *TheWords = nullptr, *ThePhrases = nullptr, *WordsPhrases = nullptr;
  QRadioButton *Top10words = nullptr, *DisplayedWords = nullptr;
  QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;
};

}  // namespace vx
