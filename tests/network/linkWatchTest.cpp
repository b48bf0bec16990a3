// The watch for a silent link with the figures the program ships with, on real loopback links
// whose every packet the system drops, for a while or for good, beyond the program's machine or
// on it. The system's own timers run their course, so each case lasts about two minutes, nearly
// all of it waiting.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/network/tlsLinkTestSupport.h"
#include "tests/testServer/cuttableRelay.h"
#include "tests/testServer/trustedServer.h"

using namespace testserver;
using namespace tlslinktest;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

// Within this time of the cut a link whose way never opens is seen lost (ms).
const int kLostWithinMs = 120000;
// Until this time after the cut nothing of a link given up reaches the server, whenever the way
// opens (ms): past the system's try at a line sent a minute into the silence (162 s after the cut).
const int kNeverAfterMs = 200000;
// The moment of an outage at which what is sent is tried again latest after it: the system's try
// before falls 3 s before the way opens (the system's timer for it may come 2 s late), the next
// one about twice the outage after the send.
const int kTriedLatest = -2;
// The moment of an outage begun late in the keep-alive cycle at which what is sent is tried again
// after it 118.2 s after the last receipt, as the bare waits of the system's timers put it: each
// of those timers rounded up as the system does, the try comes up to 5 s later.
const int kTriedLateInTheCycle = -3;

struct Outcome {
  Incoming request;
  Clock::time_point at;
};

using Way = CuttableRelay::Way;

// One link through a way of its own, and a reader waiting on it all along.
struct Watched {
  struct Plan {
    const char* name;
    int cutAfterMs;  // when the way is cut after the last receipt
    int outageMs;    // how long it stays cut; -1: for good
    int sendAfterMs;  // when a line goes out after the cut; -1: none; or kTriedLatest
    CuttableRelay::Side side;
    int beatAfterMs = -1;  // when the server's heart-beat goes out after the way opens; -1: none
    Way way = Way::kBoth;
    int beatsFromMs = -1;  // when the server's heart-beats begin after the cut; -1: none; or kTriedLatest
    int beatEveryMs = 0;   // and how often they come (0: once)
    bool answers = false;  // the program answers each heart-beat, as it does
    bool givenUp = false;  // the link is seen lost before the way opens, and takes nothing more
  };
  Watched(const TrustedServer& ts, const Plan& what, int firstWaitMs)
      : plan(what), name(what.name), sends(what.sendAfterMs != -1), forGood(what.outageMs < 0),
        ends(forGood || what.givenUp),
        relay(ts.server->Port(), what.side, firstWaitMs) {}
  ~Watched() {
    client.CloseConnection();
    if (reader.valid()) reader.wait();
  }
  // Cuts the way; a line goes out just after when the link sends one at once.
  bool Cut(std::string* why) {
    if (!relay.Cut(why, plan.way)) return false;
    cutAt = Clock::now();
    if (plan.sendAfterMs == 0) Send();
    return true;
  }
  void Send() { EXPECT_TRUE(SendHeartBeatAck(client, "line")) << name; }
  Plan plan;
  const char* name;
  bool sends;
  bool forGood;  // the way never opens again
  bool ends;     // the link is seen lost
  CuttableRelay relay;
  IMSSLManager client;
  std::shared_ptr<TestConnection> link;
  std::shared_future<Outcome> reader;
  // The heart-beats the reader got since the last one before the cut.
  std::atomic<int> beats{0};
  Clock::time_point cutAt{};
};

void SayWhenEnded(const Watched& w) {
  std::printf("%s: link ended %.1f s after the cut\n", w.name,
              std::chrono::duration<double>(w.reader.get().at - w.cutAt).count());
}

using Links = std::vector<std::unique_ptr<Watched>>;

