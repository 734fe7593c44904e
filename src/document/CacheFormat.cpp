/*
 * Turns pagination cache files to and from bytes. Each file holds a 56-byte header (marker, oldest
 * and newest version, document kind, fingerprint) and a version 200 or 210 body. The page map
 * follows as little-endian 32-bit integers, and a plain text file ends with trailers for the
 * encoding and the whole font. BuildCacheFile puts one version into both version fields.
 * ParseCacheFile tries the versions it has loaders for, newest first, from one ByteReader, and
 * takes a body only when its map passes the pagination or place checks. IsSameDocument and
 * CheckMapFitsDocument then hold a parsed map against the document on disk.
 */
#include "document/CacheFormat.h"

#include <algorithm>
#include <string>

#include "document/SourceErrors.h"

namespace {

// Marker at 0, oldest version at 4, version at 8, kind at 12, then the fingerprint of four 32-bit
// and three 64-bit integers from kFingerprintAt up to 56.
constexpr std::size_t kHeaderSize = 56;
constexpr std::size_t kFingerprintAt = 16;
// Seven integers: showPage, ignoreLineBreaks, font width, height and weight, currentPage and the
// map length.
constexpr std::size_t kBody200Size = 28;
// Nine integers from showPage to lfQuality, then the face at two bytes a unit from offset 36; any
// bytes after the face are written as zero and never read.
constexpr std::size_t kBody210Size = 108;
constexpr std::int32_t kEncodingMarker = 0x31434E45;  // "ENC1"
constexpr std::size_t kLongestEncodingName = 32;
constexpr std::int32_t kFontMarker = 0x31544E46;  // "FNT1"
// Five 32-bit members, eight byte members and the face.
constexpr std::size_t kFontTrailerSize = 5 * 4 + 8 + 2 * LF_FACESIZE;

// From 1 to kLongestEncodingName ASCII letters, digits, '-', '_' or '.': "UTF-8" passes, while ""
// and "utf 8" fail.
bool IsEncodingName(std::string_view name) {
  if (name.empty() || name.size() > kLongestEncodingName) return false;
  for (const char c : name) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!letter && !(c >= '0' && c <= '9') && c != '-' && c != '_' && c != '.') return false;
  }
  return true;
}

void PutInt(std::vector<BYTE>& out, std::size_t at, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  // Little-endian: 0x01020304 becomes the bytes 04 03 02 01. There is no bounds check, so the
  // caller must have sized `out`.
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<BYTE>(bits >> (8 * i));
}

void PutInt64(std::vector<BYTE>& out, std::size_t at, std::uint64_t value) {
  // The low 32 bits go first, then the high ones.
  PutInt(out, at, static_cast<std::int32_t>(static_cast<std::uint32_t>(value)));
  PutInt(out, at + 4, static_cast<std::int32_t>(static_cast<std::uint32_t>(value >> 32)));
}

std::int32_t GetInt(const BYTE* in) {
  std::uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(in[i]) << (8 * i);
  return static_cast<std::int32_t>(bits);
}

std::uint64_t GetInt64(const BYTE* in) {
  return static_cast<std::uint32_t>(GetInt(in)) | std::uint64_t{static_cast<std::uint32_t>(GetInt(in + 4))} << 32;
}

void AppendBytes(std::string& out, std::uint32_t bits, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(bits >> (8 * i));
}

// Reads a file front to back. A read that runs past the end takes what is left and fails, so the
// next version's attempt starts where the short one stopped, as it would on a file.
class ByteReader {
 public:
  explicit ByteReader(std::span<const BYTE> bytes) : bytes_(bytes) {}
  const BYTE* Take(std::size_t size) {
    // Comparing with the bytes remaining cannot overflow the way position_ + size could, and
    // position_ never passes the end.
    if (size > bytes_.size() - position_) {
      position_ = bytes_.size();
      return nullptr;
    }
    const BYTE* at = bytes_.data() + position_;
    position_ += size;
    return at;
  }

