/*
 * Turns a command line into the text, the message and the exit status of the report program. run
 * parses the arguments into Options, builds the food table with the user's own foods if a file is
 * named, has output_of check the rest and make the text, and then returns that text or saves it.
 * Helpers refuse bad input at whatever depth by throwing BadInput, which run alone turns into a
 * message. The text is complete before the output file is touched, so bad input leaves an old file
 * as it was.
 */
#include "report/report.h"

#include <sys/stat.h>

#include <charconv>
#include <optional>
#include <string_view>

#include "food/extended_table.h"
#include "platform/base/error.h"
#include "platform/os/files.h"
#include "report/commands.h"
#include "report/food_names.h"
#include "report/own_foods.h"

namespace report {

namespace {

constexpr std::string_view program = "nutrimix-report";
constexpr std::string_view version = NUTRIMIX_VERSION;  // the project's, from the build

// parse finds the row by name and Options keeps a pointer to it, which stays valid because the
// table is static. The name also decides which options parse takes and what output_of runs. A new
// row needs a branch there, since output_of treats a command that is not combine, list or explain
// as best.
struct Command {
  std::string_view name;
  std::string_view usage;  // after the program name
  std::string_view help;   // what follows the usage line in --help
};

// Each usage starts with the command's own name, because usage_line and program_help put only the
// program name before it.
constexpr Command commands[] = {
    {"combine", "combine FOOD1 [FOOD2] [--exclude GROUPS] [--sort table|proef] [--format text|csv|json]",
     "The combination search of Determine Foods: the first food on its own, the pair with its\n"
     "totals, and every food of the table as a third food with the totals of all three. With one\n"
     "food, that food's pair line and every food as its second food.\n"
     "\n"
     "  --exclude GROUPS   leave out the foods of these groups, letters separated by commas (m,d)\n"
     "  --sort table|proef the choices in table order (the default), or by PRO EF as shown,\n"
     "                     then by protein as shown, more first\n"
     "  --format FORMAT    text: the screen's lines; csv and json: every value unrounded\n"},
    {"list", "list GROUP [--format text|csv|json]",
     "The List Foods rows of a group (m, d, l, g, v, s, a or n); csv and json give every field\n"
     "of the foods, in the columns a --foods file uses.\n"
     "\n"
     "  --format FORMAT    text, csv or json\n"},
    {"explain", "explain FOOD1 [FOOD2 [FOOD3]] [--format text|json]",
     "The PRO EF of one, two or three foods step by step: the ratings, their averages, the limit,\n"
     "each rating less the limit and their sum; for a pair, whether the pair bonus is earned.\n"
     "\n"
     "  --format FORMAT    text or json\n"},
    {"best", "best [--size 1|2|3] [--top N] [--exclude GROUPS] [--with FOOD] [--format text|csv|json]",
     "Every set of that many foods of the table (a food may come more than once), ranked by PRO EF\n"
     "as shown, then by protein as shown, more first, then by table order.\n"
     "\n"
     "  --size 1|2|3       foods in a set (3)\n"
     "  --top N            only the first N sets (all)\n"
     "  --exclude GROUPS   no foods of these groups, letters separated by commas\n"
     "  --with FOOD        only sets that hold this food\n"
     "  --format FORMAT    text, csv or json\n"},
};

constexpr std::string_view program_usage = "[--foods FILE] [--output FILE] COMMAND [ARGUMENTS]";

// A null c means no command is known yet and gives the general usage. The newline at the end lets
// the line follow an error message directly.
std::string usage_line(const Command* c) {
  return "usage: " + std::string(program) + " " + std::string(c ? c->usage : program_usage) + "\n";
}

// The command lines come from the table, so a new row appears in the help without a change here.
std::string program_help() {
  std::string out =
      usage_line(nullptr) + "\nThe food table of nutrimix for scripts and notes, all at once.\n\nCommands:\n";
  for (const Command& c : commands) out += "  " + std::string(program) + " " + std::string(c.usage) + "\n";
  out +=
      "\nFoods are named by abbreviation or full name, in any case; groups by their letters.\n"
      "\n"
      "  --foods FILE       add your own foods from a CSV file to the table for this run\n"
      "  --output FILE      write to FILE, replacing it whole only when all went well\n"
      "  --help             this text; after a command, that command's\n"
      "  --version          the version\n"
      "\nSee nutrimix-report(1) for the formats and the --foods file.\n";
  return out;
}

// Bad input: exit status 2, nothing on standard output.
struct BadInput {
  std::string message;
  const Command* usage_of = nullptr;  // the usage line to add, if any
  // Separate from usage_of because a null usage_of has a meaning of its own, the general usage
  // line. Unknown foods and foods file errors leave this false and show the message alone.
  bool with_usage = false;
};

// Being noreturn, it can end a function that must return a value, as in format_of.
[[noreturn]] void usage_error(const std::string& message, const Command* c) {
  throw BadInput{message, c, true};
}

std::string quoted(std::string_view s) {
  return "\"" + std::string(s) + "\"";
}

// Values are kept as typed; parse checks only the shape of the line, and format_of, groups_of,
// whole_number and output_of judge the values later. An empty optional means not given, which
// differs from given but empty: "--format=" stores an empty string, and format_of refuses it.
struct Options {
  std::optional<std::string> foods_file;
  std::optional<std::string> output_file;
  // Stays null when --help or --version comes before a command; run then prints the general help.
  const Command* command = nullptr;
  std::vector<std::string> operands;
  // A repeated option overwrites the earlier value, so the last one counts, while a second --foods
  // or --output is refused.
  std::optional<std::string> format, sort, size, top, with;
  std::vector<std::string> exclude;  // each the text of one --exclude
  bool help = false;
  bool version = false;
};

// "--name value" or "--name=value"; moves i past what it used.
std::optional<std::string> option_value(const std::vector<std::string>& args, std::size_t& i,
                                        std::string_view name, const Command* c) {
  const std::string& a = args[i];
  if (a == name) {
    if (i + 1 >= args.size()) usage_error("option " + std::string(name) + " needs a value", c);
    // The next argument is the value whatever it looks like: "--top -3" gives "-3", which
    // whole_number refuses later. i is left on the value, so the caller's own ++i steps past it.
    return args[++i];
  }
  // With the "=" in the comparison, a longer name with the same beginning does not match. For
  // "--top=5" the value starts at position 6 and is "5"; nothing after the "=" gives an empty
  // value, not an error.
  if (a.starts_with(std::string(name) + "=")) return a.substr(name.size() + 1);
  return std::nullopt;
}

// The first loop takes the program's options up to the command, the second the command's options
// and operands in any mixture. --help returns at once, so what follows it is not looked at, but a
// mistake before it has already thrown.
Options parse(const std::vector<std::string>& args) {
  Options o;
  std::size_t i = 0;
  for (; i < args.size() && args[i].starts_with("-"); ++i) {
    if (args[i] == "--help" || args[i] == "-h") {
      o.help = true;
      return o;
    }
    if (args[i] == "--version") {
      o.version = true;
      return o;
    }
    if (auto v = option_value(args, i, "--foods", nullptr)) {
      if (o.foods_file) usage_error("--foods is given twice", nullptr);
      o.foods_file = *v;
    } else if (auto v = option_value(args, i, "--output", nullptr)) {
      if (o.output_file) usage_error("--output is given twice", nullptr);
      o.output_file = *v;
    } else {
      usage_error("unknown option " + quoted(args[i]), nullptr);
    }
  }
  if (i == args.size()) usage_error("no command given", nullptr);
  for (const Command& c : commands)
    if (c.name == args[i]) o.command = &c;
  if (!o.command) usage_error("unknown command " + quoted(args[i]), nullptr);
  const Command* c = o.command;
  const std::string_view name = c->name;

  bool operands_only = false;
  for (++i; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Assigned inside the conditions below. Each tests the command name before calling
    // option_value, which could throw for a missing value or move i. So "list m --sort" is
    // reported as an unknown option for list and not as one without a value.
    std::optional<std::string> v;
    if (operands_only || a.size() < 2 || !a.starts_with("-")) {
      // An empty argument and a lone "-" count as operands too, and after "--" everything does, so
      // an operand may start with a dash.
      o.operands.push_back(a);
    } else if (a == "--") {
      operands_only = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
      return o;
    } else if ((v = option_value(args, i, "--output", c))) {
      // The same field as in the first loop, so one --output before the command and one after it
      // also count as two.
      if (o.output_file) usage_error("--output is given twice", c);
      o.output_file = *v;
    } else if ((v = option_value(args, i, "--format", c))) {
      o.format = *v;
    } else if (name != "list" && name != "explain" && (v = option_value(args, i, "--exclude", c))) {
      // Collected, not overwritten: --exclude may be repeated, and groups_of joins the lists.
      o.exclude.push_back(*v);
    } else if (name == "combine" && (v = option_value(args, i, "--sort", c))) {
      o.sort = *v;
    } else if (name == "best" && (v = option_value(args, i, "--size", c))) {
      o.size = *v;
    } else if (name == "best" && (v = option_value(args, i, "--top", c))) {
      o.top = *v;
    } else if (name == "best" && (v = option_value(args, i, "--with", c))) {
      o.with = *v;
    } else {
      usage_error("unknown option " + quoted(a) + " for " + std::string(name), c);
    }
  }
  return o;
}

// Text is the default. explain has no csv form, so the one flag decides both whether csv is
// accepted and which formats the message offers.
Format format_of(const Options& o) {
  const bool csv_allowed = o.command->name != "explain";
  if (!o.format || *o.format == "text") return Format::text;
  if (*o.format == "json") return Format::json;
  if (*o.format == "csv" && csv_allowed) return Format::csv;
  usage_error(std::string("--format must be ") + (csv_allowed ? "text, csv or json" : "text or json") +
                  ", not " + quoted(*o.format),
              o.command);
}

// The text is passed on untrimmed, so "m " with a space is refused. c serves only the usage line
// of the error.
std::string checked_group(const std::string& text, const Command* c) {
  const std::optional<std::string> g = group_of(text);
  if (!g) usage_error("unknown group " + quoted(text) + " (the groups are m, d, l, g, v, s, a, n)", c);
  return *g;
}

// Splits each list at its commas: "m,d" gives "m" from position 0, then start becomes 2 and the
// rest is "d". Empty items are not skipped, so "m,,d" is refused for its middle item.
std::vector<std::string> groups_of(const std::vector<std::string>& lists, const Command* c) {
  std::vector<std::string> groups;
  for (const std::string& list : lists) {
    std::size_t start = 0;
    for (;;) {
      const std::size_t comma = list.find(',', start);
      const std::string item =
          list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      groups.push_back(checked_group(item, c));
      if (comma == std::string::npos) break;
      // After a trailing comma start equals the list's size, where substr still returns an empty
      // string and does not throw; checked_group then gets that item.
      start = comma + 1;
    }
  }
  return groups;
}

// from_chars accepts neither a leading blank nor a sign for an unsigned type, and reports a number
// too large for size_t through ec. The ptr test refuses leftovers: "5x" parses as 5 but stops at
// the x.
std::size_t whole_number(const std::string& text, std::string_view option, const Command* c) {
  std::size_t v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || v == 0)
    usage_error(std::string(option) + " must be a whole number above 0, not " + quoted(text), c);
  return v;
}

// Asks for up to three suggestions and lists them as "cot (cottage cheese), cor (corn)". The usage
// line is left out, because the form of the command was right.
food::FoodRecord food_named(const food::FoodTable& table, const std::string& text) {
  if (std::optional<food::FoodRecord> r = find_food(table, text)) return *r;
  std::string nearest;
  for (const food::FoodRecord& r : nearest_foods(table, text, 3))
    nearest += (nearest.empty() ? "" : ", ") + std::string(r.abbrev) + " (" + std::string(r.name) + ")";
  throw BadInput{"unknown food " + quoted(text) + "; nearest: " + nearest};
}

void check_operands(const Options& o, std::size_t least, std::size_t most) {
  if (o.operands.size() < least) usage_error(std::string(o.command->name) + ": too few arguments", o.command);
  // most is also the index of the first operand too many: with most 2 and three operands,
  // operands[2] is the one named.
  if (o.operands.size() > most)
    usage_error(std::string(o.command->name) + ": too many arguments (" + quoted(o.operands[most]) + ")",
                o.command);
}

// Needs a command, so run handles help and version first. Format and groups are checked before the
// operands, so a wrong --format is reported ahead of an unknown food.
std::string output_of(const Options& o, const food::FoodTable& table) {
  const Command* c = o.command;
  const Format format = format_of(o);
  const std::vector<std::string> exclusions = groups_of(o.exclude, c);
  if (c->name == "combine") {
    check_operands(o, 1, 2);
    if (o.sort && *o.sort != "table" && *o.sort != "proef")
      usage_error("--sort must be table or proef, not " + quoted(*o.sort), c);
    // Looked up in the order typed, so the first unknown one is named.
    std::optional<food::FoodRecord> first;
    // With one operand first stays empty and that food is passed as second, since back() is then
    // the only operand.
    if (o.operands.size() == 2) first = food_named(table, o.operands[0]);
    return combine_output(table,
                          {.first = first,
                           .second = food_named(table, o.operands.back()),
                           .exclusions = exclusions,
                           .sort_by_pro_ef = o.sort == "proef"},
                          format);
  }
  if (c->name == "list") {
    check_operands(o, 1, 1);
    return list_output(table, checked_group(o.operands[0], c), format);
  }
  if (c->name == "explain") {
    check_operands(o, 1, 3);
    std::vector<food::FoodRecord> foods;
    for (const std::string& name : o.operands) foods.push_back(food_named(table, name));
    return explain_output(foods, format);
  }
  check_operands(o, 0, 0);
  BestQuery q;
  q.exclusions = exclusions;
  if (o.size) {
    if (*o.size != "1" && *o.size != "2" && *o.size != "3")
      usage_error("--size must be 1, 2 or 3, not " + quoted(*o.size), c);
    // The test above leaves a single digit from 1 to 3, so subtracting '0' gives its value.
    q.size = static_cast<std::size_t>((*o.size)[0] - '0');
  }
  if (o.top) q.top = whole_number(*o.top, "--top", c);
  // BestQuery takes the food as its position in table.foods(), so the record found is matched back
  // to its row by full name, whichever form the user typed.
  if (o.with) {
    const food::FoodRecord with = food_named(table, *o.with);
    const auto foods = table.foods();
    for (std::size_t i = 0; i < foods.size(); ++i)
      if (foods[i].name == with.name) q.with = i;
  }
  return best_output(table, q, format);
}

// Failing to read the file and refusing its contents are caught apart, because only the first
// needs the "cannot read" wording. Both become BadInput and so end with status 2.
std::vector<food::OwnFood> own_foods_of(const std::string& file) {
  std::string text;
  try {
    platform::File f(file, platform::File::Mode::read);
    text = f.read_all();
  } catch (const platform::RuntimeError& e) {
    throw BadInput{"cannot read the foods file (" + e.detail + ")"};
  }
  try {
    return read_own_foods(text, file);
  } catch (const FoodsFileError& e) {
    throw BadInput{e.what()};
  }
}

std::string message(std::string_view text) {
  return std::string(program) + ": " + std::string(text) + "\n";
}

}  // namespace

