/*
 * Swaps each filled block over to a writing thread instead of copying it.
 */
#include "importer/block_writer.h"

#include <utility>

namespace adagious::importer {

BlockWriter::BlockWriter(std::function<void(std::string_view)> write)
    : write_(std::move(write)), worker_([this] { write_(block_); }) {}

void BlockWriter::hand_over(std::string& block) {
  // Until this returns the worker may still be reading block_.
  worker_.wait();
  block_.swap(block);
  block.clear();
  worker_.start();
}

}  // namespace adagious::importer
