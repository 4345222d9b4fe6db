/*
 * A top-level window showing a word list beside WordNet definitions, or a read-only category text
 * in their place. FindWordList fills the list from a pattern matcher and shows the first word.
 * Changing the current row goes through WordListClick to ShowDefinition. The synonym, related-word
 * and antonym methods read the English WordNet and pass results through the case rule; they do not
 * touch the widgets. Closing emits closed.
 */
#include "dictionaries/DefinitionsFrm.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSplitter>
#include <QVBoxLayout>

#include "dictionaries/QuickSynonyms.h"
#include "dictionaries/SpellerSetup.h"
#include "dictionaries/WordNet.h"

namespace vx {

TDefWindow::TDefWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("DefWindow"));
  setWindowTitle(tr("Definitions"));
  auto* layout = new QVBoxLayout(this);
  Panel1 = new QLabel(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  QFont bold = Panel1->font();
  bold.setBold(true);
  Panel1->setFont(bold);
  layout->addWidget(Panel1);
  WordPanel = new QWidget(this);
  WordPanel->setObjectName(QStringLiteral("WordPanel"));
  auto* wordLayout = new QVBoxLayout(WordPanel);
  wordLayout->setContentsMargins(0, 0, 0, 0);
  Splitter1 = new QSplitter(Qt::Horizontal, WordPanel);
  Splitter1->setObjectName(QStringLiteral("Splitter1"));
  WordList = new QListWidget(Splitter1);
  WordList->setObjectName(QStringLiteral("WordList"));
  Definition = new QListWidget(Splitter1);
  Definition->setObjectName(QStringLiteral("Definition"));
  Definition->setWordWrap(true);
  // The definition pane grows four times as fast as the word list.
  Splitter1->setStretchFactor(1, 4);
  wordLayout->addWidget(Splitter1);
  layout->addWidget(WordPanel, 1);
  CatPanel = new QPlainTextEdit(this);
  CatPanel->setObjectName(QStringLiteral("CatPanel"));
  CatPanel->setReadOnly(true);
  CatPanel->setVisible(false);
  layout->addWidget(CatPanel, 1);
  connect(WordList, &QListWidget::currentRowChanged, this, [this] { WordListClick(); });
  resize(640, 300);
}

const WordNet& TDefWindow::db() const { return englishWordNet(); }

QStringList TDefWindow::cased(const QStringList& words) const {
  const QString text = words.join(u'\n');
  // The words are joined so the case rule sees one text, then split again with empty lines
  // dropped. A rule that merges or blanks lines therefore changes the count.
  return (caseRule ? caseRule(text) : text.toUpper()).split(u'\n', Qt::SkipEmptyParts);
}

void TDefWindow::FindWordList(const QString& word) {
  WordPanel->setVisible(true);
  CatPanel->setVisible(false);
  WordList->clear();
  Definition->clear();
  // An injected matcher wins; otherwise the speller is used, and any std::exception from the
  // lookup leaves the list empty.
  std::function<QStringList(const QString&)> match = findMatch;
  if (!match) match = [](const QString& pattern) { return ReadySpeller().FindMatch(pattern); };
  QStringList words;
  try {
    words = DefinitionWordList(word, match);
  } catch (const std::exception&) {
    words.clear();  // no speller: nothing to list
  }
  WordList->addItems(words);
  // With at least one match, the first is selected and its definitions shown.
  if (WordList->count() > 0) {
    WordList->setCurrentRow(0);
    WordListClick();
  }
}

void TDefWindow::ShowDefinition(const QString& word) {
  Definition->clear();
  Panel1->setText(word);
  Definition->addItems(db().Definitions(word));
}

void TDefWindow::WordListClick() {
  if (QListWidgetItem* item = WordList->currentItem()) ShowDefinition(item->text());
}

QString TDefWindow::FindSynonyms(const QString& word) const {
  QString out;
  // Each synonym is followed by CR LF; no synonyms gives an empty string.
  for (const QString& w : cased(db().Synonyms(word, true))) out += w + QLatin1String("\r\n");
  return out;
}

void TDefWindow::FindRelatedWords(const QString& word, QStringList& list) const {
  // The caller's list is merged with the new words, then cased, sorted and deduplicated. With
  // upper case, {"RUN"} plus "run" and "sprint" ends as RUN, SPRINT. moreMode counts as false when
  // unset.
  QStringList words = list;
  words << RelatedWords(db(), word, moreMode && moreMode());
  words = cased(words);
  words.sort();
  words.removeDuplicates();
  list = words;
}

void TDefWindow::FindAntonyms(const QString& word, QStringList& list) const {
  QStringList words = list;
  words << AntonymWords(db(), word);
  words = cased(words);
  words.sort();
  words.removeDuplicates();
  list = words;
}

void TDefWindow::ShowCategory(const QString& text) {
  WordPanel->setVisible(false);
  CatPanel->setVisible(true);
  CatPanel->setPlainText(text);
}

void TDefWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Placed only on the first showing, so later showings keep the window where it was left.
  if (placed_) return;
  placed_ = true;
  // First showing of the run: near the top, 70 % of the screen wide.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // On a screen 1920 wide from x 0, the window sits at x 288, 1344 wide, 20 below the top, with
    // its height unchanged.
    const QRect r = screen->availableGeometry();
    setGeometry(r.left() + qRound(r.width() * 0.15), r.top() + 20, qRound(r.width() * 0.7),
                height());
  }
}

void TDefWindow::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  // Emitted on every close event, after the base handler.
  Q_EMIT closed();
}

}  // namespace vx
