/*
 * Converts names between UTF-16 and UTF-8 with ICU, failing on ill-formed input, and folds case
 * code point by code point for comparisons that ignore case.
 */
#include "FileText.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include "FileErrors.h"
#include "platform/file.h"

std::optional<std::string> NativeFromWide(std::u16string_view wide) {
  // One UTF-16 unit needs at most 3 UTF-8 bytes, and a surrogate pair needs 4 for 2 units, so the
  // buffer always suffices.
  std::string out(wide.size() * 3, '\0');
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &length, wide.data(), static_cast<int32_t>(wide.size()),
              &status);
  if (U_FAILURE(status)) return std::nullopt;
  out.resize(static_cast<std::size_t>(length));
  return out;
}

std::optional<std::u16string> WideFromNative(std::string_view native) {
  // Each UTF-8 byte yields at most one UTF-16 unit.
  std::u16string out(native.size(), u'\0');
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8(out.data(), static_cast<int32_t>(out.size()), &length, native.data(),
                static_cast<int32_t>(native.size()), &status);
  if (U_FAILURE(status)) return std::nullopt;
  out.resize(static_cast<std::size_t>(length));
  return out;
}

std::optional<std::string> NativePath(const char16_t* path) {
  // Null and empty paths are both reported as ERROR_PATH_NOT_FOUND.
  if (path == nullptr || *path == u'\0') {
    Fail(ERROR_PATH_NOT_FOUND);
    return std::nullopt;
  }
  std::optional<std::string> native = NativeFromWide(path);
  if (!native) Fail(ERROR_INVALID_NAME);
  return native;
}

std::u16string FoldCase(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    // Advances i by one unit, or by two for a surrogate pair.
    U16_NEXT(text.data(), i, length, c);
    const UChar32 folded = u_foldCase(c, U_FOLD_CASE_DEFAULT);
    // A folded code point above the BMP is written back as a surrogate pair.
    if (U_IS_BMP(folded)) {
      out.push_back(static_cast<char16_t>(folded));
    } else {
      out.push_back(static_cast<char16_t>(U16_LEAD(folded)));
      out.push_back(static_cast<char16_t>(U16_TRAIL(folded)));
    }
  }
  return out;
}
