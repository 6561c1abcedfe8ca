// The formatted write of reals (and integers) against a plain model: the
// exact decimal value of the double, worked out digit by digit with big
// numbers, rounded half to even; fixed-point with a precision, plain decimal
// (10 decimals, trailing zeros dropped) without one, six significant digits
// for %g; then aligned in the width and never cut, with the literal text
// around the placeholder as it stands.
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/format.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// A natural number in base 10^9, least significant limb first.
struct Big {
  std::vector<std::uint64_t> limbs{0};
  void mul(std::uint64_t m) {  // m < 2^31
    std::uint64_t carry = 0;
    for (auto& l : limbs) {
      std::uint64_t x = l * m + carry;
      l = x % 1'000'000'000;
      carry = x / 1'000'000'000;
    }
    while (carry) {
      limbs.push_back(carry % 1'000'000'000);
      carry /= 1'000'000'000;
    }
  }
  std::string digits() const {
    std::string s = std::to_string(limbs.back());
    for (std::size_t k = limbs.size() - 1; k-- > 0;) {
      std::string part = std::to_string(limbs[k]);
      s += std::string(9 - part.size(), '0') + part;
    }
    return s;
  }
};

// The exact value of |v| (finite) as the digits before and after the point.
void exact_decimal(double v, std::string& whole, std::string& fraction) {
  int e = 0;
  double m = std::frexp(std::fabs(v), &e);
  auto mant = static_cast<std::uint64_t>(std::ldexp(m, 53));  // |v| = mant * 2^(e - 53)
  e -= 53;
  Big n;
  n.limbs = {mant % 1'000'000'000, mant / 1'000'000'000};
  if (n.limbs.back() == 0) n.limbs.pop_back();
  for (; e >= 30; e -= 30) n.mul(1u << 30);
  for (; e > 0; --e) n.mul(2);
  int k = -e;  // mant * 2^-k = mant * 5^k / 10^k
  int j = 0;
  for (; j + 13 <= k; j += 13) n.mul(1'220'703'125);  // 5^13
  for (; j < k; ++j) n.mul(5);
  std::string d = n.digits();
  if (k <= 0) {
    whole = d;
    fraction.clear();
    return;
  }
  if (d.size() <= static_cast<std::size_t>(k))
    d = std::string(static_cast<std::size_t>(k) + 1 - d.size(), '0') + d;
  whole = d.substr(0, d.size() - static_cast<std::size_t>(k));
  fraction = d.substr(d.size() - static_cast<std::size_t>(k));
}

// digits rounded to keep the first `keep`, half to even; true when the
// rounding carried out of the first digit (digits then gets one more).
bool round_digits(std::string& digits, std::size_t keep) {
  if (digits.size() <= keep) {
    digits.append(keep - digits.size(), '0');
    return false;
  }
  std::string rest = digits.substr(keep);
  digits.resize(keep);
  bool up = false;
  if (rest[0] > '5') {
    up = true;
  } else if (rest[0] == '5') {
    bool beyond = rest.find_first_not_of('0', 1) != std::string::npos;
    up = beyond || (keep > 0 && (digits[keep - 1] - '0') % 2 == 1);
  }
  if (!up) return false;
  for (std::size_t k = digits.size(); k-- > 0;) {
    if (digits[k] != '9') {
      ++digits[k];
      return false;
    }
    digits[k] = '0';
  }
  digits.insert(digits.begin(), '1');
  return true;
}

std::string special(double v) {
  if (std::isnan(v)) return std::signbit(v) ? "-nan" : "nan";
  return v < 0 ? "-inf" : "inf";
}

std::string fixed(double v, int decimals) {
  if (!std::isfinite(v)) return special(v);
  std::string whole, fraction;
  exact_decimal(v, whole, fraction);
  std::string d = whole + fraction;
  std::size_t keep = whole.size() + static_cast<std::size_t>(decimals);
  round_digits(d, keep);
  std::size_t point = d.size() - static_cast<std::size_t>(decimals);
  std::string out = d.substr(0, point);
  out.erase(0, std::min(out.find_first_not_of('0'), out.size() - 1));
  if (decimals > 0) out += "." + d.substr(point);
  return (std::signbit(v) ? "-" : "") + out;
}

std::string plain(double v) {
  std::string s = fixed(v, 10);
  if (!std::isfinite(v)) return s;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

// %g: six significant digits, the exponent form below 1e-4 and from 1e6 up,
// trailing zeros dropped.
std::string general(double v) {
  if (!std::isfinite(v)) return special(v);
  std::string sign = std::signbit(v) ? "-" : "";
  if (v == 0) return sign + "0";
  std::string whole, fraction;
  exact_decimal(v, whole, fraction);
  std::string d = whole + fraction;
  std::size_t first = d.find_first_not_of('0');
  long x = static_cast<long>(whole.size()) - 1 - static_cast<long>(first);  // decimal exponent
  std::string sig = d.substr(first);
  if (round_digits(sig, 6)) {
    ++x;
    sig.pop_back();
  }
  auto trim = [](std::string s) {
    if (s.find('.') == std::string::npos) return s;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
  };
  if (x >= -4 && x < 6) {
    std::string out;
    if (x < 0)
      out = "0." + std::string(static_cast<std::size_t>(-x - 1), '0') + sig;
    else
      out =
          sig.substr(0, static_cast<std::size_t>(x) + 1) + "." + sig.substr(static_cast<std::size_t>(x) + 1);
    return sign + trim(out);
  }
  std::string mantissa = trim(sig.substr(0, 1) + "." + sig.substr(1));
  std::string exp = std::to_string(x < 0 ? -x : x);
  if (exp.size() < 2) exp = "0" + exp;
  return sign + mantissa + "e" + (x < 0 ? "-" : "+") + exp;
}

double real_from(fuzz::Reader& in) {
  switch (in.number(0, 3)) {
    case 0: {  // any bits: subnormals, infinities, NaNs
      std::uint64_t bits = static_cast<std::uint64_t>(in.number(0, -1LL));
      double v;
      std::memcpy(&v, &bits, sizeof v);
      return v;
    }
    case 1:  // binary fractions: exact ties for the rounding
      return std::ldexp(static_cast<double>(in.number(-1'000'000, 1'000'000)),
                        -static_cast<int>(in.number(0, 12)));
    case 2:  // the tenths and hundredths of the food tables
      return static_cast<double>(in.number(-100'000, 100'000)) /
             std::pow(10.0, static_cast<double>(in.number(0, 3)));
    default:
      return std::ldexp(static_cast<double>(in.number(1, 1 << 30)), static_cast<int>(in.number(-1100, 1000)));
  }
}

std::string literal(fuzz::Reader& in) {
  static const char chars[] = " |:-.\n/abc9";
  std::string s;
  for (auto n = in.number(0, 4); n > 0; --n) {
    auto c = in.number(0, sizeof chars - 1);
    s += c == sizeof chars - 1 ? std::string("%%") : std::string(1, chars[c]);
  }
  return s;
}

std::string literal_shown(const std::string& s) {
  std::string out;
  for (std::size_t k = 0; k < s.size(); ++k) {
    out += s[k];
    if (s[k] == '%') ++k;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Reader in(data, size);
  const bool left = in.flag();
  const int width = static_cast<int>(in.number(-1, 40));
  int precision = static_cast<int>(in.number(-1, 30));
  if (precision == 30) precision = static_cast<int>(in.number(0, 400));
  const char conversion = "\0fgd"[in.number(0, 3)];
  const bool integer = in.number(0, 3) == 0;
  const long long i = in.number(-2'000'000'000'000LL, 2'000'000'000'000LL);
  const double v = integer ? static_cast<double>(i) : real_from(in);
  const std::string before = literal(in), after = literal(in);

  std::string spec = "%";
  if (left) spec += '-';
  if (width >= 0) spec += std::to_string(width);
  if (precision >= 0) spec += "." + std::to_string(precision);
  if (conversion) spec += conversion;
  // What could still be read as part of the placeholder is kept apart.
  std::string tail = after;
  if (!conversion && !tail.empty() &&
      (std::isalnum(static_cast<unsigned char>(tail[0])) ||
       std::string_view("-.%").find(tail[0]) != std::string_view::npos))
    tail.insert(0, 1, '|');
  const std::string fmt = before + spec + tail;

  std::string value = precision >= 0      ? fixed(v, precision)
                      : integer           ? std::to_string(i)
                      : conversion == 'g' ? general(v)
                                          : plain(v);
  std::string padded = value;
  if (width > static_cast<int>(value.size()))
    padded = left ? value + std::string(static_cast<std::size_t>(width) - value.size(), ' ')
                  : std::string(static_cast<std::size_t>(width) - value.size(), ' ') + value;
  const std::string want = literal_shown(before) + padded + literal_shown(tail);

  const std::string got = integer ? platform::format(fmt, {i}) : platform::format(fmt, {v});
  FUZZ_CHECK(got == want, "format " + fuzz::shown(fmt) + " of " + (integer ? std::to_string(i) : general(v)) +
                              " gave " + fuzz::shown(got) + ", not " + fuzz::shown(want));
  if (!integer)
    FUZZ_CHECK(platform::plain_decimal(v) == plain(v), "plain decimal " + platform::plain_decimal(v));
  return 0;
}
