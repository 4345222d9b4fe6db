/*
 * Lets an administrator edit a project's description and its user list, then writes both back to
 * the project's options file. The constructor builds a description tab and a security tab. The
 * security tab's grid lists users_, and its check boxes show the selected user's rights string.
 * LoadProperties fills users_ from the file, and each of the four user buttons changes users_ in
 * memory and redraws through fillGrid. Selecting a row copies a rights string into the boxes,
 * toggling a box copies the boxes back, and loading_ stops the first from triggering the second.
 * Nothing reaches the file until Ok runs SaveProperties.
 */
#include "shell/ProjectPropFrm.h"

#include <QCheckBox>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/IniFile.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "services/Settings.h"
#include "services/TextUtilities.h"
#include "shell/NewUserFrm.h"

namespace vx {

// Starts with the default users so the grid is filled before LoadProperties runs; whether the
// security tab is enabled is left to FormActivate at each show.
TProjectProp::TProjectProp(QWidget* parent) : QDialog(parent) {
  setObjectName("ProjectProp");
  setWindowTitle(tr("Project properties"));
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);
  PageControl = new QTabWidget(this);
  PageControl->setObjectName("PageControl");
  layout->addWidget(PageControl);

  auto* description = new QWidget;
  auto* d = new QVBoxLayout(description);
  FileDesc = new QPlainTextEdit(description);
  FileDesc->setObjectName("FileDesc");
  ShowDesc = new QCheckBox(tr("Show the description when the project opens"), description);
  ShowDesc->setObjectName("ShowDesc");
  d->addWidget(FileDesc);
  d->addWidget(ShowDesc);
  PageControl->addTab(description, tr("Description "));

  auto* security = new QWidget;
  auto* s = new QHBoxLayout(security);
  auto* left = new QVBoxLayout;
  CoderGrid = new QTableWidget(0, 2, security);
  CoderGrid->setObjectName("CoderGrid");
  CoderGrid->horizontalHeader()->hide();
  CoderGrid->verticalHeader()->hide();
  // Column 0 is narrow because it only carries the "*" that fillGrid puts on an administrator's
  // row; column 1 holds the name.
  CoderGrid->setColumnWidth(0, 14);
  CoderGrid->setColumnWidth(1, 130);
  CoderGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  CoderGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  CoderGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  left->addWidget(CoderGrid);
  auto* buttons = new QGridLayout;
  AddBtn = new QPushButton(tr("Add"), security);
  EditBtn = new QPushButton(tr("Edit"), security);
  DeleteBtn = new QPushButton(tr("Delete"), security);
  AdminBtn = new QPushButton(tr("Set as admin"), security);
  AddBtn->setObjectName("AddBtn");
  EditBtn->setObjectName("EditBtn");
  DeleteBtn->setObjectName("DeleteBtn");
  AdminBtn->setObjectName("AdminBtn");
  buttons->addWidget(AddBtn, 0, 0);
  buttons->addWidget(EditBtn, 0, 1);
  buttons->addWidget(DeleteBtn, 1, 0);
  buttons->addWidget(AdminBtn, 1, 1);
  left->addLayout(buttons);
  UserLogon = new QCheckBox(tr("Users must log on"), security);
  UserLogon->setObjectName("UserLogon");
  left->addWidget(UserLogon);
  s->addLayout(left);
  auto* rights = new QVBoxLayout;
  // Option number n maps to character n + 1 of a rights string (option 14 is character 15), the
  // positions RightsFromString reads. Character 1, the administrator mark, has no box and changes
  // only through Set as admin. A doubled ampersand shows as one ampersand instead of marking a
  // shortcut.
  const struct {
    int option;
    const char* caption;
  } boxes[] = {{1, "Add or delete cases"},
               {2, "Add or delete variables && documents"},
               {3, "Edit or transform documents"},
               {14, "Modify existing variables"},
               {16, "Export project, tables or graphics"},
               {17, "Modify categorization model items"},
               {20, "Save modified project file"},
               {21, "Run post-processing scripts (R or Python)"},
               {22, "Create or edit scripts in R or Python"},
               {23, "Select a different categorization model"}};
  for (const auto& b : boxes) {
    auto* box = new QCheckBox(tr(b.caption), security);
    box->setObjectName(QStringLiteral("Option%1").arg(b.option));
    rights->addWidget(box);
    Options.push_back({b.option + 1, box});
    // Toggles made by code also land in RightClicked, which is why showRights raises loading_
    // while it sets the boxes.
    connect(box, &QCheckBox::toggled, this, [this] { RightClicked(); });
  }
  rights->addStretch();
  s->addLayout(rights);
  PageControl->addTab(security, tr("Security / User Access "));

  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  OkBtn = new QPushButton(tr("Ok"), this);
  OkBtn->setObjectName("OkBtn");
  CancelBtn = new QPushButton(tr(" Cancel"), this);
  CancelBtn->setObjectName("CancelBtn");
  bottom->addWidget(OkBtn);
  bottom->addWidget(CancelBtn);
  layout->addLayout(bottom);

