#pragma once
// Rules of the small entry dialogs: "Add new words" (typing and pasting),
// "Substitution" (when OK is possible), "Comment" (its darkened colours, the
// date stamp of Ctrl+D) and "Memo labels" (six label texts kept in [MEMOS]
// "L1" to "L6" of the program settings, the project's value winning).
#include <QColor>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace vx {

// Each colour channel times 0.85, rounded.
QColor DarkenColor(const QColor& colour);

// A typed character of "Add new words": a blank becomes "_"; letters are
// upper-cased unless the dictionaries are case sensitive or the line under
// the caret begins with "^".
QChar NewWordsTypedChar(QChar typed, const QString& caretLine, bool caseSensitive);
// What a paste brings: the clipboard's lines, blanks inside a line made "_",
// empty lines left out, joined by line breaks.
QString NewWordsPasteText(const QString& clipboard);

// OK of "Substitution": both trimmed sides filled and different.
bool SubstitutionOkEnabled(const QString& from, const QString& to);

// "[" date " - " time "]" in the long formats, then a line break.
QString CommentDateStamp(const QDateTime& when);

// The six default labels.
QStringList DefaultMemoLabels();
// Read from the settings: the program file, then the project's options file.
QStringList LoadMemoLabels();
// Written to both files.
void KeepMemoLabels(const QStringList& labels);
// Label of "0" to "5"; empty for any other character.
QString GetMemoLabel(const QStringList& labels, QChar number);

}  // namespace vx
