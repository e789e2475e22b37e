#include "error/error.h"

namespace adagious::error {

void raise_error(ErrorNumber number) {
  throw RunError{number, {}};
}

}  // namespace adagious::error
