/*
 * Keeps a project's user list in its options file and decides log-ons and program-wide rights from
 * it. ReadStoredUsers turns either stored form into UserRecord values, and WriteStoredUsers always
 * writes the current COLORS form. HashPassword and PasswordMatches handle libsodium hashes
 * alongside clear passwords read from older records. CheckLogon and LogonToProject match a typed
 * name and password against the list, and LogonToProject rewrites an accepted older record with a
 * hash. The shared currentUser record holds the active user's rights and flags;
 * ApplySecuritySettings and LoadAdminSetting replace it.
 */
#include "shell/ProjectUsers.h"

#include <sodium.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>

#include "platform/IniFile.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "services/Scrambling.h"
#include "services/Translate.h"

namespace vx {
namespace {

constexpr Translator trProjectUsers{"ProjectUsers"};

constexpr quint16 kRecordKey = kUserRecordKey;
const QString kColors = QStringLiteral("COLORS");
const QString kCoders = QStringLiteral("CODERS");

// libsodium is initialised on the first call only and the outcome is remembered; sodium_init
// returns 1 when already initialised, so any result of 0 or more counts as ready.
bool sodiumReady() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// Position is 1-based; a position outside the string reads as not granted.
bool charIs(const QString& rights, int position) {
  return position >= 1 && position <= rights.size() && rights.at(position - 1) == u'1';
}

// "name/password/rights/colour"; false when the record has too few fields.
bool splitRecord(const QString& text, UserRecord& user, QString& password) {
  // Fields past the fourth are ignored and a missing colour reads as 0; a name holding "/" would
  // split wrongly, which is why IsForbiddenNameCharacter lists it.
  const QStringList f = text.split(u'/');
  if (f.size() < 3 || f[0].trimmed().isEmpty()) return false;
  user.name = f[0];
  password = f[1];
  user.rights = f[2];
  user.color = f.value(3).toInt();
  return true;
}

// Random text in the password field: an older program compares that field and
// must find nothing anyone could type.
QString filler() {
  // Sixteen random bytes as hex give 32 characters of 0-9 and a-f.
  unsigned char bytes[16];
  randombytes_buf(bytes, sizeof bytes);
  return QString::fromLatin1(
      QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes).toHex());
}

// Only a to z change, so letters outside ASCII compare exactly as typed, unlike QString::toUpper.
QString asciiUpper(const QString& text) {
  QString out = text;
  for (QChar& c : out)
    if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - 32);
  return out;
}

}  // namespace

// Each flag reads one 1-based character; for example "11" grants the administrator mark and adding
// or deleting cases, and nothing else.
UserRights RightsFromString(const QString& r) {
  UserRights f;
  f.IsAdministrator = charIs(r, 1);
  f.CanAddDeleteCases = charIs(r, 2);
  f.CanAddDeleteVariables = charIs(r, 3);
  f.CanEditDocuments = charIs(r, 4);
  f.CanModifyVariables = charIs(r, 15);
  f.CanExport = charIs(r, 17);
  f.CanModifyModel = charIs(r, 18);
  f.CanSaveProject = charIs(r, 21);
  f.CanRunScripts = charIs(r, 22);
  f.CanEditScripts = charIs(r, 23);
  f.CanSelectModel = charIs(r, 24);
  return f;
}

// For length 6, "010" becomes "010111", "01x" or an empty string becomes "000000", and a string
// longer than 6 is returned whole.
QString PadRights(const QString& rights, int length) {
  const bool wellFormed =
      !rights.isEmpty() &&
      std::all_of(rights.begin(), rights.end(), [](QChar c) { return c == u'0' || c == u'1'; });
  if (!wellFormed) return QString(length, u'0');
  return rights.size() >= length ? rights : rights.leftJustified(length, u'1');
}

// Until ApplySecuritySettings runs, the user is Admin with thirty "1"s.
CurrentUser& currentUser() {
  static CurrentUser user;
  return user;
}

void ApplySecuritySettings(const QString& name, const QString& rights) {
  CurrentUser& u = currentUser();
  u.name = name;
  u.rights = PadRights(rights, 30);
  u.flags = RightsFromString(u.rights);
}

