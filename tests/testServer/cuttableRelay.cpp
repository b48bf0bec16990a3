#include "tests/testServer/cuttableRelay.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/sockios.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "network/listenSocket.h"

namespace testserver {

namespace {

// A classic socket filter that keeps nothing: the system drops each packet for the socket
// before its TCP sees it.
bool DropEverything(int fd, std::string* why) {
  static struct sock_filter nothing[] = {BPF_STMT(BPF_RET | BPF_K, 0)};
  struct sock_fprog program = {1, nothing};
  if (setsockopt(fd, SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof program) == 0) return true;
  if (why) *why = std::string("the system refuses a socket filter: ") + strerror(errno);
  return false;
}

void LetEverythingThrough(int fd) {
  int unused = 0;
  setsockopt(fd, SOL_SOCKET, SO_DETACH_FILTER, &unused, sizeof unused);
}

// Waits a while for the client to acknowledge all the relay sent it: the filter drops only
// what comes in, so what the relay's system would send again after the cut would still reach
// the client, and count there as something received.
void AwaitAcknowledged(int fd) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  int unacknowledged = 0;
  while (ioctl(fd, SIOCOUTQ, &unacknowledged) == 0 && unacknowledged > 0 &&
         std::chrono::steady_clock::now() < until) {
    poll(nullptr, 0, 5);
  }
}

int CurrentNetwork() {
  return open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
}

// Runs the routing tool on its words, in the network of the calling thread.
bool RunIp(const std::string& words, std::string* why) {
  const std::string command = "PATH=/usr/sbin:/sbin:/usr/bin:/bin ip " + words + " >/dev/null 2>&1";
  if (system(command.c_str()) == 0) return true;
  if (why) *why = "the system refuses \"ip " + words + "\"";
  return false;
}

// Makes a network of the calling thread's own, its loopback up, where a rule of the highest
// priority can take every route away: the loopback's own routes are looked at after it. The
// network, or -1 with the reason.
int OwnNetwork(std::string* why) {
  if (unshare(CLONE_NEWNET) != 0) {
    *why = std::string("no network of one's own: ") + strerror(errno);
    return -1;
  }
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ifreq request{};
  strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  bool up = fd >= 0 && ioctl(fd, SIOCGIFFLAGS, &request) == 0;
  request.ifr_flags |= IFF_UP | IFF_RUNNING;
  up = up && ioctl(fd, SIOCSIFFLAGS, &request) == 0;
  if (fd >= 0) close(fd);
  if (!up) {
    *why = std::string("the loopback could not be brought up: ") + strerror(errno);
    return -1;
  }
  if (!RunIp("rule add pref 100 lookup local", why) || !RunIp("rule del pref 0", why)) return -1;
  return CurrentNetwork();
}

// Makes the systems of the calling thread's network wait at least so long before they send
// unacknowledged data again (a tick more, the round trip being a few microseconds): each side
// acknowledges at once, so that no delayed acknowledgement lengthens the round trips measured.
bool FirstWait(int milliseconds, std::string* why) {
  FILE* file = fopen("/proc/sys/net/ipv4/tcp_rto_min_us", "we");
  bool done = file && fprintf(file, "%d", milliseconds * 1000) > 0;
  if (file) done = fclose(file) == 0 && done;
  if (!done) {
    *why = std::string("the system does not let a network set its first wait: ") + strerror(errno);
    return false;
  }
  return RunIp("route change local 127.0.0.1 dev lo table local proto kernel scope host src 127.0.0.1 quickack 1",
               why);
}

bool SameEnd(const sockaddr_in& a, const sockaddr_in& b) {
  return a.sin_family == b.sin_family && a.sin_port == b.sin_port && a.sin_addr.s_addr == b.sin_addr.s_addr;
}

// The socket of this process at the other end of the relay's connection, or -1.
int ClientSocketOf(int relayed) {
  sockaddr_in relay{}, client{};
  socklen_t length = sizeof relay;
  if (getsockname(relayed, reinterpret_cast<sockaddr*>(&relay), &length) != 0) return -1;
  length = sizeof client;
  if (getpeername(relayed, reinterpret_cast<sockaddr*>(&client), &length) != 0) return -1;
  DIR* dir = opendir("/proc/self/fd");
  if (!dir) return -1;
  int found = -1;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    const int fd = atoi(entry->d_name);
    sockaddr_in local{}, peer{};
    socklen_t localLength = sizeof local, peerLength = sizeof peer;
    if (fd == relayed || getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) != 0 ||
        getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0)
      continue;
    if (SameEnd(local, client) && SameEnd(peer, relay)) {
      found = fd;
      break;
    }
  }
  closedir(dir);
  return found;
}

int ConnectTo(unsigned short port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  struct sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    fd = -1;
  }
  return fd;
}

}  // namespace

struct CuttableRelay::Link {
  int client = -1;
  int server = -1;
  // The client's own socket, dropping what the relay sends while both ways are lost; or -1.
  int clientSocket = -1;
  std::atomic<bool> cut{false};
  // The relay passes nothing while the way is cut.
  std::atomic<bool> held{false};
  std::atomic<bool> done{false};
};

CuttableRelay::CuttableRelay(unsigned short target, Side side, int firstWaitMs)
    : m_side(side), m_ownNetwork(side == Side::kOwn || firstWaitMs > 0), m_target(target) {
  if (m_ownNetwork) {
    // Made by a thread of its own, so that no other thread of the test changes network; the
    // relay listens there, and reaches the server from the test's network.
    std::thread([this, firstWaitMs] {
      m_network = OwnNetwork(&m_networkError);
      if (m_network >= 0 && firstWaitMs > 0 && !FirstWait(firstWaitMs, &m_networkError)) {
        close(m_network);
        m_network = -1;
      }
      if (m_network >= 0) m_listen = OpenListenSocket(INADDR_LOOPBACK, 0, 16, &m_port);
    }).join();
  }
  if (m_network < 0) m_listen = OpenListenSocket(INADDR_LOOPBACK, 0, 16, &m_port);
  if (m_listen < 0) throw std::runtime_error("relay cannot listen");
  m_thread = std::thread([this] { AcceptLoop(); });
}

