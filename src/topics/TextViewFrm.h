#pragma once
// TTextView: the detailed results of the last topic run: loadings by topic band,
// the factor summary, the top words, the topic correlations (optionally as a heat
// map) and the topic map on its last page.
#include <QDialog>

#include "topics/TopicViews.h"

class QCheckBox;
class QSpinBox;
class QTabWidget;
class QTableWidget;

namespace vx {

class TTopicMDS;

class TTextView : public QDialog {
  Q_OBJECT
 public:
  explicit TTextView(QWidget* parent = nullptr);

  // Loads the result file and topics.cor when ReloadResults is set.
  void FormActivate();
  void FillLoadingTables();
  void RetrieveTopWords();
  void LoadCorrmatrix();
  // "Copy table" of the page shown; `plain` is the Ctrl form of the top words.
  QString CopyTable(bool plain) const;

  static bool& ReloadResults();
  static bool& HeatmapOn();

  QTabWidget* Notebook = nullptr;
  QWidget *FactorPage = nullptr, *SummaryPage = nullptr, *TopWordsPage = nullptr,
          *CorrelationPage = nullptr, *TopicMDSPage = nullptr;
  QTableWidget *AGrid = nullptr, *BGrid = nullptr, *TopWords = nullptr, *CGrid = nullptr;
  QSpinBox* NbWords = nullptr;
  QCheckBox *isWeight = nullptr, *isHeatmap = nullptr;
  TTopicMDS* TopicMap = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void paintHeat();
  TopicResults results_;
  std::vector<std::vector<double>> correl_;
  double heatMax_ = 0;
};

}  // namespace vx
