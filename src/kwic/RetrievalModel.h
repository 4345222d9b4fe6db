#pragma once
// The hit table of keyword retrieval as an item model: its columns by mode
// and unit, the keyword marks of the text column, deletion and the two sorts.
#include <QAbstractTableModel>
#include <functional>

#include "kwic/KeywordRetrieval.h"
#include "kwic/KwicReport.h"

namespace vx {

inline constexpr int RetrievalHtmlRole = Qt::UserRole + 40;

class RetrievalTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit RetrievalTableModel(QObject* parent = nullptr);

  // A new table: the layout of the search and its rows.
  void setResult(std::vector<RetrievalRow> rows, int unit, bool keywordMode,
                 const QStringList& addedVariables, bool wordCount);
  const std::vector<RetrievalRow>& rows() const { return rows_; }
  int unit() const { return unit_; }

  // Column positions of the last search (-1 when absent).
  int matchingColumn() const { return keywordMode_ ? 2 : -1; }
  int frequencyColumn() const { return keywordMode_ ? 3 : 2; }
  int descriptorColumn() const { return frequencyColumn() + 1; }
  int variableColumn() const { return descriptorColumn() + 1 + int(added_.size()); }
  int paragraphColumn() const { return unit_ >= UnitParagraphs ? variableColumn() + 1 : -1; }
  int sentenceColumn() const { return unit_ == UnitSentences ? variableColumn() + 2 : -1; }
  int wordCountColumn() const;
  QString cellText(int row, int column) const;

  // Keywords marked "<HI><B>" … "</B></HI>" in the text column; empty removes the marks.
  void setHighlightWords(const QStringList& words);
  const QStringList& highlightWords() const { return highlight_; }
  // Deletes the given rows (two or more), else the current one; the only row is emptied.
  void deleteRows(QList<int> rows, int current);
  void sortNatural();
  void sortByRelevance();

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

 private:
  std::vector<RetrievalRow> rows_;
  int unit_ = UnitParagraphs;
  bool keywordMode_ = true;
  QStringList added_;
  bool wordCount_ = true;
  QStringList highlight_;
};

// The reference of a hit row: "CASE: " and the descriptor, then "   HEADING: cell" for the
// added variables, the matching keywords, the document variable and the paragraph and
// sentence numbers, as the options say.
QString SegmentReference(const RetrievalTableModel& model, int row,
                         const SegmentReportOptions& options);
// The report of every hit row: reference and segment (`segment(row)`) in the chosen layout.
std::vector<KwicReportPiece> BuildSegmentReport(const RetrievalTableModel& model,
                                                const SegmentReportOptions& options,
                                                const std::function<QString(int row)>& segment);

// The text with the words marked "<HI><B>"/"</B></HI>" as whole words, the rest escaped.
QString MarkRetrievalText(const QString& text, const QStringList& words);
// A cell that opens when clicked: an http or https URL that parses as one.
bool IsOpenableUrl(const QString& cell);
// The text pane's font size after Ctrl with "+" (step 2) or "-" (step -2, only above 6).
int ZoomedFontSize(int size, int step);
// The word a text-pane command takes: the selection [start, end) (start == end: the caret)
// widened backward to the first character that is not a word character and forward over
// word characters, at most 200 of them (100 from a caret).
QString WordAtSelection(const QString& text, int start, int end,
                        const std::function<bool(QChar)>& isWordChar);

}  // namespace vx