StoredUsers ReadStoredUsers(const TIniFile& options) {
  StoredUsers stored;
  // The Foreground count, when present, marks the current form; without it the CODERS section is
  // read.
  if (options.ValueExists(kColors, QStringLiteral("Foreground"))) {
    stored.logonRequired = options.ReadString(kColors, QStringLiteral("Custom"), "0") == "1";
    const int count = options.ReadInteger(kColors, QStringLiteral("Foreground"), 0);
    for (int n = 1; n <= count; ++n) {
      QString text;
      try {
        // The hex copy is tried first; when it is absent, empty or makes the unscrambler throw,
        // the raw copy under the other spelling is used.
        text = UnscrambleStringHex(
            options.ReadString(kColors, QStringLiteral("Colour #%1").arg(n), QString()),
            kRecordKey);
      } catch (const std::exception&) {
        text.clear();
      }
      if (text.isEmpty())
        text = QString::fromLatin1(UnscrambleString(
            options.ReadRaw(kColors, QStringLiteral("Color #%1").arg(n), QByteArray()),
            kRecordKey));
      UserRecord user;
      QString password;
      // A record with fewer than three fields or a blank name is skipped, so the list can hold
      // fewer users than count.
      if (!splitRecord(text, user, password)) continue;
      // Padding here is to 26, not 30, so callers that need 30 pad again.
      user.rights = PadRights(user.rights, 26);
      const QString hashKey = QStringLiteral("Password #%1").arg(n);
      // The key's presence, not its value, decides: a user saved without password has an empty
      // "Password #n", and the filler in the record's field must not be taken as a clear password.
      if (options.ValueExists(kColors, hashKey))
        user.hash = options.ReadString(kColors, hashKey, QString());
      else
        user.legacyPassword = password;
      stored.users.push_back(user);
    }
    return stored;
  }
  stored.olderForm = true;
  stored.logonRequired = options.ReadString(kCoders, QStringLiteral("User Logon"), "0") == "1";
  const int count = options.ReadInteger(kCoders, QStringLiteral("Nb"), 0);
  for (int n = 1; n <= count; ++n) {
    UserRecord user;
    QString password;
    if (!splitRecord(options.ReadString(kCoders, QStringLiteral("User#%1").arg(n), QString()), user,
                     password))
      continue;
    user.rights = PadRights(user.rights, 30);
    user.legacyPassword = password;
    stored.users.push_back(user);
  }
  return stored;
}

void WriteStoredUsers(TIniFile& options, bool logonRequired, const std::vector<UserRecord>& users) {
  // Erasing CODERS as well means a project read in the older form is saved only in the current
  // form from then on.
  options.EraseSection(kCoders);
  options.EraseSection(kColors);
  options.WriteString(kColors, QStringLiteral("Custom"), logonRequired ? "1" : "0");
  options.WriteInteger(kColors, QStringLiteral("Foreground"), int(users.size()));
  int n = 0;
  for (const UserRecord& u : users) {
    ++n;
    // Each record is written twice, raw and as hex, under the two spellings the reader tries; the
    // password field gets fresh filler on every save.
    const QString record =
        QStringList{u.name, filler(), u.rights, QString::number(u.color)}.join(u'/');
    options.WriteRaw(kColors, QStringLiteral("Color #%1").arg(n),
                     ScrambleString(record.toLatin1(), kRecordKey));
    options.WriteString(kColors, QStringLiteral("Colour #%1").arg(n),
                        ScrambleStringHex(record, kRecordKey));
    // An older record still holding its clear password is hashed now: once its
    // field holds filler, the hash is the only way in.
    const QString hash =
        u.hash.isEmpty() && !u.legacyPassword.isEmpty() ? HashPassword(u.legacyPassword) : u.hash;
    options.WriteString(kColors, QStringLiteral("Password #%1").arg(n), hash);
  }
}

