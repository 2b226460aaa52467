// The party pop-ups of the dungeon screen: the join list, the waiting box and the party menu,
// and the links the leader leaves behind.
#include "world/dungeon/party.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "common/world_state.h"
#include "link/senders.h"
#include "platform/kit/fg.h"
#include "toolkit/graphics/cursor.h"
#include "toolkit/ui/game_message.h"
#include "toolkit/ui/pick_list.h"
#include "toolkit/ui/text.h"
#include "world/dungeon/party_panel.h"
#include "world/dungeon/users.h"

// Null when there is no list. JoinList::Close only puts the screen back; the object lives on until
// DeleteJoinList or ForgetPartyPopups releases it.
std::unique_ptr<JoinList> g_joinList;

namespace {

constexpr int kRowHeight = 11;
constexpr int kRowsMargin = 12;
constexpr int kArrowColour = 255;

// The waiting box and the party menu keep the same block: x 270..469, y 101..200.
constexpr int kBoxLeft = 270, kBoxRight = 469, kBoxTop = 101, kBoxBottom = 200;
constexpr int kBoxWidth = kBoxRight - kBoxLeft + 1, kBoxHeight = kBoxBottom - kBoxTop + 1;
static_assert(kBoxWidth * kBoxHeight == 20000);
using BoxBlock = std::array<uint8_t, kBoxWidth * kBoxHeight>;
// Each pointer holds the pixels under its box and also serves as the open flag: non-null means
// that the box is on the screen.
std::unique_ptr<BoxBlock> g_waitPopup;
std::unique_ptr<BoxBlock> g_partyMenu;

// Drawing goes to the virtual buffer and is not seen until this copies the rectangle to the same
// place on the display. fg_vbpaste takes the lower left corner as its target, hence x1 and y2.
void Paste(int x1, int x2, int y1, int y2) {
    BeginCursorOverlay();
    fg_vbpaste(x1, x2, y1, y2, x1, y2);
    EndCursorOverlay();
}

void CentredShadowText(int x, int y, const char* text) {
    fg_justify(0, -1);
    DrawShadowText(x, y, text);
    // Puts back left justification, which the other text of these pop-ups relies on.
    fg_justify(-1, -1);
}

// Keeps the block, draws the frame and the first line, and shows it.
std::unique_ptr<BoxBlock> OpenBox(const char* first, int firstY) {
    // The background has to be read before the frame is drawn over it. The box reaches the display
    // when the caller, having added its own lines, pastes the block.
    auto block = std::make_unique<BoxBlock>();
    fg_move(kBoxLeft, kBoxBottom);
    fg_getimage(block->data(), kBoxWidth, kBoxHeight);
    DrawBevelFrame(275, 195, 190, 90);
    CentredShadowText(370, firstY, first);
    return block;
}

// Does nothing for a box that is not open. Resetting the pointer is what marks the box as closed,
// so the Show functions can open one again.
void CloseBox(std::unique_ptr<BoxBlock>& block) {
    if (!block) return;
    fg_move(kBoxLeft, kBoxBottom);
    fg_putimage(block->data(), kBoxWidth, kBoxHeight);
    block.reset();
    Paste(kBoxLeft, kBoxRight, kBoxTop, kBoxBottom);
}

PlayerRow& Row(int index) { return g_userTable[static_cast<size_t>(index)]; }

// The name as the list keeps it: at most `limit` characters, zero-terminated.
void CopyName(char (&to)[50], const char* from, size_t limit) {
    // The block is zeroed first and the loop stops one short of its size, so the copy ends in a
    // zero even when the limit cuts the name.
    std::memset(to, 0, sizeof to);
    for (size_t i = 0; i < limit && i + 1 < sizeof to && from[i] != '\0'; ++i) to[i] = from[i];
}

// Ignores case and looks at no more than `limit` characters. A name that is the start of another
// sorts first: "Bob" against "bobby" ties for three letters, then compares 0 with 'b'. The casts
// keep negative char values away from tolower.
int CompareJoinNamesUpTo(const char* a, const char* b, size_t limit) {
    for (size_t i = 0; i < limit; ++i) {
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca - cb;
        if (ca == 0) return 0;
    }
    return 0;
}

} // namespace

int CompareJoinNames(const char* a, const char* b) {
    return CompareJoinNamesUpTo(a, b, sizeof PickListEntry{}.text);
}

// ---- The join list
// -------------------------------------------------------------------------------

JoinList::JoinList(PickListData* data) : m_data(data) { Layout(); }

