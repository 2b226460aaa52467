/*
 * Serves mail from memory: settings lines become mailboxes and letters, and message handlers list,
 * read, delete and store those letters. The handlers share the letters, the id counter and the
 * selected character under m_mutex. A character selection has to come first, since listing and
 * sending look up the mailbox of the character remembered there. m_mutex is not recursive, so a
 * handler must not hold it while calling Add, ListPayload or the request log, which lock it
 * themselves.
 */
#include "host/mail_world.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "host/host_settings.h"
#include "host/payload.h"

namespace host {
namespace {

// At most `count` fields; the last takes the rest of the line.
std::vector<std::string_view> Fields(std::string_view s, size_t count) {
    // Splitting stops one field early so that later commas stay in the last field: "7, Mira, x"
    // with count 2 gives "7" and "Mira, x". Fewer commas give fewer fields, which the callers
    // refuse by size.
    std::vector<std::string_view> out;
    while (out.size() + 1 < count) {
        const auto comma = s.find(',');
        if (comma == std::string_view::npos) break;
        out.push_back(Trim(s.substr(0, comma)));
        s = s.substr(comma + 1);
    }
    out.push_back(Trim(s));
    return out;
}

// Fills the date of `letter` only when the whole stamp is good. The length test comes first, as it
// keeps the fixed indexes and the substr calls inside the text.
bool ParseWhen(std::string_view s, StoredLetter& letter) {
    // YYYY-MM-DD HH:MM
    if (s.size() != 16 || s[4] != '-' || s[7] != '-' || s[10] != ' ' || s[13] != ':') return false;
    int64_t year, month, day, hour, minute;
    if (!Number(s.substr(0, 4), 0, 65535, year) || !Number(s.substr(5, 2), 1, 12, month) ||
        !Number(s.substr(8, 2), 1, 31, day) || !Number(s.substr(11, 2), 0, 23, hour) ||
        !Number(s.substr(14, 2), 0, 59, minute))
        return false;
    letter.year = static_cast<uint16_t>(year);
    letter.month = static_cast<uint8_t>(month);
    letter.day = static_cast<uint8_t>(day);
    letter.hour = static_cast<uint8_t>(hour);
    letter.minute = static_cast<uint8_t>(minute);
    return true;
}

// Reads four bytes, low byte first; bytes beyond the end count as zero. 01 5E D0 B2 gives
// 3000000001, whose top bit the unsigned type keeps.
uint32_t Get32(const std::vector<uint8_t>& p, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4 && at + i < p.size(); ++i) v |= uint32_t{p[at + i]} << (8 * i);
    return v;
}
int Get16(const std::vector<uint8_t>& p, size_t at) {
    return (at + 1 < p.size()) ? p[at] | (p[at + 1] << 8) : 0;
}
std::string Text(const std::vector<uint8_t>& p, size_t at, size_t width) {
    std::string out;
    for (size_t i = at; i < p.size() && i < at + width && p[i] != 0; ++i)
        out.push_back(static_cast<char>(p[i]));
    return out;
}

} // namespace

// The result says whether the key was taken, not whether the line was good: a malformed mail line
// also returns true, with `problem` set and nothing added.
bool ParseMailSetting(std::string_view key, std::string_view value, MailSettings& mail,
                      std::string& problem) {
    problem.clear();
    if (key == "mailbox") {
        const auto f = Fields(value, 2);
        if (f.size() != 2 || f[0].empty() || f[0].size() > 20 || f[1].empty())
            problem = "a mailbox is NUMBER, CHARACTER (a number of 1 to 20 characters)";
        else
            mail.mailboxes.push_back({std::string(f[0]), std::string(f[1])});
        return true;
    }
    if (key == "letter") {
        const auto f = Fields(value, 6);
        StoredLetter letter;
        if (f.size() != 6 || f[0].empty() || f[0].size() > 20 || f[1].size() > 20 ||
            f[2].size() > 20 || !ParseWhen(f[3], letter))
            problem =
                "a letter is MAILBOX, SENDER, SENDER MAILBOX, YYYY-MM-DD HH:MM, SUBJECT, TEXT";
        else {
            letter.mailbox = std::string(f[0]);
            letter.sender = std::string(f[1]);
            letter.senderMailbox = std::string(f[2]);
            letter.subject = std::string(f[4]);
            letter.text = std::string(f[5]);
            mail.letters.push_back(std::move(letter));
        }
        return true;
    }
    return false;
}

