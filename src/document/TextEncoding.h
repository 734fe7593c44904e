// The encodings a plain text is read in: which one a file is in, and decoding it chunk by chunk
// while every position stays a byte offset in the file.
//
// A text in the device's ANSI code page is decoded as the device decodes it (DecodedText), so its
// screens are the file's own bytes. A text in another encoding is decoded by ICU's converter of
// that name; its screens are handed on converted to the ANSI code page unit for unit
// (ToAnsiUnitForUnit), so layout, search and lower-casing work on them as on any screen, and the
// wide units the layout consumes count back to the file's bytes through the converter's offsets.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/types.h"

// An encoding the reader may choose: its name as stored in the cache file and given to ICU, and
// what the Encoding dialog calls it.
struct EncodingEntry {
  std::string_view name;
  std::u16string_view label;
};

// The encodings offered, in the order the Encoding dialog lists them. Detection picks only these.
std::span<const EncodingEntry> CommonEncodings();

// The entry named `name` (case-insensitive), or null.
const EncodingEntry* FindEncoding(std::string_view name);

// What the dialogs call the encoding `name`: its label, or the name itself when it is not offered.
std::u16string EncodingLabel(std::string_view name);

// The name of the device's ANSI code page among the encodings: "UTF-8" or "windows-1252".
std::string DeviceEncoding();

// The encoding of a text whose first bytes are `sample` (`whole` when the sample is the whole
// file): a byte-order mark decides UTF-8, UTF-16LE or UTF-16BE; else text that is valid UTF-8 is
// UTF-8 (an unfinished sequence at the end of a partial sample counts as valid); else ICU's charset
// detector decides when it is sure enough of one of the common encodings; else the device's code
// page.
std::string DetectEncoding(std::string_view sample, bool whole);

// UTF-16 text in the ANSI code page such that decoding it gives exactly as many units, unit i
// standing for unit i of `wide`: UTF-8 as it is (a lone surrogate becomes U+FFFD), Windows-1252
// with "?" for every unit the code page lacks.
std::string ToAnsiUnitForUnit(std::u16string_view wide);

// Decodes the bytes of a text in one encoding, chunk by chunk, keeping the byte count of every
// prefix of the decoded text. Each call decodes afresh: no state is carried between chunks, so
// only encodings without shift states are offered.
class TextCodec {
 public:
  // The codec for `name`, or null when there is no such encoding.
  static std::unique_ptr<TextCodec> Make(std::string_view name);
  virtual ~TextCodec() = default;

  // Decodes the longest prefix of `bytes` that does not end inside a character, or all of them
  // when `final` (an unfinished character at the end decodes as U+FFFD, or as the device decodes
  // it). Returns the number of bytes decoded; Wide and ByteCount describe them until the next call.
  virtual int Decode(std::string_view bytes, bool final) = 0;
  virtual std::u16string_view Wide() const = 0;
  // Bytes that decode to the first `wideCount` units; a count that ends inside a character
  // counts the whole character.
  virtual int ByteCount(int wideCount) const = 0;

  // True when the text's bytes are the device's ANSI code page: its screens need no conversion.
  virtual bool InAnsiCodePage() const = 0;
  // True when `before`, the bytes just before a position, end with a line end (CR or LF) of this
  // encoding. At most two bytes are looked at.
  virtual bool EndsWithLineEnd(std::string_view before) const = 0;
};
