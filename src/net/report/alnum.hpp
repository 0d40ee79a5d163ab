#pragma once
// Which characters count as letters or digits when a description becomes a
// folder name: Unicode's Alphabetic property or a Number category, so that
// "naïve" stays one word (its ï is a letter) while "a–b" is two.

namespace net::report {

bool is_alphanumeric(char32_t c);

}  // namespace net::report
