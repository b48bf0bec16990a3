// The main window and the chat rooms: a site's room opened or refused, a subscription answered,
// a room closed, a private room made, typing, incoming messages, and what the panels ask about
// rooms (subscribe, leave, open a private room).
#include <wx/msgdlg.h>
#include <wx/wupdlock.h>

#include <ctime>

#include "core/application.h"
#include "core/guiEvents.h"
#include "gui/rooms/chatRoomPanel.h"
#include "gui/rooms/chatRoomsNotebook.h"
#include "gui/rooms/commentsFrame.h"
#include "gui/contacts/contactsPanel.h"
#include "gui/mainFrame.h"
#include "gui/notifyFrame.h"
#include "gui/sites/sitesPanel.h"
#include "gui/soundPlayer.h"
#include "gui/toolBar.h"
#include "gui/sites/webSitesShortFrame.h"
#include "model/config.h"
#include "model/log.h"
#include "model/message.h"
#include "model/stringConversion.h"
#include "model/urlContactInfo.h"
#include "model/urlInfo.h"
#include "widgets/shownText.h"

namespace {

// A null record reads as NOTIFICATION_NOT_SET instead of being dereferenced, so a missing sender,
// site or own record never decides alone whether a notice is shown.
t_notification_status Setting(const ContactInfo* record, const char* key) {
  return record ? record->GetNotification(key) : NOTIFICATION_NOT_SET;
}

// Same rule as the overload above, for a site's record.
t_notification_status Setting(const URLInfo* record, const char* key) {
  return record ? record->GetNotification(key) : NOTIFICATION_NOT_SET;
}

// The site's value, or the user's saved one when the site's is not set.
bool SiteOrOwnSetting(const URLInfo* site, const char* key) {
  // The site's setting is passed first and the user's own record from Config second, matching the
  // fallback the comment above describes.
  return IsNotificationOn(Setting(site, key), Setting(Config::GetInstance()->GetContactInfo(), key));
}

// The longest name or login a notice shows whole.
constexpr size_t kShownName = 64;

// AddNotification may give no frame back; nothing pops up then.
void PopUp(NotifyFrame* frame) {
  if (frame) frame->Popup();
}

}  // namespace

// The update locker holds back repaints until the handler returns, so the new site panel and its
// comments window are drawn once, not step by step.
void MainFrame::ReceiveOpenChatRoomAck(wxCommandEvent& event) {
  TRACE_START_ARGS("%d", event.GetInt());
  wxWindowUpdateLocker noUpdates(this);
  if (event.GetInt() == GUI_OPEN_CHATROOM_OK) {
    // On OK with no site attached to the event, nothing is added and no notice is given.
    const URLInfo* site = ManagerEvent::SiteOf(event);
    if (site) {
      const wxString name = std2wx(m_manager->GetChatRoomName(site->GetURL()));
      m_sitesPanel->AddSitePanel(*site, name);
      m_sitesPanel->Refresh(true);
      // Each opened site gets its comments window here, made with this window as both parent and
      // owner.
      CommentsFrame::CreateCommentsFor(this, this, m_manager, *site);
      const ContactInfo* own = m_manager->GetOwnContactInfo();
      // The user is counted among the site's users, so others is the rest: with GetNbrUsers() at 5
      // the pop-up says 4 Parlavoxers, and with 1 there is neither pop-up nor sound.
      const int others = site->GetNbrUsers() - 1;
      if (others > 0 && IsNotificationOn(Setting(site, "open-visual"), Setting(own, "open-visual")))
        PopUp(NotifyFrame::AddNotification(NotifyAction(NOTIFY_ACTION_SUBSCRIBE, site->GetURL()), _("Open site"),
                                           shown::OneLine(name, kShownName), *wxBLUE, wxString::Format(_("%d Parlavoxers"), others), *wxBLUE));
      if (others > 0 && IsNotificationOn(Setting(site, "open-bell"), Setting(own, "open-bell")))
        sound::Play("sounds/online.wav");
      // The sites manager exists only once it has been opened; until then the site's recommended
      // sites are not passed on.
      if (m_sitesManager) m_sitesManager->AddRecommendedSites(site->GetRecommendedSites());
    }
  } else if (event.GetInt() == GUI_OPEN_CHATROOM_FAILED) {
    // The event's string names where the service was refused and is shown as the red second line.
    PopUp(NotifyFrame::AddNotification(NotifyAction(NOTIFY_ACTION_NONE), _("Notification"),
                                       _("Service not authorized on"), *wxRED, event.GetString(), *wxRED));
  } else {
    // Any other code is only logged.
    TRACE_INFO("inconnu (%d)", event.GetInt());
  }
  TRACE_END();
}

