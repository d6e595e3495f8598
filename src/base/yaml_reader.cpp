#include "base/yaml_reader.h"

#include <yaml.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/format.h"
#include "base/slot_table.h"
#include "base/text.h"
#include "base/text_hash.h"
#include "base/yaml_scalar.h"

namespace vorn::base {

namespace {

// Bounds that keep a hostile document from exhausting time, memory or the call stack of
// whoever walks the decoded tree.
constexpr size_t kMaxDepth = 1000;
constexpr uint64_t kAliasBudgetPerEvent = 100;
constexpr uint64_t kAliasBudgetBase = 10000;
// Scalar bytes that aliases may copy: four times the input, plus a margin for small files.
constexpr uint64_t kAliasTextBudgetPerInputByte = 4;
constexpr uint64_t kAliasTextBudgetBase = 1 << 20;

constexpr uint32_t kNoFrame = std::numeric_limits<uint32_t>::max();

// Finds duplicate text keys among the entries of a mapping being built: a linear search while
// the mapping is small, a slot table of entry positions beyond that, so that a mapping of any
// size is checked in linear time.
class KeyIndex {
 public:
  void clear() {
    slots_.clear();
    present_ = 0;
  }

  // The position of `key` among `entries`, or -1. Kept inline for the common answer: a new
  // key of a small mapping nearly always differs from every earlier one in length or end bytes.
  [[gnu::always_inline]] int64_t find(const std::vector<Mapping::Entry>& entries, std::string_view key) const {
    if (slots_.size() == 0 && (present_ & bitOf(key)) == 0) return -1;
    return search(entries, key);
  }

  // Records the last entry, which was just appended.
  [[gnu::always_inline]] void added(const std::vector<Mapping::Entry>& entries) {
    const size_t n = entries.size();
    if (n <= kLinearLimit) {
      present_ |= bitOf(entries.back().first);
      return;
    }
    index(entries, n);
  }

 private:
  static constexpr size_t kLinearLimit = 8;
  struct Slot {
    static constexpr uint32_t npos = UINT32_MAX;
    uint32_t hash = 0;
    uint32_t position = npos;
  };

  // `find` past the filter: each earlier key in turn, or the table.
  [[gnu::noinline]] int64_t search(const std::vector<Mapping::Entry>& entries, std::string_view key) const {
    if (slots_.size() == 0) {
      for (size_t i = 0; i < entries.size(); ++i) {
        if (sameText(entries[i].first, key)) return static_cast<int64_t>(i);
      }
      return -1;
    }
    const Slot* slot = slots_.find(hashText(key), [&](const Slot& s) { return sameText(entries[s.position].first, key); });
    return slot == nullptr ? -1 : static_cast<int64_t>(slot->position);
  }

  // `added` past the linear limit: indexes every entry the first time, the last one after.
  [[gnu::noinline]] void index(const std::vector<Mapping::Entry>& entries, size_t n) {
    for (size_t i = slots_.size() == 0 ? 0 : n - 1; i < n; ++i) {
      // The entries' keys are distinct: none is compared.
      slots_.insert(Slot{static_cast<uint32_t>(hashText(entries[i].first)), static_cast<uint32_t>(i)},
                    [](const Slot&) { return false; });
    }
  }

  // One of 64 bits, from the length and the bytes at both ends; empty text has its own.
  [[gnu::always_inline]] static uint64_t bitOf(std::string_view key) {
    if (key.empty()) return 1;
    const auto first = static_cast<unsigned char>(key.front());
    const auto last = static_cast<unsigned char>(key.back());
    return uint64_t{1} << ((key.size() * 7 + first * 3 + last) & 63);
  }
  SlotTable<Slot> slots_;
  uint64_t present_ = 0;  // bitOf each key, while the search is linear
};

// One open collection. Frames are kept per nesting level and reused by every collection that
// opens at that level. A collection is built in place, in storage reserved for the size its
// predecessor in the same place had (`SizeHints`), and moves whole into its value when it is
// closed: a contract repeats its shapes (every workload holds the same few mappings), so
// nearly every collection costs one allocation and no element is moved twice.
struct Frame {
  bool isMap = false;
  bool anyKeys = false;  // a key that is not text has been seen: entries move to `anyEntries`
  bool hasPendingKey = false;
  uint32_t id = 0;
  uint32_t line = 0;
  uint32_t hintSlot = 0;  // where its size is remembered for the next collection in its place
  std::string anchor;
  List items;                           // a sequence's values
  std::vector<Mapping::Entry> entries;  // a mapping's entries while every key is text
  KeyIndex keyIndex;                    // over `entries`
  AnyMap anyEntries;
  std::unordered_map<std::string, uint32_t> keyPositions;  // by key code, once `anyKeys`
  std::vector<uint32_t> keyLines;
  std::string pendingText;  // the key awaiting its value, while every key is text
  Value pendingKey;         // the key awaiting its value, once `anyKeys`
  uint32_t pendingKeyLine = 0;
  // The document's running counts of nodes and scalar bytes (aliases expanded) before this
  // collection opened: what its subtree holds is their growth until it closes, so a scalar
  // need not be counted into the collection that holds it.
  uint64_t nodesBefore = 0;
  uint64_t textBefore = 0;
  uint32_t height = 1;  // collection levels in this subtree, aliases expanded

