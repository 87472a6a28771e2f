#pragma once
// The C++20 coroutine types for the routines. Some standard libraries (Emscripten's, for the
// browser build) still keep them under std::experimental only; the compiler looks for them in
// std, so they are named there too. Only engine/core includes this.

#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>

namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