// Connects each row's link through a way of its own and lets it receive a last heart-beat, then
// has a reader wait on it all along. A row whose way is cut on the program's machine needs a
// network of the program's own: where the system gives none, the case is skipped.
void Open(const TrustedServer& ts, const std::vector<Watched::Plan>& plans, int firstWaitMs, Links* links) {
  for (const Watched::Plan& plan : plans) {
    links->emplace_back(new Watched(ts, plan, firstWaitMs));
    Watched* w = links->back().get();
    CuttableRelay::ClientSide side(w->relay);
    if (!side.Entered()) GTEST_SKIP() << w->name << ": the system gives no network of the program's own";
    ASSERT_TRUE(Connect(w->client, w->relay.Port(), ts.dir.path())) << w->name;
    w->link = ts.server->Accept();
    ASSERT_TRUE(w->link) << w->name;
  }
  // The last thing each link receives.
  for (auto& w : *links) w->link->SendBytes(kHeartBeat);
  for (auto& w : *links) {
    Incoming beat(w->client.ReceiveS2CRequest());
    ASSERT_EQ(S2C_Request_PR_heartbeat, beat->present) << w->name;
    // The server's heart-beats are no sign of the link's end.
    w->reader = std::async(std::launch::async, [w = w.get()] {
      for (;;) {
        Incoming next(w->client.ReceiveS2CRequest());
        if (next->present != S2C_Request_PR_heartbeat) return Outcome{std::move(next), Clock::now()};
        ++w->beats;
        if (w->plan.answers) SendHeartBeatAck(w->client, "beat");
      }
    }).share();
  }
}

// When, after the cut, what a system that first waits so long sends early in an outage of that
// length is tried again latest after it; the wait being unknown, 1 s.
int TriedLatest(int firstWaitMs, int outageMs) {
  const int before = 255 * firstWaitMs;  // the eighth try after the send, the last in the outage
  return firstWaitMs < 0 ? 1000 : std::max(500, outageMs - 3000 - before);
}

// The moments a row leaves to the first waits its way's systems have.
void TimeToTheWays(const Links& links) {
  for (auto& w : links) {
    Watched::Plan& plan = w->plan;
    if (plan.sendAfterMs == kTriedLateInTheCycle) {
      // The ninth try after the send, the first after the outage; the wait being unknown, 1 s.
      const int wait = w->relay.FirstWaitMs(true);
      plan.sendAfterMs = wait < 0 ? 1000 : std::max(500, 118200 - plan.cutAfterMs - 511 * wait);
      std::printf("%s: the line %.1f s after the cut, the program's system first waiting %d ms\n", w->name,
                  plan.sendAfterMs / 1000.0, w->relay.FirstWaitMs(true));
    }
    if (plan.sendAfterMs == kTriedLatest) {
      plan.sendAfterMs = TriedLatest(w->relay.FirstWaitMs(true), plan.outageMs < 0 ? 60000 : plan.outageMs);
      std::printf("%s: the line %.1f s after the cut, the program's system first waiting %d ms\n", w->name,
                  plan.sendAfterMs / 1000.0, w->relay.FirstWaitMs(true));
    }
    if (plan.beatsFromMs == kTriedLatest) {
      plan.beatsFromMs = TriedLatest(w->relay.FirstWaitMs(false), plan.outageMs);
      std::printf("%s: the heart-beat %.1f s after the cut, the server's system first waiting %d ms\n", w->name,
                  plan.beatsFromMs / 1000.0, w->relay.FirstWaitMs(false));
    }
  }
}

// Each link's cut, line, end of outage and the server's heart-beat after it, in the order they
// come from the last receipt on. The case is skipped when the system refuses a cut.
void Play(const Links& links, Clock::time_point received) {
  struct Step {
    Clock::time_point at;
    Watched* link;
    enum { kCut, kSend, kRestore, kBeat } what;
  };
  std::vector<Step> steps;
  for (auto& w : links) {
    const auto cut = received + milliseconds(w->plan.cutAfterMs);
    steps.push_back({cut, w.get(), Step::kCut});
    if (w->plan.sendAfterMs > 0) steps.push_back({cut + milliseconds(w->plan.sendAfterMs), w.get(), Step::kSend});
    if (!w->forGood) steps.push_back({cut + milliseconds(w->plan.outageMs), w.get(), Step::kRestore});
    if (!w->forGood && w->plan.beatAfterMs >= 0)
      steps.push_back({cut + milliseconds(w->plan.outageMs + w->plan.beatAfterMs), w.get(), Step::kBeat});
    // The server's heart-beats through the cut, up to the time a link silent for good is over.
    for (int at = w->plan.beatsFromMs; at >= 0 && at < kLostWithinMs; at += w->plan.beatEveryMs) {
      steps.push_back({cut + milliseconds(at), w.get(), Step::kBeat});
      if (w->plan.beatEveryMs <= 0) break;
    }
  }
  std::stable_sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) { return a.at < b.at; });
  for (const Step& step : steps) {
    std::this_thread::sleep_until(step.at);
    std::string why;
    if (step.what == Step::kCut && !step.link->Cut(&why)) GTEST_SKIP() << why;
    if (step.what == Step::kSend) step.link->Send();
    if (step.what == Step::kRestore) step.link->relay.Restore();
    if (step.what == Step::kBeat) step.link->link->SendBytes(kHeartBeat);
  }
}

