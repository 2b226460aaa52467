#pragma once
// The mail of the scripted host: each character may own a mailbox; letters wait in mailboxes.
// The host tells the own mailbox number after the character selection, lists, reads, deletes and
// delivers letters, and tells a logged-in recipient that a letter came. Messages are built byte
// by byte, independently of the client's parsers.
//
// Settings lines (host/host_settings.h):
//   mailbox = NUMBER, CHARACTER        the character's own mailbox (repeatable)
//   letter = MAILBOX, SENDER, SENDER MAILBOX, YYYY-MM-DD HH:MM, SUBJECT, TEXT   (repeatable)
// TEXT is the rest of the line (RTF, or plain text); the subject holds no comma.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "host/scripted_host.h"

namespace host {

struct StoredLetter {
    uint32_t id = 0;
    std::string mailbox; // where it waits
    std::string sender, senderMailbox;
    uint16_t year = 2001;
    uint8_t month = 1, day = 1, hour = 0, minute = 0;
    std::string subject;
    std::string text;
};

struct MailSettings {
    struct Box {
        std::string number, character;
    };
    std::vector<Box> mailboxes;
    std::vector<StoredLetter> letters;
};

// True when the key is one of the mail's; `problem` is then empty or says what is wrong.
bool ParseMailSetting(std::string_view key, std::string_view value, MailSettings& mail,
                      std::string& problem);

// The host's ids of letters start high, above 2^31, as the client must keep all 32 bits.
inline constexpr uint32_t kFirstLetterId = 3000000001u;

class MailWorld : public std::enable_shared_from_this<MailWorld> {
public:
    explicit MailWorld(MailSettings settings);

    // The mail's handlers (the world must be held by a shared_ptr); the selection's handler that is
    // installed already (CharWorld's) is kept and followed by the mailbox number.
    void Install(ScriptedHost& host);

    // What the client asked for, in order: "list", "read ID", "delete ID",
    // "send TO|SUBJECT|LENGTH".
    std::vector<std::string> Requests() const;
    std::vector<StoredLetter> LettersIn(std::string_view mailbox) const;
    // The bytes of the last MailSend's text.
    std::string LastSentText() const;
    uint32_t Add(StoredLetter letter);

    std::vector<uint8_t> ListPayload(std::string_view mailbox) const;

private:
    std::string MailboxOfLocked(std::string_view character) const;

    mutable std::mutex m_mutex;
    MailSettings m_settings;
    uint32_t m_nextId = kFirstLetterId;
    std::string m_character; // the one selected now
    std::vector<std::string> m_requests;
    std::string m_lastSent;
};

// Installs a world on the host; the world lives as long as its handlers.
std::shared_ptr<MailWorld> InstallMailWorld(ScriptedHost& host, const MailSettings& settings);

} // namespace host
