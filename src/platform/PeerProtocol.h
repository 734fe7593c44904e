// What two devices of the same user say to each other when the program starts a second time:
// where a window class listens, and the one request and answer that travel over its socket.
//
// A request is a PeerRequestHeader followed by `byteCount` bytes of data; the listener answers
// with one PeerAnswer and closes. Both ends are this program on one machine, so the fields are in
// the machine's byte order.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/FileDescriptor.h"
#include "platform/types.h"

inline constexpr std::uint32_t kPeerMagic = 0x504E4C46;  // "FLNP"

enum class PeerRequestKind : std::uint32_t {
  Probe = 1,         // is the window still there? no data
  CopyData = 2,      // WM_COPYDATA with dwData and the data
  BringToFront = 3,  // raise the device's window; no data
};

struct PeerRequestHeader {
  std::uint32_t magic;
  std::uint32_t kind;  // a PeerRequestKind
  std::uint64_t dwData;
  std::uint32_t byteCount;
  std::uint32_t reserved;
};
static_assert(sizeof(PeerRequestHeader) == 24);

struct PeerAnswer {
  std::uint32_t magic;
  std::uint32_t accepted;  // 1: handled; 0: refused
  std::int64_t result;     // what the window procedure returned
};
static_assert(sizeof(PeerAnswer) == 16);

// The only WM_COPYDATA a listener accepts: dwData 1 and a NUL-terminated UTF-16 path of 1 to 32768
// characters.
inline constexpr std::uint64_t kPeerOpenPath = 1;
inline constexpr std::uint32_t kPeerMaxDataBytes = (32768 + 1) * 2;

using PeerDeadline = std::chrono::steady_clock::time_point;
// How long a listener waits for a request (a start sends it at once), and a caller for the answer.
inline constexpr std::chrono::seconds kPeerRequestTimeout{1};
inline constexpr std::chrono::seconds kPeerAnswerTimeout{10};

// "folian-<class>.socket", the class in lower case (as class names match) with every character
// other than a-z, 0-9, '-' and '_' written as %XXXX, so different classes never share a name.
std::string PeerSocketName(std::u16string_view className);
// The socket in `folder`; nullopt when the path does not fit a socket address.
std::optional<std::filesystem::path> PeerSocketPath(const std::filesystem::path& folder, std::u16string_view className);

// Connects without blocking to the socket at `path`; an invalid descriptor (errno set) when nothing
// listens there or a process of another user does.
UniqueFd ConnectToPeer(const std::filesystem::path& path);
// Whether the process at the other end of a connected socket runs as our user (SO_PEERCRED).
bool PeerIsOurUser(int socket);

// Whole reads and writes on a non-blocking socket; false at the end of the stream, on an error, at
// `deadline`, or once `cancel` (an event descriptor, -1 for none) is signalled.
bool ReadFully(int socket, void* buffer, std::size_t size, PeerDeadline deadline, int cancel = -1);
bool WriteFully(int socket, const void* data, std::size_t size, PeerDeadline deadline, int cancel = -1);

// One request as a listener reads it.
struct PeerRequest {
  PeerRequestHeader header{};
  std::u16string data;  // the header's byteCount bytes (an odd count leaves the last unit's high byte 0)
};

enum class PeerRead {
  Unanswered,  // the stream ended, failed or timed out before a whole request: nothing is answered
  Refused,     // a whole request that the listener does not accept: it answers "refused"
  Accepted,    // a probe or a front request without data, or a non-empty NUL-terminated UTF-16 path, dwData 1
};

// Reads one request from a connection, and no byte past it. A header with another magic or more
// than kPeerMaxDataBytes of data is refused before its data.
PeerRead ReadPeerRequest(int connection, PeerDeadline deadline, int cancel, PeerRequest& request);

// Sends one request to the listener at `path` and waits for its answer; nullopt when there is no
// listener of our user or no well-formed answer comes in time.
std::optional<PeerAnswer> AskPeer(const std::filesystem::path& path, PeerRequestKind kind, std::uint64_t dwData,
                                  std::span<const std::byte> data);
