/*
 * Runs texts held in memory through one Importer, piece by piece, and gathers the quotes, report
 * and drop count in one result.
 */
#include "importer/importer.h"

namespace adagious::importer {

namespace {

class Collected final : public QuoteSink {
 public:
  explicit Collected(std::vector<std::string>& quotes) : quotes_(quotes) {}
  void take(std::string_view quote) override { quotes_.emplace_back(quote); }

 private:
  std::vector<std::string>& quotes_;
};

}  // namespace

Imported import_quotes(const std::vector<Source>& sources, const ImportOptions& options,
                       std::size_t piece) {
  Imported imported;
  Collected sink(imported.quotes);
  Importer importer(options, sink);
  for (const Source& source : sources) {
    importer.begin(source.name);
    const std::string_view bytes = source.bytes;
    // A piece of 0 would never advance; substr shortens the last one.
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
      if (!importer.feed(bytes.substr(at, piece))) {
        break;
      }
    }
    // Needed even after a break: an input under 65536 bytes is only held until here.
    importer.end();
  }
  imported.report = importer.report("");
  imported.dropped = importer.dropped() + importer.skipped();
  return imported;
}

}  // namespace adagious::importer
