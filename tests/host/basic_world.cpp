/*
 * Handlers for login, ping and text line are hooked to the host, each answering with one small
 * payload built here. They share no state: the login handler works on its own copies of the
 * options and accounts, so later changes by the caller do not reach it. A login passes the tag
 * check first and the account check second, and only then gets the configured result.
 */
#include "host/basic_world.h"

#include <algorithm>
#include <cctype>

namespace host {

std::vector<uint8_t> ResLoginPayload(uint8_t result, uint16_t playerIndex) {
    return {0x01,
            result,
            0,
            0,
            static_cast<uint8_t>(playerIndex & 0xFF),
            static_cast<uint8_t>(playerIndex >> 8)};
}

// The extra third byte stays zero and ends the text: "hi" gives five bytes, 0x02, the class, 'h',
// 'i', 0.
std::vector<uint8_t> TextMsgPayload(uint8_t speakerClass, std::string_view text) {
    std::vector<uint8_t> payload(text.size() + 3, 0);
    payload[0] = 0x02;
    payload[1] = speakerClass;
    std::copy(text.begin(), text.end(), payload.begin() + 2);
    return payload;
}

namespace {

constexpr size_t kLoginField = 10;

// The login field at `at` (10 bytes, NUL-padded) against the first 10 characters of `text`.
bool FieldIs(std::span<const uint8_t> login, size_t at, std::string_view text, bool anyCase) {
    // The NUL is compared too, so an account "abc" does not match a field holding "abcd". Bytes
    // after the NUL are ignored, and a text of ten or more characters needs no NUL.
    for (size_t i = 0; i < kLoginField; ++i) {
        const char want = i < text.size() ? text[i] : '\0';
        const char got = static_cast<char>(login[at + i]);
        if (anyCase ? std::tolower(static_cast<unsigned char>(want)) !=
                          std::tolower(static_cast<unsigned char>(got))
                    : want != got)
            return false;
        if (want == '\0') return true;
    }
    return true;
}

} // namespace

bool LoginMatches(std::span<const uint8_t> login, const std::vector<Account>& accounts) {
    if (accounts.empty()) return true;
    // The password field ends at 27 + 10 = 37; FieldIs reads without a bounds check of its own.
    if (login.size() < 37) return false;
    for (const Account& a : accounts)
        if (FieldIs(login, 17, a.loginId, true) && FieldIs(login, 27, a.password, false))
            return true;
    return false;
}

std::vector<uint8_t> LoginAnswer(const Message& login, const BasicWorldOptions& options,
                                 const std::vector<Account>& accounts) {
    // The size is tested first, so the three tag bytes at 38 to 40 are there to be read.
    const bool tagged =
        login.payload.size() == 41 &&
        std::equal(std::begin(kClientTag), std::end(kClientTag), login.payload.begin() + 38);
    uint8_t result = options.loginResult;
    if (!tagged)
        result = 7; // an unknown client: "no longer supported"
    else if (!LoginMatches(login.payload, accounts))
        result = 2;
    return ResLoginPayload(result, options.playerIndex);
}

void InstallBasicWorld(ScriptedHost& host, BasicWorldOptions options,
                       std::vector<Account> accounts) {
    host.On(0x01, [options, accounts](ScriptedHost& h, const Message& m) {
        h.Send(LoginAnswer(m, options, accounts));
    });
    host.On(0x26, [](ScriptedHost& h, const Message& m) {
        if (m.payload.size() >= 2) h.Send({0x27, m.payload[1]});
    });
    host.On(0x02, [](ScriptedHost& h, const Message& m) {
        // Echo the line back as said by a Warrior.
        std::string text;
        // Stops at the NUL or at the payload's end, so an unterminated line is echoed whole.
        for (size_t i = 2; i < m.payload.size() && m.payload[i] != 0; ++i)
            text.push_back(static_cast<char>(m.payload[i]));
        h.Send(TextMsgPayload(0, text));
    });
}

} // namespace host
