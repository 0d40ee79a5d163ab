#pragma once
// The one JSON reader and writer of the system. Records are written and read
// through their field descriptions (describe.hpp); this header adds the value
// tree, the text and tree back ends and the entry points.

#include <compare>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/core/describe.hpp"
#include "sim/core/function_ref.hpp"
#include "sim/core/result.hpp"

namespace sim::json {

class Value;

namespace detail {

// The room of a tree's arrays, objects and strings. Trees are built and
// dropped whole, often (a state message each frame), and their small blocks
// dominate: blocks of up to 1 KiB are kept on free lists of the thread that
// drops them (up to a bound) for the next tree, rather than given back to
// the general heap and asked for again one by one.
void* tree_allocate(std::size_t bytes);
void tree_deallocate(void* p, std::size_t bytes) noexcept;

[[noreturn]] void tree_list_too_long();

// The elements of an array or the members of an object: a pointer and two
// 32-bit counts, so that a value holding one takes 24 bytes, its room from
// the tree's blocks. Elements move by their (cheap, never failing) moves.
//
// A list also knows whether it may hold anything to give back (a string, a
// list, a long key): a reader that built it says so by `settle()`, and any
// change or access that could change it assumes it does. Dropping a list of
// plain numbers then frees its room without reading it: half the objects of
// a world state are coordinates.
template <class T>
class TreeList {
 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;
  using size_type = std::size_t;

  TreeList() noexcept = default;
  TreeList(std::initializer_list<T> init) : TreeList(init.begin(), init.end()) {}
  // n default values.
  explicit TreeList(std::size_t n) {
    reserve(n);
    for (; size_ < n; ++size_) new (data_ + size_) T();
  }
  template <class It>
  TreeList(It first, It last) {
    reserve(static_cast<std::size_t>(last - first));
    room_ |= holds;
    for (; first != last; ++first) new (data_ + size_++) T(*first);
  }
  TreeList(const TreeList& o) : TreeList(o.begin(), o.end()) {}
  TreeList(TreeList&& o) noexcept : data_(o.data_), size_(o.size_), room_(o.room_) {
    o.data_ = nullptr;
    o.size_ = o.room_ = 0;
  }
  TreeList& operator=(const TreeList& o) {
    if (this != &o) {
      TreeList copy(o);
      swap(copy);
    }
    return *this;
  }
  TreeList& operator=(TreeList&& o) noexcept {
    if (this != &o) {
      TreeList moved(std::move(o));
      swap(moved);
    }
    return *this;
  }
  ~TreeList() {
    if (room_ & holds) clear();
    if (data_) tree_deallocate(data_, capacity() * sizeof(T));
  }
  void swap(TreeList& o) noexcept {
    std::swap(data_, o.data_);
    std::swap(size_, o.size_);
    std::swap(room_, o.room_);
  }
  // Notes whether any element holds something to give back.
  void settle() noexcept {
    room_ &= ~holds;
    for (std::uint32_t i = 0; i < size_; ++i)
      if (!holds_nothing(data_[i])) {
        room_ |= holds;
        return;
      }
  }

  std::size_t size() const { return size_; }
  std::size_t capacity() const { return room_ & ~holds; }
  bool empty() const { return size_ == 0; }
  T* data() { return changing(data_); }
  const T* data() const { return data_; }
  T* begin() { return changing(data_); }
  T* end() { return changing(data_ + size_); }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  T& operator[](std::size_t i) { return *changing(data_ + i); }
  const T& operator[](std::size_t i) const { return data_[i]; }
  T& front() { return *changing(data_); }
  const T& front() const { return data_[0]; }
  T& back() { return *changing(data_ + size_ - 1); }
  const T& back() const { return data_[size_ - 1]; }

