#include "platform/PeerInstance.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <list>
#include <thread>

#include "platform/DeviceCore.h"
#include "platform/PeerProtocol.h"
#include "platform/device.h"

namespace {

// A socket bound at `path` with mode 0600 and listening. It is bound under a name of this process,
// given its mode there and renamed into place, so it is never reachable with a wider mode and a
// left-over file is replaced in one step.
UniqueFd ListenAt(const std::filesystem::path& path) {
  const std::filesystem::path temporary = path.native() + "." + std::to_string(getpid());
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (temporary.native().size() >= sizeof(address.sun_path)) return UniqueFd();
  std::memcpy(address.sun_path, temporary.c_str(), temporary.native().size() + 1);

  UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!socket) return socket;
  unlink(temporary.c_str());
  if (bind(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return UniqueFd();
  if (chmod(temporary.c_str(), 0600) != 0 || listen(socket.Get(), 8) != 0 ||
      rename(temporary.c_str(), path.c_str()) != 0) {
    unlink(temporary.c_str());
    return UniqueFd();
  }
  return socket;
}

// Connections served at once; a second start makes one at a time.
constexpr std::size_t kPeerMaxClients = 8;

}  // namespace

// One published window: its socket, the thread that accepts connections and one short-lived
// thread per connection, so a peer that connects and says nothing holds up no other.
class PeerListener {
 public:
  static std::unique_ptr<PeerListener> Open(HWND window, const std::filesystem::path& path, DeviceCore& core,
                                            DeviceBackend& backend);
  ~PeerListener();

  HWND Window() const { return window_; }
  const std::filesystem::path& Path() const { return path_; }

 private:
  struct Client {
    std::thread thread;
    std::atomic<bool> done = false;
  };

  PeerListener(HWND window, std::filesystem::path path, UniqueFd socket, UniqueFd stop, DeviceCore& core,
               DeviceBackend& backend);
  void Run();
  void Accept(UniqueFd connection);
  void Serve(int connection);
  PeerAnswer Handle(const PeerRequestHeader& header, std::u16string& data);

