// A fresh headless device for each test, with its registry in a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/device.h"
#include "platform/headless/HeadlessBackend.h"

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override { StartDevice(); }
  void TearDown() override { device_.reset(); }

  // Replaces the device with a new one; the registry folder stays.
  void StartDevice(const DeviceProfile* profile = nullptr, CodePage codePage = CodePage::Utf8);
  Device& device() { return *device_; }
  const std::filesystem::path& ConfigDir() const { return config_.Path(); }

 private:
  TempDir config_;
  std::unique_ptr<Device> device_;
};