CuttableRelay::~CuttableRelay() {
  m_stop = true;
  shutdown(m_listen, SHUT_RDWR);
  if (m_thread.joinable()) m_thread.join();
  for (auto& t : m_workers) t.join();
  for (auto& link : m_links) {
    close(link->client);
    close(link->server);
  }
  close(m_listen);
  if (m_network >= 0) close(m_network);
}

bool CuttableRelay::Route(bool open, std::string* why) {
  if (m_network < 0) {
    if (why) *why = m_networkError;
    return false;
  }
  // Unless the relay holds what the server sends, only what goes to the relay finds no route.
  const std::string cut = m_way == Way::kBoth ? std::string("rule add pref 1 prohibit")
                                              : "rule add pref 1 ipproto tcp dport " + std::to_string(m_port) + " prohibit";
  bool done = false;
  std::thread([&] { done = setns(m_network, CLONE_NEWNET) == 0 && RunIp(open ? "rule del pref 1" : cut, why); }).join();
  return done;
}

bool CuttableRelay::CutLink(Link& link, Way way, std::string* why) {
  // Beyond the client's machine what it sends is lost there; on it, the route holds it back.
  if (m_side == Side::kBeyond && !DropEverything(link.client, why)) return false;
  if (way != Way::kBothLost) return true;
  // What the relay goes on sending is lost before the client's system sees it.
  link.clientSocket = ClientSocketOf(link.client);
  if (link.clientSocket < 0) {
    if (why) *why = "the client's socket is not in this process";
    return false;
  }
  return DropEverything(link.clientSocket, why);
}

bool CuttableRelay::Cut(std::string* why, Way way) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_way = way;
  // New connections first: their first packet is dropped as the rest.
  if (m_side == Side::kBeyond && !DropEverything(m_listen, why)) return false;
  for (auto& link : m_links) {
    if (link->done) continue;
    link->cut = true;
    link->held = way == Way::kBoth;
    AwaitAcknowledged(link->client);
    if (!CutLink(*link, way, why)) return false;
  }
  return m_side == Side::kBeyond || Route(false, why);
}

void CuttableRelay::Open() {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_side == Side::kOwn) Route(true, nullptr);
  LetEverythingThrough(m_listen);
  // The server gave the cut links up long ago, as a real one does after its heart-beats.
  for (auto& link : m_links)
    if (link->cut) shutdown(link->server, SHUT_RDWR);
}

void CuttableRelay::Restore() {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_side == Side::kOwn) Route(true, nullptr);
  LetEverythingThrough(m_listen);
  for (auto& link : m_links) {
    if (!link->cut) continue;
    LetEverythingThrough(link->client);
    if (link->clientSocket >= 0) LetEverythingThrough(link->clientSocket);
    link->clientSocket = -1;
    link->cut = false;
    link->held = false;
  }
}

int CuttableRelay::FirstWaitMs(bool clientSide) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_links.empty()) return -1;
  const int fd = clientSide ? ClientSocketOf(m_links.front()->client) : m_links.front()->client;
  struct tcp_info info;
  socklen_t length = sizeof info;
  if (fd < 0 || getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) return -1;
  return static_cast<int>(info.tcpi_rto / 1000);
}

void CuttableRelay::AcceptLoop() {
  while (!m_stop) {
    struct pollfd p{m_listen, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    int client = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    auto link = std::make_shared<Link>();
    link->client = client;
    link->server = ConnectTo(m_target);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_links.push_back(link);
    if (link->server < 0) {
      shutdown(client, SHUT_RDWR);
      link->done = true;
      continue;
    }
    ++m_relayed;
    m_workers.emplace_back([this, link] { Pass(link); });
  }
}

void CuttableRelay::Pass(const std::shared_ptr<Link>& link) {
  char buffer[16384];
  while (!m_stop && !link->done) {
    struct pollfd p[2] = {{link->client, POLLIN, 0}, {link->server, POLLIN, 0}};
    // A link held is read no more on either side: nothing of the server reaches the client.
    if (poll(p, link->held ? 0 : 2, 100) <= 0 || link->held) continue;
    for (int i = 0; i < 2 && !link->done; ++i) {
      if (!p[i].revents) continue;
      const int from = i == 0 ? link->client : link->server;
      const int to = i == 0 ? link->server : link->client;
      ssize_t n = recv(from, buffer, sizeof buffer, 0);
      bool ok = n > 0;
      for (ssize_t sent = 0; ok && sent < n;) {
        ssize_t r = send(to, buffer + sent, n - sent, MSG_NOSIGNAL);
        ok = r > 0;
        sent += ok ? r : 0;
      }
      if (!ok) {
        shutdown(link->client, SHUT_RDWR);
        shutdown(link->server, SHUT_RDWR);
        link->done = true;
      }
    }
  }
}

CuttableRelay::ClientSide::ClientSide(const CuttableRelay& relay) {
  if (relay.m_network < 0) {
    m_entered = !relay.m_ownNetwork;
    return;
  }
  m_before = CurrentNetwork();
  m_entered = m_before >= 0 && setns(relay.m_network, CLONE_NEWNET) == 0;
}

CuttableRelay::ClientSide::~ClientSide() {
  if (m_before < 0) return;
  (void)setns(m_before, CLONE_NEWNET);
  close(m_before);
}

}  // namespace testserver