 private:
  std::span<const BYTE> bytes_;
  std::size_t position_ = 0;
};

void PutFingerprint(std::vector<BYTE>& out, const CacheFingerprint& fingerprint) {
  // Fills header bytes 16 to 55 in the order GetFingerprint reads them.
  PutInt(out, kFingerprintAt, fingerprint.format);
  PutInt(out, kFingerprintAt + 4, fingerprint.screenWidth);
  PutInt(out, kFingerprintAt + 8, fingerprint.clientHeight);
  PutInt(out, kFingerprintAt + 12, fingerprint.linesPerScreen);
  PutInt64(out, kFingerprintAt + 16, static_cast<std::uint64_t>(fingerprint.documentSize));
  PutInt64(out, kFingerprintAt + 24, static_cast<std::uint64_t>(fingerprint.documentTime));
  PutInt64(out, kFingerprintAt + 32, fingerprint.fontDigest);
}

CacheFingerprint GetFingerprint(const BYTE* at) {
  CacheFingerprint fingerprint;
  fingerprint.format = GetInt(at);
  fingerprint.screenWidth = GetInt(at + 4);
  fingerprint.clientHeight = GetInt(at + 8);
  fingerprint.linesPerScreen = GetInt(at + 12);
  fingerprint.documentSize = static_cast<std::int64_t>(GetInt64(at + 16));
  fingerprint.documentTime = static_cast<std::int64_t>(GetInt64(at + 24));
  fingerprint.fontDigest = GetInt64(at + 32);
  return fingerprint;
}

// Screen starts of a plain-text pagination: 0 first, then growing with every line; the last entry
// (the file size) equals the one before when the text ends exactly at a screen boundary.
bool IsTextMap(const CCacheOfPos& map) {
  const std::int32_t* at = map.storage;
  if (at[0] != 0) return false;
  for (std::int32_t i = 1; i < map.count; ++i) {
    const bool last = i == map.count - 1;
    // For example, {0, 120, 250, 250} passes because only the last two entries are equal, while
    // {0, 120, 120, 250} fails.
    if (at[i] < at[i - 1] || (at[i] == at[i - 1] && !last)) return false;
  }
  return true;
}

// Entries of a PDF pagination: (PDF page, offset from the previous entry's page, own offset).
bool IsPdfMap(const CCacheOfPos& map) {
  const std::int32_t* at = map.storage;
  // The first entry must be (1, 0, 0) and the count a multiple of three.
  if (map.count % 3 != 0 || at[0] != 1 || at[1] != 0 || at[2] != 0) return false;
  const std::int32_t entries = map.count / 3;
  for (std::int32_t i = 1; i < entries; ++i) {
    const std::int32_t* previous = at + 3 * (i - 1);
    const std::int32_t* entry = at + 3 * i;
    if (entry[1] < 0 || entry[2] < 0 || entry[0] < previous[0]) return false;
    // Both positions count from the start of the previous entry's page.
    const std::int32_t previousPosition = previous[2] != 0 ? previous[2] : previous[1];
    const bool last = i == entries - 1;
    // For example, after (2, 40, 0) the next entry's second integer must exceed 40, or equal it
    // only in the last entry.
    if (entry[1] < previousPosition || (entry[1] == previousPosition && !last)) return false;
  }
  return true;
}

// The one entry of a place file.
bool IsPlaceMap(DocumentKind kind, const CCacheOfPos& map) {
  // Exactly one entry: the count equals one entry's width.
  if (map.count != map.EntryWidth()) return false;
  const std::int32_t* at = map.storage;
  // A text place is a non-negative offset; a PDF place is a page from 1 with non-negative offsets.
  if (kind == DocumentKind::Text) return at[0] >= 0;
  return at[0] >= 1 && at[1] >= 0 && at[2] >= 0;
}

bool FollowsPagination(DocumentKind kind, const CCacheOfPos& map, std::int32_t currentPage) {
  const std::int32_t entries = map.EntryCount();
  // currentPage must name an entry that has another after it: with 5 entries it must be 0 to 3.
  if (entries < 2 || currentPage < 0 || currentPage > entries - 2) return false;
  return kind == DocumentKind::Pdf ? IsPdfMap(map) : IsTextMap(map);
}

