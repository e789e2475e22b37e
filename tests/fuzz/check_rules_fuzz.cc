// Random lines through the check's per-quote rules and the display-code
// reader: the text classes and the one-pass digest agree on every scan path
// with the portable code, the rules finish on any bytes, and every code read
// stays inside its text.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "codes/display_codes.h"
#include "fuzz_check.h"
#include "rules/report.h"
#include "rules/text_rules.h"
#include "scan/byte_scan.h"
#include "scan/text_digest.h"

using adagious::fuzzing::check;
namespace scan = adagious::scan;
namespace codes = adagious::codes;

// The name and signature libFuzzer calls.
// NOLINTNEXTLINE(readability-identifier-naming)
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> plain(size + scan::kTextSlack);
  const scan::TextBytes expected = scan::classify_text_portable(data, size, plain.data());
  // The one pass of the check: the same classes, and the hash of the bytes
  // folded (a blank at the end left out); the hash as it stands tells the
  // text from its twin with the case of one letter turned.
  const scan::TextDigest digest = scan::digest_text_portable(data, size);
  check(digest.classes == expected);
  const std::size_t folded = size != 0 && data[size - 1] == ' ' ? size - 1 : size;
  check(digest.folded == scan::hash_bytes(plain.data(), folded));
  if (const auto* letter = std::find_if(
          data, data + size,
          [](std::uint8_t byte) { return (byte | 0x20) >= 'a' && (byte | 0x20) <= 'z'; });
      letter != data + size) {
    std::vector<std::uint8_t> turned(data, data + size);
    turned[static_cast<std::size_t>(letter - data)] ^= 0x20;
    const scan::TextDigest twin = scan::digest_text_portable(turned.data(), size);
    check(twin.folded == digest.folded && twin.exact != digest.exact);
  }
  for (const scan::ScanPath path : {scan::ScanPath::kAvx2, scan::ScanPath::kPortable}) {
    scan::use_scan_path(path);
    std::vector<std::uint8_t> upper(size + scan::kTextSlack);
    check(scan::classify_text(data, size, upper.data()) == expected);
    check(std::equal(plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(size),
                     upper.begin()));
    const scan::TextDigest on_path = scan::digest_text(data, size);
    check(on_path.classes == expected && on_path.exact == digest.exact &&
          on_path.folded == digest.folded);
  }

  const std::string_view text(reinterpret_cast<const char*>(data), size);
  adagious::rules::Report report;
  adagious::rules::check_text(report, "ADAGIOUS.DAT", 1, text, 3);
  check(!report.text(1).empty());

  for (std::size_t at = 0; at < size; ++at) {
    const std::string_view rest = text.substr(at);
    const codes::Code code = codes::code_at(rest);
    check((code.kind == codes::CodeKind::kNone) == (code.length == 0));
    check(code.length <= rest.size());
    if (code.kind != codes::CodeKind::kNone) {
      check(rest[0] == '@');
    }
    if (code.kind == codes::CodeKind::kColour) {
      check(code.length == 4 && code.background >= 0 && code.background <= 15 &&
            code.foreground >= 0 && code.foreground <= 15);
    }
  }
  return 0;
}