// Derives the frame from the data's corners and then trims the bottom to whole rows. With
// ShowJoinWho's values (y1 20, y2 165, a title) the top is 19, the first baseline 69 and the limit
// 100, giving 42 / 11 = 3 rows, a last baseline of 91 and a bottom of 156 instead of 165.
void JoinList::Layout() {
    m_left = m_data->x1;
    m_right = m_data->x2 - 1;
    m_top = m_data->y1 - 1;
    m_innerLeft = m_left + kRowsMargin;
    m_innerRight = m_right - kRowsMargin;
    m_firstBaseline = m_top + 40 + (m_data->showTitle ? 10 : 0);
    const int last = m_data->y2 - 65;
    // One row remains even when the box is too low for it, so m_lastBaseline never lies above
    // m_firstBaseline.
    m_visibleRows = std::max(1, (last - m_firstBaseline + kRowHeight) / kRowHeight);
    m_lastBaseline = m_firstBaseline + (m_visibleRows - 1) * kRowHeight;
    m_bottom = m_lastBaseline + 65;
    m_data->count = std::clamp(m_data->count, 0, static_cast<int>(m_data->entries.size()));
}

void JoinList::PasteRect(int x1, int x2, int y1, int y2) const { Paste(x1, x2, y1, y2); }

// Sorts, selects the first entry, saves the background and paints the whole box before a final
// paste. The layout comes first because the size of the saved background depends on it.
void JoinList::Draw() {
    Layout();
    if (m_data->sorted)
        std::stable_sort(m_data->entries.begin(), m_data->entries.begin() + m_data->count,
                         [](const PickListEntry& a, const PickListEntry& b) {
                             return CompareJoinNames(a.text, b.text) < 0;
                         });
    m_topRow = 0;
    m_selectedRow = 0;
    const int width = m_right - m_left + 1, height = m_bottom - m_top + 1;
    // Sized to the trimmed box, one byte a pixel. Close takes a non-empty m_under as the sign that
    // there is something to put back.
    m_under.assign(static_cast<size_t>(width * height), 0);
    fg_move(m_left, m_bottom);
    fg_getimage(m_under.data(), width, height);
    DrawBevelFrame(m_left, m_bottom, m_right - m_left, m_bottom - m_top);
    SetArrows();
    // Both arrows are painted by the first draw, whatever their state.
    m_upDrawn = !m_upShown;
    m_downDrawn = !m_downShown;
    DrawRows();
    DrawArrows();
    const int middle = m_innerLeft + (m_innerRight - m_innerLeft) / 2;
    if (m_data->showTitle && m_data->title)
        CentredShadowText(middle, m_firstBaseline - 25, m_data->title);
    DrawButton("Join", m_bottom - 39);
    DrawButton("Wait For Party", m_bottom - 25);
    DrawButton("Cancel", m_bottom - 11);
    if (m_data->count == 0) DrawEmpty();
    PasteRect(m_left, m_right, m_top, m_bottom);
}

void JoinList::DrawButton(const char* label, int rowBottom) {
    const int middle = m_innerLeft + (m_innerRight - m_innerLeft) / 2;
    CentredShadowText(middle, rowBottom - 1, label);
    DrawTwoToneRect(m_innerLeft, m_innerRight, rowBottom - kRowHeight, rowBottom);
}

// Wipes the whole row area first, so rows left over from a longer page vanish. The highlight is
// drawn last and left out for an empty list.
void JoinList::DrawRows() {
    fg_setcolor(g_frameFaceColour);
    fg_rect(m_innerLeft, m_innerRight, m_firstBaseline - kRowHeight, m_lastBaseline);
    for (int r = 0; r < m_visibleRows && m_topRow + r < m_data->count; ++r)
        DrawShadowText(m_innerLeft + 2, RowBaseline(r),
                       m_data->entries[static_cast<size_t>(m_topRow + r)].text);
    if (m_data->count > 0) {
        const int baseline = RowBaseline(m_selectedRow);
        DrawTwoToneRect(m_innerLeft, m_innerRight, baseline - kRowHeight, baseline);
    }
    PasteRect(m_innerLeft, m_innerRight, m_firstBaseline - kRowHeight, m_lastBaseline);
}

void JoinList::DrawEmpty() {
    fg_setcolor(g_frameFaceColour);
    fg_rect(m_innerLeft, m_innerRight, m_firstBaseline - kRowHeight, m_lastBaseline);
    CentredShadowText(m_innerLeft + (m_innerRight - m_innerLeft) / 2, m_firstBaseline - 3,
                      "<no one here>");
    PasteRect(m_innerLeft, m_innerRight, m_firstBaseline - kRowHeight, m_lastBaseline);
}