// Each link silent for good or given up ended within two minutes of its cut; the time the last one
// ended.
Clock::time_point SilentLinksEnded(const Links& links, Clock::time_point received) {
  Clock::time_point lastEnd = received;
  for (auto& w : links) {
    if (!w->ends) continue;
    EXPECT_EQ(std::future_status::ready, w->reader.wait_until(w->cutAt + milliseconds(kLostWithinMs))) << w->name;
    if (w->reader.wait_until(w->cutAt + seconds(240)) != std::future_status::ready) {
      ADD_FAILURE() << w->name << ": the link never ended";
      continue;
    }
    EXPECT_EQ(S2C_Request_PR_NOTHING, w->reader.get().request->present) << w->name;
    EXPECT_LE(w->reader.get().at - w->cutAt, milliseconds(kLostWithinMs)) << w->name;
    lastEnd = std::max(lastEnd, w->reader.get().at);
    SayWhenEnded(*w);
  }
  return lastEnd;
}

// The program's line of that text reached the server, past its answers to the heart-beats.
bool Reached(Watched& w, const char* text) {
  for (;;) {
    C2SPtr next = w.link->Expect(C2S_Request_PR_heartbeatack);
    if (!next) return false;
    const std::string got = Text(next->choice.heartbeatack.authkey);
    if (got == text) return true;
    if (got != "beat") return false;
  }
}

// The link lives on after its outage: its line reached the server, and it carries messages both
// ways.
void Survived(Watched& w) {
  SCOPED_TRACE(w.name);
  if (w.reader.wait_for(milliseconds(0)) == std::future_status::ready) {
    SayWhenEnded(w);
    ADD_FAILURE() << "the link did not survive the outage";
    return;
  }
  if (w.sends) {
    EXPECT_TRUE(Reached(w, "line"));
  }
  const int before = w.beats;
  w.link->SendBytes(kHeartBeat);
  const auto until = Clock::now() + seconds(10);
  while (w.beats == before && Clock::now() < until) std::this_thread::sleep_for(milliseconds(20));
  EXPECT_LT(before, w.beats);
  EXPECT_EQ(std::future_status::timeout, w.reader.wait_for(milliseconds(0)));
  EXPECT_TRUE(SendHeartBeatAck(w.client, "after"));
  EXPECT_TRUE(Reached(w, "after"));
}

// A link given up holds its line as not delivered, and the line never reaches the server over it
// afterwards, the way open again.
void TookNothingMore(Watched& w) {
  SCOPED_TRACE(w.name);
  EXPECT_LT(w.client.DeliveredBytes(), w.client.QueuedBytes()) << "the line counts as delivered";
  const auto until = w.cutAt + milliseconds(kNeverAfterMs);
  EXPECT_TRUE(w.link->NothingWithin(std::chrono::duration_cast<milliseconds>(until - Clock::now())))
      << "the line reached the server by " << std::chrono::duration<double>(Clock::now() - w.cutAt).count()
      << " s after the cut";
}

// The rows' links all at once, so that the table lasts as long as its longest row. With a first
// wait, each link's way is a network of its own whose systems wait that long at least before
// they send unacknowledged data again.
void RunTable(const std::vector<Watched::Plan>& plans, int firstWaitMs = 0) {
  TrustedServer ts;
  Links links;
  Open(ts, plans, firstWaitMs, &links);
  if (::testing::Test::HasFatalFailure() || ::testing::Test::IsSkipped()) return;
  TimeToTheWays(links);
  const auto received = Clock::now();
  Play(links, received);
  if (::testing::Test::IsSkipped()) return;
  const Clock::time_point lastEnd = SilentLinksEnded(links, received);
  // Past the end of the links silent for good, with room for the system's timers, and past the
  // time the watch could end a link that lives on.
  Clock::time_point check = lastEnd + seconds(5);
  for (auto& w : links)
    if (!w->ends) check = std::max(check, w->cutAt + milliseconds(kLostWithinMs + 1000));
  std::this_thread::sleep_until(check);
  for (auto& w : links)
    if (!w->ends) Survived(*w);
  for (auto& w : links)
    if (w->plan.givenUp) TookNothingMore(*w);
}

