#pragma once
// One description of each record's fields, and the two interfaces it drives.
//
// A record lists its fields once:
//
//   struct Vec2 {
//     double x = 0.0, y = 0.0;
//     static constexpr std::string_view type_name = "Vec2";
//     template <class J = json::Describe>
//     static constexpr auto fields() {
//       return J::list(J::field("x", &Vec2::x), J::field("y", &Vec2::y));
//     }
//   };
//
// and that list drives every back end of `Writer` (compact and pretty JSON
// text, the value tree, the checksum hasher, the one-line text form) and every
// back end of `Source` (JSON text, a value tree, buffered content). A field's
// conditions (left out when empty, default when absent) live in the
// description, so no back end can disagree with another about them.
//
// A plain enumeration whose stored names are not the ones the text form
// shows also has `shown_names_of(E)` ("capped" is shown as Capped).
// Enumerations with data are a struct holding `std::variant<Alternatives...>
// value` and a `static constexpr Tagging tagging`; each alternative is a record
// whose `type_name` is the variant's name. Plain enumerations are `enum class`
// types with a `names_of(E)` function found by argument-dependent lookup.
// A type with a form of its own provides `void write_json(json::Writer&) const`
// and `static json::Status read_json(json::Source&, T&)`.
//
// Every record that other files read or write is declared with
// TAVROSEL_JSON_DECLARE(T) after its definition in its header, and defined with
// TAVROSEL_JSON_DEFINE(T) once in its module's source. The walks below are then
// compiled for T in that source only; every other file calls them. Without
// this, each file touching a design or a world state would compile the whole
// reader and writer of everything inside it again.

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "sim/core/json_number.hpp"

namespace sim::json {

// ---------------------------------------------------------------------------
// Writing

// The operations a record's description is walked through. A JSON writer
// turns them into text or a value tree; the hasher folds them into a 64-bit
// sum; the text form prints them.
class Writer {
 public:
  virtual ~Writer() = default;

  virtual void bool_(bool v) = 0;
  virtual void unsigned_(std::uint64_t v) = 0;
  virtual void signed_(std::int64_t v) = 0;
  virtual void float_(double v) = 0;
  virtual void float32(float v) = 0;
  virtual void string(std::string_view v) = 0;
  virtual void none() = 0;
  virtual void some() = 0;  // the present value's own operations follow
  virtual void end_some() {}

  virtual void open_record(std::string_view type_name) = 0;
  // Announces a field; false means the field is left out (the hasher's skip
  // rule) and its value must not be written.
  virtual bool field(std::string_view key) = 0;
  virtual void close_record() = 0;

  virtual void open_list() = 0;
  virtual void element() = 0;  // before each element of a list or tuple
  virtual void close_list() = 0;
  virtual void open_tuple() = 0;
  virtual void close_tuple() = 0;

  // A wrapper around one value, written as the bare value.
  virtual void open_newtype(std::string_view type_name) = 0;
  virtual void close_newtype() = 0;

  // Externally tagged enumerations: a bare name, {"Name": value} or {"Name": {fields}}.
  // `shown` as for open_tagged: the variant's name in the text form.
  virtual void unit_variant(std::string_view name, std::uint32_t index, std::string_view shown) = 0;
  virtual void open_newtype_variant(std::string_view name, std::uint32_t index) = 0;
  virtual void close_newtype_variant() = 0;
  virtual void open_struct_variant(std::string_view name, std::uint32_t index) = 0;
  virtual void close_struct_variant() = 0;

  // Internally tagged enumerations: an object whose tag member names the
  // variant, followed by the variant's fields. `shown` is the variant's name
  // in the text form, which may differ from its stored name.
  virtual void open_tagged(std::string_view tag_key, std::string_view variant, std::string_view shown) = 0;
  virtual void close_tagged() = 0;

  // The text form shows every field; the stored forms leave out what the
  // description says they leave out.
  virtual bool honours_omission() const { return true; }
};

// ---------------------------------------------------------------------------
// Reading

// A reading failure: the reader's sentence, and where in the text it stands
// (line 0 when the source has no positions or the position is not yet known).
struct Error {
  std::string message;
  std::size_t line = 0;
  std::size_t column = 0;

  std::string text() const;  // "{} at line {} column {}" when positioned
};

using Status = std::expected<void, Error>;
template <class T>
using Read = std::expected<T, Error>;

// What a reader found where it wanted something else, for error sentences.
struct Unexpected {
  enum class Kind : std::uint8_t { Null, Bool, Unsigned, Signed, Float, Str, Seq, Map, UnitVariant };
  Kind kind = Kind::Null;
  bool b = false;
  std::uint64_t u = 0;
  std::int64_t i = 0;
  double f = 0.0;
  std::string_view s;

