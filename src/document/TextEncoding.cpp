/*
 * Works out which encoding a text's bytes are in and decodes them in chunks, so that every wide
 * unit maps back to a byte offset in the file. DetectEncoding tries byte-order marks first, then a
 * UTF-8 validity scan, then ICU's charset detector limited to the offered table and a confidence
 * floor, and last the device's code page. TextCodec::Make gives the device's own encoding to
 * DeviceCodec, which defers to DecodedText, and any other offered encoding to ConverterCodec,
 * which runs an ICU converter that records offsets. Every name lookup goes through kEncodings with
 * ASCII case-insensitive matching, so a name missing from the table gets no codec.
 */
#include "document/TextEncoding.h"

#include <unicode/ucnv.h>
#include <unicode/ucsdet.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "platform/codepage.h"

namespace {

// Each name is also the name ICU's converter is opened with. FindEncoding returns pointers into
// this static table, so an entry outlives any caller.
constexpr std::array kEncodings{
    EncodingEntry{"UTF-8", u"UTF-8 (Unicode)"},
    EncodingEntry{"UTF-16LE", u"UTF-16LE (Unicode)"},
    EncodingEntry{"UTF-16BE", u"UTF-16BE (Unicode)"},
    EncodingEntry{"windows-1252", u"Western (Windows-1252)"},
    EncodingEntry{"ISO-8859-15", u"Western (ISO-8859-15)"},
    EncodingEntry{"windows-1250", u"Central European (Windows-1250)"},
    EncodingEntry{"ISO-8859-2", u"Central European (ISO-8859-2)"},
    EncodingEntry{"windows-1257", u"Baltic (Windows-1257)"},
    EncodingEntry{"windows-1251", u"Cyrillic (Windows-1251)"},
    EncodingEntry{"KOI8-R", u"Cyrillic (KOI8-R)"},
    EncodingEntry{"KOI8-U", u"Cyrillic (KOI8-U)"},
    EncodingEntry{"ISO-8859-5", u"Cyrillic (ISO-8859-5)"},
    EncodingEntry{"IBM866", u"Cyrillic (DOS 866)"},
    EncodingEntry{"windows-1253", u"Greek (Windows-1253)"},
    EncodingEntry{"ISO-8859-7", u"Greek (ISO-8859-7)"},
    EncodingEntry{"windows-1254", u"Turkish (Windows-1254)"},
    EncodingEntry{"ISO-8859-9", u"Turkish (ISO-8859-9)"},
    EncodingEntry{"windows-1255", u"Hebrew (Windows-1255)"},
    EncodingEntry{"ISO-8859-8", u"Hebrew (ISO-8859-8)"},
    EncodingEntry{"windows-1256", u"Arabic (Windows-1256)"},
    EncodingEntry{"ISO-8859-6", u"Arabic (ISO-8859-6)"},
    EncodingEntry{"Shift_JIS", u"Japanese (Shift_JIS)"},
    EncodingEntry{"EUC-JP", u"Japanese (EUC-JP)"},
    EncodingEntry{"GB18030", u"Chinese Simplified (GB18030, GBK)"},
    EncodingEntry{"Big5", u"Chinese Traditional (Big5)"},
    EncodingEntry{"EUC-KR", u"Korean (EUC-KR)"},
};

// Below this the detector's guess is not taken: a short or mixed sample gives low confidences to
// several encodings at once.
constexpr std::int32_t kSureConfidence = 25;

// Only ASCII letters are folded, and strings of different lengths never match: "utf-8" equals
// "UTF-8", but "UTF8" does not.
bool SameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

// An empty sample counts as valid, so it is read as UTF-8.
bool IsValidUtf8(std::string_view bytes, bool whole) {
  const auto* s = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const auto n = static_cast<std::int32_t>(bytes.size());
  std::int32_t i = 0;
  while (i < n) {
    if (s[i] < 0x80) {
      ++i;
      continue;
    }
    // U8_NEXT moves i past the sequence, so start keeps where it began for the truncation check.
    // For example, a partial sample ending in E2 82 has start = n - 2 and two trail bytes
    // expected: start + 2 >= n holds and 82 is a trail byte, so it is valid unless whole.
    const std::int32_t start = i;
    UChar32 c = 0;
    U8_NEXT(s, i, n, c);
    if (c < 0) {
      // A sample cut inside its last character is still valid so far.
      return !whole && U8_IS_LEAD(s[start]) && start + U8_COUNT_TRAIL_BYTES(s[start]) >= n &&
             std::all_of(s + start + 1, s + n, [](std::uint8_t b) { return U8_IS_TRAIL(b); });
    }
  }
  return true;
}

// The common encoding a detector's name stands for: ISO-8859-1 is read as its superset
// Windows-1252, and the visually ordered Hebrew as the logical one.
const EncodingEntry* Offered(std::string_view detected) {
  if (SameName(detected, "ISO-8859-1")) return FindEncoding("windows-1252");
  if (SameName(detected, "ISO-8859-8-I")) return FindEncoding("ISO-8859-8");
  // A detected name that is not offered gives null, and Detected then moves on to the next match.
  return FindEncoding(detected);
}

// Returns an empty string on any ICU failure, or when no offered encoding reaches kSureConfidence.
// The unique_ptr closes the detector on every return.
std::string Detected(std::string_view sample) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UCharsetDetector, decltype(&ucsdet_close)> detector(ucsdet_open(&status), ucsdet_close);
  if (U_FAILURE(status)) return {};
  ucsdet_setText(detector.get(), sample.data(), static_cast<std::int32_t>(sample.size()), &status);
  std::int32_t count = 0;
  const UCharsetMatch** matches = ucsdet_detectAll(detector.get(), &count, &status);
  if (U_FAILURE(status)) return {};
  // Best first: the first one offered, if the detector is sure enough of it.
  for (std::int32_t i = 0; i < count; ++i) {
    const char* name = ucsdet_getName(matches[i], &status);
    const std::int32_t confidence = ucsdet_getConfidence(matches[i], &status);
    // Matches come best first, so the first one below the floor ends the search instead of being
    // skipped. For example, UTF-32LE at 60 is not offered and is passed over; ISO-8859-1 at 30
    // then returns "windows-1252"; had it scored 20, the result would be empty.
    if (U_FAILURE(status) || confidence < kSureConfidence) break;
    if (const EncodingEntry* entry = Offered(name)) return std::string(entry->name);
  }
  return {};
}

