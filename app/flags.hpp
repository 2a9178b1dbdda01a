// SPDX-License-Identifier: MIT
// The command line of a run, read the same way for the command and for the web page (which passes its
// address's values as flags).
#pragma once
#include <filesystem>
#include <string>

#include "engine/app/run_options.hpp"

namespace mobgates {

struct Flags {
    engine::RunOptions options;
    std::string size = "720x1280";
    std::filesystem::path assets;
    std::filesystem::path check_file;
    bool check = false;
    bool screenshot_at_given = false;
    std::string log_level = "error";
    std::string java = "model";
};

// Reads the flags. Returns -1 to go on, else the exit code: 0 after --help, 2 after a usage error (the
// message is on standard error).
int read_flags(int argc, char** argv, Flags& flags);

// Fills in what the flags left to the defaults: the assets folder beside `argv0`, the scene in it, the data
// folder of the user, the scene to check.
void resolve_defaults(Flags& flags, const char* argv0);

// "mobgates: MESSAGE" and the hint to --help on standard error; returns 2.
int usage_error(const std::string& message);

}  // namespace mobgates