  static Unexpected of(const Number& n);
  // A found value that carries nothing to quote (a sequence, a map, a unit variant).
  static constexpr Unexpected kind_only(Kind k) {
    Unexpected u;
    u.kind = k;
    return u;
  }
  std::string describe() const;
};

Error custom_error(std::string message);
Error invalid_type(const Unexpected& found, std::string_view expected);
Error invalid_value(const Unexpected& found, std::string_view expected);
Error invalid_length(std::size_t length, std::string_view expected);
Error missing_field(std::string_view name);
Error duplicate_field(std::string_view name);
// "more than {} elements under `{}`": a bounded list that holds more.
Error too_many_elements(std::string_view name, std::size_t most);
Error unknown_variant(std::string_view name, std::span<const std::string_view> variants);

class Value;

// Which form a record was given in.
enum class Form : std::uint8_t { Seq, Map };

// A cursor over one JSON document, whatever holds it: text, a value tree, or
// content a tagged union's reader set aside. Reading a value moves the cursor
// past it. Compound values are read by begin_*, then elements or keys, then
// end_* (which must be called even when reading the inside failed, so that
// the text reader stands where its failure is reported).
class TextSource;

class Source {
 public:
  virtual ~Source() = default;

  // The text cursor, when this source is one: what is read from it runs the
  // reading code compiled for text.
  TextSource* text_source() const { return text_source_; }

  // Gives an error without a position the position the reader stands at.
  virtual Error at_position(Error e) { return e; }

  virtual Status read_bool(bool& out) = 0;
  virtual Status read_number(Number& out, std::string_view expected) = 0;
  // Any number, as the nearest double.
  virtual Status read_double(double& out, std::string_view expected) = 0;
  virtual Status read_string(std::string& out, std::string_view expected) = 0;
  // null (from buffered content an empty object too)
  virtual Status read_unit(std::string_view expected) = 0;
  // Consumes a null and gives false, or gives true with the value still to read.
  virtual Read<bool> read_option() = 0;
  virtual Status skip_value() = 0;
  // Any value into a value tree.
  virtual Status read_tree(Value& out) = 0;

  // A record: an object, or an array of its fields' values in order.
  virtual Read<Form> begin_struct(std::string_view expected) = 0;
  // A list or tuple: an array only.
  virtual Status begin_seq(std::string_view expected) = 0;
  virtual Read<bool> next_element() = 0;
  virtual Status end_seq() = 0;
  // The next member's key, or false at the end of the object. The member's
  // value is read (or skipped) after value_follows(). The key stays valid
  // until the source is next used.
  virtual Read<bool> next_key(std::string_view& key) = 0;
  // The same, the key copied (for a custom form that keeps it).
  Read<bool> next_key(std::string& key) {
    std::string_view k;
    auto more = next_key(k);
    if (more && *more) key.assign(k);
    return more;
  }
  virtual Status value_follows() = 0;
  virtual Status end_map() = 0;

  // An externally tagged enumeration: its variant's name (valid until the
  // source is next used), and whether a value follows (the object form) or
  // not (the bare name). In the object form the value is read after
  // variant_value_follows() and closed by end_variant().
  virtual Read<bool> begin_variant(std::string_view& name) = 0;
  Read<bool> begin_variant(std::string& name) {
    std::string_view n;
    auto payload = begin_variant(n);
    if (payload) name.assign(n);
    return payload;
  }
  virtual Status variant_value_follows() = 0;
  virtual Status end_variant() = 0;

  // An internally tagged enumeration: finds the tag member (anywhere in an
  // object, or first in an array) and gives a source standing before the
  // rest (the array's other elements, or the object without its tag), which
  // reads as buffered content. It may borrow from this source's document.
  virtual Status read_tagged(std::string_view tag_key, std::string_view expected,
                             std::span<const std::string_view> variants, std::size_t& variant,
                             std::unique_ptr<Source>& rest) = 0;

 protected:
  TextSource* text_source_ = nullptr;
};

// ---------------------------------------------------------------------------
// Field descriptions

template <class T, class M>
struct Field {
  using Record = T;
  using Member = M;

  std::string_view name;
  M T::*member;
  // An absent member keeps the value the record is constructed with.
  bool defaulted = false;
  // When it holds for the value, the member is neither written nor hashed.
  bool (*omit)(const M&) = nullptr;
  // For a list: the most elements it may be read with (0: no bound). The
  // reader refuses the next element before the list grows past it, so a
  // peer's text of tiny values never costs more than the bound's room.
  std::size_t most = 0;

