#pragma once
// The two small dialogs of the spelling services: "Replace Word" and "Choose
// spelling dictionary".
#include <QDialog>
#include <QStringList>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace vx {

class TReplaceWithDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TReplaceWithDlg(QWidget* parent = nullptr);
  QLineEdit* FromStr = nullptr;
  QLineEdit* ToStr = nullptr;
  QListWidget* Suggested = nullptr;
  QPushButton* SpeedButton1 = nullptr;  // ">"
  QPushButton* OkBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

  void Refreshbuttons();
  void SpeedButton1Click();

 protected:
  void showEvent(QShowEvent* event) override;
};

class TChooseDictionaryDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TChooseDictionaryDlg(QWidget* parent = nullptr);
  QGroupBox* Group = nullptr;
  QListWidget* DictionaryList = nullptr;
  QLabel* Note = nullptr;
  QLabel* DownloadLink = nullptr;  // hidden while no address is set
  QPushButton* BitBtn1 = nullptr;  // "Add or Remove Language Resources"
  QPushButton* OkBtn = nullptr;

  void setEntries(const QStringList& names, const QStringList& checked);
  QStringList checkedEntries() const;
  void setDownloadAddress(const QString& url);
};

}  // namespace vx