using Side = CuttableRelay::Side;

}  // namespace

// Outages of 45 s are survived, at rest beginning at the worst moment (just before the system's
// first probe, when the last receipt is furthest back), beginning as a line is sent, and with a
// line sent 20 s into them (the system's try after the outage then comes last, 71 s into it):
// the line reaches the server, and the link carries messages both ways afterwards, after the
// time at which a link gone silent for good ends. A line sent 5 s into an outage of a minute goes
// through too, although the system's try after the outage comes 107 s after the cut: the
// server's heart-beat reaches the program once the way is open.
// A link silent for good is seen lost within two minutes, at rest from just after its last
// receipt, after a send, and with a line sent a minute into the silence, as the automatic "no
// activity" status goes out. So is a link of which only what the program sends is lost, what
// the server sends still arriving (its system sending it again for want of acknowledgements):
// the program answering the server's heart-beats every 10 s, the first 9.5 s after the cut, at
// rest and with a line 2 s after the cut, and the heart-beat every minute as shipped, the first
// 55 s after the cut. Such a cut of what is sent, the program answering the heart-beat every
// 10 s, is survived when it heals at 45 s or a minute: at rest, with a line 9 s into the 45 s
// (the system's try at it after the cut heals comes 62 s after the cut), and with one 2 s into
// the minute (108 s after the cut). So is an outage of a minute that begins late in the
// keep-alive cycle, 9 s after the last receipt, the server quiet, with a line early in it (5 s
// in where the system first waits 204 ms): the system's try after the outage shows on the
// socket's timer up to 121 s after the last receipt, and comes up to 2 s later still.
TEST(LinkWatchAsShipped, OutagesOf45SecondsAreSurvivedAndASilentLinkIsSeenLostWithinTwoMinutes) {
  RunTable({
      {"outage at rest", 9000, 45000, -1, Side::kBeyond},
      {"outage after a send", 0, 45000, 0, Side::kBeyond},
      {"outage with a line 20 s into it", 0, 45000, 19600, Side::kBeyond},
      {"outage of a minute with a line 5 s into it", 0, 60000, 5000, Side::kBeyond, 1000},
      {"silent at rest", 0, -1, -1, Side::kBeyond},
      {"silent after a send", 0, -1, 0, Side::kBeyond},
      {"silent with a line a minute into it", 0, -1, 60000, Side::kBeyond},
      {"only what is sent lost, the heart-beat every 10 s", 0, -1, -1, Side::kBeyond, -1, Way::kOutbound, 9500, 10000,
       true},
      {"only what is sent lost, the heart-beat every 10 s, a line", 0, -1, 2000, Side::kBeyond, -1, Way::kOutbound, 9500,
       10000, true},
      {"only what is sent lost, the heart-beat every minute", 0, -1, -1, Side::kBeyond, -1, Way::kOutbound, 55000, 60000,
       true},
      {"only what is sent lost for 45 s, the heart-beat every 10 s", 0, 45000, -1, Side::kBeyond, -1, Way::kOutbound,
       9500, 10000, true},
      {"only what is sent lost for 45 s, the heart-beat every 10 s, a line 9 s into it", 0, 45000, 9000, Side::kBeyond,
       -1, Way::kOutbound, 9500, 10000, true},
      {"only what is sent lost for a minute, the heart-beat every 10 s", 0, 60000, -1, Side::kBeyond, -1, Way::kOutbound,
       9500, 10000, true},
      {"only what is sent lost for a minute, the heart-beat every 10 s, a line 2 s into it", 0, 60000, 2000,
       Side::kBeyond, -1, Way::kOutbound, 9500, 10000, true},
      {"a minute's outage 9 s after the last receipt, the server quiet, a line early in it", 9000, 60000,
       kTriedLateInTheCycle, Side::kBeyond},
  });
}