// The device's own decoding: the screens are the file's bytes.
class DeviceCodec final : public TextCodec {
 public:
  // When not final, the returned count leaves the bytes of a character cut at the end for the
  // caller to feed again with the next chunk.
  int Decode(std::string_view bytes, bool final) override {
    const int usable = final ? static_cast<int>(bytes.size()) : CompleteSequenceLength(bytes);
    decoded_.Decode(bytes.substr(0, static_cast<std::size_t>(usable)));
    return usable;
  }
  std::u16string_view Wide() const override { return decoded_.Wide(); }
  int ByteCount(int wideCount) const override { return decoded_.ByteCount(wideCount); }
  bool InAnsiCodePage() const override { return true; }
  // The device encoding is only ever UTF-8 or windows-1252, and CR and LF are single ASCII bytes
  // in both.
  bool EndsWithLineEnd(std::string_view before) const override {
    return !before.empty() && (before.back() == '\n' || before.back() == '\r');
  }

 private:
  DecodedText decoded_;
};

// ICU's converter of one encoding, with the source offset of every unit it writes.
class ConverterCodec final : public TextCodec {
 public:
  ConverterCodec(UConverter* converter, int unitBytes, bool bigEndian)
      : converter_(converter, ucnv_close), unitBytes_(unitBytes), bigEndian_(bigEndian) {}

  int Decode(std::string_view bytes, bool final) override {
    // Resetting drops any partial character left by the previous call, so each call decodes only
    // the bytes it is given.
    ucnv_resetToUnicode(converter_.get());
    // No offered encoding writes more units than bytes, but a substitution might: grow and retry.
    std::size_t room = bytes.size() + 8;
    for (;;) {
      if (wide_.size() < room) wide_.resize(room);
      if (offsets_.size() < room) offsets_.resize(room);
      UErrorCode status = U_ZERO_ERROR;
      UChar* target = wide_.data();
      const char* source = bytes.data();
      ucnv_toUnicode(converter_.get(), &target, wide_.data() + room, &source, bytes.data() + bytes.size(),
                     offsets_.data(), final, &status);
      // On overflow the partial output is discarded and the whole input is converted again from a
      // reset converter with twice the room. For example, 100 bytes start with room 108, then 216.
      if (status == U_BUFFER_OVERFLOW_ERROR) {
        ucnv_resetToUnicode(converter_.get());
        room *= 2;
        continue;
      }
      units_ = static_cast<std::size_t>(target - wide_.data());
      // The pending bytes are the start of a character the converter is holding, so complete_
      // stops before them. For example, 7 bytes of UTF-16LE that are not final leave 1 pending and
      // return 6. The max guards against the -1 that ucnv_toUCountPending returns on error.
      const std::int32_t pending = final ? 0 : std::max(0, ucnv_toUCountPending(converter_.get(), &status));
      complete_ = static_cast<int>(bytes.size()) - pending;
      break;
    }
    CountBytes();
    return complete_;
  }
  std::u16string_view Wide() const override { return {wide_.data(), units_}; }
  int ByteCount(int wideCount) const override {
    if (wideCount <= 0) return 0;
    // A count at or past the decoded end counts every complete byte, including bytes that produced
    // no unit.
    if (static_cast<std::size_t>(wideCount) >= units_) return complete_;
    return byteCounts_[static_cast<std::size_t>(wideCount)];
  }
  bool InAnsiCodePage() const override { return false; }
  bool EndsWithLineEnd(std::string_view before) const override {
    if (before.size() < static_cast<std::size_t>(unitBytes_)) return false;
    const char last = before.back();
    if (unitBytes_ == 1) return last == '\n' || last == '\r';
    // UTF-16LE stores the low byte first: LF before a position reads "\n\0", so last is '\0', the
    // byte before it is '\n', and the test holds.
    const char low = bigEndian_ ? last : before[before.size() - 2];
    const char high = bigEndian_ ? before[before.size() - 2] : last;
    return high == '\0' && (low == '\n' || low == '\r');
  }

