/*
 * Builds the error sentences of JSON reading, holds the memory and operations of the value tree,
 * and implements the three writers that turn one stream of calls into JSON text, a tree or a
 * diagnostic line. Strings and lists of a tree take their room from tree_allocate and return it
 * through tree_deallocate, which share a cache of free blocks per thread. Value::write_json
 * replays a tree into whichever writer it is given, so a tree can be printed or copied by the same
 * calls as a record. Opening and closing calls must pair up, since each writer tracks its nesting
 * by them.
 */
#include "sim/core/json.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define TAVROSEL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVROSEL_ASAN 1
#endif
#endif
#ifdef TAVROSEL_ASAN
#include <sanitizer/asan_interface.h>
#endif

#include "sim/core/format.hpp"
#include "sim/core/result.hpp"

namespace sim::json {

// ---------------------------------------------------------------------------
// Errors

std::string Error::text() const {
  // A line of 0 marks an error with no position, which gives the message alone.
  if (line == 0) return message;
  return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

double Number::as_double() const {
  switch (kind) {
    case Kind::Unsigned: return static_cast<double>(u);
    case Kind::Signed: return static_cast<double>(i);
    case Kind::Float: return f;
  }
  return f;
}

Unexpected Unexpected::of(const Number& n) {
  Unexpected u;
  switch (n.kind) {
    case Number::Kind::Unsigned: u.kind = Kind::Unsigned; u.u = n.u; break;
    case Number::Kind::Signed: u.kind = Kind::Signed; u.i = n.i; break;
    case Number::Kind::Float: u.kind = Kind::Float; u.f = n.f; break;
  }
  return u;
}

namespace {

// A string as the error sentences quote it: in double quotes, with the
// escapes a reader of the sentence needs.
std::string quoted(std::string_view s) {
  std::string out = "\"";
  // Read as unsigned, so that the bytes of a UTF-8 sequence, 0x80 and up, pass through; as
  // negative chars they would compare below 0x20 and be escaped.
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char buf[16];
          std::snprintf(buf, sizeof buf, "\\u{%x}", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}

std::string float_text(double f) {
  if (std::isnan(f)) return "NaN";
  if (std::isinf(f)) return f > 0 ? "inf" : "-inf";
  return json_number(f);
}

}  // namespace

std::string Unexpected::describe() const {
  switch (kind) {
    case Kind::Null: return "null";
    case Kind::Bool: return std::string("boolean `") + (b ? "true" : "false") + "`";
    case Kind::Unsigned: return "integer `" + std::to_string(u) + "`";
    case Kind::Signed: return "integer `" + std::to_string(i) + "`";
    case Kind::Float: return "floating point `" + float_text(f) + "`";
    case Kind::Str: return "string " + quoted(s);
    case Kind::Seq: return "sequence";
    case Kind::Map: return "map";
    case Kind::UnitVariant: return "unit variant";
  }
  return "value";
}

Error custom_error(std::string message) { return Error{std::move(message)}; }

Error invalid_type(const Unexpected& found, std::string_view expected) {
  return custom_error("invalid type: " + found.describe() + ", expected " + std::string(expected));
}

Error invalid_value(const Unexpected& found, std::string_view expected) {
  return custom_error("invalid value: " + found.describe() + ", expected " + std::string(expected));
}

Error invalid_length(std::size_t length, std::string_view expected) {
  return custom_error("invalid length " + std::to_string(length) + ", expected " + std::string(expected));
}

Error missing_field(std::string_view name) {
  return custom_error("missing field `" + std::string(name) + "`");
}

Error duplicate_field(std::string_view name) {
  return custom_error("duplicate field `" + std::string(name) + "`");
}

Error too_many_elements(std::string_view name, std::size_t most) {
  return custom_error("more than " + std::to_string(most) + " elements under `" + std::string(name) + "`");
}

// Three names a, b, c read "expected one of `a`, `b`, `c`", two read "expected `a` or `b`", and a
// single one stands alone.
Error unknown_variant(std::string_view name, std::span<const std::string_view> variants) {
  std::string m = "unknown variant `" + std::string(name) + "`, ";
  if (variants.empty()) return custom_error(m + "there are no variants");
  m += "expected ";
  if (variants.size() == 1) {
    m += "`" + std::string(variants[0]) + "`";
  } else if (variants.size() == 2) {
    m += "`" + std::string(variants[0]) + "` or `" + std::string(variants[1]) + "`";
  } else {
    m += "one of ";
    for (std::size_t i = 0; i < variants.size(); ++i) {
      if (i > 0) m += ", ";
      m += "`" + std::string(variants[i]) + "`";
    }
  }
  return custom_error(std::move(m));
}

namespace detail {

// At least one of the two must have failed: when inner succeeded, end's error is read without a
// test. An inner failure wins, as it came first in the text being read.
Status finish_failed(Source& s, Status&& inner, Status&& end) {
  if (!inner) return std::unexpected(s.at_position(std::move(inner.error())));
  return std::unexpected(s.at_position(std::move(end.error())));
}

std::string with_elements(std::string_view what, std::size_t n) {
  return std::string(what) + " with " + std::to_string(n) + (n == 1 ? " element" : " elements");
}

std::optional<std::size_t> find_name(std::span<const std::string_view> names, std::string_view name) {
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return i;
  return std::nullopt;
}

}  // namespace detail

// ---------------------------------------------------------------------------
// Value tree

namespace detail {

namespace {

// Class c holds blocks of exactly c * 16 bytes, so 1024 bytes is class 64. The array of stacks has
// one entry more than there are classes because class 0, for a request of no bytes, is indexed
// too.
constexpr std::size_t block_step = 16;
constexpr std::size_t largest_kept = 1024;
constexpr std::size_t classes = largest_kept / block_step;
// What one thread keeps at most; the rest goes back to the general heap.
constexpr std::size_t kept_bytes = std::size_t{64} << 20;

// Under AddressSanitizer a kept block is poisoned until it is handed out
// again, so that a use after it is given back is still caught.
#ifdef TAVROSEL_ASAN
void poison(void* p, std::size_t n) { __asan_poison_memory_region(p, n); }
void unpoison(void* p, std::size_t n) { __asan_unpoison_memory_region(p, n); }
#else
void poison(void*, std::size_t) {}
void unpoison(void*, std::size_t) {}
#endif

// The free blocks of one size class, as a stack of their addresses: taking
// one then reads the stack, which is warm, not the block, which is cold.
struct FreeStack {
  void** slots;
  std::uint32_t count;
  std::uint32_t room;
};

// Plain data, so that reaching it costs no guard; the blocks it keeps are
// given back when the thread ends, by `BlockCacheOwner`.
struct BlockCache {
  std::array<FreeStack, classes + 1> free;
  std::size_t bytes;
  bool owned;   // the thread gives its blocks back at its end
  bool closed;  // and has done so: what comes back later is not kept
};

// Constant-initialised and without a destructor, so it can still be read after the thread's
// BlockCacheOwner has run; tree_deallocate relies on that to see `closed`.
constinit thread_local BlockCache block_cache{};

// Runs at the end of the thread: returns each kept block and each array of addresses to the
// general heap, then closes the cache. Trees destroyed later on this thread still work, their
// blocks going straight to the heap.
struct BlockCacheOwner {
  ~BlockCacheOwner() {
    for (std::size_t c = 0; c < block_cache.free.size(); ++c) {
      FreeStack& f = block_cache.free[c];
      for (std::uint32_t i = 0; i < f.count; ++i) {
        // The general heap must get the block back addressable, as it was when handed out.
        unpoison(f.slots[i], c * block_step);
        ::operator delete(f.slots[i]);
      }
      ::operator delete(f.slots);
      // With a count of 0, a tree_allocate that comes after this finds nothing to reuse and asks
      // the heap, instead of reading the freed array.
      f = FreeStack{};
    }
    block_cache.bytes = 0;
    block_cache.closed = true;
  }
};

// Rounds up: 1 to 16 bytes are class 1, 17 are class 2, 1024 are class 64.
std::size_t size_class(std::size_t bytes) { return (bytes + block_step - 1) / block_step; }

// Room for one more address on a stack; false when none can be had.
bool stack_room(FreeStack& f) noexcept {
  // Room goes 256, 512, 1024 and so on. The allocation does not throw because tree_deallocate,
  // which calls this, is noexcept; on failure the stack is left as it was and the caller frees its
  // block instead.
  if (f.count < f.room) return true;
  const std::uint32_t room = f.room == 0 ? 256 : 2 * f.room;
  auto* slots = static_cast<void**>(::operator new(room * sizeof(void*), std::nothrow));
  if (!slots) return false;
  if (f.count) std::memcpy(slots, f.slots, f.count * sizeof(void*));
  ::operator delete(f.slots);
  f.slots = slots;
  f.room = room;
  return true;
}

}  // namespace

// Takes the block last given back in the size class, or a new one from the heap. The contents are
// not cleared.
void* tree_allocate(std::size_t bytes) {
  if (bytes <= largest_kept) {
    const std::size_t c = size_class(bytes);
    BlockCache& cache = block_cache;
    FreeStack& f = cache.free[c];
    if (f.count > 0) {
      cache.bytes -= c * block_step;
      void* p = f.slots[--f.count];
      unpoison(p, c * block_step);
      return p;
    }
    // The full class size is asked for, not the bytes wanted: a block made for 20 bytes may later
    // be reused for 32.
    return ::operator new(c * block_step);
  }
  return ::operator new(bytes);
}

// `bytes` must fall in the same size class as the request that made the block, since nothing in
// the block records its size. The block joins the cache of the thread that drops it, which need
// not be the one that allocated it.
void tree_deallocate(void* p, std::size_t bytes) noexcept {
  if (bytes <= largest_kept && !block_cache.closed) {
    const std::size_t c = size_class(bytes);
    BlockCache& cache = block_cache;
    // The flag is tested first so that later calls skip the initialisation check of the
    // thread_local inside.
    if (!cache.owned) {
      // The first block kept: its thread now gives its blocks back at its end.
      thread_local BlockCacheOwner owner;
      cache.owned = true;
    }
    FreeStack& f = cache.free[c];
    // The bound counts rounded block sizes, not the address arrays. With 16 bytes left under 64
    // MiB, a 32-byte block goes to the heap while a 16-byte one is still kept.
    if (cache.bytes + c * block_step <= kept_bytes && stack_room(f)) {
      poison(p, c * block_step);
      f.slots[f.count++] = p;
      cache.bytes += c * block_step;
      return;
    }
  }
  ::operator delete(p);
}

void tree_list_too_long() { panic("a JSON array or object of more than 4294967295 entries"); }

}  // namespace detail

// Writes over bytes_ without releasing what it held, so it may be called only on a key that owns
// nothing, as the constructors do. The pointer and length are copied bytewise because bytes_ is a
// plain char array with no pointer's alignment. A 20-byte string asks for 20 bytes and gets a
// 32-byte block.
void Key::assign_long(std::string_view s) {
  if (s.size() > std::uint32_t(-1)) panic("a JSON key or string of more than 4294967295 bytes");
  char* p = static_cast<char*>(detail::tree_allocate(s.size()));
  std::memcpy(p, s.data(), s.size());
  const auto n = static_cast<std::uint32_t>(s.size());
  std::memcpy(bytes_, &p, sizeof p);
  std::memcpy(bytes_ + 8, &n, sizeof n);
  // In place, this byte is a length from 0 to 15, so 0xFF cannot be mistaken for one.
  bytes_[15] = on_heap;
}

// Passes on the same length that assign_long asked for, which leads back to the same size class.
// The last byte becomes 0, an empty key in place, so that a later release or the destructor does
// not free the block twice.
void Key::release_heap() noexcept {
  char* p;
  std::uint32_t n;
  std::memcpy(&p, bytes_, sizeof p);
  std::memcpy(&n, bytes_ + 8, sizeof n);
  detail::tree_deallocate(p, n);
  bytes_[15] = 0;
}

// Assigning an array's own first element to the value holding the array shows why the order
// matters: destroying first would free the element before it was read. Moved out first, it is null
// by the time the array is dropped.
Value& Value::assign_held(Value& v) noexcept {
  if (this != &v) {
    Value moved(std::move(v));
    destroy();
    take(moved);
  }
  return *this;
}

// Must be called on a value that holds nothing, since the members are built in raw union storage.
// Strings, arrays and objects are copied in depth. The kind is set last, so a copy that throws
// leaves this one null.
void Value::copy_from(const Value& v) {
  switch (v.kind_) {
    case Kind::Null: break;
    case Kind::Bool: b_ = v.b_; break;
    case Kind::Number: n_ = v.n_; break;
    case Kind::String: new (&str_) Key(v.str_); break;
    case Kind::Array: new (&a_) Array(v.a_); break;
    case Kind::Object: new (&o_) Object(v.o_); break;
  }
  kind_ = v.kind_;
}

// Leaves kind_ naming a member that no longer exists; destroy() sets it to Null right after.
// Nested arrays and objects are destroyed by recursion, as deep as the tree.
void Value::destroy_heavy() noexcept {
  switch (kind_) {
    case Kind::String: str_.~Key(); break;
    case Kind::Array: a_.~Array(); break;
    case Kind::Object: o_.~Object(); break;
    default: break;
  }
}

bool Value::operator==(const Value& other) const {
  if (kind_ != other.kind_) return false;
  switch (kind_) {
    case Kind::Null: return true;
    case Kind::Bool: return b_ == other.b_;
    case Kind::Number: return n_ == other.n_;
    case Kind::String: return str_.view() == other.str_.view();
    case Kind::Array: return a_ == other.a_;
    // Members are compared pairwise in sorted order, so two objects filled in different orders are
    // equal.
    case Kind::Object: return o_ == other.o_;
  }
  return false;
}

namespace {

bool key_less(const Object::Member& m, std::string_view key) { return std::string_view(m.first) < key; }

}  // namespace

Object::Object(std::initializer_list<Member> members) {
  members_.reserve(members.size());
  for (const Member& m : members) try_emplace(m.first, m.second);
}

// The keys are not checked for repeats: two equal ones would both stay, in no fixed order.
// Reaching the members through begin() also marks the list as possibly holding something, so what
// settle() noted is lost; from_sorted_members keeps it.
Object Object::from_members(Members members) {
  Object o;
  o.members_ = std::move(members);
  const auto by_key = [](const Member& a, const Member& b) { return a.first.view() < b.first.view(); };
  if (!std::is_sorted(o.members_.begin(), o.members_.end(), by_key))
    std::sort(o.members_.begin(), o.members_.end(), by_key);
  return o;
}

Object::iterator Object::lower_bound(std::string_view key) {
  // Members are mostly added in order: the end is tried first.
  if (members_.empty() || std::string_view(members_.back().first) < key) return members_.end();
  // Gives the place where the key is or belongs: for "b" among "a" and "c" that is "c", so callers
  // must still compare the key.
  return std::lower_bound(members_.begin(), members_.end(), key, key_less);
}

// Marks the list as possibly holding something, since the caller could change the value found. The
// const form below leaves the mark alone.
Object::iterator Object::find(std::string_view key) {
  auto it = std::lower_bound(members_.begin(), members_.end(), key, key_less);
  return it != members_.end() && it->first == key ? it : members_.end();
}

Object::const_iterator Object::find(std::string_view key) const {
  auto it = std::lower_bound(members_.begin(), members_.end(), key, key_less);
  return it != members_.end() && it->first == key ? it : members_.end();
}

bool Object::contains(std::string_view key) const { return find(key) != end(); }

// The reference lasts until the next insertion or removal, which shifts members or moves them to
// new room.
Value& Object::operator[](std::string_view key) { return try_emplace(key, Value()).first->second; }

// An existing member keeps its key and place and only its value is replaced, with false returned;
// a new one is inserted in order, with true.
std::pair<Object::iterator, bool> Object::insert_or_assign(std::string_view key, Value v) {
  auto it = lower_bound(key);
  if (it != members_.end() && it->first == key) {
    it->second = std::move(v);
    return {it, false};
  }
  return {members_.insert(it, Member(Key(key), std::move(v))), true};
}

// When the key is present the old value stays and v, already built, is dropped.
std::pair<Object::iterator, bool> Object::try_emplace(std::string_view key, Value v) {
  auto it = lower_bound(key);
  if (it != members_.end() && it->first == key) return {it, false};
  return {members_.insert(it, Member(Key(key), std::move(v))), true};
}

std::pair<Object::iterator, bool> Object::emplace(std::string_view key, Value v) {
  return try_emplace(key, std::move(v));
}

std::pair<Object::iterator, bool> Object::insert(Member member) {
  return try_emplace(member.first, std::move(member.second));
}

Value& Object::at(std::string_view key) {
  auto it = find(key);
  if (it == end()) panic("no member \"" + std::string(key) + "\" in the object");
  return it->second;
}

const Value& Object::at(std::string_view key) const {
  auto it = find(key);
  if (it == end()) panic("no member \"" + std::string(key) + "\" in the object");
  return it->second;
}

std::size_t Object::erase(std::string_view key) {
  auto it = find(key);
  if (it == members_.end()) return 0;
  members_.erase(it);
  return 1;
}

bool Object::operator==(const Object& other) const { return members_ == other.members_; }

// Returns nullptr both for a value that is no object and for an absent key; a member that is null
// gives a pointer to a null value instead.
const Value* Value::get(std::string_view key) const {
  const Object* o = as_object();
  if (!o) return nullptr;
  auto it = o->find(key);
  return it == o->end() ? nullptr : &it->second;
}

void Value::write_json(Writer& w) const {
  switch (kind()) {
    case Kind::Null: w.none(); break;
    case Kind::Bool: w.bool_(*as_bool()); break;
    case Kind::Number: {
      const Number& n = *as_number();
      if (n.kind == Number::Kind::Unsigned) w.unsigned_(n.u);
      else if (n.kind == Number::Kind::Signed) w.signed_(n.i);
      else w.float_(n.f);
      break;
    }
    case Kind::String: w.string(*as_string()); break;
    case Kind::Array:
      w.open_list();
      for (const Value& e : *as_array()) {
        w.element();
        e.write_json(w);
      }
      w.close_list();
      break;
    case Kind::Object:
      w.open_record("");
      // A writer may decline a member by returning false from field(), and its value must then not
      // be written.
      for (const auto& [k, v] : *as_object())
        if (w.field(k)) v.write_json(w);
      w.close_record();
      break;
  }
}

Status Value::read_json(Source& s, Value& out) { return s.read_tree(out); }

// ---------------------------------------------------------------------------
// Text writer

namespace {

// The escaped form of one byte that needs it, or nullptr.
const char* escape_of(unsigned char c, char (&buf)[7]) {
  static constexpr char hex[] = "0123456789abcdef";
  switch (c) {
    case '"': return "\\\"";
    case '\\': return "\\\\";
    case '\b': return "\\b";
    case '\f': return "\\f";
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    default:
      if (c >= 0x20) return nullptr;
      buf[0] = '\\';
      buf[1] = 'u';
      buf[2] = '0';
      buf[3] = '0';
      buf[4] = hex[c >> 4];
      buf[5] = hex[c & 15];
      buf[6] = 0;
      return buf;
  }
}

}  // namespace

namespace detail {

namespace {

// Kept between documents only up to this size, so one huge document does
// not hold its memory for the thread's life.
constexpr std::size_t kept_buffer = std::size_t{16} << 20;
thread_local std::string shared_text;
thread_local bool shared_text_in_use = false;

}  // namespace

// The first buffer alive on a thread takes the shared string; one made while it lives falls back
// to own_. Clearing keeps the capacity, which TextWriter then uses without allocating.
TextBuffer::TextBuffer() : text_(&own_) {
  if (!shared_text_in_use) {
    shared_text_in_use = true;
    shared_ = true;
    text_ = &shared_text;
    text_->clear();
  }
}

TextBuffer::~TextBuffer() {
  if (!shared_) return;
  // Swapped with an empty string because clear() would keep the capacity.
  if (shared_text.capacity() > kept_buffer) std::string().swap(shared_text);
  shared_text_in_use = false;
}

}  // namespace detail

TextWriter::TextWriter(std::string& out, bool pretty, std::string_view indent)
    : out_(out), pretty_(pretty), indent_(indent) {
  // Text already in `out` stays in front. An `out` of 10 bytes with a capacity of 15 is resized to
  // 266. Until finish() its size counts bytes not yet written, so it must not be read or changed
  // from outside.
  const std::size_t used = out_.size();
  out_.resize(std::max<std::size_t>(out_.capacity(), used + 256));
  pos_ = out_.data() + used;
  end_ = out_.data() + out_.size();
}

void TextWriter::finish() {
  // The destructor calls this again; without the flag it would resize a string the caller may have
  // changed since.
  if (finished_) return;
  finished_ = true;
  out_.resize(static_cast<std::size_t>(pos_ - out_.data()));
}

void TextWriter::grow(std::size_t n) {
  // The cursor is kept as an offset because resize may move the text. With 250 of 256 bytes used,
  // a request for 600 gives 850, more than doubling would.
  const std::size_t used = static_cast<std::size_t>(pos_ - out_.data());
  out_.resize(std::max(out_.size() * 2, used + n));
  pos_ = out_.data() + used;
  end_ = out_.data() + out_.size();
}

void TextWriter::put(std::string_view s) {
  std::memcpy(room(s.size()), s.data(), s.size());
  pos_ += s.size();
}

void TextWriter::bool_(bool v) { put(v ? std::string_view("true") : std::string_view("false")); }

void TextWriter::unsigned_(std::uint64_t v) {
  char* p = room(24);
  // The largest unsigned value has 20 digits, as many characters as the smallest signed one with
  // its sign, so 24 bytes suffice and the conversion cannot fail. Only what was written moves the
  // cursor.
  pos_ = std::to_chars(p, p + 24, v).ptr;
}

void TextWriter::signed_(std::int64_t v) {
  char* p = room(24);
  pos_ = std::to_chars(p, p + 24, v).ptr;
}

// The JSON layout of a finite double, straight from to_chars: its fixed form
// is the shortest digits placed plainly, which is the layout from 1e-5 up to
// 1e16; outside that the scientific form loses its exponent's '+' and
// leading zeros ("1.5e300", "1e-7").
void TextWriter::float_(double v) {
  if (!std::isfinite(v)) {
    put("null");
    return;
  }
  // Zero is below 1e-5 and would otherwise take the scientific form. The sign of a negative zero
  // is kept.
  if (v == 0) {
    put(std::signbit(v) ? "-0.0" : "0.0");
    return;
  }
  // Both forms need at most 24 characters, sign included, so the limit of 40 is never met and the
  // room left covers the added ".0".
  char* p = room(64);
  const double a = std::fabs(v);
  if (a >= 1e-5 && a < 1e16) {
    char* e = std::to_chars(p, p + 40, v, std::chars_format::fixed).ptr;
    // A whole number's shortest digits have no fraction; any other's have
    // one, since the whole numbers nearby are doubles of their own.
    if (v == std::trunc(v)) {
      *e++ = '.';
      *e++ = '0';
    }
    pos_ = e;
    return;
  }
  // Traced: 1e-7 comes as "1e-07"; q steps past the '-', digits skips the 0, and moving the 7 down
  // gives "1e-7". 1.5e300 comes as "1.5e+300"; q stays on the '+', which the 300 overwrites. The
  // ranges overlap, hence memmove.
  char* e = std::to_chars(p, p + 40, v, std::chars_format::scientific).ptr;
  char* x = static_cast<char*>(std::memchr(p, 'e', static_cast<std::size_t>(e - p)));
  char* q = x + 1;
  const char* digits = x + 2;  // after the sign to_chars always writes
  if (*q == '-') ++q;
  while (*digits == '0' && digits + 1 < e) ++digits;
  std::memmove(q, digits, static_cast<std::size_t>(e - digits));
  pos_ = q + (e - digits);
}

void TextWriter::float32(float v) {
  if (!std::isfinite(v)) {
    put("null");
    return;
  }
  // Passed on as a float rather than through float_: widened to a double, 0.1f is
  // 0.10000000149011612.
  std::string text;
  append_json_number(text, v);
  put(text);
}

void TextWriter::string(std::string_view v) {
  // Plain bytes are copied in runs from `start` up to the next byte to escape. For a"b the run a
  // is copied, then \", then the last run b after the loop. With nothing to escape, the whole
  // string is one copy.
  char* p = room(v.size() + 2);
  *p++ = '"';
  std::size_t start = 0;
  for (std::size_t i = 0; i < v.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(v[i]);
    // This test must agree with escape_of: a byte let through here for which that returns nullptr
    // would build a string_view from a null pointer.
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    char buf[7];
    const std::string_view esc = escape_of(c, buf);
    std::memcpy(p, v.data() + start, i - start);
    // room() returns pos_ and may move the text, so the cursor must first stand after the run just
    // copied.
    pos_ = p + (i - start);
    // What is left, escaped at worst, and the closing quote.
    p = room(esc.size() + (v.size() - i) + 1);
    std::memcpy(p, esc.data(), esc.size());
    p += esc.size();
    start = i + 1;
  }
  std::memcpy(p, v.data() + start, v.size() - start);
  p += v.size() - start;
  *p++ = '"';
  pos_ = p;
}

void TextWriter::none() { put("null"); }

void TextWriter::newline() {
  put('\n');
  for (std::size_t i = 0; i < depth_; ++i) put(indent_);
}

void TextWriter::open(char c) {
  put(c);
  ++depth_;
  // One flag serves every depth: opening sets it for the new container, and closing clears it for
  // the parent.
  first_ = true;
}

// The container being closed stood as a value inside its parent, so the
// parent has a member or element written either way.
void TextWriter::close(char c) {
  // Read before first_ is overwritten; an empty container then prints as {} or [] with no line
  // break. The depth is lowered first so that the closing bracket lines up with its parent's
  // members.
  const bool any = !first_;
  --depth_;
  first_ = false;
  if (pretty_ && any) newline();
  put(c);
}

bool TextWriter::field(std::string_view key) {
  if (!first_) put(',');
  first_ = false;
  if (pretty_) newline();
  string(key);
  if (pretty_) put(": ");
  else put(':');
  return true;
}

void TextWriter::element() {
  if (!first_) put(',');
  first_ = false;
  if (pretty_) newline();
}

void TextWriter::open_newtype_variant(std::string_view name, std::uint32_t) {
  open('{');
  field(name);
}

// Gives {"Name":{ and so opens two containers, which close_struct_variant closes.
void TextWriter::open_struct_variant(std::string_view name, std::uint32_t) {
  open('{');
  field(name);
  open('{');
}

void TextWriter::close_struct_variant() {
  close('}');
  close('}');
}

// The tag is the first member of the same object as the fields that follow, as in
// {"kind":"circle","r":1.5}.
void TextWriter::open_tagged(std::string_view tag_key, std::string_view variant, std::string_view) {
  open('{');
  field(tag_key);
  string(variant);
}

// ---------------------------------------------------------------------------
// Value writer

Value* ValueWriter::put(Value v) {
  if (stack_.empty()) {
    root_ = std::move(v);
    return &root_;
  }
  // The pointers in stack_ stay valid because values are added only to the innermost open
  // container; a parent's list cannot grow, and so move its elements, until its child is closed
  // and popped.
  Value* top = stack_.back();
  if (auto* a = top->as_array()) {
    a->push_back(std::move(v));
    return &a->back();
  }
  // The stack holds only arrays and objects, so this is an object. A key written twice keeps its
  // last value.
  auto [it, inserted] = top->as_object()->insert_or_assign(key_, std::move(v));
  return &it->second;
}

void ValueWriter::float_(double v) {
  // A number that is not finite has no JSON form.
  if (std::isfinite(v)) put(Value(v));
  else put(Value());
}

void ValueWriter::open_newtype_variant(std::string_view name, std::uint32_t) {
  open(Value(Value::Object{}));
  // Set after open(), which still needs the old key_ to file the new object in its parent; the
  // other order would file it under the variant's name.
  key_ = name;
}

void ValueWriter::open_struct_variant(std::string_view name, std::uint32_t) {
  open(Value(Value::Object{}));
  key_ = name;
  // The second object is stored under `name` in the first, and both are on the stack, hence the
  // two pops on closing.
  open(Value(Value::Object{}));
}

void ValueWriter::open_tagged(std::string_view tag_key, std::string_view variant, std::string_view) {
  open(Value(Value::Object{}));
  key_ = tag_key;
  string(variant);
}

// ---------------------------------------------------------------------------
// Text form

void TextFormWriter::float_(double v) { out_ += float_text(v); }
void TextFormWriter::float32(float v) {
  if (std::isfinite(v)) append_json_number(out_, v);
  else out_ += float_text(v);
}
void TextFormWriter::string(std::string_view v) { out_ += quoted(v); }

void TextFormWriter::open_record(std::string_view type_name) {
  out_ += type_name;
  // One counter per open record, list or tuple, so a nested one does not disturb the separators of
  // its parent.
  counts_.push_back(0);
}

bool TextFormWriter::field(std::string_view key) {
  // The brace waits for the first field, so a record without fields prints as its bare name and
  // close_record adds nothing.
  out_ += counts_.back()++ > 0 ? ", " : " { ";
  out_ += key;
  out_ += ": ";
  return true;
}

void TextFormWriter::close_record() {
  if (counts_.back() > 0) out_ += " }";
  counts_.pop_back();
}

void TextFormWriter::open_list() {
  out_ += '[';
  counts_.push_back(0);
}

void TextFormWriter::element() {
  if (counts_.back()++ > 0) out_ += ", ";
}

void TextFormWriter::close_list() {
  out_ += ']';
  counts_.pop_back();
}

void TextFormWriter::open_tuple() {
  out_ += '(';
  counts_.push_back(0);
}

void TextFormWriter::close_tuple() {
  out_ += ')';
  counts_.pop_back();
}

void TextFormWriter::open_newtype(std::string_view type_name) {
  // No counter is pushed, as a single value needs no separators, and close_newtype accordingly
  // pops none.
  out_ += type_name;
  out_ += '(';
}

}  // namespace sim::json
