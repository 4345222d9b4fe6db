/*
 * Registers the Topics page and extraction settings forms, and fills the hooks that topic modeling
 * calls back into: the run dialog, AI questions, KWIC hits, sample segments, the exclusion list,
 * grid saving and docking. It chains onto the main window's page change to dock the drop panel
 * when tab 0 opens. It also chains onto the program settings load and save hooks, so that the
 * extraction values and the topic chart choices are copied between windowSettings().extraction and
 * extractionSettings(). Loading clamps each value into its range; saving copies the values back
 * unclamped.
 */
#include "shell/TopicWiring.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QToolButton>
#include <algorithm>
#include <functional>

#include "ai/AICustomQfrm.h"
#include "cooccurrence/ClusterChartsFrm.h"
#include "cooccurrence/DendrogramWindow.h"
#include "dictionaries/ExclusionEdits.h"
#include "frequencies/ExtractionSettings.h"
#include "frequencies/ExtractionSettingsFrm.h"
#include "kwic/KeywordRetrieval.h"
#include "kwic/KeywordRetrieveFrm.h"
#include "kwic/KwicFrm.h"
#include "services/Settings.h"
#include "shell/AIWiring.h"
#include "shell/AddWordsWiring.h"
#include "shell/EntryDialogsFrm.h"
#include "shell/FormRegistry.h"
#include "shell/GridOutputFrm.h"
#include "shell/MainLifecycle.h"
#include "shell/MainPages.h"
#include "shell/ProgramSettings.h"
#include "shell/TextProcessingOptions.h"
#include "shell/Verbole2.h"
#include "topics/RunEfaFrm.h"
#include "topics/TopicModeling.h"
#include "topics/TopicModelingFrm.h"
#include "topics/TopicSamples.h"

