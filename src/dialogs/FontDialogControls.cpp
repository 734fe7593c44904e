#include "dialogs/FontDialogControls.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "dialogs/FontSettings.h"
#include "platform/Scoped.h"
#include "platform/dialog.h"
#include "platform/font.h"
#include "platform/window.h"
#include "resources/ResourceIds.h"
#include "settings/PlatformFacts.h"

namespace {

constexpr std::array<LONG, 5> kWeights{FW_DONTCARE, FW_NORMAL, FW_SEMIBOLD, FW_BOLD, FW_HEAVY};
// The index of a style is its bit set: bit 0 italic, bit 1 underline.
constexpr std::array<const WCHAR*, 4> kStyles{u"Plain", u"Italic", u"Underline", u"Italic + Underline"};
constexpr int kItalicBit = 1;
constexpr int kUnderlineBit = 2;
constexpr BYTE kClearType = CLEARTYPE_COMPAT_QUALITY;
constexpr const WCHAR* kPreviewText = u"AaBbYyZz";
constexpr int kPointsPerInch = 72;
constexpr DWORD kSizeSpinStyle =
    WS_CHILD | WS_VISIBLE | UDS_WRAP | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_HORZ;

// The vertical pixels per inch of the dialog's device context.
int PixelsPerInch(HWND dialog) { return GetDeviceCaps(ScopedDc(dialog).Get(), LOGPIXELSY); }

LRESULT SendItem(HWND dialog, UINT id, UINT message, WPARAM wParam, const WCHAR* text) {
  return SendDlgItemMessageW(dialog, static_cast<int>(id), message, wParam, reinterpret_cast<LPARAM>(text));
}

void FillFaces(HWND dialog, const LOGFONTW& font) {
  HWND list = GetDlgItem(dialog, IDC_FONT_FACE);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  EnumFontFamiliesW(ScopedDc(dialog).Get(), nullptr, &AddFontFaceToList, reinterpret_cast<LPARAM>(list));
  SendMessageW(list, LB_SETCURSEL, 0, 0);
  // The record's face may fill its field without a terminator.
  const std::u16string face(font.lfFaceName, std::find(font.lfFaceName, font.lfFaceName + LF_FACESIZE, u'\0'));
  if (!face.empty()) SendMessageW(list, LB_SELECTSTRING, 0, reinterpret_cast<LPARAM>(face.c_str()));
}

// Whole points: the request's when given, else from the record's height; a height that gives 0
// takes the platform's default size. A positive (cell) height counts like a character height.
int StartingPoints(HWND dialog, const CHOOSEFONTW& request) {
  if (request.iPointSize != 0) return request.iPointSize;
  const int points = std::abs(SafeMulDiv(kPointsPerInch, request.lpLogFont->lfHeight, PixelsPerInch(dialog)));
  if (points != 0) return points;
  return IsPocketPC ? 8 : 12;
}

// The right arrow (the increment) lowers the size on a Smartphone and raises it on a Pocket PC.
void CreateSizeSpin(HWND dialog, HINSTANCE module) {
  HMENU id = reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(IDC_FONT_SIZE_SPIN));
  HWND spin = CreateWindowExW(0, ClassUpDown.data(), u"", kSizeSpinStyle, 0, 0, 0, 0, dialog, id, module, nullptr);
  SendMessageW(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(dialog, IDC_FONT_SIZE)), 0);
  SendMessageW(spin, UDM_SETRANGE, 0, MAKELPARAM(3, 32));
  if (IsPocketPC) SendMessageW(spin, UDM_SETRANGE, 0, MAKELPARAM(48, 3));
}

template <std::size_t N>
void FillList(HWND dialog, UINT id, const std::array<const WCHAR*, N>& entries) {
  SendItem(dialog, id, LB_RESETCONTENT, 0, nullptr);
  for (const WCHAR* entry : entries) SendItem(dialog, id, LB_ADDSTRING, 0, entry);
}

