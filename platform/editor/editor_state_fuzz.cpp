// The editor's edits with undo and redo, against a plain string and a plain
// history of whole texts. Each edit is checked against the bytes it must
// change; a run of typed characters or of deletions is one step, every other
// edit one of its own; undo must give back the text and the cursor as they
// were before the step, redo those after it, and a new edit drops what was
// undone. The text reads the same through the pieces a signal handler saves.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/utf8.h"
#include "platform/editor/editor_state.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using platform::EditorState;

struct Done {
  std::string text_before, text_after;
  std::size_t cursor_before = 0, cursor_after = 0;
};

std::string published(const EditorState& s) {
  std::string out;
  for (const platform::Piece& p : s.text().published()) out.append(p.data, p.len);
  return out;
}

char32_t typed(fuzz::Reader& in) {
  static const char32_t chars[] = {U'a', U'Z', U' ', U'0', U'é', U'€', U'𝄞', U'\r', U'\n', 0x80, 0xFFFD};
  std::uint8_t b = in.byte();
  return b < 0xC0 ? static_cast<char32_t>(0x20 + b % 0x5F) : chars[b % std::size(chars)];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Reader in(data, size);
  const std::string original = in.bytes(static_cast<std::size_t>(in.number(0, 120)));
  EditorState s(original, static_cast<long>(in.number(-2, 130)), static_cast<int>(in.number(1, 8)),
                static_cast<int>(in.number(2, 30)));
  std::vector<Done> history;
  std::size_t done = 0;
  std::string ops;

  for (int step = 0; step < 48 && !in.empty(); ++step) {
    const std::string before = s.str();
    const std::size_t c = s.cursor();
    std::string want = before;
    bool stepped = false;  // the edit made a step of the history
    bool exact = true;     // want is the text it must leave
    s.end_step();
    switch (in.number(0, 11)) {
      case 0:
      case 1: {  // a run of typing: one step
        s.set_overwrite(in.number(0, 3) == 0);
        ops += s.overwrite() ? " overtype" : " type";
        for (auto n = in.number(1, 6); n > 0; --n) {
          const char32_t ch = typed(in);
          std::string enc;
          platform::append_utf8(enc, ch);
          const std::size_t at = s.cursor();
          if (s.overwrite() && at < s.line_end_of(at)) want.erase(at, s.next_char(at) - at);
          want.insert(at, enc);
          s.type(ch);
          FUZZ_CHECK(s.str() == want, "typing at " + std::to_string(at) + ops);
        }
        stepped = true;
        break;
      }
      case 2: {  // a run of deleting: one step
        const bool back = in.flag();
        ops += back ? " backspace" : " del";
        for (auto n = in.number(1, 5); n > 0; --n) {
          const std::size_t at = s.cursor();
          const std::size_t from = back ? (at > 0 ? s.prev_char(at) : at) : at;
          const std::size_t to = back ? at : (at < want.size() ? s.next_char(at) : at);
          want.erase(from, to - from);
          stepped = stepped || to > from;
          back ? s.backspace() : s.del();
          FUZZ_CHECK(s.str() == want, "deleting at " + std::to_string(at) + ops);
        }
        break;
      }
      case 3:
        ops += " enter";
        want.insert(c, s.line_end());
        s.new_line();
        stepped = true;
        break;
      case 4:
        ops += " tab";
        want.insert(c, "\t");
        s.tab();
        stepped = true;
        break;
      case 5: {  // a block and what the block keys do with it
        s.set_block(static_cast<std::size_t>(in.number(0, static_cast<long long>(before.size()))),
                    static_cast<std::size_t>(in.number(0, static_cast<long long>(before.size()))));
        const std::size_t b0 = s.block_begin(), b1 = s.block_end();
        const std::string block = before.substr(b0, b1 - b0);
        const auto key = in.number(0, 2);
        ops += " block " + std::to_string(b0) + "-" + std::to_string(b1) + " " + "cmd"[key];
        if (key == 0) {
          if ((stepped = s.copy_block())) want.insert(c, block);
        } else if (key == 1) {
          if ((stepped = s.move_block())) {
            want.erase(b0, block.size());
            want.insert(c >= b1 ? c - block.size() : c, block);
          }
        } else if ((stepped = s.delete_block())) {
          want.erase(b0, block.size());
        }
        break;
      }
      case 6: {
        const std::string bytes = in.bytes(static_cast<std::size_t>(in.number(0, 12)));
        ops += " read-in " + fuzz::shown(bytes);
        want.insert(c, bytes);
        s.insert_as_block(bytes);
        stepped = !bytes.empty();
        break;
      }
      case 7: {  // a paste: its line ends become the text's own, so only its place is known
        const std::string raw = in.bytes(static_cast<std::size_t>(in.number(0, 16)));
        ops += " paste " + fuzz::shown(raw);
        stepped = s.paste(raw);
        exact = false;
        const std::string now = s.str();
        FUZZ_CHECK(now.size() >= before.size() && now.compare(0, c, before, 0, c) == 0 &&
                       now.compare(now.size() - (before.size() - c), std::string::npos, before, c) == 0,
                   "the paste changed more than its place" + ops);
        break;
      }
      case 8:
        s.set_cursor(static_cast<std::size_t>(in.number(0, static_cast<long long>(before.size()))));
        ops += " cursor " + std::to_string(s.cursor());
        break;
      case 9:
      case 10: {
        exact = false;
        ops += " undo";
        const bool did = s.undo();
        FUZZ_CHECK(did == (done > 0),
                   "undo " + std::to_string(did) + " with " + std::to_string(done) + " steps" + ops);
        if (did) {
          --done;
          FUZZ_CHECK(s.str() == history[done].text_before, "undo gave another text" + ops);
          FUZZ_CHECK(s.cursor() == history[done].cursor_before, "undo put the cursor elsewhere" + ops);
        }
        break;
      }
      default: {
        exact = false;
        ops += " redo";
        const bool did = s.redo();
        FUZZ_CHECK(did == (done < history.size()), "redo " + std::to_string(did) + ops);
        if (did) {
          FUZZ_CHECK(s.str() == history[done].text_after, "redo gave another text" + ops);
          FUZZ_CHECK(s.cursor() == history[done].cursor_after, "redo put the cursor elsewhere" + ops);
          ++done;
        }
        break;
      }
    }
    const std::string now = s.str();
    if (exact) FUZZ_CHECK(now == want, "text " + fuzz::shown(now) + " not " + fuzz::shown(want) + ops);
    if (stepped) {
      history.resize(done);
      history.push_back({before, now, c, s.cursor()});
      ++done;
    }
    FUZZ_CHECK(s.changed() == (done > 0), "changed() is " + std::to_string(s.changed()) + ops);
    FUZZ_CHECK(s.cursor() <= now.size() && s.block_begin() <= s.block_end() && s.block_end() <= now.size(),
               "cursor or block out of the text" + ops);
    FUZZ_CHECK(s.text().size() == now.size() && published(s) == now,
               "the saved pieces are not the text" + ops);
  }
  return 0;
}