namespace vx {
namespace {

// Adds a step to a hook while keeping any earlier handler: the previous handler runs first, then
// the new one; an empty hook ends up running just the new step.
template <class F>
void topicWiringChain(std::function<void()>& hook, F added) {
  std::function<void()> previous = hook;
  hook = [previous, added] {
    if (previous) previous();
    added();
  };
}

// The stored values go into the settings the analyses read (the phrase lengths are
// the phrase window's).
void settingsToExtraction() {
  // Values are clamped on the way in: a MinTopicWords of 30 becomes 24, and a MinWeightSpin of 0.0
  // becomes 0.001. Flags and SeedValue are copied as they are.
  ExtractionValues& v = windowSettings().extraction;
  TExtractionSettings& e = extractionSettings();
  e.isNNMF = v.isNNMF;
  e.SegmentBy = std::clamp(v.SegmentBy, 0, 3);
  e.CoherenceMetrix = std::clamp(v.CoherenceMetrix, 0, 2);
  e.MinWeightSpin = std::clamp(v.MinWeightSpin, 0.001, 0.7);
  e.isTopicEnrichment = v.isTopicEnrichment;
  e.isCoherenceOrder = v.isCoherenceOrder;
  e.ShowRelated = v.ShowRelated;
  e.TopicConfidenceLevel = std::clamp(v.TopicConfidenceLevel, 0, 3);
  e.Exhaustive = v.Exhaustive;
  e.isTopicMisspellings = v.isTopicMisspellings;
  e.isTopicWeights = v.isTopicWeights;
  e.nbTopicWords = std::clamp(v.nbTopicWords, 0, 2);
  e.MinTopicWords = std::clamp(v.MinTopicWords, 2, 24);
  e.isRandomSeed = v.isRandomSeed;
  e.SeedValue = v.SeedValue;
  e.isOverlap = v.isOverlap;
  e.isPartialContext = v.isPartialContext;
  e.isRemoveSuggestions = v.isRemoveSuggestions;
  e.isHighlightSuggestions = v.isHighlightSuggestions;
  e.RemoveEndWithStop = v.RemoveEndWithStop;
  e.RemoveInCat = v.RemoveInCat;
  e.isRemoveCommon = v.isRemoveCommon;
  e.NEMinFreq = std::clamp(v.NEMinFreq, 1, 9999);
  e.NoCatwords = v.NoCatwords;
  e.UnknowninCat = v.UnknowninCat;
  e.WordsInPhrases = v.WordsInPhrases;
  e.MinFreq = std::clamp(v.MinFreq, 1, 100000);
  e.ConfidenceLevel = std::clamp(v.ConfidenceLevel, 0, 2);
  // Runs only when the topic window exists. The chart choices are read from the ini file at this
  // point and also stored back into v.
  if (TTopicModelingDlg* dlg = topicModelingWindow()) {
    dlg->NbTopics->setValue(v.NbTopics);
    // [Topic panels]: statistic and type of each comparison chart (the rate per 10,000
    // words and horizontal bars when none is stored).
    const QString panels = QStringLiteral("Topic panels");
    v.TheStat = ReadIniInteger(panels, QStringLiteral("Stat1"), 3);
    v.TheStat2 = ReadIniInteger(panels, QStringLiteral("Stat2"), 3);
    v.ChartType1 = ReadIniInteger(panels, QStringLiteral("Chart type 1"), 2);
    v.ChartType2 = ReadIniInteger(panels, QStringLiteral("Chart type 2"), 2);
    const int stats[] = {v.TheStat, v.TheStat2}, types[] = {v.ChartType1, v.ChartType2};
    for (int k = 0; k < 2; ++k) {
      TClusterCharts::Panel& p = dlg->Charts->panels[size_t(k)];
      p.TheStat->setCurrentIndex(std::clamp(stats[k], 0, 3));
      (types[k] == 1 ? p.isVbar : types[k] == 3 ? p.isLineChart : p.isHBar)->setChecked(true);
    }
  }
}

// Runs before the settings are saved and copies the reverse way, without clamping; when the topic
// window is missing, v keeps its earlier window values.
void extractionToSettings() {
  ExtractionValues& v = windowSettings().extraction;
  const TExtractionSettings& e = extractionSettings();
  v.isNNMF = e.isNNMF;
  v.SegmentBy = e.SegmentBy;
  v.CoherenceMetrix = e.CoherenceMetrix;
  v.MinWeightSpin = e.MinWeightSpin;
  v.isTopicEnrichment = e.isTopicEnrichment;
  v.isCoherenceOrder = e.isCoherenceOrder;
  v.ShowRelated = e.ShowRelated;
  v.TopicConfidenceLevel = e.TopicConfidenceLevel;
  v.Exhaustive = e.Exhaustive;
  v.isTopicMisspellings = e.isTopicMisspellings;
  v.isTopicWeights = e.isTopicWeights;
  v.nbTopicWords = e.nbTopicWords;
  v.MinTopicWords = e.MinTopicWords;
  v.isRandomSeed = e.isRandomSeed;
  v.SeedValue = e.SeedValue;
  v.isOverlap = e.isOverlap;
  v.isPartialContext = e.isPartialContext;
  v.isRemoveSuggestions = e.isRemoveSuggestions;
  v.isHighlightSuggestions = e.isHighlightSuggestions;
  v.RemoveEndWithStop = e.RemoveEndWithStop;
  v.RemoveInCat = e.RemoveInCat;
  v.isRemoveCommon = e.isRemoveCommon;
  v.NEMinFreq = e.NEMinFreq;
  v.NoCatwords = e.NoCatwords;
  v.UnknowninCat = e.UnknowninCat;
  v.WordsInPhrases = e.WordsInPhrases;
  v.MinFreq = e.MinFreq;
  v.ConfidenceLevel = e.ConfidenceLevel;
  if (TTopicModelingDlg* dlg = topicModelingWindow()) {
    v.NbTopics = dlg->NbTopics->value();
    const auto type = [](const TClusterCharts::Panel& p) {
      return p.isVbar->isChecked() ? 1 : p.isLineChart->isChecked() ? 3 : 2;
    };
    v.TheStat = dlg->Charts->panels[0].TheStat->currentIndex();
    v.TheStat2 = dlg->Charts->panels[1].TheStat->currentIndex();
    v.ChartType1 = type(dlg->Charts->panels[0]);
    v.ChartType2 = type(dlg->Charts->panels[1]);
  }
}

// The sample segments of a topic through the retrieval of the last analysis.
std::vector<SampleSegment> sampleSegments(const QStringList& items, bool sentences) {
  // Hits of the items are grouped into sentences or paragraphs and their lines retrieved; each
  // line is paired with its entry in hits, or with 0 when hits is shorter than the lines.
  const int unit = sentences ? UnitSentences : UnitParagraphs;
  const std::vector<HitUnit> units = GroupKeywordHits(items, unit, 1, EngineRetrievalLocator());
  std::unique_ptr<RetrievalCaseSource> source = WorkTableRetrievalSource({});
  std::vector<int> hits;
  const QStringList lines = FastRetrieveLines(units, unit, 0, *source, {}, &hits);
  std::vector<SampleSegment> segments;
  segments.reserve(size_t(lines.size()));
  for (qsizetype i = 0; i < lines.size(); ++i)
    segments.push_back({lines[i], size_t(i) < hits.size() ? hits[size_t(i)] : 0});
  return segments;
}

// The topic words are offered for editing in the add-words prompt, titled with the AddExclusionBtn
// tooltip when that button exists. Cancel or blank text returns false with nothing changed;
// otherwise the text is added, recounting is enabled, and the buttons are refreshed.
bool topicToExclusionList(const QString& lines) {
  TForm1* main = Form1();
  auto* add = main ? main->findChild<QToolButton*>(QStringLiteral("AddExclusionBtn")) : nullptr;
  QString text = lines;
  if (!AskNewWords(add ? add->toolTip() : QObject::tr("Add words"), text) ||
      text.trimmed().isEmpty())
    return false;
  const bool added = exclusionEditor().AddTypedText(text) >= 0;
  if (textOptionHooks().enableRecount) textOptionHooks().enableRecount();
  CallHook(mainWindowHooks().RefreshButtons);
  return added;
}

// The drop panel opens from the button and snaps when the splitter moves; the host owns both
// connections.
void wireTopicPanels(TTopicModelingDlg* dlg) {
  QWidget* host = dlg->DropPanel;
  QObject::connect(dlg->OpenDropPanelBtn, &QPushButton::clicked, host,
                   [host] { OpenDropPanelIn(host); });
  QObject::connect(dlg->Splitter, &QSplitter::splitterMoved, host,
                   [host] { SnapDropPanelHost(host); });
}

}  // namespace

void RegisterTopicForms() {
  RegisterFormFactory("TExtractionSettings",
                      [](QWidget* main) { return new TExtractionSettingsDlg(main); });
  RegisterFormFactory("TTopicModelingDlg", [](QWidget*) {
    auto* dlg = new TTopicModelingDlg;
    wireTopicPanels(dlg);
    return dlg;
  });
  // In explorer mode the topics page of the main window; otherwise its "TopicsPage" child; null
  // without a main window.
  TTopicModelingDlg::dockPage() = []() -> QWidget* {
    TForm1* main = Form1();
    if (!main) return nullptr;
    if (mainState().ExplorerMode) return main->page(PageExploreTopics);
    return main->findChild<QWidget*>(QStringLiteral("TopicsPage"));
  };
  mainWindowHooks().Attach["TopicModelingDlg"] = [] {
    if (TTopicModelingDlg* dlg = topicModelingWindow()) dlg->Attach();
  };
  // Each run gets its own modal dialog on the stack, gone when the call returns.
  topicRunnerHooks().runDialog = [](const TopicRunInput& in, TopicEngine& engine) {
    TRunEFADlg dlg(Form1());
    return dlg.Execute(in, engine);
  };
  topicRunnerHooks().estimateFrequencies = [] { UpdateAllFrequencies(); };
  TopicWindowHooks& window = topicWindowHooks();
  // Returns false when the questions window is missing or cancelled; question is written only on
  // success.
  window.askQuestion = [](const QString& label, const QString& queryType, QString& question) {
    auto* questions = FormAs<TAIQuestionsDlg>(QStringLiteral("AIQuestionsDlg"));
    if (!questions) return false;
    questions->Label1->setText(label);
    if (!questions->Execute(queryType)) return false;
    question = questions->Question();
    return true;
  };
  window.showEngines = [] { ShowAIEngineSettings(); };
  window.showProjectSettings = [] { ShowAIProjectSettings(); };
  window.showUsage = [] { ShowAIUsage(); };
  // A quiet retrieval on list index 2 with the item as the user word; each row's left, keyword and
  // right text becomes one entry. With no KWIC window, the list is empty.
  window.kwicHits = [](const QString& item) {
    QList<QStringList> hits;
    auto* kwic = FormAs<TKwicDlg>(QStringLiteral("KwicDlg"));
    if (!kwic) return hits;
    kwic->KWICList->setCurrentIndex(2);
    kwic->KwicUserWord->setText(item);
    kwic->quiet = true;
    kwic->GetKwicClick();
    for (const KwicRow& row : kwic->table().rows)
      hits << QStringList{row.left, row.keyword, row.right};
    return hits;
  };
  TopicPanelHooks& panel = topicPanelHooks();
  panel.sampleSegments = sampleSegments;
  panel.retrieveCodes = [](const QString& items) {
    RetrieveCodes(items, RetrievalUnit(dendrogramWindow().options.occurrence), 1, QString(), 0);
  };
  panel.keywordInContext = [](const QString& words) {
    if (kwicHost().showWordInContext && Form1())
      kwicHost().showWordInContext(words, Form1()->frameGeometry().topLeft() + QPoint(20, 20));
  };
  panel.addToExclusionList = topicToExclusionList;
  panel.saveGrid = [](QTableView* grid, const QString& title) { SaveGridToDisk(title, grid); };
  // Tab 0 is enabled only while the topic window is docked.
  panel.dockedChanged = [](bool docked) {
    if (TForm1* main = Form1(); main && main->FNotebook) main->FNotebook->setTabEnabled(0, docked);
  };
  // The Topics tab takes the drop panel.
  std::function<void(int)> pagerChange = mainWindowHooks().FNotebookChange;
  // The earlier page handler runs first; only page 0 docks the drop panel, and only when the topic
  // window exists.
  mainWindowHooks().FNotebookChange = [pagerChange](int page) {
    if (pagerChange) pagerChange(page);
    if (TTopicModelingDlg* dlg = page == 0 ? topicModelingWindow() : nullptr)
      DockDropPanelIn(dlg->DropPanel);
  };
  ProgramSettingsHooks& settings = programSettingsHooks();
  // Loading fills the extraction settings; saving copies them back first.
  topicWiringChain(settings.settingsLoaded, settingsToExtraction);
  topicWiringChain(settings.beforeSave, extractionToSettings);
}

}  // namespace vx