// The first string is the room's URL; an event without strings is dropped before anything is
// traced or changed.
void MainFrame::ReceiveSubscribeChatRoomAck(wxCommandEvent& event) {
  const wxArrayString& strings = ManagerEvent::StringsOf(event);
  if (strings.empty()) return;
  const std::string url = wx2std(strings[0]);
  TRACE_START_ARGS("%d, %s", event.GetInt(), url.c_str());
  wxWindowUpdateLocker noUpdates(this);
  // The name is cut to kShownName and kept on one line, for every notice this handler shows.
  const wxString name = shown::OneLine(m_manager->GetChatRoomName(url), kShownName);
  switch (event.GetInt()) {
    case GUI_SUBSCRIBE_CHATROOM_OK: {
      // These are the members subscribed apart from the user, whose own record is put in front
      // further on.
      std::vector<ContactInfo*> members = m_manager->GetSubscribedContacts(url);
      // The notebook reads the number of members beside the URL.
      ManagerEvent withCount(event.GetEventType(), event.GetId());
      // The count is appended before the own record is inserted, so it leaves the user out: with 3
      // members the strings end in "3" while the notebook receives a list of 4.
      wxArrayString texts(strings);
      texts.Add(wxString::Format("%d", int(members.size())));
      withCount.SetStrings(texts);
      withCount.SetInt(event.GetInt());
      if (ContactInfo* own = m_manager->GetOwnContactInfo()) members.insert(members.begin(), own);
      // The notebook is shown before it takes the acknowledgement and the members, so the new
      // room's page appears in a visible window.
      m_chatRooms->Show(true);
      m_chatRooms->OnSubscribeChatRoomAck(withCount);
      m_chatRooms->AddContacts(url, members, false);
      m_sitesPanel->SwitchSubscribeChatRoom(url, true);
      const URLInfo* site = m_manager->GetURLInfo(url);
      // Clicking this notice focuses the room, unlike the refusal notices below.
      if (SiteOrOwnSetting(site, "subscribe-visual"))
        PopUp(NotifyFrame::AddNotification(NotifyAction(NOTIFY_ACTION_FOCUS_CHATROOM, url), _("Subscribe chatroom"),
                                           _("Subscribe to"), *wxBLUE, name, *wxBLUE));
      if (SiteOrOwnSetting(site, "subscribe-bell")) sound::Play("sounds/online.wav");
      // The toolbar shows the notebook's count, which now includes the new room.
      m_toolBar->SetChatRoomsCount(m_chatRooms->GetNbrChatRooms());
      break;
    }
    // The room's page is told why it was refused; multiple private rooms get no pop-up, only the
    // page text.
    case GUI_SUBSCRIBE_CHATROOM_FAILED:
      m_chatRooms->RoomRefused(url, _("The server refused to let you into this chatroom again."));
      if (!m_manager->IsMultiplePrivateChatRoom(url))
        PopUp(NotifyFrame::AddNotification(NotifyAction(NOTIFY_ACTION_NONE), _("Subscribe chatroom"),
                                           _("Subscribe to ") + name + _(" failed"), *wxRED, wxString(), *wxBLUE));
      break;
    case GUI_SUBSCRIBE_CHATROOM_BANNED:
      m_chatRooms->RoomRefused(url, _("You are banned from this chatroom."));
      if (!m_manager->IsMultiplePrivateChatRoom(url))
        PopUp(NotifyFrame::AddNotification(NotifyAction(NOTIFY_ACTION_NONE), _("Notification"),
                                           _("You are banned from"), *wxRED, name, *wxBLUE));
      break;
    case GUI_SUBSCRIBE_CHATROOM_BLOCKED:
      m_chatRooms->RoomRefused(url, _("This chatroom could not be entered again."));
      // The blocked contact's login and nickname come as the second and third strings; with fewer,
      // only the page's refusal text is shown.
      if (strings.size() >= 3) ShowBlockedRoom(url, wx2std(strings[1]), wx2std(strings[2]));
      break;
    default:
      // A site's room refused because of a block.
      m_chatRooms->RoomRefused(url, _("This chatroom could not be entered again."));
      break;
  }
  TRACE_END();
}

