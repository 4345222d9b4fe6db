// Project users: the stored records (current and older forms), the log-on,
// the first administrator, the right flags, the export right, the properties
// dialogs offscreen and the main popup's enabling.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "platform/IniFile.h"
#include "services/ProgramState.h"
#include "services/Scrambling.h"
#include "shell/GridOutput.h"
#include "shell/GridOutputFrm.h"
#include "shell/MainPopup.h"
#include "shell/NewUserFrm.h"
#include "shell/ProjectPropFrm.h"
#include "shell/ProjectUsers.h"

namespace vx {
namespace {

// Writes the given bytes as HLDProj.vpj in the folder test::freshFolder gives for "users" and
// returns its path, so each test builds its options file from literal text.
QString writeOptions(const QByteArray& text) {
  const QString file = test::freshFolder("users") + "/HLDProj.vpj";
  QFile f(file);
  f.open(QIODevice::WriteOnly);
  f.write(text);
  return file;
}

// An options file as an older version left it: records scrambled with their
// clear password, no hashes.
QString legacyOptions(const QStringList& records) {
  // The Foreground key holds the record count, and record n goes under two keys: "Color #n" in the
  // single-byte scrambled form and "Colour #n" in the hex form, both with kUserRecordKey. For
  // example, two records give Foreground=2 and the keys Color #1, Colour #1, Color #2 and Colour
  // #2.
  QByteArray text =
      "[COLORS]\r\nCustom=1\r\nForeground=" + QByteArray::number(records.size()) + "\r\n";
  for (int i = 0; i < records.size(); ++i) {
    text += "Color #" + QByteArray::number(i + 1) + "=" +
            ScrambleString(records[i].toLatin1(), kUserRecordKey) + "\r\n";
    text += "Colour #" + QByteArray::number(i + 1) + "=" +
            ScrambleStringHex(records[i], kUserRecordKey).toLatin1() + "\r\n";
  }
  return writeOptions(text);
}

// Rights strings of 26 characters, all granted or all withheld. Character 1 is the administrator
// right, as RightFlagsByCharacter checks.
const QString kAll(26, u'1');
const QString kNone(26, u'0');

// Builds a record that holds only a hash of the password; its other fields stay as a default
// UserRecord has them.
UserRecord user(const QString& name, const QString& password, const QString& rights) {
  UserRecord u;
  u.name = name;
  u.hash = HashPassword(password);
  u.rights = rights;
  return u;
}

// Writing the current form must leave neither spelling of the clear password in the file. Each hex
// record must still decode to four fields, the second being non-empty filler. Reading back must
// give the log-on flag, the names, the rights and an argon2id hash.
TEST(ProjectUsers, CurrentFormKeepsNoPassword) {
  const QString file = writeOptions("[OPTIONS]\r\nFile desc=x\r\n");
  {
    TIniFile options(file);
    WriteStoredUsers(options, true, {user("Ann", "Secret1", kAll), user("Bob", "", kNone)});
  }
  QFile raw(file);
  ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
  const QByteArray text = raw.readAll();
  // Both spellings are searched because password matching ignores case, as the secret1 check
  // further down shows.
  for (const char* clear : {"Secret1", "SECRET1"}) EXPECT_FALSE(text.contains(clear));
  // Every record decodes, and its password field is filler, not the password.
  const TIniFile options(file);
  // One pass per written user, Ann then Bob.
  for (int n = 1; n <= 2; ++n) {
    const QStringList fields =
        UnscrambleStringHex(options.ReadString("COLORS", QString("Colour #%1").arg(n), ""),
                            kUserRecordKey)
            .split('/');
    ASSERT_EQ(fields.size(), 4);
    EXPECT_NE(fields[1].toUpper(), "SECRET1");
    EXPECT_FALSE(fields[1].isEmpty());
  }
  const StoredUsers stored = ReadStoredUsers(options);
  EXPECT_TRUE(stored.logonRequired);
  ASSERT_EQ(stored.users.size(), 2u);
  EXPECT_EQ(stored.users[0].name, "Ann");
  EXPECT_EQ(stored.users[0].rights, kAll);
  EXPECT_TRUE(stored.users[0].legacyPassword.isEmpty());
  EXPECT_TRUE(stored.users[0].hash.startsWith("$argon2id$"));
  // The hash was made from "Secret1" and is checked against "secret1", so the match ignores case.
  EXPECT_TRUE(PasswordMatches(stored.users[0], "secret1"));
  EXPECT_FALSE(PasswordMatches(stored.users[0], "secret2"));
  // Bob's empty password is stored as an empty hash, not as a hash of the empty string.
  EXPECT_TRUE(stored.users[1].hash.isEmpty());
  EXPECT_EQ(options.ReadString("OPTIONS", "File desc", ""), "x");  // the rest is kept
}

// Each row logs on to a file and checks the outcome and the messages shown, joined by '|'. An
// empty expected message means no message was shown.
TEST(ProjectUsers, LogonTable) {
  const QString current = writeOptions("");
  {
    TIniFile options(current);
    WriteStoredUsers(options, true, {user("Ann", "Secret1", kAll)});  // one stored user
  }
  // A file holding only the older [CODERS] section, with Nb=2 and records of the form
  // NAME/PASSWORD/30 rights characters.
  const QString coders =
      writeOptions("[CODERS]\r\nUser Logon=1\r\nNb=2\r\nUser#1=CARL/PW2/" + QByteArray(30, '1') +
                   "\r\nUser#2=DORA/PW3/" + QByteArray(30, '0') + "\r\n");
  const struct {
    const char* what;
    QString file;
    const char* name;
    const char* password;
    LogonCheck expected;
    const char* message;
  } rows[] = {
      {"name in another case", current, "aNN", "Secret1", LogonCheck::Accepted, ""},
      {"lower-case password", current, "Ann", "secret1", LogonCheck::Accepted, ""},
      {"blanks around", current, " Ann ", " SECRET1 ", LogonCheck::Accepted, ""},
      {"unknown name", current, "Zed", "Secret1", LogonCheck::UnknownUser, "User does not exist"},
      {"wrong password", current, "Ann", "Secret2", LogonCheck::WrongPassword, "Invalid password"},
      {"former master password 1", current, "Ann", "QJW", LogonCheck::WrongPassword,
       "Invalid password"},
      {"former master password 2", current, "Ann", "XQJ", LogonCheck::WrongPassword,
       "Invalid password"},
      {"older form only", coders, "dora", "pw3", LogonCheck::Accepted, ""},
      {"older form, wrong password", coders, "CARL", "PW3", LogonCheck::WrongPassword,
       "Invalid password"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    // A fresh interaction per row, so the messages of one row never show up in the next row's
    // check.
    test::ScopedInteraction script;
    const LogonOutcome out = LogonToProject(r.file, r.name, r.password);
    EXPECT_EQ(out.check, r.expected);
    EXPECT_EQ(script->texts("message").join('|'), QString(r.message));
  }
}

// Ann's record has 26 rights and the colour 255; Bob's has only 20 rights. A successful log-on
// rewrites every record with a hash and drops the clear passwords, and the project is marked as
// modified.
TEST(ProjectUsers, OlderRecordIsRewrittenAtItsFirstLogon) {
  const QString file = legacyOptions(
      {"ANN/PW1/" + QString(26, u'1') + "/255", "BOB/PW2/" + QString(20, u'0') + "/0"});
  StoredUsers stored = ReadStoredUsers(TIniFile(file));
  ASSERT_EQ(stored.users.size(), 2u);
  EXPECT_EQ(stored.users[0].legacyPassword, "PW1");
  // Older short rights are padded with '1' up to 26 characters: 20 zeros plus 6 ones.
  EXPECT_EQ(stored.users[1].rights, QString(20, u'0') + QString(6, u'1'));  // older: padded

  // Cleared first so that the check after the log-on shows the log-on itself set the flag.
  programState().ProjectModified = false;
  test::ScopedInteraction script;
  UserRecord found;
  EXPECT_EQ(LogonToProject(file, "ann", "pw1", &found).check, LogonCheck::Accepted);
  EXPECT_TRUE(programState().ProjectModified);
  // The colour comes from the fourth field of the older record, "/255".
  EXPECT_EQ(found.color, 255);
  stored = ReadStoredUsers(TIniFile(file));
  ASSERT_EQ(stored.users.size(), 2u);
  EXPECT_TRUE(stored.users[0].legacyPassword.isEmpty());
  EXPECT_FALSE(stored.users[0].hash.isEmpty());
  // Bob's clear password went too, and his own password still opens his record.
  EXPECT_TRUE(stored.users[1].legacyPassword.isEmpty());
  EXPECT_EQ(LogonToProject(file, "bob", "pw2").check, LogonCheck::Accepted);
  // The empty password is refused, so Bob's rewritten record does not open without a password.
  EXPECT_EQ(LogonToProject(file, "bob", "").check, LogonCheck::WrongPassword);
  QFile raw(file);
  raw.open(QIODevice::ReadOnly);
  const QByteArray text = raw.readAll();
  // The start of Ann's old hex record must be gone from the raw bytes once the record is
  // rewritten.
  EXPECT_FALSE(text.contains(ScrambleStringHex("ANN/PW1/", kUserRecordKey).left(12).toLatin1()));
  // After the rewrite, the password is checked against the hash alone.
  EXPECT_EQ(LogonToProject(file, "ANN", "PW1").check, LogonCheck::Accepted);  // by its hash now
}

// Only the single-byte "Color #1" key is present, with no hex "Colour #1" key. The record is still
// read, accepted, returned with its stored upper-case name and colour 7, and rewritten with a
// hash.
TEST(ProjectUsers, OlderRecordOnlyInItsSingleByteForm) {
  const QString file = writeOptions(
      "[COLORS]\r\nCustom=1\r\nForeground=1\r\nColor #1=" +
      ScrambleString(("GIL/PW9/" + QString(26, u'1') + "/7").toLatin1(), kUserRecordKey) + "\r\n");
  test::ScopedInteraction script;
  UserRecord found;
  EXPECT_EQ(LogonToProject(file, "gil", "pw9", &found).check, LogonCheck::Accepted);
  EXPECT_EQ(found.name, "GIL");
  EXPECT_EQ(found.color, 7);
  const StoredUsers stored = ReadStoredUsers(TIniFile(file));
  ASSERT_EQ(stored.users.size(), 1u);
  EXPECT_TRUE(stored.users[0].legacyPassword.isEmpty());  // rewritten with a hash
}

TEST(ProjectUsers, FirstAdministratorBecomesTheCurrentUser) {
  test::ScopedInteraction script;
  // With no file, the built-in Admin with all 30 rights becomes the current user.
  LoadAdminSetting(QString());
  EXPECT_EQ(currentUser().name, "Admin");
  EXPECT_EQ(currentUser().rights, QString(30, u'1'));

  // An unreadable first record is skipped; the first administrator wins.
  const QString file = writeOptions(
      "[COLORS]\r\nForeground=3\r\nColour #1=ZZ\r\nColor #1=\r\n"
      "Colour #2=" +
      ScrambleStringHex("EVE/x/0" + QString(25, u'1') + "/0", kUserRecordKey).toLatin1() +
      "\r\nColour #3=" +
      ScrambleStringHex("FAY/x/1" + QString(12, u'0') + "/0", kUserRecordKey).toLatin1() + "\r\n");
  LoadAdminSetting(file);
  EXPECT_EQ(currentUser().name, "FAY");
  // FAY's 13 rights characters are padded with 17 ones to reach 30. Her second character stays
  // '0', which clears CanAddDeleteCases below.
  EXPECT_EQ(currentUser().rights, "1" + QString(12, u'0') + QString(17, u'1'));
  EXPECT_TRUE(currentUser().flags.IsAdministrator);
  EXPECT_FALSE(currentUser().flags.CanAddDeleteCases);
  // The current user is shared state, so Admin with all rights is restored for the tests that
  // follow.
  ApplySecuritySettings("Admin", QString(30, u'1'));
}

// Each row's character is 1-based. Only that character is set in 30 zeros, and the row's flag must
// be the only listed flag that comes out true.
TEST(ProjectUsers, RightFlagsByCharacter) {
  const struct {
    int character;
    bool UserRights::*flag;
  } rows[] = {{1, &UserRights::IsAdministrator},       {2, &UserRights::CanAddDeleteCases},
              {3, &UserRights::CanAddDeleteVariables}, {4, &UserRights::CanEditDocuments},
              {15, &UserRights::CanModifyVariables},   {17, &UserRights::CanExport},
              {18, &UserRights::CanModifyModel},       {21, &UserRights::CanSaveProject},
              {22, &UserRights::CanRunScripts},        {23, &UserRights::CanEditScripts},
              {24, &UserRights::CanSelectModel}};
  for (const auto& r : rows) {
    QString rights(30, u'0');
    rights[r.character - 1] = u'1';
    const UserRights f = RightsFromString(rights);
    int set = 0;
    for (const auto& other : rows) set += (f.*other.flag) ? 1 : 0;
    EXPECT_TRUE(f.*r.flag) << r.character;
    EXPECT_EQ(set, 1) << r.character;
  }
  // A short string of an older version: the missing rights are granted.
  EXPECT_TRUE(RightsFromString(PadRights("0000", 30)).CanExport);
  EXPECT_FALSE(RightsFromString(PadRights("0000", 30)).CanEditDocuments);
  // A malformed string grants nothing.
  for (const char* bad : {"", "1x1", "11 1", "2"}) {
    const UserRights f = RightsFromString(PadRights(bad, 30));
    EXPECT_FALSE(f.IsAdministrator || f.CanExport || f.CanSelectModel) << bad;
  }
}

TEST(ProjectUsers, ExportRefusedLeavesTheClipboard) {
  test::ScopedInteraction script;
  // A user with no rights, whose export check is routed through ExportAllowedForUser.
  ApplySecuritySettings("Guest", QString(30, u'0'));
  ExportAllowedCheck() = [] { return ExportAllowedForUser(); };
  QApplication::clipboard()->setText("kept");
  QTableWidget grid(2, 2);
  grid.setItem(0, 0, new QTableWidgetItem("word"));
  CopyGridAsText(&grid);
  // The refused copy leaves the clipboard text as it was and shows exactly one message.
  EXPECT_EQ(QApplication::clipboard()->text(), "kept");
  EXPECT_EQ(script->texts("message"),
            QStringList{"Exportation of tables and graphics not allowed!"});
  ApplySecuritySettings("Admin", QString(30, u'1'));
  EXPECT_TRUE(ExportAllowed());
  // The hook is reset so the other tests do not run through it.
  ExportAllowedCheck() = nullptr;
}

// --- Dialogs -----------------------------------------------------------------------------

// Fills the user dialog that opens next and presses OK.
void answerNewUser(const QString& name, const QString& p1, const QString& p2) {
  // A zero-delay timer fires only once the next modal dialog's event loop runs, so the answer
  // lands in the dialog the following call opens. If the active modal widget is no TNewUserDlg,
  // nothing is done.
  QTimer::singleShot(0, [=] {
    auto* dialog = qobject_cast<TNewUserDlg*>(QApplication::activeModalWidget());
    if (!dialog) return;
    dialog->UserName->setText(name);
    dialog->Password1->setText(p1);
    dialog->Password2->setText(p2);
    dialog->OKBtn->click();
    // When OK is refused, the dialog stays visible and is rejected, so the modal loop ends and the
    // test can go on.
    if (dialog->isVisible()) dialog->reject();  // refused: leave the dialog
  });
}

TEST(ProjectProperties, UsersRightsAndAdministrator) {
  test::ScopedInteraction script;
  ApplySecuritySettings("Admin", QString(30, u'1'));
  const QString file = writeOptions("");
  TProjectProp dialog;
  dialog.LoadProperties(file);
  // An empty options file loads the two default users, and row 0 is the administrator. Both its
  // delete and set-as-administrator buttons are disabled.
  ASSERT_EQ(dialog.users().size(), 2u);  // Admin and Guest
  dialog.CoderGrid->setCurrentCell(0, 1);
  EXPECT_FALSE(dialog.DeleteBtn->isEnabled());  // the administrator's row
  EXPECT_FALSE(dialog.AdminBtn->isEnabled());

  // Add copies the rights of the selected row, never its administrator right.
  answerNewUser("Carl", "pw", "pw");
  dialog.AddBtnClick();
  ASSERT_EQ(dialog.users().size(), 3u);
  // The selected row was Admin's, with 30 ones, so the copy gets "0" followed by 29 ones.
  EXPECT_EQ(dialog.users()[2].rights, "0" + QString(29, u'1'));
  // The password was typed as "pw" and matches "PW", since matching ignores case.
  EXPECT_TRUE(PasswordMatches(dialog.users()[2], "PW"));

  // A name already in use is refused; different passwords too.
  answerNewUser("carl", "x", "x");
  // "carl" clashes with "Carl" without regard to case, and "x" against "y" fails the second
  // password box. Neither adds a user.
  dialog.AddBtnClick();
  answerNewUser("Dora", "x", "y");
  dialog.AddBtnClick();
  EXPECT_EQ(dialog.users().size(), 3u);
  EXPECT_TRUE(script->texts("message").contains("Passwords not identical"));

  // Set as admin leaves exactly one administrator.
  dialog.CoderGrid->setCurrentCell(2, 1);
  EXPECT_TRUE(dialog.AdminBtn->isEnabled());
  dialog.SetAdminBtnClick();
  int admins = 0;
  // A rights string starting with '1' marks an administrator. Promoting row 2 must take the right
  // away from Admin.
  for (const UserRecord& u : dialog.users()) admins += u.rights.startsWith('1') ? 1 : 0;
  EXPECT_EQ(admins, 1);
  EXPECT_TRUE(dialog.users()[2].rights.startsWith('1'));

  // A right box writes its character into the selected row.
  dialog.CoderGrid->setCurrentCell(1, 1);  // Guest
  // The box's number is a zero-based index: Option16 writes index 16, which is character 17, the
  // export right.
  auto* exportBox = dialog.findChild<QCheckBox*>("Option16");
  ASSERT_NE(exportBox, nullptr);
  exportBox->setChecked(true);
  EXPECT_EQ(dialog.users()[1].rights.at(16), u'1');

  // Log-on cannot be required while a user has no password.
  dialog.UserLogon->setChecked(true);
  // Guest has no password, so saving with log-on required fails. Without log-on, the save succeeds
  // and the first administrator becomes the current user.
  EXPECT_FALSE(dialog.SaveProperties());
  dialog.UserLogon->setChecked(false);
  ASSERT_TRUE(dialog.SaveProperties());
  const StoredUsers stored = ReadStoredUsers(TIniFile(file));
  ASSERT_EQ(stored.users.size(), 3u);
  EXPECT_EQ(currentUser().name, "Carl");  // the first administrator of the saved list
  ApplySecuritySettings("Admin", QString(30, u'1'));
}

// Renaming Guest to "admin" clashes with Admin without regard to case. The user is told, then
// asked whether to replace the other user.
TEST(ProjectProperties, EditToAnotherUsersNameAsksAndReplacesIt) {
  test::ScopedInteraction script;
  ApplySecuritySettings("Admin", QString(30, u'1'));
  TProjectProp dialog;
  dialog.LoadProperties(writeOptions(""));
  const QString hashBefore = dialog.users()[1].hash;
  dialog.CoderGrid->setCurrentCell(1, 1);  // Guest

  // Refused: the question answered No keeps both users.
  script->answers = {mrOk, mrNo};  // the message, then the question
  answerNewUser("admin", "", "");
  dialog.EditBtnClick();
  ASSERT_EQ(dialog.users().size(), 2u);
  EXPECT_EQ(script->texts("question").size(), 1);

  // Yes: the edited user takes the name and the other user goes.
  script->answers = {mrOk, mrYes};
  answerNewUser("admin", "", "");
  dialog.EditBtnClick();
  ASSERT_EQ(dialog.users().size(), 1u);
  EXPECT_EQ(dialog.users()[0].name, "admin");
  // Guest's rights and hash stay, since empty password boxes leave the password unchanged.
  EXPECT_EQ(dialog.users()[0].rights.left(4), "0000");  // Guest's rights stay
  EXPECT_EQ(dialog.users()[0].hash, hashBefore);        // empty boxes keep the password
}

// The record fields are split on '/', as the decoding above shows. The name box drops '/', ':',
// '=', '|', '%' and '&', and the password box drops '/' as well.
TEST(ProjectProperties, NameBoxesRefuseRecordCharacters) {
  TNewUserDlg dialog({}, QString());
  QTest::keyClicks(dialog.UserName, "a/b:c=d|e%f&g");
  EXPECT_EQ(dialog.UserName->text(), "abcdefg");
  QTest::keyClicks(dialog.Password1, "p/w");
  EXPECT_EQ(dialog.Password1->text(), "pw");
}

// --- Main popup --------------------------------------------------------------------------

TEST(MainPopup, EnablingByProjectRightsAndInternet) {
  // Each later case copies the base inputs and changes one thing, so any item that goes off can be
  // traced to that one input.
  UserRights all = RightsFromString(QString(30, u'1'));
  UserRights none = RightsFromString(QString(30, u'0'));
  MainPopupInputs base;
  base.projectOpen = true;
  base.textVariableChosen = true;
  base.rights = all;
  base.frequencyTabVisible = true;
  base.documentEditorBuilt = true;
  base.geocodingBuilt = true;

  // With no project open, every project item is off, even with every right granted.
  MainPopupInputs closed;  // no project
  closed.rights = all;
  MainPopupState s = MainPopupEnabling(closed);
  EXPECT_FALSE(s.Editdocument1 || s.Editcasedescriptor1 || s.FilterCases || s.Reportdesk1 ||
               s.Geocoding1 || s.ProjectProperties1);

  s = MainPopupEnabling(base);
  EXPECT_TRUE(s.Editdocument1 && s.Editcasedescriptor1 && s.FilterCases && s.Geocoding1 &&
              s.Reportdesk1 && s.Mode1 && s.ProjectProperties1);
  // The session menu needs both the report program installed and the session store present.
  EXPECT_FALSE(s.CurrentSessionMnu);  // no report program, no session store

  MainPopupInputs in = base;
  in.rights = none;
  s = MainPopupEnabling(in);
  EXPECT_FALSE(s.Editdocument1 || s.Editcasedescriptor1 || s.Geocoding1);
  // Without rights the editing items go off, while filtering cases stays on.
  EXPECT_TRUE(s.FilterCases);

  in = base;
  // Geocoding stays on while adding variables is still allowed, and it goes off once that right is
  // withdrawn too. The case descriptor item follows CanModifyVariables alone.
  in.rights.CanModifyVariables = false;  // adding variables still allows geocoding
  EXPECT_TRUE(MainPopupEnabling(in).Geocoding1);
  EXPECT_FALSE(MainPopupEnabling(in).Editcasedescriptor1);
  in.rights.CanAddDeleteVariables = false;
  EXPECT_FALSE(MainPopupEnabling(in).Geocoding1);

  in = base;
  in.internetDisabled = true;
  EXPECT_FALSE(MainPopupEnabling(in).Geocoding1);
  in = base;
  in.geocodingBuilt = false;  // the window has not landed
  EXPECT_FALSE(MainPopupEnabling(in).Geocoding1);
  in = base;
  in.reportProgramInstalled = true;
  in.sessionStoreExists = true;
  EXPECT_TRUE(MainPopupEnabling(in).CurrentSessionMnu);
  in.sessionStoreExists = false;
  EXPECT_FALSE(MainPopupEnabling(in).CurrentSessionMnu);
  in = base;
  in.textVariableChosen = false;
  // Editing a document needs a chosen text variable, and the mode item needs the frequency tab to
  // be visible.
  EXPECT_FALSE(MainPopupEnabling(in).Editdocument1);
  in = base;
  in.frequencyTabVisible = false;
  EXPECT_FALSE(MainPopupEnabling(in).Mode1);
}

}  // namespace
}  // namespace vx