  void open(bool map, uint32_t frameId, uint32_t atLine, std::string_view anchorName, uint32_t slot,
            uint32_t expected, uint64_t nodesSoFar, uint64_t textSoFar) {
    isMap = map;
    anyKeys = false;
    hasPendingKey = false;
    id = frameId;
    line = atLine;
    hintSlot = slot;
    // Nearly no collection is anchored; clearing spares the general assignment.
    if (anchorName.empty()) {
      anchor.clear();
    } else {
      anchor.assign(anchorName);
    }
    // What the last collection left here has moved into its value; reserving on an empty
    // vector allocates exactly `expected`.
    if (map) {
      entries.clear();
      if (expected > 0) entries.reserve(expected);
    } else {
      items.clear();
      if (expected > 0) items.reserve(expected);
    }
    keyIndex.clear();
    keyLines.clear();
    nodesBefore = nodesSoFar;
    textBefore = textSoFar;
    height = 1;
  }

  size_t mapSize() const { return anyKeys ? anyEntries.size() : entries.size(); }
  // Gives the pending text key its value, made in place from `source`.
  template <typename Source>
  void settleTextEntry(Source&& source) {
    entries.emplace_back(std::piecewise_construct, std::forward_as_tuple(std::move(pendingText)),
                         std::forward_as_tuple(std::forward<Source>(source)));
    keyIndex.added(entries);
    keyLines.push_back(pendingKeyLine);
    hasPendingKey = false;
  }
  const Value& valueAt(size_t i) const {
    if (!isMap) return items[i];
    return anyKeys ? anyEntries[i].second : entries[i].second;
  }
  Value keyAt(size_t i) const {
    if (i == mapSize()) {
      return anyKeys ? pendingKey : Value(pendingText);
    }
    return anyKeys ? anyEntries[i].first : Value(entries[i].first);
  }
};

// Where a node sits: the collection that holds it and its place there.
struct Place {
  uint32_t frame = kNoFrame;
  uint32_t index = 0;
  bool isKey = false;
};

struct Anchor {
  bool complete = false;
  Place place;
  uint64_t nodes = 0;
  uint64_t textBytes = 0;
  uint32_t height = 0;
};

// A byte string that equal scalar keys share and unequal ones do not.
std::string keyCode(const Value& v) {
  std::string out(1, static_cast<char>(v.kind()));
  if (v.isFloat()) {
    double d = v.asFloat();
    char bits[sizeof d];
    std::memcpy(bits, &d, sizeof d);
    out.append(bits, sizeof bits);
  } else if (!v.isNull()) {
    appendDefaultText(out, v);
  }
  return out;
}

// The collection built in `from`, leaving `from` empty. Storage that turned out more than
// twice too large is given up for storage of exactly the size, so a document cannot make its
// tree much larger than what it holds by misleading the size hints.
template <typename T>
std::vector<T> takeBuilt(std::vector<T>& from) {
  std::vector<T> out;
  if (from.size() * 2 >= from.capacity()) {
    out.swap(from);
    return out;
  }
  out.reserve(from.size());
  for (T& item : from) out.push_back(std::move(item));
  std::vector<T>().swap(from);
  return out;
}

// The size of the last collection closed in each place, a place being a nesting level and a
// position in the parent (the later positions of a long parent share the last slot). Hints
// are capped, so a misleading one reserves little.
class SizeHints {
 public:
  static uint32_t slotOf(size_t depth, size_t position) {
    return static_cast<uint32_t>(depth * kPositions + std::min(position, kPositions - 1));
  }
  uint32_t expected(uint32_t slot) const { return slot < hints_.size() ? hints_[slot] : 0; }
  void closed(uint32_t slot, size_t size) {
    if (slot >= hints_.size()) hints_.resize(slot + kPositions, 0);
    hints_[slot] = static_cast<uint32_t>(std::min<size_t>(size, kMostExpected));
  }

