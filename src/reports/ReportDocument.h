#pragma once
// The report window's document: cleared to its standard look and filled by the retrieval
// report (runs and paragraphs), with find and replace over it.
#include <QColor>
#include <QString>
#include <QTextDocument>

class QTextCursor;

namespace vx {

// Page margins of a cleared report on all four sides (half an inch).
constexpr int kReportMarginTwips = 720;

// The colours of the report's colour table by number (1 black, 2 blue, 3 dark blue, ...).
QColor ReportColor(int number);

// ClearText: an empty document whose default characters are Arial 9 points.
void ClearReportDocument(QTextDocument& document);
// AppendText: the text at the cursor as a justified run; kind 1 in colour 3, kind 3 bold,
// any other kind in the default characters.
void AppendReportText(QTextCursor& cursor, const QString& text, int kind);
// AddText: a justified paragraph at the end, indented from the left by `spacing` twips.
void AddReportText(QTextDocument& document, const QString& text, int spacing);
// AddRightText: a right-aligned paragraph at the end.
void AddReportRightText(QTextDocument& document, const QString& text);

// Replaces every match; returns how many were replaced (one undo step).
int ReplaceAllInReport(QTextDocument& document, const QString& find, const QString& replacement,
                       QTextDocument::FindFlags flags);

}  // namespace vx
