// The bits of a value read as another type of the same size (a float's bits as an integer for
// sort keys and saves). std::bit_cast does this, but the browser build's C++ library predates
// it; memcpy compiles to the same single move.
#pragma once

#include <cstring>

namespace adv {

template <class To, class From>
To BitCast(const From& from) {
  static_assert(sizeof(To) == sizeof(From), "BitCast needs types of one size");
  To to;
  std::memcpy(&to, &from, sizeof to);
  return to;
}

}  // namespace adv
