// SPDX-License-Identifier: MIT
#pragma once

#include "batch/BatchRun.h"

#include <string>
#include <vector>

// holvane-batch's command line.
namespace holvane::batch {

enum class CommandLineAction { Run, Help, Version, Error };

struct CommandLine
{
    CommandLineAction action = CommandLineAction::Run;
    BatchOptions options;
    std::string error; // with Error: what is wrong
};

// arguments without the program name. Options take their value as the next argument or after
// "=" ("--fit rotate", "--fit=rotate"); "--" ends the options; "-" is standard input.
CommandLine parse_command_line(const std::vector<std::string> &arguments);

// The text of --help.
std::string usage_text();

} // namespace holvane::batch
