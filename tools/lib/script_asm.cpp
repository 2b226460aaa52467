/*
 * Assembles dungeon scripts into bytecode through chained calls that each append an opcode and its
 * operands, low byte first. Values and conditions are built separately as short byte strings and
 * copied in where an instruction needs them. Jumps may name labels that come later: the target is
 * written as zero and noted, and Build fills it in from the recorded label positions.
 */
#include "script_asm.h"

#include <stdexcept>

namespace assetgen {

namespace {

void Append16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

void Append32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// Writes the token and then each operand as a 16-bit word, so Random(1, 6) becomes 77, 1, 0, 6, 0,
// and a predicate without operands is the token alone.
ScriptCond Predicate(uint8_t token, std::initializer_list<int16_t> words) {
    ScriptCond c;
    c.bytes.push_back(token);
    for (int16_t w : words) Append16(c.bytes, uint16_t(w));
    return c;
}

} // namespace

namespace sv {
ScriptValue Token(uint8_t token) { return {{token}}; }
ScriptValue Long(int32_t value) {
    // The inner braces make a one-element list, so this is the single byte 224 and not 224 zero
    // bytes. Long(7) becomes 224, 7, 0, 0, 0.
    ScriptValue v{{224}};
    Append32(v.bytes, uint32_t(value));
    return v;
}
} // namespace sv

namespace sc {
// Infix order: left operand, relation character as one byte, right operand. No length or separator
// is written, so each operand's own encoding has to show where it ends.
ScriptCond Compare(const ScriptValue& left, char relation, const ScriptValue& right) {
    ScriptCond c{left.bytes};
    c.bytes.push_back(uint8_t(relation));
    c.bytes.insert(c.bytes.end(), right.bytes.begin(), right.bytes.end());
    return c;
}
ScriptCond HasItem(int16_t item) { return Predicate(63, {item}); }
ScriptCond KnowsSpell(int16_t spell) { return Predicate(72, {spell}); }
ScriptCond HasEquipped(int16_t item) { return Predicate(73, {item}); }
ScriptCond Random(int16_t a, int16_t b) { return Predicate(77, {a, b}); }
ScriptCond InParty() { return Predicate(111, {}); }
ScriptCond InventoryFull() { return Predicate(117, {}); }
ScriptCond FlagAsked(int16_t flag) { return Predicate(130, {flag}); }
ScriptCond Flag(int16_t flag) { return Predicate(160, {flag}); }
ScriptCond Never() { return {{161, 0, 0, 0, 0}}; }
ScriptCond CounterAbove(int16_t counter, int16_t value) { return Predicate(167, {counter, value}); }
ScriptCond CounterBelow(int16_t counter, int16_t value) { return Predicate(181, {counter, value}); }
ScriptCond ItemAsked(int16_t item) { return Predicate(213, {item}); }
ScriptCond CounterIs(int16_t counter, int16_t value) { return Predicate(225, {counter, value}); }
} // namespace sc

ScriptAsm& ScriptAsm::Byte(uint8_t b) {
    code_.push_back(b);
    return *this;
}
ScriptAsm& ScriptAsm::Word(int16_t w) {
    Append16(code_, uint16_t(w));
    return *this;
}
ScriptAsm& ScriptAsm::Long(int32_t v) {
    Append32(code_, uint32_t(v));
    return *this;
}
ScriptAsm& ScriptAsm::Bytes(const std::vector<uint8_t>& bytes) {
    code_.insert(code_.end(), bytes.begin(), bytes.end());
    return *this;
}
// Records the offset of the next byte and emits nothing. Using a name twice keeps the later
// position, and because jumps are resolved in Build, earlier jumps to that name go there too.
ScriptAsm& ScriptAsm::Label(const std::string& name) {
    labels_[name] = code_.size();
    return *this;
}
ScriptAsm& ScriptAsm::Op(uint8_t op) { return Byte(op); }
ScriptAsm& ScriptAsm::Target(const std::string& label) {
    // The position has to be noted before Word(0) is appended, so that it points at the
    // placeholder itself.
    fixups_.emplace_back(code_.size(), label);
    return Word(0);
}

ScriptAsm& ScriptAsm::End(uint8_t b) { return Op(0).Byte(b); }
// The target goes before the condition, and the code for the true case follows directly. If on
// Flag(10) gives 1, two target bytes, 160, 10, 0; when the condition fails, control goes to the
// label.
ScriptAsm& ScriptAsm::If(const ScriptCond& cond, const std::string& elseTo) {
    return Op(1).Target(elseTo).Bytes(cond.bytes);
}
// Takes the target as a bare number with no fixup, so Build neither checks nor changes it. This
// allows targets that no label could produce.
ScriptAsm& ScriptAsm::IfTo(const ScriptCond& cond, int16_t elseTarget) {
    return Op(1).Word(elseTarget).Bytes(cond.bytes);
}
ScriptAsm& ScriptAsm::Goto(const std::string& to) { return Op(255).Target(to); }
ScriptAsm& ScriptAsm::GotoPos(int16_t target) { return Op(255).Word(target); }
ScriptAsm& ScriptAsm::ReportClearFlag(int16_t flag) { return Op(9).Word(flag); }
// The question's text number comes first, then the answers in the order that sc::Chose counts
// them. The casts to int16_t keep the 16 bits as they are, since Word takes a signed value.
ScriptAsm& ScriptAsm::Choice3(uint16_t q, uint16_t a0, uint16_t a1, uint16_t a2) {
    return Op(14).Word(int16_t(q)).Word(int16_t(a0)).Word(int16_t(a1)).Word(int16_t(a2));
}
ScriptAsm& ScriptAsm::Choice2(uint16_t q, uint16_t a0, uint16_t a1) {
    return Op(44).Word(int16_t(q)).Word(int16_t(a0)).Word(int16_t(a1));
}
ScriptAsm& ScriptAsm::TeleportLevel(uint8_t x, uint8_t y, uint8_t level) {
    return Op(16).Byte(x).Byte(y).Byte(level);
}
ScriptAsm& ScriptAsm::TeleportQuiet(uint8_t x, uint8_t y) { return Op(18).Byte(x).Byte(y); }
ScriptAsm& ScriptAsm::Teleport(uint8_t x, uint8_t y) { return Op(28).Byte(x).Byte(y); }
ScriptAsm& ScriptAsm::LeaveDungeon() { return Op(19); }
ScriptAsm& ScriptAsm::Die() { return Op(20); }
ScriptAsm& ScriptAsm::Pause(int16_t tens) { return Op(21).Word(tens); }
ScriptAsm& ScriptAsm::SayToParty(uint16_t text) { return Op(22).Word(int16_t(text)); }
ScriptAsm& ScriptAsm::AckSetFlag(int16_t flag) { return Op(24).Word(flag); }
ScriptAsm& ScriptAsm::AckClearFlag(int16_t flag) { return Op(25).Word(flag); }
ScriptAsm& ScriptAsm::Battle(int16_t encounter) { return Op(26).Word(encounter); }
ScriptAsm& ScriptAsm::Tavern(int16_t tavern) { return Op(34).Word(tavern); }
ScriptAsm& ScriptAsm::ReportSetFlag(int16_t flag) { return Op(35).Word(flag); }
ScriptAsm& ScriptAsm::GiveItem(int16_t item) { return Op(39).Word(item); }
ScriptAsm& ScriptAsm::TakeItem(int16_t item) { return Op(40).Word(item); }
ScriptAsm& ScriptAsm::TurnRight(uint8_t n) { return Op(46).Byte(n); }
// A negative delta is stored in two's complement, so -1 becomes 255.
ScriptAsm& ScriptAsm::Points(int8_t delta) { return Op(47).Byte(uint8_t(delta)); }
ScriptAsm& ScriptAsm::PictureLocal(int16_t picture) { return Op(48).Word(picture); }
ScriptAsm& ScriptAsm::Call3(uint8_t a, uint8_t b) { return Op(50).Byte(a).Byte(b); }
ScriptAsm& ScriptAsm::Sound(int16_t sound) { return Op(51).Word(sound); }
ScriptAsm& ScriptAsm::Music(int16_t song) { return Op(52).Word(song); }
ScriptAsm& ScriptAsm::Call1(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    return Op(53).Byte(a).Byte(b).Byte(c).Byte(d);
}
ScriptAsm& ScriptAsm::Signal() { return Op(69); }
// The stat takes one byte and the delta two; StatLong has its own opcode because its delta takes
// four.
ScriptAsm& ScriptAsm::Stat(int8_t stat, int16_t delta) {
    return Op(76).Byte(uint8_t(stat)).Word(delta);
}
ScriptAsm& ScriptAsm::SoundLocal(int16_t sound) { return Op(82).Word(sound); }
ScriptAsm& ScriptAsm::Heal() { return Op(85); }
ScriptAsm& ScriptAsm::RestoreEssence() { return Op(86); }
ScriptAsm& ScriptAsm::Text(uint16_t text) { return Op(120).Word(int16_t(text)); }
ScriptAsm& ScriptAsm::IncCounter(int16_t counter) { return Op(129).Word(counter); }
ScriptAsm& ScriptAsm::MusicLocal(int16_t song) { return Op(135).Word(song); }
ScriptAsm& ScriptAsm::DecCounter(int16_t counter) { return Op(145).Word(counter); }
ScriptAsm& ScriptAsm::PartyTrigger() { return Op(153); }
ScriptAsm& ScriptAsm::BattleGroup(int16_t group, int16_t encounter) {
    return Op(155).Word(group).Word(encounter);
}
ScriptAsm& ScriptAsm::ClearPanel() { return Op(163); }
ScriptAsm& ScriptAsm::Picture(int16_t picture) { return Op(168).Word(picture); }
ScriptAsm& ScriptAsm::StartTimer() { return Op(170); }
ScriptAsm& ScriptAsm::Continue() { return Op(223); }
ScriptAsm& ScriptAsm::Speaker(int16_t portrait, uint16_t name) {
    return Op(234).Word(portrait).Word(int16_t(name));
}
ScriptAsm& ScriptAsm::StatLong(int8_t stat, int32_t delta) {
    return Op(238).Byte(uint8_t(stat)).Long(delta);
}
// Both operands are single bytes here, unlike IncCounter and DecCounter, which store the counter
// as a word.
ScriptAsm& ScriptAsm::SetCounter(uint8_t counter, uint8_t value) {
    return Op(241).Byte(counter).Byte(value);
}

// Patches a copy, so the assembler can be extended and built again. Targets are offsets from the
// start of this script, which lets the module writer place the code anywhere in its blob. In the
// Elders' script of the sample module, the If at offset 8 has its target at 9 and 10, which
// receive 20, the offset of "no news"; the Goto at 17 receives 23 for "done".
std::vector<uint8_t> ScriptAsm::Build() const {
    std::vector<uint8_t> code = code_;
    for (const auto& [at, label] : fixups_) {
        const auto it = labels_.find(label);
        // Stops on a missing label, because the placeholder left in place would be a valid-looking
        // jump to offset 0. A label that nothing jumps to is ignored.
        if (it == labels_.end()) throw std::runtime_error("script label not defined: " + label);
        code[at] = uint8_t(it->second);
        code[at + 1] = uint8_t(it->second >> 8);
    }
    return code;
}

} // namespace assetgen
