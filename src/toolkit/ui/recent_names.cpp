/*
 * Keeps three lists of addressed names, ordered by how often each was used, and feeds them into
 * the chat input. A sent line enters through NoteRecipient, which parses out the name and adds it
 * to one list; CycleToInput later writes the names back one per call, starting with the most used.
 * A claimed host message takes a name out again. Add and Remove finish with Sort, which keeps the
 * used entries in front, and both lookup and cycling depend on that.
 */
#include "toolkit/ui/recent_names.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "common/program.h"
#include "link/dispatch.h"
#include "toolkit/ui/chat_entry.h"
#include "toolkit/ui/message_dialog.h"
#include "toolkit/util/util.h"

RecentNames g_colonNames(0);
RecentNames g_doubleArrowNames(0);
RecentNames g_arrowNames(1);

RecentNames::RecentNames(uint8_t mode) : m_mode(mode) { Clear(); }

void RecentNames::Clear() {
    m_cycle = 0;
    m_entries.fill(Entry{});
    m_count = 0;
}

int RecentNames::Find(const char* name) const {
    // Scanning the first m_count entries is enough only because Sort leaves no gaps between used
    // ones. Longer names that agree in their first 14 characters share an entry.
    for (int i = 0; i < m_count && i < kEntries; ++i)
        if (strncasecmp(m_entries[static_cast<size_t>(i)].name, name, kNameChars) == 0) return i;
    return -1;
}

// Leaves a hole at n, so the caller must refill it or call Sort.
void RecentNames::RemoveAt(int n) {
    if (n < 0 || n >= kEntries) return;
    if (m_entries[static_cast<size_t>(n)].inUse) --m_count;
    m_entries[static_cast<size_t>(n)] = Entry{};
}

int RecentNames::FreeEntry() {
    for (int i = 0; i < kEntries; ++i)
        if (!m_entries[static_cast<size_t>(i)].inUse) return i;
    // Sort has put the fewest uses last. RemoveAt lowers the count to 9 and Add raises it to 10
    // again.
    RemoveAt(kEntries - 1);
    return kEntries - 1;
}

int CompareNameUse(const RecentNames::Entry& a, const RecentNames::Entry& b) {
    if (a.uses > b.uses) return -1;
    if (a.uses < b.uses) return 1;
    return 0;
}

void RecentNames::Sort() {
    // Empty entries have zero uses and sink to the end. Equal counts keep their order, so a new
    // name stays behind older ones with one use.
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const Entry& a, const Entry& b) { return CompareNameUse(a, b) < 0; });
}

void RecentNames::Add(const char* name) {
    const int i = Find(name);
    if (i < 0) {
        Entry& e = m_entries[static_cast<size_t>(FreeEntry())];
        ++m_count;
        e = Entry{};
        // The entry was just zeroed, so its 15th byte ends a name cut at 14 characters. A ">" or
        // ">>" prefix counts towards those 14.
        std::strncpy(e.name, name, kNameChars);
        UpperCaseString(e.name);
        e.inUse = 1;
        e.uses = 1;
    } else {
        ++m_entries[static_cast<size_t>(i)].uses;
    }
    Sort();
}

void RecentNames::Remove(const char* name) {
    const int i = Find(name);
    if (i < 0) return;
    RemoveAt(i);
    Sort();
}

void RecentNames::WriteToInput(int n) const {
    g_chatInput.fill('\0');
    const char* format = m_mode == 0 ? "%s: " : "%s ";
    std::snprintf(g_chatInput.data(), g_chatInput.size(), format,
                  m_entries[static_cast<size_t>(n)].name);
    g_chatInputLength = static_cast<int32_t>(std::strlen(g_chatInput.data()));
}

void RecentNames::FirstToInput() {
    m_cycle = 0;
    WriteToInput(0);
    // The name's first character is printable, which is what lets the entry open.
    OpenChatEntry(static_cast<unsigned char>(g_chatInput[0]), 1);
}

