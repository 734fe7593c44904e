/*
 * Stores a font record as registry values under a key of HKEY_CURRENT_USER and reads it back over
 * the default font, maps weights to the names the dialog shows, and scales integers by a fraction
 * with rounding. Loading starts from the default, so values that are missing or of the wrong type
 * leave the default's fields.
 */
#include "dialogs/FontSettings.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/font.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "settings/DefaultFont.h"

namespace {

struct WeightName {
  LONG weight;
  const WCHAR* name;
};

// Weights not in the table, FW_DONTCARE (0) among them, show as "Default"; any name not listed,
// "Default" among them, reads back as 0.
constexpr std::array<WeightName, 9> kWeightNames{{
    {100, u"Thin"},
    {200, u"Extra light"},
    {300, u"Light"},
    {400, u"Normal"},
    {500, u"Medium"},
    {600, u"Semibold"},
    {700, u"Bold"},
    {800, u"Extra bold"},
    {900, u"Heavy"},
}};

constexpr const WCHAR* kDefaultWeightName = u"Default";

// True only for an existing REG_DWORD value of exactly four bytes.
bool QueryDword(HKEY key, LPCWSTR name, DWORD* value) {
  DWORD type = REG_NONE;
  DWORD size = sizeof(*value);
  return RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) == ERROR_SUCCESS &&
         type == REG_DWORD && size == sizeof(*value);
}

bool SetDword(HKEY key, LPCWSTR name, DWORD value) {
  return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value)) == ERROR_SUCCESS;
}

// The face name as stored: at most 64 bytes, always ending in a terminator within the field.
void ReadFaceName(HKEY key, WCHAR (&face)[LF_FACESIZE]) {
  WCHAR buffer[LF_FACESIZE] = {};
  // The size is in bytes, 64; a longer value fails the query and leaves the face as it was.
  DWORD size = sizeof(buffer);
  DWORD type = REG_NONE;
  if (RegQueryValueExW(key, u"Typeface", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS ||
      type != REG_SZ) {
    return;
  }
  // A value that fills all 32 units without a terminator is cut to 31.
  buffer[LF_FACESIZE - 1] = u'\0';
  std::memcpy(face, buffer, sizeof(buffer));
}

}  // namespace

// A missing key gives the default font and FALSE; an open key gives TRUE even when it holds
// nothing.
BOOL LoadFontSettings(LPCWSTR keyPath, LOGFONTW* font) {
  GetDefaultLogFont(font);
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return FALSE;
  DWORD height = 0;
  // The other values are read only when a height is stored.
  if (QueryDword(key, u"Height", &height)) {
    // Save stores the height cast to DWORD, so -12 comes back from 4294967284 as -12.
    font->lfHeight = static_cast<LONG>(height);
    ReadFaceName(key, font->lfFaceName);
    if (DWORD weight = 0; QueryDword(key, u"Weight", &weight)) font->lfWeight = static_cast<LONG>(weight);
    // Only the low byte counts, so values whose upper bytes are set still load.
    if (DWORD italic = 0; QueryDword(key, u"Italic", &italic)) font->lfItalic = static_cast<BYTE>(italic);
    if (DWORD underline = 0; QueryDword(key, u"Underline", &underline))
      font->lfUnderline = static_cast<BYTE>(underline);
    if (DWORD clearType = 0; QueryDword(key, u"ClearType", &clearType)) font->lfQuality = static_cast<BYTE>(clearType);
  }
  RegCloseKey(key);
  return TRUE;
}

BOOL SaveFontSettings(LPCWSTR keyPath, const LOGFONTW* font) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, keyPath, 0, nullptr, 0, KEY_WRITE, nullptr, &key, &disposition) !=
      ERROR_SUCCESS) {
    return FALSE;
  }
  // The face is stored with its terminator, so at most 31 characters and the zero.
  const std::size_t faceLength = std::u16string_view(font->lfFaceName, LF_FACESIZE - 1).find(u'\0');
  const std::size_t faceUnits = (faceLength == std::u16string_view::npos ? LF_FACESIZE - 1 : faceLength) + 1;
  WCHAR face[LF_FACESIZE] = {};
  std::memcpy(face, font->lfFaceName, (faceUnits - 1) * sizeof(WCHAR));
  // The chain stops at the first failed write, leaving the later values unwritten.
  const bool written = RegSetValueExW(key, u"Typeface", 0, REG_SZ, reinterpret_cast<const BYTE*>(face),
                                      static_cast<DWORD>(faceUnits * sizeof(WCHAR))) == ERROR_SUCCESS &&
                       SetDword(key, u"Height", static_cast<DWORD>(font->lfHeight)) &&
                       SetDword(key, u"Weight", static_cast<DWORD>(font->lfWeight)) &&
                       SetDword(key, u"Italic", font->lfItalic) && SetDword(key, u"Underline", font->lfUnderline) &&
                       SetDword(key, u"ClearType", font->lfQuality);
  // The key is closed even after a failed write.
  const bool closed = RegCloseKey(key) == ERROR_SUCCESS;
  return written && closed ? TRUE : FALSE;
}

int SafeMulDiv(int number, int numerator, int denominator) {
  using MulDivEntry = int (*)(int, int, int);
  // MulDiv is looked up in coredll.dll when called; without the library or its entry the local
  // rounding is used.
  if (HMODULE library = LoadLibraryW(u"coredll.dll")) {
    const FARPROC entry = GetProcAddressW(library, u"MulDiv");
    const int result = entry != nullptr ? reinterpret_cast<MulDivEntry>(entry)(number, numerator, denominator)
                                        : MulDivRounded(number, numerator, denominator);
    FreeLibrary(library);
    return result;
  }
  return MulDivRounded(number, numerator, denominator);
}

// Rounds half away from zero: 10*3/4 is 30/4, remainder 2, and 2*2 >= 4 gives 8; -30/4 gives -8. A
// zero denominator or a result beyond int gives -1.
int MulDivRounded(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  const std::int64_t product = static_cast<std::int64_t>(number) * numerator;
  std::int64_t quotient = product / denominator;
  const std::int64_t remainder = product % denominator;
  if (2 * std::llabs(remainder) >= std::llabs(static_cast<std::int64_t>(denominator))) {
    quotient += (product < 0) != (denominator < 0) ? -1 : 1;
  }
  if (quotient > INT32_MAX || quotient < INT32_MIN) return -1;
  return static_cast<int>(quotient);
}

const WCHAR* WeightToName(LONG weight) {
  for (const WeightName& entry : kWeightNames) {
    if (entry.weight == weight) return entry.name;
  }
  return kDefaultWeightName;
}

// A null name gives 0; other names must match a table entry exactly, case included.
LONG NameToWeight(LPCWSTR name) {
  if (name == nullptr) return 0;
  for (const WeightName& entry : kWeightNames) {
    if (std::u16string_view(entry.name) == name) return entry.weight;
  }
  return 0;
}
