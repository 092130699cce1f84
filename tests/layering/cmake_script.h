#pragma once
// The commands of a CMakeLists.txt, read as far as the layering check needs: each command's name,
// its line and its arguments with the line each stands on.
#include <string>
#include <vector>

namespace kv::layering {

struct CMakeArgument {
    std::string text;  // quotes removed; variables and generator expressions left as written
    int line = 0;
};

struct CMakeCommand {
    std::string name;  // lower case
    int line = 0;
    std::vector<CMakeArgument> arguments;
};

// Splits a list file into its commands. Comments are skipped; a quoted argument is one argument.
std::vector<CMakeCommand> ReadCMakeCommands(const std::string& text);

}  // namespace kv::layering
