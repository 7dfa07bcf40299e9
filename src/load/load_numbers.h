#pragma once

// Numbers as the load messages write them: unsigned integers in decimal; floats in
// the shortest digits that read back, plain with ".0" kept when the first digit stands
// from 1e-5 up to 1e15, else as 1e+16 or 2.5e-7; null when not finite.

#include <cstdint>
#include <string>

namespace lk::load {

void append_load_float(std::string& out, double value);
void append_load_unsigned(std::string& out, std::uint64_t value);
std::string load_float_text(double value);

} // namespace lk::load
