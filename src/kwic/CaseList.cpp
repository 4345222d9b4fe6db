/*
 * Turns project data into formatted text for the case list. CasesFromNames maps a
 * character-31-joined name string to records. CaseListVariables offers the fields that can be
 * shown beside the cases, with the analysis' independent variables pre-checked. BuildCaseText
 * writes one case into a QTextDocument through a CaseListSource. The data-module source acts on
 * DM()'s shared current record, so goToRecord must come before value or selectedText. CaseWriter
 * remembers whether anything was written, so each line or document after the first opens a new
 * block and the text never starts with an empty paragraph.
 */
#include "kwic/CaseList.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <memory>

#include "data/DataModule.h"
#include "platform/AnsiCodec.h"
#include "platform/Dbf.h"
#include "platform/RichText.h"
#include "services/DocumentText.h"
#include "services/ProgramState.h"

namespace vx {

std::vector<ListedCase> CasesFromNames(const QString& s,
                                       const std::function<int(const QString&)>& recordOf) {
  std::vector<ListedCase> cases;
  // SkipEmptyParts drops the empty pieces that leading, trailing or doubled separators produce, so
  // "<31>A<31>B<31>" yields A and B.
  for (const QString& name : s.split(QChar(31), Qt::SkipEmptyParts)) {
    // With no recordOf every name is treated as unknown, and the result is empty.
    const int record = recordOf ? recordOf(name) : -1;
    // Records of 0 or below mark unknown names and are dropped; a name given twice is pushed
    // twice.
    if (record > 0) cases.push_back({name, record});
  }
  return cases;
}

QStringList CaseListVariables(std::vector<bool>& checked) {
  QStringList names;
  // checked is rebuilt in step with names, so index i of both describes the same variable.
  checked.clear();
  TDM& dm = DM();
  const QStringList& independent = programState().ChosenIndependentVariables;
  for (int i = 0; i < dm.GetFieldCount(); ++i) {
    const QString name = dm.GetFieldName(i);
    const int type = dm.GetFieldTypeByIndex(i);
    // The field named R3C_N0 and the memo, blob and graphic fields are skipped, so neither result
    // includes them.
    if (name.compare(QLatin1String("R3C_N0"), Qt::CaseInsensitive) == 0 || type == ftMemo ||
        type == ftBlob || type == ftGraphic)
      continue;
    names << name;
    // The check is case-insensitive, like the name comparison above.
    checked.push_back(independent.contains(name, Qt::CaseInsensitive));
  }
  return names;
}

namespace {

class DataModuleCaseSource : public CaseListSource {
 public:
  void goToRecord(int record) override { DM().GoToRecord(record); }
  QString value(const QString& variable) override { return DM().GetFieldAsString(variable); }
  QString selectedText(const QString& variable) override {
    // Adapts DM() to the field-source interface that GetDocumentText reads; both calls read the
    // current record, so goToRecord must already have run.
    struct Fields : DocumentFieldSource {
      int fieldType(const QString& v) override { return DM().GetFieldType(v); }
      QString fieldAsString(const QString& v) override { return DM().GetFieldAsString(v); }
    } fields;
    return GetDocumentText(fields, variable);
  }
};

class CaseWriter {
 public:
  explicit CaseWriter(QTextDocument& doc) : cursor_(&doc) {}
  // started_ makes every call after the first open a new block first, so the output never begins
  // with an empty paragraph.
  void line(const QString& text) {
    if (started_) cursor_.insertBlock();
    cursor_.insertText(text);
    started_ = true;
  }
  void document(const QString& stored) {
    if (started_) cursor_.insertBlock();
    started_ = true;
    // A value starting with the RTF header is converted from its ANSI bytes into a rich document
    // and inserted with its formatting; anything else is inserted as plain text.
    if (stored.startsWith(QStringLiteral("{\\rtf"))) {
      // rich only lives for this insertion; the fragment built from it holds its own copy of the
      // content.
      const std::unique_ptr<QTextDocument> rich = RtfToTextDocument(toAnsi(stored));
      cursor_.insertFragment(QTextDocumentFragment(rich.get()));
    } else {
      QString text = DocumentToPlainText(stored);
      // CR LF pairs become single newlines so each stored line break gives one break in the
      // output.
      text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
      cursor_.insertText(text);
    }
  }

 private:
  QTextCursor cursor_;
  bool started_ = false;
};

}  // namespace

std::unique_ptr<CaseListSource> ProjectCaseListSource() {
  return std::make_unique<DataModuleCaseSource>();
}

void BuildCaseText(QTextDocument& out, CaseListSource& source, int record,
                   const QStringList& documentVariables, const QStringList& shownVariables,
                   bool selectedCodes) {
  // The output is cleared first, so a reused document holds only this case.
  out.clear();
  // The source must be positioned before any value or selectedText call reads from it.
  source.goToRecord(record);
  CaseWriter writer(out);
  for (const QString& v : shownVariables) writer.line(v + QStringLiteral(": ") + source.value(v));
  // The empty line after the values is written only when at least one value line was.
  if (!shownVariables.isEmpty()) writer.line(QString());
  const bool separated = documentVariables.size() > 1;
  for (const QString& v : documentVariables) {
    if (separated) {
      writer.line(QString());
      writer.line(QString(20, u'-'));
      writer.line(QString());
    }
    // With selectedCodes a document gives only the plain text of its coded segments; otherwise its
    // stored value, whose RTF formatting is kept.
    writer.document(selectedCodes ? source.selectedText(v) : source.value(v));
  }
}

}  // namespace vx
