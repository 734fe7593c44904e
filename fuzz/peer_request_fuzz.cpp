// Any bytes as what a peer sends over the single-instance socket, read by the listener's own
// reader from a connected socket. The outcome is the one the framing rules give (worked out here
// from the bytes apart from the reader), an accepted request is the bytes sent and nothing more,
// a path handed on is not empty and ends in its terminator within the data, and nothing past the
// request is read.
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "FuzzCheck.h"
#include "platform/FileDescriptor.h"
#include "platform/PeerProtocol.h"

namespace {

// The largest input written whole into a socket pair's buffer without waiting.
constexpr std::size_t kLargestInput = 64 * 1024;

std::uint64_t Field(const std::uint8_t* data, std::size_t at, std::size_t bytes) {
  std::uint64_t value = 0;
  std::memcpy(&value, data + at, bytes);
  return value;
}

// What the listener must make of the bytes.
PeerRead Expected(const std::uint8_t* data, std::size_t size) {
  if (size < sizeof(PeerRequestHeader)) return PeerRead::Unanswered;
  const auto magic = static_cast<std::uint32_t>(Field(data, 0, 4));
  const auto kind = static_cast<std::uint32_t>(Field(data, 4, 4));
  const std::uint64_t dwData = Field(data, 8, 8);
  const auto byteCount = static_cast<std::uint32_t>(Field(data, 16, 4));
  if (magic != kPeerMagic || byteCount > kPeerMaxDataBytes) return PeerRead::Refused;
  if (size < sizeof(PeerRequestHeader) + byteCount) return PeerRead::Unanswered;
  if (kind == 1 || kind == 3) return byteCount == 0 ? PeerRead::Accepted : PeerRead::Refused;
  if (kind != 2 || dwData != 1 || byteCount < 4 || byteCount % 2 != 0) return PeerRead::Refused;
  const std::uint8_t* first = data + sizeof(PeerRequestHeader);
  const std::uint8_t* last = first + byteCount - 2;
  const bool empty = first[0] == 0 && first[1] == 0;
  return !empty && last[0] == 0 && last[1] == 0 ? PeerRead::Accepted : PeerRead::Refused;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kLargestInput) return 0;
  int ends[2];
  Require(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) == 0, "a socket pair");
  const UniqueFd peer(ends[0]);
  const UniqueFd listener(ends[1]);
  Require(WriteFully(peer.Get(), data, size, std::chrono::steady_clock::now() + std::chrono::seconds(1)),
          "the peer's bytes are sent");
  Require(shutdown(peer.Get(), SHUT_WR) == 0, "the peer ends its side");

  PeerRequest request;
  const PeerRead read =
      ReadPeerRequest(listener.Get(), std::chrono::steady_clock::now() + std::chrono::seconds(1), -1, request);
  Require(read == Expected(data, size), "the outcome the framing rules give");
  if (read == PeerRead::Unanswered) return 0;

  Require(std::memcmp(&request.header, data, sizeof request.header) == 0, "the header is the bytes sent");
  std::size_t consumed = sizeof request.header;
  const std::size_t byteCount = request.header.byteCount;
  if (request.header.magic == kPeerMagic && byteCount <= kPeerMaxDataBytes) {
    Require(request.data.size() == (byteCount + 1) / 2, "the data is the header's count of bytes");
    Require(std::memcmp(request.data.data(), data + consumed, byteCount) == 0, "the data is the bytes sent");
    consumed += byteCount;
  }
  if (read == PeerRead::Accepted) {
    if (request.header.kind == static_cast<std::uint32_t>(PeerRequestKind::CopyData)) {
      Require(request.header.dwData == kPeerOpenPath && !request.data.empty() && request.data.back() == u'\0',
              "a path handed on ends in its terminator");
      Require(request.data.front() != u'\0', "a path handed on is not empty");
    } else {
      Require(request.data.empty(), "a probe or front request carries no data");
    }
  }
  // Data is read only after a header that frames it, to its end and no further.
  std::size_t left = 0;
  for (char buffer[4096];;) {
    const ssize_t got = recv(listener.Get(), buffer, sizeof buffer, 0);
    if (got <= 0) break;
    left += static_cast<std::size_t>(got);
  }
  Require(left == size - consumed, "nothing past the request is read");
  return 0;
}