  connect(AddBtn, &QPushButton::clicked, this, &TProjectProp::AddBtnClick);
  connect(EditBtn, &QPushButton::clicked, this, &TProjectProp::EditBtnClick);
  connect(DeleteBtn, &QPushButton::clicked, this, &TProjectProp::DeleteBtnClick);
  connect(AdminBtn, &QPushButton::clicked, this, &TProjectProp::SetAdminBtnClick);
  // accept runs only when SaveProperties succeeds, so a refused save leaves the dialog open with
  // its edits.
  connect(OkBtn, &QPushButton::clicked, this, [this] {
    if (SaveProperties()) accept();
  });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  // Only the new current row is passed on; a row of -1 is ignored by RowSelected.
  connect(CoderGrid, &QTableWidget::currentCellChanged, this,
          [this](int row) { RowSelected(row); });
  users_ = DefaultUsers();
  fillGrid(0);
  PageControl->setCurrentIndex(0);
}

void TProjectProp::showEvent(QShowEvent* event) {
  FormActivate();
  QDialog::showEvent(event);
}

// The security tab can be opened only when the logged-on user has character 1 of the rights set.
void TProjectProp::FormActivate() {
  PageControl->setTabEnabled(1, currentUser().flags.IsAdministrator);
}

// The file name is kept because SaveProperties writes back to the same file.
void TProjectProp::LoadProperties(const QString& optionsFile) {
  optionsFile_ = optionsFile;
  const TIniFile options(optionsFile);
  FileDesc->setPlainText(DecodeIniText(ReadIniUtf8String(options, QStringLiteral("OPTIONS"),
                                                         QStringLiteral("File desc"), QString())));
  ShowDesc->setChecked(
      options.ReadBool(QStringLiteral("OPTIONS"), QStringLiteral("Show description"), false));
  const StoredUsers stored = ReadStoredUsers(options);
  UserLogon->setChecked(stored.logonRequired);
  // A file with no readable user falls back to Admin and Guest rather than an empty grid.
  users_ = stored.users.empty() ? DefaultUsers() : stored.users;
  // Records read in the current form are 26 characters long; padding to 30 fills the missing
  // characters with "1", and an ill-formed string becomes thirty "0"s.
  for (UserRecord& u : users_) u.rights = PadRights(u.rights, 30);
  fillGrid(0);
}

// Rebuilds every row from users_ and then selects row select with its rights shown; loading_ is
// raised while the rows are rebuilt.
void TProjectProp::fillGrid(int select) {
  loading_ = true;
  CoderGrid->setRowCount(int(users_.size()));
  for (int r = 0; r < int(users_.size()); ++r) {
    const bool admin = users_[size_t(r)].rights.startsWith(u'1');
    auto* mark = new QTableWidgetItem(admin ? QStringLiteral("*") : QString());
    mark->setFont(QFont(QStringLiteral("Courier New")));
    mark->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* name = new QTableWidgetItem(users_[size_t(r)].name);
    if (admin) {
      QFont bold = name->font();
      bold.setBold(true);
      name->setFont(bold);
      name->setForeground(Qt::red);
    }
    CoderGrid->setItem(r, 0, mark);
    CoderGrid->setItem(r, 1, name);
  }
  loading_ = false;
  if (!users_.empty()) {
    // Delete passes the erased row, which may now be past the end: with three users and row 2
    // erased, fillGrid(2) clamps to row 1.
    const int row = std::clamp(select, 0, int(users_.size()) - 1);
    CoderGrid->setCurrentCell(row, 1);
    // Called directly because setCurrentCell emits no currentCellChanged when the current row
    // stays the same, yet the boxes must follow the rebuilt users_.
    RowSelected(row);
  }
}

// The grid's current row, or -1 when there is none or it lies beyond users_, so callers can index
// users_ after one check.
int TProjectProp::selectedRow() const {
  const int row = CoderGrid->currentRow();
  return row >= 0 && row < int(users_.size()) ? row : -1;
}

// All boxes are cleared for row -1; loading_ stops RightClicked from copying a half-updated set of
// boxes back into the selected user.
void TProjectProp::showRights(int row) {
  loading_ = true;
  const QString rights = row >= 0 ? users_[size_t(row)].rights : QString();
  // A character past the end of a short string counts as not granted.
  for (const RightBox& b : Options)
    b.box->setChecked(b.character <= rights.size() && rights.at(b.character - 1) == u'1');
  loading_ = false;
}

void TProjectProp::RowSelected(int row) {
  if (row < 0 || row >= int(users_.size())) return;
  showRights(row);
  const bool admin = users_[size_t(row)].rights.startsWith(u'1');
  // The administrator cannot be deleted and already holds the mark, so both buttons are off on
  // that row.
  DeleteBtn->setEnabled(!admin);
  AdminBtn->setEnabled(!admin);
}

