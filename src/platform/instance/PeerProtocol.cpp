/*
 * Carries one request and its answer between two instances over a Unix stream socket named after a
 * window class. On the asking side, AskPeer connects through ConnectToPeer, which keeps the
 * connection only if the listener runs as this effective user. It then writes a header and the
 * data and reads back a PeerAnswer, all under one deadline. On the listening side, ReadPeerRequest
 * reads the header and refuses a bad one before reading any data. It then reads the UTF-16 data
 * and checks it for the request kind. ReadFully and WriteFully loop over non-blocking sockets,
 * waiting in poll, which also watches an optional cancel descriptor.
 */
#include "platform/PeerProtocol.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Waits until `socket` is ready for `events`; false at the deadline or once `cancel` is signalled.
bool WaitReady(int socket, short events, PeerDeadline deadline, int cancel) {
  for (;;) {
    // Rounding up keeps a deadline 0.4 ms away at a 1 ms wait rather than 0. A timeout of 0 would
    // return at once and spin until the deadline passed.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd fds[2] = {{socket, events, 0}, {cancel, POLLIN, 0}};
    // With no cancel descriptor (negative), only the socket is polled. Each wait is capped at 60
    // s, and the loop then recomputes the time left. A signal (EINTR) or a timeout also goes round
    // again.
    const int ready = poll(fds, cancel >= 0 ? 2 : 1, static_cast<int>(std::min<std::int64_t>(left.count(), 60000)));
    if (ready < 0 && errno != EINTR) return false;
    if (ready <= 0) continue;
    // Cancel is checked first, so it wins when both descriptors are ready.
    if (cancel >= 0 && fds[1].revents != 0) return false;
    if (fds[0].revents != 0) return true;
  }
}

std::optional<sockaddr_un> SocketAddress(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string& name = path.native();
  // The name must leave room for its terminator in sun_path; an empty name is refused too.
  if (name.empty() || name.size() >= sizeof(address.sun_path)) return std::nullopt;
  std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
  return address;
}

// A request whose data may be read: anything else is refused before its data.
bool IsFramed(const PeerRequestHeader& header) {
  return header.magic == kPeerMagic && header.byteCount <= kPeerMaxDataBytes;
}

bool IsAcceptable(const PeerRequestHeader& header, const std::u16string& data) {
  switch (static_cast<PeerRequestKind>(header.kind)) {
    case PeerRequestKind::Probe:
    case PeerRequestKind::BringToFront:
      return header.byteCount == 0;
    case PeerRequestKind::CopyData:
      // At least 4 bytes means one character plus the terminating NUL, e.g. u"a" with its NUL is 4
      // bytes. An odd count would split a UTF-16 unit.
      return header.dwData == kPeerOpenPath && header.byteCount >= 4 && header.byteCount % 2 == 0 &&
             data.front() != u'\0' && data.back() == u'\0';
  }
  // A kind outside the enumeration is refused.
  return false;
}

}  // namespace

std::string PeerSocketName(std::u16string_view className) {
  std::string name = "folian-";
  for (char16_t c : className) {
    // Upper-case ASCII becomes lower case, e.g. 'F' (0x46) becomes 'f' (0x66).
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_') {
      name += static_cast<char>(c);
    } else {
      char escaped[6];
      // Any other unit becomes '%' and four hex digits, e.g. a space becomes "%0020". The buffer
      // holds exactly those 5 characters and a NUL, and a char16_t never needs more than 4 digits.
      std::snprintf(escaped, sizeof escaped, "%%%04X", static_cast<unsigned>(c));
      name += escaped;
    }
  }
  return name + ".socket";
}

std::optional<std::filesystem::path> PeerSocketPath(const std::filesystem::path& folder,
                                                    std::u16string_view className) {
  std::filesystem::path path = folder / PeerSocketName(className);
  // A name too long for a socket address gives no path, so callers never get one they cannot bind
  // or connect to.
  if (!SocketAddress(path)) return std::nullopt;
  return path;
}