  constexpr Field default_() const {
    Field f = *this;
    f.defaulted = true;
    return f;
  }
  // Left out when the predicate holds, and read as the default when absent.
  constexpr Field omit_if(bool (*predicate)(const M&)) const {
    Field f = *this;
    f.omit = predicate;
    f.defaulted = true;
    return f;
  }
  constexpr Field omit_empty() const {
    return omit_if([](const M& v) { return v.empty(); });
  }
  constexpr Field omit_none() const {
    return omit_if([](const M& v) { return !v.has_value(); });
  }
  constexpr Field omit_false() const {
    return omit_if([](const M& v) { return !v; });
  }
  constexpr Field at_most(std::size_t n) const {
    Field f = *this;
    f.most = n;
    return f;
  }
};

template <class T, class M>
constexpr Field<T, M> field(std::string_view name, M T::*member) {
  return {name, member};
}

// What a record's `fields()` is written in. The record names it through a
// template parameter, so nothing of a description is instantiated where the
// record is merely declared: a header of thirty records costs what its plain
// structs cost, and only the source that compiles a record's walks builds
// its list of fields.
struct Describe {
  template <class T, class M>
  static constexpr Field<T, M> field(std::string_view name, M T::*member) {
    return {name, member};
  }
  template <class... F>
  static constexpr std::tuple<F...> list(F... f) {
    return std::tuple<F...>(f...);
  }
};

enum class TagStyle : std::uint8_t { External, Internal };

struct Tagging {
  TagStyle style = TagStyle::External;
  std::string_view key;  // the tag member of internal tagging ("type", "kind")

  static constexpr Tagging external() { return {TagStyle::External, {}}; }
  static constexpr Tagging internal(std::string_view key) { return {TagStyle::Internal, key}; }
};

// ---------------------------------------------------------------------------
// Kinds of type

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};
template <class T>
struct is_vector : std::false_type {};
template <class T, class A>
struct is_vector<std::vector<T, A>> : std::true_type {};
template <class T>
struct is_std_array : std::false_type {};
template <class T, std::size_t N>
struct is_std_array<std::array<T, N>> : std::true_type {};
template <class T>
struct is_tuple_like : std::false_type {};
template <class... T>
struct is_tuple_like<std::tuple<T...>> : std::true_type {};
template <class A, class B>
struct is_tuple_like<std::pair<A, B>> : std::true_type {};

template <class T>
concept Record = requires {
  { T::type_name } -> std::convertible_to<std::string_view>;
  T::fields();
};
template <class T>
concept TaggedUnion = requires(T t) {
  T::tagging;
  t.value;
  { T::type_name } -> std::convertible_to<std::string_view>;
};
template <class T>
concept PlainEnum = std::is_enum_v<T> && requires(T e) { names_of(e); };
template <class T>
concept CustomForm = requires(const T& t, Writer& w, Source& s, T& out) {
  t.write_json(w);
  { T::read_json(s, out) } -> std::same_as<Status>;
};
// A record that is a wrapper around one value, written as that value.
template <class T>
concept Newtype = Record<T> && requires { requires T::newtype; };

template <class T>
inline constexpr bool is_unsigned_int =
    std::is_integral_v<T> && std::is_unsigned_v<T> && !std::is_same_v<T, bool>;
template <class T>
inline constexpr bool is_signed_int = std::is_integral_v<T> && std::is_signed_v<T>;

template <class T>
constexpr std::string_view primitive_name() {
  if constexpr (std::is_same_v<T, std::uint8_t>) return "u8";
  else if constexpr (std::is_same_v<T, std::uint16_t>) return "u16";
  else if constexpr (std::is_same_v<T, std::uint32_t>) return "u32";
  else if constexpr (std::is_same_v<T, std::uint64_t>) return "u64";
  else if constexpr (std::is_same_v<T, std::int8_t>) return "i8";
  else if constexpr (std::is_same_v<T, std::int16_t>) return "i16";
  else if constexpr (std::is_same_v<T, std::int32_t>) return "i32";
  else if constexpr (std::is_same_v<T, std::int64_t>) return "i64";
  else if constexpr (std::is_same_v<T, double>) return "f64";
  else if constexpr (std::is_same_v<T, float>) return "f32";
  else return "a value";
}

template <class T>
constexpr std::size_t field_count() {
  return std::tuple_size_v<decltype(T::fields())>;
}

// The names of a tagged union's variants, in declaration order.
template <class V>
struct variant_names;
template <class... A>
struct variant_names<std::variant<A...>> {
  static constexpr std::array<std::string_view, sizeof...(A)> value{A::type_name...};
};

template <class T>
constexpr auto names_of_variants() {
  return variant_names<decltype(T{}.value)>::value;
}

// An alternative's name in the text form: its `text_name` where its stored
// name is another ("solid" is shown as Solid), else its stored name.
template <class A>
constexpr std::string_view shown_name() {
  if constexpr (requires { A::text_name; }) return A::text_name;
  else return A::type_name;
}