void TProjectProp::RightClicked() {
  if (loading_) return;
  const int row = selectedRow();
  if (row < 0) return;
  QString rights = PadRights(users_[size_t(row)].rights, 30);
  // Only characters that have a box are rewritten; the administrator mark and every other
  // character keep their values.
  for (const RightBox& b : Options) rights[b.character - 1] = b.box->isChecked() ? u'1' : u'0';
  users_[size_t(row)].rights = rights;
}

// Afterwards the selected user holds the administrator mark and every other user has lost it. The
// rest of each rights string is unchanged apart from padding to 30.
void TProjectProp::SetAdminBtnClick() {
  const int row = selectedRow();
  if (row < 0) return;
  for (int r = 0; r < int(users_.size()); ++r) {
    QString& rights = users_[size_t(r)].rights;
    rights = PadRights(rights, 30);
    rights[0] = r == row ? u'1' : u'0';
  }
  fillGrid(row);
}

// Removes the selected user after a confirmation, never the administrator; the row that moves up
// into its place is selected next.
void TProjectProp::DeleteBtnClick() {
  const int row = selectedRow();
  if (row < 0 || users_[size_t(row)].rights.startsWith(u'1')) return;
  if (!AskYesNo(tr("Are you sure"))) return;
  users_.erase(users_.begin() + row);
  fillGrid(row);
}

// An empty password gives an empty hash, so the new user has no password; the new last row is
// selected afterwards.
void TProjectProp::AddBtnClick() {
  QStringList names;
  for (const UserRecord& u : users_) names << u.name;
  TNewUserDlg dialog(names, QString(), this);
  if (dialog.exec() != QDialog::Accepted) return;
  UserRecord user;
  user.name = dialog.UserName->text();
  user.hash = HashPassword(dialog.Password1->text());
  user.color = dialog.Color;
  // The rights of the row selected before, never those of an administrator.
  const int row = selectedRow();
  user.rights = PadRights(row >= 0 ? users_[size_t(row)].rights : QString(30, u'0'), 30);
  user.rights[0] = u'0';
  users_.push_back(user);
  fillGrid(int(users_.size()) - 1);
}

void TProjectProp::EditBtnClick() {
  int row = selectedRow();
  if (row < 0) return;
  QStringList others;
  for (int r = 0; r < int(users_.size()); ++r)
    if (r != row) others << users_[size_t(r)].name;
  TNewUserDlg dialog(others, users_[size_t(row)].name, this);
  dialog.UserName->setText(users_[size_t(row)].name);
  dialog.Color = users_[size_t(row)].color;
  if (dialog.exec() != QDialog::Accepted) return;
  UserRecord& user = users_[size_t(row)];
  user.name = dialog.UserName->text();
  user.color = dialog.Color;
  // Both password boxes left empty keep the password.
  if (!dialog.Password1->text().isEmpty()) {
    user.hash = HashPassword(dialog.Password1->text());
    // A new password drops any clear one from an older record, so from then on PasswordMatches
    // checks only the hash.
    user.legacyPassword.clear();
  }
  // When the dialog reports that the new name takes over another user's, the first other user with
  // that name, case ignored, is removed.
  if (dialog.replacesOther()) {
    for (int r = 0; r < int(users_.size()); ++r) {
      if (r == row || users_[size_t(r)].name.compare(dialog.replacedName(), Qt::CaseInsensitive))
        continue;
      users_.erase(users_.begin() + r);
      // Erasing an earlier row shifts the edited user up: with the edited user at row 3 and row 1
      // erased, the edited user is now row 2.
      if (r < row) --row;
      break;
    }
  }
  fillGrid(row);
}

// Returns false, with nothing written, when log-on is required and some user has neither a hash
// nor a clear password; the first such user is named.
bool TProjectProp::SaveProperties() {
  if (UserLogon->isChecked()) {
    for (const UserRecord& u : users_) {
      if (!u.hash.isEmpty() || !u.legacyPassword.isEmpty()) continue;
      ShowMessageText(
          tr("Every user needs a password before users must log on (%1 has none).").arg(u.name));
      return false;
    }
  }
  {
    // The description goes through its own file object, which writes at once.
    TIniFile description(optionsFile_);
    WriteIniUtf8String(description, QStringLiteral("OPTIONS"), QStringLiteral("File desc"),
                       EncodeIniText(FileDesc->toPlainText()));
  }
  // Unlike the description's object, this one writes the options and the user list only at the
  // explicit UpdateFile call.
  TIniFile options(optionsFile_);
  options.WriteBool(QStringLiteral("OPTIONS"), QStringLiteral("Show description"),
                    ShowDesc->isChecked());
  WriteStoredUsers(options, UserLogon->isChecked(), users_);
  options.UpdateFile();
  programState().ProjectModified = true;
  // Reloads the current user from the saved list, so a new administrator or changed administrator
  // rights take effect at once.
  LoadAdminSetting(optionsFile_);
  return true;
}

}  // namespace vx
