/*
 * Builds the "Filter phrases" dialog as one column: a label, a memo that forces upper case, a
 * "Whole word only" box and an Apply button. The memo starts with the text saved by the last Apply
 * in PhraseFilterText() and takes focus each time the window shows. Apply writes the memo back to
 * PhraseFilterText() before accepting, and callers then read lines() and wholeWord().
 */
#include "frequencies/FilterPhraseFrm.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "frequencies/PhraseOptions.h"

namespace vx {

TFilterPhraseDlg::TFilterPhraseDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("FilterPhraseDlg");
  setWindowTitle(tr("Filter phrases"));
  setMinimumSize(200, 200);
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);
  FilterSTR = new QLabel(tr("Phrases containing:"), this);
  FilterSTR->setObjectName("FilterSTR");
  StrInPhrase = new QPlainTextEdit(this);
  StrInPhrase->setObjectName("StrInPhrase");
  iswholeword = new QCheckBox(tr("Whole word only"), this);
  iswholeword->setObjectName("iswholeword");
  OKBtn = new QPushButton(tr("&Apply"), this);
  OKBtn->setObjectName("OKBtn");
  layout->addWidget(FilterSTR);
  layout->addWidget(StrInPhrase, 1);
  layout->addWidget(iswholeword);
  layout->addWidget(OKBtn);
  // Input is forced to upper case, as the grid's phrases are.
  connect(StrInPhrase, &QPlainTextEdit::textChanged, this, [this] {
    const QString text = StrInPhrase->toPlainText();
    const QString upper = text.toUpper();
    // Returning when the text is already upper case ends the recursion: setPlainText below fires
    // textChanged again, and that second call finds nothing to change.
    if (text == upper) return;
    // setPlainText replaces the whole document, so the caret position is saved first and restored
    // afterwards, clamped to the new length because upper-casing can change the length.
    QTextCursor cursor = StrInPhrase->textCursor();
    const int at = cursor.position();
    StrInPhrase->setPlainText(upper);
    cursor = StrInPhrase->textCursor();
    cursor.setPosition(std::min(at, int(upper.size())));
    StrInPhrase->setTextCursor(cursor);
  });
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  if (!PhraseFilterText().isEmpty()) StrInPhrase->setPlainText(PhraseFilterText());
}

void TFilterPhraseDlg::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  StrInPhrase->setFocus();
}

// Splits on '\n' only, so empty lines, including a trailing one, come back as empty strings.
QStringList TFilterPhraseDlg::lines() const { return StrInPhrase->toPlainText().split(u'\n'); }
bool TFilterPhraseDlg::wholeWord() const { return iswholeword->isChecked(); }

void TFilterPhraseDlg::OKBtnClick() {
  PhraseFilterText() = StrInPhrase->toPlainText();
  accept();
}

}  // namespace vx