  void reserve(std::size_t n) {
    if (n > capacity()) regrow(n, size_);
  }
  void clear() noexcept { truncate(0); }
  void pop_back() noexcept { data_[--size_].~T(); }
  // Drops the elements from the n-th on.
  void truncate(std::size_t n) noexcept {
    while (size_ > n) data_[--size_].~T();
  }
  // Drops the elements from the n-th on, which were all moved from: a
  // moved-from value or member holds nothing, so nothing is destroyed.
  void forget_moved(std::size_t n) noexcept { size_ = static_cast<std::uint32_t>(n); }
  void push_back(const T& x) { emplace_back(x); }
  void push_back(T&& x) { emplace_back(std::move(x)); }
  template <class... A>
  [[gnu::always_inline]] T& emplace_back(A&&... args) {
    if (size_ == capacity()) [[unlikely]]
      return emplace_grown(std::forward<A>(args)...);
    room_ |= holds;
    new (data_ + size_) T(std::forward<A>(args)...);
    return data_[size_++];
  }
  // Before `at`, shifting the rest on; the value is taken before anything moves.
  T* insert(const T* at, T&& value) {
    const std::size_t i = static_cast<std::size_t>(at - data_);
    T v(std::move(value));
    emplace_back(std::move(v));
    for (std::size_t k = size_ - 1; k > i; --k) std::swap(data_[k], data_[k - 1]);
    return data_ + i;
  }
  T* erase(const T* at) {
    const std::size_t i = static_cast<std::size_t>(at - data_);
    for (std::size_t k = i; k + 1 < size_; ++k) std::swap(data_[k], data_[k + 1]);
    pop_back();
    return data_ + i;
  }

  bool operator==(const TreeList& o) const {
    if (size_ != o.size_) return false;
    for (std::size_t i = 0; i < size_; ++i)
      if (!(data_[i] == o.data_[i])) return false;
    return true;
  }

 private:
  // The top bit of `room_`: some element may hold something to give back.
  static constexpr std::uint32_t holds = std::uint32_t{1} << 31;
  static constexpr std::size_t longest = holds - 1;

  template <class P>
  P* changing(P* p) noexcept {
    room_ |= holds;
    return p;
  }
  std::size_t next_capacity() const { return capacity() == 0 ? 4 : 2 * capacity(); }
  // The new element is made before any old one moves, so it may be made
  // from one of them.
  template <class... A>
  [[gnu::noinline]] T& emplace_grown(A&&... args) {
    const std::uint32_t n = size_;
    TreeList grown;
    grown.reserve(next_capacity());
    new (grown.data_ + n) T(std::forward<A>(args)...);
    relocate_into(grown, n);
    grown.size_ = n + 1;
    grown.room_ |= holds;
    swap(grown);
    return data_[n];
  }
  // Moves the first n elements into `to` (whose room suffices), leaving this empty of them.
  void relocate_into(TreeList& to, std::size_t n) noexcept {
    for (std::size_t i = 0; i < n; ++i) {
      new (to.data_ + i) T(std::move(data_[i]));
      data_[i].~T();
    }
    size_ = 0;
  }
  void regrow(std::size_t n, std::size_t keep) {
    if (n > longest) tree_list_too_long();
    TreeList grown;
    grown.data_ = static_cast<T*>(tree_allocate(n * sizeof(T)));
    grown.room_ = static_cast<std::uint32_t>(n) | (room_ & holds);
    relocate_into(grown, keep);
    grown.size_ = static_cast<std::uint32_t>(keep);
    swap(grown);
  }

  T* data_ = nullptr;
  std::uint32_t size_ = 0;
  std::uint32_t room_ = 0;  // the capacity, and `holds`
};

}  // namespace detail

// The key of an object's member: up to 15 bytes in place, a longer one on
// the heap. Sixteen bytes that move by copy: members are moved and dropped
// by the million.
class Key {
 public:
  Key() noexcept { bytes_[15] = 0; }
  Key(std::string_view s) {
    if (s.size() < 16) {
      // Short keys, the common case, are copied in line.
      copy_short(s.data(), s.size());
      bytes_[15] = static_cast<char>(s.size());
    } else {
      assign_long(s);
    }
  }
  Key(const char* s) : Key(std::string_view(s)) {}
  Key(const std::string& s) : Key(std::string_view(s)) {}
  Key(const Key& o) {
    if (o.heap()) assign_long(o.view());
    else std::memcpy(bytes_, o.bytes_, 16);
  }
  Key(Key&& o) noexcept {
    std::memcpy(bytes_, o.bytes_, 16);
    o.bytes_[15] = 0;
  }
  Key& operator=(const Key& o) {
    if (this != &o) {
      Key copy(o);
      *this = std::move(copy);
    }
    return *this;
  }
  Key& operator=(Key&& o) noexcept {
    if (this != &o) {
      release();
      std::memcpy(bytes_, o.bytes_, 16);
      o.bytes_[15] = 0;
    }
    return *this;
  }
  ~Key() {
    if (heap()) release_heap();
  }

