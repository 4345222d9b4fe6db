#pragma once
// The two windows of the overlap check: "Overlaps detected", which asks what
// to do with expressions filed in several categories, and "List of Overlaps",
// where the unwanted tree entries are deleted.
#include <QDialog>
#include <vector>

#include "dictionaries/ActiveModel.h"
#include "dictionaries/Overlaps.h"

class QLabel;
class QMenu;
class QPushButton;
class QStandardItemModel;
class QTableView;
class QToolButton;

namespace vx {

class TOverlapwarning : public QDialog {
  Q_OBJECT
 public:
  explicit TOverlapwarning(const QString& message, QWidget* parent = nullptr);
  OverlapChoice choice() const { return choice_; }

  QLabel* MessageStr;
  QPushButton* CancelBtn;  // "Cancel analysis"
  QPushButton* ReviewBtn;  // "Cancel and review duplicates"
  QPushButton* EnableBtn;  // "Enable overlaps and run analysis"

 private:
  OverlapChoice choice_ = OverlapChoice::CancelAnalysis;
};

class TOverlapDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TOverlapDlg(std::vector<OverlapRow> rows, QWidget* parent = nullptr);

  void SelectDuplicates();
  void DeleteBtnClick();
  const std::vector<OverlapRow>& rows() const { return rows_; }

  QTableView* Grid1;
  QToolButton* Image1;
  QMenu* PopupMenu1;
  QPushButton* DeleteBtn;
  QPushButton* CloseBtn;

 private:
  void fill();
  std::vector<int> selectedRows() const;
  std::vector<OverlapRow> rows_;
  QStandardItemModel* model_;
};

// Plugs both windows into the model builder's overlap hooks.
void WireOverlapWindows();

}  // namespace vx
