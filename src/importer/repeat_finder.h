#pragma once

#include <cstdint>
#include <vector>

#include "importer/repeat_table.h"
#include "importer/worker_thread.h"

namespace adagious::importer {

// The repeat table on a thread of its own, so that its look-ups, which
// wait on memory, go on while the next quotes are made: the keys of a
// batch of quotes are handed over and their answers come back, in the
// same order, as the table would give them one by one. Where no thread is
// to be had, a batch is looked up at its hand-over, on this one.
class RepeatFinder {
 public:
  struct Key {
    std::uint64_t loose = 0;
    std::uint64_t exact = 0;
  };

  // Adds the keys to the table in their order, once it is told to expect
  // `more` quotes (RepeatTable::expect; 0 tells it nothing). `keys` is
  // taken, and comes back empty. Only one batch is out at a time: the
  // answers to the one before are waited for first.
  void hand_over(std::vector<Key>& keys, std::uint64_t more);
  // The answers to the batch handed over last, once they are all there; a
  // failure the table met (no memory to grow) is raised here.
  const std::vector<RepeatTable::Found>& answers();

 private:
  void look_up();

  RepeatTable table_;
  std::vector<Key> keys_;
  std::uint64_t more_ = 0;
  std::vector<RepeatTable::Found> answers_;
  bool taken_ = true;                           // The answers to the last batch were taken.
  WorkerThread worker_{[this] { look_up(); }};  // Last, so that it ends before what it works on.
};

}  // namespace adagious::importer
