// One connection of the program, plain TCP or TLS (directly or through an HTTP proxy),
// and the stream of ASN.1 messages carried on it. Every message goes out through the link's
// queue and its writer thread, which runs from the moment the link is open: no sender ever
// waits on the network.
#ifndef PARLAVOX_NETWORK_SSLMANAGER_H
#define PARLAVOX_NETWORK_SSLMANAGER_H

#include <openssl/bio.h>
#include <openssl/ssl.h>

#include <atomic>
#include <cstdint>
#include <ctime>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "OCTET_STRING.h"
#include "asn_application.h"
#include "network/sendQueue.h"
#include "network/tcpFigures.h"
#include "network/sslLibrary.h"

struct Date;
typedef struct Date Date_t;

class SSLManager {
 public:
  // Size of the encode buffer and of the receive buffer; no message sent may be larger.
  static const int kBufferSize = 65536;
  // A message that announces or takes more bytes than this is refused as a failed read.
  static const long kMaxMessageSize = 16L * 1024 * 1024;
  // Bounds of the outgoing queue once the writer runs: past either, a message is refused.
  static const size_t kMaxQueuedMessages = 8192;
  static const size_t kMaxQueuedBytes = 16 * 1024 * 1024;
  // How long CloseWhenSent lets the queued messages go out before it closes anyway (ms).
  static const int kCloseGrace = 2000;

  SSLManager();
  // Wraps a connection that is already made (an accepted socket); plain, no TLS. Its writer
  // runs at once.
  explicit SSLManager(BIO* bio);
  virtual ~SSLManager();
  SSLManager(const SSLManager&) = delete;
  SSLManager& operator=(const SSLManager&) = delete;

  // A newly allocated request of the given type with no alternative selected, or null.
  virtual void* EmptyRequest(asn_TYPE_descriptor_t* type) = 0;

  // Opens the connection; true when connected. certName is the common name the server's
  // certificate must carry; trustDir holds "parlavox.pem" ("./" when empty); proxyHost null
  // means a direct connection. It holds no lock while it waits on the network: a close from
  // another thread ends it at once, and it fails on an object that was closed before. Once
  // connected, the link's writer runs.
  bool ConnectTo(const char* host, unsigned short port, const char* certName, bool tls,
                 const std::string& trustDir, const char* proxyHost, unsigned short proxyPort);
  // Opens a TCP tunnel to host:port through an HTTP proxy; the socket's BIO (which does not
  // close the socket), or null.
  BIO* ConnectToProxy(const char* proxyHost, unsigned short proxyPort, const char* host,
                      unsigned short port);
  // Closes and releases the connection now, dropping what is queued; a later send fails
  // cleanly, a waiting read or connection attempt ends. Safe from any thread; never waits
  // on the network.
  void CloseConnection();
  // Closes the link as CloseConnection does, as one that failed: what the system still holds to
  // be sent is dropped and the peer's system is told that the link is reset, so that a message
  // that had not reached the peer by now never does. A link already closed is left as it ended.
  void ResetConnection();
  // Closes once the messages queued so far went out, or kCloseGrace later at most; returns
  // at once. Without an open link it is CloseConnection.
  void CloseWhenSent();
  // Waits until the link is closed (by CloseWhenSent once its messages went out, by a failure
  // or by CloseConnection), at most `milliseconds`; true once it is.
  bool WaitClosed(int milliseconds) const;
  // Queues the bytes for the link's writer and returns at once: true when queued; false when
  // the link is not open (yet, or any more) or the queue is over its bound.
  bool Write(const unsigned char* bytes, int length);
  // Checks the message against its constraints and DER-encodes it on the caller's thread,
  // then queues it as Write does: false also when it breaks a constraint or its encoding
  // is larger than kBufferSize.
  bool GenericEncoder(asn_TYPE_descriptor_t* type, void* message);
  // The next message of the type read from the connection; an empty request on any failure.
  void* GenericDecoder(asn_TYPE_descriptor_t* type);

  const std::string& GetPeerAddress() const { return m_peerAddress; }

