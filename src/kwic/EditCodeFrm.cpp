/*
 * A dialog defines one new code: its name, the category path it goes under, a description and a
 * colour. LoadCats reads the codebook from the project's options file and fills the category box
 * with its categories, indented by level, keeping the code and item name lists alongside. CheckOK
 * runs on every edit and enables OK only when both a name and a category path are typed. OK passes
 * everything to AddCodeToOptionsFile; on success the codebook is read again and the name and
 * description are cleared for the next code.
 */
#include "kwic/EditCodeFrm.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

#include "data/ProjectState.h"
#include "services/Messages.h"
#include "services/Settings.h"

namespace vx {

// One set of hooks is shared by the whole program; while chooseCategory is unset, the tree button
// stays disabled.
CodingHooks& codingHooks() {
  static CodingHooks hooks;
  return hooks;
}

TEditCodeDlg::TEditCodeDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("EditCodeDlg"));
  setWindowTitle(tr("Code definition"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  CodeName = new QLineEdit(this);
  CodeName->setObjectName(QStringLiteral("CodeName"));
  // The separators of bookmark names and of the codebook cannot be typed.
  CodeName->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("[^%&:;|\u00A6]*")), CodeName));
  CatList = new QComboBox(this);
  CatList->setObjectName(QStringLiteral("CatList"));
  CategoryName = new QLineEdit(this);
  CategoryName->setObjectName(QStringLiteral("CategoryName"));
  TreeBtn = new QToolButton(this);
  TreeBtn->setObjectName(QStringLiteral("TreeBtn"));
  TreeBtn->setText(QStringLiteral("..."));
  TreeBtn->setToolTip(tr("Select under which category the new category will be stored"));
  Description = new QPlainTextEdit(this);
  Description->setObjectName(QStringLiteral("Description"));
  ColorBtn = new QPushButton(tr("Colour"), this);
  ColorBtn->setObjectName(QStringLiteral("ColorBtn"));
  form->addRow(tr("Code name:"), CodeName);
  auto* under = new QHBoxLayout;
  under->addWidget(CategoryName, 1);
  under->addWidget(TreeBtn);
  form->addRow(tr("Categories:"), CatList);
  form->addRow(tr("Under:"), under);
  form->addRow(tr("Description:"), Description);
  form->addRow(tr("Colour:"), ColorBtn);
  layout->addLayout(form);
  auto* buttons = new QHBoxLayout;
  OKBtn = new QPushButton(tr("OK"), this);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton(tr("Cancel"), this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  layout->addLayout(buttons);
  setColour(255);

  connect(CodeName, &QLineEdit::textChanged, this, [this] { CheckOK(); });
  connect(CategoryName, &QLineEdit::textChanged, this, [this](const QString& text) {
    // Setting the text fires this handler again, so each leading backslash is dropped in turn,
    // e.g. "\\Work" becomes "Work".
    if (text.startsWith(u'\\')) CategoryName->setText(text.mid(1));
    CheckOK();
  });
  connect(CatList, &QComboBox::activated, this, [this](int index) { catListChosen(index); });
  connect(TreeBtn, &QToolButton::clicked, this, [this] { treeBtnClick(); });
  connect(ColorBtn, &QPushButton::clicked, this, [this] {
    // A cancelled colour dialog returns an invalid colour, leaving the code unchanged.
    const QColor chosen = QColorDialog::getColor(BgrToColour(colour_), this);
    if (chosen.isValid()) setColour(ColourToBgr(chosen));
  });
  connect(OKBtn, &QPushButton::clicked, this, [this] {
    if (AddCode()) accept();
  });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  CheckOK();
}

void TEditCodeDlg::setColour(int bgr) {
  colour_ = bgr;
  ColorBtn->setStyleSheet(
      QStringLiteral("background-color: %1").arg(BgrToColour(bgr).name(QColor::HexRgb)));
}

void TEditCodeDlg::Initialize() {
  LoadCats();
  CodeName->clear();
  Description->clear();
}

void TEditCodeDlg::LoadCats() {
  // The codebook is kept so that CheckOK can tell whether a typed path already names a category.
  book_ = ReadCodebook(OptionsFileName(), projectState().LegacyProject);
  CatList->clear();
  CatList2.clear();
  ItemNames.clear();
  CodeNames.clear();
  for (size_t i = 0; i < book_.items.size(); ++i) {
    const CodebookItem& item = book_.items[i];
    // ItemNames holds every item upper-cased, codes and categories alike; CodeNames holds codes
    // only.
    ItemNames << item.name.toUpper();
    if (item.isCode) {
      CodeNames << item.name;
      continue;
    }
    CatList2 << book_.pathOf(int(i));
    // Three blanks per level, e.g. level 2 gets six; the item data and CatList2 hold the full
    // path, so choosing an entry copies the path, not the indented text.
    CatList->addItem(QString(item.level * 3, u' ') + item.name, CatList2.last());
  }
  CatList->setCurrentIndex(-1);
  CheckOK();
}

void TEditCodeDlg::catListChosen(int index) {
  if (index >= 0) CategoryName->setText(CatList->itemData(index).toString());
}

void TEditCodeDlg::CheckOK() {
  OKBtn->setEnabled(!CodeName->text().trimmed().isEmpty() &&
                    !CategoryName->text().trimmed().isEmpty());
  const QString typed = NormaliseCategoryPath(CategoryName->text().trimmed());
  // The tree button only picks a place for a new category, so it is off when the typed path is
  // empty or already names a category.
  TreeBtn->setEnabled(bool(codingHooks().chooseCategory) && !typed.isEmpty() &&
                      book_.categoryByPath(typed) < 0);
}

void TEditCodeDlg::treeBtnClick() {
  if (!codingHooks().chooseCategory) return;
  QString path;
  if (!codingHooks().chooseCategory(TreeBtn->mapToGlobal(QPoint(0, TreeBtn->height())), path))
    return;
  const QString typed = NormaliseCategoryPath(CategoryName->text().trimmed());
  // Keeps the last segment of the typed path and puts it under the chosen one: "A\New" under "B\C"
  // gives "B\C\New", and under an empty path just "New".
  const QString last = typed.mid(typed.lastIndexOf(u'\\') + 1);
  CategoryName->setText(path.isEmpty() ? last : path + u'\\' + last);
}

bool TEditCodeDlg::AddCode() {
  NewCode code;
  code.name = CodeName->text();
  code.categoryPath = CategoryName->text();
  // Line ends are stored as CR LF, e.g. "a\nb" becomes "a\r\nb".
  code.description = Description->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
  code.colour = colour_;
  code.now = QDateTime::currentDateTime();
  AddCodeOutcome outcome;
  try {
    outcome = AddCodeToOptionsFile(OptionsFileName(), projectState().LegacyProject, code);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
    return false;
  }
  if (!outcome.added) {
    ShowErrorMessage(tr(outcome.message.toUtf8().constData()));
    // A refused code moves the focus to the field the outcome names and keeps the dialog open.
    if (outcome.focus == CodeField::Name) CodeName->setFocus();
    if (outcome.focus == CodeField::Category) CategoryName->setFocus();
    return false;
  }
  // The added name comes from the outcome; the codebook is read again so the new code appears in
  // the lists.
  added_ = outcome.codeName;
  LoadCats();
  CodeName->clear();
  Description->clear();
  CodeName->setFocus();
  return true;
}

}  // namespace vx
