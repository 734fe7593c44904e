/*
 * Tests the single-instance link between program starts: a top-level window of the test class
 * publishes a Unix socket in the instance folder, and a later start reaches it by raw requests, by
 * AskPeer, or through FindWindowW, SendMessageW and SetForegroundWindow. Each fixture test runs a
 * Device on a headless backend with temporary config and instance folders, and registers MainProc,
 * which records every WM_COPYDATA into `deliveries`. Clients run on a second thread through
 * FromAnotherProcess while the test thread pumps the device's queue, so the window's side is
 * served during the exchange. FakeInstance plays the first instance instead, so the client side of
 * the device can be checked request by request.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/FileDescriptor.h"
#include "platform/PeerInstance.h"
#include "platform/PeerProtocol.h"
#include "platform/device.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/window.h"
#include "support/DeviceFixture.h"

namespace {

using namespace std::chrono_literals;

// Class the test windows register; the socket file is named from it, lower-cased, as SocketPath
// and the PeerSocketName test show.
constexpr char16_t kClass[] = u"QUILLANEFOLIAN";
// A value distinct from TRUE: the peer answer's result is expected to be TRUE, so a test would
// catch the window's own return being passed back.
constexpr LRESULT kHandled = 7;

// One WM_COPYDATA as the window saw it.
struct Delivery {
  UINT_PTR dwData;
  std::u16string data;  // every byte of the record, the terminator included
};
// Null outside a PeerInstanceTest, and MainProc then records nothing; SetUp points it at the
// fixture's delivered_.
std::vector<Delivery>* deliveries = nullptr;
// What the window does with a delivery once it has recorded it, as the viewer opens the path.
std::function<void()> onDelivery;

// Records each WM_COPYDATA while `deliveries` is set and answers kHandled; every other message
// goes to the default procedure.
LRESULT MainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COPYDATA && deliveries != nullptr) {
    const auto* record = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    // The byte count is halved into char16_t units, so an odd trailing byte is dropped; a path of
    // 18 units plus its terminator arrives as 38 bytes and is kept as 19 units.
    deliveries->push_back(
        {record->dwData, std::u16string(static_cast<const char16_t*>(record->lpData), record->cbData / 2)});
    // std::exchange clears onDelivery before calling it, so it runs for one delivery only, and
    // deliveries arriving while it pumps are recorded without running it again.
    if (onDelivery) std::exchange(onDelivery, nullptr)();
    return kHandled;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The size-1 limit keeps the last byte of the zeroed sun_path, so a path too long is cut short but
// stays terminated.
sockaddr_un Address(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
  return address;
}

// A plain blocking socket whose reads and writes give up after ten seconds.
UniqueFd BoundedSocket() {
  // Close-on-exec keeps the socket out of child processes; the ten-second limits below bound recv,
  // send and, for a listener, accept.
  UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  const timeval limit{10, 0};
  setsockopt(fd.Get(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  setsockopt(fd.Get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  return fd;
}

// Loops over partial sends; MSG_NOSIGNAL makes a closed peer an error return rather than a
// SIGPIPE. False on any error or zero-byte send.
bool SendAll(int fd, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t sent = send(fd, bytes, size, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    bytes += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
}

// False on an error, a time-out, or end of stream (recv returning 0) before `size` bytes have
// come.
bool ReceiveAll(int fd, void* data, std::size_t size) {
  auto* bytes = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t got = recv(fd, bytes, size, 0);
    if (got <= 0) return false;
    bytes += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

// A second instance written by hand: one request of raw bytes, and the answer.
std::optional<PeerAnswer> RawRequest(const std::filesystem::path& path, const PeerRequestHeader& header,
                                     const std::string& data) {
  UniqueFd fd = BoundedSocket();
  const sockaddr_un address = Address(path);
  PeerAnswer answer{};
  // Each step runs only if the one before succeeded; any failure, including a short or missing
  // answer, gives nullopt.
  if (connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      !SendAll(fd.Get(), &header, sizeof header) || !SendAll(fd.Get(), data.data(), data.size()) ||
      !ReceiveAll(fd.Get(), &answer, sizeof answer)) {
    return std::nullopt;
  }
  return answer;
}

// Raw UTF-16 units, two bytes each in host order; a terminator is included only if `text` ends
// with one.
std::string Bytes(const std::u16string& text) {
  return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
}

UniqueFd ListeningSocket(const std::filesystem::path& path) {
  UniqueFd fd = BoundedSocket();
  const sockaddr_un address = Address(path);
  // bind fails when anything already exists at `path`; any failure gives an empty UniqueFd, which
  // callers test as false.
  if (bind(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(fd.Get(), 8) != 0) {
    return UniqueFd();
  }
  return fd;
}

// The first instance written by hand: serves `connections` requests, answering each with 42.
class FakeInstance {
 public:
  struct Request {
    PeerRequestHeader header;
    std::string data;
  };

  // The thread serves at most `connections` connections one after another, recording each whole
  // request and answering it before taking the next.
  FakeInstance(const std::filesystem::path& path, int connections) : socket_(ListeningSocket(path)) {
    thread_ = std::thread([this, connections] {
      for (int i = 0; i < connections; ++i) {
        // accept gives up with the socket's receive time-out.
        UniqueFd connection(accept(socket_.Get(), nullptr, nullptr));
        // An accept time-out or failure ends the thread, so fewer requests than expected are
        // recorded.
        if (!connection) return;
        Request request{};
        // A short header or body drops the connection without an answer and counts toward
        // `connections`.
        if (!ReceiveAll(connection.Get(), &request.header, sizeof request.header)) continue;
        request.data.resize(request.header.byteCount);
        if (!ReceiveAll(connection.Get(), request.data.data(), request.data.size())) continue;
        {
          std::lock_guard lock(mutex_);
          requests_.push_back(std::move(request));
        }
        // Accepted, with result 42, which FindWindowReachesAnotherInstance sees as the return of
        // SendMessageW.
        const PeerAnswer answer{kPeerMagic, 1, 42};
        SendAll(connection.Get(), &answer, sizeof answer);
      }
    });
  }
  // Blocks until all `connections` have been served or accept has timed out, up to ten seconds
  // each.
  ~FakeInstance() { thread_.join(); }

  // A copy taken under the lock, so it can be read while the thread still runs.
  std::vector<Request> Requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  UniqueFd socket_;
  std::mutex mutex_;
  std::vector<Request> requests_;
  std::thread thread_;
};

class PeerInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the device starts, so no delivery can come before it is recorded.
    deliveries = &delivered_;
    StartDevice();
  }
  void TearDown() override {
    // The device goes first, taking its listeners with it, before the recording hooks are cleared.
    device_.reset();
    deliveries = nullptr;
    onDelivery = nullptr;
  }

  // The class is registered again for each new device; a failed ASSERT here returns only from
  // StartDevice.
  void StartDevice() {
    device_.reset();
    DeviceOptions options;
    options.configDir = config_.Path();
    options.instanceDir = instances_.Path();
    options.backend = std::make_unique<HeadlessBackend>();
    device_ = std::make_unique<Device>(std::move(options));
    WNDCLASSW wc{};
    wc.lpfnWndProc = &MainProc;
    wc.lpszClassName = kClass;
    ASSERT_NE(RegisterClassW(&wc), 0);
  }

  static HWND CreateMain() {
    return CreateWindowExW(0, kClass, u"Folian Mobile", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
  }

  std::filesystem::path SocketPath() const { return instances_.Path() / "folian-quillanefolian.socket"; }
  std::ptrdiff_t Entries() const {
    // Counts every entry in the instance folder, used to show that publishing leaves no temporary
    // file beside the socket.
    return std::distance(std::filesystem::directory_iterator(instances_.Path()), std::filesystem::directory_iterator());
  }

  // Runs `client` on another thread, as a second start of the program would, while this thread
  // runs the device's queue.
  template <typename Client>
  auto FromAnotherProcess(Client client) {
    // Set on the client thread and read by the pump's predicate here, hence atomic.
    std::atomic<bool> finished = false;
    auto result = std::async(std::launch::async, [&] {
      auto answer = client();
      finished = true;
      // Wakes the backend so the pump re-checks `finished` instead of waiting for other input.
      device_->Backend().Wake();
      return answer;
    });
    // Up to twenty seconds; result.get below still waits for the client even if the pump gave up.
    EXPECT_TRUE(headless::PumpUntil([&] { return finished.load(); }, 20s));
    return result.get();
  }

  TempDir config_;
  TempDir instances_;
  std::unique_ptr<Device> device_;
  std::vector<Delivery> delivered_;
};

TEST_F(PeerInstanceTest, WindowPublishesAnOwnerOnlySocketForItsLife) {
  EXPECT_FALSE(std::filesystem::exists(SocketPath()));
  HWND main = CreateMain();
  ASSERT_NE(main, nullptr);
  // lstat, not stat, so the socket file itself is examined and not followed.
  struct stat info {};
  ASSERT_EQ(lstat(SocketPath().c_str(), &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(Entries(), 1) << "no temporary left";

  // Only the program's top-level windows: not its children, not windows of the device's classes.
  ASSERT_NE(CreateWindowExW(0, kClass, u"", WS_CHILD, 0, 0, 10, 10, main, nullptr, nullptr, nullptr), nullptr);
  // A window of a device class, unlike one of kClass, publishes nothing.
  ASSERT_NE(CreateWindowExW(0, u"static", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(Entries(), 1);

  ASSERT_TRUE(DestroyWindow(main));
  EXPECT_FALSE(std::filesystem::exists(SocketPath()));

  ASSERT_NE(CreateMain(), nullptr);
  ASSERT_TRUE(std::filesystem::exists(SocketPath()));
  device_.reset();
  EXPECT_FALSE(std::filesystem::exists(SocketPath())) << "the device's end closes it";
}

TEST_F(PeerInstanceTest, OnlyAWholeBoundedPathWithDwData1ReachesTheWindow) {
  const std::u16string path = u"/home/reader/Książki/Zoë ☃ notes.pdf";
  const std::u16string longest = std::u16string(32768, u'x');
  // Builds a header with the given kind, dwData and byte count, the right magic, and 0 in its last
  // field.
  auto header = [](std::uint32_t kind, std::uint64_t dwData, std::size_t count) {
    return PeerRequestHeader{kPeerMagic, kind, dwData, static_cast<std::uint32_t>(count), 0};
  };
  constexpr auto kCopy = static_cast<std::uint32_t>(PeerRequestKind::CopyData);
  constexpr auto kFront = static_cast<std::uint32_t>(PeerRequestKind::BringToFront);
  struct Case {
    const char* name;
    PeerRequestHeader header;
    std::string data;
    bool accepted;
    std::optional<std::u16string> delivered;
    int raised;
  };
  // The terminator counts toward the request's bytes: the path's units plus one, two bytes each.
  const std::string pathBytes = Bytes(path + u'\0');
  const std::string longestBytes = Bytes(longest + u'\0');
  // The "longest path" case, 32769 units or 65538 bytes, is accepted, while "count over the bound"
  // is refused from its header alone, with no data sent. Every rejected CopyData case still gets
  // an answer with accepted 0, and only BringToFront with no data raises the window.
  const Case cases[] = {
      {"path", header(kCopy, 1, pathBytes.size()), pathBytes, true, path + u'\0', 0},
      {"longest path", header(kCopy, 1, longestBytes.size()), longestBytes, true, longest + u'\0', 0},
      {"dwData 2", header(kCopy, 2, pathBytes.size()), pathBytes, false, std::nullopt, 0},
      {"count over the bound", header(kCopy, 1, kPeerMaxDataBytes + 2), "", false, std::nullopt, 0},
      {"odd count", header(kCopy, 1, 5), std::string("a\0b\0\0", 5), false, std::nullopt, 0},
      {"no terminator", header(kCopy, 1, 6), Bytes(u"abc"), false, std::nullopt, 0},
      {"empty", header(kCopy, 1, 0), "", false, std::nullopt, 0},
      {"empty path", header(kCopy, 1, 2), Bytes(std::u16string(1, u'\0')), false, std::nullopt, 0},
      {"empty path before text", header(kCopy, 1, 6), Bytes(std::u16string(u"\0a\0", 3)), false, std::nullopt, 0},
      {"wrong magic", PeerRequestHeader{0x12345678, kCopy, 1, 0, 0}, "", false, std::nullopt, 0},
      {"unknown kind", header(99, 1, 0), "", false, std::nullopt, 0},
      {"to the front", header(kFront, 0, 0), "", true, std::nullopt, 1},
      {"to the front with data", header(kFront, 0, 2), std::string(2, '\0'), false, std::nullopt, 0},
  };
  ASSERT_NE(CreateMain(), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    delivered_.clear();
    // The count before this case, so each case is checked only for the raises it caused.
    const int raisedBefore = headless::Backend().RaiseCount();
    const auto answer = FromAnotherProcess([&] { return RawRequest(SocketPath(), c.header, c.data); });
    // Lets the delivery queued by the listener reach MainProc before the checks.
    headless::PumpUntilIdle();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->magic, kPeerMagic);
    EXPECT_EQ(answer->accepted, c.accepted ? 1u : 0u);
    EXPECT_EQ(headless::Backend().RaiseCount() - raisedBefore, c.raised);
    if (c.delivered) {
      ASSERT_EQ(delivered_.size(), 1u);
      EXPECT_EQ(delivered_[0].dwData, 1u);
      EXPECT_TRUE(delivered_[0].data == *c.delivered);
      EXPECT_EQ(answer->result, TRUE) << "answered once queued for the window";
    } else {
      EXPECT_TRUE(delivered_.empty());
    }
  }
}

TEST_F(PeerInstanceTest, LeftOverSocketIsReplacedButALiveOneIsLeftAlone) {
  {
    // Bound and closed: the file stays and refuses connections, as after a crash.
    UniqueFd stale = ListeningSocket(SocketPath());
    ASSERT_TRUE(stale);
  }
  HWND main = CreateMain();
  // An accepted probe shows the window replaced the stale file with a listener of its own.
  const auto probe =
      RawRequest(SocketPath(), {kPeerMagic, static_cast<std::uint32_t>(PeerRequestKind::Probe), 0, 0, 0}, "");
  ASSERT_TRUE(probe.has_value());
  EXPECT_EQ(probe->accepted, 1u);
  ASSERT_TRUE(DestroyWindow(main));

  // A live listener bound by the test after the window is gone, standing for another running
  // instance.
  UniqueFd live = ListeningSocket(SocketPath());
  ASSERT_TRUE(live);
  struct stat before {};
  ASSERT_EQ(lstat(SocketPath().c_str(), &before), 0);
  main = CreateMain();
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(DestroyWindow(main));
  struct stat after {};
  ASSERT_EQ(lstat(SocketPath().c_str(), &after), 0) << "another instance's socket was removed";
  // The same inode shows the file was neither removed nor bound anew.
  EXPECT_EQ(after.st_ino, before.st_ino);
}

TEST_F(PeerInstanceTest, FindWindowReachesAnotherInstance) {
  EXPECT_EQ(FindWindowW(kClass, nullptr), nullptr);

  const std::u16string path = u"/srv/books/b.txt";
  // Three connections: the probe from FindWindowW, the WM_COPYDATA, and the bring-to-front.
  FakeInstance other(SocketPath(), 3);
  const HWND remote = FindWindowW(kClass, nullptr);
  ASSERT_NE(remote, nullptr);
  // A lookup by title must not connect, or FakeInstance would see four requests.
  EXPECT_EQ(FindWindowW(kClass, u"Folian Mobile"), nullptr) << "only a lookup by class goes out";
  EXPECT_FALSE(IsWindow(remote));
  // Neither a message other than WM_COPYDATA nor a post reaches the remote window; neither may
  // connect.
  EXPECT_EQ(SendMessageW(remote, WM_USER, 1, 2), 0);
  EXPECT_FALSE(PostMessageW(remote, WM_COPYDATA, 0, 0));

  COPYDATASTRUCT record{1, static_cast<DWORD>((path.size() + 1) * 2), const_cast<char16_t*>(path.c_str())};
  EXPECT_EQ(SendMessageW(remote, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&record)), 42);
  EXPECT_TRUE(SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(remote) | 1)));

  // Each call waited for its answer, so all three requests are recorded by now.
  const auto requests = other.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].header.kind, static_cast<std::uint32_t>(PeerRequestKind::Probe));
  EXPECT_EQ(requests[1].header.kind, static_cast<std::uint32_t>(PeerRequestKind::CopyData));
  EXPECT_EQ(requests[1].header.dwData, 1u);
  EXPECT_EQ(requests[1].data, Bytes(path + u'\0'));
  EXPECT_EQ(requests[2].header.kind, static_cast<std::uint32_t>(PeerRequestKind::BringToFront));
  for (const auto& request : requests) EXPECT_EQ(request.header.magic, kPeerMagic);
}

TEST_F(PeerInstanceTest, SecondStartHandsItsPathOverAndBringsTheFirstForward) {
  const HWND main = CreateMain();
  // A second process would find no window of its own; this device asks its listener directly.
  const HWND remote = device_->Peers().FindRemote(kClass);
  ASSERT_NE(remote, nullptr);
  EXPECT_NE(remote, main);

  const std::u16string path = u"/home/reader/a.pdf";
  // Run from the second thread, because the listener is served only while this thread pumps.
  const auto [result, front] = FromAnotherProcess([&] {
    COPYDATASTRUCT record{1, static_cast<DWORD>((path.size() + 1) * 2), const_cast<char16_t*>(path.c_str())};
    const LRESULT sent = SendMessageW(remote, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&record));
    return std::pair(sent, SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(remote) | 1)));
  });
  headless::PumpUntilIdle();
  EXPECT_EQ(result, TRUE);
  EXPECT_TRUE(front);
  ASSERT_EQ(delivered_.size(), 1u);
  EXPECT_TRUE(delivered_[0].data == path + u'\0');
  EXPECT_EQ(headless::Backend().RaiseCount(), 1);

  ASSERT_TRUE(DestroyWindow(main));
  // Destroying the window withdraws the listener, and the old remote handle then gets 0 back.
  EXPECT_EQ(device_->Peers().FindRemote(kClass), nullptr);
  EXPECT_EQ(SendMessageW(remote, WM_COPYDATA, 0, 0), 0);
}

// What a second start does: is a window there, take my path, come forward. True when the path
// was taken.
bool HandOver(const std::filesystem::path& socket, const std::u16string& path) {
  // All three requests are made before any answer is looked at, so a refused probe does not stop
  // the other two.
  const std::u16string terminated = path + u'\0';
  const auto probe = AskPeer(socket, PeerRequestKind::Probe, 0, {});
  const auto copy = AskPeer(socket, PeerRequestKind::CopyData, kPeerOpenPath,
                            std::as_bytes(std::span(terminated.data(), terminated.size())));
  const auto front = AskPeer(socket, PeerRequestKind::BringToFront, 0, {});
  return probe && probe->accepted == 1 && copy && copy->accepted == 1 && front && front->accepted == 1;
}

TEST_F(PeerInstanceTest, LaterStartsHandOverWhileTheWindowShowsAMessageForAnEarlierOne) {
  ASSERT_NE(CreateMain(), nullptr);
  std::atomic<bool> laterStartsDone = false;
  // The first path cannot be opened: the window's message box stays up until the ten later
  // starts have handed over.
  onDelivery = [&] { EXPECT_TRUE(headless::PumpUntil([&] { return laterStartsDone.load(); }, 30s)); };
  const auto handedOver = FromAnotherProcess([&] {
    std::vector<bool> taken{HandOver(SocketPath(), u"/nowhere/missing.pdf")};
    for (int i = 0; i < 10; ++i)
      taken.push_back(HandOver(SocketPath(), u"/books/" + std::u16string(1, static_cast<char16_t>(u'0' + i))));
    laterStartsDone = true;
    return taken;
  });
  EXPECT_EQ(handedOver, std::vector<bool>(11, true));
  headless::PumpUntilIdle();
  // All eleven paths are delivered in the order they were handed over, the first one included.
  ASSERT_EQ(delivered_.size(), 11u);
  EXPECT_TRUE(delivered_[0].data == std::u16string(u"/nowhere/missing.pdf") + u'\0');
  EXPECT_TRUE(delivered_[10].data == std::u16string(u"/books/9") + u'\0');
}

TEST_F(PeerInstanceTest, SilentAndEmptyPathClientsHoldUpNoHandOver) {
  ASSERT_NE(CreateMain(), nullptr);
  const auto [emptyAnswer, handedOver, silentClosed] = FromAnotherProcess([&] {
    UniqueFd silent = BoundedSocket();
    const sockaddr_un address = Address(SocketPath());
    // Connects and sends nothing for the rest of the client's run.
    const bool connected = connect(silent.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    const std::string empty = Bytes(std::u16string(1, u'\0'));
    const auto emptyPath =
        RawRequest(SocketPath(), {kPeerMagic, static_cast<std::uint32_t>(PeerRequestKind::CopyData), 1, 2, 0}, empty);
    // The hand-over succeeds while the silent connection is still open, so that connection does
    // not block the listener.
    const bool taken = HandOver(SocketPath(), u"/books/after.txt");
    // The listener gives up on the silent one: its end of the stream, not our time-out.
    char byte = 0;
    // recv returning 0 means the listener closed its end; a time-out would return -1 and fail
    // this.
    const bool closed = connected && recv(silent.Get(), &byte, 1, 0) == 0;
    return std::tuple(emptyPath, taken, closed);
  });
  ASSERT_TRUE(emptyAnswer.has_value());
  EXPECT_EQ(emptyAnswer->accepted, 0u);
  EXPECT_TRUE(handedOver);
  EXPECT_TRUE(silentClosed);
  headless::PumpUntilIdle();
  ASSERT_EQ(delivered_.size(), 1u);
  EXPECT_TRUE(delivered_[0].data == std::u16string(u"/books/after.txt") + u'\0');
}

TEST_F(PeerInstanceTest, AnythingButASocketAtTheSocketPathIsReportedAndLeftAlone) {
  struct Case {
    const char* name;
    bool folder;
  };
  for (const Case& c : {Case{"folder", true}, Case{"file", false}}) {
    SCOPED_TRACE(c.name);
    if (c.folder) {
      ASSERT_TRUE(std::filesystem::create_directory(SocketPath()));
    } else {
      // A plain file holding text, the second thing that is not a socket.
      std::ofstream(SocketPath()) << "not a socket";
    }
    testing::internal::CaptureStderr();
    const HWND main = CreateMain();
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_NE(main, nullptr);
    EXPECT_NE(said.find(SocketPath().string() + " is not a socket; single instance is off"), std::string::npos) << said;
    EXPECT_EQ(std::filesystem::is_directory(SocketPath()), c.folder);
    // No listener was published, so no remote is found.
    EXPECT_EQ(device_->Peers().FindRemote(kClass), nullptr);
    ASSERT_TRUE(DestroyWindow(main));
    EXPECT_TRUE(std::filesystem::exists(SocketPath())) << "not removed as ours";
    // The folder made above is empty, so remove works on it too; the next case starts with nothing
    // at the path.
    std::filesystem::remove(SocketPath());
  }
}

// Restores an environment variable when the test ends.
class SavedEnvironment {
 public:
  explicit SavedEnvironment(const char* name) : name_(name) {
    // The value is copied now; `name` itself is kept as a pointer and must outlive this object.
    if (const char* value = std::getenv(name)) value_ = value;
  }
  ~SavedEnvironment() {
    if (value_) {
      setenv(name_, value_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> value_;
};

TEST(DefaultInstanceDir, IsTheRuntimeFolderElseAPrivateFolderInTmp) {
  SavedEnvironment saved("XDG_RUNTIME_DIR");
  // An absolute runtime folder is used as it stands.
  setenv("XDG_RUNTIME_DIR", "/run/user/4242", 1);
  EXPECT_EQ(DefaultInstanceDir(), std::filesystem::path("/run/user/4242"));

  const std::filesystem::path fallback = "/tmp/folian-" + std::to_string(geteuid());
  // A relative value and no value at all both fall back to the folder in /tmp named after the
  // effective user id, created 0700 and owned by that user.
  for (bool relative : {true, false}) {
    if (relative) {
      setenv("XDG_RUNTIME_DIR", "run", 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
    EXPECT_EQ(DefaultInstanceDir(), fallback);
    struct stat info {};
    ASSERT_EQ(lstat(fallback.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, geteuid());
  }
}

TEST(PeerSocketName, LowerCasesTheClassAndEscapesTheRest) {
  EXPECT_EQ(PeerSocketName(u"QUILLANEFOLIAN"), "folian-quillanefolian.socket");
  EXPECT_EQ(PeerSocketName(u"QuillaneFolian"), PeerSocketName(u"quillanefolian"));
  // Lower-case letters, digits, '_' and '-' stay; '.', '/' and the space become %002E, %002F and
  // %0020.
  EXPECT_EQ(PeerSocketName(u"../a b_c-9"), "folian-%002E%002E%002Fa%0020b_c-9.socket");
  // A class name spelling out an escape does not collide with the character that escape stands
  // for.
  EXPECT_NE(PeerSocketName(u"%002E"), PeerSocketName(u"."));
}

}  // namespace
