#pragma once
// Small pieces the automap and the first-person view share.

#include "platform/kit/fg.h"
#include "toolkit/graphics/cursor.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/chat_entry.h"

#include <algorithm>

// Takes the chat entry pop-up off the buffer while the scope draws under it, and puts it back;
// an entry someone else hid stays hidden.
class ChatEntryAside {
public:
    ChatEntryAside() : hid_(g_chatEntryOpen && !g_chatEntryHidden) {
        if (hid_) HideChatEntry();
    }
    ~ChatEntryAside() {
        if (hid_) RestoreChatEntry();
    }
    ChatEntryAside(const ChatEntryAside&) = delete;
    ChatEntryAside& operator=(const ChatEntryAside&) = delete;

private:
    bool hid_;
};

// Keeps the kit's clip rectangle of the scope's start and restores it at its end.
class SavedClip {
public:
    SavedClip() { fg_getclip(&minx_, &maxx_, &miny_, &maxy_); }
    ~SavedClip() { fg_setclip(minx_, maxx_, miny_, maxy_); }
    SavedClip(const SavedClip&) = delete;
    SavedClip& operator=(const SavedClip&) = delete;

private:
    int minx_ = 0, maxx_ = 0, miny_ = 0, maxy_ = 0;
};
