/*
 * Builds the Text Filter dialog: a memo of words or phrases, a Select or Remove choice and two
 * context spin boxes. Each time the dialog is shown it reloads the open project's stored settings
 * into the controls and centres itself over the main window. An event filter on the memo turns
 * typed blanks into "_". OK tidies the memo, sets the filter in force, updates the main window's
 * summary and stores the settings, then closes the dialog with accept.
 */
#include "engine/TextFilterFrm.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "services/MessageFrm.h"

namespace vx {

TTextFilterDlg::TTextFilterDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("TextFilterDlg"));
  setWindowTitle(tr("Text Filter"));
  setModal(true);

  Label1 = new QLabel(tr("Paragraphs containing:"), this);
  FilterList = new QPlainTextEdit(this);
  FilterList->setObjectName(QStringLiteral("FilterList"));
  FilterList->setLineWrapMode(QPlainTextEdit::NoWrap);
  FilterList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Installed so that eventFilter sees the memo's key presses before the memo handles them.
  FilterList->installEventFilter(this);
  Label1->setBuddy(FilterList);

  isIncluded = new QRadioButton(tr("Select"), this);
  isIncluded->setObjectName(QStringLiteral("isIncluded"));
  // Select is checked as the default; the two radio buttons share a parent and are auto-exclusive,
  // so checking one unchecks the other.
  isIncluded->setChecked(true);
  isExcluded = new QRadioButton(tr("Remove"), this);
  isExcluded->setObjectName(QStringLiteral("isExcluded"));

  auto makeSpin = [this](const char* name) {
    auto* spin = new QSpinBox(this);
    spin->setObjectName(QLatin1String(name));
    // The same bound that clampContext applies when settings are read and stored.
    spin->setRange(0, MaxFilterContext);
    spin->setValue(0);
    return spin;
  };
  NbBeforelbl = new QLabel(tr("Add:"), this);
  NbBefore = makeSpin("NbBefore");
  Label2 = new QLabel(tr("paragraphs before"), this);
  NbAfterLbl = new QLabel(tr("Add:"), this);
  NbAfter = makeSpin("NbAfter");
  Label3 = new QLabel(tr("paragraphs after"), this);
  NbBeforelbl->setBuddy(NbBefore);
  NbAfterLbl->setBuddy(NbAfter);

  OkBtn = new QPushButton(tr("OK"), this);
  OkBtn->setObjectName(QStringLiteral("OkBtn"));
  OkBtn->setDefault(true);
  connect(OkBtn, &QPushButton::clicked, this, &TTextFilterDlg::OkBtnClick);

  // Each count sits just right of its label, the words after it.
  auto row = [](QWidget* a, QWidget* b, QWidget* c) {
    auto* layout = new QHBoxLayout;
    layout->addWidget(a);
    layout->addWidget(b);
    layout->addWidget(c);
    layout->addStretch();
    return layout;
  };
  auto* modes = new QHBoxLayout;
  modes->addWidget(isIncluded);
  modes->addWidget(isExcluded);
  modes->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OkBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  layout->addWidget(FilterList, 1);
  layout->addLayout(modes);
  layout->addLayout(row(NbBeforelbl, NbBefore, Label2));
  layout->addLayout(row(NbAfterLbl, NbAfter, Label3));
  layout->addLayout(buttons);
}

void TTextFilterDlg::FormActivate() {
  // Without a valid main page colour the dialog keeps its default palette.
  if (MainPageColor().isValid()) {
    QPalette p = palette();
    p.setColor(QPalette::Window, MainPageColor());
    setPalette(p);
    setAutoFillBackground(true);
  }
  const TextFilterSettings s = ReadTextFilterSettings();
  (s.Included ? isIncluded : isExcluded)->setChecked(true);
  FilterList->setPlainText(s.Text);
  NbBefore->setValue(s.Before);
  NbAfter->setValue(s.After);
}

TextFilterSettings TTextFilterDlg::settings() const {
  TextFilterSettings s;
  s.Included = isIncluded->isChecked();
  s.Text = FilterList->toPlainText();
  s.Before = NbBefore->value();
  s.After = NbAfter->value();
  return s;
}

void TTextFilterDlg::CleanFilterList() {
  const QStringList lines = CleanFilterLines(FilterList->toPlainText());
  const QString tidy = lines.join(QLatin1Char('\n'));
  // setPlainText resets the cursor and the undo history, so it runs only when tidying actually
  // changed the text.
  if (FilterList->toPlainText() != tidy) FilterList->setPlainText(tidy);
  // Qualified because the member of the same name hides the free function; it sets the filter in
  // force from the now tidied controls.
  vx::CleanFilterList(settings());
}

void TTextFilterDlg::SettingsToLabel() {
  CleanFilterList();
  // Reads the controls after CleanFilterList, so the free function gets the tidied memo; it also
  // stores the settings with CR LF between lines.
  vx::SettingsToLabel(settings(), true);
}

void TTextFilterDlg::OkBtnClick() {
  SettingsToLabel();
  accept();
}

void TTextFilterDlg::showEvent(QShowEvent* event) {
  // Runs before the base handler on every show, so edits left when the dialog was closed without
  // OK are replaced by the stored settings.
  FormActivate();
  QDialog::showEvent(event);
  // Over the centre of the main window.
  if (QWidget* owner = parentWidget()) {
    const QRect area = owner->window()->frameGeometry();
    // Moves the dialog's centre onto the centre of the owner's top-level window frame.
    move(area.center() - rect().center());
  }
}

bool TTextFilterDlg::eventFilter(QObject* watched, QEvent* event) {
  // Memo1KeyPress: a typed blank is entered as "_", so that a phrase stays one line item.
  if (watched == FilterList && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Only a key press whose text is a single blank is replaced; returning true swallows it, so
    // the memo never receives the blank. Pasted text is not affected.
    if (key->text() == QLatin1String(" ")) {
      FilterList->insertPlainText(QStringLiteral("_"));
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace vx