// Reads the page map of `length` integers that follows a body.
bool ReadMap(ByteReader& reader, std::int32_t length, std::int32_t layout, CCacheOfPos& map) {
  if (length < 0) return false;
  const BYTE* raw = reader.Take(static_cast<std::size_t>(length) * 4);
  // The bytes are taken before anything is allocated, so a length beyond the file allocates
  // nothing. Multiplying in size_t keeps a large length from overflowing int.
  if (raw == nullptr || map.Allocate(length) != 0) return false;
  // Layout 1 for PDF maps, 0 for plain text.
  map.layout = layout;
  for (std::int32_t i = 0; i < length; ++i) map.storage[i] = GetInt(raw + static_cast<std::size_t>(i) * 4);
  return true;
}

// The map of a body: a pagination's, or a place file's one entry (its currentPage taken as 0).
bool MapFollowsBody(DocumentKind kind, bool place, CacheFileFields& fields, const CCacheOfPos& map) {
  if (!place) return FollowsPagination(kind, map, fields.currentPage);
  // A place file stores its place as the map's single entry, so the currentPage read from the body
  // is replaced.
  fields.currentPage = 0;
  return IsPlaceMap(kind, map);
}

bool LoadBody200(ByteReader& reader, DocumentKind kind, bool place, CacheFileFields& fields, CCacheOfPos& map) {
  const BYTE* body = reader.Take(kBody200Size);
  if (body == nullptr) return false;
  // Zeroed so the members this body does not hold, such as the face, read as zero.
  fields.font = LOGFONTW{};
  fields.showPage = GetInt(body);
  fields.ignoreLineBreaks = GetInt(body + 4);
  fields.font.lfWidth = GetInt(body + 8);
  fields.font.lfHeight = GetInt(body + 12);
  fields.font.lfWeight = GetInt(body + 16);
  fields.currentPage = GetInt(body + 20);
  if (kind == DocumentKind::Pdf) fields.font.lfQuality = 6;
  return ReadMap(reader, GetInt(body + 24), kind == DocumentKind::Pdf ? 1 : 0, map) &&
         MapFollowsBody(kind, place, fields, map);
}

// The whole font as the font trailer holds it: the members in declaration order, each as its
// little-endian bytes.
void PutFontTrailer(std::vector<BYTE>& out, std::size_t at, const LOGFONTW& font) {
  PutInt(out, at, kFontMarker);
  // The length of the payload after this 8-byte head; ReadTextTrailers takes a font trailer only
  // at exactly this length.
  PutInt(out, at + 4, static_cast<std::int32_t>(kFontTrailerSize));
  std::size_t field = at + 8;
  for (LONG value : {font.lfHeight, font.lfWidth, font.lfEscapement, font.lfOrientation, font.lfWeight}) {
    PutInt(out, field, value);
    field += 4;
  }
  for (BYTE value : {font.lfItalic, font.lfUnderline, font.lfStrikeOut, font.lfCharSet, font.lfOutPrecision,
                     font.lfClipPrecision, font.lfQuality, font.lfPitchAndFamily}) {
    out[field++] = value;
  }
  for (int i = 0; i < LF_FACESIZE; ++i) {
    // Each face unit goes low byte first, and all LF_FACESIZE units are written, including those
    // after the terminator.
    out[field++] = static_cast<BYTE>(font.lfFaceName[i] & 0xFF);
    out[field++] = static_cast<BYTE>(font.lfFaceName[i] >> 8);
  }
}

