/*
 * Plain-text search helpers serve both the one-document search and the functions that walk the
 * project's cases. Those functions move the data module one record at a time with stepCase and
 * read each case's document variable for editing. They put the current record back where it
 * started, except when FindInOtherCases finds a hit, which leaves the hit's case current. The
 * variables grid and the place of a handed keyword are worked out from the current case's fields
 * and document text.
 */
#include "kwic/DocumentViewer.h"

#include <QTextCursor>
#include <QTextDocument>
#include <exception>
#include <memory>

#include "data/DataEditing.h"
#include "data/DataModule.h"
#include "data/Variables.h"
#include "kwic/KwicPane.h"
#include "platform/RichText.h"
#include "services/MissingValues.h"

namespace vx {
namespace {

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// A match is whole when the characters on both sides are not word characters or lie outside the
// text; e.g. "cat" at 0 in "cats" fails on the "s".
bool wholeWordAt(const QString& text, int at, int length) {
  if (at > 0 && isWordChar(text.at(at - 1))) return false;
  const int end = at + length;
  return end >= text.size() || !isWordChar(text.at(end));
}

// Records after (or before) the current one, in the search direction; false at the end.
bool stepCase(TDM& dm, bool forward) {
  // Records run from 1 to GetRecordCount: forward stops on the last one, backward on the first,
  // e.g. record 5 of 5 going forward gives false without moving.
  const int at = dm.GetRecordNum();
  if (forward) {
    if (at >= dm.GetRecordCount()) return false;
    dm.NextRecord();
  } else {
    if (at <= 1) return false;
    dm.PriorRecord();
  }
  return dm.GetRecordNum() != at;
}

}  // namespace

int FindInText(const QString& text, const QString& what, int from,
               const TextSearchOptions& options) {
  if (what.isEmpty()) return -1;
  const Qt::CaseSensitivity cs = options.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
  if (options.forward) {
    for (int at = text.indexOf(what, std::max(0, from), cs); at >= 0;
         at = text.indexOf(what, at + 1, cs))
      if (!options.wholeWord || wholeWordAt(text, at, int(what.size()))) return at;
    return -1;
  }
  // Backward, a match must end at or before `from`: with a text of 10 characters, from = 10 and a
  // two-character `what`, the last possible start is 8.
  int start = std::min(int(text.size()), from) - int(what.size());
  if (start < 0) return -1;
  for (int at = int(text.lastIndexOf(what, start, cs)); at >= 0;
       at = at > 0 ? int(text.lastIndexOf(what, at - 1, cs)) : -1)
    if (!options.wholeWord || wholeWordAt(text, at, int(what.size()))) return at;
  return -1;
}

int ReplaceAllInText(QString& text, const QString& what, const QString& with,
                     const TextSearchOptions& options) {
  // Always scans forward, whatever the options say.
  TextSearchOptions forward = options;
  forward.forward = true;
  int count = 0;
  for (int at = FindInText(text, what, 0, forward); at >= 0;
       at = FindInText(text, what, at + int(with.size()), forward)) {
    text.replace(at, what.size(), with);
    ++count;
  }
  return count;
}

bool JoinWordsWithHyphens(QString& selection) {
  if (selection.size() > 255) return false;
  selection.replace(QLatin1Char(' '), QLatin1Char('-'));
  return true;
}

QString ReplacementReport(int count) {
  if (count <= 0) return QStringLiteral("Search string not found!");
  if (count == 1) return QStringLiteral("1 replacement");
  return QString::number(count) + QStringLiteral(" replacements");
}

int FindInOtherCases(const QString& field, const QString& what, const TextSearchOptions& options) {
  TDM& dm = DM();
  const int start = dm.GetRecordNum();
  while (stepCase(dm, options.forward)) {
    const QString text = ReadDocumentForEditing(field).text;
    // Each case's document is searched whole, from its start when going forward and from its end
    // when going backward; a hit leaves the module on that case.
    const int at = FindInText(text, what, options.forward ? 0 : int(text.size()), options);
    if (at >= 0) return at;
  }
  dm.GoToRecord(start);
  return -1;
}

int ReplaceAllInFollowingCases(const QString& field, const QString& what, const QString& with,
                               const TextSearchOptions& options) {
  if (what.isEmpty()) return 0;
  TDM& dm = DM();
  const int start = dm.GetRecordNum();
  int count = 0;
  const QTextDocument::FindFlags flags =
      (options.caseSensitive ? QTextDocument::FindCaseSensitively : QTextDocument::FindFlags()) |
      (options.wholeWord ? QTextDocument::FindWholeWords : QTextDocument::FindFlags());
  try {
    // Always forward and only past the current case; the direction in the options is not used
    // here.
    while (stepCase(dm, true)) {
      const EditableDocument document = ReadDocumentForEditing(field);
      if (document.richText) {
        // Replacing would drop what the editor cannot hold; such documents are left alone.
        if (!document.cannotHold.isEmpty()) continue;
        std::unique_ptr<QTextDocument> rich = RtfToTextDocument(document.rtf);
        int here = 0;
        // Each search resumes from the cursor, which lies after the text just inserted, so the
        // replacement itself is not searched again.
        for (QTextCursor c = rich->find(what, 0, flags); !c.isNull();
             c = rich->find(what, c, flags)) {
          c.insertText(with);
          ++here;
        }
        if (here > 0) StoreEditedRichDocument(field, *rich);
        count += here;
      } else {
        QString text = document.text;
        const int here = ReplaceAllInText(text, what, with, options);
        if (here > 0) StoreEditedDocument(field, text);
        count += here;
      }
    }
  } catch (...) {
    // On any failure the record is restored before the exception goes on, so the current case
    // stays whatever happens.
    dm.GoToRecord(start);
    throw;
  }
  dm.GoToRecord(start);
  return count;
}

std::vector<CaseVariableRow> CurrentCaseVariables() {
  std::vector<CaseVariableRow> rows;
  TDM& dm = DM();
  const int count = dm.GetFieldCount();
  for (int i = 0; i < count; ++i) {
    const QString name = dm.GetFieldName(i);
    if (name.compare(QLatin1String("R3C_N0"), Qt::CaseInsensitive) == 0) continue;
    // Documents show their text, not their stored form.
    if (DataEditModeFor(dm.GetFieldTypeByIndex(i)) == DataEditMode::Document) {
      try {
        rows.push_back({name, ReadDocumentForEditing(name).text});
        continue;
      } catch (const std::exception&) {
        // shown as stored
      }
    }
    // Also reached when reading a document failed, which then shows its stored form.
    QString value = dm.GetFieldAsStringByIndex(i);
    bool number = false;
    const double v = value.toDouble(&number);
    // System-missing values and the integer missing code show blank; other values of up to 20
    // characters show their value label when one exists, e.g. "1" labelled "yes" shows "yes".
    if (number && (v <= SystemMissingValue || v == IntegerMissingCode)) {
      value.clear();
    } else if (!value.isEmpty() && value.size() <= 20) {
      const QString label = GetValueLabelByName(name, value, false);
      if (!label.isEmpty()) value = label;
    }
    rows.push_back({name, value});
  }
  return rows;
}

int HandedKeywordPosition(const QString& text, const QString& keyword,
                          const QString& rightContext) {
  if (keyword.isEmpty()) return -1;
  // The context is cut to 100 characters, and the same number of characters after each occurrence
  // is compared with it.
  const QString after = rightContext.left(100);
  const QString afterLetters = LettersOf(after).toLower();
  int last = -1;
  for (int at = int(text.indexOf(keyword, 0, Qt::CaseInsensitive)); at >= 0;
       at = int(text.indexOf(keyword, at + 1, Qt::CaseInsensitive))) {
    last = at;
    const QString piece = text.mid(at + keyword.size(), after.size());
    if (piece.compare(after, Qt::CaseInsensitive) == 0) return at;
    // Blanks and line ends may differ between the context and the document.
    const QString pieceLetters = LettersOf(piece).toLower();
    if (afterLetters.startsWith(pieceLetters) || pieceLetters.startsWith(afterLetters)) {
      // An empty letter form is a prefix of anything, so it is accepted only when the context has
      // no letters either.
      if (!pieceLetters.isEmpty() || afterLetters.isEmpty()) return at;
    }
  }
  return last;
}

DocumentViewerHooks& documentViewerHooks() {
  static DocumentViewerHooks hooks;
  return hooks;
}

}  // namespace vx
