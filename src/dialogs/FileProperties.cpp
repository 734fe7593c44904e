/*
 * Fills the properties controls of the Save File As dialog from a file's size, times and
 * attributes, and writes the user-changeable attributes back. One table maps each attribute check
 * box to its attribute bit; the first four entries are the ones ApplyFileAttributes writes, and
 * the rest are only displayed. ShowFileProperties must succeed first, because it reveals the
 * hidden controls and sets the boxes that ApplyFileAttributes later reads.
 */
#include "dialogs/FileProperties.h"

#include <array>
#include <string>

#include "dialogs/FileFormatting.h"
#include "platform/dialog.h"
#include "platform/file.h"
#include "platform/system.h"
#include "platform/window.h"
#include "resources/ResourceIds.h"

namespace {

// A check box of the dialog, the attribute bit it shows, and the name used in messages.
struct AttributeBox {
  UINT id;
  DWORD bit;
  const WCHAR* name;
};

// The first four are the boxes the user can change, in the order they are applied. Two pairs
// share a bit.
constexpr std::array<AttributeBox, 12> kAttributeBoxes{{
    {IDC_ATTR_READONLY, 0x1, u"Read-only"},
    {IDC_ATTR_HIDDEN, 0x2, u"Hidden"},
    {IDC_ATTR_SYSTEM, 0x4, u"System"},
    {IDC_ATTR_ARCHIVE, 0x20, u"Archive"},
    {IDC_ATTR_COMPRESSED, 0x800, u"Compressed"},
    {IDC_ATTR_ENCRYPTED, 0x40, u"Encrypted"},
    {IDC_ATTR_IN_ROM, 0x40, u"In-ROM"},
    {IDC_ATTR_OFFLINE, 0x1000, u"Offline"},
    {IDC_ATTR_ROM_STATIC, 0x1000, u"ROM Static Refrence"},
    {IDC_ATTR_ROM_MODULE, 0x2000, u"ROM Module"},
    {IDC_ATTR_SPARSE, 0x200, u"Sparce File"},
    {IDC_ATTR_TEMPORARY, 0x100, u"Temporary"},
}};
// The first entries of kAttributeBoxes that ApplyFileAttributes writes; the rest only display.
constexpr std::size_t kChangeableBoxes = 4;

UINT Check(bool on) { return on ? BST_CHECKED : BST_UNCHECKED; }

// ERROR_NOT_SUPPORTED gets a message about the file system; any other error gets a generic
// message.
void SayNotKept(HWND dialog, const AttributeBox& box, DWORD error) {
  const std::u16string text =
      error == static_cast<DWORD>(ERROR_NOT_SUPPORTED)
          ? std::u16string(u"The file system of this file cannot keep the ") + box.name + u" attribute."
          : std::u16string(u"Unable to change the ") + box.name + u" attribute of this file.";
  MessageBoxW(dialog, text.c_str(), u"Properties", MB_OK | MB_ICONWARNING);
}

void MakeTabStop(HWND control) {
  if (control != nullptr) SetWindowLongW(control, GWL_STYLE, GetWindowLongW(control, GWL_STYLE) | WS_TABSTOP);
}

}  // namespace

bool ShowFileProperties(HWND dialog, LPCWSTR path, bool removable) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  // The controls stay hidden when the attributes cannot be read, since the children are only shown
  // after this check.
  if (!GetFileAttributesExW(path, GetFileExInfoStandard, &data)) return false;
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    ShowWindow(child, SW_SHOW);
  }
  // The file size comes in two 32-bit halves that are joined into one 64-bit value.
  const std::uint64_t size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  SetDlgItemTextW(dialog, IDC_PROP_SIZE, FormatFileSize(size).c_str());
  SetDlgItemTextW(dialog, IDC_PROP_CREATED, FormatFileTime(data.ftCreationTime).c_str());
  SetDlgItemTextW(dialog, IDC_PROP_ACCESSED, FormatFileTime(data.ftLastAccessTime).c_str());
  SetDlgItemTextW(dialog, IDC_PROP_WRITTEN, FormatFileTime(data.ftLastWriteTime).c_str());
  for (const AttributeBox& box : kAttributeBoxes)
    CheckDlgButton(dialog, box.id, Check(data.dwFileAttributes & box.bit));
  CheckDlgButton(dialog, IDC_ATTR_REMOVABLE, Check(removable));
  // Every field takes the focus, so Up and Down reach it and the dialog scrolls it into view; the
  // display-only ones change nothing.
  for (UINT id : {IDC_PROP_SIZE, IDC_PROP_CREATED, IDC_PROP_ACCESSED, IDC_PROP_WRITTEN, IDC_PROP_ENCODING}) {
    MakeTabStop(GetDlgItem(dialog, id));
  }
  // The display-only boxes also become tab stops so that Up and Down reach them.
  for (std::size_t i = kChangeableBoxes; i < kAttributeBoxes.size(); ++i) {
    MakeTabStop(GetDlgItem(dialog, kAttributeBoxes[i].id));
  }
  MakeTabStop(GetDlgItem(dialog, IDC_ATTR_REMOVABLE));
  return true;
}

bool ApplyFileAttributes(HWND dialog, LPCWSTR path) {
  bool kept = true;
  for (std::size_t i = 0; i < kChangeableBoxes; ++i) {
    const AttributeBox& box = kAttributeBoxes[i];
    // Attributes are read again for each box, because a previous SetFileAttributesW may have
    // changed them; when they can no longer be read, the loop stops and returns what was kept so
    // far.
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return kept;
    const bool wanted = IsDlgButtonChecked(dialog, box.id) == BST_CHECKED;
    if (wanted == ((attributes & box.bit) != 0)) continue;
    if (SetFileAttributesW(path, wanted ? attributes | box.bit : attributes & ~box.bit)) continue;
    SayNotKept(dialog, box, GetLastError());
    // !wanted is the file's current state, so the box goes back to what the file still has.
    CheckDlgButton(dialog, box.id, Check(!wanted));
    kept = false;
  }
  return kept;
}
