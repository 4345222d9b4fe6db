#pragma once
// The users of a project: their records in the project options file, the
// log-on check, the rights string and the program-wide right flags.
//
// Passwords are kept only as Argon2id hashes (libsodium's crypto_pwhash_str)
// under COLORS "Password #n"; the record's own password field holds random
// filler so that an older program, which compared that field, lets nobody
// in. A record written by an older version (a password in its field and no
// hash) is checked once by its upper-case comparison and then rewritten.
// Project rights guard against mistakes, not against someone who edits the
// package.
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <vector>

namespace vx {

class TIniFile;

// The scramblers' key of the stored user records.
constexpr quint16 kUserRecordKey = 2718;

struct UserRecord {
  QString name;
  QString rights;
  int color = 0;
  QString hash;            // the password's hash; empty for a user without password
  QString legacyPassword;  // the clear password of an older record, until it is rewritten
};

// The eleven rights the program asks, from the characters of a rights string.
struct UserRights {
  bool IsAdministrator = false;        // 1
  bool CanAddDeleteCases = false;      // 2
  bool CanAddDeleteVariables = false;  // 3
  bool CanEditDocuments = false;       // 4
  bool CanModifyVariables = false;     // 15
  bool CanExport = false;              // 17
  bool CanModifyModel = false;         // 18
  bool CanSaveProject = false;         // 21
  bool CanRunScripts = false;          // 22
  bool CanEditScripts = false;         // 23
  bool CanSelectModel = false;         // 24
};
UserRights RightsFromString(const QString& rights);

// A rights string of "0" and "1" padded with "1" to `length` (older versions
// stored fewer rights); anything else gives no right at all.
QString PadRights(const QString& rights, int length);

// The logged-on user: name, rights (30 characters) and the flags.
struct CurrentUser {
  QString name = QStringLiteral("Admin");
  QString rights = QString(30, u'1');
  UserRights flags = RightsFromString(QString(30, u'1'));
};
CurrentUser& currentUser();
// ApplySecuritySettings: the rights padded to 30 and the flags set from them.
void ApplySecuritySettings(const QString& name, const QString& rights);

// The project's stored users: the current form (COLORS, when "Foreground" is
// there), else the older CODERS form. Unreadable records are skipped.
struct StoredUsers {
  bool logonRequired = false;
  bool olderForm = false;  // read from CODERS
  std::vector<UserRecord> users;
};
StoredUsers ReadStoredUsers(const TIniFile& options);
// Writes the users in the current form (CODERS and COLORS erased first).
void WriteStoredUsers(TIniFile& options, bool logonRequired, const std::vector<UserRecord>& users);

// The hash of a password (upper-cased first: passwords do not depend on case).
QString HashPassword(const QString& password);
bool PasswordMatches(const UserRecord& user, const QString& typed);

enum class LogonCheck { Accepted, UnknownUser, WrongPassword };
struct LogonOutcome {
  LogonCheck check = LogonCheck::UnknownUser;
  int index = -1;  // of the user found
};
// The first user whose name equals `name` (ASCII upper case), and its password.
LogonOutcome CheckLogon(const std::vector<UserRecord>& users, const QString& name,
                        const QString& password);
// Log-on against the options file; an older record that was accepted is
// rewritten with a hash (the project is then marked changed). The messages of
// a refusal are "User does not exist" and "Invalid password".
LogonOutcome LogonToProject(const QString& optionsFile, const QString& name,
                            const QString& password, UserRecord* user = nullptr);

// The first administrator of the stored list becomes the current user; no list
// (or none readable) leaves "Admin" with every right.
void LoadAdminSetting(const QString& optionsFile);

// False, after "Exportation of tables and graphics not allowed!", when the
// current user may not export.
bool ExportAllowedForUser();

// The two accounts a new list starts with: "Admin" (every right) and "Guest"
// (none), both without password.
std::vector<UserRecord> DefaultUsers();

// Names the user-name and password boxes refuse.
bool IsForbiddenNameCharacter(QChar c);

}  // namespace vx