// A private room with a contact who cannot be reached: said in a pop-up and in the room itself.
void MainFrame::ShowBlockedRoom(const std::string& url, const std::string& login, const std::string& nickname) {
  // The notice depends on the contact: an unknown login gives "can not communicate with", one the
  // user blocked gives "You have blocked", any other "You have been blocked by".
  const ContactInfo* contact = m_manager->GetContactInfo(login);
  wxString notice = _("You have been blocked by ");
  if (!contact) notice = _("You can not communicate with ");
  else if (contact->IsBlocked()) notice = _("You have blocked ");
  const wxString who = shown::OneLine(nickname, kShownName) + " (" + shown::OneLine(login, kShownName) + ")";
  // The pop-up's line drops the notice's trailing space, while the room's line below keeps it
  // before the name.
  PopUp(NotifyFrame::AddNotification(NotifyAction(NOTIFY_ACTION_NONE), _("Notification"), notice.Strip(wxString::trailing),
                                     *wxRED, who, *wxBLUE));
  // The same notice is written in the room as a line from the administrator, stamped with the
  // current time.
  Message roomNotice(url, "ADMIN", wx2std(_("Administrator")), wx2std(notice + who), time(nullptr), false);
  m_chatRooms->AddMessage(&roomNotice);
}

// The room's name is clipped to kShownName before it goes into the close notice.
void MainFrame::ReceiveCloseChatRoom(wxCommandEvent& event) {
  const std::string url = wx2std(event.GetString());
  TRACE_START_ARGS("%s", url.c_str());
  wxWindowUpdateLocker noUpdates(this);
  // The count is read before RemoveURL takes the site's panel away.
  const int shown = m_sitesPanel->GetContactsCount(url);
  // Notices come only when the site's panel was removed here, the event's int is 0 and the site
  // showed at least one contact.
  if (m_sitesPanel->RemoveURL(url) && event.GetInt() == 0 && shown > 0) {
    const URLInfo* site = m_manager->GetURLInfo(url);
    const ContactInfo* own = m_manager->GetOwnContactInfo();
    if (IsNotificationOn(Setting(site, "close-visual"), Setting(own, "close-visual")))
      PopUp(NotifyFrame::AddNotification(NotifyAction(NOTIFY_ACTION_NONE), _("Close site"),
                                         shown::OneLine(m_manager->GetChatRoomName(url), kShownName), *wxBLUE,
                                         wxString(), *wxBLUE));
    if (IsNotificationOn(Setting(site, "close-bell"), Setting(own, "close-bell"))) sound::Play("sounds/offline.wav");
  }
  // The panel refresh, the contacts panel's switch and the comments window's close happen whether
  // or not a notice was shown.
  m_sitesPanel->Refresh(true);
  m_contactsPanel->SwitchSubscribeChatRoom(url, false);
  CommentsFrame::SiteClosed(url);
  TRACE_END();
}

void MainFrame::ReceiveCreateVirtualChatRoomAck(wxCommandEvent& event) {
  // An event without its room record is dropped.
  const URLContactInfo* room = ManagerEvent::RoomContactOf(event);
  if (!room) return;
  TRACE_START_ARGS("%s, %s", room->GetLogin().c_str(), room->GetURL().c_str());
  m_chatRooms->OnCreateVirtualChatRoomAck(event);
  // The user's own record joins the room's member list only when the private room was accepted.
  if (event.GetInt() == GUI_SUBSCRIBE_CHATROOM_OK)
    if (ContactInfo* own = m_manager->GetOwnContactInfo()) m_chatRooms->AddContact(room->GetURL(), *own);
  if (room->GetFocus()) m_chatRooms->FocusOnChatRoom(room->GetURL());
  m_chatRooms->ShowSoon();
  m_toolBar->SetChatRoomsCount(m_chatRooms->GetNbrChatRooms());
  m_contactsPanel->SwitchSubscribeChatRoom(room->GetURL(), true);
  TRACE_END();
}