// Numbers the letters in settings order, whatever id they came with: the first gets 3000000001,
// the next 3000000002, and Add goes on from there.
MailWorld::MailWorld(MailSettings settings) : m_settings(std::move(settings)) {
    for (StoredLetter& l : m_settings.letters) l.id = m_nextId++;
}

uint32_t MailWorld::Add(StoredLetter letter) {
    std::lock_guard lock(m_mutex);
    letter.id = m_nextId++;
    m_settings.letters.push_back(std::move(letter));
    return m_settings.letters.back().id;
}

std::vector<std::string> MailWorld::Requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::vector<StoredLetter> MailWorld::LettersIn(std::string_view mailbox) const {
    std::lock_guard lock(m_mutex);
    std::vector<StoredLetter> out;
    for (const StoredLetter& l : m_settings.letters)
        if (l.mailbox == mailbox) out.push_back(l);
    return out;
}

std::string MailWorld::LastSentText() const {
    std::lock_guard lock(m_mutex);
    return m_lastSent;
}

// The caller holds m_mutex. The first box of a character wins, and a character without one gets an
// empty string.
std::string MailWorld::MailboxOfLocked(std::string_view character) const {
    for (const MailSettings::Box& b : m_settings.mailboxes)
        if (b.character == character) return b.number;
    return {};
}

// Type, count, a table of subject lengths, then the letters. The lengths go ahead because a
// subject has no end mark in its entry. The count is one byte, so both loops stop at 255 letters
// to agree with it: with 300 waiting, 255 are listed.
std::vector<uint8_t> MailWorld::ListPayload(std::string_view mailbox) const {
    const std::vector<StoredLetter> letters = LettersIn(mailbox);
    std::vector<uint8_t> p = {0x5A, static_cast<uint8_t>(std::min<size_t>(letters.size(), 255))};
    for (size_t i = 0; i < letters.size() && i < 255; ++i)
        Put16(p, static_cast<int>(letters[i].subject.size()));
    for (size_t i = 0; i < letters.size() && i < 255; ++i) {
        const StoredLetter& l = letters[i];
        Put32(p, l.id);
        PutField(p, l.sender, 20);
        PutField(p, l.senderMailbox, 20);
        Put16(p, l.year);
        p.insert(p.end(), {l.month, l.day, l.hour, l.minute});
        p.insert(p.end(), l.subject.begin(), l.subject.end());
    }
    return p;
}

