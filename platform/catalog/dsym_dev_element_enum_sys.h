// The failure path of the device-element conversions: a value outside the element table.
#pragma once

// Reports the internal error "Invalid element <value>" and does not return.
[[noreturn]] void dsym_report_invalid_element(int value);
