#pragma once
// "Definitions": the WordNet definitions of an English word beside the
// category tree and the suggestion lists, and the English synonyms, related
// words and antonyms the main window's suggestion panel asks for.
#include <QStringList>
#include <QWidget>
#include <functional>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QSplitter;

namespace vx {

class WordNet;

class TDefWindow : public QWidget {
  Q_OBJECT
 public:
  explicit TDefWindow(QWidget* parent = nullptr);

  QLabel* Panel1 = nullptr;
  QWidget* WordPanel = nullptr;
  QListWidget* WordList = nullptr;
  QSplitter* Splitter1 = nullptr;
  QListWidget* Definition = nullptr;
  QPlainTextEdit* CatPanel = nullptr;

  // Dictionary words matching a pattern ("RUN*"); the speller by default.
  std::function<QStringList(const QString& pattern)> findMatch;
  // The dictionaries' case rule; upper case by default.
  std::function<QString(const QString& text)> caseRule;
  // The suggestion panel's "More" mode.
  std::function<bool()> moreMode;

  void FindWordList(const QString& word);
  void ShowDefinition(const QString& word);
  void WordListClick();
  QString FindSynonyms(const QString& word) const;
  void FindRelatedWords(const QString& word, QStringList& list) const;
  void FindAntonyms(const QString& word, QStringList& list) const;
  // The category panel instead of the word panel, with the category's text.
  void ShowCategory(const QString& text);

 Q_SIGNALS:
  // FormClose: the main window unchecks "View definition".
  void closed();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  const WordNet& db() const;
  QStringList cased(const QStringList& words) const;
  bool placed_ = false;
};

}  // namespace vx
