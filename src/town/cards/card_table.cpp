// The card table, screen 21: six seat panels (the dealer and five players) with portraits, names,
// cards, hand counts and bets, and the button panel of the choices the host enables.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "common/char_record.h"
#include "common/program.h"
#include "common/screens.h"
#include "link/dispatch.h"
#include "link/senders.h"
#include "platform/kit/fg.h"
#include "toolkit/graphics/archive.h"
#include "toolkit/graphics/cursor.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/chat_entry.h"
#include "toolkit/ui/text.h"
#include "toolkit/ui/text_window.h"
#include "toolkit/ui/widgets.h"
#include "town/cards/card_text.h"
#include "town/cards/cards.h"
#include "town/chars/char_card.h"

std::array<CardSeat, kCardSeats> g_cardSeats{};
std::array<CardHand, kCardSeats> g_cardHands{};
// A nonzero entry enables the choice with that CARD_BUTTON_ index; CARD_SPLIT_NOTE holds a note
// number instead. Replaced whole by HandleCardChoices.
std::array<uint8_t, 10> g_cardButtons{};
// Seat 0 is the dealer's, so it stands for no seat of one's own.
int32_t g_cardMySeat = 0;
// Moved in steps of 2 within 2..30 by CardTableClick and not reset on entering the table.
int32_t g_cardNextBet = 10;

namespace {

using cards::CopyName;
using cards::NameOf;
using cards::Print;
using cards::PrintCentred;

constexpr int kTableColour = 166;
constexpr int kTextColour = 251;
// Three columns by two rows: panels start at x 1, 130 and 260 and at y 1 and 240, the lower row
// ending at y 478.
constexpr int kPanelWidth = 130, kPanelHeight = 239;
constexpr int kPortraitWidth = 61, kPortraitHeight = 57;
constexpr int kCardHeight = 80; // a card's lower-left corner lies this far below its top
constexpr int kCardStep = 13;

// A small-font line printed with its bottom at row b takes rows b - 13 .. b + 1.
constexpr int kLineRise = 13, kLineDrop = 1;

// Indexed by seat: the dealer at the top centre, then seats 1 to 5 from the top left down, across
// the bottom and up to the top right.
constexpr CardPanelPlace kSeatPlaces[kCardSeats] = {{130, 1},   {1, 1},     {1, 240},
                                                    {130, 240}, {260, 240}, {260, 1}};

// The pictures of CARDS.RES in the order the table uses them: the four suit marks, the face
// and the back.
enum : int { kPicAxes, kPicCoins, kPicHelms, kPicFlasks, kPicFace, kPicBack, kPictureCount };
// Same order as the enum; the suit marks have to stay first and together, since DrawCardSuit adds
// the suit to kPicAxes.
constexpr const char* kPictureNames[kPictureCount] = {
    "AXES_SM.PCX", "COINS_SM.PCX", "HELMS_SM.PCX", "FLSKS_SM.PCX", "CARDBLAN.PCX", "CARDBACK.PCX"};

// A picture in the kit's image order (bottom row first); empty when its entry could not be
// decoded, so it draws nothing.
struct CardPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
};
std::array<CardPicture, kPictureCount> g_pictures;
bool g_picturesLoaded = false;

constexpr const char* kRankTexts[13] = {"A", "2", "3",  "4", "5", "6", "7",
                                        "8", "9", "10", "J", "Q", "K"};

// The button panel: the choices in drawing order, each with its label, place and width.
struct ButtonPlace {
    int button;
    const char* label;
    int x, y, width;
};
// CardTableClick repeats these positions as plain numbers, so a button moved here has to be moved
// there as well. Two pairs share a place, Pass with Split and No Insurance with Double; with both
// of a pair enabled, the later entry is drawn over the earlier.
constexpr ButtonPlace kButtonPlaces[] = {
    {CARD_BUTTON_DEAL, "Deal", 403, 348, 100},
    {CARD_BUTTON_PASS, "Pass", 520, 426, 100},
    {CARD_BUTTON_HIT, "Hit", 403, 374, 100},
    {CARD_BUTTON_STAND, "Stand", 403, 400, 100},
    {CARD_BUTTON_INSURANCE, "Insurance", 403, 426, 100},
    {CARD_BUTTON_NO_INSURANCE, "No Insurance", 520, 400, 100},
    {CARD_BUTTON_DOUBLE, "Double", 520, 400, 100},
    {CARD_BUTTON_SPLIT, "Split", 520, 426, 100},
    {CARD_BUTTON_LEAVE, "Leave Table", 403, 452, 217},
};

