#pragma once
// "Document viewer" (TFieldEditor): one document variable of the current case, case by case,
// with search and replace across cases and the text marks (braces, brackets, hyphen join).
// Made for each use by the main window's document editing command.
#include <QDialog>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QCheckBox;
class QMenu;
class QPushButton;
class QSplitter;
class QStatusBar;
class QTableWidget;
class QTabWidget;
class QTextDocument;
class QTextEdit;
class QToolButton;

namespace vx {

class KeywordMemo;

class TFieldEditor : public QDialog {
  Q_OBJECT
 public:
  // `mayEdit`: the logged-on user holds the document-editing right.
  explicit TFieldEditor(bool mayEdit, QWidget* parent = nullptr);
  ~TFieldEditor() override;

  QComboBox* VarNames = nullptr;
  QWidget* DBNavigator1 = nullptr;
  QToolButton* FirstBtn = nullptr;
  QToolButton* PriorBtn = nullptr;
  QToolButton* NextBtn = nullptr;
  QToolButton* LastBtn = nullptr;
  QLabel* Panel10 = nullptr;
  QComboBox* CategoryBox = nullptr;
  QPushButton* ColorBtn = nullptr;
  QTabWidget* Notebook = nullptr;
  QWidget* PageHighlight = nullptr;
  QWidget* PageEdit = nullptr;
  KeywordMemo* Fmemo = nullptr;
  KeywordMemo* FMemo2 = nullptr;
  QTextEdit* RichMemo = nullptr;
  QLineEdit* FindText = nullptr;
  QLineEdit* ReplaceText = nullptr;
  QCheckBox* MatchCase = nullptr;
  QCheckBox* WholeWord = nullptr;
  QPushButton* FindBtn = nullptr;
  QPushButton* ReplaceBtn = nullptr;
  QPushButton* ReplaceAllBtn = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* ToCategories = nullptr;
  QAction* ToExclusion = nullptr;
  QAction* KeyWordInContext = nullptr;
  QAction* Braces = nullptr;
  QAction* Brackets = nullptr;
  QAction* JoinHyphens = nullptr;
  QCheckBox* ShowRecord = nullptr;
  QTableWidget* DataGrid = nullptr;
  QSplitter* GridSplitter = nullptr;
  QPushButton* ListBtn = nullptr;
  QPushButton* SpellCheckBtn = nullptr;
  QPushButton* SpellCheckAllBtn = nullptr;
  QPushButton* SaveBtn = nullptr;
  QPushButton* OpenBtn = nullptr;
  QStatusBar* StatusBar2 = nullptr;
  QPushButton* OkBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

  bool editable() const { return mayEdit_; }
  bool richDocument() const { return rich_ != nullptr; }
  QString currentVariable() const;
  // Loads the chosen variable of the current case.
  void LoadCase();
  // Writes the shown document back when it was changed and may be edited.
  void StoreCase();
  void MoveTo(int step);  // -2 first, -1 prior, 1 next, 2 last

  // Marks the model's words in the visible memo for the chosen category.
  void HighLightWords();
  KeywordMemo* visibleMemo() const;

  void FindNext();
  void ReplaceOne();
  void ReplaceAll();
  void WrapSelection(const QString& open, const QString& close);
  void JoinSelection();

  // The word(s) the popup entries take: the selection widened to whole words.
  QString WordUnderCaret() const;
  void ToCategoriesClick();
  void ToExclusionClick();
  // Closes with kKwicResult; the caller then shows the word in context.
  void KeyWordInContextClick();
  static constexpr int kKwicResult = 3;
  QString kwicWord() const { return kwicWord_; }
  void ColorBtnClick();
  void SpellCheckCurrent();
  void SpellCheckAllCases();
  void SaveClick();
  // Fills the variables grid of the current case when it is shown.
  void RefreshVariables();
  // Edits the variable of a grid row through the data editing dialog.
  void EditGridRow(int row);
  void OpenClick();

 protected:
  void done(int result) override;

 private:
  void refreshPosition();
  void refreshCategories();
  bool spellCheckShown(bool release);
  QString shownText() const;
  void selectInShown(int at, int length);
  bool mayEdit_;
  QString original_;
  QStringList cannotHold_;
  std::unique_ptr<QTextDocument> rich_;
  QString kwicWord_;
};

// Shows the viewer modally on the current case of the open project.
void ShowDocumentViewer(QWidget* parent, bool mayEdit);

}  // namespace vx