  // The bytes of messages queued so far, counted as one stream from the link's start; a sender
  // reads it right after its message was queued to know where the message ends.
  uint64_t QueuedBytes() const { return m_queuedBytes; }
  // How far in that stream the peer's system acknowledged whole batches of messages, also once
  // the link has ended: a message ending past it may not have reached the peer.
  uint64_t DeliveredBytes();

  // Longest wait for a TCP connection, a proxy answer, a TLS handshake, or the writer's wait
  // on a socket that takes nothing (the link is then closed), in milliseconds. A link that the
  // system watches (see LinkWatch) is never closed by the writer's wait: the watch decides.
  static void SetConnectTimeout(int milliseconds);
  static int GetConnectTimeout();

  // How each link the program connects is watched for a peer that is gone (a network that
  // dropped the way, a laptop woken elsewhere), or that no longer gets what the program sends (a
  // way cut in one direction, what the server sends still arriving). A peer whose system still
  // answers is never cut, however long it stays silent: only what the systems exchange counts,
  // never a message of the server's. The program sends things of its own accord (heart-beat
  // answers, the automatic "no activity" status), so a send may come at any moment of a silence.
  // Linux applies the figures so:
  // - At rest, the system probes the peer idleSeconds after the last thing received (an answered
  //   probe counts), then every intervalSeconds: probes 10, 20, 30 ... s after the last receipt.
  //   Its own end comes at the first probe once nothing came for unacknowledgedMs (130 s); the
  //   writer's, below, comes first.
  // - With data unacknowledged there are no probes: the system sends the data again after a
  //   first wait (0.2 s on loopback, a round trip more elsewhere), then each time once more as
  //   long after the send (0.2, 0.4, 0.8, ... 27, 53, 106 s after it on loopback), and ends the
  //   link unacknowledgedMs after the send. The try that follows an outage comes less than twice
  //   the outage and a first wait after a send made in it (the try before fell inside the
  //   outage, and the next wait is as long as all the waits before it and the first): after a
  //   minute's outage with a line sent s seconds into it, up to 120 - s seconds and a first wait
  //   after the outage began. 125 s lets that try through for a first wait of up to 5 s,
  //   whenever the line was sent. Data that this machine cannot put on the wire at all (the way
  //   cut here: a firewall's rule, no route, the interface gone) is held unsent and tried again
  //   after the same waits.
  // - The system counts that time from the send, which may come long into a silence (a send 99 s
  //   into a silence for good would end the link 224 s into it); and with the way cut one way,
  //   what the peer's system sends again for want of acknowledgements keeps resetting its count
  //   of data held unsent. So the link's writer ends the link itself:
  //   - at rest, once nothing was received for silentMs (the probes went unanswered);
  //   - with data waiting for the peer (unacknowledged, or held unsent while the peer has room
  //     for it), once nothing was received for silentMs; or, the peer heard all along without
  //     acknowledging any of it (heard from the first thing received later than the answer could
  //     take after the data began to wait, whatever comes meanwhile, and a try at the data since
  //     unanswered), once twice heardMs passed since the last sign that what the program sends
  //     got through (the link found at rest, all it sent acknowledged, or part of the data
  //     acknowledged), and heardMs since the peer was first heard: a way cut one way is watched
  //     as one cut both ways from its last sign;
  //   - but when the system's next try at the data, or the answer to its last, falls within
  //     lateTryMs of that moment (of twice heardMs from the last sign, for a peer heard all
  //     along), the writer waits for that answer first: the try after an outage comes after that
  //     moment when the outage lasted about a minute, whichever way it cut. The next try is due
  //     when the system reports the socket's timer to run out, and may come as late as the
  //     system's timer wheel fires it: by an eighth of the timer's length at most, and by 2.05 s
  //     at most on a 250 Hz kernel (1-2 s after a minute's outage); a try that could come past
  //     that time is not waited for.
  //   A peer whose window is shut holds data back while its system answers: that is left to the
  //   system's timers.
  // So, the last receipt before an outage being at most idleSeconds old: an outage at rest of up to
  // 90 s is survived (the probe after it is answered at most 100 s after the last receipt); an
  // outage of 45 s with a line sent at any moment of it is survived whatever the server sends; and
  // so is one of a minute with a line sent in it, wherever it begins in the keep-alive cycle, the
  // line up to 4 s into it where the system first waits 0.2 s (loopback: the system's try after the
  // outage shows on its timer up to 107 s after the line, 121 s after the last receipt, its timers
  // for the tries before rounded up). Cut one way, the same with the line sent up to 4 s after the
  // last sign that what was sent got through, and with the program's answer to the server's
  // heart-beat sent 7 s or more into the outage. A link silent for good is seen lost within 110 s
  // of its last receipt at rest, and within 125 s with data waiting (past 110 s only for a try of
  // the system's then due); one whose sends never arrive, once 100 s passed since the last sign
  // that they got through and heardMs since what the peer sent after the program's next send (the
  // server's heart-beat and the program's answer at the latest, the server's system sending it
  // again at once), or up to 115 s after that sign for a try of the system's then due. Each within
  // two minutes of the cut but when a try of the system's falls in the last 5 s of the writer's
  // wait, the writer looking once a second while data waits, and at rest when the silence reaches
  // silentMs.
  // The probe count is what a system without the bound on unacknowledged time goes by: it ends
  // a link at rest 100 s after the last receipt.
  struct LinkWatch {
    int idleSeconds = 10;
    int intervalSeconds = 10;
    int probes = 9;
    int unacknowledgedMs = 125000;
    int silentMs = 110000;
    int heardMs = 50000;
    int lateTryMs = 15000;
  };
  // Taken by the links connected from then on.
  static void SetLinkWatch(const LinkWatch& watch);
  static LinkWatch GetLinkWatch();