// Puts back from the saved screen the area of a small-font line at row `bottom`.
void RestoreLine(int x1, int x2, int bottom) {
    RestoreScreenRect(x1, bottom + kLineDrop, x2 - x1 + 1, kLineRise + kLineDrop + 1);
}

void PasteArea(int minx, int maxx, int miny, int maxy) {
    QueueClippedRect(minx, maxx, miny, maxy);
    FlushBlitList();
}

bool ValidSeat(int seat) { return seat >= 0 && seat < kCardSeats; }
bool IsPlayerSeat(int seat) { return seat >= 1 && seat < kCardSeats; }

int32_t& HandCount(CardHand& h, int hand) { return hand ? h.count1 : h.count0; }
int32_t HandCount(const CardHand& h, int hand) {
    // Clamped so that loops over the count stay within the card arrays; the non-const overload
    // gives the raw field for storing.
    return std::clamp(hand ? h.count1 : h.count0, 0, kCardsPerHand);
}
int32_t& HandBet(CardHand& h, int hand) { return hand ? h.bet1 : h.bet0; }
int32_t& HandTotal(CardHand& h, int hand) { return hand ? h.total1 : h.total0; }
const std::array<Card, kCardsPerHand>& HandCards(const CardHand& h, int hand) {
    return hand ? h.cards1 : h.cards0;
}
const std::array<int32_t, kCardsPerHand>& HandFaceUp(const CardHand& h, int hand) {
    return hand ? h.faceUp1 : h.faceUp0;
}

void DrawPicture(const CardPicture& p, int x, int bottom) {
    if (p.pixels.empty()) return;
    fg_move(x, bottom);
    fg_drwimage(p.pixels.data(), p.width, p.height);
}

// The text of one hand of a seat's count line.
std::string HandPart(int value, int count, bool split, bool first) {
    // Needs the card count as well: 21 from three cards shows as a plain 21. In a split hand the
    // first part brings its own slash.
    if (value == 21 && count == 2) return split ? (first ? "BA!/" : "BA") : "Black Axe";
    std::string text;
    // 0 marks a total not to be shown, as for a dealer whose first card is face down; 22 and more
    // is a bust.
    if (value == 0)
        text = "???";
    else if (value < 22)
        text = std::to_string(value);
    else
        text = "Bust";
    return split && first ? text + "/" : text;
}

void SendAction(uint8_t action, uint32_t bet) {
    MVDUCardAction(action, bet);
    // The next choices come from the host.
    g_cardButtons.fill(0);
    DrawCardButtons(1);
}

void LeaveTable() {
    MVDUCardTableLeave();
    FreeCardPictures();
    TextWindow* window = g_textWindow;
    // Cleared before the deletion, so that nothing run by it or by the lobby's start reaches the
    // old window.
    g_textWindow = nullptr;
    DeleteTextWindow(window);
    SwitchScreen(SCR_CARD_LOBBY);
}

} // namespace

CardPanelPlace CardSeatPlace(int seat) {
    return ValidSeat(seat) ? kSeatPlaces[seat] : kSeatPlaces[0];
}

const char* CardRankText(int rank) { return rank >= 0 && rank < 13 ? kRankTexts[rank] : ""; }

const char* CardSplitNoteText(int note) {
    switch (note) {
    case 1: return "(Playing top hand)";
    case 2: return "(Playing bottom hand)";
    default: return ""; // an unknown note shows none
    }
}

// ---- Data ------------------------------------------------------------------------------------

