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
//   asked on an ended link --the new link's first answers are in, or it ends too--> (none)
//   answer dropped --someone speaks in the room, or the link ends--> (none)
// Asking again makes any record but `in` asked; someone speaking in the room forgets a record
// that only says the user left it.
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
  // the room's record saying so, for the members and history the server sends behind it.
  Answer Answered(const std::string& room);
  void Enter(const std::string& room);
  // The user leaves the room (or closes its page): out of it, or no longer waiting for it.
  void Leave(const std::string& room);
  // The room is closed to the user (refused, blocked, banned): no record.
  void Forget(const std::string& room);
  // Someone else speaks in the room: it is no longer one the user left.
  void Spoken(const std::string& room);
  // The link ends: the user is in no room; what was still asked for becomes asked on an ended
  // link, in place of what the link before left.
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
  };
  std::map<std::string, Record> m_records;
  uint64_t m_entries = 0;
};

#endif
