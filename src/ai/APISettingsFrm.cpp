/*
 * Dialog that lists every name from AIEngineNames under an online or a local group and lets the
 * user save or clear the API key of an online engine. The tree's second column comes from
 * aiEngineSettings().EngineKeys after the core rescans, and RefreshButtons reads that column back
 * to choose between Save and Clear, so CheckInstalledServices must run before RefreshButtons. Two
 * link labels are filled from ReadModelTable rows for the selected engine and opened through the
 * event filter. The constructor also registers the dialog as the core's showSettings callback.
 */
#include "ai/APISettingsFrm.h"

#include <QDesktopServices>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "ai/AIEngines.h"
#include "ai/AISettings.h"
#include "ai/APIKeyStore.h"
#include "services/Messages.h"

namespace vx {

namespace {

// Item data holding 1 for online and 2 for local; group rows and engine rows both carry it.
constexpr int TagRole = Qt::UserRole;

// Sets the object name and hands the same label back, so creation and naming fit in one
// expression.
QLabel* named(QLabel* label, const char* name) {
  label->setObjectName(QString::fromLatin1(name));
  return label;
}

}  // namespace

TAPIKeySettings::TAPIKeySettings(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("APIKeySettings"));
  setWindowTitle(tr("AI Engine Settings"));
  ServiceTree = new QTreeWidget(this);
  ServiceTree->setObjectName(QStringLiteral("ServiceTree"));
  ServiceTree->setColumnCount(2);
  ServiceTree->setHeaderLabels({tr("Service"), tr("API Key")});
  auto* online = new QTreeWidgetItem(ServiceTree, {tr("Online Generative AI Services")});
  auto* local = new QTreeWidgetItem(ServiceTree, {tr("Local Generative AI Services")});
  online->setData(0, TagRole, 1);
  local->setData(0, TagRole, 2);
  const QStringList& names = AIEngineNames();
  for (int n = 0; n < names.size(); ++n) {
    // Only the entry whose index equals LocalEngineNumber goes under the local group; every other
    // name is treated as an online service.
    auto* item = new QTreeWidgetItem(n == LocalEngineNumber ? local : online, {names[n]});
    item->setData(0, TagRole, n == LocalEngineNumber ? 2 : 1);
  }
  ServiceTree->expandAll();
  ServiceTree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);

  Label1 = named(new QLabel(tr("Type API Key:"), this), "Label1");
  strAPIKey = new QLineEdit(this);
  strAPIKey->setObjectName(QStringLiteral("strAPIKey"));
  // Keys are never shown; blanks cannot be typed.
  strAPIKey->setEchoMode(QLineEdit::Password);
  strAPIKey->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\S*")), strAPIKey));
  SaveBtn = new QPushButton(tr("Save"), this);
  SaveBtn->setObjectName(QStringLiteral("SaveBtn"));
  label3 = named(new QLabel(this), "label3");
  Label4 = named(new QLabel(this), "Label4");
  Label5 = named(new QLabel(tr("To access your account:"), this), "Label5");
  Label6 = named(new QLabel(this), "Label6");
  // Plain text so a table entry is never rendered as markup; clicks reach eventFilter, which opens
  // the label's text as an address.
  for (QLabel* l : {Label4, Label6}) {
    l->setTextFormat(Qt::PlainText);
    l->setCursor(Qt::PointingHandCursor);
    l->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline"));
    l->installEventFilter(this);
  }
  HelpBtn = new QPushButton(tr("Instruction "), this);
  HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
  OKBtn = new QPushButton(tr("OK"), this);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(ServiceTree);
  auto* keyRow = new QHBoxLayout;
  keyRow->addWidget(Label1);
  keyRow->addWidget(strAPIKey, 1);
  keyRow->addWidget(SaveBtn);
  layout->addLayout(keyRow);
  auto* links = new QGridLayout;
  links->addWidget(label3, 0, 0);
  links->addWidget(Label4, 0, 1);
  links->addWidget(Label5, 1, 0);
  links->addWidget(Label6, 1, 1);
  links->setColumnStretch(1, 1);
  layout->addLayout(links);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(HelpBtn);
  buttons->addStretch(1);
  buttons->addWidget(OKBtn);
  layout->addLayout(buttons);

  connect(ServiceTree, &QTreeWidget::currentItemChanged, this, [this] { RefreshButtons(); });
  connect(strAPIKey, &QLineEdit::textChanged, this, [this] { strAPIKeyChange(); });
  connect(SaveBtn, &QPushButton::clicked, this, [this] { SaveBtnClick(); });
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(HelpBtn, &QPushButton::clicked, this, [this] {
    QDialog instruction(this);
    instruction.setObjectName(QStringLiteral("AIInstructionDlg"));
    instruction.setWindowTitle(tr("Instruction"));
    auto* page = new QTextBrowser(&instruction);
    // The text is built on each click, so it names the store apiKeyStore() returns at that moment.
    page->setPlainText(
        tr("Choose a service in the list, paste the API key you obtained from it and press "
           "Save. To remove a key, select the service, leave the key empty and press Clear.\n\n"
           "Keys are kept in the %1. They are never shown again, written to a log or stored in "
           "clear text.\n\nA local Ollama server needs no key: it is listed as Running when it "
           "answers.")
            .arg(apiKeyStore().description()));
    (new QVBoxLayout(&instruction))->addWidget(page);
    instruction.exec();
  });
  // The QPointer turns null once the dialog is destroyed, so a later call of showSettings does
  // nothing instead of using a deleted dialog.
  aiEngineSettings().showSettings = [self = QPointer<TAPIKeySettings>(this)] {
    if (self) self->exec();
  };
  CheckInstalledServices();
  RefreshButtons();
}

