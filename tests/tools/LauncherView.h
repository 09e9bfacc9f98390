#pragma once
// What the launcher offers in a folder, read with its own catalogue reader, folder listing and
// program search, for the tools' tests.
#include <filesystem>
#include <string>
#include <vector>

// One line per version, "model|label|software|file version|program" (program "" when nothing is
// found), and "model|" for a model offered without versions; in the launcher's order.
std::vector<std::string> LauncherView(const std::filesystem::path& folder);
