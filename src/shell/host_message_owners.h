#pragma once
// Every subsystem that handles host messages claims its types here, once, at start.

void RegisterHostMessageOwners();
