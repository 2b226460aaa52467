/*
 * Loads the client's settings from the registry at start and writes them back when the player
 * changes them. Values go through shared globals: the loader fills them, other code edits them,
 * and the savers write them under a root key the caller picks. The login id is stored in a
 * reversible encoded form, while the password goes only to the secret store, filed under that id.
 * The loader keeps second copies of id and password, and the login saver writes either one only
 * when it differs from its copy, so loading must come before saving.
 */
#include "shell/settings.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

#include "platform/settings/secret_store.h"
#include "shell/shell_boxes.h"
#include "shell/winmain.h"

int32_t g_defWorld = 0;
int32_t g_savePassword = 0;
int32_t g_autoUpdate = 0;
// 21 bytes hold 20 characters and the terminator, the same limit of 20 that the codec and the
// secret lookup apply.
std::array<char, 21> g_loginId{};
std::array<char, 21> g_password{};
std::array<char, 51> g_worldAddress{};
std::array<char, 21> g_loadedLoginId{};
std::array<char, 21> g_loadedPassword{};

namespace {

constexpr const char* kQuorvexKey = "SOFTWARE\\Quorvex";
constexpr const char* kMorvandelKey = "SOFTWARE\\Quorvex\\Morvandel";

// Encoder and decoder share these three values; changing one makes login ids already saved
// unreadable.
constexpr uint8_t kLengthAddend = 0x1B;
constexpr uint8_t kLengthMask = 0xA5;
constexpr uint8_t kTextMask = 0x5C;

// Shown once a run when Save Password is on but no secret store can keep the password.
bool g_secretStoreWarned = false;

// Exchanges the two halves of a byte: 0x41 becomes 0x14. Applied twice it gives the byte back, so
// both directions of the codec use it.
uint8_t Swap(uint8_t b) { return static_cast<uint8_t>((b << 4) | (b >> 4)); }

// Leaves out untouched when the value is missing or is not four bytes long, so the caller's
// earlier value serves as the default.
void ReadDword(HKEY key, const char* name, int32_t& out) {
    uint32_t value = 0;
    uint32_t size = sizeof value;
    uint32_t type = 0;
    if (RegQueryValueEx(key, name, &type, &value, &size) == REG_RESULT_OK && size == sizeof value)
        out = static_cast<int32_t>(value);
}

void WriteDword(HKEY key, const char* name, int32_t value) {
    uint32_t v = static_cast<uint32_t>(value);
    RegSetValueEx(key, name, REG_DWORD, &v, sizeof v);
}

// Views the text up to the first zero, or all N characters when there is none. The view points
// into the array, so it changes with it.
template <size_t N>
std::string_view Text(const std::array<char, N>& a) {
    return std::string_view(a.data(), strnlen(a.data(), N));
}

// Cuts the text to N - 1 characters, 20 for a 21-byte array, and the fill leaves the rest zero as
// terminator. The text must not be a view of the same array, since the fill would wipe it before
// the copy.
template <size_t N>
void SetText(std::array<char, N>& a, std::string_view text) {
    a.fill(0);
    std::memcpy(a.data(), text.data(), std::min(text.size(), N - 1));
}

// The password is filed under the login id it belongs to.
void ForgetSavedPassword() {
    // The id may have been edited since the start, so the entry under the loaded id is dropped as
    // well as the one under the current id.
    SecretStore& store = GetSecretStore();
    store.Forget(Text(g_loginId));
    if (Text(g_loadedLoginId) != Text(g_loginId)) store.Forget(Text(g_loadedLoginId));
}

} // namespace

void EncodeSavedPassword(uint8_t* output, const char* text, int length, int width) {
    if (length < 0) length = 0;
    if (length > 20) length = 20;
    // The length takes the first byte. For 5 characters: 5 + 0x1B is 0x20, swapped 0x02, and
    // masked with 0xA5 it is stored as 0xA7.
    output[0] = Swap(static_cast<uint8_t>(length + kLengthAddend)) ^ kLengthMask;
    for (int i = 0; i < length; ++i)
        output[1 + i] = Swap(static_cast<uint8_t>(text[i])) ^ kTextMask;
    // Random filler runs from the end of the text to width - 1. With length 5 and width 40 that is
    // bytes 6 to 39; byte 40 keeps the caller's zero. The decoder stops at the stored length and
    // never reads the filler.
    for (int i = length + 1; i < width; ++i) output[i] = static_cast<uint8_t>(std::rand() & 0xFF);
}

void DecodeSavedPassword(char* output, const uint8_t* encoded) {
    // Undoes the encoder's steps in reverse order: 0xA7 masked is 0x02, swapped 0x20, less 0x1B is
    // 5. The cast wraps the subtraction to a byte, so a damaged value shows up as a length out of
    // range.
    const uint8_t length = static_cast<uint8_t>(Swap(encoded[0] ^ kLengthMask) - kLengthAddend);
    // A length above 20 cannot come from the encoder and gives an empty string. A first byte of 0,
    // for example, decodes to 63.
    if (length < 21) {
        std::memset(output, 0, static_cast<size_t>(length) + 1);
        for (int i = 0; i < length; ++i)
            output[i] = static_cast<char>(Swap(encoded[1 + i] ^ kTextMask));
    } else {
        output[0] = 0;
    }
}