// Four strings are needed; the fourth being "1" means typing, any other value means stopped.
void MainFrame::ReceiveKeyTyped(wxCommandEvent& event) {
  const wxArrayString& strings = ManagerEvent::StringsOf(event);
  if (strings.size() < 4) return;
  m_chatRooms->SetKeyTyped(wx2std(strings[0]), wx2std(strings[1]), wx2std(strings[2]), strings[3] == "1");
}

// Besides telling the controller, typing counts as the user's activity through NoteActivity.
void MainFrame::OnKeyTyped(const std::string& room, bool typing) {
  m_manager->KeyTyped(room, typing);
  NoteActivity();
}

void MainFrame::ReceiveNewMessage(wxCommandEvent& event) {
  Message* message = ManagerEvent::MessageOf(event);
  if (!message) return;
  const std::string site = message->GetSite();
  const std::string login = message->GetLogin();
  // One line for the whole way of the message through the windows: a burst brings thousands.
  TRACE_STARTEND_ARGS("%s, %s", site.c_str(), login.c_str());
  // An administrators' message on the site "none" belongs to no room and goes to a modal box
  // instead.
  if (login == "ADMIN" && site == "none") {
    wxMessageBox(std2wx(message->GetText()), _("Message from Parlavox administrators"), wxOK | wxICON_INFORMATION,
                 this);
  } else {
    ShowMessage(*message);
  }
}

// A line in its room, the side panels marked, and the notices another user's line deserves.
void MainFrame::ShowMessage(Message& message) {
  const std::string site = message.GetSite();
  // A closed page takes no message: the server refused the user the room or banned him from it,
  // and what still comes for the room is neither written on its page nor announced.
  const ChatRoomPanel* page = m_chatRooms->GetChatRoom(site);
  // A closed page takes nothing more: the line is neither written nor announced, and no panel is
  // marked.
  if (page && page->IsClosed()) {
    TRACE_INFO("room closed: %s", site.c_str());
    return;
  }
  m_chatRooms->AddMessage(&message);
  // The user's own lines and administrator lines are only written, with no mark and no notice.
  if (message.GetLogin() == m_manager->GetLogin() || message.IsAdminMessage()) return;
  // A non-empty result is the other person's login in a private room: the contact, not the site,
  // is marked then.
  const std::string other = m_manager->IsPrivateChatRoom(site);
  if (!other.empty()) m_contactsPanel->NotifyNewMessage(other);
  else if (!m_manager->IsMultiplePrivateChatRoom(site) && !message.IsHistory()) m_sitesPanel->NotifyNewMessage(site);
  if (!message.IsHistory()) NotifyMessage(message, other);
}

// The pop-up and the sound of another user's new line, as the sender's, the site's and the
// default settings allow.
void MainFrame::NotifyMessage(const Message& message, const std::string& other) {
  const std::string site = message.GetSite();
  const URLInfo* urlInfo = m_manager->GetURLInfo(site);
  const ContactInfo* contact = m_manager->GetContactInfo(message.GetLogin());
  const ContactInfo* defaults = m_manager->GetDefaultContactInfo();
  // Three levels are read in order: the sender's own setting, the site's setting for contacts,
  // then the defaults.
  if (IsNotificationOn(Setting(contact, "message-visual"), Setting(urlInfo, "message-visual-contact"),
                       Setting(defaults, "message-visual"))) {
    // Drawn when shown: of a burst of messages, only the last few ever are.
    Manager* manager = m_manager;
    // The picture is drawn later; the lambda copies the manager pointer, the login and the blocked
    // flag so it keeps no ContactInfo pointer.
    const NotifyPicture avatar = [manager, login = contact->GetLogin(), blocked = contact->IsBlocked()] {
      return manager->GetAvatar(login, false, false, BORDER_SIMPLE, blocked);
    };
    // A site's line names its room, cut to kShownName; a private line names no room.
    const wxString line = other.empty() ? _("writes a message on\n") + shown::OneLine(m_manager->GetChatRoomName(site), kShownName)
                                        : _("writes a private message");
    PopUp(NotifyFrame::AddNotification(NotifyAction(NOTIFY_ACTION_FOCUS_CHATROOM, site), _("Notification"),
                                       shown::OneLine(contact->GetNickname(), kShownName), avatar, line));
  }
  if (IsNotificationOn(Setting(contact, "message-bell"), Setting(urlInfo, "message-bell-contact"),
                       Setting(defaults, "message-bell")))
    sound::Play("sounds/message.wav");
}

