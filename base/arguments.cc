/*
 * Sorts command-line words by their first two characters and reads numbers in 16-bit wrapping
 * arithmetic, so neither function reports an error.
 */
#include "base/arguments.h"

namespace dix {

bool LooksLikeOption(std::string_view argument) {
  return argument.size() >= 2 && argument[0] == '-' && !(argument[1] >= '0' && argument[1] <= '9');
}

int16_t ParseShort(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  // Unsigned arithmetic wraps modulo 2^16 exactly, however long the digits run.
  uint16_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = static_cast<uint16_t>(value * 10u + static_cast<unsigned>(*text - '0'));
  }
  // Negation wraps too: "-65535" gives 1, and "-32768" comes out exact.
  if (negative) value = static_cast<uint16_t>(0u - value);
  return static_cast<int16_t>(value);
}

}  // namespace dix
