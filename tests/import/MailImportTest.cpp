// Mail as cases: field names, sender addresses, the mbox store through GMime (fixtures made by
// tests/fixtures/mail/make_mbox.py), and the Outlook import over a stand-in store.
#include <gtest/gtest.h>

#include <QDir>
#include <QTextDocument>

#include "../data/PackageTestSupport.h"
#include "data/DataModule.h"
#include "import/MailImport.h"
#include "import/MboxParser.h"
#include "platform/Dbf.h"
#include "platform/RichText.h"
#include "platform/XbaseTable.h"

using namespace vx;

namespace {

// Opens HLDProj.DBF in the given folder for the checks and closes it on destruction. Records are
// addressed from 1, so row 1 is the first message.
struct Table {
  explicit Table(const QString& folder) {
    t.databaseName = folder;
    t.tableName = QStringLiteral("HLDProj.DBF");
    t.open();
  }
  ~Table() { t.close(); }
  QStringList names() const {
    QStringList out;
    // Collects the field names in table order, so comparing the lists also checks the column
    // order.
    for (int i = 0; i < t.fieldCount(); ++i) out << t.field(i).name;
    return out;
  }
  const DbfField& field(const char* name) const {
    return t.field(t.fieldIndexOrThrow(QString::fromLatin1(name)));
  }
  QString text(int row, const char* name) {
    t.goTo(std::uint32_t(row));
    return t.asString(t.fieldIndexOrThrow(QString::fromLatin1(name)));
  }
  // A memo may hold RTF or plain text. Bytes starting with "{\rtf" go through the RTF reader and
  // come back as plain text, and anything else is read as UTF-8, so one check works for both.
  QString memo(int row, const char* name) {
    t.goTo(std::uint32_t(row));
    const QByteArray bytes = t.asBytes(t.fieldIndexOrThrow(QString::fromLatin1(name)));
    if (!bytes.startsWith("{\\rtf")) return QString::fromUtf8(bytes);
    return RtfToTextDocument(bytes)->toPlainText();
  }
  XbaseTable t;
};

// These are all seven selectable mbox fields; the table test expects them to give FROM, SENT_TO,
// CC, SUBJECT, DATE, BODY and IP after R3C_N0.
QStringList allMboxFields() { return {"0", "1", "2", "3", "4", "5", "6"}; }

class MailImport : public test::PackageFixture {
 protected:
  void SetUp() override {
    PackageFixture::SetUp();
    out = root + "/out/";
    QDir().mkpath(out);
  }
  QString out;
};

}  // namespace

// "1st-mail" drops its leading digit and turns the dash into "_", giving "ST_MAIL". A name already
// in `used` takes a number, and at ten characters the number replaces the last one, so
// "ABCDEFGHIJ" becomes "ABCDEFGHI1" and not eleven characters.
TEST(MailFieldNames, UpperCaseLettersFirstTenCharactersAndUnique) {
  struct Case {
    const char* name;
    QStringList used;
    const char* expected;
  };
  const Case cases[] = {
      {"From_Name", {}, "FROM_NAME"},
      {"Sent To", {}, "SENT_TO"},
      {"1st-mail", {}, "ST_MAIL"},
      {"a__b__c", {}, "A_B_C"},
      {"secondary_title", {}, "SECONDARY"},  // cut to ten, then the trailing "_" goes
      {"NAME", {"NAME"}, "NAME1"},
      {"NAME", {"NAME", "NAME1"}, "NAME2"},
      {"secondary_author", {"SECONDARY"}, "SECONDARY1"},
      {"abcdefghij", {"ABCDEFGHIJ"}, "ABCDEFGHI1"},
  };
  for (const Case& c : cases) EXPECT_EQ(MakeEmailFieldName(c.name, c.used), c.expected) << c.name;
}

