#pragma once
// TConfigurationWizardDlg ("Project configuration"): samples the documents,
// guesses their language, proposes an exclusion list and a number of topics,
// then sets the Text Processing options for a quick exploration and starts the
// phrase and topic extraction.
#include <QDialog>
#include <cstdint>
#include <random>

class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace vx {

class TConfigurationWizardDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TConfigurationWizardDlg(QWidget* parent = nullptr);

  void FormActivate();
  void GetSampleText();
  void GuessLanguage();
  void OkBtnClick();

  // Tests seed the sampling.
  std::mt19937 random{std::random_device{}()};

  QComboBox* LanguageList = nullptr;
  QSpinBox* ExploreNTopics = nullptr;
  QPushButton* OkBtn = nullptr;
  QPlainTextEdit* Memo1 = nullptr;  // the sample, hidden
  // "Add words with:" minimum the sample proposed (0: none).
  int proposedMinStat = 0;

 protected:
  void showEvent(QShowEvent* event) override;
};

}  // namespace vx
