#pragma once
// The phrase window "PhraseDlg": its bar (threshold, Search, settings, filter,
// guidelines), the phrase grid and the status of the last run. The run itself
// is PhraseSearch (Phrases.h); the window shows its rows.
#include <QWidget>
#include <functional>

class QLabel;
class QMenu;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace vx {

// What the window needs of the main window; the main window fills it in.
struct PhraseWindowHost {
  std::function<QWidget*()> dockPage;  // the phrase page of the current mode
  std::function<void(bool allowed)> allowPageChange;
  std::function<void()> checkButtons;  // TForm1.CheckIfButtonsAvailable
};
PhraseWindowHost& phraseWindowHost();

class TPhraseDlg : public QWidget {
  Q_OBJECT
 public:
  explicit TPhraseDlg(QWidget* parent = nullptr);
  ~TPhraseDlg() override;

  QWidget* PhraseBar = nullptr;
  QLabel* MinCases = nullptr;  // clickable: opens PopupMenu3
  QSpinBox* MinFreqPhrase = nullptr;
  QPushButton* FindPhrasesBtn = nullptr;
  QPushButton* AIBtn = nullptr;
  QPushButton* SettingsBtn = nullptr;
  QPushButton* FilterPhrasesBtn = nullptr;
  QPushButton* PGrid = nullptr;
  QWidget* Panel14 = nullptr;
  QTableWidget* PhraseGrid = nullptr;
  QLabel* PartialLabel = nullptr;
  QMenu* PopupMenu3 = nullptr;
  QMenu* SettingsMenu = nullptr;

  void Attach();
  void FindPhrasesBtnClick();
  void Frequency1Click();
  void cases1Click();
  void MinFreqPhraseChange();
  void RefreshButtons();
  void FilterPhrasesBtnClick();
  // The grid from the search's rows.
  void ShowRows();
  void ClearGrid();

 private:
  void runStateChanged(bool running);
  bool filling_ = false;
};

}  // namespace vx