LOGFONTW GetFontTrailer(const BYTE* in) {
  LOGFONTW font{};
  font.lfHeight = GetInt(in);
  font.lfWidth = GetInt(in + 4);
  font.lfEscapement = GetInt(in + 8);
  font.lfOrientation = GetInt(in + 12);
  font.lfWeight = GetInt(in + 16);
  font.lfItalic = in[20];
  font.lfUnderline = in[21];
  font.lfStrikeOut = in[22];
  font.lfCharSet = in[23];
  font.lfOutPrecision = in[24];
  font.lfClipPrecision = in[25];
  font.lfQuality = in[26];
  font.lfPitchAndFamily = in[27];
  // The face starts at 28, after the five integers (20 bytes) and the eight byte members.
  for (int i = 0; i < LF_FACESIZE; ++i) font.lfFaceName[i] = static_cast<WCHAR>(in[28 + 2 * i] | (in[29 + 2 * i] << 8));
  // The name is kept terminated whatever the file holds.
  font.lfFaceName[LF_FACESIZE - 1] = u'\0';
  return font;
}

// The trailers after a plain text's map, read until one is not whole. A font trailer is taken
// only where it agrees with what the body says of the font.
void ReadTextTrailers(ByteReader& reader, CacheFileFields& fields) {
  // Each trailer is a 4-byte marker, a 4-byte payload length and the payload. A trailer with an
  // unknown marker is skipped by its length, so the trailers after it can still be read.
  while (const BYTE* head = reader.Take(8)) {
    const std::int32_t length = GetInt(head + 4);
    if (length < 0) return;
    const BYTE* payload = reader.Take(static_cast<std::size_t>(length));
    if (payload == nullptr) return;
    const auto size = static_cast<std::size_t>(length);
    if (GetInt(head) == kEncodingMarker) {
      const std::string name(reinterpret_cast<const char*>(payload), size);
      if (IsEncodingName(name)) fields.encoding = name;
    } else if (GetInt(head) == kFontMarker && size == kFontTrailerSize) {
      const LOGFONTW font = GetFontTrailer(payload);
      // Only width, height and weight are compared, since these are all a 200 body holds of the
      // font.
      if (font.lfWidth == fields.font.lfWidth && font.lfHeight == fields.font.lfHeight &&
          font.lfWeight == fields.font.lfWeight) {
        fields.font = font;
        fields.wholeFont = true;
      }
    }
  }
}

bool LoadBody210(ByteReader& reader, bool place, CacheFileFields& fields, CCacheOfPos& map) {
  const BYTE* body = reader.Take(kBody210Size);
  if (body == nullptr) return false;
  fields.font = LOGFONTW{};
  fields.showPage = GetInt(body);
  fields.ignoreLineBreaks = GetInt(body + 4);
  fields.currentPage = GetInt(body + 8);
  const std::int32_t mapLength = GetInt(body + 12);
  fields.font.lfHeight = GetInt(body + 16);
  fields.font.lfWeight = GetInt(body + 20);
  // Stored as 32-bit integers, of which only the low byte is kept.
  fields.font.lfItalic = static_cast<BYTE>(GetInt(body + 24));
  fields.font.lfUnderline = static_cast<BYTE>(GetInt(body + 28));
  fields.font.lfQuality = static_cast<BYTE>(GetInt(body + 32));
  for (int i = 0; i < LF_FACESIZE; ++i) {
    fields.font.lfFaceName[i] = static_cast<WCHAR>(body[36 + 2 * i] | (body[37 + 2 * i] << 8));
  }
  // The name is kept terminated whatever the file holds.
  fields.font.lfFaceName[LF_FACESIZE - 1] = u'\0';
  // Marked whole even though the members this body lacks, such as width and charset, stay zero.
  fields.wholeFont = true;
  return ReadMap(reader, mapLength, 1, map) && MapFollowsBody(DocumentKind::Pdf, place, fields, map);
}

}  // namespace

std::uint64_t Fnv1a64(std::string_view bytes) {
  std::uint64_t value = 0xcbf29ce484222325ULL;
  // Each byte is XORed in, then multiplied by the prime modulo 2^64; an empty input returns the
  // starting value.
  for (const char byte : bytes) value = (value ^ static_cast<BYTE>(byte)) * 0x100000001b3ULL;
  return value;
}