  const HWND window_;
  const std::filesystem::path path_;
  UniqueFd socket_;
  UniqueFd stop_;  // an event descriptor, signalled when the listener is to end
  DeviceCore& core_;
  DeviceBackend& backend_;
  struct stat published_ {};   // the socket file we put in place, so we never remove another's
  std::list<Client> clients_;  // the accepting thread's alone
  std::thread thread_;
};

std::unique_ptr<PeerListener> PeerListener::Open(HWND window, const std::filesystem::path& path, DeviceCore& core,
                                                 DeviceBackend& backend) {
  // Anything but a socket there (a folder, a file) is not ours to replace, and the user should
  // know why every start now opens its own window.
  struct stat there {};
  if (lstat(path.c_str(), &there) == 0 && !S_ISSOCK(there.st_mode)) {
    std::fprintf(stderr, "folian: %s is not a socket; single instance is off\n", path.c_str());
    return nullptr;
  }
  // A socket that accepts belongs to a live instance; one that refuses is a left-over.
  if (UniqueFd live = ConnectToPeer(path); live || (errno != ECONNREFUSED && errno != ENOENT)) return nullptr;
  UniqueFd socket = ListenAt(path);
  UniqueFd stop(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!socket || !stop) return nullptr;
  return std::unique_ptr<PeerListener>(
      new PeerListener(window, path, std::move(socket), std::move(stop), core, backend));
}

PeerListener::PeerListener(HWND window, std::filesystem::path path, UniqueFd socket, UniqueFd stop, DeviceCore& core,
                           DeviceBackend& backend)
    : window_(window),
      path_(std::move(path)),
      socket_(std::move(socket)),
      stop_(std::move(stop)),
      core_(core),
      backend_(backend) {
  lstat(path_.c_str(), &published_);
  thread_ = std::thread([this] { Run(); });
}

PeerListener::~PeerListener() {
  // Every thread waits on the stop event, never on the user-interface thread, which is this one.
  eventfd_write(stop_.Get(), 1);
  thread_.join();
  struct stat now {};
  if (lstat(path_.c_str(), &now) == 0 && now.st_dev == published_.st_dev && now.st_ino == published_.st_ino) {
    unlink(path_.c_str());
  }
}

void PeerListener::Run() {
  for (;;) {
    pollfd fds[2] = {{socket_.Get(), POLLIN, 0}, {stop_.Get(), POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[1].revents != 0) break;
    UniqueFd connection(accept4(socket_.Get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (connection) Accept(std::move(connection));
  }
  for (Client& client : clients_) client.thread.join();
}

void PeerListener::Accept(UniqueFd connection) {
  for (auto it = clients_.begin(); it != clients_.end();) {
    if (it->done) {
      it->thread.join();
      it = clients_.erase(it);
    } else {
      ++it;
    }
  }
  // More peers at once than any number of starts makes: the newest is dropped unanswered.
  if (clients_.size() >= kPeerMaxClients) return;
  Client& client = clients_.emplace_back();
  client.thread = std::thread([this, &client, connection = std::move(connection)] {
    Serve(connection.Get());
    client.done = true;
  });
}

void PeerListener::Serve(int connection) {
  if (!PeerIsOurUser(connection)) return;
  const PeerDeadline deadline = std::chrono::steady_clock::now() + kPeerRequestTimeout;
  PeerRequest request;
  const PeerRead read = ReadPeerRequest(connection, deadline, stop_.Get(), request);
  if (read == PeerRead::Unanswered) return;
  const PeerAnswer answer =
      read == PeerRead::Accepted ? Handle(request.header, request.data) : PeerAnswer{kPeerMagic, 0, 0};
  WriteFully(connection, &answer, sizeof answer, deadline, stop_.Get());
}

PeerAnswer PeerListener::Handle(const PeerRequestHeader& header, std::u16string& data) {
  PeerAnswer answer{kPeerMagic, 0, 0};
  switch (static_cast<PeerRequestKind>(header.kind)) {
    case PeerRequestKind::Probe:
      answer.accepted = core_.IsLive(window_) ? 1 : 0;
      break;
    case PeerRequestKind::BringToFront:
      backend_.RaiseWindow();
      answer.accepted = 1;
      answer.result = TRUE;
      break;
    case PeerRequestKind::CopyData: {
      if (!core_.IsLive(window_)) break;
      // Queued, not sent: the window opens the path after the peer has its answer, so a message
      // box the opening shows keeps no peer waiting.
      core_.PostCall([&core = core_, window = window_, dwData = header.dwData, count = header.byteCount,
                      path = std::move(data)]() mutable {
        COPYDATASTRUCT record{static_cast<UINT_PTR>(dwData), count, path.data()};
        core.Send(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&record));
      });
      answer.accepted = 1;
      answer.result = TRUE;
      break;
    }
  }
  return answer;
}

PeerInstances::PeerInstances(DeviceCore& core, DeviceBackend& backend, std::optional<std::filesystem::path> folder)
    : core_(core), backend_(backend), folder_(std::move(folder)) {}

PeerInstances::~PeerInstances() { CloseAll(); }

void PeerInstances::AddProgramClass(std::u16string_view className) {
  programClasses_.insert(PeerSocketName(className));
}

void PeerInstances::RemoveProgramClass(std::u16string_view className) {
  programClasses_.erase(PeerSocketName(className));
}

void PeerInstances::OnTopLevelCreated(HWND hwnd, std::u16string_view className) {
  if (!folder_ || !programClasses_.contains(PeerSocketName(className))) return;
  const auto path = PeerSocketPath(*folder_, className);
  if (!path) return;
  for (const auto& listener : listeners_) {
    if (listener->Path() == *path) return;
  }
  if (auto listener = PeerListener::Open(hwnd, *path, core_, backend_)) listeners_.push_back(std::move(listener));
}

void PeerInstances::OnWindowDestroyed(HWND hwnd) {
  std::erase_if(listeners_, [hwnd](const auto& listener) { return listener->Window() == hwnd; });
}

void PeerInstances::CloseAll() { listeners_.clear(); }

HWND PeerInstances::FindRemote(std::u16string_view className) {
  if (!folder_) return nullptr;
  const auto path = PeerSocketPath(*folder_, className);
  if (!path) return nullptr;
  const auto answer = AskPeer(*path, PeerRequestKind::Probe, 0, {});
  if (!answer || answer->accepted != 1) return nullptr;
  const HWND handle = core_.NewHandle();
  std::lock_guard lock(remoteMutex_);
  remotes_.emplace(handle, *path);
  return handle;
}

bool PeerInstances::IsRemote(HWND hwnd) const {
  std::lock_guard lock(remoteMutex_);
  return remotes_.contains(hwnd);
}

std::optional<std::filesystem::path> PeerInstances::RemotePath(HWND remote) const {
  std::lock_guard lock(remoteMutex_);
  auto it = remotes_.find(remote);
  if (it == remotes_.end()) return std::nullopt;
  return it->second;
}

LRESULT PeerInstances::SendCopyData(HWND remote, const COPYDATASTRUCT* data) {
  const auto path = RemotePath(remote);
  if (!path || data == nullptr || data->cbData > kPeerMaxDataBytes || (data->lpData == nullptr && data->cbData != 0)) {
    return 0;
  }
  const auto answer = AskPeer(*path, PeerRequestKind::CopyData, data->dwData,
                              std::span(static_cast<const std::byte*>(data->lpData), data->cbData));
  return answer && answer->accepted == 1 ? static_cast<LRESULT>(answer->result) : 0;
}

bool PeerInstances::BringToFront(HWND remote) {
  const auto path = RemotePath(remote);
  if (!path) return false;
  const auto answer = AskPeer(*path, PeerRequestKind::BringToFront, 0, {});
  return answer && answer->accepted == 1;
}