TEST(MailSenderIp, TheLastPublicAddressOfTheReceivedLines) {
  struct Case {
    const char* headers;
    const char* expected;
  };
  const Case cases[] = {
      {"Received: from a (a [127.0.0.1]) by b (10.1.2.3)\nReceived: by c (172.16.5.5) "
       "(192.168.0.1)\nReceived: x [172.31.0.9]\n",
       ""},
      {"Received: from mx (mx [110.5.6.7]) by relay (10.0.0.2)\n", "110.5.6.7"},
      {"Received: from a [8.8.8.8] by b (9.9.9.9)\nReceived: from c (172.15.0.1) by d\n",
       "172.15.0.1"},
      {"X-Received: from a [8.8.8.8]\nSubject: Received: [9.9.9.9]\n", ""},
      {"Received: from host1.2.3.4 (5.6.7.8x) [300.1.1.1]\n", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ExtractSenderIP(c.headers), c.expected) << c.headers;
}

// With a count of 2 only the first separator splits, so the remainder keeps its own separator.
// Missing parts are filled with empty strings, and a leading separator gives an empty first part.
TEST(MailRecords, SplitIntoExactlyTheCount) {
  const QChar s(0x001E);
  EXPECT_EQ(SplitRecord(QString("a") + s + "b" + s + "c", 2),
            (QStringList{"a", QString("b") + s + "c"}));
  EXPECT_EQ(SplitRecord("a", 3), (QStringList{"a", "", ""}));
  EXPECT_EQ(SplitRecord(QString(s) + "x", 2), (QStringList{"", "x"}));
}

// Exactly one ">" is removed before "From", so ">>From" keeps one; "> From" with a space is not
// quoted and stays as it is.
TEST(MailMbox, FromQuotingIsUndoneOneLevel) {
  EXPECT_EQ(mbox::UnquoteFromLines(">From a\n>>From b\n> From c\nFrom d"),
            "From a\n>From b\n> From c\nFrom d");
}

// Each text field is as wide as its longest value. A value too long for a text field turns that
// field into a memo, as happens with SUBJECT here.
TEST_F(MailImport, MboxStoreBecomesATableWithExactWidths) {
  TMbox box;
  ASSERT_TRUE(box.MboxToHLD(test::fixture("mail/store.mbox"), allMboxFields(), out));
  EXPECT_EQ(box.FCountRecord, 5);
  Table t(out);
  EXPECT_EQ(t.names(),
            (QStringList{"R3C_N0", "FROM", "SENT_TO", "CC", "SUBJECT", "DATE", "BODY", "IP"}));
  EXPECT_EQ(t.t.physicalRecordCount(), 5);
  EXPECT_EQ(t.field("FROM").length(), 25);           // "Ann Lee <ann@example.org>"
  EXPECT_EQ(t.field("CC").length(), 18);             // "dora@example.org" and CR LF
  EXPECT_EQ(t.field("IP").length(), 9);              // "110.5.6.7"
  EXPECT_EQ(t.field("SUBJECT").typeCode(), ftBlob);  // one subject of 300 characters
  EXPECT_EQ(t.field("DATE").typeCode(), ftDateTime);
  EXPECT_EQ(t.field("BODY").typeCode(), ftBlob);

  EXPECT_EQ(t.text(1, "SENT_TO"), "bob@example.org\r\nCarl <carl@example.org>\r\n");
  EXPECT_EQ(t.text(1, "IP"), "110.5.6.7");
  EXPECT_EQ(t.memo(1, "SUBJECT"), "Quarterly plan");
  EXPECT_EQ(t.memo(1, "BODY").trimmed(), QStringLiteral("The plan caf\u00e9"));  // the HTML part
  t.t.goTo(1);
  // DATE counts days from 1899-12-30 in local time, with the time as a fraction of a day. For
  // example, a local 14:30 adds 52,200,000 / 86,400,000 ≈ 0.6042 to the whole days.
  const QDateTime sent = QDateTime(QDate(2019, 10, 1), QTime(14, 30), Qt::UTC).toLocalTime();
  EXPECT_NEAR(t.t.asFloat(t.t.fieldIndexOrThrow(u"DATE")),
              QDate(1899, 12, 30).daysTo(sent.date()) + sent.time().msecsSinceStartOfDay() / 8.64e7,
              1e-6);

  // Base64 ISO-8859-1, an RFC 2047 subject, no Date header: no made-up date.
  EXPECT_EQ(t.memo(2, "SUBJECT"), QStringLiteral("\u00dcber K\u00f6ln"));
  EXPECT_EQ(t.memo(2, "BODY").trimmed(),
            QStringLiteral("Gr\u00fc\u00dfe aus K\u00f6ln\nFrom the office\nsecond line"));
  t.t.goTo(2);
  // With no Date header the field stays null rather than being given any date.
  EXPECT_TRUE(t.t.isNull(t.t.fieldIndexOrThrow(u"DATE")));
  EXPECT_EQ(t.text(2, "IP"), "");

  EXPECT_EQ(t.memo(3, "BODY"), "");  // no text part
  EXPECT_EQ(t.memo(3, "SUBJECT"), QString(300, u'S'));
  const QString big = t.memo(4, "BODY");
  EXPECT_TRUE(big.startsWith("line of text")) << big.left(40).toStdString();
  EXPECT_TRUE(big.trimmed().endsWith("THE END"));
  // The long body arrives whole: all 8 × 1900 = 15,200 copies of the line are there, so the memo
  // is not cut to any width.
  EXPECT_EQ(big.count(QStringLiteral("line of text")), 8 * 1900);
  EXPECT_EQ(t.memo(5, "BODY").trimmed(), "Hello\nFrom here on\nbye");

  // The variable list carries the labels; the options file names the description.
  const QString str = QString::fromLatin1(test::readAll(out + "HLDProj.STR"));
  EXPECT_TRUE(str.contains("FROM\t1\t0\t0\t0\t"));
  EXPECT_TRUE(str.contains("\tSender IP Address\t"));
  // The R3C_N0 column gets no entry in the variable list.
  EXPECT_FALSE(str.contains("R3C_N0\t"));
  EXPECT_TRUE(test::readAll(out + "HLDProj.VPJ").contains("Description={FROM} - {SUBJECT}"));
}

TEST_F(MailImport, MboxEdgeStores) {
  // Cut inside the last message: the store ends at its last whole message.
  QByteArray store = test::readAll(test::fixture("mail/store.mbox"));
  // Dropping the last six bytes leaves the fifth message incomplete, so four records are expected.
  test::writeAll(root + "/cut.mbox", store.left(store.size() - 6));
  TMbox box;
  ASSERT_TRUE(box.MboxToHLD(root + "/cut.mbox", {"3"}, out));
  {
    Table t(out);
    EXPECT_EQ(t.t.physicalRecordCount(), 4);
  }
  // Without any "From " line: the table with no cases.
  box.Clear();
  ASSERT_TRUE(box.MboxToHLD(test::fixture("mail/nofrom.mbox"), {"0", "3"}, out));
  {
    Table t(out);
    EXPECT_EQ(t.names(), (QStringList{"R3C_N0", "FROM", "SUBJECT"}));
    EXPECT_EQ(t.t.physicalRecordCount(), 0);
  }
  // A text field that no message fills is one character wide.
  test::writeAll(root + "/one.mbox", "From x Mon Jan  1 00:00:00 2001\nSubject: hi\n\nbody\n");
  box.Clear();
  ASSERT_TRUE(box.MboxToHLD(root + "/one.mbox", {"2", "3"}, out));
  Table t(out);
  EXPECT_EQ(t.field("CC").length(), 1);
  // "hi" is two characters, so SUBJECT is two wide.
  EXPECT_EQ(t.field("SUBJECT").length(), 2);
  EXPECT_EQ(t.text(1, "SUBJECT"), "hi");
}

// ---------------------------------------------------------------------------------------------

namespace {

// Stores with folders and messages given by the test; a store listed in `failing` cannot open.
class FakeStore final : public MailStoreSource {
 public:
  // Each folder holds its head, the ID of its parent (empty for a top folder) and one slot per
  // message position. An empty slot is a position without a message.
  struct Folder {
    TFolderHead head;
    QString parent;
    std::vector<std::optional<MailStoreMessage>> messages;
  };
  QList<MailStoreHead> storeList;
  QStringList failing;
  std::vector<Folder> folderList;
  // The IDs of opened stores, in call order, so a test can see each switch of store.
  QStringList opened;

  QList<MailStoreHead> stores() override { return storeList; }
  // A store ID listed in `failing` throws a MailStoreError with the text the tree test expects.
  // Any other ID is appended to `opened`.
  void openStore(const QString& id) override {
    if (failing.contains(id))
      throw MailStoreError("The store " + id.toStdString() + " is damaged.");
    opened << id;
  }
  // Returns the folders of `store` whose parent is `parent`; an empty parent gives the top
  // folders.
  QList<TFolderHead> folders(const QString& store, const QString& parent) override {
    QList<TFolderHead> out;
    for (const Folder& f : folderList)
      if (f.head.StoreID == store && f.parent == parent) out << f.head;
    return out;
  }
  // Finds the folder by ID and returns the slot at `index`. An index past the slots throws from
  // at(), and an unknown folder gives no message.
  std::optional<MailStoreMessage> message(const TFolderHead& folder, int index) override {
    for (const Folder& f : folderList)
      if (f.head.ID == folder.ID) return f.messages.at(size_t(index));
    return std::nullopt;
  }
};

MailStoreMessage mail(const QString& subject, std::optional<int> importance) {
  MailStoreMessage m;
  m.senderName = "Ann";
  m.subject = subject;
  m.importance = importance;
  m.plainBody = "body of " + subject;
  m.received = QDateTime(QDate(2020, 2, 3), QTime(4, 5, 6));
  m.transportHeaders = "Received: from x (x [8.8.4.4])\r\n";
  return m;
}

// There are three stores, and the third fails to open. Inbox in S1 holds two messages and an empty
// position. Old in S2 holds a message with importance 0x81 and a default message without a
// subject. Sub sits under Inbox.
std::unique_ptr<FakeStore> twoStores() {
  auto s = std::make_unique<FakeStore>();
  s->storeList = {{"S1", "Mine"}, {"S2", "Archive"}, {"S3", "Broken"}};
  s->failing = {"S3"};
  auto folder = [&](const char* id, const char* name, const char* store, const char* parent,
                    std::vector<std::optional<MailStoreMessage>> messages) {
    FakeStore::Folder f;
    // The head takes the ID, the name, the message count taken from the slots, no subfolders and
    // the store ID. Inbox's subfolder flag is set afterwards.
    f.head = {id, name, int(messages.size()), false, store};
    f.parent = parent;
    f.messages = std::move(messages);
    s->folderList.push_back(f);
  };
  folder("F1", "Inbox", "S1", "", {mail("one", 2), mail("two", std::nullopt), std::nullopt});
  folder("F2", "Old", "S2", "", {mail("three", 0x81), MailStoreMessage{}});
  folder("F3", "Sub", "S1", "F1", {mail("four", 1)});
  s->folderList[0].head.HasSubFolders = true;
  return s;
}

}  // namespace

TEST_F(MailImport, OutlookFoldersBecomeCases) {
  auto store = twoStores();
  const MailFolderTree tree = FillFolderTree(*store);
  // The damaged third store stops the filling; the first two stay.
  ASSERT_EQ(tree.stores.size(), 2);
  EXPECT_EQ(tree.error, "The store S3 is damaged.");
  ASSERT_EQ(tree.stores[0].children.size(), 1);
  EXPECT_EQ(tree.stores[0].children[0].children.value(0).head.DisplayName, "Sub");

  TPstImport import;
  ASSERT_TRUE(import.ResetImport());
  // There are twelve flags, one per column after R3C_N0 in the order listed below, so index 6 is
  // SUBJECT.
  std::vector<bool> all(12, true);
  EXPECT_EQ(import.Import(*store, all, {tree.stores[0]}, out), "No Folder selected.");
  // With neither folders nor fields the field message comes back, so fields are checked before
  // folders. The call before it shows that a store node alone counts as no folder.
  EXPECT_EQ(import.Import(*store, std::vector<bool>(12, false), {}, out), "No field selected.");

  // Folders of both stores: the store is opened again at each change.
  store->opened.clear();
  // The order is store node, Inbox (S1), Old (S2), Sub (S1). The store changes twice, which is why
  // S1, S2, S1 are opened.
  const QList<MailFolderNode> checked{tree.stores[0], tree.stores[0].children[0],
                                      tree.stores[1].children[0],
                                      tree.stores[0].children[0].children[0]};
  ASSERT_EQ(import.Import(*store, all, checked, out), "");
  EXPECT_EQ(store->opened, (QStringList{"S1", "S2", "S1"}));
  // Inbox gives 2 of its 3 positions, Old gives 2 and Sub gives 1, for 5 in all.
  EXPECT_EQ(import.recordsWritten(), 5);  // a position without a message is passed over
  Table t(out);
  EXPECT_EQ(t.names(),
            (QStringList{"R3C_N0", "FOLDER", "FROM_NAME", "FROM_EMAIL", "SENT_TO", "CC", "BCC",
                         "SUBJECT", "RECEIVED", "SENT_ON", "BODY", "IMPORTANCE", "FROM_IP"}));
  EXPECT_EQ(t.t.physicalRecordCount(), 5);
  EXPECT_EQ(t.text(1, "FOLDER"), "Inbox");
  EXPECT_EQ(t.text(2, "IMPORTANCE"), "1");  // no importance property
  EXPECT_EQ(t.text(3, "IMPORTANCE"), "1");  // low seven bits of 0x81
  EXPECT_EQ(t.text(3, "FOLDER"), "Old");
  EXPECT_EQ(t.text(5, "SUBJECT"), "four");
  EXPECT_EQ(t.text(1, "FROM_IP"), "8.8.4.4");
  EXPECT_EQ(t.memo(1, "BODY").trimmed(), "body of one");
  // "Inbox" is the longest folder name, so FOLDER is five wide.
  EXPECT_EQ(t.field("FOLDER").length(), 5);
  t.t.goTo(1);
  EXPECT_TRUE(t.t.isNull(t.t.fieldIndexOrThrow(u"SENT_ON")));  // absent time stays empty
  EXPECT_FALSE(t.t.isNull(t.t.fieldIndexOrThrow(u"RECEIVED")));
  const QByteArray options = test::readAll(out + "HLDProj.VPJ");
  EXPECT_TRUE(options.contains("Description={FROM_NAME} - {SUBJECT}"));
  EXPECT_TRUE(options.contains("Group=FOLDER\t<none>"));

  // With only the subject chosen, the message without one writes no record.
  std::vector<bool> subject(12, false);
  // Of Old's two messages only "three" has a subject.
  subject[6] = true;
  ASSERT_EQ(import.Import(*store, subject, {tree.stores[1].children[0]}, out), "");
  EXPECT_EQ(import.recordsWritten(), 1);
}

TEST_F(MailImport, DamagedPersonalStorageFileIsNamed) {
  test::writeAll(root + "/broken.pst", QByteArray(4096, 'x'));
  try {
    // A file of 4096 'x' bytes is not a readable store, and the error names the kind of store at
    // its start.
    OpenPstFile(root + "/broken.pst");
    FAIL() << "a damaged file opened";
  } catch (const MailStoreError& e) {
    EXPECT_TRUE(
        QString::fromUtf8(e.what()).startsWith("Cannot open \"Personal Information Store\""));
  }
}