// Works out which arrows should show, but paints nothing. Call it after a change to m_topRow or
// the count and before DrawArrows, which compares the result with what was last drawn.
void JoinList::SetArrows() {
    m_upShown = m_topRow > 0;
    m_downShown = m_topRow + m_visibleRows < m_data->count;
}

void JoinList::DrawArrows() {
    const int arrowX = m_innerLeft + (m_innerRight - m_innerLeft) / 2;
    // Repainted only when its state has changed; the fill in the frame colour is what removes an
    // arrow that should no longer show.
    if (m_upShown != m_upDrawn) {
        const int y1 = m_firstBaseline - 23, y2 = m_firstBaseline - 15;
        fg_setcolor(g_frameFaceColour);
        fg_rect(m_innerLeft, m_innerRight, y1, y2);
        if (m_upShown) {
            fg_setcolor(kArrowColour);
            // Five lines that widen downwards from 2 to 10 pixels; the down arrow below runs from
            // 10 to 2.
            for (int k = 0; k < 5; ++k) fg_rect(arrowX - k, arrowX + k + 1, y1 + 1 + k, y1 + 1 + k);
            DrawTwoToneRect(m_innerLeft, m_innerRight, y1, y2);
        }
        m_upDrawn = m_upShown;
        PasteRect(m_innerLeft, m_innerRight, y1, y2);
    }
    if (m_downShown != m_downDrawn) {
        const int y1 = m_lastBaseline + 3, y2 = m_lastBaseline + 11;
        fg_setcolor(g_frameFaceColour);
        fg_rect(m_innerLeft, m_innerRight, y1, y2);
        if (m_downShown) {
            fg_setcolor(kArrowColour);
            for (int k = 0; k < 5; ++k)
                fg_rect(arrowX - 4 + k, arrowX + 5 - k, m_lastBaseline + 5 + k,
                        m_lastBaseline + 5 + k);
            DrawTwoToneRect(m_innerLeft, m_innerRight, y1, y2);
        }
        m_downDrawn = m_downShown;
        PasteRect(m_innerLeft, m_innerRight, y1, y2);
    }
}

// Gives a visible row number, not an index into the entries; m_topRow has to be added for that.
// Arrow areas answer even while the arrow is hidden, so Click checks for that itself.
int JoinList::HitTest(int x, int y) const {
    if (x >= m_innerLeft && x <= m_innerRight + 3) {
        if (y >= m_lastBaseline + 4 && y <= m_lastBaseline + 10) return kDownArrow;
        if (y >= m_firstBaseline - 22 && y <= m_firstBaseline - 16) return kUpArrow;
        // These bands repeat the button frames laid in Draw: Join has its lower edge at m_bottom -
        // 39 and is kRowHeight high, so it spans -50 to -39. Move a button and its band together.
        if (y >= m_bottom - 50 && y <= m_bottom - 39) return kJoin;
        if (y >= m_bottom - 36 && y <= m_bottom - 25) return kWaitForParty;
        if (y >= m_bottom - 22 && y <= m_bottom - 11) return kCancel;
    }
    if (x <= m_innerLeft || x >= m_innerRight) return kNothing;
    for (int r = 0; r < m_visibleRows && m_topRow + r < m_data->count; ++r) {
        const int baseline = RowBaseline(r);
        // Eleven lines high, like kRowHeight, so neighbouring rows neither overlap nor leave a
        // gap.
        if (y >= baseline - 13 && y <= baseline - 3) return r;
    }
    return kNothing;
}

// Returns 1 when the click dismissed the list and 0 when it stays open. Close does not delete the
// object, so it is still there after a 1.
int JoinList::Click(int x, int y) {
    const int hit = HitTest(x, y);
    switch (hit) {
    case kUpArrow:
        if (!m_upShown) return 0;
        --m_topRow;
        // The highlight moves against the page to keep the same entry selected: top 3 with row 1
        // becomes top 2 with row 2, entry 4 both times. On the last visible row it stays, and the
        // selection passes to the entry above.
        if (m_selectedRow < m_visibleRows - 1) ++m_selectedRow;
        SetArrows();
        DrawRows();
        DrawArrows();
        return 0;
    case kDownArrow:
        if (!m_downShown) return 0;
        ++m_topRow;
        if (m_selectedRow > 0) --m_selectedRow;
        SetArrows();
        DrawRows();
        DrawArrows();
        return 0;
    case kJoin: {
        const int entry = SelectedIndex();
        // An empty list has nothing to join, so the click is ignored and the list stays open.
        if (entry < 0) return 0;
        MVDUPtyJoin(static_cast<uint16_t>(m_data->entries[static_cast<size_t>(entry)].id));
        Close(1);
        return 1;
    }
    case kWaitForParty:
        MVDUPtyOpen();
        // The list must be taken off first: the waiting box overlaps it and would otherwise save
        // the list's pixels as its background.
        Close(0);
        ShowWaitForParty();
        return 1;
    case kCancel: Close(0); return 1;
    case kNothing: return 0;
    default:
        m_selectedRow = hit;
        DrawRows();
        return 0;
    }
}

