#pragma once
// The party pop-ups of the dungeon screen, which the dungeon's keys and clicks consult: the
// "Join Who?" list, the "Waiting for party to form." box and the leader's party menu, and the
// rewrite of the user table's links when the leader leaves. At most one of the three is open.
//
// Not built yet (pending.cpp): the parties land here.

bool JoinListOpen();
// Hands a click to the open list; 1 when the list must be deleted.
int JoinListClick(int x, int y);
void DeleteJoinList();
void ShowJoinWho();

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

void FixPartyLeaderMarks();