// ---------------------------------------------------------------------------
// Walking a value through a Writer

template <class T>
void write_value(Writer& w, const T& v);

// The description is a constant: evaluated once at compile time rather than
// built for every record written.
template <class T>
inline constexpr auto description = T::fields();

template <class T>
void write_fields(Writer& w, const T& v) {
  std::apply(
      [&](const auto&... f) {
        (
            [&] {
              const auto& member = v.*(f.member);
              if (f.omit && w.honours_omission() && f.omit(member)) return;
              if (w.field(f.name)) write_value(w, member);
            }(),
            ...);
      },
      description<T>);
}

template <class T>
void write_alternative_external(Writer& w, const T& alt, std::uint32_t index) {
  if constexpr (Newtype<T>) {
    w.open_newtype_variant(T::type_name, index);
    write_value(w, alt.*(std::get<0>(description<T>).member));
    w.close_newtype_variant();
  } else if constexpr (field_count<T>() == 0) {
    w.unit_variant(T::type_name, index, shown_name<T>());
  } else {
    w.open_struct_variant(T::type_name, index);
    write_fields(w, alt);
    w.close_struct_variant();
  }
}

template <class T>
void write_value(Writer& w, const T& v) {
  if constexpr (CustomForm<T>) {
    v.write_json(w);
  } else if constexpr (std::is_same_v<T, bool>) {
    w.bool_(v);
  } else if constexpr (is_unsigned_int<T>) {
    w.unsigned_(v);
  } else if constexpr (is_signed_int<T>) {
    w.signed_(v);
  } else if constexpr (std::is_same_v<T, double>) {
    w.float_(v);
  } else if constexpr (std::is_same_v<T, float>) {
    w.float32(v);
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    w.string(std::string_view(v));
  } else if constexpr (is_optional<T>::value) {
    if (v) {
      w.some();
      write_value(w, *v);
      w.end_some();
    } else {
      w.none();
    }
  } else if constexpr (is_vector<T>::value) {
    w.open_list();
    for (const auto& e : v) {
      w.element();
      write_value(w, e);
    }
    w.close_list();
  } else if constexpr (is_std_array<T>::value) {
    w.open_tuple();
    for (const auto& e : v) {
      w.element();
      write_value(w, e);
    }
    w.close_tuple();
  } else if constexpr (is_tuple_like<T>::value) {
    w.open_tuple();
    std::apply([&](const auto&... e) { ((w.element(), write_value(w, e)), ...); }, v);
    w.close_tuple();
  } else if constexpr (PlainEnum<T>) {
    const auto names = names_of(v);
    const auto index = static_cast<std::size_t>(v);
    const std::string_view name = index < names.size() ? names[index] : std::string_view("?");
    std::string_view shown = name;
    if constexpr (requires { shown_names_of(v); }) {
      const auto shown_names = shown_names_of(v);
      if (index < shown_names.size()) shown = shown_names[index];
    }
    w.unit_variant(name, static_cast<std::uint32_t>(index), shown);
  } else if constexpr (TaggedUnion<T>) {
    std::visit(
        [&](const auto& alt) {
          using A = std::decay_t<decltype(alt)>;
          if constexpr (T::tagging.style == TagStyle::Internal) {
            w.open_tagged(T::tagging.key, A::type_name, shown_name<A>());
            write_fields(w, alt);
            w.close_tagged();
          } else {
            write_alternative_external(w, alt, static_cast<std::uint32_t>(v.value.index()));
          }
        },
        v.value);
  } else if constexpr (Newtype<T>) {
    w.open_newtype(T::type_name);
    write_value(w, v.*(std::get<0>(description<T>).member));
    w.close_newtype();
  } else if constexpr (Record<T>) {
    w.open_record(T::type_name);
    write_fields(w, v);
    w.close_record();
  } else {
    static_assert(sizeof(T) == 0, "this type has no description");
  }
}

// ---------------------------------------------------------------------------
// Reading a value from a Source

// Reading code is compiled for two kinds of source: the generic `Source`,
// through its virtual steps (a value tree, set-aside content), and the text
// cursor `TextSource` (json_text.hpp), whose steps are inline. A record read
// through the generic source from text takes the text code at once.
template <class S, class T>
Status read_value(S& s, T& out);

