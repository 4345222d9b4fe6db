/*
 * Exercises the bus messenger end to end: peers are built by makePeer on a private bus folder,
 * started with twInitialize, and watched through QSignalSpy or connected lambdas while waitFor
 * runs the Qt event loop. A FakeClock shared by pointer lets a test move time by hand and then
 * call CheckHeartbeatTimeouts, so heartbeat and timeout rules are checked without sleeping. One
 * test instead starts this same binary as a child peer and kills it. sendRaw and frame write the
 * wire format from outside to check acknowledgements, the refusal of unknown senders and the
 * closing of connections on malformed frames. takeMessengerFrame is also fed crafted and random
 * buffers directly.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <atomic>
#include <cstdlib>

#include "../common/QStringPrinter.h"
#include "../common/TestEnv.h"
#include "platform/AppMessenger.h"

namespace vx {
namespace {

// Keeps the event loop going until `done` holds; the bound only ends a broken run.
template <class Pred>
bool waitFor(Pred done, int boundMs = 15000) {
  // The deadline is real time, not FakeClock time, so moving a fake clock never shortens this
  // bound.
  QDeadlineTimer deadline(boundMs);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    // Each pass lets queued socket and timer events run for up to 20 ms before the predicate is
    // checked again; without it no signal would ever reach the spies in this thread.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// A bus folder the messenger creates itself (0700).
QString busFolder(const QString& name) { return test::freshFolder(name) + "/bus"; }

// The messenger reads the time through the closure on every call, so bumping now moves time at
// once for every peer that shares this clock; it starts at 100000 so tests only ever add to it.
struct FakeClock {
  std::atomic<quint64> now{100000};
  // The lambda captures this, so the FakeClock must outlive every messenger given its clock.
  MessengerClock clock() {
    return [this] { return now.load(); };
  }
};

std::unique_ptr<TtwAppMessenger> makePeer(const QString& bus, qint64 id, FakeClock* clock,
                                          bool heartbeats = false) {
  TtwAppMessenger::Options o;
  o.busFolder = bus;
  // With a null clock the Options keep whatever clock they default to.
  if (clock) o.clock = clock->clock();
  auto m = std::make_unique<TtwAppMessenger>(o);
  m->Id = id;
  m->Listen = true;
  m->setHeartbeatOn(heartbeats);
  // An unexpected quit request fails the test; tests that expect one replace this handler after
  // makePeer.
  m->setQuitHandler([] { ADD_FAILURE() << "quit without reason"; });
  return m;
}

// Writes raw bytes to a messenger's socket as a foreign program would, and
// waits for `acks` acknowledgements (or the connection's end).
QByteArray sendRaw(const TtwAppMessenger& to, const QByteArray& bytes, int acks) {
  QLocalSocket socket;
  // The socket path is the bus folder plus the messenger's Handle in decimal, the same path
  // BusFolderAndSocketAreTheUsersOnly finds on disk.
  socket.connectToServer(to.BusFolder() + "/" + QString::number(to.Handle()));
  EXPECT_TRUE(socket.waitForConnected(5000));
  socket.write(bytes);
  QByteArray answer;
  waitFor([&] {
    answer += socket.readAll();
    // Each acknowledgement counts as one byte of answer; a closed connection also ends the wait,
    // which is how a refused frame shows up as an empty answer.
    return answer.size() >= acks || socket.state() != QLocalSocket::ConnectedState;
  });
  return answer;
}

QByteArray frame(AppMessage m, quint64 sender, qint64 lParam, quint32 kind = 0,
                 QByteArray bytes = {}) {
  // Packs the arguments in this order into the frame struct: message, sender handle, lParam,
  // copy-data kind and payload.
  return encodeMessengerFrame({m, sender, lParam, kind, bytes});
}

// Peer a starts before b exists, so a learns of b only from b's own announcement.
TEST(Messenger, PeersSeeEachOthersSubscriptionAndHeartbeatsButNotTheirOwn) {
  const QString bus = busFolder("bus1");
  FakeClock clock;
  auto a = makePeer(bus, 1, &clock, true);
  a->twInitialize();
  // It still reads 1000 afterwards, the interval that the later clock step of 1001 ms is sized to
  // pass.
  a->setHeartbeatInterval(5);  // frozen once running
  EXPECT_EQ(a->HeartbeatInterval(), 1000);
  QSignalSpy aSub(a.get(), &TtwAppMessenger::OnSubscribe);
  QSignalSpy aBeat(a.get(), &TtwAppMessenger::OnHeartbeat);

  auto b = makePeer(bus, 2, &clock, true);
  QSignalSpy bSub(b.get(), &TtwAppMessenger::OnSubscribe);
  QSignalSpy bBeat(b.get(), &TtwAppMessenger::OnHeartbeat);
  b->twInitialize();
  ASSERT_TRUE(waitFor([&] { return aSub.count() == 1; }));
  EXPECT_EQ(aSub[0][0].toLongLong(), 2);
  EXPECT_EQ(aSub[0][1].toULongLong(), b->Handle());

  // The first heartbeats leave once a little more than one interval has passed.
  clock.now += 1001;
  // Both peers share one FakeClock, so a single step from 100000 to 101001 makes both of them due
  // at the same time.
  ASSERT_TRUE(waitFor([&] { return aBeat.count() >= 1 && bBeat.count() >= 1; }));
  for (const auto& args : aBeat) EXPECT_EQ(args[0].toLongLong(), 2);
  for (const auto& args : bBeat) EXPECT_EQ(args[0].toLongLong(), 1);
  EXPECT_EQ(bSub.count(), 0);  // its own announcement does not come back
  // Peers lists Ids, not handles: b's Id is 2.
  EXPECT_EQ(a->Peers(), QList<qint64>{2});

  // Goodbye at destruction drops the peer without a timeout.
  QSignalSpy aGone(a.get(), &TtwAppMessenger::OnUnsubscribe);
  QSignalSpy aTimeout(a.get(), &TtwAppMessenger::OnHeartbeatTimeout);
  // Destroying b sends its goodbye, so a drops b through OnUnsubscribe.
  b.reset();
  ASSERT_TRUE(waitFor([&] { return aGone.count() == 1; }));
  EXPECT_EQ(aGone[0][0].toLongLong(), 2);
  EXPECT_TRUE(a->Peers().isEmpty());
  // Even 5000 ms later no timeout fires, as b is no longer in a's peer list.
  clock.now += 5000;
  a->CheckHeartbeatTimeouts();
  EXPECT_EQ(aTimeout.count(), 0);
}

// A Heartbeat frame from a sender never seen before registers its lParam, 77, as a peer Id; 555 is
// only the sender handle.
TEST(Messenger, SilentPeerIsDroppedOnceWithItsId) {
  const QString bus = busFolder("bus2");
  FakeClock clock;
  auto a = makePeer(bus, 1, &clock);
  a->twInitialize();
  QSignalSpy timeout(a.get(), &TtwAppMessenger::OnHeartbeatTimeout);
  // One acknowledgement byte comes back for the single frame.
  EXPECT_EQ(sendRaw(*a, frame(AppMessage::Heartbeat, 555, 77), 1), QByteArray(1, 6));
  EXPECT_EQ(a->Peers(), QList<qint64>{77});
  clock.now += 2000;  // not beyond the threshold yet
  a->CheckHeartbeatTimeouts();
  EXPECT_EQ(timeout.count(), 0);
  // 2000 ms of silence keeps the peer and 2001 ms drops it, so only silence longer than 2000 ms
  // counts.
  clock.now += 1;
  a->CheckHeartbeatTimeouts();
  // The second check finds the peer already removed, so the timeout is raised once only.
  a->CheckHeartbeatTimeouts();
  ASSERT_EQ(timeout.count(), 1);
  EXPECT_EQ(timeout[0][0].toLongLong(), 77);
  EXPECT_TRUE(a->Peers().isEmpty());
}

// Runs only as the child of the test below.
TEST(MessengerChild, BeatsUntilKilled) {
  // Without the variable this is an ordinary run and the test skips itself; KilledPeerTimesOut
  // sets it for the child process it starts.
  const char* bus = std::getenv("VX_MESSENGER_CHILD_BUS");
  if (!bus) GTEST_SKIP() << "child process of KilledPeerTimesOut";
  // No FakeClock is given here, so the child's 50 ms heartbeats are timed in real time against the
  // parent's 500 ms threshold.
  TtwAppMessenger m(TtwAppMessenger::Options{false, QString::fromLocal8Bit(bus), {}});
  m.Id = 4242;
  m.Listen = true;
  m.setHeartbeatInterval(50);
  m.setThreadInterval(20);
  m.twInitialize();
  // Runs the event loop until the parent kills the process.
  QCoreApplication::exec();
}

TEST(Messenger, KilledPeerTimesOut) {
  const QString bus = busFolder("bus3");
  TtwAppMessenger a(TtwAppMessenger::Options{false, bus, {}});
  a.Id = 1;
  a.Listen = true;
  // a only listens: it sends no heartbeats of its own, checks every 50 ms and drops peers silent
  // for over 500 ms.
  a.setHeartbeatOn(false);
  a.setHeartbeatMonitorInterval(50);
  a.HeartbeatTimeoutThreshold = 500;
  a.twInitialize();
  QSignalSpy beat(&a, &TtwAppMessenger::OnHeartbeat);
  QSignalSpy timeout(&a, &TtwAppMessenger::OnHeartbeatTimeout);

  QProcess child;
  auto env = QProcessEnvironment::systemEnvironment();
  env.insert("VX_MESSENGER_CHILD_BUS", bus);
  child.setProcessEnvironment(env);
  // Starts this same test binary, filtered to the child test, with the bus folder passed through
  // the environment.
  child.start(QCoreApplication::applicationFilePath(),
              {"--gtest_filter=MessengerChild.BeatsUntilKilled"});
  ASSERT_TRUE(child.waitForStarted());
  // The 30 s bound leaves room for the child process to start up.
  ASSERT_TRUE(waitFor([&] { return beat.count() > 0; }, 30000));
  EXPECT_EQ(beat[0][0].toLongLong(), 4242);
  // Drops timeouts recorded before the kill so only the one that follows it counts.
  timeout.clear();
  child.kill();  // SIGKILL: no goodbye
  child.waitForFinished();
  // With no goodbye sent, only the heartbeat monitor can find the child gone; other Ids may time
  // out too, so only a timeout for 4242 ends the wait.
  ASSERT_TRUE(waitFor(
      [&] {
        for (const auto& args : timeout)
          if (args[0].toLongLong() == 4242) return true;
        return false;
      },
      30000));
}

TEST(Messenger, SingletonAsksANewcomerOfItsIdToQuitAndTheNewcomerMayVeto) {
  const QString bus = busFolder("bus4");
  auto first = makePeer(bus, 9, nullptr);
  // Singleton is set on the first peer only: a newcomer with the same Id 9 is asked to terminate.
  first->Singleton = true;
  first->twInitialize();
  QSignalSpy firstSub(first.get(), &TtwAppMessenger::OnSubscribe);

  // Runs once with the newcomer vetoing and once accepting; each second peer is destroyed at the
  // end of its pass.
  for (const bool veto : {true, false}) {
    auto second = makePeer(bus, 9, nullptr);
    int quits = 0, asked = 0;
    second->setQuitHandler([&] { ++quits; });
    // The handler gets terminate by reference; setting it false keeps the quit handler from being
    // called.
    QObject::connect(second.get(), &TtwAppMessenger::OnTerminate, [&](bool& terminate) {
      ++asked;
      if (veto) terminate = false;
    });
    second->twInitialize();
    ASSERT_TRUE(waitFor([&] { return asked == 1; })) << veto;
    // With the veto quits stays 0; without it the quit handler runs once.
    EXPECT_EQ(quits, veto ? 0 : 1);
  }
  // Another Id is announced as usual.
  auto other = makePeer(bus, 10, nullptr);
  // Id 10 differs from the singleton's, so first sees a normal OnSubscribe; since the first count
  // of 1 carries Id 10, neither Id 9 newcomer was counted as a subscriber.
  other->twInitialize();
  ASSERT_TRUE(waitFor([&] { return firstSub.count() == 1; }));
  EXPECT_EQ(firstSub[0][0].toLongLong(), 10);
}

TEST(Messenger, TerminateOnlyFromAKnownPeerOfTheSameId) {
  const QString bus = busFolder("bus5");
  auto m = makePeer(bus, 9, nullptr);
  int quits = 0;
  m->setQuitHandler([&] { ++quits; });
  m->twInitialize();
  const QByteArray terminate123 = frame(AppMessage::Terminate, 123, 0);
  sendRaw(*m, terminate123, 1);  // never heard of
  // Sender 124 becomes known through a Heartbeat, but for Id 8 instead of 9, so its Terminate is
  // ignored as well; two frames mean two acknowledgements to wait for.
  sendRaw(*m, frame(AppMessage::Heartbeat, 124, 8) + frame(AppMessage::Terminate, 124, 0), 2);
  // A Subscribe with the right Id but sender handle 0 does not make the sender one that may
  // terminate.
  sendRaw(*m, frame(AppMessage::Subscribe, 0, 9) + frame(AppMessage::Terminate, 0, 0), 2);
  EXPECT_EQ(quits, 0);
  // Only a Subscribe for Id 9 from a nonzero handle, followed by Terminate from that same handle,
  // reaches the quit handler.
  sendRaw(*m, frame(AppMessage::Subscribe, 125, 9) + frame(AppMessage::Terminate, 125, 0), 2);
  EXPECT_EQ(quits, 1);
}

TEST(Messenger, CopyDataKindsReachTheirEvents) {
  const QString bus = busFolder("bus6");
  auto from = makePeer(bus, 1, nullptr);
  auto to = makePeer(bus, 2, nullptr);
  from->twInitialize();
  to->twInitialize();
  QStringList got;
  // Builds one slot per event that appends label:text to got, so the final list shows both which
  // events fired and in what order.
  auto record = [&](const char* what) {
    return [&got, what](const QString& text, quint64 sender) {
      got << QString("%1:%2").arg(what, text);
    };
  };
  QObject::connect(to.get(), &TtwAppMessenger::OnError, record("error"));
  QObject::connect(to.get(), &TtwAppMessenger::OnErrorA, record("errorA"));
  QObject::connect(to.get(), &TtwAppMessenger::OnReceiveString, record("string"));
  QObject::connect(to.get(), &TtwAppMessenger::OnReceiveStringA, record("stringA"));
  QObject::connect(to.get(), &TtwAppMessenger::OnUpdate, record("update"));
  QObject::connect(to.get(), &TtwAppMessenger::OnUpdateA, record("updateA"));
  QObject::connect(to.get(), &TtwAppMessenger::OnReceiveRecord,
                   [&](const QByteArray& bytes, quint64 sender) {
                     got << "record:" + QString::fromLatin1(bytes.toHex());
                     // The record's sender handle is the sending messenger's Handle.
                     EXPECT_EQ(sender, from->Handle());
                   });
  const quint64 h = to->Handle();
  EXPECT_TRUE(from->twSendError(h, "Fehler ä"));
  // é and € both exist in Windows-1252, so the A variant carries this text unchanged.
  EXPECT_TRUE(from->twSendErrorA(h, "caf\u00e9 \u20ac"));  // CP1252 on the wire
  EXPECT_TRUE(from->twSendRecord(h, QByteArray("\x01\x00\x02", 3)));
  EXPECT_TRUE(from->twSendString(h, "abc"));
  EXPECT_TRUE(from->twSendStringA(h, "abc"));
  EXPECT_TRUE(from->twSendUpdate(h, "u1"));
  EXPECT_TRUE(from->twSendUpdateA(h, "u2"));
  // "abc" as kind 3 is 8 bytes with its terminator; without one, or of kind 7, nothing.
  EXPECT_TRUE(from->sendCopyData(h, 3, QByteArray("a\0b\0c\0\0\0", 8)));
  EXPECT_TRUE(from->sendCopyData(h, 3, QByteArray("a\0b\0", 4)));
  EXPECT_TRUE(from->sendCopyData(h, 4, QByteArray("ab")));
  EXPECT_TRUE(from->sendCopyData(h, 7, QByteArray("a\0\0\0", 4)));
  // The expected list follows the send order; of the four raw sendCopyData calls only the first,
  // the kind-3 payload with its trailing zero bytes, adds an entry, the final string:abc.
  EXPECT_EQ(got,
            QStringList({"error:Fehler ä", "errorA:caf\u00e9 \u20ac", "record:010002", "string:abc",
                         "stringA:abc", "update:u1", "updateA:u2", "string:abc"}));
  // A handle no messenger uses makes the send fail and return false.
  EXPECT_FALSE(from->twSendString(987654321, "nobody"));
}

TEST(Messenger, BusFolderAndSocketAreTheUsersOnly) {
  // The folder does not exist yet, so the messenger creates it itself.
  const QString bus = test::testHome() + "/newbus";
  auto m = makePeer(bus, 1, nullptr);
  m->twInitialize();
  ASSERT_NE(m->Handle(), 0u) << m->ErrorText().toStdString();
  struct stat st;
  ASSERT_EQ(::stat(QFile::encodeName(bus).constData(), &st), 0);
  // The folder it created allows access to its owner only.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat(QFile::encodeName(bus + "/" + QString::number(m->Handle())).constData(), &st),
            0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  // The socket carries no group or other permission bits.
  EXPECT_EQ(st.st_mode & 077, 0u);

  struct Case {
    const char* name;
    mode_t mode;
    bool foreign;
  } refused[] = {{"openbus", 0755, false}, {"foreignbus", 0700, true}};
  // A folder open to others, or owned by another user, is refused: Handle stays 0, an error text
  // is set and sends fail.
  for (const Case& c : refused) {
    const QString folder = test::freshFolder(c.name);
    ::chmod(QFile::encodeName(folder).constData(), c.mode);
    if (c.foreign) {
      if (::geteuid() != 0) continue;  // only the superuser can give a folder away
      ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
    }
    auto r = makePeer(folder, 1, nullptr);
    r->twInitialize();
    EXPECT_EQ(r->Handle(), 0u) << c.name;
    EXPECT_FALSE(r->ErrorText().isEmpty()) << c.name;
    EXPECT_FALSE(r->twBroadcastMessage(1)) << c.name;
  }
}

TEST(Messenger, PluginHostedMessengerSendsNoHeartbeats) {
  // With the first Options field true the messenger is plugin-hosted, and heartbeats stay off
  // after initialising.
  TtwAppMessenger m(TtwAppMessenger::Options{true, busFolder("bus7"), {}});
  m.twInitialize();
  EXPECT_FALSE(m.HeartbeatOn());
}

TEST(Messenger, MalformedFramesCloseTheConnectionOnly) {
  const QByteArray good = frame(AppMessage::Message, 7, 99);
  struct Case {
    const char* what;
    QByteArray bytes;
    bool malformed;
    // malformed says the reader must flag the bytes; complete says it must return a frame.
    bool complete;
  } cases[] = {
      {"frame", good, false, true},
      {"short", good.left(20), false, false},
      {"magic", "TWAX" + good.mid(4), true, false},
      {"version", good.left(4) + '\x02' + good.mid(5), true, false},
      {"message", good.left(5) + '\x09' + good.mid(6), true, false},
      {"reserved", good.left(6) + '\x01' + good.mid(7), true, false},
      {"bytes on a plain message", frame(AppMessage::Message, 7, 99, 0, "x"), true, false},
      {"over 16 MiB",
       encodeMessengerFrame({AppMessage::CopyData, 7, 0, 3, {}}).left(28) +
           QByteArray("\x01\x00\x00\x01", 4),
       true, false},
  };
  // Each case works on a copy, since takeMessengerFrame takes what it returns out of the buffer;
  // the 20-byte short case is incomplete but not malformed, so the reader waits for more.
  for (const Case& c : cases) {
    QByteArray buffer = c.bytes;
    bool malformed = false;
    const auto f = takeMessengerFrame(buffer, malformed);
    EXPECT_EQ(malformed, c.malformed) << c.what;
    EXPECT_EQ(f.has_value(), c.complete) << c.what;
  }
  // Random bytes never crash the reader.
  QRandomGenerator random(53);
  for (int i = 0; i < 2000; ++i) {
    QByteArray bytes(random.bounded(80), '\0');
    for (char& b : bytes) b = char(random.bounded(256));
    // Every odd buffer starts with the good frame's first 8 bytes, so the reader passes its magic,
    // version, message and reserved checks and reaches the later fields.
    if (i % 2) bytes.replace(0, std::min<qsizetype>(bytes.size(), 8), good.left(8));
    bool malformed = false;
    // Reads frames until none is left; this ends because each returned frame is taken out of the
    // buffer.
    while (takeMessengerFrame(bytes, malformed)) {
    }
  }

  const QString bus = busFolder("bus8");
  auto m = makePeer(bus, 1, nullptr);
  m->twInitialize();
  QSignalSpy received(m.get(), &TtwAppMessenger::OnReceiveMessage);
  // The valid frame after the garbage is lost with the connection rather than found again inside
  // the stream.
  EXPECT_EQ(sendRaw(*m, "garbage" + good, 1), QByteArray());  // closed, nothing handled
  EXPECT_EQ(received.count(), 0);
  // The same frame on a fresh connection is acknowledged and raises OnReceiveMessage with its
  // lParam of 99.
  EXPECT_EQ(sendRaw(*m, good, 1), QByteArray(1, 6));
  ASSERT_EQ(received.count(), 1);
  EXPECT_EQ(received[0][0].toLongLong(), 99);
}

}  // namespace
}  // namespace vx
