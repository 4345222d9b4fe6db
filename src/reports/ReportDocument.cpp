/*
 * Builds the report document's content: it clears the document to Arial 9 points, adds runs at a
 * cursor and whole paragraphs at the end, and replaces text. Every inserted run starts from
 * defaultCharacters, so bold or colour from an earlier run or paragraph does not carry over.
 */
#include "reports/ReportDocument.h"

#include <QTextBlock>
#include <QTextCursor>

namespace vx {

namespace {

// Paragraph indents arrive in twips; 720 twips become 36 points.
constexpr double kPointsPerTwip = 1.0 / 20.0;

QTextCharFormat defaultCharacters(const QTextDocument& document) {
  QTextCharFormat f;
  f.setFont(document.defaultFont());
  f.setForeground(QColor(Qt::black));
  return f;
}

// The cursor at the end of the document, on a new paragraph unless the document is empty.
QTextCursor newParagraph(QTextDocument& document, Qt::Alignment alignment, double leftIndent) {
  QTextCursor cursor(&document);
  cursor.movePosition(QTextCursor::End);
  QTextBlockFormat block;
  block.setAlignment(alignment);
  block.setLeftMargin(leftIndent);
  // A count of 1 or less means only the closing paragraph mark exists, so the first block is
  // reused instead of leaving an empty paragraph at the top.
  const bool empty = document.characterCount() <= 1;
  if (empty)
    cursor.setBlockFormat(block);
  else
    cursor.insertBlock(block, defaultCharacters(document));
  return cursor;
}

}  // namespace

QColor ReportColor(int number) {
  static const QColor table[] = {QColor(0, 0, 0),     QColor(0, 0, 0),   QColor(0, 0, 255),
                                 QColor(0, 0, 128),   QColor(0, 128, 0), QColor(128, 0, 0),
                                 QColor(128, 0, 128), QColor(255, 0, 0)};
  // Out-of-range numbers fall back to black; for example 3 gives (0,0,128) and 8 gives black.
  return number >= 0 && number < int(std::size(table)) ? table[number] : QColor(0, 0, 0);
}

void ClearReportDocument(QTextDocument& document) {
  document.clear();
  QFont font(QStringLiteral("Arial"));
  font.setPointSize(9);
  document.setDefaultFont(font);
  QTextCursor cursor(&document);
  cursor.setBlockCharFormat(defaultCharacters(document));
  cursor.setCharFormat(defaultCharacters(document));
}

void AppendReportText(QTextCursor& cursor, const QString& text, int kind) {
  QTextBlockFormat block = cursor.blockFormat();
  block.setAlignment(Qt::AlignJustify);
  cursor.setBlockFormat(block);
  QTextCharFormat f = defaultCharacters(*cursor.document());
  if (kind == 1) f.setForeground(ReportColor(3));
  if (kind == 3) f.setFontWeight(QFont::Bold);
  QString t = text;
  // \r\n is replaced before \n so a Windows line break becomes a single paragraph break with no
  // stray \r left: "a\r\nb" yields the paragraphs "a" and "b".
  t.replace(QStringLiteral("\r\n"), QString(QChar::ParagraphSeparator));
  t.replace(u'\n', QChar::ParagraphSeparator);
  cursor.insertText(t, f);
}

void AddReportText(QTextDocument& document, const QString& text, int spacing) {
  QTextCursor cursor = newParagraph(document, Qt::AlignJustify, spacing * kPointsPerTwip);
  cursor.insertText(text, defaultCharacters(document));
}

void AddReportRightText(QTextDocument& document, const QString& text) {
  QTextCursor cursor = newParagraph(document, Qt::AlignRight, 0);
  cursor.insertText(text, defaultCharacters(document));
}

int ReplaceAllInReport(QTextDocument& document, const QString& find, const QString& replacement,
                       QTextDocument::FindFlags flags) {
  if (find.isEmpty()) return 0;
  int count = 0;
  QTextCursor edit(&document);
  // All the replacements form one undo step.
  edit.beginEditBlock();
  QTextCursor at(&document);
  while (true) {
    at = document.find(find, at, flags);
    if (at.isNull()) break;
    // After insertText the cursor sits past the replacement, so the next search starts there;
    // replacing "a" with "aa" therefore ends instead of matching its own output.
    at.insertText(replacement);
    ++count;
  }
  edit.endEditBlock();
  return count;
}

}  // namespace vx
