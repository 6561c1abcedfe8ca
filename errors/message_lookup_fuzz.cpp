// The message lookup on any ERRMSG.ERR and any error number, against the
// rule worked out plainly: the first line that begins with the number's
// digits, not followed by another digit, is the message, and the lines after
// it up to the next '#' are its help; no such line gives "No error
// messages", and a file that cannot be opened says so.
#include <cstdint>
#include <string>
#include <vector>

#include "errors/report.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Reader in(data, size);
  const int number = static_cast<int>(in.number(-40000, 40000));
  const bool missing = in.byte() == 0xFF;
  const std::string bytes = in.rest();
  const std::string path = (fuzz::scratch_dir() / (missing ? "absent" : "ERRMSG.ERR")).string();
  if (!missing) fuzz::put_file(path, bytes);
  const std::string digits = std::to_string(number);

  errors::Message want{digits + " No error messages", {}};
  if (missing) want.text = digits + " (" + path + " can not be opened)";
  const std::vector<std::string> lines = missing ? std::vector<std::string>{} : fuzz::file_lines(bytes);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const std::string& l = lines[k];
    bool entry = l.compare(0, digits.size(), digits) == 0 &&
                 (l.size() == digits.size() || l[digits.size()] < '0' || l[digits.size()] > '9');
    if (!entry) continue;
    want = {l, {}};
    for (std::size_t j = k + 1; j < lines.size(); ++j) {
      std::size_t hash = lines[j].find('#');
      want.help += lines[j].substr(0, hash);
      if (hash != std::string::npos) break;
      want.help += '\n';
    }
    break;
  }

  errors::Message got = errors::lookup_message(path, number);
  FUZZ_CHECK(got.text == want.text,
             "message " + fuzz::shown(got.text) + " for " + digits + " in " + fuzz::shown(bytes));
  FUZZ_CHECK(got.help == want.help,
             "help " + fuzz::shown(got.help) + " for " + digits + " in " + fuzz::shown(bytes));
  return 0;
}