 protected:
  // Reads some bytes into buffer; the result of the read (0 or less is a failure).
  int ReadSome(unsigned char* buffer, int size);

 private:
  enum class Wait { kReady, kTimedOut, kClosed };
  // What a connection attempt opens, kept apart until the attempt succeeds.
  struct Opening;

  // Waits until fd is ready for events, the time is up (-1: never) or the link is closed.
  Wait WaitFor(int fd, short events, int timeout) const;
  bool ConnectPlain(Opening& opening, const char* host, unsigned short port);
  bool ConnectTls(Opening& opening, const char* host, unsigned short port, const char* certName,
                  const std::string& trustDir, const char* proxyHost, unsigned short proxyPort);
  // Makes what the attempt opened the link's, and starts its writer.
  bool Publish(Opening& opening);
  // Starts the writer thread (the lock held, the link open).
  void StartWriterLocked();
  int OpenSocket(const char* host, unsigned short port, std::string* error);
  // Asks the system to watch the connected socket as GetLinkWatch says; the writer watches
  // for the rest from then on.
  void WatchLink(int fd);
  // The link's socket, or -1 once closed.
  int LinkSocket();
  // The socket under the TLS state or the plain BIO, -1 if none (the lock held).
  int SocketLocked() const;
  // The writer's look at the link as the watch goes (see LinkWatch): kLinkEnded once it ended the
  // link as a failed one, else the wait before its next look (ms; -1: none due, a link it does
  // not watch or the system's to watch).
  static const int kLinkEnded = -2;
  int Watch(int fd);
  // Notes what waits for the peer at a look, and whether the peer was heard since without
  // acknowledging it.
  void NoteWaiting(const TcpFigures& figures, int64_t now);
  // Whether the peer, heard since, let a try at the data go unanswered.
  bool HeardAllAlong(const TcpFigures& figures, int64_t now) const;
  // When the answer to the system's last or next try at the data waiting is due (ms of the steady
  // clock), or 0 when no try is worth waiting for.
  int64_t AwaitedAnswer(int fd, const TcpFigures& figures, int64_t now);
  // Ends the link as a failed one, telling why.
  int EndLink(const char* why, const TcpFigures& figures);
  // The writer's wait between two looks at a link with data waiting (ms).
  int WatchSlice() const;
  // What DeliveredBytes says while the link is open (the lock held).
  uint64_t DeliveredLocked();
  // Whether the link was closed on purpose (a close asked for, not a failure).
  bool ClosedOnPurpose();
  // Asks the proxy on fd for a tunnel to host:port; true when it answered with success.
  bool OpenTunnel(int fd, const char* host, unsigned short port);
  bool Handshake(SSL* ssl, int fd, std::string* error);
  bool CheckPeer(SSL* ssl, const char* certName);
  void CloseLocked();
  // Ends the socket under the connection: shut down, or reset when the link failed.
  void EndSocketLocked(int fd);
  bool Encode(asn_TYPE_descriptor_t* type, void* message, std::vector<uint8_t>* out);
  void WriterLoop();
  // Notes that the queue's stream reaches `end` with a message just queued.
  void NoteQueued(uint64_t end);
  // Notes where the batch that ends the stream at `queued` ends on the socket.
  void NoteWritten(uint64_t queued);
  // The writer's write of a batch: all the bytes, waiting for the socket without the lock
  // (at most the send time-out between two steps); a failure closes the link.
  bool WriteAll(const unsigned char* bytes, int length);
  // One write step under the lock: bytes written, 0 to wait for events, -1 on failure.
  int WriteStep(const unsigned char* bytes, int length, int* fd, short* events);