 private:
  // Bytes before each unit: its character's offset, or the next character's for a unit after
  // the first of its character.
  void CountBytes() {
    // The walk runs backward so that next holds the start of the following character. Example:
    // UTF-8 "a", U+1F600 (bytes 1 to 4), "b" gives offsets [0,1,1,5] and byteCounts [0,1,5,5].
    // ByteCount(2) is therefore 5, which takes in all of the emoji and not just its first
    // surrogate. A negative offset is clamped to 0.
    byteCounts_.resize(units_);
    std::int32_t next = complete_;
    for (std::size_t i = units_; i-- > 0;) {
      const std::int32_t start = offsets_[i] < 0 ? 0 : offsets_[i];
      const bool continues = i > 0 && offsets_[i - 1] == offsets_[i];
      byteCounts_[i] = continues ? next : start;
      if (!continues) next = start;
    }
  }

  std::unique_ptr<UConverter, decltype(&ucnv_close)> converter_;
  int unitBytes_;
  bool bigEndian_;
  std::u16string wide_;
  std::vector<std::int32_t> offsets_;
  std::vector<std::int32_t> byteCounts_;
  std::size_t units_ = 0;
  int complete_ = 0;
};

}  // namespace

std::span<const EncodingEntry> CommonEncodings() { return kEncodings; }

// Linear scan that returns the first entry whose name matches.
const EncodingEntry* FindEncoding(std::string_view name) {
  for (const EncodingEntry& entry : kEncodings) {
    if (SameName(entry.name, name)) return &entry;
  }
  return nullptr;
}

// A name that is not offered is widened byte by byte to UTF-16 units.
std::u16string EncodingLabel(std::string_view name) {
  const EncodingEntry* entry = FindEncoding(name);
  return entry != nullptr ? std::u16string(entry->label) : std::u16string(name.begin(), name.end());
}

// Any code page other than 1252 is treated as UTF-8.
std::string DeviceEncoding() { return GetACP() == CP_1252 ? "windows-1252" : "UTF-8"; }

// The UTF-8 byte-order mark is checked before the UTF-16 marks. FF FE and FE FF are never valid
// UTF-8, so they could not reach the scan as UTF-8 anyway.
std::string DetectEncoding(std::string_view sample, bool whole) {
  if (sample.starts_with("\xEF\xBB\xBF")) return "UTF-8";
  if (sample.starts_with("\xFF\xFE")) return "UTF-16LE";
  if (sample.starts_with("\xFE\xFF")) return "UTF-16BE";
  if (IsValidUtf8(sample, whole)) return "UTF-8";
  std::string detected = Detected(sample);
  return detected.empty() ? DeviceEncoding() : detected;
}

// In Windows-1252 each unit becomes exactly one byte, so byte i stands for unit i; Cp1252Byte
// returns a negative value for a unit the code page lacks, and that byte keeps the '?'.
std::string ToAnsiUnitForUnit(std::u16string_view wide) {
  if (GetACP() != CP_1252) return WideToAnsi(wide);
  std::string narrow(wide.size(), '?');
  for (std::size_t i = 0; i < wide.size(); ++i) {
    const int byte = Cp1252Byte(wide[i]);
    if (byte >= 0) narrow[i] = static_cast<char>(byte);
  }
  return narrow;
}

// The converter's ownership passes to ConverterCodec, which closes it. The exact-case test for
// "UTF-16BE" is enough because entry->name comes from the table itself.
std::unique_ptr<TextCodec> TextCodec::Make(std::string_view name) {
  const EncodingEntry* entry = FindEncoding(name);
  if (entry == nullptr) return nullptr;
  if (SameName(entry->name, DeviceEncoding())) return std::make_unique<DeviceCodec>();
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(std::string(entry->name).c_str(), &status);
  if (U_FAILURE(status)) return nullptr;
  const bool utf16 = entry->name.starts_with("UTF-16");
  return std::make_unique<ConverterCodec>(converter, utf16 ? 2 : 1, entry->name == "UTF-16BE");
}
