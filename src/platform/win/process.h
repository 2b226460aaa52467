// Starting another program.
#pragma once

#include <string>
#include <vector>

#include "platform/win/win.h"

// Starts `program` (looked up without regard to case like every file name, relative to the
// current directory) with the arguments given, in its own process that is not waited on.
// The arguments are passed as they are, never through a shell; `commandName`, when given, is
// what the program sees as its own name (the first word of a Windows command line), otherwise
// its path. FALSE when it cannot start.
BOOL SpawnProcess(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& commandName = {});