namespace detail {

// Finishes a compound: its end is read even after a failure inside, and a
// failure without a position takes the one the reader then stands at.
Status finish_failed(Source& s, Status&& inner, Status&& end);
[[gnu::always_inline]] inline Status finish(Source& s, Status&& inner, Status&& end) {
  if (inner && end) [[likely]]
    return {};
  return finish_failed(s, std::move(inner), std::move(end));
}

std::string with_elements(std::string_view what, std::size_t n);
std::optional<std::size_t> find_name(std::span<const std::string_view> names, std::string_view name);

// The "expected ..." texts of a type's error sentences, built once per type
// the first time they are needed rather than for every value read.
template <class T>
const std::string& struct_expected() {
  static const std::string text = std::string("struct ") + std::string(T::type_name);
  return text;
}

template <class T>
const std::string& tagged_expected() {
  static const std::string text = std::string("internally tagged enum ") + std::string(T::type_name);
  return text;
}

template <class T, class A>
const std::string& variant_expected() {
  // Some formats name the variant in these sentences by its declared name
  // rather than its stored one ("EventKind::Impact").
  static const std::string text = [] {
    if constexpr (requires { A::reported_name; })
      return std::string("struct variant ") + std::string(T::type_name) + "::" + std::string(A::reported_name);
    else
      return std::string("struct variant ") + std::string(T::type_name) + "::" + std::string(A::type_name);
  }();
  return text;
}

template <class T>
const std::string& fixed_expected(const char* what) {
  static const std::string text = what + std::to_string(std::tuple_size_v<T>);
  return text;
}

template <class S, class I>
Status read_integer(S& s, I& out) {
  Number n;
  if (auto st = s.read_number(n, primitive_name<I>()); !st) return st;
  using L = std::numeric_limits<I>;
  switch (n.kind) {
    case Number::Kind::Unsigned:
      if (n.u <= static_cast<std::uint64_t>(L::max())) {
        out = static_cast<I>(n.u);
        return {};
      }
      return std::unexpected(s.at_position(invalid_value(Unexpected::of(n), primitive_name<I>())));
    case Number::Kind::Signed:
      if constexpr (std::is_signed_v<I>) {
        if (n.i >= static_cast<std::int64_t>(L::min())) {
          out = static_cast<I>(n.i);
          return {};
        }
      }
      return std::unexpected(s.at_position(invalid_value(Unexpected::of(n), primitive_name<I>())));
    case Number::Kind::Float:
      break;
  }
  return std::unexpected(s.at_position(invalid_type(Unexpected::of(n), primitive_name<I>())));
}

// A key as compact text holds it, quotes and colon included ("x":), in two
// words and their masks: the text's next sixteen bytes are compared with it
// at once. A longer key (over thirteen bytes) is compared byte by byte.
struct KeyText {
  std::string_view name;
  std::array<std::uint64_t, 2> word{};
  std::array<std::uint64_t, 2> mask{};

  static constexpr KeyText of(std::string_view name) {
    KeyText k{name};
    const std::size_t n = name.size() + 3;
    if (n > 16) return k;
    for (std::size_t i = 0; i < n; ++i) {
      const char c = i == 0 || i == n - 2 ? '"' : i == n - 1 ? ':' : name[i - 1];
      k.word[i / 8] |= std::uint64_t{static_cast<unsigned char>(c)} << (8 * (i % 8));
      k.mask[i / 8] |= std::uint64_t{0xff} << (8 * (i % 8));
    }
    return k;
  }
};

// A list field with a bound: as a list is read, but refused at the element
// past `most`, before room is made for it.
template <class S, class V>
Status read_list_at_most(S& s, V& out, std::size_t most, std::string_view name) {
  static_assert(is_vector<V>::value, "only a list has a most number of elements");
  if (auto st = s.begin_seq("a sequence"); !st) return st;
  out.clear();
  Status inner;
  for (;;) {
    auto more = s.next_element();
    if (!more) {
      inner = std::unexpected(std::move(more.error()));
      break;
    }
    if (!*more) break;
    if (out.size() == most) {
      inner = std::unexpected(too_many_elements(name, most));
      break;
    }
    if (inner = read_value(s, out.emplace_back()); !inner) break;
  }
  Status end = s.end_seq();
  return finish(s, std::move(inner), std::move(end));
}

// A record's fields as tables indexed by field number.
template <class T>
struct FieldTable {
  static constexpr std::size_t size = field_count<T>();

  static constexpr std::array<std::string_view, size> names = std::apply(
      [](const auto&... f) { return std::array<std::string_view, size>{f.name...}; }, T::fields());
  static constexpr std::array<KeyText, size> keys = std::apply(
      [](const auto&... f) { return std::array<KeyText, size>{KeyText::of(f.name)...}; }, T::fields());
  // May be left off the end of the array form.
  static constexpr std::array<bool, size> defaulted =
      std::apply([](const auto&... f) { return std::array<bool, size>{f.defaulted...}; }, T::fields());
  // Must be present in the object form.
  static constexpr std::array<bool, size> required = std::apply(
      [](const auto&... f) {
        return std::array<bool, size>{
            (!f.defaulted && !is_optional<typename std::decay_t<decltype(f)>::Member>::value)...};
      },
      T::fields());