void LoadRegistrySettings() {
    // The encoder draws its filler bytes from std::rand.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    g_loginId.fill(0);
    g_password.fill(0);
    g_loadedLoginId.fill(0);
    g_loadedPassword.fill(0);

    HKEY key = nullptr;
    uint32_t disposition = 0;
    if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, kQuorvexKey, &key, &disposition) == REG_RESULT_OK) {
        // A key created just now has no values to read, so the defaults stand, and g_updateCheck
        // keeps its 1.
        if (disposition == REG_OPENED_EXISTING_KEY) {
            ReadDword(key, "DefWorld", g_defWorld);
            ReadDword(key, "SavePwd", g_savePassword);
            ReadDword(key, "AutoUpdate", g_autoUpdate);
            // WinMain tests g_updateCheck after this call to decide whether to hand the start to
            // the updater.
            if (g_autoUpdate == 0) g_updateCheck = 0;
        }
        RegCloseKey(key);
    }

    if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, kMorvandelKey, &key, &disposition) != REG_RESULT_OK)
        return;
    if (disposition == REG_OPENED_EXISTING_KEY) {
        ReadDword(key, "EnableSound", g_enableSound);
        ReadDword(key, "EnableMusic", g_enableMusic);
        ReadDword(key, "EnableAudio16", g_enableAudio16);

        std::array<uint8_t, 41> encoded{};
        uint32_t size = encoded.size();
        uint32_t type = 0;
        if (RegQueryValueEx(key, "LoginID", &type, encoded.data(), &size) == REG_RESULT_OK &&
            size > 0) {
            std::array<char, 64> decoded{};
            DecodeSavedPassword(decoded.data(), encoded.data());
            SetText(g_loginId, decoded.data());
            SetText(g_loadedLoginId, Text(g_loginId));
        }

        // The password lives in the secret store, never in the settings file.
        if (g_savePassword && g_loginId[0]) {
            // A secret that is empty or longer than 20 characters is ignored and the password
            // stays empty. An accepted one fills both copies, which marks it as unchanged for
            // SaveLoginSettings.
            if (auto secret = GetSecretStore().Lookup(Text(g_loginId));
                secret && !secret->empty() && secret->size() <= 20) {
                SetText(g_password, *secret);
                SetText(g_loadedPassword, *secret);
            }
        }

        g_worldAddress.fill(0);
        // One byte less than the array, so that a value filling all 50 bytes still leaves room for
        // the terminator set below.
        size = 50;
        if (RegQueryValueEx(key, "WorldAddress", &type, g_worldAddress.data(), &size) !=
            REG_RESULT_OK) {
            g_worldAddress.fill(0);
            SetText(g_worldAddress, kDefaultWorldAddress);
        }
        g_worldAddress[50] = 0;
    }
    RegCloseKey(key);
}

void SaveLoginSettings(HKEY root) {
    HKEY key = nullptr;
    if (RegCreateKeyEx(root, kQuorvexKey, &key, nullptr) == REG_RESULT_OK) {
        WriteDword(key, "DefWorld", g_defWorld);
        WriteDword(key, "SavePwd", g_savePassword);
        WriteDword(key, "AutoUpdate", g_autoUpdate);
        RegCloseKey(key);
    }
    if (RegCreateKeyEx(root, kMorvandelKey, &key, nullptr) != REG_RESULT_OK) {
        ShowStopBox("Error opening key SOFTWARE\\Quorvex\\Morvandel", "VIZEZED");
        return;
    }
    // The loaded copy is not updated here, so a second call with another root writes the changed
    // id there too.
    if (Text(g_loginId) != Text(g_loadedLoginId)) {
        std::array<uint8_t, 41> encoded{};
        const auto id = Text(g_loginId);
        EncodeSavedPassword(encoded.data(), id.data(), static_cast<int>(id.size()), 40);
        RegSetValueEx(key, "LoginID", REG_SZ, encoded.data(), encoded.size());
    }
    if (g_savePassword) {
        if (Text(g_password) != Text(g_loadedPassword)) {
            SecretStore& store = GetSecretStore();
            bool kept = true;
            // A password the player cleared is removed from the store rather than stored as empty
            // text.
            if (g_password[0]) {
                kept = store.Store(Text(g_loginId), Text(g_password));
            } else {
                store.Forget(Text(g_loginId));
            }
            if (!kept && !g_secretStoreWarned) {
                g_secretStoreWarned = true;
                ShowWarningBox("Your password was not saved: no secret store (keyring) is "
                               "available on this desktop. Enter it again at the next start.",
                               "Morvandel");
            }
        }
        // Only an empty value goes to the file; the password itself is in the secret store.
        uint32_t type = 0, size = 0;
        // Asking for the size alone, without a buffer, tells whether the value is already there
        // and empty; if not, it is written empty.
        if (RegQueryValueEx(key, "Password", &type, nullptr, &size) != REG_RESULT_OK || size != 0)
            RegSetValueEx(key, "Password", REG_SZ, nullptr, 0);
    } else {
        RegSetValueEx(key, "Password", REG_SZ, nullptr, 0);
        ForgetSavedPassword();
    }
    RegCloseKey(key);
}

void SaveWorldAddress(HKEY root) {
    HKEY key = nullptr;
    if (RegCreateKeyEx(root, kMorvandelKey, &key, nullptr) != REG_RESULT_OK) return;
    g_worldAddress[50] = 0;
    // Writes a fixed 50 bytes, the size LoadRegistrySettings asks for. An address of 50 characters
    // is stored without a terminator, and the loader adds it again.
    RegSetValueEx(key, "WorldAddress", REG_SZ, g_worldAddress.data(), 50);
    RegCloseKey(key);
}

// Writes the three values the loader reads from this key. When the key cannot be opened the method
// returns without a message.
void SaveSoundSettings(HKEY root) {
    HKEY key = nullptr;
    if (RegCreateKeyEx(root, kMorvandelKey, &key, nullptr) != REG_RESULT_OK) return;
    WriteDword(key, "EnableSound", g_enableSound);
    WriteDword(key, "EnableMusic", g_enableMusic);
    WriteDword(key, "EnableAudio16", g_enableAudio16);
    RegCloseKey(key);
}