void MainFrame::CloseChatRoom(const std::string& room) {
  TRACE_START_ARGS("%s", room.c_str());
  m_manager->CloseChatRoom(room);
  TRACE_END();
}

void MainFrame::SubscribeChatRoom(const std::string& room) {
  TRACE_START_ARGS("%s", room.c_str());
  TRACE_INFO("Opened");
  m_manager->SubscribeChatRoom(room);
  m_chatRooms->FocusOnChatRoom(room);
  // The chat rooms button is hidden once the user subscribes.
  m_toolBar->ShowChatRoomsButton(false);
  TRACE_END();
}

void MainFrame::UnsubscribeChatRoom(const std::string& room) {
  TRACE_START_ARGS("%s", room.c_str());
  m_manager->UnsubscribeChatRoom(room);
  CommentsFrame::RoomTabClosed(room);
  m_contactsPanel->SwitchSubscribeChatRoom(room, false);
  m_sitesPanel->SwitchSubscribeChatRoom(room, false);
  const URLInfo* site = m_manager->GetURLInfo(room);
  // Only non-private rooms give the unsubscribe notices.
  if (m_manager->IsPrivateChatRoom(room).empty()) {
    if (SiteOrOwnSetting(site, "unsubscribe-visual"))
      PopUp(NotifyFrame::AddNotification(NotifyAction(NOTIFY_ACTION_NONE), _("Unsubscribe"), _("Unsubscribe from"),
                                         *wxBLUE, shown::OneLine(room, kShownName), *wxBLUE));
    if (SiteOrOwnSetting(site, "unsubscribe-bell")) sound::Play("sounds/offline.wav");
  }
  // The room's page may still be counted while it closes; with no page, nothing is taken off.
  int rooms = m_chatRooms->GetNbrChatRooms() - (m_chatRooms->IsChatRoomOpened(room) ? 1 : 0);
  // The clamp keeps the count at zero or more; with one counted room that is this one, rooms
  // becomes 0 and the notebook is hidden.
  if (rooms < 0) rooms = 0;
  TRACE_INFO("nbr = %d", rooms);
  if (rooms == 0) m_chatRooms->Show(false);
  m_toolBar->SetChatRoomsCount(rooms);
  TRACE_END();
}

void MainFrame::CreateVirtualChatRoom(const std::string& login) {
  TRACE_START_ARGS("%s", login.c_str());
  const std::string room = m_manager->GetPrivateChatRoomNameWith(login);
  // An existing room skips the busy question and the creation and is only brought forward.
  if (!m_chatRooms->IsChatRoomOpened(room)) {
    const ContactInfo* contact = m_manager->GetContactInfo(login);
    if (contact && contact->GetStatus() == STATUS_BUSY) {
      wxMessageDialog ask(this,
                          _("Your are trying to contact ") + shown::OneLine(contact->GetNickname(), kShownName) + " (" +
                              shown::OneLine(login, kShownName) +
                              ") " + _("who is BUSY. Do you really want to open a private chatroom?"),
                          _("Private chatroom with a BUSY contact"), wxYES_NO | wxICON_INFORMATION);
      // Any answer but Yes leaves without creating, showing or focusing anything.
      if (ask.ShowModal() != wxID_YES) return;
    }
    m_chatRooms->CreateChatRoom(room, std2wx(m_manager->GetChatRoomName(room)), _("Chatroom opened"));
  }
  // New or existing, the notebook is shown, raised and focused on the room.
  m_chatRooms->Show(true);
  m_chatRooms->Raise();
  m_chatRooms->FocusOnChatRoom(room);
  TRACE_END();
}