std::uint64_t FontDigest(const LOGFONTW& font, std::string_view encoding) {
  std::string bytes;
  // Each member in the same little-endian bytes and order as the font trailer.
  for (LONG value : {font.lfHeight, font.lfWidth, font.lfEscapement, font.lfOrientation, font.lfWeight}) {
    AppendBytes(bytes, static_cast<std::uint32_t>(value), 4);
  }
  for (BYTE value : {font.lfItalic, font.lfUnderline, font.lfStrikeOut, font.lfCharSet, font.lfOutPrecision,
                     font.lfClipPrecision, font.lfQuality, font.lfPitchAndFamily}) {
    AppendBytes(bytes, value, 1);
  }
  // The face stops at its first zero unit, so units after the terminator do not change the digest.
  for (int i = 0; i < LF_FACESIZE && font.lfFaceName[i] != u'\0'; ++i) AppendBytes(bytes, font.lfFaceName[i], 2);
  // A zero unit ends the face, so no encoding's name can pass for part of it.
  if (!encoding.empty()) {
    AppendBytes(bytes, 0, 2);
    bytes += encoding;
  }
  return Fnv1a64(bytes);
}

std::vector<BYTE> BuildCacheFile(DocumentKind kind, std::int32_t version, const CacheFileFields& fields,
                                 const CCacheOfPos& map) {
  // Only the two PDF versions get the 210 body; any other version gets the 200 body.
  const bool v210 = version == kCacheVersionPdf || version == kCacheVersionPdfPlace;
  const std::size_t headSize = kHeaderSize + (v210 ? kBody210Size : kBody200Size);
  const bool text = kind == DocumentKind::Text;
  const bool encodingTrailer = text && IsEncodingName(fields.encoding);
  const std::size_t mapEnd = headSize + static_cast<std::size_t>(map.count) * 4;
  const std::size_t fontAt = mapEnd + (encodingTrailer ? 8 + fields.encoding.size() : 0);
  // Zero-filled, so unused body bytes are zero. For example, a text with 10 map integers and
  // "UTF-8": body to 84, map to 124, font trailer from 137, total 137 + 8 + kFontTrailerSize.
  std::vector<BYTE> out(fontAt + (text ? 8 + kFontTrailerSize : 0), 0);
  PutInt(out, 0, 1);
  PutInt(out, 4, version);
  // Both the oldest and the newest version field hold `version`, so ParseCacheFile tries only that
  // version on such a file.
  PutInt(out, 8, version);
  PutInt(out, 12, static_cast<std::int32_t>(kind));
  PutFingerprint(out, fields.fingerprint);
  PutInt(out, 56, fields.showPage);
  PutInt(out, 60, fields.ignoreLineBreaks);
  if (v210) {
    PutInt(out, 64, fields.currentPage);
    PutInt(out, 68, map.count);
    PutInt(out, 72, fields.font.lfHeight);
    PutInt(out, 76, fields.font.lfWeight);
    PutInt(out, 80, fields.font.lfItalic);
    PutInt(out, 84, fields.font.lfUnderline);
    PutInt(out, 88, fields.font.lfQuality);
    for (int i = 0; i < LF_FACESIZE; ++i) {
      out[92 + 2 * i] = static_cast<BYTE>(fields.font.lfFaceName[i] & 0xFF);
      out[93 + 2 * i] = static_cast<BYTE>(fields.font.lfFaceName[i] >> 8);
    }
  } else {
    PutInt(out, 64, fields.font.lfWidth);
    PutInt(out, 68, fields.font.lfHeight);
    PutInt(out, 72, fields.font.lfWeight);
    PutInt(out, 76, fields.currentPage);
    PutInt(out, 80, map.count);
  }
  // The map starts right after the body.
  for (std::int32_t i = 0; i < map.count; ++i) PutInt(out, headSize + static_cast<std::size_t>(i) * 4, map.storage[i]);
  if (encodingTrailer) {
    PutInt(out, mapEnd, kEncodingMarker);
    PutInt(out, mapEnd + 4, static_cast<std::int32_t>(fields.encoding.size()));
    std::copy(fields.encoding.begin(), fields.encoding.end(), out.begin() + static_cast<std::ptrdiff_t>(mapEnd + 8));
  }
  if (text) PutFontTrailer(out, fontAt, fields.font);
  return out;
}

