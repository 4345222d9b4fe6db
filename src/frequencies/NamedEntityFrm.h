#pragma once
// The named-entity window "NamedEntityDlg": its bar (Search, guidelines,
// settings, AI), the entity grid NEGrid with its popup, the related items and
// the host of the dictionaries drop panel. The extraction is
// NamedEntityExtraction (NamedEntities.h); the window shows its rows and turns
// the menu commands into dictionary, context and output calls.
#include <QMap>
#include <QStringList>
#include <QWidget>
#include <functional>

class QMenu;
class QMimeData;
class QPushButton;
class QTableView;
class QTableWidget;
class QTreeWidget;

namespace vx {

// What the window needs of the program above it; an empty member disables its command.
struct NamedEntityWindowHost {
  std::function<QWidget*()> dockPage;  // "PageNER"
  // Keyword-in-context of the items, joined by ";" (user-defined list, undocked).
  std::function<void(const QString& items)> showInContext;
  std::function<void(QTableView* grid, int kind)> copyGrid;  // 0 text, 1 HTML, 2 bitmap
  std::function<void(QTableView*grid, const QString&title)> saveGrid, printGrid, appendToReport;
  std::function<void()> showFind;
  // Entities like the selected ones by word vectors: entity -> grid row; empty
  // while no word-vector file exists.
  std::function<QStringList(const QString& text, const QStringList& entities)> similarEntities;
  // True when a word-vector file is there but not loaded yet and no training runs: the next
  // look-up loads it.
  std::function<bool()> vectorsToLoad;
  // The AI menu; empty while no AI service is reachable.
  std::function<void(QWidget* anchor)> showAIMenu;
  std::function<bool()> mayModifyModel;  // right "Modify categorization model items"
};
NamedEntityWindowHost& namedEntityWindowHost();

class TNamedEntityDlg : public QWidget {
  Q_OBJECT
 public:
  explicit TNamedEntityDlg(QWidget* parent = nullptr);
  ~TNamedEntityDlg() override;

  QWidget* PhraseBar = nullptr;
  QPushButton* MenuBtn = nullptr;
  QPushButton* FindNRBtn = nullptr;
  QPushButton* PGrid = nullptr;
  QPushButton* SettingsBtn = nullptr;
  QPushButton* AIBtn = nullptr;
  QWidget* Panel14 = nullptr;
  QPushButton* SavePhrasesBtn = nullptr;
  QPushButton* PrintPhrasesBtn = nullptr;
  QPushButton* Keep3 = nullptr;
  QTableWidget* NEGrid = nullptr;
  QWidget* RightPanel = nullptr;
  QTreeWidget* RelatedItems = nullptr;
  QPushButton* SuggestMenuBtn = nullptr;
  QWidget* DropPanel5 = nullptr;
  QPushButton* SpeedButton2 = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QMenu* SuggestPopup = nullptr;

  void ATtach();
  void FindNRBtnClick();
  void ShowRows();
  // No rows and no related items (the analysis pages were hidden).
  void ClearGrid();
  // The dictionary names of the selected rows (last row first), then the checked
  // related items.
  QStringList SelectedItems() const;
  void RemoveClick();
  void Addtocategorization1Click();
  void AddtoexclusionList1Click();
  void KeywordInContextClick();
  void Tocategorization1Click();
  void Toexclusionlist1Click();
  void SuggestKwicClick();
  void CheckSelected(bool check);
  void RelatedItemsChanged();
  // Enables and shows the popup items for the current selection.
  void RefreshMenus();
  // The rows whose dictionary name is one of `items`, with the selected rows, removed.
  void RemoveMovedRows(const QStringList& items);
  // What a drag of the selection carries: the items as text lines; null when
  // nothing may be dragged.
  QMimeData* EntityDragData() const;
  // The "ENTITY" texts in grid order.
  QStringList EntityTexts() const;
  // A fourth column "CATEGORY" with the answer of each grid row (from 1) that has one.
  void ShowCategories(const QMap<int, QString>& categories);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void showRelatedItems(const QString& text);
  void removeRows(QList<int> rows);
  bool mouseSelection_ = false;
  bool mousePressed_ = false;
  QString selectionText_;
};

}  // namespace vx
