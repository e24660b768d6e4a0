// The tool chain's version texts.
#include "platform/base/ver_strings.h"

#ifndef KORVAN_VERSION_TEXT
// Used only when the build defines no version text. Either one must be a string literal, since the
// compiler joins it to the literal before it.
#define KORVAN_VERSION_TEXT "0.0.0"
#endif

std::string ver_get_full_version_for_reports(bool with_build) {
  std::string text = "Version " KORVAN_VERSION_TEXT;
  if (with_build) text += " Build " __DATE__;
  return text;
}

std::string ver_get_ostrel_product_name() {
  return "Korvan";
}

bool ver_is_beta() {
#ifdef KORVAN_VERSION_BETA
  return true;
#else
  return false;
#endif
}
