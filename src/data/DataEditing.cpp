#include "data/DataEditing.h"

#include <exception>

#include "data/DataModule.h"
#include "data/Variables.h"
#include "platform/AnsiCodec.h"
#include "platform/Dbf.h"
#include "platform/RichText.h"
#include "services/DocumentText.h"

namespace vx {
namespace {

bool isIntegerType(int type) { return type == ftSmallint || type == ftInteger || type == ftWord; }
bool isFloatType(int type) { return type == ftFloat || type == ftCurrency || type == ftBCD; }

// Runs a write inside EditRecord/PostRecord; a failed write leaves the case as it was.
template <typename Write>
void editCurrentCase(Write write) {
  TDM& dm = DM();
  dm.EditRecord();
  try {
    write(dm);
    dm.PostRecord();
  } catch (...) {
    try {
      dm.CancelRecord();
    } catch (const std::exception&) {
      // The first error is the one to report.
    }
    throw;
  }
}

}  // namespace

DataEditMode DataEditModeFor(int fieldType) {
  switch (fieldType) {
    case ftString:
    case ftWideString:
    case ftMemo:
    case ftBlob:
      return DataEditMode::Document;
    default:
      return DataEditMode::Value;
  }
}

QString DocumentLoadFormat(int fieldType) {
  if (fieldType == ftWideString) return QStringLiteral("UNICODE");
  if (fieldType == ftBlob) return QStringLiteral("RTF");
  return QStringLiteral("ANSI");
}

bool& UserMayEditData() {
  static bool allowed = true;
  return allowed;
}

EditableDocument ReadDocumentForEditing(const QString& name) {
  TDM& dm = DM();
  EditableDocument document;
  const QString stored = dm.GetFieldAsString(name);
  if (dm.GetFieldType(name) != ftBlob) {
    document.text = stored;
    return document;
  }
  // A blob holds RTF, or plain text as ASCII or as UTF-8 after a byte-order mark.
  document.richText = stored.startsWith(QStringLiteral("{\\rtf"));
  document.text = DocumentToPlainText(stored);
  if (document.richText) {
    // The field's bytes came in as ANSI, which gives every byte back unchanged.
    document.rtf = toAnsi(stored);
    document.cannotHold = RtfContentEditorCannotHold(document.rtf);
  }
  return document;
}

QStringList ValueEditListItems(const QString& name) {
  QStringList labels;
  GetValueLabelList(name, labels, true);
  labels.prepend(QString());
  return labels;
}

int ValueEditListIndex(const QString& name, const QString& currentValue) {
  const QStringList items = ValueEditListItems(name);
  if (currentValue.isEmpty()) return 0;
  int at = static_cast<int>(items.indexOf(currentValue));
  if (at > 0) return at;
  const QString label = GetValueLabelByName(name, currentValue, false);
  at = label.isEmpty() ? -1 : static_cast<int>(items.indexOf(label));
  return at > 0 ? at : -1;
}

QString StoreEditedValue(const QString& name, const QString& text, bool fromList) {
  const QString value = fromList ? GetLabelValueByName(text, name) : text;
  const QString shown = fromList ? text : value;
  editCurrentCase([&](TDM& dm) {
    const int type = dm.GetFieldType(name);
    if (value.trimmed().isEmpty() && isIntegerType(type))
      dm.SetFieldAsInteger(name, IntegerMissingCode);
    else if (value.trimmed().isEmpty() && isFloatType(type))
      dm.SetFieldAsFloat(name, SystemMissingValue);
    else
      dm.SetFieldAsString(name, value);
  });
  return shown;
}

void StoreEditedRichDocument(const QString& name, const QTextDocument& document) {
  // The RTF written is ASCII, which the document form stores byte for byte.
  const QString rtf = QString::fromLatin1(TextDocumentToRtf(document));
  editCurrentCase([&](TDM& dm) { dm.SetFieldAsDocument(name, rtf); });
}

void StoreEditedDocument(const QString& name, const QString& text) {
  editCurrentCase([&](TDM& dm) {
    if (dm.GetFieldType(name) == ftBlob)
      dm.SetFieldAsDocument(name, text);
    else
      dm.SetFieldAsString(name, text);
  });
}

int ConvertDocumentsToPlainText(const QString& name) {
  TDM& dm = DM();
  int converted = 0;
  for (dm.FirstRecord(); !dm.IsEof(); dm.NextRecord()) {
    const QString value = dm.GetFieldAsString(name);
    const QString plain = DocumentToPlainText(value);
    // The program's document form: ASCII as it is, anything else as UTF-8 with its mark.
    if (plain != value) editCurrentCase([&](TDM& d) { d.SetFieldAsDocument(name, plain); });
    ++converted;
  }
  return converted;
}

}  // namespace vx