// BadInput does not leave this function; other exceptions raised while the table or the text is
// made pass on to the caller.
Result run(const std::vector<std::string>& args) {
  Result r;
  try {
    const Options o = parse(args);
    if (o.version) {
      r.out = std::string(program) + " " + std::string(version) + "\n";
      return r;
    }
    if (o.help) {
      r.out = o.command ? usage_line(o.command) + "\n" + std::string(o.command->help) : program_help();
      return r;
    }
    // Help and version have returned by now, so they work even when --foods names a file that
    // cannot be read.
    const food::ExtendedFoodTable table(o.foods_file ? own_foods_of(*o.foods_file)
                                                     : std::vector<food::OwnFood>{});
    std::string text = output_of(o, table.table());
    if (!o.output_file) {
      r.out = std::move(text);
      return r;
    }
    // A new file renamed over a device or a pipe would put a plain file in
    // its place: those are written through standard output.
    struct stat st;
    // A failing stat is let through, since a new file does not exist yet and the save reports any
    // real trouble. Directories are let through too and fail in the save. stat follows links, so a
    // link to a device counts as the device.
    if (::stat(o.output_file->c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
      r.status = status::write_failed;
      r.err = message("cannot write " + *o.output_file +
                      ": not a regular file (without --output the text goes to standard output)");
      return r;
    }
    try {
      platform::save_file_atomically(*o.output_file, text);
    } catch (const platform::RuntimeError& e) {
      // The arguments were right and only the write failed, hence not bad_input. r.out stays
      // empty: the text is not sent to standard output instead.
      r.status = status::write_failed;
      r.err = message("cannot write " + *o.output_file + " (" + e.detail + ")");
    }
  } catch (const BadInput& e) {
    r.status = status::bad_input;
    r.err = message(e.message);
    if (e.with_usage) r.err += usage_line(e.usage_of);
  }
  return r;
}

}  // namespace report
