/*
 * Returns at once, leaving the caller's palette bytes unchanged for any range.
 */
#include "town/ui_hooks.h"

namespace uihook {

void ClampPaletteWhite(uint8_t*, int, int) {}

} // namespace uihook