QString HashPassword(const QString& password) {
  // An empty password, or a libsodium that failed to start, gives an empty hash, which stores the
  // user as having no password.
  if (password.isEmpty() || !sodiumReady()) return QString();
  // Upper-casing makes "abc" and "ABC" hash alike, matching the upper-cased check in
  // PasswordMatches.
  const QByteArray text = password.toUpper().toUtf8();
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(out, text.constData(), static_cast<unsigned long long>(text.size()),
                        crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    throw std::runtime_error("Out of memory while protecting the password.");
  return QString::fromLatin1(out);
}

bool PasswordMatches(const UserRecord& user, const QString& typed) {
  // When a hash is present it is the only thing checked; the clear password applies only to
  // records not yet rewritten.
  if (!user.hash.isEmpty()) {
    if (!sodiumReady()) return false;
    const QByteArray text = typed.toUpper().toUtf8();
    const QByteArray hash = user.hash.toLatin1();
    return crypto_pwhash_str_verify(hash.constData(), text.constData(),
                                    static_cast<unsigned long long>(text.size())) == 0;
  }
  if (!user.legacyPassword.isEmpty()) return typed.toUpper() == user.legacyPassword.toUpper();
  return typed.isEmpty();  // a user without password
}

LogonOutcome CheckLogon(const std::vector<UserRecord>& users, const QString& name,
                        const QString& password) {
  LogonOutcome out;
  // Names compare trimmed and ASCII upper-cased, so " admin" finds "Admin"; the first match
  // decides even if later users share the name.
  const QString wanted = asciiUpper(name.trimmed());
  for (int i = 0; i < int(users.size()); ++i) {
    if (asciiUpper(users[size_t(i)].name.trimmed()) != wanted) continue;
    out.index = i;
    out.check = PasswordMatches(users[size_t(i)], password.trimmed()) ? LogonCheck::Accepted
                                                                      : LogonCheck::WrongPassword;
    return out;
  }
  // No match leaves UnknownUser with index -1.
  return out;
}

LogonOutcome LogonToProject(const QString& optionsFile, const QString& name,
                            const QString& password, UserRecord* user) {
  TIniFile options(optionsFile);
  StoredUsers stored = ReadStoredUsers(options);
  const LogonOutcome out = CheckLogon(stored.users, name, password);
  if (out.check == LogonCheck::UnknownUser) {
    ShowMessageText(trProjectUsers("User does not exist"));
    return out;
  }
  if (out.check == LogonCheck::WrongPassword) {
    ShowMessageText(trProjectUsers("Invalid password"));
    return out;
  }
  // The index is set only when the name was found, so it is in range here.
  UserRecord& found = stored.users[size_t(out.index)];
  if (!found.legacyPassword.isEmpty()) {
    // The clear password goes; from now on only its hash is kept.
    found.hash = HashPassword(password.trimmed());
    found.legacyPassword.clear();
    // The whole list is rewritten, which also hashes every other user still holding a clear
    // password and moves an older CODERS list to COLORS.
    WriteStoredUsers(options, stored.logonRequired, stored.users);
    options.UpdateFile();
    programState().ProjectModified = true;
  }
  if (user) *user = found;
  return out;
}

void LoadAdminSetting(const QString& optionsFile) {
  // Admin with every right is kept when the file is missing, unreadable or has no administrator.
  QString name = QStringLiteral("Admin");
  QString rights(30, u'1');
  try {
    if (!optionsFile.isEmpty() && QFileInfo::exists(optionsFile)) {
      const StoredUsers stored = ReadStoredUsers(TIniFile(optionsFile));
      for (const UserRecord& u : stored.users) {
        // The first user whose character 1 is set wins.
        if (!u.rights.startsWith(u'1')) continue;
        name = u.name;
        rights = PadRights(u.rights, 30);
        break;
      }
    }
  } catch (const std::exception&) {
    // An options file that cannot be read leaves the administrator.
  }
  ApplySecuritySettings(name, rights);
}

bool ExportAllowedForUser() {
  if (currentUser().flags.CanExport) return true;
  ShowMessageText(trProjectUsers("Exportation of tables and graphics not allowed!"));
  return false;
}

// The rights are 26 characters long, like records read in the current form; LoadProperties pads
// them to 30 with "1"s.
std::vector<UserRecord> DefaultUsers() {
  UserRecord admin;
  admin.name = QStringLiteral("Admin");
  admin.rights = QString(26, u'1');
  UserRecord guest;
  guest.name = QStringLiteral("Guest");
  guest.rights = QString(26, u'0');
  return {admin, guest};
}

bool IsForbiddenNameCharacter(QChar c) {
  static const QString forbidden = QStringLiteral("%&/:=|\u00A6");
  return forbidden.contains(c);
}

}  // namespace vx
