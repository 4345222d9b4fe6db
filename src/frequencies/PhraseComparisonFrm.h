#pragma once
// "Phrase Comparison": what the phrase comparison tabulates against which
// variable, with which statistic; kept in the open project's options file.
#include <QDialog>

class QCheckBox;
class QComboBox;

namespace vx {

class TPhraseComparisonDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TPhraseComparisonDlg(QWidget* parent = nullptr);
  ~TPhraseComparisonDlg() override;

  QComboBox* PhraseComparisonStat = nullptr;
  QComboBox* CrossWith = nullptr;
  QComboBox* StatType = nullptr;
  QCheckBox* HighClass = nullptr;

  void LoadOptions();
  void SaveOptions();

 protected:
  void showEvent(QShowEvent* e) override;
  void accept() override;
};

}  // namespace vx
