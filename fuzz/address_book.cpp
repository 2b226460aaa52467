// The address book "ADDRESS.TXT" as any bytes.
#include "town/mail/letters.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    g_addressBook.clear();
    ReadAddressBook(reinterpret_cast<const char*>(data), size);
    for (const AddressEntry& e : g_addressBook)
        if (e.name[19] != '\0' || e.mailbox[19] != '\0') __builtin_trap();
    return 0;
}
