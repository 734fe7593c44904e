// Any bytes as the settings (registry) file. What loads is written again, and the written file
// loads to a store that writes the very same text: nothing read is lost or changed by a save. A
// value made from the input (any name, type and bytes) set in the loaded store comes back the
// same from the saved file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "RegistryStore.h"

namespace {

// A folder of our own for the run, in memory where the system has such a folder (every save
// syncs the file and its folder), removed when the run ends.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::error_code error;
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm", error) ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::string pattern = (base / "folian-registry-fuzz-XXXXXX").string();
    Require(mkdtemp(pattern.data()) != nullptr, "a temporary folder");
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

void WriteFile(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  Require(static_cast<bool>(out), "the input is written");
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes the whole store now: a change makes it dirty, and closing the root key saves.
void Save(RegistryStore& store) {
  const BYTE one = 1;
  Require(store.SetValue(HKEY_CURRENT_USER, u"fuzz-dirty", REG_BINARY, &one, 1) == ERROR_SUCCESS, "a value is set");
  Require(store.DeleteValue(HKEY_CURRENT_USER, u"fuzz-dirty") == ERROR_SUCCESS, "the value is deleted");
  Require(store.CloseKey(HKEY_CURRENT_USER) == ERROR_SUCCESS, "the store is saved");
}

struct MadeValue {
  std::u16string name;
  DWORD type;
  std::vector<BYTE> data;
};

// A value from the input: its first bytes as the name's UTF-16 units, the next four as the type,
// the rest as the data (four bytes for REG_DWORD, the one size that type allows).
MadeValue ValueOf(const std::uint8_t* data, std::size_t size) {
  MadeValue value{u"v", REG_SZ, {}};
  const std::size_t nameUnits = size > 0 ? std::min<std::size_t>(data[0] % 16, (size - 1) / 2) : 0;
  for (std::size_t i = 0; i < nameUnits; ++i) {
    value.name.push_back(static_cast<char16_t>(data[1 + 2 * i] | data[2 + 2 * i] << 8));
  }
  std::size_t at = nameUnits > 0 ? 1 + 2 * nameUnits : std::min<std::size_t>(size, 1);
  if (size - at >= 4) {
    value.type =
        static_cast<DWORD>(data[at] | data[at + 1] << 8 | data[at + 2] << 16 | static_cast<DWORD>(data[at + 3]) << 24) %
        8;
    at += 4;
  }
  value.data.assign(data + at, data + size);
  if (value.type == REG_DWORD) value.data.resize(4);
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ScratchFolder folder;
  const std::filesystem::path file = folder.Path() / "registry";
  WriteFile(file, data, size);
  const MadeValue made = ValueOf(data, size);
  {
    RegistryStore loaded(file);
    Save(loaded);
  }
  const std::string saved = ReadFile(file);
  {
    RegistryStore again(file);
    Save(again);
    Require(ReadFile(file) == saved, "a saved file loads and saves to the same text");
    HKEY key = nullptr;
    Require(again.CreateKey(HKEY_CURRENT_USER, u"Fuzz\\Made", &key, nullptr) == ERROR_SUCCESS, "a key is made");
    Require(again.SetValue(key, made.name, made.type, made.data.data(), static_cast<DWORD>(made.data.size())) ==
                ERROR_SUCCESS,
            "a value of any name, type and bytes is set");
    Require(again.CloseKey(key) == ERROR_SUCCESS, "the key is closed and saved");
  }
  RegistryStore reloaded(file);
  HKEY key = nullptr;
  Require(reloaded.OpenKey(HKEY_CURRENT_USER, u"fuzz\\made", &key) == ERROR_SUCCESS, "the made key loads");
  DWORD type = 0;
  DWORD bytes = 0;
  Require(reloaded.QueryValue(key, made.name, &type, nullptr, &bytes) == ERROR_SUCCESS, "the made value loads");
  std::vector<BYTE> back(bytes);
  Require(reloaded.QueryValue(key, made.name, &type, back.data(), &bytes) == ERROR_SUCCESS, "the value is read");
  Require(type == made.type && back == made.data, "the made value comes back the same");
  reloaded.CloseKey(key);
  return 0;
}
