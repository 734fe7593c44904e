// HKEY_CURRENT_USER of the device, kept in one text file.
#pragma once

#include <filesystem>

class Registry {
 public:
  explicit Registry(std::filesystem::path file);
  ~Registry();
  Registry(const Registry&) = delete;
  Registry& operator=(const Registry&) = delete;

 private:
  std::filesystem::path file_;
};