  std::string_view view() const noexcept {
    if (!heap()) return {bytes_, static_cast<std::size_t>(bytes_[15])};
    const char* p;
    std::uint32_t n;
    std::memcpy(&p, bytes_, sizeof p);
    std::memcpy(&n, bytes_ + 8, sizeof n);
    return {p, n};
  }
  operator std::string_view() const noexcept { return view(); }
  std::size_t size() const noexcept { return view().size(); }
  bool empty() const noexcept { return size() == 0; }
  // Holds nothing to give back.
  bool in_place() const noexcept { return !heap(); }

  friend bool operator==(const Key& a, std::string_view b) noexcept { return a.view() == b; }
  friend auto operator<=>(const Key& a, std::string_view b) noexcept { return a.view() <=> b; }

 private:
  static constexpr char on_heap = static_cast<char>(0xFF);
  void copy_short(const char* p, std::size_t n) noexcept { detail::copy_small(bytes_, p, n); }
  bool heap() const noexcept { return bytes_[15] == on_heap; }
  // A key of 16 bytes or more, on the heap.
  void assign_long(std::string_view s);
  void release() noexcept {
    if (heap()) release_heap();
  }
  void release_heap() noexcept;

  // In place: the bytes, then the length in the last byte. On the heap: a
  // pointer, a 32-bit length, and `on_heap` in the last byte.
  char bytes_[16];
};

// The members of an object, ordered by key in byte order, one per key: a
// sorted vector rather than a node per member, since trees are built and
// read far more often than single members are added.
class Object {
 public:
  using Member = std::pair<Key, Value>;
  using Members = detail::TreeList<Member>;
  using iterator = Members::iterator;
  using const_iterator = Members::const_iterator;

  Object() = default;
  // As a map's: of members given twice, the first is kept.
  Object(std::initializer_list<Member> members);
  // Members whose keys are all different, in any order.
  static Object from_members(Members members);
  // Members whose keys are all different and already in byte order, as a
  // reader that sorted them hands them over.
  static Object from_sorted_members(Members members) {
    Object o;
    o.members_ = std::move(members);
    return o;
  }

  // Keys must not be changed through an iterator.
  // Defined after Value: a member's type is complete only there.
  iterator begin();
  iterator end();
  const_iterator begin() const;
  const_iterator end() const;
  std::size_t size() const;
  bool empty() const;
  const Members& members() const { return members_; }

  iterator find(std::string_view key);
  const_iterator find(std::string_view key) const;
  bool contains(std::string_view key) const;
  std::size_t count(std::string_view key) const;
  // The member of the key, added as null when absent.
  Value& operator[](std::string_view key);
  std::pair<iterator, bool> insert_or_assign(std::string_view key, Value v);
  std::pair<iterator, bool> try_emplace(std::string_view key, Value v);
  std::pair<iterator, bool> emplace(std::string_view key, Value v);
  std::pair<iterator, bool> insert(Member member);
  // The member of the key; panics when absent, as a map's throws.
  Value& at(std::string_view key);
  const Value& at(std::string_view key) const;
  std::size_t erase(std::string_view key);
  void clear();

  bool operator==(const Object& other) const;

 private:
  iterator lower_bound(std::string_view key);

  Members members_;
};

// A parsed JSON document held in memory. Objects keep their members ordered by
// key in byte order, so text printed from a tree lists members alphabetically.
class Value {
 public:
  using Array = detail::TreeList<Value>;
  using Object = json::Object;
  enum class Kind : std::uint8_t { Null, Bool, Number, String, Array, Object };

