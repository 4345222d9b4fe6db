#pragma once
// The desktop keyring (Secret Service) through libsecret. Plain C++ here so
// that GLib's headers stay out of every Qt source.
#include <string>

namespace vx::keyring {

// True when a session bus is there and a Secret Service answers on it.
bool Available();
// False with `error` set on failure. An empty secret removes the entry.
bool Store(const std::string& engine, const std::string& secret, std::string& error);
// Empty when there is no entry; false with `error` set on failure.
bool Read(const std::string& engine, std::string& secret, std::string& error);

}  // namespace vx::keyring