int CardHandValue(int seat, int hand) {
    if (!ValidSeat(seat) || (hand != 0 && hand != 1)) return 0;
    const CardHand& h = g_cardHands[seat];
    const int count = HandCount(h, hand);
    const auto& cards = HandCards(h, hand);
    // The dealer's hole card hides the whole hand.
    if (seat == 0 && count > 0 && HandFaceUp(h, hand)[0] == 0) return 0;
    int sum = 0, aces = 0;
    for (int i = 0; i < count; ++i) {
        const int rank = cards[i].rank;
        if (rank == 0) {
            sum += 11;
            ++aces;
        } else {
            // Ranks 1..8 count one more than their number, 9..12 count ten.
            sum += rank <= 8 ? rank + 1 : 10;
        }
    }
    // Lowers one ace at a time from 11 to 1, and only while the hand is over 21. Ace, ace and nine
    // add up to 31; one step gives 21 and the other ace keeps its 11. With no ace left the sum
    // stays above 21, which is a bust.
    while (sum >= 22 && aces > 0) {
        sum -= 10;
        --aces;
    }
    return sum;
}

void CardClearHands() {
    for (int s = 0; s < kCardSeats; ++s) {
        g_cardHands[s] = CardHand{};
        // Someone who sits down after this has an inactive hand until a bet or a deal arrives for
        // the seat.
        g_cardHands[s].active = g_cardSeats[s].occupied;
    }
}

void CardClearSeat(int seat) {
    if (!ValidSeat(seat)) return;
    g_cardSeats[seat] = CardSeat{};
    g_cardHands[seat] = CardHand{};
}

void CardSetSeatPlayer(int seat, const char* name, int portrait, int gender, int extra) {
    if (!ValidSeat(seat)) return;
    CardSeat& s = g_cardSeats[seat];
    // Replaces whoever was there and leaves the hand alone, whose active flag does not follow.
    s.occupied = 1;
    s.portrait = portrait;
    s.gender = gender;
    s.extra = extra;
    CopyName(s.name, name);
}

void CardSetHandCard(int seat, int index, int faceUp, Card card, int hand) {
    // Stores the card only: count and total are left to the caller, as in HandleCardDeal.
    if (!ValidSeat(seat) || index < 0 || index >= kCardsPerHand || (hand != 0 && hand != 1)) return;
    CardHand& h = g_cardHands[seat];
    (hand ? h.faceUp1 : h.faceUp0)[index] = faceUp;
    (hand ? h.cards1 : h.cards0)[index] = card;
}

std::string CardHandCountText(int seat) {
    if (!ValidSeat(seat)) return {};
    // Reads the stored totals, so they have to be brought up to date before the panel is drawn. A
    // split with 21 from two cards and 18 gives "BA!/18" after the label.
    const CardHand& h = g_cardHands[seat];
    if (!h.split) return "Hand Count: " + HandPart(h.total0, HandCount(h, 0), false, true);
    return "Hand Count: " + HandPart(h.total0, HandCount(h, 0), true, true) +
           HandPart(h.total1, HandCount(h, 1), true, false);
}

// ---- Pictures --------------------------------------------------------------------------------

int LoadCardPictures() {
    FreeCardPictures();
    for (int i = 0; i < kPictureCount; ++i) {
        // A missing entry releases what was loaded and ends the game; one that is present but
        // cannot be decoded merely stays empty.
        if (GetResourceSize(kPictureNames[i], g_cardsArchive) < 0) {
            FreeCardPictures();
            QuitGameWith("Can't get filesize Load Card Pic");
            return 0;
        }
        std::vector<uint8_t> data;
        kit::Picture pic;
        if (LoadResource(kPictureNames[i], &data, g_cardsArchive) != RES_OK ||
            !kit::DecodePcxPicture(data, &pic))
            continue; // drawn as nothing
        CardPicture& p = g_pictures[i];
        p.width = pic.width;
        p.height = pic.height;
        p.pixels = std::move(pic.pixels);
        // Decoded rows run top down, while the kit draws images from the bottom row up.
        fg_invert(p.pixels.data(), p.width, p.height);
    }
    g_picturesLoaded = true;
    return 1;
}

