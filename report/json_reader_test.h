// A strict reader of JSON text for the tests: the report's output must be
// valid JSON, and the tests look its values up by key.
#pragma once

#include <charconv>
#include <cstddef>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace report::testing {

// One parsed value, its kind given by the variant's alternative. Arrays and objects sit behind
// shared_ptr so that the type can contain itself; copies of a value therefore share them. The
// accessors throw on a wrong kind, so a test that expects the wrong shape stops there.
struct Json {
  using Array = std::vector<Json>;
  using Object = std::map<std::string, Json>;
  std::variant<std::nullptr_t, bool, double, std::string, std::shared_ptr<Array>, std::shared_ptr<Object>> v;

  bool is_null() const { return std::holds_alternative<std::nullptr_t>(v); }
  double number() const { return std::get<double>(v); }
  bool boolean() const { return std::get<bool>(v); }
  const std::string& text() const { return std::get<std::string>(v); }
  const Array& array() const { return *std::get<std::shared_ptr<Array>>(v); }
  const Object& object() const { return *std::get<std::shared_ptr<Object>>(v); }
  // Throws for a missing key, where the map's own operator would add an empty entry. The index
  // form throws past the end through at().
  const Json& operator[](const std::string& key) const {
    const auto& o = object();
    const auto it = o.find(key);
    if (it == o.end()) throw std::out_of_range("no key " + key);
    return it->second;
  }
  const Json& operator[](std::size_t i) const { return array().at(i); }
  std::vector<double> numbers() const {
    std::vector<double> out;
    for (const Json& j : array()) out.push_back(j.number());
    return out;
  }
};

// Recursive descent over one view: value() calls itself for elements and members, and i_, the next
// byte to read, is the only state that moves. A fault throws at once with the offset, so no
// partial result comes back.
class JsonReader {
 public:
  // The text must live until parse returns, but the result owns its strings and does not refer to
  // it. Blanks may follow the value; "1 2" fails at offset 2.
  static Json parse(std::string_view text) {
    JsonReader r(text);
    Json j = r.value();
    r.blanks();
    if (r.i_ != text.size()) r.fail("text after the value");
    return j;
  }

 private:
  explicit JsonReader(std::string_view s) : s_(s) {}

  [[noreturn]] void fail(const std::string& what) const {
    throw std::runtime_error("JSON: " + what + " at " + std::to_string(i_));
  }
  void blanks() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\t' || s_[i_] == '\r')) ++i_;
  }
  // Blanks are skipped even when the answer is false, so a failed take may move i_, but not past a
  // character that matters.
  bool take(char c) {
    blanks();
    if (i_ < s_.size() && s_[i_] == c) return ++i_, true;
    return false;
  }
  void expect(char c) {
    if (!take(c)) fail(std::string("expected ") + c);
  }
  // Does not look at what follows the word: "trueish" gives true here, and the rest is left for
  // the caller to refuse.
  bool word(std::string_view w) {
    if (s_.substr(i_, w.size()) != w) return false;
    i_ += w.size();
    return true;
  }

  std::string string() {
    expect('"');
    std::string out;
    for (;;) {
      if (i_ >= s_.size()) fail("open string");
      const char c = s_[i_++];
      if (c == '"') return out;
      // Raw control bytes are refused, which is how the tests notice output that should have been
      // escaped.
      if (static_cast<unsigned char>(c) < 0x20) fail("control character in a string");
      if (c != '\\') {
        out += c;
        continue;
      }
      if (i_ >= s_.size()) fail("open escape");
      const char e = s_[i_++];
      switch (e) {
        case '"':
        case '\\':
        case '/':
          out += e;
          break;
        case 'n':
          out += '\n';
          break;
        case 't':
          out += '\t';
          break;
        case 'r':
          out += '\r';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'u': {
          unsigned code = 0;
          const auto r = std::from_chars(s_.data() + i_, s_.data() + i_ + 4, code, 16);
          if (r.ptr != s_.data() + i_ + 4 || code >= 0x80) fail("escape the tests do not expect");
          // A code below 0x80 is a single UTF-8 byte, so it can be appended as it is.
          out += static_cast<char>(code);
          i_ += 4;
          break;
        }
        default:
          fail("bad escape");
      }
    }
  }

  // The first byte after blanks picks the kind; what is no bracket, quote or known word must be a
  // number.
  Json value() {
    blanks();
    if (i_ >= s_.size()) fail("no value");
    const char c = s_[i_];
    if (c == '{') {
      ++i_;
      auto o = std::make_shared<Json::Object>();
      if (!take('}')) {
        do {
          blanks();
          std::string key = string();
          expect(':');
          // emplace leaves an existing entry alone and says so, which makes a repeated key an
          // error instead of a silent loss.
          if (!o->emplace(key, value()).second) fail("key twice: " + key);
        } while (take(','));
        expect('}');
      }
      return {o};
    }
    if (c == '[') {
      ++i_;
      auto a = std::make_shared<Json::Array>();
      // The empty array is settled here, because the loop reads a value before it looks for a
      // comma. After "[1," the loop wants another value, so a closing bracket there fails as a bad
      // number.
      if (!take(']')) {
        do a->push_back(value());
        while (take(','));
        expect(']');
      }
      return {a};
    }
    if (c == '"') return {string()};
    if (word("true")) return {true};
    if (word("false")) return {false};
    if (word("null")) return {nullptr};
    // JSON's number grammar is narrower than from_chars': no leading '+',
    // no bare point, no inf or nan.
    const std::size_t start = i_;
    if (s_[i_] == '-') ++i_;
    if (i_ >= s_.size() || s_[i_] < '0' || s_[i_] > '9') fail("bad number");
    // "0" and "0.5" pass, but "012" is refused here, as from_chars would read it as 12.
    if (s_[i_] == '0' && i_ + 1 < s_.size() && s_[i_ + 1] >= '0' && s_[i_ + 1] <= '9') fail("leading zero");
    double d = 0;
    // Reads from start so that the sign is included, and stops at the first byte that is not part
    // of the number. A value out of a double's range, such as 1e999, sets ec and fails.
    const auto r = std::from_chars(s_.data() + start, s_.data() + s_.size(), d);
    if (r.ec != std::errc()) fail("bad number");
    i_ = static_cast<std::size_t>(r.ptr - s_.data());
    return {d};
  }

  std::string_view s_;
  std::size_t i_ = 0;
};

}  // namespace report::testing
