/*
 * Throws a RunError that carries the error number and nothing more.
 */
#include "errortrap/error.h"

namespace adagious::errortrap {

void raise_error(ErrorNumber number) {
  throw RunError{number, {}};
}

}  // namespace adagious::errortrap
