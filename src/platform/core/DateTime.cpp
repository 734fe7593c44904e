// Dates and times in the user's locale, through the C library's locale-aware formatting on a
// locale object of this call's own, so the process-wide locale stays as it is.
#include <locale.h>
#include <ctime>
#include <cwchar>
#include <string>

#include "FileErrors.h"
#include "platform/datetime.h"
#include "platform/file.h"

namespace {

// The user's locale from the environment, else the C locale, for the life of the object.
class UserLocale {
 public:
  UserLocale() : locale_(::newlocale(LC_ALL_MASK, "", nullptr)) {
    if (locale_ == nullptr) locale_ = ::newlocale(LC_ALL_MASK, "C", nullptr);
  }
  ~UserLocale() {
    if (locale_ != nullptr) ::freelocale(locale_);
  }
  UserLocale(const UserLocale&) = delete;
  UserLocale& operator=(const UserLocale&) = delete;
  locale_t Get() const { return locale_; }

 private:
  locale_t locale_;
};

bool ValidDate(const SYSTEMTIME& time) {
  return time.wYear >= 1601 && time.wYear <= 30827 && time.wMonth >= 1 && time.wMonth <= 12 && time.wDay >= 1 &&
         time.wDay <= 31;
}

bool ValidTime(const SYSTEMTIME& time) { return time.wHour < 24 && time.wMinute < 60 && time.wSecond < 60; }

std::tm ToTm(const SYSTEMTIME& time) {
  std::tm tm{};
  tm.tm_year = time.wYear - 1900;
  tm.tm_mon = time.wMonth - 1;
  tm.tm_mday = time.wDay;
  tm.tm_wday = time.wDayOfWeek % 7;
  tm.tm_hour = time.wHour;
  tm.tm_min = time.wMinute;
  tm.tm_sec = time.wSecond;
  return tm;
}

// `pattern` of strftime written in the user's locale, as UTF-16.
std::u16string Format(const std::tm& tm, const wchar_t* pattern) {
  const UserLocale user;
  const locale_t previous = ::uselocale(user.Get() != nullptr ? user.Get() : LC_GLOBAL_LOCALE);
  wchar_t text[128];
  const std::size_t length = std::wcsftime(text, std::size(text), pattern, &tm);
  ::uselocale(previous);

  std::u16string wide;
  for (std::size_t i = 0; i < length; ++i) {
    const auto c = static_cast<char32_t>(text[i]);
    if (c < 0x10000) {
      wide += static_cast<char16_t>(c);
    } else {
      wide += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      wide += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  }
  return wide;
}

int CopyOut(const std::u16string& text, LPWSTR out, int capacity) {
  const int needed = static_cast<int>(text.size()) + 1;
  if (capacity == 0) return needed;
  if (out == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  if (capacity < needed) return Fail(ERROR_INSUFFICIENT_BUFFER);
  text.copy(out, text.size());
  out[text.size()] = u'\0';
  return needed;
}

}  // namespace

int GetDateFormatW(LCID, DWORD, const SYSTEMTIME* time, LPCWSTR format, LPWSTR out, int capacity) {
  if (time == nullptr || format != nullptr || capacity < 0 || !ValidDate(*time)) return Fail(ERROR_INVALID_PARAMETER);
  return CopyOut(Format(ToTm(*time), L"%x"), out, capacity);
}

int GetTimeFormatW(LCID, DWORD, const SYSTEMTIME* time, LPCWSTR format, LPWSTR out, int capacity) {
  if (time == nullptr || format != nullptr || capacity < 0 || !ValidTime(*time)) return Fail(ERROR_INVALID_PARAMETER);
  return CopyOut(Format(ToTm(*time), L"%X"), out, capacity);
}
