// The user's own foods from a CSV file, added after the 24 for one run.
// Every row is checked before any is used; the first fault ends the
// reading with a message that names the file, the line and the field.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "food/extended_table.h"

namespace report {

// The header the file starts with: the fields in the order of the table.
inline constexpr std::string_view own_foods_header =
    "abbrev,name,group,amino1,amino2,amino3,amino4,protein_g,calories,bonus_protein_g,portion,sodium_mg,"
    "cholesterol_mg,ps_ratio,fiber_g";

struct FoodsFileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// text is the file's contents, file its name for the messages. Abbreviation
// and name must be new to the table (case aside) and to the rows above;
// groups are letters of the eight, in any case.
std::vector<food::OwnFood> read_own_foods(std::string_view text, const std::string& file);

}  // namespace report