void FreeCardPictures() {
    // Assigning an empty picture releases the pixels; this also works with nothing loaded, as on
    // the first LoadCardPictures.
    for (CardPicture& p : g_pictures) p = CardPicture{};
    g_picturesLoaded = false;
}

bool CardPicturesLoaded() { return g_picturesLoaded; }

// ---- Drawing ---------------------------------------------------------------------------------

void DrawCardFace(int x, int y) { DrawPicture(g_pictures[kPicFace], x, y + kCardHeight); }

// Callers give the card's top left corner; pictures are placed by their lower left, 80 rows down.
void DrawCardBack(int x, int y) { DrawPicture(g_pictures[kPicBack], x, y + kCardHeight); }

void DrawCardRank(int x, int y, int rank) {
    Print(g_fontSmall, x + 4, y + 15, 0, CardRankText(rank));
}

void DrawCardSuit(int x, int y, int suit) {
    // A suit of 4 would otherwise pick the card face, the entry after the four marks.
    if (suit < 0 || suit > 3) return;
    DrawPicture(g_pictures[kPicAxes + suit], x + 2, y + 35);
}

void DrawCardPortrait(int portrait, int gender, int x, int y) {
    std::vector<uint8_t> data;
    kit::Picture pic;
    if (LoadResource(PortraitPicture(portrait, gender != 0), &data, g_portraitArchive) == RES_OK &&
        kit::DecodePcxPicture(data, &pic)) {
        // A picture larger than the place is shown scaled down into it, so that it stays
        // inside its panel.
        const int w = std::min(pic.width, kPortraitWidth),
                  h = std::min(pic.height, kPortraitHeight);
        // Width and height are limited separately, so a large picture may change its proportions;
        // a small one keeps its size at the top left.
        std::vector<uint8_t> image(static_cast<size_t>(w) * h);
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c) {
                // Picks the source pixel by rounding down: from a picture 122 wide into 61, column
                // 30 takes source column 60.
                const int sr = r * pic.height / h, sc = c * pic.width / w;
                // The kit's images are stored bottom row first.
                image[static_cast<size_t>(h - 1 - r) * w + c] =
                    pic.pixels[static_cast<size_t>(sr) * pic.width + sc];
            }
        fg_move(x, y + h - 1);
        fg_putimage(image.data(), w, h);
    }
    // Framed one pixel outside the full 61 by 57 place, even when the picture is smaller or could
    // not be loaded.
    DrawBevelBoxDefault(x - 1, x + kPortraitWidth, y - 1, y + kPortraitHeight);
}

void DrawCardHands(int seat) {
    if (!ValidSeat(seat)) return;
    const CardHand& h = g_cardHands[seat];
    const auto [x, y] = kSeatPlaces[seat];
    const int hands = h.split ? 2 : 1;
    for (int hand = 0; hand < hands; ++hand) {
        // The offsets leave room for an 80-pixel card: the top split hand runs from 73 to 153, the
        // bottom one from 156 to 236, inside the panel's 239 rows.
        const int top = !h.split ? y + 120 : hand == 0 ? y + 73 : y + 156;
        const auto& cards = HandCards(h, hand);
        const auto& faceUp = HandFaceUp(h, hand);
        for (int i = 0; i < HandCount(h, hand); ++i) {
            // Later cards overlap earlier ones, leaving a strip of 13 pixels on each; drawing left
            // to right keeps the last card on top.
            const int cx = x + 2 + kCardStep * i;
            if (!faceUp[i]) {
                DrawCardBack(cx, top);
                continue;
            }
            DrawCardFace(cx, top);
            DrawCardRank(cx, top, cards[i].rank);
            DrawCardSuit(cx, top, cards[i].suit);
        }
    }
}