// Adds a player while the list is open, without moving the user's selection to someone else. A
// full list, by array size or by capacity, ignores the newcomer.
void JoinList::AddEntry(const char* name, int playerIndex) {
    PickListData& d = *m_data;
    if (d.count >= static_cast<int>(d.entries.size()) || d.count >= d.capacity) return;
    int at = d.count;
    // The new name goes before the first entry that sorts after it, so a name equal to an existing
    // one lands behind it. Unsorted lists append.
    if (d.sorted)
        for (int i = 0; i < d.count; ++i)
            if (CompareJoinNamesUpTo(d.entries[static_cast<size_t>(i)].text, name, 11) > 0) {
                at = i;
                break;
            }
    // Taken before the entries shift, since it is compared with the insertion place further down.
    const int selected = SelectedIndex();
    std::move_backward(d.entries.begin() + at, d.entries.begin() + d.count,
                       d.entries.begin() + d.count + 1);
    PickListEntry& e = d.entries[static_cast<size_t>(at)];
    CopyName(e.text, name, 11);
    e.id = playerIndex;
    ++d.count;
    // An entry put in at or above the selected one pushes it down by one. Moving the highlight or
    // scrolling the page both raise m_topRow + m_selectedRow by one, which keeps the same player
    // selected.
    if (at <= selected && d.count > 1) {
        if (m_topRow == 0 && d.count <= m_visibleRows && m_selectedRow < m_visibleRows - 1)
            ++m_selectedRow;
        else if (m_topRow < d.count - 1)
            ++m_topRow;
    }
    SetArrows();
    DrawArrows();
    DrawRows();
}

// Finds the entry by its index in the user table, which is its id, and ignores a player who is not
// listed.
void JoinList::RemoveEntry(int playerIndex) {
    PickListData& d = *m_data;
    int at = -1;
    for (int i = 0; i < d.count; ++i)
        if (d.entries[static_cast<size_t>(i)].id == playerIndex) {
            at = i;
            break;
        }
    if (at < 0) return;
    const int selected = SelectedIndex();
    std::move(d.entries.begin() + at + 1, d.entries.begin() + d.count, d.entries.begin() + at);
    --d.count;
    d.entries[static_cast<size_t>(d.count)] = PickListEntry{};
    // When the selected entry itself goes, the selection passes to the one above; if it was the
    // first, to the one that moves into its place.
    if (at <= selected) {
        // The selection follows its entry up: on the first page the highlight moves, further
        // down the page scrolls.
        if (m_topRow == 0 && m_selectedRow >= 1)
            --m_selectedRow;
        else if (m_topRow > 0)
            --m_topRow;
    }
    SetArrows();
    DrawArrows();
    if (d.count == 0)
        DrawEmpty();
    else
        DrawRows();
}

// Puts the background back once; clearing m_under keeps a second call from painting it again. The
// entries stay as they are, so the chosen name can still be read for the message.
void JoinList::Close(int announce) {
    if (!m_under.empty()) {
        fg_move(m_left, m_bottom);
        fg_putimage(m_under.data(), m_right - m_left + 1, m_bottom - m_top + 1);
        m_under.clear();
        PasteRect(m_left, m_right, m_top, m_bottom);
    }
    const int entry = SelectedIndex();
    if (!announce || entry < 0) return;
    char text[100];
    std::snprintf(text, sizeof text, "Attempting to join %s.",
                  m_data->entries[static_cast<size_t>(entry)].text);
    ShowGameMessage(text, 255);
}

// Gives -1 when the highlight points past the last entry, as it does in an empty list; callers
// test for that before using it as an index.
int JoinList::SelectedIndex() const {
    const int entry = m_topRow + m_selectedRow;
    return entry < m_data->count ? entry : -1;
}

bool JoinListOpen() { return g_joinList != nullptr; }

// Answers 1 without a list, the same as after a dismissing click.
int JoinListClick(int x, int y) { return g_joinList ? g_joinList->Click(x, y) : 1; }