// The same with the way cut on the program's machine, its system then holding the line unsent:
// an outage of 45 s with a line 20 s into it is survived, and so is an outage of 70 s at rest
// beginning 25 s after the last thing received (the system's probes keep the link heard from);
// a link silent for good with a line sent 55 s into the silence is seen lost within two minutes,
// and so is one of which only what the program sends never leaves its machine, the program
// answering the server's heart-beats (every 10 s, at rest and with a line, and every minute).
// It needs a network of the program's own, and is skipped where the system gives none.
TEST(LinkWatchAsShipped, TheSameWhenTheWayIsCutOnTheProgramsMachine) {
  RunTable({
      {"outage on the program's machine with a line 20 s into it", 1000, 45000, 19600, Side::kOwn},
      {"outage of 70 s at rest on the program's machine, 25 s after the last receipt", 25000, 70000, -1, Side::kOwn},
      {"silent on the program's machine with a line 55 s into it", 1000, -1, 55000, Side::kOwn},
      {"only what is sent held on the program's machine, the heart-beat every 10 s", 1000, -1, -1, Side::kOwn, -1,
       Way::kOutbound, 9500, 10000, true},
      {"only what is sent held on the program's machine, the heart-beat every 10 s, a line", 1000, -1, 2000, Side::kOwn,
       -1, Way::kOutbound, 9500, 10000, true},
      {"only what is sent held on the program's machine, the heart-beat every minute", 1000, -1, -1, Side::kOwn, -1,
       Way::kOutbound, 55000, 60000, true},
  });
}

// An outage of a minute with a line sent early in it is survived whatever the server sends, on
// either side of the program's machine, on ways whose systems first wait 210 ms at least before
// sending again (a round trip of 10 ms or more): the line goes out at the moment of the outage
// that puts the system's try after it latest, after the watch's time (at 216 ms, 1.9 s into the
// outage and from 112 s after the cut, the system's timers coming up to 4 s late), the tries
// before it falling in the outage. With a server that sends nothing, and with the server's heart-beat every
// minute falling early in the outage at the same moment for its own system. A link silent for
// good with such a line is still seen lost within two minutes. It needs networks of the
// program's own, and is skipped where the system gives none.
TEST(LinkWatchAsShipped, AMinutesOutageIsSurvivedWhateverTheServerSends) {
  RunTable(
      {
          {"a minute's outage, the server quiet, a line early in it", 0, 60000, kTriedLatest, Side::kBeyond},
          {"a minute's outage, the heart-beat early in it, a line early in it", 0, 60000, kTriedLatest, Side::kBeyond,
           -1, Way::kBothLost, kTriedLatest, 60000},
          {"a minute's outage on the program's machine, the server quiet, a line early in it", 0, 60000, kTriedLatest,
           Side::kOwn},
          {"a minute's outage on the program's machine, the heart-beat early in it, a line early in it", 0, 60000,
           kTriedLatest, Side::kOwn, -1, Way::kBothLost, kTriedLatest, 60000},
          {"silent with a line early in it", 0, -1, kTriedLatest, Side::kBeyond},
      },
      210);
}

// A link the watch gives up takes nothing more to the server, so that a line the user is told may
// not have reached it never does: a link silent for good with a line a minute into the silence,
// the way opening 122 s after the cut, once the link was seen lost; and an outage whose system's
// try after it comes later than the watch waits. On loopback, where the system first waits 0.2 s,
// that try falls where the watch waits after an outage of a minute, wherever the line falls in
// it; after an outage of 80 s begun 9 s after the last receipt with a line 20 s into it, the try
// before falling in the outage, it comes 122 s after the cut (131 s after the last receipt).
// Neither line reaches the server up to 200 s after the cut, and neither counts as delivered.
TEST(LinkWatchAsShipped, ALinkGivenUpTakesNothingMoreToTheServer) {
  Watched::Plan silent{"silent with a line a minute into it, the way open again once it ended", 0, 122000,
                       60000, Side::kBeyond};
  silent.givenUp = true;
  Watched::Plan late{"an outage of 80 s 9 s after the last receipt, a line 20 s into it", 9000, 80000, 20000,
                     Side::kBeyond};
  late.givenUp = true;
  RunTable({silent, late});
}
