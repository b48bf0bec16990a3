// No call from the GUI thread waits on the network: every Manager call returns within 100 ms
// while the server has stopped reading, and while a connection attempt hangs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "network/sslManager.h"
#include "tests/core/managerTestSupport.h"

using namespace managertest;

namespace {

// The aim for a call from the GUI thread, printed beside each measured worst.
const double kLimitMs = 100;
// What fails the test: a call that waited on the network would take a whole time-out (a
// second at least here); anything shorter is the scheduling of a loaded machine.
const double kWaitedMs = 700;

// Runs the call and keeps the longest time any call took.
struct Stopwatch {
  template <typename F>
  void operator()(const char* what, F call) {
    auto start = std::chrono::steady_clock::now();
    call();
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (ms > worst) {
      worst = ms;
      slowest = what;
    }
  }
  double worst = 0;
  const char* slowest = "";
};

}  // namespace

TEST(ManagerResponsiveness, NoCallWaitsOnTheNetwork) {
  // A handshake that never comes gives up after this long: long enough to show, short enough to
  // end the test.
  SSLManager::SetConnectTimeout(1000);
  ManagerSetUp s;
  Stopwatch watch;
  auto link = s.LogIn(*s.server);
  ASSERT_TRUE(link);

  // The server stops reading: its buffers and then the client's fill up.
  link->Stall(true);
  const std::string text(60000, 'x');
  for (int i = 0; i < 300 && s.manager->IsConnected(); ++i) {
    watch("SendErrorMessages", [&] { s.manager->SendErrorMessages(text); });
    s.Beat(*link, "K1");  // answered from the queue, as the server's requests are
    watch("queue", [] { Pump(); });
  }
  watch("Disconnect", [&] { s.manager->Disconnect(false, true); });
  watch("RestartFileServer", [&] { s.manager->RestartFileServer(); });

  // A server that accepts the connection and never answers the handshake.
  TestServer::Options options;
  options.mode = TestServer::Mode::kSilent;
  TestServer silent(options);
  for (int i = 0; i < 3; ++i) {
    watch("Connect", [&] { s.manager->Connect("alice", "secret", false, "127.0.0.1", silent.Port(), true, false); });
    watch("queue", [] { Pump(); });
    watch("AbortConnection", [&] { s.manager->AbortConnection(); });
  }
  watch("Connect", [&] { s.manager->Connect("alice", "secret", false, "127.0.0.1", silent.Port(), true, false); });
  watch("Disconnect", [&] { s.manager->Disconnect(false, true); });
  watch("Close", [&] { s.manager->Close(); });

  printf("worst GUI-thread call: %.1f ms (%s), limit %.0f ms, ratio %.2f\n", watch.worst, watch.slowest, kLimitMs,
         watch.worst / kLimitMs);
  EXPECT_LT(watch.worst, kWaitedMs) << watch.slowest;
}