 private:
  static constexpr size_t kPositions = 16;
  static constexpr size_t kMostExpected = 64;
  std::vector<uint32_t> hints_;
};

// A scalar known to be text, still in the parser's buffer: it is copied once, straight into
// its place (or into the pending key), without passing through an intermediate value.
struct TextNode {
  std::string_view text;
};

// The slot every event of a read is parsed into; libyaml's own delete releases each event.
class Event {
 public:
  Event() { std::memset(&event_, 0, sizeof event_); }
  ~Event() { yaml_event_delete(&event_); }
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  // Releases the last event, leaving the slot for the next.
  void reset() { yaml_event_delete(&event_); }
  yaml_event_t* get() { return &event_; }
  const yaml_event_t& operator*() const { return event_; }

 private:
  yaml_event_t event_;
};

std::string_view text(const yaml_char_t* s) {
  return s == nullptr ? std::string_view() : std::string_view(reinterpret_cast<const char*>(s));
}

}  // namespace

struct YamlDecoder::Impl {
  explicit Impl(std::string_view in) : bytes(in) {
    // A parser that could not allocate its buffers holds that memory error, which the first read
    // reports; it is given no input.
    if (!yaml_parser_initialize(&parser)) return;
    yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  }
  ~Impl() { yaml_parser_delete(&parser); }

  Result<std::optional<Value>> readDocument();

 private:
  Error parserError() const;
  Error lineError(uint32_t line, std::string_view problem) const;
  Status beginCollection(const yaml_event_t& e, bool isMap);
  Status endCollection();
  Status scalar(const yaml_event_t& e);
  bool placeText(const yaml_event_t& e);
  Status alias(const yaml_event_t& e);
  template <typename Node>
  Status deliver(Node&& node, uint64_t nodes, uint64_t textBytes, uint32_t height, uint32_t line,
                 std::string_view anchor, uint32_t closedFrame);
  Status takeKey(Frame& f, Value&& key, uint32_t line);
  Status takeTextKey(Frame& f, std::string_view key, uint32_t line);
  void switchToAnyKeys(Frame& f);
  const Value* closedValue(uint32_t frame);
  Value copyAt(const Place& p);
  bool isOpen(uint32_t frame) const { return frame < openPos.size() && openPos[frame] >= 0; }
  // A new id for the collection open at `level`, whose place is then kept track of.
  uint32_t placeId(size_t level) {
    const auto id = static_cast<uint32_t>(closedPlace.size());
    closedPlace.emplace_back();
    closedMemo.push_back(nullptr);
    openPos.push_back(static_cast<int32_t>(level));
    return id;
  }
  // Places matter only to an alias, which can only name an anchor: until the first anchor of a
  // document no collection is given an id. The collections open then hold whatever is anchored
  // from here on, and take their ids now.
  void trackPlaces() {
    if (tracking) return;
    tracking = true;
    for (size_t level = 0; level < depth; ++level) frames[level].id = placeId(level);
  }
  Frame& frameOf(uint32_t frame) { return frames[static_cast<size_t>(openPos[frame])]; }

 public:
  std::string_view bytes;
  yaml_parser_t parser;
  bool ended = false;
  std::optional<Error> failure;

