#pragma once
// A borrowed callable, for a function that only calls its argument while it
// runs: two pointers, nothing allocated. It keeps <functional> out of the
// headers every record includes (that header alone costs each file that
// includes it about a fifth of a second of compiling).

#include <memory>
#include <type_traits>
#include <utility>

namespace sim {

template <class Signature>
class FunctionRef;

template <class R, class... A>
class FunctionRef<R(A...)> {
 public:
  // Borrows f: the callable must outlive every call made through this.
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef> && std::is_invocable_r_v<R, F&, A...>)
  FunctionRef(F&& f) noexcept  // NOLINT(google-explicit-constructor): stands in for a callable argument
      : object_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
        call_([](void* object, A... args) -> R {
          return (*static_cast<std::remove_reference_t<F>*>(object))(std::forward<A>(args)...);
        }) {}

  R operator()(A... args) const { return call_(object_, std::forward<A>(args)...); }

 private:
  void* object_;
  R (*call_)(void*, A...);
};

}  // namespace sim
