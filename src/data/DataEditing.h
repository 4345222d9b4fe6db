#pragma once
// Editing one value of the current case (the data editing dialog and its caller): which mode
// a variable is edited in, reading a document for the editor, and writing the result back
// through the data module.
#include <QByteArray>
#include <QString>
#include <QStringList>

class QTextDocument;

namespace vx {

enum class DataEditMode { Value, Document };

// Strings, wide strings, memos and blobs are edited as documents, everything else as a value.
DataEditMode DataEditModeFor(int fieldType);
// How the document editor reads the field: "UNICODE" (wide strings), "ANSI" (strings and
// memos), "RTF" (blobs).
QString DocumentLoadFormat(int fieldType);

// Whether the logged-on user may edit data; the log-on sets it (everything is allowed while
// no project user logged on).
bool& UserMayEditData();

struct EditableDocument {
  QString text;
  bool richText = false;   // the stored document is RTF
  QByteArray rtf;          // RTF documents: the bytes as stored
  QStringList cannotHold;  // RTF documents: what the editor cannot keep (RichText.h)
};
// The named document or text field of the current case.
EditableDocument ReadDocumentForEditing(const QString& name);

// The value list of a labelled variable: an empty entry, then its labels (retired ones left
// out). Only the empty entry when the variable has no labels.
QStringList ValueEditListItems(const QString& name);
// The entry of ValueEditListItems to select for a current value (its label, or the value when
// that is itself a label); -1 when none fits.
int ValueEditListIndex(const QString& name, const QString& currentValue);

// Writes a value typed in the one-line editor (fromList false) or chosen from the label list
// (fromList true: `text` is the label) into the current case: empty numbers become the missing
// code. Returns the text the caller shows: the label, or the value. On failure the edit is
// cancelled and the error goes on to the caller.
QString StoreEditedValue(const QString& name, const QString& text, bool fromList);
// Writes an edited document or text into the current case (blobs keep the program's document
// form); the edit is cancelled when the write fails.
void StoreEditedDocument(const QString& name, const QString& text);
// Writes an edited rich-text document into the current case as RTF.
void StoreEditedRichDocument(const QString& name, const QTextDocument& document);

// Replaces the variable's value in every case by its plain text (characters beyond ANSI
// kept), from the first case on. A failing write stops the pass with its error; the cases
// before it stay converted. Returns the number of cases converted.
int ConvertDocumentsToPlainText(const QString& name);

}  // namespace vx
