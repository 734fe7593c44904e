/*
 * Gives each test a temporary folder, removed with its contents afterwards, and a headless device
 * whose configuration lives in that folder.
 */
#include "support/DeviceFixture.h"

#include <cstdlib>
#include <string>

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "folian-test-XXXXXX").string();
  char* made = mkdtemp(pattern.data());
  if (made == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = made;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void DeviceTest::StartDevice(const DeviceProfile* profile, CodePage codePage) {
  // The old device goes first, so two devices never share the folder at once.
  device_.reset();
  DeviceOptions options;
  options.profile = profile;
  options.codePage = codePage;
  options.configDir = config_.Path();
  options.backend = std::make_unique<HeadlessBackend>();
  device_ = std::make_unique<Device>(std::move(options));
}