void DrawCardBet(int seat, int paste) {
    if (!IsPlayerSeat(seat) || !g_cardSeats[seat].occupied) return;
    const CardHand& h = g_cardHands[seat];
    const auto [x, y] = kSeatPlaces[seat];
    char text[40];
    if (h.split)
        std::snprintf(text, sizeof text, "Bet: %i / %i", h.bet0, h.bet1);
    else
        std::snprintf(text, sizeof text, "Bet: %i", h.bet0);
    HideChatEntry();
    // Starts at x + 65 to stay right of the portrait, whose frame ends at x + 63.
    RestoreLine(x + 65, x + kPanelWidth - 1, y + 60);
    Print(g_fontSmall, x + 65, y + 60, kTextColour, text);
    RestoreChatEntry();
    if (paste) PasteArea(x + 65, x + kPanelWidth - 1, y + 60 - kLineRise, y + 60 + kLineDrop);
}

void DrawCardGold(int paste) {
    const int seat = g_cardMySeat;
    if (!IsPlayerSeat(seat) || !g_cardSeats[seat].occupied) return;
    const auto [x, y] = kSeatPlaces[seat];
    char gold[16];
    std::snprintf(gold, sizeof gold, "%i", g_ownChar.gold);
    HideChatEntry();
    RestoreLine(x + 65, x + kPanelWidth - 1, y + 31);
    Print(g_fontSmall, x + 65, y + 31, kTextColour, "Your gold:");
    RestoreLine(x + 65, x + kPanelWidth - 1, y + 45);
    Print(g_fontSmall, x + 65, y + 45, kTextColour, gold);
    RestoreChatEntry();
    if (paste) PasteArea(x + 65, x + kPanelWidth - 1, y + 31 - kLineRise, y + 45 + kLineDrop);
}

void DrawCardSeat(int seat, int paste) {
    if (!ValidSeat(seat)) return;
    const CardSeat& s = g_cardSeats[seat];
    const CardHand& h = g_cardHands[seat];
    const auto [x, y] = kSeatPlaces[seat];
    HideChatEntry();
    // Wipes the whole panel back to the saved table and its dividing lines; everything below is
    // drawn afresh.
    RestoreScreenRect(x, y + kPanelHeight - 1, kPanelWidth, kPanelHeight);
    if (!s.occupied) {
        PrintCentred(g_fontLarge, x + 65, y + 30, kTextColour, "EMPTY");
    } else if (seat == 0) {
        PrintCentred(g_fontLarge, x + 65, y + 30, kTextColour, "DEALER");
    } else {
        DrawCardPortrait(s.portrait, s.gender, x + 2, y + 2);
        Print(g_fontSmall, x + 65, y + 17, kTextColour, NameOf(s.name));
    }
    if (h.active && HandCount(h, 0) > 0) {
        Print(g_fontSmall, x + 10, y + 73, kTextColour, CardHandCountText(seat));
        DrawCardHands(seat);
        if (seat != 0) DrawCardBet(seat, 0);
    }
    if (seat == g_cardMySeat) DrawCardGold(0);
    RestoreChatEntry();
    if (paste) PasteArea(x, x + kPanelWidth - 1, y, y + kPanelHeight - 1);
}

void DrawCardSeats(int paste) {
    for (int s = 0; s < kCardSeats; ++s) DrawCardSeat(s, paste);
}

void DrawCardBetBox(int paste) {
    fg_setcolor(kTableColour);
    // Fits between the two bet buttons and overwrites the old number, so this can be called alone
    // after a change.
    fg_rect(553, 597, 374, 397);
    const std::string bet = std::to_string(g_cardNextBet);
    PrintCentred(g_fontMedium, 574, 394, 0, bet);
    PrintCentred(g_fontMedium, 573, 393, 255, bet);
    if (!paste) return;
    BeginCursorOverlay();
    // The last two arguments are the lower left corner of the target: the same place on screen as
    // in the buffer.
    fg_vbpaste(553, 597, 374, 397, 553, 397);
    EndCursorOverlay();
}