int ParseCacheFile(std::span<const BYTE> bytes, DocumentKind kind, std::int32_t newestVersion, CacheFileFields& fields,
                   CCacheOfPos& map, std::int32_t& loadedVersion) {
  ByteReader reader(bytes);
  const BYTE* header = reader.Take(kHeaderSize);
  // A file shorter than the header.
  if (header == nullptr) return kNoUsableFile;
  const std::int32_t marker = GetInt(header);
  const std::int32_t oldest = GetInt(header + 4);
  const std::int32_t version = GetInt(header + 8);
  const std::int32_t fileKind = GetInt(header + 12);
  // A wrong marker, another kind's file or one written by a newer version than the caller reads is
  // not usable.
  if (marker != 1 || fileKind != static_cast<std::int32_t>(kind) || version > newestVersion) return kNoUsableFile;

  // Only the versions that have a loader are tried, so any pair of version fields costs at most
  // four attempts.
  for (const std::int32_t candidate :
       {kCacheVersionPdfPlace, kCacheVersionPdf, kCacheVersionTextPlace, kCacheVersionText}) {
    // Only candidates from the file's oldest to its newest version are tried.
    if (candidate > version || candidate < oldest) continue;
    const bool body210 = candidate == kCacheVersionPdf || candidate == kCacheVersionPdfPlace;
    if (body210 && kind != DocumentKind::Pdf) continue;
    CacheFileFields read;
    CCacheOfPos readMap;
    const bool place = IsPlaceVersion(candidate);
    const bool loaded =
        body210 ? LoadBody210(reader, place, read, readMap) : LoadBody200(reader, kind, place, read, readMap);
    // A failed attempt leaves the reader past the bytes it took, so the next candidate reads on
    // from there.
    if (!loaded) continue;
    if (kind == DocumentKind::Text) ReadTextTrailers(reader, read);
    read.fingerprint = GetFingerprint(header + kFingerprintAt);
    // Only a successful load changes the caller's fields and map; Swap hands over the new map's
    // storage.
    fields = read;
    map.Swap(readMap);
    loadedVersion = candidate;
    return 0;
  }
  // The header was usable, but no version in its range loaded.
  return kNoCacheVersion;
}

bool IsSameDocument(const CacheFingerprint& fingerprint, const CacheDocument& document) {
  // A none fingerprint counts as the same document; any other must have the current format and
  // match the document's size and time.
  return fingerprint.IsNone() ||
         (fingerprint.format == kFingerprintFormat && fingerprint.documentSize == document.size &&
          fingerprint.documentTime == document.time);
}

int CheckMapFitsDocument(DocumentKind kind, const CacheFileFields& fields, const CCacheOfPos& map,
                         const CacheDocument& document) {
  const bool same = IsSameDocument(fields.fingerprint, document);
  // Pages never go back and offsets grow, so the last integers hold the largest page and offset.
  const std::int32_t* last = map.storage + map.count - map.EntryWidth();
  // A PDF map is checked only for the same document: its last page must not exceed the document's
  // page count, e.g. 120 against 118 pages fails.
  if (kind == DocumentKind::Pdf) return !same || last[0] <= document.pdfPages ? 0 : kNoCacheVersion;
  // For the same plain text, the last screen start must be the file size.
  if (same) return last[0] == document.size ? 0 : kNoCacheVersion;
  // A fingerprint of another format tells no size to hold the map to.
  if (fields.fingerprint.format != kFingerprintFormat) return 0;
  // A current-format fingerprint of another document: the map must still end at the size that
  // fingerprint recorded.
  return last[0] == fields.fingerprint.documentSize ? 0 : kNoCacheVersion;
}
