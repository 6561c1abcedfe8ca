// Values as scripts read them: numbers in the shortest form that reads back
// as the same double, CSV fields quoted where needed, JSON strings escaped.
#pragma once

#include <string>
#include <string_view>

namespace report {

// "18", "0.8999999999999999", "1e+21": unrounded, and read back exactly.
std::string shortest(double v);

// Quoted (quotes doubled) when it holds a comma, a quote, a line end or a
// blank at either end; as it stands otherwise.
std::string csv_field(std::string_view text);

// A JSON string with its quotes; control characters as \uXXXX escapes.
std::string json_string(std::string_view text);

// A JSON number, or null for a value JSON cannot hold (an overflow to inf).
std::string json_number(double v);

}  // namespace report