void DrawCardButtons(int paste) {
    fg_setcolor(kTableColour);
    // Clearing the panel is what removes choices no longer enabled; the bet controls are drawn
    // whatever the host enables.
    fg_rect(397, 639, 345, 479);
    DrawButton("-", 520, 374, 20);
    DrawButton("+", 600, 374, 20);
    Print(g_fontMedium, 534, 365, 0, "Set Next Bet:");
    Print(g_fontMedium, 533, 364, 255, "Set Next Bet:");
    DrawCardBetBox(0);
    PrintCentred(g_fontMedium, 518, 468, 255, CardSplitNoteText(g_cardButtons[CARD_SPLIT_NOTE]));
    for (const ButtonPlace& b : kButtonPlaces)
        if (g_cardButtons[b.button]) DrawButton(b.label, b.x, b.y, b.width);
    if (!paste) return;
    BeginCursorOverlay();
    fg_vbpaste(397, 639, 345, 479, 397, 479);
    EndCursorOverlay();
}

// ---- The screen ------------------------------------------------------------------------------

void CardTableScreenInit() {
    g_cardButtons.fill(0);
    for (int s = 0; s < kCardSeats; ++s) CardClearSeat(s);
    if (!LoadCardPictures()) return;
    fg_setcolor(kTableColour);
    fg_fillpage();
    fg_setcolor(253);
    fg_move(0, 240);
    fg_draw(393, 240);
    for (int x : {130, 260}) {
        fg_move(x, 0);
        fg_draw(x, 479);
    }
    // Each panel redraw restores from this image, so it holds the table colour and dividing lines
    // but no text or cards.
    SaveScreen();
    DrawVGrooveDefault(0, 479, 393);
    CardClearHands();
    g_cardSeats[0].occupied = 1;
    if (IsPlayerSeat(g_cardMySeat)) {
        char name[sizeof g_ownChar.name + 1] = {};
        std::memcpy(name, g_ownChar.name, sizeof g_ownChar.name);
        // The own character is shown at once from the local record, without waiting for the host.
        CardSetSeatPlayer(g_cardMySeat, name, g_ownChar.portrait, g_ownChar.gender, 0);
    }
    DrawCardSeats(0);
}

void CardTableClick(int x, int y) {
    const auto in = [x, y](int x1, int x2, int y1, int y2) {
        return x >= x1 && x <= x2 && y >= y1 && y <= y2;
    };
    const auto on = [](int button) { return g_cardButtons[button] != 0; };
    // The first match wins, so where two choices share a place the host's flags decide: a click at
    // 560, 430 is Pass if that is enabled, otherwise Split. Deal alone sends an amount.
    if (on(CARD_BUTTON_DEAL) && in(403, 503, 348, 371)) {
        SendAction(0, static_cast<uint32_t>(g_cardNextBet));
    } else if (on(CARD_BUTTON_PASS) && in(520, 620, 426, 449)) {
        SendAction(9, 0);
    } else if (on(CARD_BUTTON_HIT) && in(403, 503, 374, 397)) {
        SendAction(1, 0);
    } else if (on(CARD_BUTTON_STAND) && in(403, 503, 400, 423)) {
        SendAction(2, 0);
    } else if (on(CARD_BUTTON_INSURANCE) && in(403, 503, 426, 449)) {
        SendAction(3, 0);
    } else if (in(520, 548, 374, 397)) {
        // Works with no choice enabled. From 4 it goes down to 2 and stays there, so the bet does
        // not reach 0.
        if (g_cardNextBet >= 4) g_cardNextBet -= 2;
        DrawCardBetBox(1);
    } else if (in(600, 628, 374, 397)) {
        // 28 goes up to 30, the highest bet.
        if (g_cardNextBet <= 28) g_cardNextBet += 2;
        DrawCardBetBox(1);
    } else if (on(CARD_BUTTON_DOUBLE) && in(520, 620, 400, 423)) {
        SendAction(4, 0);
    } else if (on(CARD_BUTTON_NO_INSURANCE) && in(520, 620, 400, 423)) {
        SendAction(7, 0);
    } else if (on(CARD_BUTTON_SPLIT) && in(520, 620, 426, 449)) {
        SendAction(5, 0);
    } else if (on(CARD_BUTTON_LEAVE) && in(403, 620, 452, 475)) {
        LeaveTable();
    }
}

