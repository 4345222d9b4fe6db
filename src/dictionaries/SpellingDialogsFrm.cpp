/*
 * Builds the two spelling dialogs in code. In "Replace Word" the ">" button or a double-click
 * copies the current suggestion into the replacement field, and Refreshbuttons keeps ">" usable
 * only with a selected suggestion and OK only with a non-blank replacement; it reruns on every
 * text or selection change and on show. "Choose spelling dictionary" shows a checkable list filled
 * by setEntries and read back by checkedEntries, and a download link shown only while
 * setDownloadAddress has an address.
 */
#include "dictionaries/SpellingDialogsFrm.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace vx {

TReplaceWithDlg::TReplaceWithDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("ReplaceWithDlg");
  setWindowTitle(tr("Replace Word"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(tr("Replace"), this));
  FromStr = new QLineEdit(this);
  FromStr->setObjectName("FromStr");
  layout->addWidget(FromStr);
  layout->addWidget(new QLabel(tr("With:"), this));
  auto* withRow = new QHBoxLayout;
  ToStr = new QLineEdit(this);
  ToStr->setObjectName("ToStr");
  SpeedButton1 = new QPushButton(QStringLiteral(">"), this);
  SpeedButton1->setObjectName("SpeedButton1");
  // Not auto-default, so Enter in a line edit does not press ">".
  SpeedButton1->setAutoDefault(false);
  withRow->addWidget(SpeedButton1);
  withRow->addWidget(ToStr);
  layout->addLayout(withRow);
  layout->addWidget(new QLabel(tr("Suggestions:"), this));
  Suggested = new QListWidget(this);
  Suggested->setObjectName("Suggested");
  layout->addWidget(Suggested);
  auto* buttons = new QDialogButtonBox(this);
  OkBtn = buttons->addButton(QDialogButtonBox::Ok);
  OkBtn->setObjectName("OkBtn");
  CancelBtn = buttons->addButton(QDialogButtonBox::Cancel);
  CancelBtn->setObjectName("CancelBtn");
  layout->addWidget(buttons);

  connect(ToStr, &QLineEdit::textChanged, this, [this] { Refreshbuttons(); });
  connect(Suggested, &QListWidget::itemSelectionChanged, this, [this] { Refreshbuttons(); });
  // A double-click makes the item current, so it is what ">" copies.
  connect(Suggested, &QListWidget::itemDoubleClicked, this, [this] { SpeedButton1Click(); });
  connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  // Run once here so OK starts disabled while the replacement field is empty.
  Refreshbuttons();
}

void TReplaceWithDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Rerun so the buttons match whatever the caller put into the fields and list before showing.
  Refreshbuttons();
}

void TReplaceWithDlg::Refreshbuttons() {
  // An item can stay current while deselected, so both are tested.
  SpeedButton1->setEnabled(Suggested->currentItem() && Suggested->currentItem()->isSelected());
  // A replacement of spaces only keeps OK disabled.
  OkBtn->setEnabled(!ToStr->text().trimmed().isEmpty());
}

void TReplaceWithDlg::SpeedButton1Click() {
  // Copies the current item; with none, the field keeps its text.
  if (QListWidgetItem* item = Suggested->currentItem()) ToStr->setText(item->text());
  Refreshbuttons();
}

TChooseDictionaryDlg::TChooseDictionaryDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("ChooseDictionaryDlg");
  setWindowTitle(tr("Choose spelling dictionary"));
  auto* layout = new QVBoxLayout(this);
  Group = new QGroupBox(tr("Active spell-checking dictionaries:"), this);
  auto* groupLayout = new QVBoxLayout(Group);
  DictionaryList = new QListWidget(Group);
  DictionaryList->setObjectName("DictionaryList");
  groupLayout->addWidget(DictionaryList);
  layout->addWidget(Group);
  Note = new QLabel(tr("Verbolex provides more than 20 different spell-checking ") + u'\n' +
                        tr("dictionaries, to download a dictionary click on the button below."),
                    this);
  layout->addWidget(Note);
  DownloadLink = new QLabel(this);
  DownloadLink->setObjectName("DownloadLink");
  DownloadLink->setOpenExternalLinks(true);
  DownloadLink->setTextFormat(Qt::RichText);
  // Stays hidden until setDownloadAddress gets a non-empty address.
  DownloadLink->hide();
  layout->addWidget(DownloadLink);
  BitBtn1 = new QPushButton(tr("Add or Remove Language Resources"), this);
  BitBtn1->setObjectName("BitBtn1");
  BitBtn1->setAutoDefault(false);
  layout->addWidget(BitBtn1);
  auto* buttons = new QDialogButtonBox(this);
  OkBtn = buttons->addButton(QDialogButtonBox::Ok);
  OkBtn->setObjectName("OkBtn");
  layout->addWidget(buttons);
  // OK is the only button; it accepts.
  connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
}

// Rebuilds the list; a name is checked only when `checked` holds it with exactly the same spelling
// and case, and names of `checked` missing from `names` are dropped.
void TChooseDictionaryDlg::setEntries(const QStringList& names, const QStringList& checked) {
  DictionaryList->clear();
  for (const QString& name : names) {
    auto* item = new QListWidgetItem(name, DictionaryList);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(checked.contains(name) ? Qt::Checked : Qt::Unchecked);
  }
}

// The checked names in list order.
QStringList TChooseDictionaryDlg::checkedEntries() const {
  QStringList checked;
  for (int i = 0; i < DictionaryList->count(); ++i)
    if (DictionaryList->item(i)->checkState() == Qt::Checked)
      checked << DictionaryList->item(i)->text();
  return checked;
}

void TChooseDictionaryDlg::setDownloadAddress(const QString& url) {
  DownloadLink->setVisible(!url.isEmpty());
  // The address is HTML-escaped, so a quote or ampersand in it cannot break the href attribute; an
  // empty address clears the text and hides the link.
  DownloadLink->setText(url.isEmpty()
                            ? QString()
                            : QStringLiteral("<a href=\"%1\">%2</a>")
                                  .arg(url.toHtmlEscaped(), tr("Click here to download additional "
                                                               "dictionaries")));
}

}  // namespace vx
