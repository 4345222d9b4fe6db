/*
 * Talks to the Secret Service through libsecret's blocking calls, with one schema whose single
 * string attribute "engine" identifies each key. Available checks for a session bus before asking
 * the service, Store saves or clears one engine's password, and Read looks it up; failures come
 * back as false plus the GError message.
 */
#include "ai/Keyring.h"

#include <libsecret/secret.h>

#include <cstdlib>

namespace vx::keyring {

namespace {

const SecretSchema* schema() {
  // Built once on first call; the attribute list ends with an entry whose name is null, as
  // libsecret expects.
  static const SecretSchema s = {
      "com.tarnwick.Verbolex.APIKey",
      SECRET_SCHEMA_NONE,
      {{"engine", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr};
  return &s;
}

// Copies the message before freeing the GError, so the caller holds only a std::string; a null
// error gives a generic text.
std::string take(GError* error) {
  std::string text = error && error->message ? error->message : "unknown failure";
  if (error) g_error_free(error);
  return text;
}

}  // namespace

bool Available() {
  // Without a bus address GLib would try to start one; never do that here.
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (!bus || !*bus) return false;
  GError* error = nullptr;
  // Blocks until the service answers or fails; the reference obtained serves only as a yes or no
  // and is released at once.
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
  if (!service) {
    if (error) g_error_free(error);
    return false;
  }
  g_object_unref(service);
  return true;
}

bool Store(const std::string& engine, const std::string& secret, std::string& error) {
  GError* failure = nullptr;
  // Success is judged only by whether a GError was set, so clearing an engine that has no entry
  // still returns true.
  if (secret.empty()) {
    secret_password_clear_sync(schema(), nullptr, &failure, "engine", engine.c_str(), nullptr);
  } else {
    const std::string label = "Verbolex API key: " + engine;
    secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(),
                               nullptr, &failure, "engine", engine.c_str(), nullptr);
  }
  if (failure) {
    error = take(failure);
    return false;
  }
  return true;
}

bool Read(const std::string& engine, std::string& secret, std::string& error) {
  GError* failure = nullptr;
  gchar* found =
      secret_password_lookup_sync(schema(), nullptr, &failure, "engine", engine.c_str(), nullptr);
  if (failure) {
    error = take(failure);
    return false;
  }
  // Cleared first so a lookup that finds nothing leaves an empty secret and still returns true.
  secret.clear();
  if (found) {
    secret = found;
    secret_password_free(found);
  }
  return true;
}

}  // namespace vx::keyring