  Value() {}
  Value(std::nullptr_t) {}
  Value(bool b) : kind_(Kind::Bool), b_(b) {}
  Value(double f) : kind_(Kind::Number), n_(Number::float_(f)) {}
  Value(std::uint64_t u) : kind_(Kind::Number), n_(Number::unsigned_(u)) {}
  Value(std::int64_t i) : kind_(Kind::Number), n_(i >= 0 ? Number::unsigned_(static_cast<std::uint64_t>(i)) : Number::signed_(i)) {}
  Value(int i) : Value(static_cast<std::int64_t>(i)) {}
  Value(Number n) : kind_(Kind::Number), n_(n) {}
  // A string is held as a key is: up to 15 bytes in place (most strings of
  // a document are names and tags that short), a longer one in the tree's
  // blocks.
  Value(std::string_view s) : kind_(Kind::String), str_(s) {}
  Value(const std::string& s) : Value(std::string_view(s)) {}
  Value(const char* s) : Value(std::string_view(s)) {}
  Value(Array a) : kind_(Kind::Array), a_(std::move(a)) {}
  Value(Object o) : kind_(Kind::Object), o_(std::move(o)) {}

  Value(const Value& v) { copy_from(v); }
  [[gnu::always_inline]] Value(Value&& v) noexcept { take(v); }
  Value& operator=(const Value& v) {
    if (this != &v) {
      Value copy(v);
      destroy();
      take(copy);
    }
    return *this;
  }
  [[gnu::always_inline]] Value& operator=(Value&& v) noexcept {
    if (kind_ < Kind::String && this != &v) {
      // Nothing held here: the value given cannot live inside this one.
      take(v);
      return *this;
    }
    return assign_held(v);
  }
  ~Value() { destroy(); }

  Kind kind() const { return kind_; }
  bool is_null() const { return kind_ == Kind::Null; }
  // A string short enough to be held in place.
  bool holds_in_place() const { return kind_ == Kind::String && str_.in_place(); }

  const bool* as_bool() const { return kind_ == Kind::Bool ? &b_ : nullptr; }
  const Number* as_number() const { return kind_ == Kind::Number ? &n_ : nullptr; }
  std::optional<std::string_view> as_string() const {
    if (kind_ == Kind::String) return str_.view();
    return std::nullopt;
  }
  const Array* as_array() const { return kind_ == Kind::Array ? &a_ : nullptr; }
  Array* as_array() { return kind_ == Kind::Array ? &a_ : nullptr; }
  const Object* as_object() const { return kind_ == Kind::Object ? &o_ : nullptr; }
  Object* as_object() { return kind_ == Kind::Object ? &o_ : nullptr; }

  // The member of an object, or nullptr.
  const Value* get(std::string_view key) const;

  bool operator==(const Value& other) const;

  // A value is itself written and read like any record.
  void write_json(Writer& w) const;
  static Status read_json(Source& s, Value& out);

 private:
  // A tagged union of its own rather than std::variant: trees hold millions
  // of values, and building, moving and dropping a scalar then costs a test
  // of the kind, not a call through a table.
  void copy_from(const Value& v);
  // Through a temporary: the value given may live inside this one.
  Value& assign_held(Value& v) noexcept;
  // Moves what v holds here (nothing is held here yet), leaving v null.
  [[gnu::always_inline]] void take(Value& v) noexcept {
    // Tests in the order of how often each kind is moved, rather than a
    // jump through a table, whose target changes from one value to the next.
    const Kind k = v.kind_;
    if (k == Kind::Number) [[likely]] {
      n_ = v.n_;
    } else if (k == Kind::Object) {
      new (&o_) Object(std::move(v.o_));
      v.o_.~Object();
    } else if (k == Kind::Array) {
      new (&a_) Array(std::move(v.a_));
      v.a_.~Array();
    } else if (k == Kind::String) {
      new (&str_) Key(std::move(v.str_));
      v.str_.~Key();
    } else if (k == Kind::Bool) {
      b_ = v.b_;
    }
    kind_ = k;
    v.kind_ = Kind::Null;
  }
  void destroy() noexcept {
    if (kind_ >= Kind::String) destroy_heavy();
    kind_ = Kind::Null;
  }
  void destroy_heavy() noexcept;