// Frees the list without touching the screen; Close is what restores the pixels beneath.
void DeleteJoinList() { g_joinList.reset(); }

// Offers the users who stand on the player's own square and level and are open for joining.
// Nothing happens while any of the three pop-ups exists.
void ShowJoinWho() {
    if (g_joinList || g_waitPopup || g_partyMenu) return;
    // JoinList keeps a pointer to this global data, so later changes to it show up in the open
    // list.
    PickListData& d = g_pickListData;
    d = PickListData{};
    d.title = "Join Who?";
    d.showTitle = 1;
    d.third = 1;
    d.sorted = 1;
    d.x1 = 290;
    d.x2 = 440;
    d.y1 = 20;
    d.y2 = 165;
    d.capacity = 30;
    for (int i = 0; i < static_cast<int>(g_userTable.size()) && d.count < d.capacity; ++i) {
        const PlayerRow& row = Row(i);
        if (!UserRowInUse(i) || row.openForJoin != 1 || row.x != g_dungeonX ||
            row.y != g_dungeonY || row.dungeonLevel != g_dungeonLevel)
            continue;
        PickListEntry& e = d.entries[static_cast<size_t>(d.count++)];
        CopyName(e.text, row.name, 16);
        // The table index is the entry's identity from here on: Click sends it to the host and
        // RemoveEntry searches for it. Sorting in Draw moves it together with the name.
        e.id = i;
    }
    g_joinList = std::make_unique<JoinList>(&d);
    g_joinList->Draw();
}

// ---- The waiting box
// -------------------------------------------------------------------------------

bool WaitPopupOpen() { return g_waitPopup != nullptr; }

void ShowWaitForParty() {
    // An existing join list does not stop this, because Click opens the box while g_joinList is
    // still set.
    if (g_waitPopup || g_partyMenu) return;
    g_waitPopup = OpenBox("Waiting for party to form.", 133);
    CentredShadowText(370, 166, "Stop");
    DrawTwoToneRect(340, 400, 153, 168);
    Paste(kBoxLeft, kBoxRight, kBoxTop, kBoxBottom);
}

void CloseWaitForParty() { CloseBox(g_waitPopup); }

// Tests coordinates alone; whether the box is open is for WaitPopupOpen to say.
int IsInWaitPopup(int x, int y) { return x >= 270 && x <= 470 && y >= 100 && y <= 200; }

// ---- The party menu ----------------------------------------------------------------------------

bool PartyMenuOpen() { return g_partyMenu != nullptr; }

void ShowPartyMenu() {
    if (g_waitPopup || g_partyMenu) return;
    g_partyMenu = OpenBox("Open Party", 133);
    DrawTwoToneRect(340, 400, 120, 135);
    CentredShadowText(370, 166, "Drop From Party");
    DrawTwoToneRect(327, 413, 153, 168);
    Paste(kBoxLeft, kBoxRight, kBoxTop, kBoxBottom);
}

void ClosePartyMenu() { CloseBox(g_partyMenu); }

int PartyMenuHitTest(int x, int y) {
    if (x < 340 || x > 400) return kPartyMenuNothing;
    if (y >= 120 && y <= 135) return kPartyMenuOpenParty;
    if (y >= 153 && y <= 167) return kPartyMenuDrop;
    // Space between the buttons belongs to the menu: at x 370, y 140 gives kPartyMenuNothing and y
    // 210 gives kPartyMenuOutside.
    if (y >= 100 && y <= 200) return kPartyMenuNothing;
    return kPartyMenuOutside;
}

// Throws away the saved backgrounds without painting them, so the pop-ups' pixels stay until
// something else draws over them.
void ForgetPartyPopups() {
    g_joinList.reset();
    g_waitPopup.reset();
    g_partyMenu.reset();
}

// ---- The leader leaves -------------------------------------------------------------------------

void FixPartyLeaderMarks() {
    const int count = CountPartySlotsBeforeGap();
    if (count < 2) return;
    const int heir = g_party[1].playerIndex;
    if (!UserRowInUse(heir)) return;
    // Of two members only the heir remains, so no group is left and the link becomes -1.
    if (count == 2) {
        Row(heir).groupLink = -1;
        return;
    }
    Row(heir).groupLink = -2;
    for (int slot = 2; slot < count; ++slot) {
        const int member = g_party[static_cast<size_t>(slot)].playerIndex;
        // Members whose row is no longer in use are passed over, and the rest are still linked.
        if (UserRowInUse(member)) Row(member).groupLink = static_cast<int16_t>(heir);
    }
}
