#include "importer/repeat_finder.h"

namespace adagious::importer {

namespace {

// How many keys ahead of its look-up a key's slot is asked for: the time
// the look-ups between take is the time the slot takes to come.
constexpr std::size_t kAhead = 8;

}  // namespace

void RepeatFinder::hand_over(std::vector<Key>& keys, std::uint64_t more) {
  if (!taken_) {
    answers();
  }
  keys_.swap(keys);
  keys.clear();
  more_ = more;
  taken_ = false;
  worker_.start();
}

const std::vector<RepeatTable::Found>& RepeatFinder::answers() {
  taken_ = true;
  worker_.wait();
  return answers_;
}

void RepeatFinder::look_up() {
  answers_.clear();
  if (more_ != 0) {
    table_.expect(more_);
  }
  answers_.reserve(keys_.size());
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    if (i + kAhead < keys_.size()) {
      table_.prefetch(keys_[i + kAhead].loose);
    }
    answers_.push_back(table_.add(keys_[i].loose, keys_[i].exact));
  }
}

}  // namespace adagious::importer