  Kind kind_ = Kind::Null;
  union {
    bool b_;
    Number n_;
    Key str_;
    Array a_;
    Object o_;
  };
};

// Whether dropping a list's element would give nothing back.
inline bool holds_nothing(const Value& v) {
  return v.kind() < Value::Kind::String || (v.kind() == Value::Kind::String && v.holds_in_place());
}
inline bool holds_nothing(const Object::Member& m) { return m.first.in_place() && holds_nothing(m.second); }

inline Object::iterator Object::begin() { return members_.begin(); }
inline Object::iterator Object::end() { return members_.end(); }
inline Object::const_iterator Object::begin() const { return members_.begin(); }
inline Object::const_iterator Object::end() const { return members_.end(); }
inline std::size_t Object::size() const { return members_.size(); }
inline bool Object::empty() const { return members_.empty(); }
inline std::size_t Object::count(std::string_view key) const { return contains(key) ? 1 : 0; }
inline void Object::clear() { members_.clear(); }

// ---------------------------------------------------------------------------
// Back ends

// Compact text (indent empty, no line breaks) or pretty text (each member on
// its own line, one indent deeper than its object), appended to `out`. While
// it writes, `out` is sized to its capacity and written through a cursor;
// finish() (or the destructor) trims it to the text written.
class TextWriter final : public Writer {
 public:
  explicit TextWriter(std::string& out, bool pretty = false, std::string_view indent = "  ");
  ~TextWriter() override { finish(); }
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;
  void finish();

  void bool_(bool v) override;
  void unsigned_(std::uint64_t v) override;
  void signed_(std::int64_t v) override;
  void float_(double v) override;
  void float32(float v) override;
  void string(std::string_view v) override;
  void none() override;
  void some() override {}
  void open_record(std::string_view) override { open('{'); }
  bool field(std::string_view key) override;
  void close_record() override { close('}'); }
  void open_list() override { open('['); }
  void element() override;
  void close_list() override { close(']'); }
  void open_tuple() override { open('['); }
  void close_tuple() override { close(']'); }
  void open_newtype(std::string_view) override {}
  void close_newtype() override {}
  void unit_variant(std::string_view name, std::uint32_t, std::string_view) override { string(name); }
  void open_newtype_variant(std::string_view name, std::uint32_t) override;
  void close_newtype_variant() override { close('}'); }
  void open_struct_variant(std::string_view name, std::uint32_t) override;
  void close_struct_variant() override;
  void open_tagged(std::string_view tag_key, std::string_view variant, std::string_view) override;
  void close_tagged() override { close('}'); }

 private:
  void open(char c);
  void close(char c);
  void newline();
  // Room for n more bytes at the cursor.
  char* room(std::size_t n) {
    if (static_cast<std::size_t>(end_ - pos_) < n) grow(n);
    return pos_;
  }
  void grow(std::size_t n);
  void put(char c) { *room(1) = c, ++pos_; }
  void put(std::string_view s);

  std::string& out_;
  char* pos_ = nullptr;
  char* end_ = nullptr;
  bool finished_ = false;
  bool pretty_;
  std::string_view indent_;
  std::size_t depth_ = 0;  // open containers
  bool first_ = true;      // nothing written yet in the innermost open container
};

// Builds a value tree.
class ValueWriter final : public Writer {
 public:
  Value take() { return std::move(root_); }

  void bool_(bool v) override { put(Value(v)); }
  void unsigned_(std::uint64_t v) override { put(Value(v)); }
  void signed_(std::int64_t v) override { put(Value(v)); }
  void float_(double v) override;
  void float32(float v) override { float_(static_cast<double>(v)); }
  void string(std::string_view v) override { put(Value(v)); }
  void none() override { put(Value()); }
  void some() override {}
  void open_record(std::string_view) override { open(Value(Value::Object{})); }
  bool field(std::string_view key) override {
    key_ = key;
    return true;
  }
  void close_record() override { stack_.pop_back(); }
  void open_list() override { open(Value(Value::Array{})); }
  void element() override {}
  void close_list() override { stack_.pop_back(); }
  void open_tuple() override { open_list(); }
  void close_tuple() override { close_list(); }
  void open_newtype(std::string_view) override {}
  void close_newtype() override {}
  void unit_variant(std::string_view name, std::uint32_t, std::string_view) override { string(name); }
  void open_newtype_variant(std::string_view name, std::uint32_t) override;
  void close_newtype_variant() override { stack_.pop_back(); }
  void open_struct_variant(std::string_view name, std::uint32_t) override;
  void close_struct_variant() override {
    stack_.pop_back();
    stack_.pop_back();
  }
  void open_tagged(std::string_view tag_key, std::string_view variant, std::string_view) override;
  void close_tagged() override { stack_.pop_back(); }

 private:
  Value* put(Value v);
  void open(Value container) { stack_.push_back(put(std::move(container))); }

