#include "dialogs/FontDialogControls.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "dialogs/FontSettings.h"
#include "dialogs/FontSizeSteps.h"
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

// The list's entry `index`.
std::u16string EntryText(HWND list, int index) {
  const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length < 0) return {};
  std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
  SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(length));
  return text;
}

// Alphabetical order without regard to case (A-Z folded), then by code units.
bool ComesBefore(std::u16string_view a, std::u16string_view b) {
  const auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; };
  const auto folded = [&](char16_t x, char16_t y) { return fold(x) < fold(y); };
  if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), folded)) return true;
  if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), folded)) return false;
  return a < b;
}

// Selects the family of `font`: its face, else the face fontconfig matches for it (an empty face
// is the system's sans-serif, an uninstalled one its nearest), so that Done after changing only
// the size keeps the typeface. The first family only when neither is listed.
void SelectFace(HWND dialog, HWND list, const LOGFONTW& font) {
  // The record's face may fill its field without a terminator.
  const std::u16string face(font.lfFaceName, std::find(font.lfFaceName, font.lfFaceName + LF_FACESIZE, u'\0'));
  if (!face.empty()) {
    const LRESULT exact =
        SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(face.c_str()));
    if (exact >= 0) {
      SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(exact), 0);
      return;
    }
    if (SendMessageW(list, LB_SELECTSTRING, 0, reinterpret_cast<LPARAM>(face.c_str())) >= 0) return;
  }
  WCHAR matched[LF_FACESIZE] = {};
  {
    const ScopedDc dc(dialog);
    const ScopedFont probe(CreateFontIndirectW(&font));
    const ScopedSelection selected(dc.Get(), probe.Get());
    if (probe.Get() == nullptr || GetTextFaceW(dc.Get(), LF_FACESIZE, matched) == 0) matched[0] = u'\0';
  }
  const LRESULT found = matched[0] == u'\0' ? LB_ERR
                                            : SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                           reinterpret_cast<LPARAM>(matched));
  SendMessageW(list, LB_SETCURSEL, found >= 0 ? static_cast<WPARAM>(found) : 0, 0);
}

void FillFaces(HWND dialog, const LOGFONTW& font) {
  HWND list = GetDlgItem(dialog, IDC_FONT_FACE);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  EnumFontFamiliesW(ScopedDc(dialog).Get(), nullptr, &AddFontFaceToList, reinterpret_cast<LPARAM>(list));
  SelectFace(dialog, list, font);
}

// Whole points: the request's when given, else from the record's height; a height that gives 0
// takes the platform's default size. A positive (cell) height counts like a character height.
int StartingPoints(HWND dialog, const CHOOSEFONTW& request) {
  if (request.iPointSize != 0) return request.iPointSize;
  return FontPoints(*request.lpLogFont, PixelsPerInch(dialog));
}

// The right arrow (the increment) lowers the size on a Smartphone and raises it on a Pocket PC.
void CreateSizeSpin(HWND dialog, HINSTANCE module) {
  HMENU id = reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(IDC_FONT_SIZE_SPIN));
  HWND spin = CreateWindowExW(0, ClassUpDown.data(), u"", kSizeSpinStyle, 0, 0, 0, 0, dialog, id, module, nullptr);
  SendMessageW(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(dialog, IDC_FONT_SIZE)), 0);
  if (IsPocketPC) {
    SendMessageW(spin, UDM_SETRANGE, 0, MAKELPARAM(LargestFontPoints(), kSmallestFontPoints));
  } else {
    SendMessageW(spin, UDM_SETRANGE, 0, MAKELPARAM(kSmallestFontPoints, LargestFontPoints()));
  }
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

int AddFontFaceToList(const ENUMLOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM listParam) {
  HWND list = reinterpret_cast<HWND>(listParam);
  const WCHAR* name = font->elfLogFont.lfFaceName;
  const std::u16string_view face(name, std::find(name, name + LF_FACESIZE, u'\0'));
  if (face.empty()) return 1;
  // A name the list holds already, in any case, is the same family.
  const std::u16string terminated(face);
  if (SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(terminated.c_str())) >=
      0) {
    return 1;
  }
  int low = 0;
  int high = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
  while (low < high) {
    const int middle = low + (high - low) / 2;
    if (ComesBefore(EntryText(list, middle), face)) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  SendMessageW(list, LB_INSERTSTRING, static_cast<WPARAM>(low), reinterpret_cast<LPARAM>(terminated.c_str()));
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
