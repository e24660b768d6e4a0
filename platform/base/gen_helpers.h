// Small string helpers of the platform: ASCII case folding, integer to text in any radix, and
// comparisons and lengths that accept null strings.
#pragma once

#include <cstddef>
#include <string>

// Upper-cases the ASCII letters of `text` in place; other bytes are kept.
void gen_toupper(std::string& text);
// `value` written in `radix` (2 to 36) with lower-case digits and a leading '-' when negative;
// empty for a radix outside that range.
std::string gen_itoa(int value, int radix);
// Three-way comparisons (<0, 0, >0); a null string sorts before every other string and equals null.
int gen_strcmp(const char* a, const char* b);
// As gen_strcmp, folding ASCII letters to one case.
int gen_stricmp(const char* a, const char* b);
// 0 for null.
std::size_t gen_strlen(const char* text);
// True for null or "".
bool gen_is_empty_string(const char* text);
