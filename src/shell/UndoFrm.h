#pragma once
// "List of Dictionary Changes" (TUndoDlg): the change journal newest first,
// "Undo" of the selected entry, "Clear", and "View prior changes" from the
// model's journal file. The work is dictionaries/Undo.h.
#include <QDialog>

class QCheckBox;
class QPushButton;
class QTableWidget;

namespace vx {

class TUndoDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TUndoDlg(QWidget* parent = nullptr);
  ~TUndoDlg() override;

  QPushButton* UndoBtn = nullptr;
  QPushButton* ClearBtn = nullptr;
  QCheckBox* isHistory = nullptr;
  QTableWidget* UndoGrid = nullptr;

  void LoadUndo();
  void UndoBtnClick();
  void ClearBtnClick();

 protected:
  void showEvent(QShowEvent* event) override;
};

// The three Undo buttons: the dialog modally, limited to one list by
// `processFilter` ("S", "E", "A" or empty); then the lists are shown again.
void ShowUndoDialog(QWidget* parent, const QString& processFilter = QString());

}  // namespace vx
