#pragma once

// The settings keys that say which database the program opens.
namespace DatabaseSettingsKeys {
constexpr const char *kSelection = "prefDBDatabaseSelection";
constexpr const char *kServer = "prefDBServerAddress";
constexpr const char *kName = "prefDBDatabaseName";
constexpr const char *kUser = "prefDBLoginUser";
// Kept in the secret store; the settings file only ever holds it empty.
constexpr const char *kPassword = "prefDBLoginPassword";
}