// Refreshes on every showing, because keys may have changed through other code while the dialog
// was hidden.
void TAPIKeySettings::showEvent(QShowEvent* event) {
  CheckInstalledServices();
  RefreshButtons();
  QDialog::showEvent(event);
}

void TAPIKeySettings::CheckInstalledServices() {
  AIEngineSettings& core = aiEngineSettings();
  core.CheckInstalledServices();
  for (int g = 0; g < ServiceTree->topLevelItemCount(); ++g) {
    QTreeWidgetItem* group = ServiceTree->topLevelItem(g);
    for (int i = 0; i < group->childCount(); ++i) {
      QTreeWidgetItem* item = group->child(i);
      // An engine counts as configured when its name is a key in EngineKeys; the status word
      // differs by group, and a blank cell means none.
      const bool configured = core.EngineKeys.contains(item->text(0));
      const bool local = item->data(0, TagRole).toInt() == 2;
      item->setText(1, configured ? (local ? tr("Running") : tr("Installed")) : QString());
    }
  }
}

// Hides all link labels, empties the key field and enables key entry only for an engine row under
// the online group.
void TAPIKeySettings::RefreshButtons() {
  for (QLabel* l : {label3, Label4, Label5, Label6}) l->hide();
  QTreeWidgetItem* item = ServiceTree->currentItem();
  // Group rows have no parent, so this is true only for an engine row.
  const bool firstLevel = item && item->parent();
  const bool online = firstLevel && item->data(0, TagRole).toInt() == 1;
  Label1->setEnabled(online);
  strAPIKey->clear();
  strAPIKey->setEnabled(online);
  SaveBtn->setEnabled(online);
  SelectedHasKey = false;
  if (online) {
    // Relies on the status column filled by CheckInstalledServices: non-blank text means a key is
    // already stored, which lets strAPIKeyChange offer Clear.
    SelectedHasKey = !item->text(1).isEmpty();
    strAPIKeyChange();
  }
  // Local engine rows still get their links below; only group rows and an empty selection stop
  // here.
  if (!firstLevel) return;
  const QString engine = item->text(0);
  for (const QString& row : ReadModelTable()) {
    const QStringList f = row.split(QLatin1Char('\t'));
    // Model table rows are tab-separated as kind, engine name, address; rows with fewer than three
    // fields or for another engine are skipped.
    if (f.size() < 3 || f[1] != engine) continue;
    if (f[0] == QLatin1String("key") && !Label4->isVisible()) {
      // The caption depends on a plain substring match against the whole row, not just the kind
      // field.
      label3->setText(row.contains(QLatin1String("oll")) ? tr("To install Ollama:")
                                                         : tr("To obtain an API key:"));
      Label4->setText(f[2]);
      label3->show();
      Label4->show();
    } else if (f[0] == QLatin1String("Console") && !Label6->isVisible()) {
      Label6->setText(f[2]);
      Label5->show();
      Label6->show();
    }
  }
}

void TAPIKeySettings::strAPIKeyChange() {
  // Clear mode: the selected engine has a stored key and the field is empty, so pressing the
  // button removes it.
  const bool clear = SelectedHasKey && strAPIKey->text().isEmpty();
  SaveBtn->setText(clear ? tr("Clear") : tr("Save"));
  // A new key needs at least six characters after trimming: "abc12" leaves Save disabled, "abc123"
  // enables it.
  SaveBtn->setEnabled(strAPIKey->isEnabled() && (clear || strAPIKey->text().trimmed().size() > 5));
}

// Save is enabled only for an online engine row, so the current item here is such a row.
void TAPIKeySettings::SaveBtnClick() {
  QTreeWidgetItem* item = ServiceTree->currentItem();
  if (!item) return;
  try {
    // The text is trimmed and is empty in Clear mode; errors from the store are shown and the
    // dialog carries on.
    aiEngineSettings().StoreAPIKey(strAPIKey->text().trimmed(), item->text(0));
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromStdString(e.what()));
  }
  // The field is emptied in every case so a typed key does not stay in the widget, then the status
  // column and buttons are rebuilt.
  strAPIKey->clear();
  CheckInstalledServices();
  RefreshButtons();
}

void TAPIKeySettings::LabelClick(const QString& address) {
  // The internet switch is checked before the address is even parsed.
  if (aiEnvironment().internetDisabled()) {
    ShowMessageText(QStringLiteral("Internet connection forbidden!"));
    return;
  }
  // The table is a shared file: only web addresses are opened, never programs or files.
  const QUrl url(address.trimmed(), QUrl::StrictMode);
  // StrictMode rejects malformed text; anything other than https with a host, such as a file path
  // or another scheme, is only reported.
  if (url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
    ShowMessageText(QStringLiteral("Only https addresses are opened: ") + address);
    return;
  }
  QDesktopServices::openUrl(url);
}

bool TAPIKeySettings::eventFilter(QObject* watched, QEvent* event) {
  // Only a button release on the two link labels is consumed; all other events go on to the base
  // filter.
  if (event->type() == QEvent::MouseButtonRelease && (watched == Label4 || watched == Label6)) {
    LabelClick(static_cast<QLabel*>(watched)->text());
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace vx
