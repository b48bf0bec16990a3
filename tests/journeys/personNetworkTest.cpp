// The relay that gives a person a network of their own passes a link's end where it came: after
// every byte its side sent before it, however the line stalls and whichever way is full.
#include "tests/journeys/personNetwork.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace journeys {
namespace {

using Clock = std::chrono::steady_clock;

// Writes to `fd` until its system has taken nothing for a while and `reader` holds some of it
// unread: the way to a side that reads nothing is then full, the relay in between waiting in its
// own send, and the reader's end a reset. On a busy machine the relay may not have passed
// anything on before the writer's own buffers are full.
void FillFrom(int fd, int reader) {
  const std::string block(64 * 1024, 'x');
  const auto until = Clock::now() + std::chrono::seconds(20);
  const auto unread = [&] {
    int pending = 0;
    return ioctl(reader, FIONREAD, &pending) == 0 && pending > 0;
  };
  // Quiet counts from the moment the reader holds some.
  auto quietSince = Clock::now();
  while (Clock::now() - quietSince < std::chrono::milliseconds(300) && Clock::now() < until) {
    const bool taken = send(fd, block.data(), block.size(), MSG_NOSIGNAL | MSG_DONTWAIT) > 0;
    if (taken || !unread()) quietSince = Clock::now();
    if (!taken) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// What `fd` receives up to its end, and how it ended (the error, 0 for an orderly end, -1 for
// none within five seconds).
std::string ReadToEnd(int fd, int* ended) {
  std::string got;
  char buffer[4096];
  for (;;) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, 5000) != 1) {
      *ended = -1;
      return got;
    }
    const ssize_t r = recv(fd, buffer, sizeof buffer, 0);
    if (r > 0) {
      got.append(buffer, static_cast<size_t>(r));
      continue;
    }
    if (r < 0 && errno == EINTR) continue;
    *ended = r == 0 ? 0 : errno;
    return got;
  }
}

// Whether `fd`'s sends are refused within five seconds, as to a peer gone: the error.
int SendsRefused(int fd) {
  const std::string block(64 * 1024, 'x');
  const auto until = Clock::now() + std::chrono::seconds(5);
  while (Clock::now() < until) {
    if (send(fd, block.data(), block.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 && errno != EAGAIN) return errno;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return 0;
}

// One side says goodbye and goes, a reset since it leaves unread what the other sent (as a
// program ending in the middle of a flood of messages does), the relay's way towards it full.
// The other side hears the goodbye, then the reset: when the line stalls meanwhile too, and
// when the side gone had ended its sending in order before (the other then told at its next
// sends).
TEST(PersonNetwork, AnEndComesAfterWhatItsSideSentBeforeIt) {
  std::string why;
  if (!PersonNetwork::Possible(&why)) GTEST_SKIP() << why;
  const struct {
    const char* name;
    bool connectedSideLeaves, endsSendingFirst;
  } rows[] = {{"the side that connected leaves", true, false},
              {"the side connected to leaves", false, false},
              {"the side that connected ends its sending, then leaves", true, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    PersonNetwork network;
    ASSERT_TRUE(network.Ready());
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(0, bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address));
    ASSERT_EQ(0, listen(listener, 4));
    ASSERT_EQ(0, getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length));
    const unsigned short relayed = network.Relay(0, ntohs(address.sin_port));
    ASSERT_NE(0, relayed);
    int connected = -1;
    {
      PersonNetwork::Inside inside(network);
      connected = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    }
    address.sin_port = htons(relayed);
    ASSERT_EQ(0, connect(connected, reinterpret_cast<const sockaddr*>(&address), sizeof address));
    const int accepted = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(accepted, 0);
    close(listener);
    const int leaving = row.connectedSideLeaves ? connected : accepted;
    const int staying = row.connectedSideLeaves ? accepted : connected;

    FillFrom(staying, leaving);
    int ended = -1;
    if (!row.endsSendingFirst) network.Hold(relayed, true);
    ASSERT_EQ(3, send(leaving, "bye", 3, MSG_NOSIGNAL));
    if (row.endsSendingFirst) {
      ASSERT_EQ(0, shutdown(leaving, SHUT_WR));
      EXPECT_EQ("bye", ReadToEnd(staying, &ended));
      EXPECT_EQ(0, ended);
      close(leaving);
      const int refused = SendsRefused(staying);
      EXPECT_TRUE(refused == ECONNRESET || refused == EPIPE) << (refused ? strerror(refused) : "sends still taken");
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      close(leaving);
      // The relay's send towards the side gone fails now; the goodbye still waits on the line.
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      network.Hold(relayed, false);
      EXPECT_EQ("bye", ReadToEnd(staying, &ended));
      EXPECT_EQ(ECONNRESET, ended) << (ended > 0 ? strerror(ended) : ended == 0 ? "an orderly end" : "no end");
    }
    close(staying);
  }
}

}  // namespace
}  // namespace journeys
