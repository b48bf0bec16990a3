// What the system tells of a connected TCP socket, for the link's watch: what waits for the
// peer, what came back and when, and when the system tries the peer again.
#ifndef PARLAVOX_NETWORK_TCPFIGURES_H
#define PARLAVOX_NETWORK_TCPFIGURES_H

#include <cstdint>

struct TcpFigures {
  // Bytes written wait for the peer's system: sent and not acknowledged, or held unsent by this
  // machine although the peer has room for them (the way is cut here: a firewall's rule, no
  // route, the interface gone, and the system puts nothing on the wire).
  bool waits = false;
  // Nothing written waits at all: the system then probes the peer, whose system answers while
  // it is there.
  bool rests = false;
  // How long the peer's system sent nothing (ms): an acknowledgement, an answered probe or data,
  // anything it sent counts.
  unsigned silence = 0;
  // How long since the system last put data on the wire, or tried to (ms).
  unsigned lastTry = 0;
  // The smoothed round trip (µs).
  unsigned roundTrip = 0;
  unsigned unsent = 0;
  // Bytes the peer's system acknowledged, and data segments the system sent or tried to send,
  // each counted from the connection's start.
  uint64_t acknowledged = 0;
  uint64_t tries = 0;
};

// The socket's figures; false when the system does not tell them all.
bool ReadTcpFigures(int fd, TcpFigures* figures);

// Bytes written on the socket and not yet acknowledged by the peer, sent or not; -1 if unknown.
int UnacknowledgedBytes(int fd);

// How long until the system tries again to get data waiting on the socket to the peer (a
// retransmission, or a new try at data it holds unsent), in ms, as the system reports the
// socket's timer; -1 when no such try is due or the system does not tell. The calling thread
// must be in the socket's network.
long NextTryMs(int fd);

#endif
