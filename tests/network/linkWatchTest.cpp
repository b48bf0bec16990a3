// The watch for a silent link with the figures the program ships with, on real loopback links
// whose every packet the system drops, for a while or for good, beyond the program's machine or
// on it. The system's own timers run their course, so each case lasts about two minutes, nearly
// all of it waiting.
#include <gtest/gtest.h>

#include <algorithm>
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

struct Outcome {
  Incoming request;
  Clock::time_point at;
};

// One link through a way of its own, and a reader waiting on it all along.
struct Watched {
  struct Plan {
    const char* name;
    int cutAfterMs;  // when the way is cut after the last receipt
    int outageMs;    // how long it stays cut; -1: for good
    int sendAfterMs;  // when a line goes out after the cut; -1: none
    CuttableRelay::Side side;
    int beatAfterMs = -1;  // when the server's heart-beat goes out after the way opens; -1: none
  };
  Watched(const TrustedServer& ts, const Plan& what)
      : plan(what), name(what.name), sends(what.sendAfterMs >= 0), forGood(what.outageMs < 0),
        relay(ts.server->Port(), what.side) {}
  ~Watched() {
    client.CloseConnection();
    if (reader.valid()) reader.wait();
  }
  // Cuts the way; a line goes out just after when the link sends one at once.
  bool Cut(std::string* why) {
    if (!relay.Cut(why)) return false;
    cutAt = Clock::now();
    if (plan.sendAfterMs == 0) Send();
    return true;
  }
  void Send() { EXPECT_TRUE(SendHeartBeatAck(client, "line")) << name; }
  Plan plan;
  const char* name;
  bool sends;
  bool forGood;  // the way never opens again
  CuttableRelay relay;
  IMSSLManager client;
  std::shared_ptr<TestConnection> link;
  std::shared_future<Outcome> reader;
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
void Open(const TrustedServer& ts, const std::vector<Watched::Plan>& plans, Links* links) {
  for (const Watched::Plan& plan : plans) {
    links->emplace_back(new Watched(ts, plan));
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
    const int beats = w->plan.beatAfterMs >= 0 ? 1 : 0;
    w->reader = std::async(std::launch::async, [&client = w->client, beats] {
      for (int skipped = 0;; ++skipped) {
        Incoming next(client.ReceiveS2CRequest());
        // The server's heart-beat after the outage is no sign of the link's end.
        if (skipped < beats && next->present == S2C_Request_PR_heartbeat) continue;
        return Outcome{std::move(next), Clock::now()};
      }
    }).share();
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

// Each link silent for good ended within two minutes of its cut; the time the last one ended.
Clock::time_point SilentLinksEnded(const Links& links, Clock::time_point received) {
  Clock::time_point lastEnd = received;
  for (auto& w : links) {
    if (!w->forGood) continue;
    EXPECT_EQ(std::future_status::ready, w->reader.wait_until(w->cutAt + seconds(120))) << w->name;
    if (w->reader.wait_until(w->cutAt + seconds(240)) != std::future_status::ready) {
      ADD_FAILURE() << w->name << ": the link never ended";
      continue;
    }
    EXPECT_EQ(S2C_Request_PR_NOTHING, w->reader.get().request->present) << w->name;
    lastEnd = std::max(lastEnd, w->reader.get().at);
    SayWhenEnded(*w);
  }
  return lastEnd;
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
    C2SPtr line = w.link->Expect(C2S_Request_PR_heartbeatack);
    ASSERT_TRUE(line);
    EXPECT_EQ("line", Text(line->choice.heartbeatack.authkey));
  }
  w.link->SendBytes(kHeartBeat);
  ASSERT_EQ(std::future_status::ready, w.reader.wait_for(seconds(10)));
  EXPECT_EQ(S2C_Request_PR_heartbeat, w.reader.get().request->present);
  EXPECT_TRUE(SendHeartBeatAck(w.client, "after"));
  C2SPtr after = w.link->Expect(C2S_Request_PR_heartbeatack);
  ASSERT_TRUE(after);
  EXPECT_EQ("after", Text(after->choice.heartbeatack.authkey));
}

// The rows' links all at once, so that the table lasts as long as its longest row.
void RunTable(const std::vector<Watched::Plan>& plans) {
  TrustedServer ts;
  Links links;
  Open(ts, plans, &links);
  if (::testing::Test::HasFatalFailure() || ::testing::Test::IsSkipped()) return;
  const auto received = Clock::now();
  Play(links, received);
  if (::testing::Test::IsSkipped()) return;
  const Clock::time_point lastEnd = SilentLinksEnded(links, received);
  // Past the end of the links silent for good, with room for the system's timers.
  std::this_thread::sleep_until(lastEnd + seconds(5));
  for (auto& w : links)
    if (!w->forGood) Survived(*w);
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
// activity" status goes out.
TEST(LinkWatchAsShipped, OutagesOf45SecondsAreSurvivedAndASilentLinkIsSeenLostWithinTwoMinutes) {
  RunTable({
      {"outage at rest", 9000, 45000, -1, Side::kBeyond},
      {"outage after a send", 0, 45000, 0, Side::kBeyond},
      {"outage with a line 20 s into it", 0, 45000, 19600, Side::kBeyond},
      {"outage of a minute with a line 5 s into it", 0, 60000, 5000, Side::kBeyond, 1000},
      {"silent at rest", 0, -1, -1, Side::kBeyond},
      {"silent after a send", 0, -1, 0, Side::kBeyond},
      {"silent with a line a minute into it", 0, -1, 60000, Side::kBeyond},
  });
}

// The same with the way cut on the program's machine, its system then holding the line unsent:
// an outage of 45 s with a line 20 s into it is survived, and so is an outage of 70 s at rest
// beginning 25 s after the last thing received (the system's probes keep the link heard from);
// a link silent for good with a line sent 55 s into the silence is seen lost within two minutes.
// It needs a network of the program's own, and is skipped where the system gives none.
TEST(LinkWatchAsShipped, TheSameWhenTheWayIsCutOnTheProgramsMachine) {
  RunTable({
      {"outage on the program's machine with a line 20 s into it", 1000, 45000, 19600, Side::kOwn},
      {"outage of 70 s at rest on the program's machine, 25 s after the last receipt", 25000, 70000, -1, Side::kOwn},
      {"silent on the program's machine with a line 55 s into it", 1000, -1, 55000, Side::kOwn},
  });
}
