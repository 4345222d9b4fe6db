/*
 * Builds the Information dialog, with a description page and a lock page, and copies a
 * ModelInformation into and out of its controls. FromInformation fills the controls, the user
 * edits them, and after OK the caller reads them back with ToInformation; Clear resets them. The
 * lock boxes are made from kLockCaptions and stored in LockBoxes by their ModelLock value, which
 * are the same indexes info.locks uses.
 */
#include "dictionaries/InfoDlgFrm.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vx {
namespace {

struct LockCaption {
  ModelLock lock;
  const char* name;
  const char* caption;
};

// The row order sets the order on the page. Each row's lock value, not its position, picks its
// slot in LockBoxes. The object names let the boxes be found by name.
const LockCaption kLockCaptions[kModelLockCount] = {
    {ModelLock::Stemming, "LockStemming", "Stemming / Lemmatization"},
    {ModelLock::ExclusionList, "LockExclusionList", "Exclusion list"},
    {ModelLock::Substitution, "LockSubstitution", "Prevent changes to the substitution list"},
    {ModelLock::IncludeLevel, "LockIncludeLevel", "Level of analysis"},
    {ModelLock::Overlap, "LockOverlap", "Overlap"},
    {ModelLock::CatOnly, "LockCatOnly", "Categories only"},
    {ModelLock::ExcludeWord, "LockExcludeWord", "Exclude words equal to category name"},
    {ModelLock::ProcessNumeric, "LockProcessNumeric", "Inclusion of numeric characters"},
    {ModelLock::ValidChar, "LockValidChar", "Valid characters"},
    {ModelLock::CaseSensitive, "LockCaseSensitive", "Case sensitivity"},
    {ModelLock::Exclusion, "LockExclusion", "Prevent changes to exclusion list"},
    {ModelLock::Inclusion, "LockInclusion",
     "Prevent changes to categorization dictionary (inclusion list)"},
};

}  // namespace

TDictInfo::TDictInfo(QWidget* parent) : QDialog(parent) {
  setObjectName("DictInfo");
  setWindowTitle(tr("Information"));
  auto* layout = new QVBoxLayout(this);
  Notebook = new QTabWidget(this);
  Notebook->setObjectName("Notebook");
  // Stretch factor 1 gives the tab widget all the extra height.
  layout->addWidget(Notebook, 1);

  auto* description = new QWidget(Notebook);
  auto* descriptionLayout = new QVBoxLayout(description);
  DictDescription = new QPlainTextEdit(description);
  DictDescription->setObjectName("DictDescription");
  descriptionLayout->addWidget(DictDescription, 1);
  auto* versionRow = new QFormLayout;
  VersionStr = new QLineEdit(description);
  VersionStr->setObjectName("VersionStr");
  versionRow->addRow(tr("Version:"), VersionStr);
  descriptionLayout->addLayout(versionRow);
  ShowDescription = new QCheckBox(tr("Show dictionary description upon opening"), description);
  ShowDescription->setObjectName("ShowDescription");
  descriptionLayout->addWidget(ShowDescription);
  Notebook->addTab(description, tr("Description"));

  auto* locks = new QWidget(Notebook);
  auto* locksLayout = new QVBoxLayout(locks);
  for (const LockCaption& c : kLockCaptions) {
    // The English caption is the translation source.
    auto* box = new QCheckBox(tr(c.caption), locks);
    box->setObjectName(c.name);
    locksLayout->addWidget(box);
    LockBoxes[static_cast<size_t>(c.lock)] = box;
  }
  locksLayout->addStretch();
  Notebook->addTab(locks, tr("Lock Options"));
  // Aliases into LockBoxes for the two list locks. They are valid only because the loop has
  // already filled every slot.
  LockExclusion = lockBox(ModelLock::Exclusion);
  LockInclusion = lockBox(ModelLock::Inclusion);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  OKBtn = new QPushButton(tr("OK"), this);
  OKBtn->setObjectName("OKBtn");
  OKBtn->setDefault(true);
  buttons->addWidget(OKBtn);
  layout->addLayout(buttons);
  // OK only accepts and writes no value back. Esc or closing the window rejects the dialog.
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  resize(460, 380);
}

void TDictInfo::FromInformation(const ModelInformation& info) {
  DictDescription->setPlainText(info.description);
  VersionStr->setText(info.version);
  ShowDescription->setChecked(info.showDescription);
  // Box i matches slot i of info.locks.
  for (int i = 0; i < kModelLockCount; ++i) LockBoxes[i]->setChecked(info.locks[i]);
}

void TDictInfo::ToInformation(ModelInformation& info) const {
  info.description = DictDescription->toPlainText();
  info.version = VersionStr->text();
  info.showDescription = ShowDescription->isChecked();
  // Only the description, version, show flag and locks are written; every other member of info
  // keeps its value.
  for (int i = 0; i < kModelLockCount; ++i) info.locks[i] = LockBoxes[i]->isChecked();
}

void TDictInfo::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The dialog may be shown again after being left on the lock page, so each show returns to the
  // Description page.
  Notebook->setCurrentIndex(0);
}

void TDictInfo::Clear() {
  DictDescription->clear();
  VersionStr->clear();
  ShowDescription->setChecked(false);
  for (QCheckBox* box : LockBoxes) box->setChecked(false);
}

}  // namespace vx
