/*
 * Shows one contact's profile row in a borderless frame that stays off the taskbar, used as the
 * tip the contact rows pop up. InstallForRows registers the maker, so rows create these tips.
 * Showing refreshes the avatar and shows the frame without taking focus. Refit enlarges the avatar
 * panels to their full picture and sizes the frame to its contents. A click anywhere, or the
 * desktop's close, only hides the frame.
 */
#include "gui/profiles/contactInfoToolTip.h"

#include <wx/generic/statbmpg.h>
#include <wx/intl.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include <algorithm>
#include <vector>

#include "gui/contacts/avatarBitmapPanel.h"
#include "model/contactInfo.h"
#include "model/log.h"
#include "widgets/closeOffered.h"
#include "widgets/keptOnTop.h"

ContactInfoToolTip::ContactInfoToolTip(wxWindow* parent, Manager* manager, const ContactInfo& contact)
    : wxFrame(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
              wxNO_BORDER | wxFRAME_SHAPED | wxFRAME_TOOL_WINDOW | wxFRAME_NO_TASKBAR),
      m_login(contact.GetLogin()) {
  TRACE_START_ARGS("%s", m_login.c_str());
  SetBackgroundColour(*wxWHITE);
  keptOnTop::Follow(this);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  SetSizer(sizer);
  auto* box = new wxStaticBoxSizer(wxVERTICAL, this, _("Profile"));
  sizer->Add(box, 0, wxEXPAND, 0);
  m_row = new ContactEntry(manager, this, nullptr, contact, CEP_TOOLTIP, false, "none");
  box->Add(m_row, 0, wxEXPAND, 0);
  Bind(wxEVT_LEFT_DOWN, &ContactInfoToolTip::OnLeftDown, this);
  // Mouse clicks do not travel up to the parent, so the row, which covers most of the frame, needs
  // its own binding.
  m_row->Bind(wxEVT_LEFT_DOWN, &ContactInfoToolTip::OnLeftDown, this);
  // The desktop's close (a pager's, Alt+F4) hides the tip as a click does: the window that made
  // it holds it, and it goes with that window.
  closeOffered::Offer(this);
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
    Show(false);
    // A forced close cannot be vetoed, so the frame is then destroyed as usual.
    if (event.CanVeto()) event.Veto();
  });
  sizer->SetSizeHints(this);
  Refit();
  TRACE_END();
}

void ContactInfoToolTip::InstallForRows() {
  ContactEntry::SetToolTipMaker([](wxWindow* parent, Manager* manager, const ContactInfo& contact) {
    return static_cast<ContactToolTipFace*>(new ContactInfoToolTip(parent, manager, contact));
  });
}

void ContactInfoToolTip::Refit() {
  // The row keeps room for a list's small avatar; the tip draws the large one, whole.
  for (AvatarBitmapPanel* avatar : FindAvatars(m_row)) {
    const wxSize picture = avatar->GetPicture()->GetMinSize();
    const wxSize least = avatar->GetMinSize();
    // The minimum only grows: a 32x32 minimum with a 96x96 picture becomes 96x96.
    avatar->SetMinSize(wxSize(std::max(least.x, picture.x), std::max(least.y, picture.y)));
    avatar->Layout();
  }
  m_row->InvalidateBestSize();
  m_row->Layout();
  // Just the size of what it shows: the frame of the "Profile" box ends with the text.
  SetMinSize(wxDefaultSize);
  // The sizer's minimum plus what the frame's decorations add, so the client area fits the
  // contents exactly.
  SetSize(GetSizer()->GetMinSize() + (GetSize() - GetClientSize()));
  Layout();
}

std::vector<AvatarBitmapPanel*> ContactInfoToolTip::FindAvatars(wxWindow* parent) {
  std::vector<AvatarBitmapPanel*> found;
  for (wxWindow* child : parent->GetChildren()) {
    if (auto* avatar = dynamic_cast<AvatarBitmapPanel*>(child)) found.push_back(avatar);
    // Depth-first, so avatars nested at any level under the row are found as well.
    for (AvatarBitmapPanel* inner : FindAvatars(child)) found.push_back(inner);
  }
  return found;
}

bool ContactInfoToolTip::Show(bool show) {
  // The toolkit's showing without activation comes back here.
  if (!show || m_showing) return wxFrame::Show(show);
  UpdateAvatar();
  // The avatar is refreshed even when the tip is already shown, but false is returned because
  // nothing changed.
  if (IsShown()) return false;
  m_showing = true;
  ShowWithoutActivating();
  m_showing = false;
  return IsShown();
}

void ContactInfoToolTip::UpdateContactInfo(const ContactInfo& contact) {
  TRACE_START_ARGS("%s", contact.GetLogin().c_str());
  m_row->UpdateContactInfo(contact);
  m_login = contact.GetLogin();
  Refit();
  TRACE_END();
}

void ContactInfoToolTip::UpdateAvatar() {
  m_row->UpdateAvatar(false);
  Refit();
}

void ContactInfoToolTip::MoveInsideScreen(const wxPoint& position) {
  const int screenWidth = wxSystemSettings::GetMetric(wxSYS_SCREEN_X);
  const int screenHeight = wxSystemSettings::GetMetric(wxSYS_SCREEN_Y);
  const wxSize size = GetSize();
  int y = position.y;
  if (y < 0) y = 0;
  else if (y + size.y + 32 > screenHeight) y = screenHeight - size.y - 32;
  int x = position.x;
  if (x < 0) x = 0;
  else if (x + size.x > screenWidth) x = screenWidth - size.x;
  // A tip larger than the screen would give a negative coordinate, so it is pinned at 0.
  Move(std::max(0, x), std::max(0, y));
}

void ContactInfoToolTip::OnLeftDown(wxMouseEvent&) { Show(false); }