UniqueFd ConnectToPeer(const std::filesystem::path& path) {
  const auto address = SocketAddress(path);
  if (!address) {
    errno = ENAMETOOLONG;
    return UniqueFd();
  }
  UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!socket) return socket;
  // A listener with a full backlog refuses at once (EAGAIN) instead of keeping us waiting.
  if (connect(socket.Get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
    // errno is saved across Close so the caller sees the connect error, not one from closing.
    const int error = errno;
    socket.Close();
    errno = error;
    return UniqueFd();
  }
  if (!PeerIsOurUser(socket.Get())) {
    errno = EPERM;
    return UniqueFd();
  }
  return socket;
}

bool PeerIsOurUser(int socket) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  return getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 && size == sizeof credentials &&
         credentials.uid == geteuid();
}

bool ReadFully(int socket, void* buffer, std::size_t size, PeerDeadline deadline, int cancel) {
  auto* out = static_cast<char*>(buffer);
  while (size > 0) {
    const ssize_t got = recv(socket, out, size, 0);
    if (got > 0) {
      out += got;
      size -= static_cast<std::size_t>(got);
    } else if (got == 0) {
      // recv returning 0 means the peer closed before all bytes came.
      return false;
    } else if (errno != EINTR && (errno != EAGAIN || !WaitReady(socket, POLLIN, deadline, cancel))) {
      return false;
    }
  }
  return true;
}

bool WriteFully(int socket, const void* data, std::size_t size, PeerDeadline deadline, int cancel) {
  const auto* in = static_cast<const char*>(data);
  while (size > 0) {
    // MSG_NOSIGNAL: a caller that gave up must not end this process with SIGPIPE.
    const ssize_t sent = send(socket, in, size, MSG_NOSIGNAL);
    if (sent >= 0) {
      in += sent;
      size -= static_cast<std::size_t>(sent);
    } else if (errno != EINTR && (errno != EAGAIN || !WaitReady(socket, POLLOUT, deadline, cancel))) {
      return false;
    }
  }
  return true;
}

std::optional<PeerAnswer> AskPeer(const std::filesystem::path& path, PeerRequestKind kind, std::uint64_t dwData,
                                  std::span<const std::byte> data) {
  if (data.size() > kPeerMaxDataBytes) return std::nullopt;
  UniqueFd socket = ConnectToPeer(path);
  if (!socket) return std::nullopt;
  // One deadline covers writing the header, the data and reading the answer, not each step.
  const PeerDeadline deadline = std::chrono::steady_clock::now() + kPeerAnswerTimeout;
  const PeerRequestHeader header{kPeerMagic, static_cast<std::uint32_t>(kind), dwData,
                                 static_cast<std::uint32_t>(data.size()), 0};
  PeerAnswer answer{};
  if (!WriteFully(socket.Get(), &header, sizeof header, deadline) ||
      !WriteFully(socket.Get(), data.data(), data.size(), deadline) ||
      !ReadFully(socket.Get(), &answer, sizeof answer, deadline) || answer.magic != kPeerMagic) {
    return std::nullopt;
  }
  return answer;
}

PeerRead ReadPeerRequest(int connection, PeerDeadline deadline, int cancel, PeerRequest& request) {
  // Resetting first means a failed read leaves no data from an earlier request.
  request = PeerRequest{};
  // A connection that fails mid-header gets no answer; a well-read but unframed header is refused
  // instead.
  if (!ReadFully(connection, &request.header, sizeof request.header, deadline, cancel)) return PeerRead::Unanswered;
  if (!IsFramed(request.header)) return PeerRead::Refused;
  // The buffer is rounded up to whole char16_t units so an odd count still fits, e.g. 5 bytes take
  // 3 units (6 bytes). IsAcceptable then refuses the odd count.
  request.data.assign((request.header.byteCount + 1) / 2, u'\0');
  if (!ReadFully(connection, request.data.data(), request.header.byteCount, deadline, cancel)) {
    return PeerRead::Unanswered;
  }
  return IsAcceptable(request.header, request.data) ? PeerRead::Accepted : PeerRead::Refused;
}
