#pragma once
#include <cstdint>
#include <filesystem>

// Fills `folder` with `count` candidate executables: copies of the programs of `fixtures`, and
// `large` files of hundreds of megabytes each, made from the first fixture by moving its resource
// section's bytes to the end of the file past a hole (sparse where the file system allows it).
// Returns false with a message on stderr when a fixture cannot be read.
bool MakeCandidates(const std::filesystem::path& fixtures, const std::filesystem::path& folder, int count, int large);
