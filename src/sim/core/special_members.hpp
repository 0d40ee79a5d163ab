#pragma once
// The copy, move and destruction of a large record, declared here and
// defined once in the record's source. Left implicit, every source that
// copies or drops a world, a unit or a vehicle compiles those members again,
// with the members of each record and vector inside: several times the
// source's own code, in the sanitizer build most of its compile time.
//
// In the record:    TAVROSEL_SPECIAL_MEMBERS(World);
// In its source:    TAVROSEL_SPECIAL_MEMBERS_DEFINE(World);
// Moves stay noexcept so vectors of the record move rather than copy.

#define TAVROSEL_SPECIAL_MEMBERS(T) \
  T();                              \
  T(const T&);                      \
  T(T&&) noexcept;                  \
  T& operator=(const T&);           \
  T& operator=(T&&) noexcept;       \
  ~T()

#define TAVROSEL_SPECIAL_MEMBERS_DEFINE(T)   \
  T::T() = default;                          \
  T::T(const T&) = default;                  \
  T::T(T&&) noexcept = default;              \
  T& T::operator=(const T&) = default;       \
  T& T::operator=(T&&) noexcept = default;   \
  T::~T() = default