  BIO* m_bio = nullptr;
  SSL_CTX* m_ctx = nullptr;
  SSL* m_ssl = nullptr;
  unsigned char m_receiveBuffer[kBufferSize];
  int m_held = 0;
  int m_needRead = 1;
  // The connection's socket; closed by the destructor only, so that a reader waiting on it
  // never waits on a descriptor that was reused.
  int m_socket = -1;
  // Readable from the moment the link is closed, so that every wait on it ends at once.
  int m_closedEvent = -1;
  bool m_closed = false;
  // Set after a fatal TLS error: the close then sends no close notification.
  bool m_fatal = false;
  std::string m_peerAddress;
  // Guards the connection (BIO, TLS state, flags) for one short step at a time; nothing
  // waits on the network while holding it.
  std::mutex m_mutex;
  SendQueue m_queue{kMaxQueuedMessages, kMaxQueuedBytes};
  std::thread m_writer;
  // Set once the link is open and its writer runs; senders refuse before.
  std::atomic<bool> m_writerStarted{false};
  // When CloseWhenSent gives up on the queue (steady clock, nanoseconds; 0: not asked).
  std::atomic<int64_t> m_closeBy{0};
  // The writer's own watch of a link the system watches: nothing received for this long, at rest
  // or with data waiting for the peer, ends it (ms; 0: a link not watched); and the watch's other
  // figures, taken before the writer starts.
  std::atomic<int> m_silentMs{0};
  LinkWatch m_watch;
  // The writer's account of the data waiting for the peer (its thread only; ms of the steady
  // clock): since when it waits (or was last acknowledged in part), the writer's last look at it,
  // when the peer was first heard since without acknowledging it, with the system's count of tries
  // then, and when the system's next try at it is due as its timer showed it, with the count of
  // tries then and the timer's length.
  struct Waiting {
    bool waits = false;
    uint64_t acknowledged = 0;
    int64_t since = 0;
    int64_t looked = 0;
    int64_t heard = 0;
    uint64_t triesWhenHeard = 0;
    int64_t nextTry = 0;
    uint64_t triesThen = 0;
    int64_t timerMs = 0;
  };
  Waiting m_waiting;
  // The last moment what was sent is known to have got through (its thread only).
  int64_t m_wayOut = 0;
  std::atomic<uint64_t> m_queuedBytes{0};
  // Where the batches written end, in the queue's stream and on the socket, oldest first, from
  // the last one known acknowledged (under the lock); and the delivered bytes once closed.
  struct Written {
    uint64_t queued;
    uint64_t socket;
  };
  std::deque<Written> m_written;
  uint64_t m_delivered = 0;
};

// Traces an error with its place and prints OpenSSL's error queue to standard error.
void handle_error(const char* file, int line, const char* message);

// Sets an OCTET STRING (or IA5String, UTF8String) to a fresh malloc'ed copy of the bytes.
void SetOctetString(OCTET_STRING_t* string, const void* bytes, int size);
void SetOctetString(OCTET_STRING_t* string, const std::string& text);
// Frees only the copy, leaving the value empty.
void FreeOctetString(OCTET_STRING_t* string);
std::string OctetStringToString(const OCTET_STRING_t& string);
// Local time of the date at midnight; each non-null out-parameter gets its field.
time_t DateToTime(const Date_t& date, int* day, int* month, int* year);

#endif
