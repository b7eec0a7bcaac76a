// What "--help" prints: the commands, and each command's arguments.
#pragma once

#include "cli/CommandArgs.h"

#include <string>

// Translated, ending in a line break. ECommand::Help gives the overview.
std::string CommandHelp(ECommand eCommand, const std::string& strProgram);
