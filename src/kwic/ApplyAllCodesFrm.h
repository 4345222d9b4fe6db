#pragma once
// "Autocoding using Content Categories": codes every paragraph or sentence of the
// project's documents in which a content category of the current dictionary occurs.
#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

namespace vx {

class TApplyAllCodes : public QDialog {
  Q_OBJECT
 public:
  explicit TApplyAllCodes(QWidget* parent = nullptr);

  QLabel* Label1 = nullptr;
  QComboBox* RetrieveWhat = nullptr;  // "paragraphs", "sentences"
  QLabel* Label2 = nullptr;
  QPushButton* CodeAllBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

  // The run; the dialog closes when it went through.
  void CodeAllBtnClick();
};

// Whether autocoding may run: a project on the table backend, the right to edit documents,
// every analysed document variable a document, and included items of a dictionary.
bool AutocodingAvailable();
// The dialog, modal, made for one use.
void ShowAutocoding(QWidget* parent);

}  // namespace vx