void MailWorld::Install(ScriptedHost& host) {
    // Every handler holds the world, which lives as long as they do.
    const std::shared_ptr<MailWorld> self = shared_from_this();
    const auto note = [self](std::string request) {
        std::lock_guard lock(self->m_mutex);
        self->m_requests.push_back(std::move(request));
    };
    // Fetched before On sets the new handler, so the mail has to be installed after the world that
    // answers selections.
    ScriptedHost::Handler select = host.HandlerOf(0x29);
    host.On(0x29, [this, self, select](ScriptedHost& h, const Message& m) {
        if (select) select(h, m);
        std::string number;
        {
            std::lock_guard lock(m_mutex);
            m_character = Text(m.payload, 1, 20);
            number = MailboxOfLocked(m_character);
        }
        if (number.empty()) return;
        std::vector<uint8_t> p = {0x58};
        PutField(p, number, 20);
        h.Send(p);
    });
    host.On(0x5A, [this, self, note](ScriptedHost& h, const Message&) {
        note("list");
        std::string box;
        {
            std::lock_guard lock(m_mutex);
            box = MailboxOfLocked(m_character);
        }
        h.Send(ListPayload(box));
    });
    host.On(0x5B, [this, self, note](ScriptedHost& h, const Message& m) {
        const uint32_t id = Get32(m.payload, 1);
        note("read " + std::to_string(id));
        std::lock_guard lock(m_mutex);
        // An id that no letter has gets no answer.
        for (const StoredLetter& l : m_settings.letters) {
            if (l.id != id) continue;
            std::vector<uint8_t> p = {0x5B};
            Put32(p, id);
            // The length goes out in 16 bits; 32767 is the largest that stays positive when read
            // as signed.
            const size_t n = std::min<size_t>(l.text.size(), 32767);
            Put16(p, static_cast<int>(n));
            p.insert(p.end(), l.text.begin(), l.text.begin() + static_cast<std::ptrdiff_t>(n));
            h.Send(p);
            return;
        }
    });
    host.On(0x5C, [this, self, note](ScriptedHost& h, const Message& m) {
        const uint32_t id = Get32(m.payload, 1);
        note("delete " + std::to_string(id));
        {
            std::lock_guard lock(m_mutex);
            std::erase_if(m_settings.letters, [id](const StoredLetter& l) { return l.id == id; });
        }
        // The answer is the same whether or not a letter had the id.
        h.Send({0x5C});
    });
    host.On(0x59, [this, self, note](ScriptedHost& h, const Message& m) {
        // The recipient is in bytes 1 to 20, the lengths are at 21 and 23, and the subject and
        // text follow from 25. A part that does not fit the payload is left empty, not cut: with
        // lengths 5 and 10, a payload of 35 bytes keeps the subject and drops the text, which
        // needs 40.
        const std::string to = Text(m.payload, 1, 20);
        const size_t subjectLength = static_cast<size_t>(Get16(m.payload, 21));
        const size_t textLength = static_cast<size_t>(Get16(m.payload, 23));
        std::string subject, text;
        if (25 + subjectLength <= m.payload.size())
            subject.assign(m.payload.begin() + 25, m.payload.begin() + 25 + subjectLength);
        if (25 + subjectLength + textLength <= m.payload.size())
            text.assign(m.payload.begin() + 25 + static_cast<std::ptrdiff_t>(subjectLength),
                        m.payload.begin() + 25 +
                            static_cast<std::ptrdiff_t>(subjectLength + textLength));
        note("send " + to + "|" + subject + "|" + std::to_string(textLength));
        bool known = false, toSelf = false;
        std::string from, fromBox;
        {
            std::lock_guard lock(m_mutex);
            m_lastSent = text;
            for (const MailSettings::Box& b : m_settings.mailboxes) known |= b.number == to;
            from = m_character;
            fromBox = MailboxOfLocked(m_character);
            toSelf = known && fromBox == to;
        }
        if (!known) {
            h.Send({0x59, 1});
            return;
        }
        // The date is not set, so a sent letter has StoredLetter's default, 1 January 2001, 00:00.
        StoredLetter letter;
        letter.mailbox = to;
        letter.sender = from;
        letter.senderMailbox = fromBox;
        letter.subject = subject;
        letter.text = text;
        Add(std::move(letter));
        h.Send({0x59, 0});
        // The one client there is may be the recipient.
        if (toSelf) {
            std::vector<uint8_t> p = {0x5D};
            PutField(p, from, 20);
            h.Send(p);
        }
    });
}

std::shared_ptr<MailWorld> InstallMailWorld(ScriptedHost& host, const MailSettings& settings) {
    // Install calls shared_from_this, so a shared_ptr has to own the world before it runs.
    auto world = std::make_shared<MailWorld>(settings);
    world->Install(host);
    return world;
}

} // namespace host