// The selected entry's text, cut to `capacity` - 1 characters; empty with none selected.
void ReadSelection(HWND dialog, UINT id, WCHAR* out, std::size_t capacity) {
  out[0] = u'\0';
  const LRESULT selected = SendItem(dialog, id, LB_GETCURSEL, 0, nullptr);
  if (selected < 0) return;
  const LRESULT length = SendItem(dialog, id, LB_GETTEXTLEN, static_cast<WPARAM>(selected), nullptr);
  if (length < 0) return;
  std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
  SendDlgItemMessageW(dialog, static_cast<int>(id), LB_GETTEXT, static_cast<WPARAM>(selected),
                      reinterpret_cast<LPARAM>(text.data()));
  const std::size_t kept = std::min(static_cast<std::size_t>(length), capacity - 1);
  text.copy(out, kept);
  out[kept] = u'\0';
}

// The leading decimal digits of the size box (none: 0), held below the range of LONG.
std::int64_t ReadPoints(HWND dialog) {
  HWND edit = GetDlgItem(dialog, IDC_FONT_SIZE);
  std::u16string text(static_cast<std::size_t>(GetWindowTextLengthW(edit)) + 1, u'\0');
  GetWindowTextW(edit, text.data(), static_cast<int>(text.size()));
  std::int64_t points = 0;
  for (WCHAR c : text) {
    if (c < u'0' || c > u'9') break;
    points = std::min<std::int64_t>(points * 10 + (c - u'0'), std::numeric_limits<LONG>::max());
  }
  return points;
}

}  // namespace

int AddFontFaceToList(const ENUMLOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM list) {
  SendMessageW(reinterpret_cast<HWND>(list), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(font->elfLogFont.lfFaceName));
  return 1;
}

void FillFontControls(HWND dialog, const CHOOSEFONTW& request) {
  const LOGFONTW& font = *request.lpLogFont;
  FillFaces(dialog, font);
  SetDlgItemInt(dialog, IDC_FONT_SIZE, static_cast<UINT>(StartingPoints(dialog, request)), FALSE);
  CreateSizeSpin(dialog, request.hInstance);

  std::array<const WCHAR*, kWeights.size()> weightNames{};
  std::transform(kWeights.begin(), kWeights.end(), weightNames.begin(), WeightToName);
  FillList(dialog, IDC_FONT_WEIGHT, weightNames);
  // A weight that is not one of the five leaves no entry selected.
  SendItem(dialog, IDC_FONT_WEIGHT, LB_SELECTSTRING, static_cast<WPARAM>(-1), WeightToName(font.lfWeight));

  FillList(dialog, IDC_FONT_STYLE, kStyles);
  const int style = (font.lfItalic != 0 ? kItalicBit : 0) | (font.lfUnderline != 0 ? kUnderlineBit : 0);
  SendItem(dialog, IDC_FONT_STYLE, LB_SETCURSEL, static_cast<WPARAM>(style), nullptr);

  CheckDlgButton(dialog, IDC_FONT_CLEARTYPE, font.lfQuality == kClearType ? BST_CHECKED : BST_UNCHECKED);
  SetDlgItemTextW(dialog, IDC_FONT_PREVIEW, kPreviewText);
}

LOGFONTW FontOfControls(HWND dialog) {
  LOGFONTW font{};
  ReadSelection(dialog, IDC_FONT_FACE, font.lfFaceName, LF_FACESIZE);
  const std::int64_t height = ReadPoints(dialog) * PixelsPerInch(dialog) / kPointsPerInch;
  font.lfHeight = static_cast<LONG>(-std::min<std::int64_t>(height, std::numeric_limits<LONG>::max()));
  WCHAR weight[LF_FACESIZE];
  ReadSelection(dialog, IDC_FONT_WEIGHT, weight, LF_FACESIZE);
  font.lfWeight = NameToWeight(weight);
  const LRESULT style = SendItem(dialog, IDC_FONT_STYLE, LB_GETCURSEL, 0, nullptr);
  if (style >= 0) {
    font.lfItalic = (style & kItalicBit) ? 1 : 0;
    font.lfUnderline = (style & kUnderlineBit) ? 1 : 0;
  }
  font.lfQuality = IsDlgButtonChecked(dialog, IDC_FONT_CLEARTYPE) == BST_CHECKED ? kClearType : 0;
  return font;
}