void RecentNames::CycleToInput() {
    if (m_count <= 0 || g_messageDialog != nullptr || g_songMenuOpen) return;
    // Wraps after the last name and also covers a list that has shrunk since the previous call:
    // with 3 names the indexes run 0, 1, 2, 0.
    if (m_cycle >= m_count) m_cycle = 0;
    // With the entry closed, cycling restarts at the most used name whatever m_cycle was.
    if (!ChatEntryIsOpen()) {
        FirstToInput();
        ++m_cycle;
        return;
    }
    WriteToInput(m_cycle);
    ++m_cycle;
    RedrawChatEntry();
}

void ResetRecipientCycles() {
    g_colonNames.ResetCycle();
    g_doubleArrowNames.ResetCycle();
    g_arrowNames.ResetCycle();
}

RecentNames& RecipientList(int list) {
    if (list == 1) return g_doubleArrowNames;
    if (list == 2) return g_arrowNames;
    return g_colonNames;
}

bool IsAsciiLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

void CopyNameToken(const char* line, char* out) {
    // out[0] is the '>' of the line; the letters after it follow, at most 63 characters in all.
    int n = 0;
    out[n++] = line[0];
    for (const char* p = line + 1; n < 63 && IsAsciiLetter(static_cast<unsigned char>(*p)); ++p)
        out[n++] = *p;
    out[n] = '\0';
}

bool HasColonName(const char* line) {
    for (int i = 0; i < 13 && line[i] != '\0'; ++i)
        if (line[i] == ':') return true;
    return false;
}

bool ParseLeadingName(const char* line, char* out) {
    out[0] = '\0';
    if (std::strlen(line) < 3) return false;
    while (*line == ' ') ++line;
    const int colon = FindLastColon(line);
    if (colon <= 0) return false;
    // At most 17 characters before the colon are kept and trailing spaces then go: with the colon
    // at 4, "ziz : hi" yields "ziz". Whenever the result is false, out is an empty string.
    const int n = std::min(colon, 17);
    std::memcpy(out, line, static_cast<size_t>(n));
    out[n] = '\0';
    TrimTrailingSpaces(out);
    return out[0] != '\0';
}

bool NoteRecipient(const char* line) {
    char name[64];
    // Only a single ">" goes this way, and it needs no colon. A line such as ">>ziz: hi" falls
    // through to the colon parsing and keeps its ">>" in the name.
    if (line[0] == '>' && line[1] != '>') {
        CopyNameToken(line, name);
        UpperCaseString(name);
        g_arrowNames.Add(name);
        return true;
    }
    if (!HasColonName(line)) return false;
    if (ParseLeadingName(line, name)) {
        UpperCaseString(name);
        if (std::strncmp(name, ">>", 2) == 0) {
            g_doubleArrowNames.Add(name);
        } else {
            g_colonNames.Add(name);
        }
    }
    return true;
}

void ForgetRecipient(const char* name) {
    if (name[0] != '>') {
        g_colonNames.Remove(name);
    } else if (name[1] != '>') {
        g_arrowNames.Remove(name);
    } else {
        g_doubleArrowNames.Remove(name);
    }
}

void HandleRecipientGone(const uint8_t* payload, int length) {
    // The name ends at its NUL or at the end of the message, whichever comes first.
    std::array<char, 64> name{};
    // The byte at payload[0] is skipped and at most 63 are copied, so the zeroed array keeps a
    // terminator. A length of 4 copies 3 bytes.
    const int n = std::min(length - 1, static_cast<int>(name.size()) - 1);
    if (n <= 0) return;
    std::memcpy(name.data(), payload + 1, static_cast<size_t>(n));
    ForgetRecipient(name.data());
}

void RegisterChatHostMessages() {
    static constexpr std::array<HostMessageClaim, 1> kClaims{{{0x39, HandleRecipientGone}}};
    ClaimHostMessages(kClaims);
}
