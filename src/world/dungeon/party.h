#pragma once
// Parties on the dungeon screen: the "Join Who?" list of the users on the player's square who
// opened a party, the "Waiting for party to form." box and the leader's party menu (at most one
// of the three is open, each over a kept copy of the screen beneath it), the rewrite of the user
// table's links when the leader leaves, and the host's party messages.

#include <cstdint>
#include <memory>
#include <vector>

struct PickListData;

// ---- The join list -----------------------------------------------------------------------------

// Row names compared regardless of case: below 0, 0 or above 0 as strcmp.
int CompareJoinNames(const char* a, const char* b);

// The list over the shared pick-list record: a title, up to 30 rows of a name and a player
// index, three visible at a time with two scroll arrows, and the buttons "Join", "Wait For Party"
// and "Cancel".
class JoinList {
public:
    // What a point of the list is (HitTest): a visible row 0.. or one of these.
    enum : int {
        kNothing = -1,
        kUpArrow = -2,
        kDownArrow = -3,
        kJoin = -4,
        kWaitForParty = -5,
        kCancel = -6,
    };

    explicit JoinList(PickListData* data);
    JoinList(const JoinList&) = delete;
    JoinList& operator=(const JoinList&) = delete;

    // Lays the list out, sorts its rows, keeps the screen beneath and shows the whole list.
    void Draw();
    int HitTest(int x, int y) const;
    // 1 when the list has closed and must be deleted.
    int Click(int x, int y);
    // A user who opened a party on the player's square, in its sorted place; the selection
    // stays on its entry.
    void AddEntry(const char* name, int playerIndex);
    void RemoveEntry(int playerIndex);
    // Puts the screen back; announcing says whom the player tries to join.
    void Close(int announce);
    // The selected entry, -1 in an empty list.
    int SelectedIndex() const;

    int Left() const { return m_left; }
    int Right() const { return m_right; }
    int Top() const { return m_top; }
    int Bottom() const { return m_bottom; }
    int InnerLeft() const { return m_innerLeft; }
    int InnerRight() const { return m_innerRight; }
    int FirstBaseline() const { return m_firstBaseline; }
    int LastBaseline() const { return m_lastBaseline; }
    int VisibleRows() const { return m_visibleRows; }
    int TopRow() const { return m_topRow; }
    int SelectedRow() const { return m_selectedRow; }
    bool UpShown() const { return m_upShown; }
    bool DownShown() const { return m_downShown; }
    const PickListData& Data() const { return *m_data; }

private:
    void Layout();
    void DrawRows();
    void DrawEmpty();
    void DrawArrows();
    void SetArrows();
    void DrawButton(const char* label, int rowBottom);
    void PasteRect(int x1, int x2, int y1, int y2) const;
    int RowBaseline(int row) const { return m_firstBaseline + 11 * row; }

    PickListData* m_data;
    int m_left = 290, m_right = 439, m_top = 19, m_bottom = 0;
    int m_innerLeft = 0, m_innerRight = 0;
    int m_firstBaseline = 0, m_lastBaseline = 0;
    int m_visibleRows = 0;
    int m_topRow = 0;
    int m_selectedRow = 0;
    bool m_upShown = false, m_downShown = false;
    bool m_upDrawn = false, m_downDrawn = false;
    std::vector<uint8_t> m_under;
};

extern std::unique_ptr<JoinList> g_joinList;

bool JoinListOpen();
// Hands a click to the open list; 1 when the list must be deleted.
int JoinListClick(int x, int y);
void DeleteJoinList();
// Lists every user on the player's square who opened a party and opens the list.
void ShowJoinWho();

// ---- The waiting box and the party menu ---------------------------------------------------------

bool WaitPopupOpen();
void ShowWaitForParty();
void CloseWaitForParty();
int IsInWaitPopup(int x, int y);

bool PartyMenuOpen();
void ShowPartyMenu();
void ClosePartyMenu();
enum : int {
    kPartyMenuNothing = 0,
    kPartyMenuOpenParty = 1,
    kPartyMenuDrop = 2,
    kPartyMenuOutside = 3
};
int PartyMenuHitTest(int x, int y);

// Forgets the open pop-up without putting the screen back (the screen is being replaced).
void ForgetPartyPopups();

// When the own character, as leader, leaves: who stays follows slot 1's player, or goes solo.
void FixPartyLeaderMarks();

// ---- Host messages (the dispatcher checked their minimum lengths) ------------------------------

void HandlePtyOpen(const uint8_t* payload, int length);
void HandlePtyClose(const uint8_t* payload, int length);
void HandlePtyMemberAdd(const uint8_t* payload, int length);
void HandlePtyLink(const uint8_t* payload, int length);
void HandlePtyWaitEnd(const uint8_t* payload, int length);
void HandleResPtyJoin(const uint8_t* payload, int length);
void HandlePtyMove(const uint8_t* payload, int length);
void HandlePtyGroupShow(const uint8_t* payload, int length);
void HandlePtyDrop(const uint8_t* payload, int length);
void HandlePtyEffect(const uint8_t* payload, int length);
void HandlePtyText(const uint8_t* payload, int length);

// The refusals of a join, by the host's reason.
const char* JoinRefusalText(int reason);

// Claims the party messages above; the dungeon's own registration calls it.
void RegisterPartyHostMessages();
