#pragma once
// "Keyword Retrieval": the criteria page (unit, keyword lists, two variable
// conditions, added variables) and the results page (hit table and text pane).
// Other windows open it preset through RetrieveCodes.
#include <QDialog>

#include "kwic/Codebook.h"
#include "kwic/RetrievalModel.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableView;

namespace vx {

class KeywordMemo;
class RetrievalCoder;

class TKeywordRetrieveDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TKeywordRetrieveDlg(QWidget* parent = nullptr);

  // --- Criteria page ---
  QTabWidget* PageControl = nullptr;
  QWidget* Criterion = nullptr;
  QWidget* Results = nullptr;
  QComboBox* RetrieveWhat = nullptr;
  QComboBox* RetrieveIf = nullptr;
  QSpinBox* SpinNbCat = nullptr;
  QLabel* NbCatLabel = nullptr;
  QListWidget* KeywordList = nullptr;
  QPushButton* MoreBtn = nullptr;
  QComboBox* TheBoolean = nullptr;
  QSpinBox* SpinNbCat2 = nullptr;
  QListWidget* KeywordList2 = nullptr;
  QComboBox* Var[2] = {nullptr, nullptr};
  QComboBox* Operator[2] = {nullptr, nullptr};
  QComboBox* Criteria[2] = {nullptr, nullptr};
  QDateEdit* Date[2] = {nullptr, nullptr};
  QListWidget* ValueList[2] = {nullptr, nullptr};
  QComboBox* Bool2 = nullptr;
  QListWidget* VarList = nullptr;
  QCheckBox* isWordCount = nullptr;
  QPushButton* RetrieveBtn = nullptr;
  // --- Results page ---
  QTableView* HitGrid = nullptr;
  KeywordMemo* RecMemo = nullptr;
  QPushButton* HilightBtn = nullptr;
  QPushButton* DeleteBtn = nullptr;
  QPushButton* PrintBtn = nullptr;
  QPushButton* SaveBtn = nullptr;
  QPushButton* KeepBtn = nullptr;
  // "Create coded segments report": every hit's reference and segment in the report
  // dialog; its menu holds "Setup..." (the report options).
  QPushButton* ReportBtn = nullptr;
  QMenu* ReportPopup = nullptr;
  void ReportBtnClick();
  QPushButton* WordCloudBtn = nullptr;  // "Word cloud": words of the retrieved segments
  QPushButton* ExportProjectBtn = nullptr;
  QMenu* TextPopup = nullptr;
  QAction* Cut1 = nullptr;
  QAction* Copy1 = nullptr;
  QAction* Paste1 = nullptr;
  QAction* ToCategories1 = nullptr;
  QAction* ToExclusion1 = nullptr;
  QAction* Kwic1 = nullptr;
  QCheckBox* MultiLine = nullptr;
  QAction* ViewEdit1 = nullptr;  // grid popup "View/Edit..."
  // Coding (table backend only).
  QLabel* CodeLabel = nullptr;
  QComboBox* CodeList = nullptr;
  QPushButton* CodeBtn = nullptr;
  QPushButton* codeallbtn = nullptr;
  QPushButton* AddCatBtn = nullptr;

  RetrievalTableModel* model() const { return model_; }
  bool secondShown() const { return second_; }
  int memoFontSize() const { return fontSize_; }

  // Opening request (caller modes 0, 3 sort by relevance after the search, 4 no layout pass).
  QString PresetCondition1, PresetCondition2;
  bool AutoSearch = false;
  int CallerMode = 0;

  void GetCodes();
  void FillVariableLists();
  void Var1Change(int row);
  void Operator1Change(int row);
  void ShowCriteria();
  void CheckButtons();
  void MoreBtnClick();
  // The rows of the conditions as the case filter's builder takes them.
  FilterRow conditionRow(int row) const;
  bool rowComplete(int row) const;
  QString GetKWFilterString() const;
  void RetrieveBtnClick();
  void HitGridSelect(int row);
  // Opens the document viewer on the data case of hit `row` (project table only).
  void ViewEditHit(int row);
  // "Save as a Verbolex project": the hit table as a new project package.
  void SaveAsProject();
  // The word the text-pane commands take.
  QString SelectedWord() const;
  // The keyword-in-context window, floating beside this one, on the text pane's word.
  void ShowWordInContext();
  void ZoomMemo(int step);
  // Applies an opening request: checked keywords (char-31 list), unit, minimum, conditions.
  void ApplyPreset(const QString& items, int unit, int minimum, const QString& condition,
                   int callerMode);

  // --- Coding ---
  // Rebuilds the code selector from the options file's codebook; reads the coder.
  void LoadCode(const QString& optionsFile);
  const Codebook& codebook() const { return codebook_; }
  const QString& coderName() const { return coder_; }
  // The chosen code's name; empty when none.
  QString chosenCode() const { return chosenCode_; }
  // Picks selector entry `index` (a code, or a category standing for its first code).
  void CodeListSelect(int index);
  // Selects the code of that name in the selector.
  void SelectCode(const QString& name);
  // Whether every analysed document variable is a document and the table backend is on.
  bool CodingPossible() const;
  void CheckCodeButtons();
  void CodeBtnClick();
  void codeallbtnClick();
  void AddCatBtnClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void buildCriteria();
  void buildResults();
  void buildTextPopup();
  void applyPresetCondition(int row, const QString& condition);
  QStringList checked(const QListWidget* list) const;

  // Codes the hit of `row`; false when it was not located.
  bool codeRow(RetrievalCoder& coder, int row, const QString& bookmarkCode);
  QString bookmarkName(const QString& code) const;

  RetrievalTableModel* model_ = nullptr;
  Codebook codebook_;
  QString coder_ = QStringLiteral("Unknown");
  QString chosenCode_;
  QStringList reportedSkipped_;
  bool second_ = false;
  int fontSize_ = 9;
  QString savedFilter_;
  bool savedFiltered_ = false;
};

// The program's one retrieval window, when the main window made it.
TKeywordRetrieveDlg* KeywordRetrieveDlg();
void SetKeywordRetrieveDlg(TKeywordRetrieveDlg* dlg);

// Opens the window preset (items joined by character 31; unit 0..2 or -1 to keep the choice;
// the condition "variable TAB value [TAB variable TAB value]"); modal, or in caller mode 4
// shown and closed at once.
void RetrieveCodes(const QString& items, int unit, int minimum, const QString& condition,
                   int callerMode);

}  // namespace vx