// ---- Host messages ---------------------------------------------------------------------------
// Each is handled only while the table is the current screen. The minimum lengths of the
// dispatcher's table cover every field read here; a seat, hand, card index, count or card that
// does not fit the table's arrays drops the message.

void HandleCardTableSit(const uint8_t* p, int /*length*/) {
    if (g_currentScreen != SCR_CARD_TABLE) return;
    const int seat = p[1];
    if (!ValidSeat(seat)) return;
    char name[21] = {};
    std::memcpy(name, p + 5, 20);
    CardSetSeatPlayer(seat, name, p[2], p[3], p[4]);
    DrawCardSeat(seat, 1);
}

void HandleCardTableExit(const uint8_t* p, int /*length*/) {
    if (g_currentScreen != SCR_CARD_TABLE) return;
    const int seat = p[1];
    if (!ValidSeat(seat)) return;
    CardClearSeat(seat);
    DrawCardSeat(seat, 1);
}

void HandleCardChoices(const uint8_t* p, int /*length*/) {
    if (g_currentScreen != SCR_CARD_TABLE) return;
    // The ten bytes are taken over in the order of the button indexes, so those indexes are part
    // of the message format.
    std::memcpy(g_cardButtons.data(), p + 1, g_cardButtons.size());
    DrawCardButtons(1);
}

void HandleCardGold(const uint8_t* p, int /*length*/) {
    if (g_currentScreen != SCR_CARD_TABLE) return;
    g_ownChar.gold = ReadI32LE(p + 1);
    DrawCardGold(1);
}

void HandleCardBet(const uint8_t* p, int /*length*/) {
    if (g_currentScreen != SCR_CARD_TABLE) return;
    const int seat = p[1], hand = p[2];
    if (!ValidSeat(seat) || hand > 1) return;
    CardHand& h = g_cardHands[seat];
    h.active = 1;
    HandBet(h, hand) = ReadI32LE(p + 3);
    DrawCardBet(seat, 1);
}

void HandleCardDeal(const uint8_t* p, int /*length*/) {
    if (g_currentScreen != SCR_CARD_TABLE) return;
    const int seat = p[1], index = p[2], hand = p[3], count = p[6];
    const Card card{p[7], p[8]};
    // Checked in full before anything is stored, so a bad message leaves the hand as it was.
    if (!ValidSeat(seat) || index >= kCardsPerHand || hand > 1 || count > kCardsPerHand ||
        card.suit > 3 || card.rank > 12)
        return;
    CardHand& h = g_cardHands[seat];
    h.active = 1;
    h.split = p[4];
    // Stored before the total is worked out: CardHandValue adds up only the first count cards.
    // With an ace in place, a king as card 1 and a count of 2 give 11 + 10 = 21, shown as Black
    // Axe.
    HandCount(h, hand) = count;
    CardSetHandCard(seat, index, p[5], card, hand);
    // A dealer's total stays 0 until card 0 is sent face up.
    HandTotal(h, hand) = CardHandValue(seat, hand);
    DrawCardSeat(seat, 1);
}

void HandleCardRound(const uint8_t* /*p*/, int /*length*/) {
    if (g_currentScreen != SCR_CARD_TABLE) return;
    // Empties cards, counts and bets but keeps the players in their seats.
    CardClearHands();
    DrawCardSeats(1);
}

void RegisterCardsHostMessages() {
    static constexpr std::array<HostMessageClaim, 12> kClaims{{
        {0x68, HandleCardLobbyEnter},
        {0x69, HandleCardLobbyLeave},
        {0x6A, HandleResCardTableJoin},
        {0x6B, HandleCardLobbySeatTaken},
        {0x6C, HandleCardLobbySeatFreed},
        {0x6E, HandleCardTableSit},
        {0x6F, HandleCardTableExit},
        {0x70, HandleCardChoices},
        {0x71, HandleCardGold},
        {0x72, HandleCardBet},
        {0x73, HandleCardDeal},
        {0x74, HandleCardRound},
    }};
    ClaimHostMessages(kClaims);
}
