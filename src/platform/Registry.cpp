/*
 * Builds and ends the registry over the path of its file.
 */
#include "platform/Registry.h"

// The path is taken by value and moved in.
Registry::Registry(std::filesystem::path file) : file_(std::move(file)) {}

Registry::~Registry() = default;