 private:
  // State of the document being composed.
  std::vector<Frame> frames;  // frames[0, depth) are open; the rest wait to be reused
  size_t depth = 0;
  std::optional<Value> root;
  std::unordered_map<std::string, Anchor> anchors;
  bool tracking = false;                 // whether collections are given ids yet
  std::vector<Place> closedPlace;        // by frame id: where the finished collection went
  std::vector<int32_t> openPos;          // by frame id: position on the stack, or -1
  std::vector<const Value*> closedMemo;  // by frame id: the finished value, once its parent is finished
  std::vector<uint32_t> chain;
  SizeHints sizeHints;
  uint64_t events = 0;
  uint64_t expanded = 0;
  uint64_t expandedTextBytes = 0;
  uint64_t textSeen = 0;  // scalar bytes so far, aliases expanded
};

Error YamlDecoder::Impl::lineError(uint32_t line, std::string_view problem) const {
  return errorf("yaml: line %d: %s", line, problem);
}

Error YamlDecoder::Impl::parserError() const {
  std::string_view problem = parser.problem != nullptr ? std::string_view(parser.problem)
                                                       : std::string_view("unknown problem parsing YAML content");
  if (parser.error == YAML_MEMORY_ERROR) return Error("yaml: out of memory");
  uint64_t line = 0;
  if (parser.error == YAML_READER_ERROR) {
    // Reader problems carry a byte offset rather than a position.
    const size_t end = std::min(bytes.size(), parser.problem_offset);
    line = 1 + static_cast<uint64_t>(std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
  } else {
    line = parser.problem_mark.line + 1;
  }
  return errorf("yaml: line %d: %s", line, problem);
}

// Places an untagged, unanchored scalar that reads as text in a list or a text-keyed mapping,
// nearly every scalar of a contract, straight into its place; false, having changed nothing,
// for any other scalar, and for a duplicate key, which `scalar` then reports.
[[gnu::always_inline]] inline bool YamlDecoder::Impl::placeText(const yaml_event_t& e) {
  const auto& s = e.data.scalar;
  if (s.tag != nullptr || s.anchor != nullptr || depth == 0) return false;
  const std::string_view raw(reinterpret_cast<const char*>(s.value), s.length);
  if (s.style == YAML_PLAIN_SCALAR_STYLE && !plainScalarIsPlainlyText(raw)) return false;
  Frame& top = frames[depth - 1];
  if (!top.isMap) {
    top.items.emplace_back(raw);
  } else if (top.anyKeys) {
    return false;
  } else if (top.hasPendingKey) {
    top.settleTextEntry(raw);
  } else {
    if (top.keyIndex.find(top.entries, raw) >= 0) return false;
    top.pendingText.assign(raw);
    top.hasPendingKey = true;
    top.pendingKeyLine = static_cast<uint32_t>(e.start_mark.line + 1);
  }
  ++expanded;
  textSeen += raw.size();
  return true;
}

Result<std::optional<Value>> YamlDecoder::Impl::readDocument() {
  bool inDocument = false;
  Event ev;
  while (true) {
    ev.reset();
    if (!yaml_parser_parse(&parser, ev.get())) return parserError();
    const yaml_event_t& e = *ev;
    if (inDocument) ++events;
    switch (e.type) {
      case YAML_STREAM_START_EVENT:
        break;
      case YAML_NO_EVENT:
        // Only a parser that has failed or finished produces no event, and it does so forever.
        if (parser.error != YAML_NO_ERROR) return parserError();
        [[fallthrough]];
      case YAML_STREAM_END_EVENT:
        ended = true;
        return std::optional<Value>();
      case YAML_DOCUMENT_START_EVENT:
        inDocument = true;
        depth = 0;
        root.reset();
        anchors.clear();
        tracking = false;
        closedPlace.clear();
        openPos.clear();
        closedMemo.clear();
        events = 1;
        expanded = 0;
        expandedTextBytes = 0;
        textSeen = 0;
        break;
      case YAML_DOCUMENT_END_EVENT: {
        inDocument = false;
        Value out = root ? std::move(*root) : Value();
        root.reset();
        anchors.clear();
        // The scratch space served this document; the next one (rare) builds its own.
        frames.clear();
        frames.shrink_to_fit();
        return std::optional<Value>(std::move(out));
      }
      case YAML_SCALAR_EVENT:
        if (!placeText(e)) VORN_CHECK(scalar(e));
        break;
      case YAML_ALIAS_EVENT:
        VORN_CHECK(alias(e));
        break;
      case YAML_SEQUENCE_START_EVENT:
        VORN_CHECK(beginCollection(e, false));
        break;
      case YAML_MAPPING_START_EVENT:
        VORN_CHECK(beginCollection(e, true));
        break;
      case YAML_SEQUENCE_END_EVENT:
      case YAML_MAPPING_END_EVENT:
        VORN_CHECK(endCollection());
        break;
    }
  }
}

Status YamlDecoder::Impl::beginCollection(const yaml_event_t& e, bool isMap) {
  const uint32_t line = static_cast<uint32_t>(e.start_mark.line + 1);
  if (depth >= kMaxDepth) return lineError(line, "exceeded max depth of 1000");
  std::string_view tag = isMap ? text(e.data.mapping_start.tag) : text(e.data.sequence_start.tag);
  std::string_view anchor = isMap ? text(e.data.mapping_start.anchor) : text(e.data.sequence_start.anchor);
  YamlTag t = classifyYamlTag(tag);
  if (t != YamlTag::None && t != YamlTag::NonSpecific && t != (isMap ? YamlTag::Map : YamlTag::Seq)) {
    if (t == YamlTag::Other) return lineError(line, "unsupported tag " + shortYamlTag(tag));
    return lineError(line, format("cannot decode %s as a %s", isMap ? "!!map" : "!!seq", shortYamlTag(tag)));
  }
  const uint64_t nodesSoFar = expanded++;
  if (!anchor.empty()) trackPlaces();
  const uint32_t id = tracking ? placeId(depth) : kNoFrame;
  size_t position = 0;
  if (depth > 0) {
    const Frame& parent = frames[depth - 1];
    position = parent.isMap ? parent.mapSize() : parent.items.size();
  }
  const uint32_t slot = SizeHints::slotOf(depth, position);
  if (depth == frames.size()) frames.emplace_back();
  frames[depth].open(isMap, id, line, anchor, slot, sizeHints.expected(slot), nodesSoFar, textSeen);
  ++depth;
  if (!anchor.empty()) anchors[std::string(anchor)] = Anchor{};  // in progress: an alias to it is a cycle
  return Ok();
}

void YamlDecoder::Impl::switchToAnyKeys(Frame& f) {
  // The first key that is not text: the mapping keeps its keys as decoded from here on.
  f.anyKeys = true;
  f.anyEntries.clear();
  f.keyPositions.clear();
  f.anyEntries.reserve(f.entries.size() + 1);
  f.keyPositions.reserve(f.entries.size() + 1);
  for (auto& [k, v] : f.entries) {
    Value kv(std::move(k));
    f.keyPositions.emplace(keyCode(kv), static_cast<uint32_t>(f.anyEntries.size()));
    f.anyEntries.emplace_back(std::move(kv), std::move(v));
  }
  f.entries.clear();
  f.keyIndex.clear();
}

Status YamlDecoder::Impl::takeKey(Frame& f, Value&& key, uint32_t line) {
  int64_t first = -1;
  if (!f.anyKeys && key.isString()) {
    first = f.keyIndex.find(f.entries, key.asString());
    if (first < 0) f.pendingText = std::move(*key.stringIf());
  } else {
    if (!f.anyKeys) switchToAnyKeys(f);
    auto it = f.keyPositions.find(keyCode(key));
    if (it != f.keyPositions.end()) first = it->second;
    if (first < 0) f.pendingKey = std::move(key);
  }
  if (first >= 0) {
    return lineError(line, format("mapping key %q already defined at line %d", defaultText(key),
                                  f.keyLines[static_cast<size_t>(first)]));
  }
  f.hasPendingKey = true;
  f.pendingKeyLine = line;
  return Ok();
}

Status YamlDecoder::Impl::takeTextKey(Frame& f, std::string_view key, uint32_t line) {
  // Every key so far is text: `takeKey` without making a value of the key first.
  const int64_t first = f.keyIndex.find(f.entries, key);
  if (first >= 0) {
    return lineError(line, format("mapping key %q already defined at line %d", key,
                                  f.keyLines[static_cast<size_t>(first)]));
  }
  f.pendingText.clear();
  f.pendingText.append(key);
  f.hasPendingKey = true;
  f.pendingKeyLine = line;
  return Ok();
}

Status YamlDecoder::Impl::endCollection() {
  Frame& f = frames[--depth];
  if (f.id != kNoFrame) openPos[f.id] = -1;
  // `f` stays valid: delivering appends to the parent frame, which is already allocated.
  sizeHints.closed(f.hintSlot, f.isMap ? f.mapSize() : f.items.size());
  const uint64_t nodes = expanded - f.nodesBefore;
  const uint64_t textBytes = textSeen - f.textBefore;
  if (!f.isMap) return deliver(takeBuilt(f.items), nodes, textBytes, f.height, f.line, f.anchor, f.id);
  if (!f.anyKeys) {
    return deliver(Mapping::fromDistinct(takeBuilt(f.entries)), nodes, textBytes, f.height, f.line, f.anchor, f.id);
  }
  Value v(std::move(f.anyEntries));
  f.anyEntries = AnyMap();
  // Dropped rather than cleared: a huge table left here would make every later collection at
  // this level pay for clearing it.
  std::unordered_map<std::string, uint32_t>().swap(f.keyPositions);
  return deliver(std::move(v), nodes, textBytes, f.height, f.line, f.anchor, f.id);
}

Status YamlDecoder::Impl::scalar(const yaml_event_t& e) {
  const uint32_t line = static_cast<uint32_t>(e.start_mark.line + 1);
  const std::string_view raw(reinterpret_cast<const char*>(e.data.scalar.value), e.data.scalar.length);
  std::string_view tag = text(e.data.scalar.tag);
  const YamlTag t = classifyYamlTag(tag);
  const std::string_view anchor = text(e.data.scalar.anchor);
  ++expanded;
  textSeen += raw.size();
  // The untagged scalars go to their place without passing through an intermediate value.
  if (t == YamlTag::None || t == YamlTag::NonSpecific || t == YamlTag::Str) {
    const bool plain = t == YamlTag::None && e.data.scalar.style == YAML_PLAIN_SCALAR_STYLE;
    if (!plain || plainScalarIsPlainlyText(raw)) {
      return deliver(TextNode{raw}, 1, raw.size(), 0, line, anchor, kNoFrame);
    }
    return deliver(resolvePlainScalar(raw), 1, raw.size(), 0, line, anchor, kNoFrame);
  }
  if (t == YamlTag::Other) return lineError(line, "unsupported tag " + shortYamlTag(tag));
  Value r = resolvePlainScalar(raw);
  bool fits = false;
  switch (t) {
    case YamlTag::Int: fits = r.isInt() || r.isUint(); break;
    case YamlTag::Float:
      fits = r.isFloat() || r.isInt() || r.isUint();
      if (r.isInt()) r = Value(static_cast<double>(r.asInt()));
      if (r.isUint()) r = Value(static_cast<double>(r.asUint()));
      break;
    case YamlTag::Bool: fits = r.isBool(); break;
    case YamlTag::Null: fits = r.isNull(); break;
    case YamlTag::Timestamp: fits = r.isTime(); break;
    default: fits = false; break;
  }
  if (!fits) {
    return lineError(line, format("cannot decode %s `%s` as a %s", yamlTagOfKind(r), raw, shortYamlTag(tag)));
  }
  return deliver(std::move(r), 1, raw.size(), 0, line, anchor, kNoFrame);
}

const Value* YamlDecoder::Impl::closedValue(uint32_t frame) {
  // Climb to a collection whose place is known for good: one already resolved, or one held
  // by a collection that is still open. Values inside a finished collection never move again,
  // so what is resolved here is remembered and each collection is climbed through once.
  chain.clear();
  uint32_t f = frame;
  while (closedMemo[f] == nullptr) {
    const Place& p = closedPlace[f];
    if (p.frame == kNoFrame) return nullptr;
    if (isOpen(p.frame)) break;
    chain.push_back(f);
    f = p.frame;
  }
  const Value* cur = closedMemo[f];
  if (cur == nullptr) {
    const Place& p = closedPlace[f];
    cur = &frameOf(p.frame).valueAt(p.index);
  }
  while (!chain.empty()) {
    const uint32_t child = chain.back();
    chain.pop_back();
    const uint32_t index = closedPlace[child].index;
    if (cur->isList()) {
      cur = &cur->asList()[index];
    } else if (cur->isMap()) {
      cur = &cur->asMap().entries()[index].second;
    } else {
      cur = &cur->asAnyMap()[index].second;
    }
    closedMemo[child] = cur;
  }
  return cur;
}

Value YamlDecoder::Impl::copyAt(const Place& p) {
  if (isOpen(p.frame)) {
    const Frame& holder = frameOf(p.frame);
    return p.isKey ? holder.keyAt(p.index) : holder.valueAt(p.index);
  }
  const Value* c = closedValue(p.frame);
  if (c == nullptr) return Value();
  if (c->isList()) return c->asList()[p.index];
  if (c->isMap()) {
    const auto& entry = c->asMap().entries()[p.index];
    return p.isKey ? Value(entry.first) : entry.second;
  }
  const auto& entry = c->asAnyMap()[p.index];
  return p.isKey ? entry.first : entry.second;
}

Status YamlDecoder::Impl::alias(const yaml_event_t& e) {
  const uint32_t line = static_cast<uint32_t>(e.start_mark.line + 1);
  std::string_view name = text(e.data.alias.anchor);
  auto it = anchors.find(std::string(name));
  if (it == anchors.end()) return lineError(line, format("unknown anchor '%s' referenced", name));
  const Anchor& a = it->second;
  if (!a.complete) return lineError(line, format("anchor '%s' value contains itself", name));
  if (depth + a.height > kMaxDepth) return lineError(line, "exceeded max depth of 1000");
  // Count before copying, so a document built to multiply itself through aliases fails
  // before the copies are made.
  expanded += a.nodes;
  // Text is budgeted apart from nodes: a few aliases of one huge anchored scalar are few
  // nodes but could still copy the input many times over.
  expandedTextBytes += a.textBytes;
  textSeen += a.textBytes;
  if (expanded > kAliasBudgetPerEvent * events + kAliasBudgetBase ||
      expandedTextBytes > kAliasTextBudgetPerInputByte * bytes.size() + kAliasTextBudgetBase) {
    return Error("yaml: document is too large after expanding aliases");
  }
  return deliver(copyAt(a.place), a.nodes, a.textBytes, a.height, line, std::string_view(), kNoFrame);
}

template <typename Node>
Status YamlDecoder::Impl::deliver(Node&& node, uint64_t nodes, uint64_t textBytes, uint32_t height,
                                  uint32_t line, std::string_view anchor, uint32_t closedFrame) {
  using Plain = std::decay_t<Node>;
  constexpr bool isText = std::is_same_v<Plain, TextNode>;
  constexpr bool isCollection = std::is_same_v<Plain, List> || std::is_same_v<Plain, Mapping>;
  // What the value is made from, so that it is made where it is stored rather than moved there.
  const auto source = [&node]() -> decltype(auto) {
    if constexpr (isText) {
      return node.text;
    } else {
      return std::move(node);
    }
  };
  if (!anchor.empty()) trackPlaces();
  Place place;
  if (depth == 0) {
    root.emplace(source());
  } else {
    Frame& top = frames[depth - 1];
    place.frame = top.id;
    // A scalar adds no level: every collection counts itself as one.
    if constexpr (!isText) top.height = std::max(top.height, height + 1);
    if (!top.isMap) {
      place.index = static_cast<uint32_t>(top.items.size());
      top.items.emplace_back(source());
    } else if (!top.hasPendingKey) {
      place.index = static_cast<uint32_t>(top.mapSize());
      place.isKey = true;
      if constexpr (isText) {
        if (top.anyKeys) {
          VORN_CHECK(takeKey(top, Value(node.text), line));
        } else {
          VORN_CHECK(takeTextKey(top, node.text, line));
        }
      } else if constexpr (isCollection) {
        return lineError(line, format("invalid map key: %s",
                                      kindName(std::is_same_v<Plain, List> ? Value::Kind::List : Value::Kind::Map)));
      } else {
        if (node.isList() || node.isMap() || node.isStringMap() || node.isAnyMap()) {
          return lineError(line, format("invalid map key: %s", kindName(node)));
        }
        VORN_CHECK(takeKey(top, std::move(node), line));
      }
    } else {
      place.index = static_cast<uint32_t>(top.mapSize());
      if (top.anyKeys) {
        top.keyPositions.emplace(keyCode(top.pendingKey), place.index);
        top.anyEntries.emplace_back(std::piecewise_construct, std::forward_as_tuple(std::move(top.pendingKey)),
                                    std::forward_as_tuple(source()));
        top.pendingKey = Value();
        top.keyLines.push_back(top.pendingKeyLine);
        top.hasPendingKey = false;
      } else {
        top.settleTextEntry(source());
      }
    }
  }
  if (closedFrame != kNoFrame) closedPlace[closedFrame] = place;
  if (!anchor.empty()) anchors[std::string(anchor)] = Anchor{true, place, nodes, textBytes, height};
  return Ok();
}

YamlDecoder::YamlDecoder(std::string_view bytes) : impl_(std::make_unique<Impl>(bytes)) {}

YamlDecoder::~YamlDecoder() = default;

Result<std::optional<Value>> YamlDecoder::next() {
  if (impl_->failure) return *impl_->failure;
  if (impl_->ended) return std::optional<Value>();
  auto r = impl_->readDocument();
  if (!r.ok()) impl_->failure = r.error();
  return r;
}

}  // namespace vorn::base
