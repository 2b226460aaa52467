#pragma once
// The messages the host sends, as the host writes them: every form of each type, field by field
// from the type byte on, written from the message layouts apart from the client's table, so
// that a wrong minimum there is caught rather than restated. A repeated part or a text stands at
// its shortest: no records, an empty text's NUL.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace host {

struct Field {
    const char* name;
    uint16_t bytes;
};

struct MessageForm {
    uint8_t code;
    const char* name;
    const char* form; // "" for a type of one form
    std::vector<Field> fields;
    size_t Size() const;
};

const std::vector<MessageForm>& HostMessageForms();
// The shortest form of a type, 0 when the host never sends it.
size_t ShortestHostForm(uint8_t code);

} // namespace host
