#pragma once
// "Spreadsheet Editor": the project's cases edited many cells at a time, with copy, cut and
// paste between columns of compatible types, written back by Apply.
#include <QDialog>
#include <functional>

#include "data/SpreadsheetEdits.h"

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QTableView;

namespace vx {

class TSpreadsheetEditor : public QDialog {
  Q_OBJECT
 public:
  explicit TSpreadsheetEditor(QWidget* parent = nullptr);

  void Loaddata();
  void ApplyBtnClick();
  void Copy1Click();
  void Cut1Click();
  void Paste1Click();
  void CheckButtons();
  // The alignment of the current column and of every selected column.
  void AlignSelected(int alignment);
  void Properties1Click();
  void BitBtn1Click();  // Close

  SpreadsheetModel* model() const { return model_; }

  QTableView* AGrid = nullptr;
  QPushButton *SaveBtn2 = nullptr, *PrintBtn2 = nullptr, *CutBtn = nullptr, *CopyBtn = nullptr,
              *PasteBtn = nullptr, *ApplyBtn = nullptr, *BitBtn2 = nullptr;
  QMenu* AdvPopupMenu1 = nullptr;
  QAction *Cut1 = nullptr, *Copy1 = nullptr, *Paste1 = nullptr, *Left1 = nullptr,
          *Center1 = nullptr, *Right1 = nullptr, *Properties1 = nullptr, *Statistics1 = nullptr;
  QProgressBar* ProgressBar1 = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void reject() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool selectionRect(int& top, int& left, int& bottom, int& right) const;
  bool confirmLosingChanges();
  void forgetCopy();

  SpreadsheetModel* model_ = nullptr;
  bool loadOnActivation_ = true;
  bool closing_ = false;
  // The last copy made in this grid.
  QString copyText_, signature_;
  int copyLeft_ = -1, copyRight_ = -1, copyTop_ = -1, copyBottom_ = -1;
};

// The project window's "Spreadsheet" command: the editor shown modally.
void RunSpreadsheetEditor();

}  // namespace vx