  Value root_;
  std::vector<Value*> stack_;
  std::string key_;
};

// The one-line diagnostic text: `Vec2 { x: 1.5, y: -2.0 }`.
class TextFormWriter final : public Writer {
 public:
  explicit TextFormWriter(std::string& out) : out_(out) {}

  void bool_(bool v) override { out_ += v ? "true" : "false"; }
  void unsigned_(std::uint64_t v) override { out_ += std::to_string(v); }
  void signed_(std::int64_t v) override { out_ += std::to_string(v); }
  void float_(double v) override;
  void float32(float v) override;
  void string(std::string_view v) override;
  void none() override { out_ += "None"; }
  void some() override { out_ += "Some("; }
  void end_some() override { out_ += ')'; }
  void open_record(std::string_view type_name) override;
  bool field(std::string_view key) override;
  void close_record() override;
  void open_list() override;
  void element() override;
  void close_list() override;
  void open_tuple() override;
  void close_tuple() override;
  void open_newtype(std::string_view type_name) override;
  void close_newtype() override { out_ += ')'; }
  void unit_variant(std::string_view, std::uint32_t, std::string_view shown) override { out_ += shown; }
  void open_newtype_variant(std::string_view name, std::uint32_t) override { open_newtype(name); }
  void close_newtype_variant() override { out_ += ')'; }
  void open_struct_variant(std::string_view name, std::uint32_t) override { open_record(name); }
  void close_struct_variant() override { close_record(); }
  void open_tagged(std::string_view, std::string_view, std::string_view shown) override { open_record(shown); }
  void close_tagged() override { close_record(); }
  bool honours_omission() const override { return false; }

 private:
  std::string& out_;
  std::vector<std::uint32_t> counts_;
};


// ---------------------------------------------------------------------------
// Entry points

// Reads a whole document from text: nothing but whitespace may follow it.
Status read_document(std::string_view text, FunctionRef<Status(Source&)> read);
Status read_tree(const Value& v, FunctionRef<Status(Source&)> read);
// A whole document as a value tree in which a key given twice in one
// object holds the last of its values. Only a format that reads so (the
// world state) uses it; every other reader refuses a repeated key.
Result<Value> tree_keeping_last_values(std::string_view text);
// The same, with `then` run between reading the value and refusing trailing
// text, for readers whose later steps are reported before a fault at the
// end of the text. A failure of `then` is returned as it is.
Status read_document_then(std::string_view text, FunctionRef<Status(Source&)> read,
                          FunctionRef<Status()> then);

namespace detail {

// Text is written into a buffer each thread keeps (up to a bound), then
// copied out at its final size: growing a fresh string page by page for
// every document costs more than the writing. A text written while another
// is being written (from inside a custom form) gets a buffer of its own.
class TextBuffer {
 public:
  TextBuffer();
  ~TextBuffer();
  TextBuffer(const TextBuffer&) = delete;
  TextBuffer& operator=(const TextBuffer&) = delete;
  std::string& text() { return *text_; }

 private:
  std::string* text_;
  std::string own_;
  bool shared_ = false;
};

}  // namespace detail

template <class T>
std::string to_string(const T& v) {
  detail::TextBuffer buffer;
  TextWriter w(buffer.text());
  write_value(w, v);
  w.finish();
  return std::string(buffer.text());
}

template <class T>
std::string to_string_pretty(const T& v, std::string_view indent) {
  detail::TextBuffer buffer;
  TextWriter w(buffer.text(), true, indent);
  write_value(w, v);
  w.finish();
  return std::string(buffer.text());
}

template <class T>
Value to_value(const T& v) {
  ValueWriter w;
  write_value(w, v);
  return w.take();
}

template <class T>
std::string to_text(const T& v) {
  std::string out;
  TextFormWriter w(out);
  write_value(w, v);
  return out;
}

template <class T>
Result<T> from_str(std::string_view text) {
  T out{};
  if (auto st = read_document(text, [&](Source& s) { return read_value(s, out); }); !st)
    return std::unexpected(st.error().text());
  return out;
}

template <class T>
Result<T> from_value(const Value& v) {
  T out{};
  if (auto st = read_tree(v, [&](Source& s) { return read_value(s, out); }); !st)
    return std::unexpected(st.error().text());
  return out;
}

}  // namespace sim::json
