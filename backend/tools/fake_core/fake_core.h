#pragma once

#include <filesystem>
#include <string>
#include <vector>

// What the fake core needs of the system it runs on.
namespace nimbra::fake_core {

// The folder that holds this executable.
std::filesystem::path own_folder();

// This process's id as the system gives it.
long process_id();

// The arguments after the program's name, as UTF-8 text exactly as they were passed.
std::vector<std::string> arguments(int argc, char** argv);

// Appends `line` to `file` in one write, so that cores started together never mix lines.
bool append_line(const std::filesystem::path& file, const std::string& line);

// Waits until the process is killed.
[[noreturn]] void wait_for_kill();

}  // namespace nimbra::fake_core
