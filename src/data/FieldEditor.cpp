/*
 * Edits one variable of the current case in the data editing dialog and stores the result. EditVar
 * sets the dialog to document mode, rich or plain, or to value mode with a choice list or a line
 * edit. It then runs the dialog and stores only what changed. AlignmentForEdit sets the field's
 * alignment to 0 for the edit and restores it when EditVar leaves, also on an exception.
 * Exceptions are shown and give false.
 */
#include "data/FieldEditor.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTextDocument>
#include <QTextEdit>
#include <exception>
#include <memory>

#include "data/DataEdDlg.h"
#include "data/DataEditing.h"
#include "data/DataModule.h"
#include "platform/RichText.h"
#include "services/Messages.h"

namespace vx {
namespace {

// The field's alignment is 0 while it is edited and comes back afterwards.
class AlignmentForEdit {
 public:
  explicit AlignmentForEdit(const QString& name) : name_(name) {
    try {
      saved_ = DM().GetFieldAlignment(name_);
      DM().SetFieldAlignment(name_, 0);
    } catch (const std::exception&) {
      // A failed read or set leaves nothing to restore.
      saved_ = -1;
    }
  }
  ~AlignmentForEdit() {
    if (saved_ < 0) return;
    // Errors are swallowed because this destructor also runs while an exception unwinds.
    try {
      DM().SetFieldAlignment(name_, saved_);
    } catch (const std::exception&) {
    }
  }

 private:
  QString name_;
  int saved_ = -1;
};

}  // namespace

bool EditVar(const QString& name, const QString& currentValue, QString& result, QWidget* parent,
             const std::function<int(TDataEdit&)>& run) {
  if (!UserMayEditData()) return false;
  try {
    AlignmentForEdit alignment(name);
    std::unique_ptr<QTextDocument> rich;  // outlives the dialog's editor, which shows it
    // Declared after rich, so it is destroyed first and its editor never shows a deleted document.
    TDataEdit dialog(parent);
    dialog.Label1->setText(name + QLatin1Char(':'));
    const int type = DM().GetFieldType(name);
    const bool document = DataEditModeFor(type) == DataEditMode::Document;
    EditableDocument original;
    if (document) {
      original = ReadDocumentForEditing(name);
      dialog.setDocumentMode(true);
      if (original.richText) {
        rich = RtfToTextDocument(original.rtf);
        dialog.dbMemo->setDocument(rich.get());
      } else {
        dialog.dbMemo->setPlainText(original.text);
      }
      // Cleared after loading, so isModified later reports only the user's edits.
      dialog.dbMemo->document()->setModified(false);
    } else {
      dialog.setDocumentMode(false);
      const QStringList items = ValueEditListItems(name);
      dialog.EditList->addItems(items);
      // A choice list is used only when there is more than one item; a value that matches no item
      // selects the first.
      const bool list = items.size() > 1;
      dialog.setListMode(list);
      if (list) {
        const int at = ValueEditListIndex(name, currentValue);
        dialog.EditList->setCurrentIndex(at < 0 ? 0 : at);
      } else {
        dialog.Edit1->setText(currentValue);
        dialog.Edit1->selectAll();
      }
    }

    const int answer = run ? run(dialog) : dialog.exec();
    if (answer != QDialog::Accepted) return false;

    if (document) {
      // Only what changed is stored: an untouched document keeps its bytes.
      const QString text = dialog.dbMemo->toPlainText();
      if (!dialog.dbMemo->document()->isModified()) return false;
      if (original.richText) {
        if (!original.cannotHold.isEmpty() &&
            !AskYesNo(QObject::tr("This document holds %1, which the editor cannot keep. Stored "
                                  "from here it loses them.\r\n\r\nStore the changes?")
                          .arg(original.cannotHold.join(QStringLiteral(", ")))))
          return false;
        StoreEditedRichDocument(name, *dialog.dbMemo->document());
        result = text;
        return true;
      }
      // A modified plain document whose text ends up equal to the original, for example typed and
      // then undone, stores nothing.
      if (text == original.text) return false;
      StoreEditedDocument(name, text);
      result = text;
      return true;
    }
    // The list's visibility tells which mode setListMode chose.
    const bool list = dialog.EditList->isVisibleTo(&dialog);
    result =
        StoreEditedValue(name, list ? dialog.EditList->currentText() : dialog.Edit1->text(), list);
    return true;
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromStdString(e.what()));
    return false;
  }
}

}  // namespace vx
