/*
 * Turns keyword-in-context rows into the flat list of paragraph and run pieces that fill the
 * report, and finds the dictionary entries behind a keyword. BuildKwicReport walks the rows in
 * order and writes a header of case and values and then the context for each one. It asks
 * KwicReportParagraph to cut the keyword's paragraph out of the document when a long context is
 * shown in mode None. FindKwicModelEntries stands apart: it resolves a category in a category tree
 * and returns its child entries that match the keyword.
 */
#include "kwic/KwicReport.h"

#include "dictionaries/CategoryTree.h"
#include "kwic/KwicTable.h"
#include "kwic/KwicTrim.h"
#include "services/Wildcards.h"

namespace vx {

namespace {

// A NUL ends a paragraph as well as CR and LF.
bool isBreak(QChar c) { return c == u'\r' || c == u'\n' || c == QChar(0); }

KwicReportPiece paragraph(int spacing) { return {0, QString(), spacing}; }
KwicReportPiece run(int style, const QString& text) { return {style, text, 0}; }

}  // namespace

std::vector<KwicReportPiece> KwicReportParagraph(const KwicRow& row, const QString& document,
                                                 const std::function<bool(QChar)>& isWordChar) {
  std::vector<KwicReportPiece> out;
  // A positive result is used as a 1-based position: found - 1 is the keyword's index in the
  // document.
  const qsizetype found = FindPhraseInText(row.keyword, row.right, document, isWordChar);
  // Not found again: the keyword stands alone before the document's first paragraph, so
  // that no text of the document is mistaken for it and cut away.
  const qsizetype at = found > 0 ? found - 1 : 0;
  const qsizetype keywordLength = found > 0 ? row.keyword.size() : 0;
  qsizetype start = at;
  while (start > 0 && !isBreak(document[start - 1])) --start;
  qsizetype end = at + keywordLength;
  while (end < document.size() && !isBreak(document[end])) ++end;
  // One leading blank of the paragraph is dropped. This applies only when there is text before the
  // keyword.
  if (start < at && document[start] == u' ') ++start;
  const QString before = document.mid(start, at - start);
  // A piece of one character or less before the keyword, such as a lone blank, is not written.
  if (before.size() > 1) out.push_back(run(2, before));
  out.push_back(run(3, row.keyword));
  const QString after = document.mid(at + keywordLength, end - at - keywordLength);
  if (!after.isEmpty()) out.push_back(run(2, after));
  return out;
}

std::vector<KwicReportPiece> BuildKwicReport(const KwicTable& table, bool contextNone,
                                             const std::function<QString(const KwicRow&)>& document,
                                             const std::function<bool(QChar)>& isWordChar,
                                             const std::function<void(int)>& progress) {
  std::vector<KwicReportPiece> out;
  const int count = int(table.rows.size());
  // The value columns run from column 4 up to the one before the flag column. Each adds "  heading
  // = cell" to the header.
  const int lastValueColumn = table.flagColumn() - 1;
  for (int r = 0; r < count; ++r) {
    // This is integer percentage before the row. Example: row 1 of 3 gives 33. count is at least 1
    // inside the loop.
    if (progress) progress(r * 100 / count);
    const KwicRow& row = table.rows[size_t(r)];
    // Each row's block is a paragraph at 100 twips, the header run, two paragraphs at 300 twips,
    // the context, and a closing paragraph at 300.
    out.push_back(paragraph(100));
    QString header = QStringLiteral("[Case #") + row.caseText;
    for (int c = 4; c <= lastValueColumn; ++c)
      header += QStringLiteral("  ") + table.heading(c) + QStringLiteral(" = ") + table.cell(r, c);
    out.push_back(run(1, header + u']'));
    out.push_back(paragraph(300));
    out.push_back(paragraph(300));
    if (contextNone &&
        (row.left.size() > kKwicReportLongContext || row.right.size() > kKwicReportLongContext)) {
      // Without a document callback the text is empty, so the block shows the keyword alone.
      const QString text = document ? document(row) : QString();
      for (KwicReportPiece& p : KwicReportParagraph(row, text, isWordChar))
        out.push_back(std::move(p));
    } else {
      if (!row.left.isEmpty()) out.push_back(run(2, row.left + u' '));
      out.push_back(run(3, row.keyword));
      if (!row.right.isEmpty()) {
        static const QString joined = QStringLiteral(",.:;?");
        // A right context that starts with one of these punctuation marks is joined to the keyword
        // without a blank. front() is valid because the context was checked to be non-empty.
        const bool close = joined.contains(row.right.front());
        out.push_back(run(2, close ? row.right : u' ' + row.right));
      }
    }
    out.push_back(paragraph(300));
  }
  return out;
}

}  // namespace vx

namespace vx {

namespace {

QString entryName(const QString& text) {
  // Example: "car (1)" gives "car"; a text without " (" is kept whole.
  const qsizetype weight = text.indexOf(QStringLiteral(" ("));
  return weight < 0 ? text : text.left(weight);
}

}  // namespace

QString KwicModelEntries::entryText() const {
  QStringList texts;
  for (const CategoryItem* e : entries) texts << e->text;
  return texts.join(u'\t');
}

KwicModelEntries FindKwicModelEntries(const CategoryTree& tree, const QString& selectedItem,
                                      const QString& keyword,
                                      const std::function<QString(const QString&)>& fold) {
  KwicModelEntries out;
  // The part after the last backslash. Example: "A\B\car" gives "car"; with no backslash,
  // lastIndexOf gives -1, so the whole text is kept.
  const QString name = selectedItem.mid(selectedItem.lastIndexOf(u'\\') + 1);
  // The selected item's path, when it names one, picks among categories of the same name.
  const QString path = QString(selectedItem).replace(u'\\', u'/');
  const CategoryItem* category = nullptr;
  for (const CategoryItem* item : tree.items()) {
    if (!item->hasChildren() || item->text.compare(name, Qt::CaseInsensitive) != 0) continue;
    // The first category with that name is kept as a fallback. A category whose full name matches
    // the path takes its place and ends the search.
    if (!category) category = item;
    // The full name is joined with '/' and compared without its first character.
    if (item->fullName(u'/').mid(1).compare(path, Qt::CaseInsensitive) == 0) {
      category = item;
      break;
    }
  }
  if (!category) return out;
  out.categoryFound = true;
  // The keyword's blanks become underscores before folding, matching entries that use "_" between
  // words.
  const QString word = fold(QString(keyword).replace(u' ', u'_'));
  const auto matches = [&word, &fold](const CategoryItem* item) {
    return !item->hasChildren() && MatchWildcardStr(fold(entryName(item->text)), word);
  };
  for (const auto& child : category->children())
    if (matches(child.get())) out.entries.push_back(child.get());
  // Matches among the category's own children win, and the tree-wide search is skipped.
  if (!out.entries.empty()) {
    out.category = category->text;
    return out;
  }
  std::vector<const CategoryItem*> anywhere;
  for (const CategoryItem* item : tree.items())
    if (matches(item)) anywhere.push_back(item);
  // Only a single match anywhere is taken. With none or several, entries stay empty while
  // categoryFound is still true.
  if (anywhere.size() == 1) {
    out.entries = anywhere;
    // An entry whose parent has no parent of its own is reported under "<Root>".
    out.category = anywhere.front()->parent() && anywhere.front()->parent()->parent()
                       ? anywhere.front()->parent()->text
                       : QStringLiteral("<Root>");
  }
  return out;
}

}  // namespace vx
