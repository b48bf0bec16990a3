// Where the user stands with each chat room towards the server, one record per room and one
// state per record, for site rooms, private rooms of several and one-to-one rooms alike: asked
// for, in it, or left while the server had still to answer. A room with no record is one the
// user neither is in nor waits for.
//
// The life of a record:
//   (none) --Ask--> asked --answer: in--> in --Leave--> (none)
//   asked --Leave--> left while asked --its answer--> answer dropped
//   asked, left while asked --the link ends--> asked on an ended link
//   asked on an ended link --its late answer--> answer dropped
//   asked on an ended link --a later link's own first answers are in--> (none)
//   answer dropped --a later answer, someone speaks in the room, or the link ends--> (none)
// Asking again makes any record but `in` asked; someone speaking in the room forgets a record
// that only says the user left it.
//
// The server answers each request once, a link's requests in their order, and delivers what it
// still held of an ended link on the next one, ahead of that link's own answers; a link that ends
// before the server delivered anything on it (an attempt that never logged in among them) leaves
// all of that held for the one after. A record counts
// the answers still to come for it, so that each answer is matched to its request: an answer
// with none to come is the server or the other person opening the room, whatever the user did
// with an earlier request; a user who left the room drops the answers of all the requests she
// made, and only them.
#ifndef PARLAVOX_CORE_ROOMREQUESTS_H
#define PARLAVOX_CORE_ROOMREQUESTS_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class RoomRequests {
 public:
  enum class State {
    kNone,              // no record
    kAsked,             // asked for on the current link, the answer not in yet
    kIn,                // the server let the user in, on the current link
    kLeftWhileAsked,    // left by the user on the current link before the answer came
    kAskedOnEndedLink,  // asked for on the last ended link and not again since
    kAnswerDropped,     // its answer came for a room the user had left: what comes with it too
  };
  // What to do with a server's answer about a room.
  enum class Answer {
    kAsked,    // the answer to the user's request on this link
    kUnasked,  // nothing was asked: the server (or the other person) opens the room
    kIn,       // the user is in the room already
    kDropped,  // the user left the room since asking for it
  };

  State StateOf(const std::string& room) const;
  bool IsIn(const std::string& room) const { return StateOf(room) == State::kIn; }
  bool IsAsked(const std::string& room) const { return StateOf(room) == State::kAsked; }
  // The user left the room while asking for it: its answer, members and history are dropped.
  bool IsLeft(const std::string& room) const;
  // The rooms the user is in, in the order the server let the user in.
  std::vector<std::string> RoomsIn() const;

  // A request for the room went out on the current link (no change for a room the user is in);
  // focus: the user asked from the other
  // person's row, and the room's page takes the keyboard when it opens.
  void Ask(const std::string& room, bool focus);
  // Asked already: the page takes the keyboard when the room opens.
  void WantFocus(const std::string& room);
  // Whether the page is to take the keyboard; asked once per request.
  bool TakeFocus(const std::string& room);
  // The server's answer about the room has come: what to do with it. A dropped answer leaves
  // the room's record saying so, for the members and history the server sends behind it, until
  // the next answer, which no request of the user's awaits any more. An answer to a request of
  // the current link tells that the server has delivered what it held of the ended one.
  Answer Answered(const std::string& room);
  void Enter(const std::string& room);
  // The user leaves the room (or closes its page): out of it, or no longer waiting for it; the
  // answers still to come for it are dropped.
  void Leave(const std::string& room);
  // The room is closed to the user (refused, blocked, banned): no record.
  void Forget(const std::string& room);
  // Someone else speaks in the room: it is no longer one the user left, once no answer of hers
  // is to come.
  void Spoken(const std::string& room);
  // The link ends (or an attempt fails): the user is in no room; what was still asked for
  // becomes asked on an ended link, beside what earlier links left that the server still holds.
  void LinkEnded();
  // The new link has answered one of its own requests: the server has delivered whatever it
  // still held of the ended link's, and no later answer is a late one.
  void NewLinkAnswered();

 private:
  struct Record {
    State state = State::kNone;
    bool focus = false;
    // When the user entered the room (counted): the rooms are listed in that order.
    uint64_t entered = 0;
    // Requests for the room not answered yet: of the current link, and of the ended ones whose
    // answers the server still holds.
    unsigned asked = 0;
    unsigned held = 0;
  };
  // Whether an answer of the user's requests is still to come for the room.
  static bool Awaited(const Record& record) { return record.asked + record.held > 0; }
  std::map<std::string, Record> m_records;
  uint64_t m_entries = 0;
};

#endif
