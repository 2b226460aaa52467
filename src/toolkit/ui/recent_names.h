#pragma once
// The names the player addressed most often, one list per way of addressing a line: "name: ",
// ">>name: " and ">name ". F1, F2 and F4 put them into the chat entry one after another.

#include <array>
#include <cstddef>
#include <cstdint>

class RecentNames {
public:
    static constexpr int kEntries = 10;
    static constexpr int kNameChars = 14;

    struct Entry {
        char name[kNameChars + 1];
        int32_t inUse;
        int32_t uses;
    };

    // mode 0 formats a name as "%s: ", 1 as "%s ".
    explicit RecentNames(uint8_t mode);

    void Clear();
    void ResetCycle() { m_cycle = 0; }
    void Add(const char* name);
    void Remove(const char* name);
    // Index among the used entries of a name equal in its first 14 characters, ignoring case.
    int Find(const char* name) const;
    void RemoveAt(int n);
    // The first unused entry; with all in use the least used one is emptied for it.
    int FreeEntry();
    void Sort();
    void FirstToInput();
    void CycleToInput();

    int Count() const { return m_count; }
    int Cycle() const { return m_cycle; }
    const Entry& At(int n) const { return m_entries[static_cast<size_t>(n)]; }

private:
    // Writes entry n formatted by the mode into the chat input.
    void WriteToInput(int n) const;

    std::array<Entry, kEntries> m_entries{};
    int32_t m_count = 0;
    int32_t m_cycle = 0;
    uint8_t m_mode = 0;
};

// -1 when a has more uses than b, 1 when fewer, 0 when equal.
int CompareNameUse(const RecentNames::Entry& a, const RecentNames::Entry& b);

extern RecentNames g_colonNames;       // "ZIZ" for "ziz: ..."
extern RecentNames g_doubleArrowNames; // ">>ZIZ" for ">>ziz: ..."
extern RecentNames g_arrowNames;       // ">ZIZ" for ">ziz ..."

void ResetRecipientCycles();
// Called with every line the player sent; true when the line names a recipient.
bool NoteRecipient(const char* line);
// The host told that this recipient is gone.
void ForgetRecipient(const char* name);
// The host's RecipientGone on any screen: [1..] the name, NUL-terminated, maybe with its prefix.
void HandleRecipientGone(const uint8_t* payload, int length);
// RecipientGone.
void RegisterChatHostMessages();

// Line parsing. out holds at least 64 bytes.
bool ParseLeadingName(const char* line, char* out);
bool HasColonName(const char* line);
void CopyNameToken(const char* line, char* out);
bool IsAsciiLetter(int c);

// The window procedure's F1 (0), F2 (1) and F4 (2): list 0 colon, 1 double arrow, 2 arrow.
RecentNames& RecipientList(int list);