  // Reads field i through a table of one reader per field.
  template <class S>
  using Reader = Status (*)(S&, T&);
  template <class S, std::size_t I>
  static Status read_one(S& s, T& out) {
    constexpr auto& f = std::get<I>(description<T>);
    if constexpr (f.most != 0) return read_list_at_most(s, out.*(f.member), f.most, f.name);
    else return read_value(s, out.*(f.member));
  }
  template <class S, std::size_t... I>
  static constexpr std::array<Reader<S>, size> make_readers(std::index_sequence<I...>) {
    return {&read_one<S, I>...};
  }
  template <class S>
  static constexpr std::array<Reader<S>, size> readers = make_readers<S>(std::make_index_sequence<size>{});
  template <class S>
  static Status read(S& s, T& out, std::size_t i) {
    return readers<S>[i](s, out);
  }

  // The field of a key: members mostly come in field order, so the one after
  // the last found is tried first.
  static std::size_t find(std::string_view key, std::size_t hint) {
    if (hint < size && same(names[hint], key)) return hint;
    for (std::size_t i = 0; i < size; ++i)
      if (same(names[i], key)) return i;
    return size;
  }

  // Keys are short: compared in line rather than through a library call.
  static bool same(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (a[i] != b[i]) return false;
    return true;
  }
};

template <class S, class T>
Status read_fields_map(S& s, T& out) {
  using Table = FieldTable<T>;
  std::array<bool, Table::size> seen{};
  std::size_t hint = 0;
  for (;;) {
    // Members mostly come in field order: a source that can take the
    // expected key and its colon at once does, for the field after the last.
    if constexpr (requires { s.next_key_is(std::declval<const KeyText&>()); }) {
      if (hint < Table::size && !seen[hint] && s.next_key_is(Table::keys[hint])) {
        seen[hint] = true;
        if (auto st = Table::read(s, out, hint); !st) return st;
        ++hint;
        continue;
      }
    }
    std::string_view key;
    auto more = s.next_key(key);
    if (!more) return std::unexpected(std::move(more.error()));
    if (!*more) break;
    const std::size_t i = Table::find(key, hint);
    if (i < Table::size) {
      if (seen[i]) return std::unexpected(duplicate_field(Table::names[i]));
      seen[i] = true;
      hint = i + 1;
    }
    if (auto st = s.value_follows(); !st) return st;
    if (auto st = i < Table::size ? Table::read(s, out, i) : s.skip_value(); !st) return st;
  }
  for (std::size_t i = 0; i < Table::size; ++i)
    if (Table::required[i] && !seen[i]) return std::unexpected(missing_field(Table::names[i]));
  return {};
}

template <class S, class T>
Status read_fields_seq(S& s, T& out, std::string_view expected) {
  using Table = FieldTable<T>;
  for (std::size_t i = 0; i < Table::size; ++i) {
    auto more = s.next_element();
    if (!more) return std::unexpected(std::move(more.error()));
    if (!*more) {
      // The array ended: every field still to come must have a default.
      for (std::size_t j = i; j < Table::size; ++j)
        if (!Table::defaulted[j]) return std::unexpected(invalid_length(j, with_elements(expected, Table::size)));
      return {};
    }
    if (auto st = Table::read(s, out, i); !st) return st;
  }
  return {};
}

// A record's fields from an object or from an array of their values.
template <class S, class T>
Status read_fields(S& s, T& out, std::string_view expected) {
  auto form = s.begin_struct(expected);
  if (!form) return std::unexpected(std::move(form.error()));
  if (*form == Form::Map) {
    Status inner = read_fields_map(s, out);
    Status end = s.end_map();
    return finish(s, std::move(inner), std::move(end));
  }
  Status inner = read_fields_seq(s, out, expected);
  Status end = s.end_seq();
  return finish(s, std::move(inner), std::move(end));
}

// Whether a record declares `static constexpr bool object_only = true`.
// Asked through a function rather than a nested requirement in the variant
// reader's generic lambda, which clang 16 refuses as a non-constant
// expression.
template <class A>
constexpr bool only_object_form() {
  if constexpr (requires { A::object_only; }) return static_cast<bool>(A::object_only);
  else return false;
}

// A record that only its object form stands for (a struct variant, or a
// document, whose array form the stored format refuses): an array is
// refused as the type found, once read past so the failure stands where the
// array ends.
template <class S, class T>
Status read_fields_object(S& s, T& out, std::string_view expected) {
  auto form = s.begin_struct(expected);
  if (!form) return std::unexpected(std::move(form.error()));
  if (*form == Form::Map) {
    Status inner = read_fields_map(s, out);
    Status end = s.end_map();
    return finish(s, std::move(inner), std::move(end));
  }
  Status inner = std::unexpected(invalid_type(Unexpected::kind_only(Unexpected::Kind::Seq), expected));
  Status end;
  for (;;) {
    auto more = s.next_element();
    if (!more) {
      end = std::unexpected(std::move(more.error()));
      break;
    }
    if (!*more) {
      end = s.end_seq();
      break;
    }
    if (end = s.skip_value(); !end) break;
  }
  return finish(s, std::move(inner), std::move(end));
}

// The elements of a list, after its opening bracket. Most lists are short:
// a list of small values (32 bytes or less) starts with room for four, so
// that one of up to four takes one allocation rather than one each time it
// grows (a list of three strings took three, and moved its strings twice).
template <class S, class V>
Status read_elements(S& s, V& out) {
  using E = typename V::value_type;
  for (;;) {
    auto more = s.next_element();
    if (!more) return std::unexpected(std::move(more.error()));
    if (!*more) return {};
    if constexpr (sizeof(E) <= 32) {
      if (out.capacity() == 0) out.reserve(4);
    }
    if (auto st = read_value(s, out.emplace_back()); !st) return st;
  }
}

// A list of exactly n elements (a tuple or a fixed array), each read by `each`.
template <class S>
Status read_fixed_seq(S& s, std::size_t n, std::string_view expected, auto&& each) {
  if (auto st = s.begin_seq(expected); !st) return st;
  Status inner;
  for (std::size_t i = 0; i < n && inner; ++i) {
    auto more = s.next_element();
    if (!more) {
      inner = std::unexpected(std::move(more.error()));
    } else if (!*more) {
      inner = std::unexpected(invalid_length(i, expected));
    } else {
      inner = each(i);
    }
  }
  Status end = s.end_seq();
  return finish(s, std::move(inner), std::move(end));
}

template <std::size_t I = 0, class V>
Status emplace_alternative(V& value, std::size_t index, auto&& read_alt) {
  if constexpr (I < std::variant_size_v<V>) {
    if (index == I) {
      // Assigned rather than emplaced: a nested alternative with member
      // defaults is not default-constructible while its enclosing type is
      // still being defined, and the library remembers that answer.
      value = std::variant_alternative_t<I, V>{};
      return read_alt(std::get<I>(value));
    }
    return emplace_alternative<I + 1>(value, index, read_alt);
  } else {
    return {};
  }
}

template <class S, class T>
Status read_tagged_union(S& s, T& out) {
  static constexpr auto names = names_of_variants<T>();
  if constexpr (T::tagging.style == TagStyle::Internal) {
    std::size_t index = 0;
    std::unique_ptr<Source> rest;
    if (auto st = s.read_tagged(T::tagging.key, tagged_expected<T>(), names, index, rest); !st) return st;
    return emplace_alternative(out.value, index, [&](auto& alt) -> Status {
      using A = std::decay_t<decltype(alt)>;
      // A variant without fields ignores every other member, but its array
      // form holds the tag alone: read as a record of no fields.
      return read_fields(*rest, alt, variant_expected<T, A>());
    });
  } else {
    std::string_view name;
    auto payload = s.begin_variant(name);
    if (!payload) return std::unexpected(std::move(payload.error()));
    auto index = find_name(names, name);
    if (!index) return std::unexpected(s.at_position(unknown_variant(name, names)));
    Status inner = emplace_alternative(out.value, *index, [&](auto& alt) -> Status {
      using A = std::decay_t<decltype(alt)>;
      if constexpr (Newtype<A>) {
        if (!*payload) return std::unexpected(invalid_type(Unexpected::kind_only(Unexpected::Kind::UnitVariant), "newtype variant"));
        if (auto st = s.variant_value_follows(); !st) return st;
        return read_value(s, alt.*(std::get<0>(description<A>).member));
      } else if constexpr (field_count<A>() == 0) {
        if (!*payload) return {};
        if (auto st = s.variant_value_follows(); !st) return st;
        return s.read_unit("unit");
      } else {
        if (!*payload) return std::unexpected(invalid_type(Unexpected::kind_only(Unexpected::Kind::UnitVariant), "struct variant"));
        if (auto st = s.variant_value_follows(); !st) return st;
        if constexpr (only_object_form<A>()) return read_fields_object(s, alt, variant_expected<T, A>());
        else return read_fields(s, alt, variant_expected<T, A>());
      }
    });
    if (!*payload || !inner) return inner;
    return s.end_variant();
  }
}

}  // namespace detail

