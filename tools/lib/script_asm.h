#pragma once
// An assembler of the game module's script byte code, for the module generator and the tests:
// one call per opcode, conditions and values as small byte strings, and labels for the jumps
// (IF and GOTO take absolute positions within the trigger's code).

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace assetgen {

// A value token of a comparison (with the long of token 224).
struct ScriptValue {
    std::vector<uint8_t> bytes;
};
// A whole condition: one predicate, or value, relation, value.
struct ScriptCond {
    std::vector<uint8_t> bytes;
};

namespace sv {
ScriptValue Token(uint8_t token); // 17, 30, 31 ... 237 without operands
ScriptValue Long(int32_t value);  // 224
inline ScriptValue PartySize() { return Token(17); }
inline ScriptValue Facing() { return Token(30); }
inline ScriptValue MoveArgument() { return Token(31); }
inline ScriptValue TurnArgument() { return Token(32); }
inline ScriptValue PartyPosition() { return Token(33); }
inline ScriptValue Gold() { return Token(38); }
inline ScriptValue Health() { return Token(41); }
inline ScriptValue Level() { return Token(79); }
inline ScriptValue TimerSeconds() { return Token(138); }
inline ScriptValue Race() { return Token(165); }
inline ScriptValue Class() { return Token(197); }
inline ScriptValue Choice() { return Token(237); }
} // namespace sv

namespace sc {
ScriptCond Compare(const ScriptValue& left, char relation, const ScriptValue& right);
ScriptCond HasItem(int16_t item);                        // 63
ScriptCond KnowsSpell(int16_t spell);                    // 72
ScriptCond HasEquipped(int16_t item);                    // 73
ScriptCond Random(int16_t a, int16_t b);                 // 77: RandomRange(0, b) >= a
ScriptCond InParty();                                    // 111
ScriptCond InventoryFull();                              // 117
ScriptCond FlagAsked(int16_t flag);                      // 130: asks the host in a party
ScriptCond Flag(int16_t flag);                           // 160
ScriptCond Never();                                      // 161
ScriptCond CounterAbove(int16_t counter, int16_t value); // 167
ScriptCond CounterBelow(int16_t counter, int16_t value); // 181
ScriptCond ItemAsked(int16_t item);                      // 213: asks the host in a party
ScriptCond CounterIs(int16_t counter, int16_t value);    // 225
// The picked answer of the last choice equals n (0..2).
inline ScriptCond Chose(int n) { return Compare(sv::Choice(), 'p', sv::Long(n)); }
} // namespace sc

class ScriptAsm {
public:
    // Raw bytes, for faults.
    ScriptAsm& Byte(uint8_t b);
    ScriptAsm& Word(int16_t w);
    ScriptAsm& Long(int32_t v);
    ScriptAsm& Bytes(const std::vector<uint8_t>& bytes);

    // The position of the next byte gets a name; jumps to it are filled in by Build.
    ScriptAsm& Label(const std::string& name);

    ScriptAsm& End(uint8_t b = 0);                                    // 0
    ScriptAsm& If(const ScriptCond& cond, const std::string& elseTo); // 1: false jumps
    ScriptAsm& IfTo(const ScriptCond& cond, int16_t elseTarget);
    ScriptAsm& Goto(const std::string& to); // 255
    ScriptAsm& GotoPos(int16_t target);
    ScriptAsm& ReportClearFlag(int16_t flag);                              // 9
    ScriptAsm& Choice3(uint16_t q, uint16_t a0, uint16_t a1, uint16_t a2); // 14
    ScriptAsm& Choice2(uint16_t q, uint16_t a0, uint16_t a1);              // 44
    ScriptAsm& TeleportLevel(uint8_t x, uint8_t y, uint8_t level);         // 16
    ScriptAsm& TeleportQuiet(uint8_t x, uint8_t y);                        // 18
    ScriptAsm& Teleport(uint8_t x, uint8_t y);                             // 28: "A Teleport!"
    ScriptAsm& LeaveDungeon();                                             // 19
    ScriptAsm& Die();                                                      // 20
    ScriptAsm& Pause(int16_t tens);                                        // 21
    ScriptAsm& SayToParty(uint16_t text);                                  // 22
    ScriptAsm& AckSetFlag(int16_t flag);                                   // 24
    ScriptAsm& AckClearFlag(int16_t flag);                                 // 25
    ScriptAsm& Battle(int16_t encounter);                                  // 26
    ScriptAsm& Tavern(int16_t tavern);                                     // 34
    ScriptAsm& ReportSetFlag(int16_t flag);                                // 35
    ScriptAsm& GiveItem(int16_t item);                                     // 39
    ScriptAsm& TakeItem(int16_t item);                                     // 40
    ScriptAsm& TurnRight(uint8_t n);                                       // 46
    ScriptAsm& Points(int8_t delta);                                       // 47
    ScriptAsm& PictureLocal(int16_t picture);                              // 48
    ScriptAsm& Call3(uint8_t a, uint8_t b);                                // 50
    ScriptAsm& Sound(int16_t sound);                                       // 51
    ScriptAsm& Music(int16_t song);                                        // 52
    ScriptAsm& Call1(uint8_t a, uint8_t b, uint8_t c, uint8_t d);          // 53
    ScriptAsm& Signal();                                                   // 69
    ScriptAsm& Stat(int8_t stat, int16_t delta);                           // 76
    ScriptAsm& SoundLocal(int16_t sound);                                  // 82
    ScriptAsm& Heal();                                                     // 85
    ScriptAsm& RestoreEssence();                                           // 86
    ScriptAsm& Text(uint16_t text);                                        // 120
    ScriptAsm& IncCounter(int16_t counter);                                // 129
    ScriptAsm& MusicLocal(int16_t song);                                   // 135
    ScriptAsm& DecCounter(int16_t counter);                                // 145
    ScriptAsm& PartyTrigger();                                             // 153
    ScriptAsm& BattleGroup(int16_t group, int16_t encounter);              // 155
    ScriptAsm& ClearPanel();                                               // 163
    ScriptAsm& Picture(int16_t picture);                                   // 168
    ScriptAsm& StartTimer();                                               // 170
    ScriptAsm& Continue();                                                 // 223
    ScriptAsm& Speaker(int16_t portrait, uint16_t name);                   // 234
    ScriptAsm& StatLong(int8_t stat, int32_t delta);                       // 238
    ScriptAsm& SetCounter(uint8_t counter, uint8_t value);                 // 241

    // The code with every jump resolved; a jump to an unknown label throws.
    std::vector<uint8_t> Build() const;
    size_t Size() const { return code_.size(); }

private:
    ScriptAsm& Op(uint8_t op);
    ScriptAsm& Target(const std::string& label);

    std::vector<uint8_t> code_;
    std::map<std::string, size_t> labels_;
    std::vector<std::pair<size_t, std::string>> fixups_;
};

} // namespace assetgen
