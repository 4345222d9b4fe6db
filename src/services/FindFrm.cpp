/*
 * Builds the Find dialog. While case sensitivity is off in the text settings, its text box forces
 * capitals through a validator. "&Find" and Enter in the text box both go through Button1Click,
 * which emits findRequested with the dialog itself, so the receiver reads SearchText, the check
 * boxes and Tag from it. Each show runs FormActivate, which matches the validator, the text and
 * the "Case Sensitive" box to the current settings. FindDialog hands out one shared instance.
 */
#include "services/FindFrm.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QValidator>

#include "services/GridHelpers.h"
#include "services/MessageFrm.h"
#include "services/ProgramState.h"
#include "services/StringRoutines.h"

namespace vx {
namespace {

// Turns what is typed into capitals, like an upper-case edit box.
class UpperCaseValidator final : public QValidator {
 public:
  using QValidator::QValidator;
  // Every edit is upper-cased whole and accepted, so no input is ever refused.
  State validate(QString& input, int&) const override {
    input = input.toUpper();
    return Acceptable;
  }
};

}  // namespace

TFindDialog::TFindDialog(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint) {
  setObjectName("FindDialog");
  setWindowTitle(tr("Find"));
  setFixedSize(387, 121);

  Label1 = new QLabel(tr("Find &what:"), this);
  Label1->setObjectName("Label1");
  Label1->move(8, 12);
  FindText = new QLineEdit(this);
  FindText->setObjectName("FindText");
  FindText->setGeometry(70, 8, 249, 21);
  // The validator is parented to the edit box, so it goes with it; FormActivate may drop it or put
  // it back later.
  FindText->setValidator(new UpperCaseValidator(FindText));
  Label1->setBuddy(FindText);

  isStartOfString = new QCheckBox(tr("Match &beginning of item"), this);
  isStartOfString->setObjectName("isStartOfString");
  isStartOfString->move(8, 40);
  isWholeWord = new QCheckBox(tr("Match &whole word only"), this);
  isWholeWord->setObjectName("isWholeWord");
  isWholeWord->move(8, 62);
  isCaseSensitive = new QCheckBox(tr("Case Sensitive"), this);
  isCaseSensitive->setObjectName("isCaseSensitive");
  isCaseSensitive->move(8, 84);

  Button1 = new QPushButton(tr("&Find"), this);
  Button1->setObjectName("Button1");
  Button1->setGeometry(326, 8, 55, 25);
  Button1->setAutoDefault(false);
  Button2 = new QPushButton(tr("Cancel"), this);
  Button2->setObjectName("Button2");
  Button2->setGeometry(326, 40, 55, 25);
  Button2->setAutoDefault(false);
  connect(Button1, &QPushButton::clicked, this, &TFindDialog::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TFindDialog::Button2Click);
  // The form sees the keys before its controls do.
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

QString TFindDialog::SearchText() const {
  const QString text = TrimBlanks(FindText->text());
  // Case is kept only when the global setting and the box are both on; otherwise "abc" comes back
  // as "ABC".
  if (isCaseSensitive->isChecked() && textSettings().CaseSensitive) return text;
  return text.toUpper();
}

void TFindDialog::Button1Click() { Q_EMIT findRequested(this); }

void TFindDialog::Button2Click() { close(); }

void TFindDialog::FormActivate() {
  if (MainPageColor().isValid()) {
    QPalette p = palette();
    p.setColor(QPalette::Window, MainPageColor());
    setPalette(p);
    setAutoFillBackground(true);
  }
  const bool caseSensitive = textSettings().CaseSensitive;
  if (caseSensitive) {
    // A validator is put back only when none is there, so repeated shows don't stack them.
    FindText->setValidator(nullptr);
  } else if (!FindText->validator()) {
    FindText->setValidator(new UpperCaseValidator(FindText));
  }
  // Text typed while case sensitivity was on is upper-cased once it is off again.
  if (!caseSensitive) FindText->setText(FindText->text().toUpper());
  isCaseSensitive->setVisible(caseSensitive);
  FindText->setFocus();
}

void TFindDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Runs after the base show, so settings changed while the dialog was hidden apply on every show.
  FormActivate();
}

bool TFindDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // The underlines of the accelerators show once Alt is down.
    if (key == Qt::Key_Alt) InvalidateFormControls(this);
    // Enter in the search text runs the search and is consumed, so no button or default handling
    // sees it.
    if (watched == FindText && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
      Button1Click();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TFindDialog::keyPressEvent(QKeyEvent* event) {
  // Covers Alt while the dialog itself has focus; the filter covers its children.
  if (event->key() == Qt::Key_Alt) InvalidateFormControls(this);
  QDialog::keyPressEvent(event);
}

TFindDialog* FindDialog() {
  // The QPointer turns null if the dialog is deleted, so the next call builds a new one.
  static QPointer<TFindDialog> dlg;
  if (!dlg) {
    dlg = new TFindDialog();
    DeleteWithApplication(dlg);
  }
  return dlg;
}

}  // namespace vx