template <class S, class T>
Status read_value(S& s, T& out) {
  if constexpr (std::is_same_v<S, Source>) {
    if (auto* text = s.text_source()) return read_value(*text, out);
  }
  if constexpr (CustomForm<T>) {
    return T::read_json(s, out);
  } else if constexpr (std::is_same_v<T, bool>) {
    return s.read_bool(out);
  } else if constexpr (std::is_integral_v<T>) {
    return detail::read_integer(s, out);
  } else if constexpr (std::is_same_v<T, double>) {
    return s.read_double(out, primitive_name<T>());
  } else if constexpr (std::is_same_v<T, float>) {
    double d = 0.0;
    if (auto st = s.read_double(d, primitive_name<T>()); !st) return st;
    // From halfway between the largest float and 2^128 on, a double rounds
    // to an infinity, which no writer can write back (JSON has none): such a
    // number is refused, as an integer too wide for its type is. Below that
    // it rounds to a float, so the largest float's own text ("3.4028235e38",
    // above it as a double) still reads.
    constexpr double past = 0x1.ffffffp127;
    if (d >= past || d <= -past)
      return std::unexpected(s.at_position(invalid_value(Unexpected::of(Number::float_(d)), primitive_name<T>())));
    out = static_cast<float>(d);
    return {};
  } else if constexpr (std::is_same_v<T, std::string>) {
    return s.read_string(out, "a string");
  } else if constexpr (is_optional<T>::value) {
    auto present = s.read_option();
    if (!present) return std::unexpected(std::move(present.error()));
    if (!*present) {
      out.reset();
      return {};
    }
    out.emplace();
    return read_value(s, *out);
  } else if constexpr (is_vector<T>::value) {
    if (auto st = s.begin_seq("a sequence"); !st) return st;
    out.clear();
    Status inner = detail::read_elements(s, out);
    Status end = s.end_seq();
    return detail::finish(s, std::move(inner), std::move(end));
  } else if constexpr (is_std_array<T>::value) {
    constexpr std::size_t n = std::tuple_size_v<T>;
    return detail::read_fixed_seq(s, n, detail::fixed_expected<T>("an array of length "),
                                  [&](std::size_t i) { return read_value(s, out[i]); });
  } else if constexpr (is_tuple_like<T>::value) {
    constexpr std::size_t n = std::tuple_size_v<T>;
    return detail::read_fixed_seq(s, n, detail::fixed_expected<T>("a tuple of size "), [&](std::size_t i) -> Status {
      Status st;
      std::size_t k = 0;
      std::apply([&](auto&... e) { ((k++ == i ? (void)(st = read_value(s, e)) : (void)0), ...); }, out);
      return st;
    });
  } else if constexpr (PlainEnum<T>) {
    const auto names = names_of(T{});
    std::string_view name;
    auto payload = s.begin_variant(name);
    if (!payload) return std::unexpected(std::move(payload.error()));
    auto index = detail::find_name(std::span<const std::string_view>(names.data(), names.size()), name);
    if (!index) return std::unexpected(s.at_position(unknown_variant(name, names)));
    out = static_cast<T>(*index);
    if (!*payload) return {};
    if (auto st = s.variant_value_follows(); !st) return st;
    if (auto st = s.read_unit("unit"); !st) return st;
    return s.end_variant();
  } else if constexpr (TaggedUnion<T>) {
    return detail::read_tagged_union(s, out);
  } else if constexpr (Newtype<T>) {
    return read_value(s, out.*(std::get<0>(description<T>).member));
  } else if constexpr (Record<T>) {
    if constexpr (detail::only_object_form<T>()) return detail::read_fields_object(s, out, detail::struct_expected<T>());
    else return detail::read_fields(s, out, detail::struct_expected<T>());
  } else {
    static_assert(sizeof(T) == 0, "this type has no description");
  }
}

}  // namespace sim::json

// The reading and writing walks of T are compiled in one source only (see the
// top of this file). Both stand directly in namespace `sim` (or at global
// scope): an explicit instantiation must be in a namespace that encloses
// `sim::json`.
#define TAVROSEL_JSON_DECLARE(T)                                                                         \
  extern template void ::sim::json::write_value<T>(::sim::json::Writer&, const T&);                        \
  extern template auto ::sim::json::read_value<::sim::json::Source, T>(::sim::json::Source&, T&)           \
      -> ::sim::json::Status;                                                                              \
  extern template auto ::sim::json::read_value<::sim::json::TextSource, T>(::sim::json::TextSource&, T&) \
      -> ::sim::json::Status

#define TAVROSEL_JSON_DEFINE(T)                                                                         \
  template void ::sim::json::write_value<T>(::sim::json::Writer&, const T&);                            \
  template auto ::sim::json::read_value<::sim::json::Source, T>(::sim::json::Source&, T&)               \
      -> ::sim::json::Status;                                                                           \
  template auto ::sim::json::read_value<::sim::json::TextSource, T>(::sim::json::TextSource&, T&)     \
      -> ::sim::json::Status

// The text cursor's inline steps, which the reading code above runs.
#include "sim/core/json_text.hpp"
