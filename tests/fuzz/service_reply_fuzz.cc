// Random quote lines: the Quote of the Day reply always keeps the
// protocol's rules, as a client reads them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "qotd_reader.h"
#include "quotetext/quote_text.h"

using adagious::fuzzing::check;

// The name and signature libFuzzer calls.
// NOLINTNEXTLINE(readability-identifier-naming)
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  const std::string reply = adagious::quotetext::service_reply(line);
  check(adagious::testkit::read_qotd_reply(reply).fault.empty());
  check(reply.size() <= adagious::quotetext::kServiceLimit);
  return 0;
}
