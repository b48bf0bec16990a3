// A TCP relay on loopback between clients and a server whose way can be cut as a network cuts
// it: from then on the system itself drops every packet a client sends (a socket filter that lets
// nothing through, so not even an acknowledgement or an answer to a probe comes back), the relay
// sends nothing more, and new connections go unanswered, until the way opens again.
// The way can also be cut on the clients' own machine: the clients then connect from a network
// of their own (the relay listens there), and a cut leaves that network no route at all, so that
// their system puts nothing they send on the wire and holds it unsent, as behind a firewall's
// rule or with the interface gone.
// A cut may also drop only what the clients send, what the server sends still reaching them; or
// drop both ways while the relay goes on passing what the server sends, lost on the way as a
// network loses it, the relay's system sending it again as the server's does.
#ifndef PARLAVOX_TESTS_TESTSERVER_CUTTABLERELAY_H
#define PARLAVOX_TESTS_TESTSERVER_CUTTABLERELAY_H

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "network/sslManager.h"

namespace testserver {

// While one lives, the links connected watch for a silent peer with short figures: one that is
// gone is noticed within a few seconds (the system's probes start after a second at rest).
class ShortLinkWatch {
 public:
  ShortLinkWatch() : m_before(SSLManager::GetLinkWatch()) { SSLManager::SetLinkWatch({1, 1, 2, 2000, 2500, 1500, 250}); }
  ~ShortLinkWatch() { SSLManager::SetLinkWatch(m_before); }
  ShortLinkWatch(const ShortLinkWatch&) = delete;
  ShortLinkWatch& operator=(const ShortLinkWatch&) = delete;

 private:
  SSLManager::LinkWatch m_before;
};

class CuttableRelay {
 public:
  enum class Side {
    kBeyond,  // beyond the clients' machine: what they send is lost on the way
    kOwn,     // on the clients' machine: what they send never leaves it
  };
  // What a cut stops.
  enum class Way {
    kBoth,       // both ways: the relay holds what the server sends until the way opens
    kBothLost,   // both ways: what the server sends goes on, and is lost on the way
    kOutbound,   // only what the clients send: the server's messages still reach them
  };
  // Relays every connection to 127.0.0.1:target. With a first wait (ms), the clients connect from
  // a network of their own, on either side, whose systems wait that long at least before they
  // send unacknowledged data again, as a network with a longer round trip than the loopback's.
  explicit CuttableRelay(unsigned short target, Side side = Side::kBeyond, int firstWaitMs = 0);
  ~CuttableRelay();
  CuttableRelay(const CuttableRelay&) = delete;
  CuttableRelay& operator=(const CuttableRelay&) = delete;

  unsigned short Port() const { return m_port; }
  // Cuts the way; false, with the reason, when the system refuses to drop the packets. Both ways
  // lost need the clients' sockets in this process.
  bool Cut(std::string* why, Way way = Way::kBoth);
  // Opens the way again: the links that were cut stay dead (their server side is closed), new
  // connections are relayed.
  void Open();
  // Opens the way again as a network does after a short outage: the links that were cut live
  // on, and what their systems send again now gets through.
  void Restore();
  int Relayed() const { return m_relayed; }
  // The wait before the system sends unacknowledged data of the first link again (ms): on its
  // client's side (the client's socket in this process) or on the relay's; -1 if unknown.
  int FirstWaitMs(bool clientSide);

  // While one lives, the thread connects from the clients' side: for a relay cut on the clients'
  // own machine, from their network (false when there is none to enter).
  class ClientSide {
   public:
    explicit ClientSide(const CuttableRelay& relay);
    ~ClientSide();
    ClientSide(const ClientSide&) = delete;
    ClientSide& operator=(const ClientSide&) = delete;
    bool Entered() const { return m_entered; }

   private:
    int m_before = -1;
    bool m_entered = true;
  };

 private:
  struct Link;
  void AcceptLoop();
  void Pass(const std::shared_ptr<Link>& link);
  // The clients' own network has a route again or none at all; false, with the reason, when
  // the system refuses.
  bool Route(bool open, std::string* why);
  // Drops, as the way is cut, what the link's client and (both ways lost) the relay send.
  bool CutLink(Link& link, Way way, std::string* why);

  Side m_side;
  // The way each link's client gets what the server sends while the way is cut.
  Way m_way = Way::kBoth;
  // Whether the clients connect from a network of their own, and that network, or -1.
  bool m_ownNetwork = false;
  int m_network = -1;
  std::string m_networkError;
  int m_listen = -1;
  unsigned short m_port = 0;
  unsigned short m_target;
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_relayed{0};
  std::thread m_thread;
  std::mutex m_mutex;
  std::vector<std::shared_ptr<Link>> m_links;
  std::vector<std::thread> m_workers;
};

}  // namespace testserver

#endif
