#pragma once
// "Document viewer" (TFieldEditor): one document variable of the current case, case by case,
// with search and replace across cases and the text marks (braces, brackets, hyphen join).
// Made for each use by the main window's document editing command.
#include <QDialog>
#include <functional>
#include <memory>

#include "kwic/DocumentViewer.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QCheckBox;
class QMenu;
class QPrinter;
class QPushButton;
class QRadioButton;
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
  QPushButton* SearchBtn = nullptr;  // "Search for text": the find-only dialog
  QPushButton* PrintBtn = nullptr;   // the visible memo
  QPushButton* CutBtn = nullptr;
  QPushButton* CopyBtn = nullptr;
  QPushButton* PasteBtn = nullptr;
  QPushButton* UndoBtn = nullptr;
  // The Edit page's tool bar.
  QWidget* EditToolBar = nullptr;
  QPushButton* RichPrintBtn = nullptr;
  QPushButton* ImportBtn = nullptr;
  QPushButton* ExportBtn = nullptr;
  // Find-only dialog, made on first use.
  QDialog* FindDialog2 = nullptr;
  QLineEdit* FindWhat2 = nullptr;
  QCheckBox* MatchCase2 = nullptr;
  QCheckBox* WholeWord2 = nullptr;
  QRadioButton* SearchUp2 = nullptr;
  QPushButton* FindNext2 = nullptr;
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
  // Finds `what` after (or before) the selection, then case by case.
  void SearchFor(const QString& what, const TextSearchOptions& options);
  // F3: the last search again.
  void RepeatSearch();
  void SearchForTextClick();
  // A keyword with the words after it, searched and selected when the window shows.
  void SetHandedKeyword(const QString& keyword, const QString& rightContext);
  void SearchHandedKeyword();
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

  // Cut, Copy, Paste and Undo act on the rich editor on the Edit page, else on the text memo.
  void CutClick();
  void CopyClick();
  void PasteClick();
  void UndoClick();
  void PrintMemo();
  void PrintRichText();
  // The rich editor's document from or to an RTF or text file.
  void ImportDocument();
  void ExportDocument();
  // Tests send the print-outs to a file; unset, the default printer (or the print dialog when
  // there is none) takes them.
  static std::function<void(QPrinter&)>& printerSetup();

 protected:
  void done(int result) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refreshPosition();
  void refreshCategories();
  bool spellCheckShown(bool release);
  QString shownText() const;
  void selectInShown(int at, int length);
  bool onEditPage() const;
  void updateEditButtons();
  void showCaret(int line, int column, int paragraph);
  bool readyPrinter(QPrinter& printer);
  void applyPlacement();
  void storePlacement();
  bool mayEdit_;
  QString original_;
  QStringList cannotHold_;
  std::unique_ptr<QTextDocument> rich_;
  QString kwicWord_;
  QByteArray originalRtf_;
  QString lastSearch_;
  TextSearchOptions lastOptions_;
  QString handedKeyword_, handedRight_;
  bool shown_ = false;
};

// Shows the viewer modally on the requested case (the current one by default) of the open
// project.
void ShowDocumentViewer(QWidget* parent, bool mayEdit, const DocumentViewerRequest& request = {});

}  // namespace vx
