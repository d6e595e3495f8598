/*
 * Reduces field keys to comparable forms, turns semantic fields into trimmed facts, and answers
 * lookups over lists of such facts. A key is compared either as a normalised dotted path or as a
 * compact leaf, its last segment lower-cased with separators removed. The free functions work on a
 * vector of facts; PresentationFactLeaves answers from such a vector when facts_ is set, and
 * otherwise from table rows read in place, and both ways must give the same text. Its lookups
 * first find a position and then build the answer there. For many exact lookups at once,
 * answerEach runs first, and its result is then read together with the same ExactLookups.
 */
#include "presentation/model/facts.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <optional>
#include <unordered_set>
#include <utility>

#include "base/text.h"
#include "presentation/model/canonicalize.h"
#include "presentation/model/fact_keys.h"

namespace vorn::presentation {

namespace {

using base::trimSpace;

// Replaces every listed byte by `to`, or drops it when `to` is 0.
std::string mapBytes(std::string_view text, std::string_view from, char to) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (from.find(c) == std::string_view::npos) {
      out.push_back(c);
    } else if (to != 0) {
      out.push_back(to);
    }
  }
  return out;
}

// Compares byte for byte, so both the set and the text must already be in compact form.
bool inSet(const std::vector<std::string>& set, std::string_view text) {
  return std::find(set.begin(), set.end(), text) != set.end();
}

// Whether the compact form assignCompactLeaf would make of `raw` is `leaf`, read in place
// without building it: lookups compare thousands of keys and most differ in their first letter.
bool plainCompactLeafIs(std::string_view raw, std::string_view leaf) {
  // Counts the letters of `leaf` matched so far. For raw "Due_Date" and leaf "duedate" the
  // underscore is passed over and the count ends at 7, the leaf's size, so they are equal.
  size_t at = 0;
  for (char c : raw) {
    if (c == '_' || c == '-' || c == '.' || c == ' ') continue;
    // The size test comes first so that leaf[at] is not read past the end; it also rejects a raw
    // text with letters left over, such as "dates" against "date".
    if (at == leaf.size() || leaf[at] != lowerASCII(c)) return false;
    ++at;
  }
  // A raw text that runs out early fails here: "due" against "duedate" stops at 3 of 7. An empty
  // leaf matches a text made of separators alone, so callers that must not match blanks have to
  // exclude them.
  return at == leaf.size();
}

bool keyPathIs(std::string_view key, std::string_view path) { return keyPathMatches(key, path, true); }

// Whether a key's compact leaf equals `leaf`, without building it for plain ASCII keys.
bool keyLeafIs(std::string_view key, std::string_view leaf) {
  const std::string_view trimmed = trimSpace(key);
  // A non-blank leaf ends with the key's last letter: most keys differ there, which settles them
  // without finding their leaf.
  if (!leaf.empty()) {
    // Walks back over trailing separators to the last byte that counts. For leaf "name", the key
    // "plan.status" is settled by its "s", while "owner.Name_" passes on its "e" and goes on to
    // the full comparison.
    for (size_t i = trimmed.size(); i-- > 0;) {
      const char c = trimmed[i];
      if (c == '_' || c == '-' || c == '.' || c == ' ') continue;
      // A byte that needs the general form proves nothing here, since its lower-casing is not the
      // ASCII one; such a key is left to the comparison below.
      if (!needsGeneralForm(c) && lowerASCII(c) != leaf.back()) return false;
      break;
    }
  }
  // The leaf starts after the last "." or "]", whichever comes later. semanticFieldLeaf and
  // presentationFactLeaf cut in the same way, and the three must stay in step or the same key
  // would match in one lookup and not in another.
  std::string_view raw = afterLast(afterLast(trimmed, '.'), ']');
  if (anyNeedsGeneralForm(raw)) return presentationFactLeaf(key) == leaf;
  return plainCompactLeafIs(raw, leaf);
}

}  // namespace

// ---- Tokens and keys ----

std::string semanticCompactToken(std::string_view text) {
  // Dots are dropped as well, so "Owner.Name" becomes "ownername"; a caller that wants only the
  // leaf has to cut the key first, as presentationFactLeaf does.
  return mapBytes(base::toLower(trimSpace(text)), "_-. ", 0);
}

// Keeps the letter case and turns separators into spaces. The second trim is needed because an
// outer separator becomes an outer space: "_due-date" becomes " due date" and then "due date".
std::string semanticPhraseToken(std::string_view text) {
  std::string_view trimmed = trimSpace(text);
  if (trimmed.empty()) return "";
  // trimSpace gives a view of the temporary that mapBytes returns, so the copy into a string has
  // to be made within this one expression.
  return std::string(trimSpace(mapBytes(trimmed, "_-", ' ')));
}

// Keeps the spelling of the last segment: "owner. Full Name" gives "Full Name", the last trim
// removing the space after the dot. A key that ends with "]", such as "items[0]", gives an empty
// leaf.
std::string semanticFieldLeaf(std::string_view key) {
  std::string_view leaf = trimSpace(key);
  if (leaf.empty()) return "";
  leaf = afterLast(leaf, '.');
  leaf = afterLast(leaf, ']');
  return std::string(trimSpace(leaf));
}

// Made for reading and not for comparing: "owner.Due_Date" gives "Due Date", with its case kept.
std::string semanticFieldDisplayKey(std::string_view key) {
  return std::string(trimSpace(mapBytes(semanticFieldLeaf(key), "_-", ' ')));
}

std::string semanticNormalizedPath(std::string_view key) {
  std::string out;
  semanticNormalizedPathInto(key, out);
  return out;
}

// Overwrites `out`, so a caller can reuse one buffer for many keys; `key` must not be a view of
// that buffer, as it is cleared before the key is read. "[" opens a segment just as "." does, and
// "]" is dropped: "Owner[0].Full_Name" becomes "owner", then "owner.0", then "owner.0.fullname".
void semanticNormalizedPathInto(std::string_view key, std::string& out) {
  out.clear();
  std::string_view trimmed = trimSpace(key);
  if (trimmed.empty()) return;
  // Keys are looked up many times per reference, so plain ASCII keys take a single pass; any
  // other byte goes through the Unicode lower-casing.
  std::string lowered;
  // lowerASCII in the loop below handles ASCII letters only, so other text is lower-cased as a
  // whole beforehand; the loop then finds nothing left to change in it.
  const bool ascii = base::isAsciiText(trimmed);
  if (!ascii) lowered = base::toLower(trimmed);
  std::string_view source = ascii ? trimmed : std::string_view(lowered);
  out.reserve(source.size());
  size_t segmentStart = 0;  // where the current segment begins in `out`
  auto closeSegment = [&out, &segmentStart]() {
    // Trim the segment just written and drop it when nothing remains.
    const std::string_view segment = std::string_view(out).substr(segmentStart);
    // The loop below does not write spaces, so what is trimmed here is other white space, such as
    // a tab.
    const std::string_view kept = trimSpace(segment);
    if (kept.empty()) {
      out.resize(segmentStart);
      if (!out.empty()) out.pop_back();  // the "." that opened it
    } else if (kept.size() != segment.size()) {
      // `kept` is a view into `out`, so its offset and size have to be read before the erase moves
      // the bytes under it.
      const size_t keptAt = static_cast<size_t>(kept.data() - out.data());
      const size_t keptSize = kept.size();
      out.erase(segmentStart, keptAt - segmentStart);
      out.resize(segmentStart + keptSize);
    }
  };
  for (char c : source) {
    if (c == '_' || c == '-' || c == ' ' || c == ']') continue;
    if (c == '.' || c == '[') {
      closeSegment();
      // No dot is written while the path is still empty, so ".a" gives "a". In "a..b" the empty
      // middle segment takes its dot back when it is closed and one dot is written anew, which
      // gives "a.b".
      if (!out.empty()) out.push_back('.');
      segmentStart = out.size();
      continue;
    }
    out.push_back(lowerASCII(c));
  }
  // The last segment has no separator after it to close it. Closing it here also takes off a
  // trailing dot, so "a." ends as "a".
  closeSegment();
}

// Gives "fullname" for "Owner.Full_Name". keyLeafIs answers the same comparison without building
// the leaf, so a change to the compact form has to be made in both.
std::string presentationFactLeaf(std::string_view key) {
  // Leaves are read for every fact of every lookup: a plain ASCII leaf is made in one pass.
  const std::string_view raw = afterLast(afterLast(trimSpace(key), '.'), ']');
  if (anyNeedsGeneralForm(raw)) return semanticCompactToken(semanticFieldLeaf(key));
  std::string leaf;
  assignCompactLeaf(raw, leaf);
  return leaf;
}

// ---- Display ----

std::vector<SemanticField> semanticVisibleFields(const SemanticFieldList& fields) {
  std::vector<SemanticField> out;
  for (SemanticFieldRef field : fields) {
    if (trimSpace(field.Key).empty()) continue;
    // A list that is not empty counts as content even when its items are all blank;
    // semanticFieldLine then returns an empty line for the field, which semanticBoundLines leaves
    // out.
    if (trimSpace(field.Value).empty() && field.Values.empty()) continue;
    out.push_back(field);
  }
  return out;
}

// An empty result means there is nothing to show. A value that is not blank wins over the list;
// without one, key "owner.due_date" with the items "a", " " and "b" gives "due date: a, b".
std::string semanticFieldLine(SemanticFieldRef field) {
  std::string key = semanticFieldDisplayKey(field.Key);
  if (key.empty()) return "";
  std::string_view value = trimSpace(field.Value);
  if (!value.empty()) return key + ": " + std::string(value);
  std::string joined;
  for (std::string_view v : field.Values) {
    std::string_view item = trimSpace(v);
    if (item.empty()) continue;
    if (!joined.empty()) joined.append(", ");
    joined.append(item);
  }
  if (joined.empty()) return "";
  return key + ": " + joined;
}

std::vector<std::string> semanticBoundLines(const BoundSemantics& bound) {
  std::vector<SemanticField> visible = semanticVisibleFields(bound.Semantics);
  std::vector<std::string> lines;
  if (!visible.empty()) {
    for (const SemanticField& field : visible) {
      std::string line = semanticFieldLine(field);
      if (!line.empty()) lines.push_back(std::move(line));
    }
    return lines;
  }
  // The bound's own text stands in only when no field is visible. Visible fields that yield no
  // line do not bring it back, and the result is then empty.
  std::string_view text = trimSpace(bound.Bound);
  if (!text.empty()) lines.emplace_back(text);
  return lines;
}

// Prefers the single value and otherwise joins the items that are not blank.
// PresentationFactLeaves::answerAt builds the same text from table rows, so the separator and the
// skipping of blanks must agree there.
std::string presentationFactValue(const PresentationFact& fact) {
  std::string_view value = trimSpace(fact.Value);
  if (!value.empty()) return std::string(value);
  std::string joined;
  for (std::string_view v : fact.Values) {
    std::string_view item = trimSpace(v);
    if (item.empty()) continue;
    if (!joined.empty()) joined.append(", ");
    joined.append(item);
  }
  return joined;
}

// Replaces underscores only, so hyphens stay, unlike in semanticPhraseToken. The trim comes before
// the replacement, so a leading underscore remains as a leading space.
std::string adaptationDisplayToken(std::string_view text) { return mapBytes(trimSpace(text), "_", ' '); }

// Cuts at the last dot but not at brackets: "limits.max_delay" gives "max delay".
std::string adaptationParameterName(std::string_view key) {
  std::string_view trimmed = trimSpace(key);
  if (trimmed.empty()) return "";
  return adaptationDisplayToken(afterLast(trimmed, '.'));
}

// Only these exact lower-case spellings are reworded; another value keeps its underscores and is
// merely trimmed.
std::string adaptationDisplayValue(std::string_view value) {
  std::string_view trimmed = trimSpace(value);
  if (trimmed == "make_before_break") return "make before break";
  if (trimmed == "snapshot_and_restore") return "snapshot and restore";
  if (trimmed == "currentexecution") return "current execution";
  return std::string(trimmed);
}

namespace {

// trimmedPresentationText for a caller that holds the trimmed view already.
base::SharedText trimmedShared(const base::SharedText& text, std::string_view trimmed) {
  // `trimmed` must be the trimmed view of `text` itself: equal sizes then prove that nothing was
  // cut, and the text can be handed on instead of making a new one.
  return trimmed.size() == text.size() ? text : base::SharedText(trimmed);
}

// The texts trimmed, without empty ones and repeats, in first-seen order; `keep` makes the text
// kept for an item from the item and its trimmed view.
//
// A transition's triggers run to hundreds and are made canonical in every lifecycle stage that
// carries it: repeats are found by sorting the positions of the texts (four bytes each), not
// through a set of their views; a list of a few is looked at text by text.
template <typename Text, typename Keep>
std::vector<Text> canonicalTexts(const std::vector<Text>& texts, Keep keep) {
  std::vector<Text> out;
  auto trimmedAt = [&texts](uint32_t at) { return trimSpace(std::string_view(texts[at])); };
  constexpr size_t kFew = 8;
  if (texts.size() <= kFew) {
    out.reserve(texts.size());
    for (uint32_t at = 0; at < texts.size(); ++at) {
      const std::string_view trimmed = trimmedAt(at);
      if (trimmed.empty()) continue;
      // Compares with every earlier text, which for eight texts is at most 0+1+...+7 = 28
      // comparisons and needs no extra storage.
      const bool repeat = std::any_of(texts.begin(), texts.begin() + at,
                                      [trimmed](const Text& before) { return trimSpace(std::string_view(before)) == trimmed; });
      if (!repeat) out.push_back(keep(texts[at], trimmed));
    }
    return out;
  }
  // The views are kept by position, so that sorting and the final pass do not trim again.
  std::vector<std::string_view> trimmed(texts.size());
  std::vector<uint32_t> order;
  order.reserve(texts.size());
  for (uint32_t at = 0; at < texts.size(); ++at) {
    trimmed[at] = trimmedAt(at);
    if (!trimmed[at].empty()) order.push_back(at);
  }
  // Equal texts keep their order, so the first of each run of equals is the one seen first.
  std::stable_sort(order.begin(), order.end(), [&trimmed](uint32_t a, uint32_t b) { return trimmed[a] < trimmed[b]; });
  // Marks survivors by position, because sorting has lost the order in which they came. With "b",
  // "a", "b" in short, the sorted positions are 1, 0, 2; position 2 repeats 0, so 0 and 1 are
  // marked and the result is "b", "a".
  std::vector<bool> kept(texts.size());
  size_t count = 0;
  for (size_t i = 0; i < order.size(); ++i) {
    if (i > 0 && trimmed[order[i - 1]] == trimmed[order[i]]) continue;
    kept[order[i]] = true;
    ++count;
  }
  // Assigning a fresh vector releases the positions' storage before the result is reserved;
  // clear() would keep the capacity.
  order = std::vector<uint32_t>();
  out.reserve(count);
  for (uint32_t at = 0; at < texts.size(); ++at) {
    if (kept[at]) out.push_back(keep(texts[at], trimmed[at]));
  }
  return out;
}

}  // namespace

std::vector<std::string> canonicalPresentationStrings(const std::vector<std::string>& texts) {
  return canonicalTexts(texts, [](const std::string&, std::string_view trimmed) { return std::string(trimmed); });
}

// Tells whether canonicalPresentationStrings would return the list unchanged: no text is blank,
// has outer white space or repeats another. An empty list is canonical.
bool presentationStringsCanonical(const std::vector<std::string>& texts) {
  // Texts in strictly ascending order, as a projection lists identifiers, are distinct at once.
  bool ascending = true;
  for (size_t i = 0; i < texts.size(); ++i) {
    const std::string& text = texts[i];
    if (text.empty() || trimSpace(text).size() != text.size()) return false;
    // Strictly ascending, so equal neighbours also clear the flag and are caught by the sort
    // below. Once the flag is cleared no more pairs are compared, but the remaining texts are
    // still checked for blanks and outer spaces.
    if (i > 0 && ascending) ascending = texts[i - 1] < text;
  }
  if (ascending) return true;
  // Sorts views and not the strings, so the caller's list keeps its order and no text is copied.
  // {"b", "a"} passes here, while {"a", "a"} is found to repeat.
  std::vector<std::string_view> sorted(texts.begin(), texts.end());
  std::sort(sorted.begin(), sorted.end());
  return std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
}

std::vector<base::SharedText> canonicalPresentationTexts(const std::vector<base::SharedText>& texts) {
  return canonicalTexts(texts, trimmedShared);
}

base::SharedText trimmedPresentationText(const base::SharedText& text) {
  return trimmedShared(text, trimSpace(text));
}

// ---- Fact selection ----

std::optional<PresentationFact> presentationSemanticFact(SemanticFieldRef field) {
  // A field makes no fact when its key is blank, or when it has neither a value nor an item that
  // is not blank. PresentationFactLeaves::answers relies on the facts made here holding no blank
  // items.
  const std::string_view key = trimSpace(field.Key);
  if (key.empty()) return std::nullopt;
  const std::string_view value = trimSpace(field.Value);
  if (field.Values.empty()) {
    // Nearly every field: one value and no list.
    if (value.empty()) return std::nullopt;
    return PresentationFact{trimmedShared(field.Key, key), trimmedShared(field.Value, value), field.Values};
  }
  const bool anyItem = std::any_of(field.Values.begin(), field.Values.end(),
                                   [](const base::SharedText& item) { return !trimSpace(item).empty(); });
  if (value.empty() && !anyItem) return std::nullopt;
  std::optional<PresentationFact> fact(std::in_place);
  fact->Key = trimmedShared(field.Key, key);
  fact->Value = trimmedShared(field.Value, value);
  // The list is known not to be empty at this point, so all_of cannot hold merely for want of
  // items.
  const bool itemsAsTheyStand = std::all_of(field.Values.begin(), field.Values.end(), [](const base::SharedText& item) {
    return !item.empty() && trimSpace(item).size() == item.size();
  });
  if (itemsAsTheyStand) {
    // The usual list: nothing to trim or drop, so the fact shares the field's.
    fact->Values = field.Values;
  } else if (anyItem) {
    // Reached when some item needs trimming or dropping: "a " and "" leave just "a". When the
    // value is present but all items are blank, neither branch runs and the fact keeps an empty
    // list.
    fact->Values.reserve(field.Values.size());
    for (const base::SharedText& item : field.Values) {
      const std::string_view trimmed = trimSpace(item);
      if (!trimmed.empty()) fact->Values.push_back(trimmedShared(item, trimmed));
    }
  }
  return fact;
}

// Keeps the order of the fields but leaves out those that make no fact, so a position in the
// result need not be the field's position.
std::vector<PresentationFact> presentationSemanticFacts(const SemanticFieldList& fields) {
  std::vector<PresentationFact> facts;
  facts.reserve(fields.size());
  for (SemanticFieldRef field : fields) {
    if (std::optional<PresentationFact> fact = presentationSemanticFact(field)) facts.push_back(std::move(*fact));
  }
  return facts;
}

PresentationFact clonePresentationFact(const PresentationFact& fact) { return fact; }

bool presentationFactKeyIsIdentity(std::string_view key) {
  // Most keys end with a letter or digit other than "e", which settles them at once: it is not
  // trimmed, and it ends the leaf.
  if (!key.empty()) {
    // "e" is let through because "name" ends with it, and a separator or space because it may
    // follow the name: "status" is settled here, while "owner.Name" and "name_" go on to the full
    // comparison and are identities.
    const char last = lowerASCII(key.back());
    if (((last >= 'a' && last <= 'z') || (last >= '0' && last <= '9')) && last != 'e') return false;
  }
  return keyLeafIs(key, "name");
}

std::vector<PresentationFact> presentationFactsWithoutIdentity(const std::vector<PresentationFact>& facts) {
  // Remembers each verdict from the counting pass, so that keys are tested once and the result is
  // reserved at its exact size.
  std::vector<bool> identity(facts.size());
  size_t kept = 0;
  for (size_t i = 0; i < facts.size(); ++i) {
    identity[i] = presentationFactKeyIsIdentity(facts[i].Key);
    if (!identity[i]) ++kept;
  }
  std::vector<PresentationFact> out;
  out.reserve(kept);
  for (size_t i = 0; i < facts.size(); ++i) {
    if (!identity[i]) out.push_back(facts[i]);
  }
  return out;
}

bool presentationFactPathHasRoot(std::string_view key, const std::vector<std::string>& compactWords) {
  return presentationFactRootEnd(key, compactWords) != std::string_view::npos;
}

// Gives the offset just past the matching segment, counted in the trimmed key and not in `key`
// itself: for "  plan.x" with a match on "plan" it is 4, not 6. A caller that cuts the key there
// must trim it first. npos means that no root matched.
size_t presentationFactRootEnd(std::string_view key, const std::vector<std::string>& compactWords) {
  if (compactWords.empty()) return std::string_view::npos;
  const std::string_view trimmed = trimSpace(key);
  size_t end = std::string_view::npos;
  anyRootSegment(trimmed, [&compactWords, &end, trimmed](std::string_view segment) {
    bool found;
    if (anyNeedsGeneralForm(segment)) {
      const std::string compact = semanticCompactToken(segment);
      // A segment with nothing left after compacting must not match, even if the list of words
      // holds a blank one.
      found = !compact.empty() && inSet(compactWords, compact);
    } else {
      // A segment holds no ".", so its compact form is a leaf's; a blank one names no root.
      found = std::any_of(compactWords.begin(), compactWords.end(), [segment](const std::string& word) {
        // plainCompactLeafIs accepts an empty word for a segment made of separators alone, so
        // blank words are excluded first.
        return !word.empty() && plainCompactLeafIs(segment, word);
      });
    }
    // The subtraction is valid only because the segment is a view into `trimmed`.
    if (found) end = static_cast<size_t>(segment.data() + segment.size() - trimmed.data());
    return found;
  });
  return end;
}

namespace {

// The facts `matches(fact, compactWords)` holds for, each distinct fact once, in list order.
template <typename Matches>
std::vector<PresentationFact> selectDistinctFacts(const std::vector<PresentationFact>& facts,
                                                  std::initializer_list<std::string_view> words, Matches matches) {
  std::vector<PresentationFact> out;
  if (facts.empty() || words.size() == 0) return out;
  std::vector<std::string> set = compactSet(words);
  if (set.empty()) return out;
  std::unordered_set<std::string> seen;
  for (const PresentationFact& fact : facts) {
    if (!matches(fact, set)) continue;
    // Identity is taken with the whole trimmed key, and only after a match, so facts that were not
    // selected cannot hide a later one.
    if (!seen.insert(factIdentity(trimSpace(fact.Key), fact)).second) continue;
    out.push_back(clonePresentationFact(fact));
  }
  return out;
}

}  // namespace

std::vector<PresentationFact> selectPresentationFactsByPath(const std::vector<PresentationFact>& facts,
                                                            std::initializer_list<std::string_view> words) {
  return selectDistinctFacts(facts, words, [](const PresentationFact& fact, const std::vector<std::string>& set) {
    return presentationFactPathHasRoot(fact.Key, set);
  });
}

std::vector<PresentationFact> selectPresentationFactsByExactLeaf(const std::vector<PresentationFact>& facts,
                                                                 std::initializer_list<std::string_view> names) {
  // The whole leaf has to equal a name, where selectPresentationFacts accepts a leaf that merely
  // contains one.
  return selectDistinctFacts(facts, names, [](const PresentationFact& fact, const std::vector<std::string>& set) {
    return inSet(set, presentationFactLeaf(fact.Key));
  });
}

// Matches by containment: the name "date" selects the leaf "duedate". Repeats are judged by the
// compact leaf and not by the whole key as in selectDistinctFacts, so the path before the leaf is
// not part of the name compared.
std::vector<PresentationFact> selectPresentationFacts(const std::vector<PresentationFact>& facts,
                                                      std::initializer_list<std::string_view> names) {
  std::vector<PresentationFact> out;
  std::vector<std::string> compactNames;
  for (std::string_view name : names) compactNames.push_back(semanticCompactToken(name));
  std::unordered_set<std::string> seen;
  for (const PresentationFact& fact : facts) {
    std::string leaf = presentationFactLeaf(fact.Key);
    bool match = std::any_of(compactNames.begin(), compactNames.end(),
                             [&leaf](const std::string& name) { return base::contains(leaf, name); });
    if (!match) continue;
    if (!seen.insert(factIdentity(leaf, fact)).second) continue;
    out.push_back(clonePresentationFact(fact));
  }
  return out;
}

std::string firstPresentationValue(const std::vector<PresentationFact>& facts,
                                   std::initializer_list<std::string_view> candidates) {
  // Builds the leaves of the whole list for this one question; a caller with several questions
  // does better to keep one PresentationFactLeaves.
  return PresentationFactLeaves(facts).firstValue(candidates);
}

namespace {

// firstPresentationValueExact over `count` facts read by position: `keyAt(i)` is a fact's key,
// `answerAt(i, answer)` sets its answer as factAnswer does, and `leafIs(i, leaf)` tells whether
// its compact leaf is `leaf`.
template <typename Candidates, typename KeyAt, typename AnswerAt, typename LeafIs>
std::string firstValueExactWith(size_t count, const Candidates& candidates, KeyAt keyAt, AnswerAt answerAt,
                                LeafIs leafIs) {
  return firstExactAnswer(
      candidates,
      [&](std::string_view path, std::string& answer) {
        for (size_t i = 0; i < count; ++i) {
          // answerAt runs only after a match, since it writes `answer`. A matching fact that has
          // no answer is passed over, and the scan goes on to the next one.
          if (keyMatchesPath(keyAt(i), path) && answerAt(i, answer)) return true;
        }
        return false;
      },
      [&](std::string_view leaf, std::string& answer) {
        for (size_t i = 0; i < count; ++i) {
          if (leafIs(i, leaf) && answerAt(i, answer)) return true;
        }
        return false;
      });
}

// A fact list's values as every-value lookups give them: trimmed, blanks left out, each value
// once, in the order first met.
class DistinctValues {
 public:
  void add(std::string_view text) {
    text = trimSpace(text);
    if (text.empty()) return;
    // The set takes a copy of the item, so the string is still whole when it is moved into the
    // list; a repeat is simply dropped.
    std::string item(text);
    if (seen_.insert(item).second) list_.push_back(std::move(item));
  }
  // Callable only on an object given up with std::move, because it empties the list and the object
  // is of no use afterwards.
  std::vector<std::string> list() && { return std::move(list_); }

 private:
  std::vector<std::string> list_;
  std::unordered_set<std::string> seen_;
};

// allPresentationValuesExact over facts read as for firstValueExactWith; `eachValueAt(i, take)`
// calls `take` with a fact's value and then each of its values.
template <typename KeyAt, typename EachValueAt, typename LeafIs>
std::vector<std::string> allValuesExactWith(size_t count, const ExactCandidates& candidates, KeyAt keyAt,
                                            EachValueAt eachValueAt, LeafIs leafIs) {
  const std::vector<std::string>& paths = candidates.NamingPaths;
  const std::vector<std::string>& leaves = candidates.NamingLeaves;
  DistinctValues values;
  auto take = [&values](std::string_view text) { values.add(text); };
  for (size_t i = 0; i < count; ++i) {
    // A fact is taken once even when several candidates name it, and values come in the order of
    // the facts, not of the candidates.
    const bool named =
        std::any_of(paths.begin(), paths.end(), [&](const std::string& path) { return keyPathIs(keyAt(i), path); }) ||
        std::any_of(leaves.begin(), leaves.end(), [&](const std::string& leaf) { return leafIs(i, leaf); });
    if (named) eachValueAt(i, take);
  }
  return std::move(values).list();
}

// The reading of a list of facts for the two above.
struct FactListReading {
  // Held by reference, so the list must outlive the reading. The call operator gives a fact's key,
  // which lets the object itself be passed as `keyAt`.
  const std::vector<PresentationFact>& facts;

  std::string_view operator()(size_t i) const { return facts[i].Key.view(); }
  bool answer(size_t i, std::string& out) const { return factAnswer(facts[i], out); }
  template <typename Take>
  void values(size_t i, Take& take) const {
    take(facts[i].Value.view());
    for (std::string_view v : facts[i].Values) take(v);
  }
  bool leafIs(size_t i, std::string_view leaf) const { return keyLeafIs(facts[i].Key, leaf); }
};

}  // namespace

std::string firstPresentationValueExact(const std::vector<PresentationFact>& facts,
                                        std::initializer_list<std::string_view> candidates) {
  const FactListReading reading{facts};
  return firstValueExactWith(
      facts.size(), candidates, reading, [&](size_t i, std::string& out) { return reading.answer(i, out); },
      [&](size_t i, std::string_view leaf) { return reading.leafIs(i, leaf); });
}

std::vector<std::string> presentationValuesExact(const std::vector<PresentationFact>& facts, std::string_view path) {
  std::vector<std::string> out;
  // Keys are compared with a normalised path, so the caller's spelling is brought to that form
  // once, before the scan. A blank path finds nothing.
  std::string wanted = semanticNormalizedPath(path);
  if (wanted.empty()) return out;
  for (const PresentationFact& fact : facts) {
    if (!keyMatchesPath(fact.Key, wanted)) continue;
    appendNonBlankValues(out, fact);
    // The first matching fact settles the result even when it adds no values, unlike
    // firstPresentationValueExact, which moves on to the next match.
    return out;
  }
  return out;
}

std::vector<std::string> allPresentationValuesExact(const std::vector<PresentationFact>& facts,
                                                    std::initializer_list<std::string_view> candidates) {
  const FactListReading reading{facts};
  return allValuesExactWith(
      facts.size(), ExactCandidates(candidates), reading, [&](size_t i, auto& take) { reading.values(i, take); },
      [&](size_t i, std::string_view leaf) { return reading.leafIs(i, leaf); });
}

// Keeps pointers to both vectors, which must outlive this object and stay unchanged. leaves[i] has
// to be the compact leaf of facts[i]; the assert can check only the counts.
PresentationFactLeaves::PresentationFactLeaves(const std::vector<PresentationFact>& facts,
                                               const std::vector<std::string_view>& leaves)
    : facts_(&facts), leaves_(&leaves) {
  assert(leaves.size() == facts.size() && "one leaf per fact");
}

// rows, keys and leaves run in parallel: position i stands for table row rows[i], read under
// keys[i] and leaves[i]. They are held by pointer, as the table is, so all must outlive this
// object.
PresentationFactLeaves::PresentationFactLeaves(const projection::FieldTable* table, const std::vector<uint32_t>& rows,
                                               const std::vector<std::string_view>& keys,
                                               const std::vector<std::string_view>& leaves)
    : table_(table), rows_(&rows), keys_(&keys), leaves_(&leaves) {
  assert(keys.size() == rows.size() && leaves.size() == rows.size() && "one key and one leaf per row");
  assert((table != nullptr || rows.empty()) && "rows read in place need their table");
}

PresentationFactLeaves::PresentationFactLeaves(const std::vector<PresentationFact>& facts) : facts_(&facts) {
  std::vector<size_t> ends;
  ends.reserve(facts.size());
  for (const PresentationFact& fact : facts) {
    ownText_.append(presentationFactLeaf(fact.Key));
    ends.push_back(ownText_.size());
  }
  // Views are made only after the text has stopped growing, as an append may move it. The leaves
  // "owner" and "duedate" give the text "ownerduedate" with ends 5 and 12, hence the views 0 to 5
  // and 5 to 12. An empty leaf still gets a view, so that positions match the facts.
  own_.reserve(facts.size());
  size_t start = 0;
  for (size_t end : ends) {
    own_.emplace_back(ownText_.data() + start, end - start);
    start = end;
  }
}

PresentationFact PresentationFactLeaves::factAt(size_t position) const {
  if (facts_ != nullptr) return (*facts_)[position];
  static const projection::SharedProof kNoProof;
  // `position` counts among the chosen rows and not in the table: it is first turned into a row
  // number and then into the row.
  const projection::FieldTable::Row row = table_->rows()[(*rows_)[position]];
  std::optional<PresentationFact> fact = presentationSemanticFact(
      SemanticFieldRef(base::SharedText(keyAt(position)), table_->value(row.value), table_->values(row.values), kNoProof));
  // Whoever lists the rows must leave out those with a blank key or no content, as the optional is
  // dereferenced right after this.
  assert(fact.has_value() && "every row read in place makes a fact");
  return std::move(*fact);
}

// Hands over the value first and then the items, in both forms of storage. As the template's body
// is here, only callers in this file can instantiate it.
template <typename Take>
void PresentationFactLeaves::eachValueAt(size_t position, Take take) const {
  if (facts_ != nullptr) {
    FactListReading{*facts_}.values(position, take);
    return;
  }
  // The field's own texts, untrimmed: every reader trims them and passes over blank ones, as
  // the fact would have left them out.
  const projection::FieldTable::Row row = table_->rows()[(*rows_)[position]];
  take(table_->value(row.value).view());
  for (std::string_view item : table_->values(row.values)) take(item);
}

// Returns false when there is nothing to answer with. For a table row `out` is then left
// untouched, which valueAt relies on to return an empty string.
bool PresentationFactLeaves::answerAt(size_t position, std::string& out) const {
  if (facts_ != nullptr) return factAnswer((*facts_)[position], out);
  const projection::FieldTable::Row row = table_->rows()[(*rows_)[position]];
  const std::string_view value = trimSpace(table_->value(row.value));
  if (!value.empty()) {
    out.assign(value);
    return true;
  }
  // The items trimmed and not blank, joined, as the fact holds them.
  std::string joined;
  for (std::string_view item : table_->values(row.values)) {
    item = trimSpace(item);
    if (item.empty()) continue;
    if (!joined.empty()) joined.append(", ");
    joined.append(item);
  }
  if (joined.empty()) return false;
  out = std::move(joined);
  return true;
}

std::string PresentationFactLeaves::valueAt(size_t position) const {
  if (facts_ != nullptr) return presentationFactValue((*facts_)[position]);
  std::string value;
  answerAt(position, value);
  return value;
}

bool PresentationFactLeaves::answers(size_t position) const {
  if (facts_ != nullptr) {
    const PresentationFact& fact = (*facts_)[position];
    // A list that is not empty is enough here, because presentationSemanticFact has already
    // dropped blank items; the row branch below reads raw items and has to look at each until one
    // is not blank.
    return !trimSpace(fact.Value).empty() || !fact.Values.empty();
  }
  const projection::FieldTable::Row row = table_->rows()[(*rows_)[position]];
  if (!trimSpace(table_->value(row.value)).empty()) return true;
  const base::SharedList<base::SharedText>& items = table_->values(row.values);
  return std::any_of(items.begin(), items.end(), [](const base::SharedText& item) { return !trimSpace(item).empty(); });
}

// Hands on the stored text when a single value is present, so no string is built for it. A joined
// list is stored nowhere and needs a new text; with no answer at all the result is empty.
base::SharedText PresentationFactLeaves::sharedAnswerAt(size_t position) const {
  const base::SharedText& value = facts_ != nullptr ? (*facts_)[position].Value
                                                    : table_->value(table_->rows()[(*rows_)[position]].value);
  const std::string_view trimmed = trimSpace(value);
  if (!trimmed.empty()) return trimmedShared(value, trimmed);
  std::string joined;
  answerAt(position, joined);
  return base::SharedText(joined);
}

size_t PresentationFactLeaves::firstAnswering(std::initializer_list<std::string_view> candidates) const {
  std::string storage;
  for (std::string_view candidate : candidates) {
    const std::string_view compact = candidateCompact(candidate, storage);
    // Candidates are the outer loop, so their order outranks the order of the facts: for "owner"
    // then "team", an answering leaf "owner" at position 3 is chosen over "teamlead" at position
    // 0.
    for (size_t i = 0; i < size(); ++i) {
      if (base::contains(leafAt(i), compact) && answers(i)) return i;
    }
  }
  return kNone;
}

size_t PresentationFactLeaves::firstAnsweringExact(const ExactCandidates& candidates) const {
  size_t found = kNone;
  // Borrows the search for its order of names only: the answer callback notes the position instead
  // of writing a text, and the returned string is ignored.
  firstValueExactWith(
      size(), candidates, [this](size_t i) { return keyAt(i); },
      [&](size_t i, std::string&) {
        if (!answers(i)) return false;
        found = i;
        return true;
      },
      [this](size_t i, std::string_view leaf) { return leafAt(i) == leaf; });
  return found;
}

std::string PresentationFactLeaves::firstValue(std::initializer_list<std::string_view> candidates) const {
  std::string answer;
  const size_t found = firstAnswering(candidates);
  // kNone is no position and must not reach answerAt, which would index with it; the answer then
  // stays empty.
  if (found != kNone) answerAt(found, answer);
  return answer;
}

std::string PresentationFactLeaves::firstValueExact(const ExactCandidates& candidates) const {
  std::string answer;
  const size_t found = firstAnsweringExact(candidates);
  if (found != kNone) answerAt(found, answer);
  return answer;
}

base::SharedText PresentationFactLeaves::firstSharedValue(std::initializer_list<std::string_view> candidates) const {
  const size_t found = firstAnswering(candidates);
  return found != kNone ? sharedAnswerAt(found) : base::SharedText();
}

base::SharedText PresentationFactLeaves::firstSharedValueExact(const ExactCandidates& candidates) const {
  const size_t found = firstAnsweringExact(candidates);
  return found != kNone ? sharedAnswerAt(found) : base::SharedText();
}

// Gives what allPresentationValuesExact gives, but compares the leaves held here instead of
// finding each again from its key.
std::vector<std::string> PresentationFactLeaves::allValuesExact(const ExactCandidates& candidates) const {
  return allValuesExactWith(
      size(), candidates, [this](size_t i) { return keyAt(i); },
      [this](size_t i, auto& take) { eachValueAt(i, take); },
      [this](size_t i, std::string_view leaf) { return leafAt(i) == leaf; });
}

// Walks the facts once for all lookups. PathAt and LeafAt keep, for each name, the first position
// that matches and has an answer; Named lists the facts named by a lookup, with a bit per lookup.
// The results are indexed by the numbers in `lookups`, so they can be read only with that same
// object and against this same list.
ExactAnswers PresentationFactLeaves::answerEach(const ExactLookups& lookups) const {
  constexpr size_t kNoName = ExactLookups::kNoName;
  const std::vector<std::string>& paths = lookups.paths();
  const std::vector<std::string>& namingPaths = lookups.namingPaths();
  ExactAnswers out;
  out.PathAt.assign(paths.size(), kNoName);
  out.LeafAt.assign(lookups.leafCount(), kNoName);
  // Counts the paths still without an answer; at zero the path comparisons are skipped for the
  // remaining facts.
  size_t pathsLeft = paths.size();
  for (size_t i = 0; i < size(); ++i) {
    const std::string_view key = keyAt(i);
    // A key ending with a letter or a digit ends its normalised path with that byte lower-cased:
    // a path ending otherwise cannot match, and most keys are passed over on that byte alone.
    const char back = key.empty() ? '\0' : lowerASCII(key.back());
    // A key ending otherwise, for example with "]" or a separator, decides nothing, and each path
    // is then compared in full. With a last byte "e", "plan.duedate" stays possible and
    // "plan.owner" is passed over.
    const bool backDecides = (back >= 'a' && back <= 'z') || (back >= '0' && back <= '9');
    // path.back() requires that no prepared path is empty.
    auto mayMatch = [&](const std::string& path) { return !backDecides || path.back() == back; };
    uint32_t named = 0;
    const size_t leaf = lookups.leafNumber(leafAt(i));
    if (leaf != kNoName) {
      named = lookups.leafLookups(leaf);
      // Only an empty slot is filled, so a later fact cannot displace the first one that answers.
      if (lookups.leafTried(leaf) && out.LeafAt[leaf] == kNoName && answers(i)) out.LeafAt[leaf] = i;
    }
    if (pathsLeft > 0) {
      for (size_t p = 0; p < paths.size(); ++p) {
        // The tests run from cheap to dear: a filled slot, the last byte, the whole key, and last
        // the look at the fact's values.
        if (out.PathAt[p] != kNoName || !mayMatch(paths[p]) || !keyMatchesPath(key, paths[p]) || !answers(i)) {
          continue;
        }
        out.PathAt[p] = i;
        --pathsLeft;
      }
    }
    for (size_t p = 0; p < namingPaths.size(); ++p) {
      // Skips a path whose lookups are all marked already: with named 0b011, a path for 0b010 adds
      // nothing, while one for 0b110 is still compared. Whether the fact has an answer is not
      // asked, since allValuesExact drops blank values itself.
      if ((named & lookups.namingPathLookups(p)) != lookups.namingPathLookups(p) && mayMatch(namingPaths[p]) &&
          keyPathIs(key, namingPaths[p])) {
        named |= lookups.namingPathLookups(p);
      }
    }
    // Positions are added in ascending order, which gives allValuesExact its values in list order.
    if (named != 0) out.Named.emplace_back(i, named);
  }
  return out;
}

// Reads the stored positions without touching a fact. If a lookup names path 2 and then leaf 0,
// with PathAt[2] unset and LeafAt[0] at 7, the result is 7.
size_t PresentationFactLeaves::firstAnsweringExact(const ExactLookups& lookups, const ExactAnswers& answers,
                                                   size_t lookup) const {
  // Every path is tried before any leaf, as the names are ordered.
  for (const ExactLookups::Name& name : lookups.namesOf(lookup)) {
    const size_t at = name.IsPath ? answers.PathAt[name.Number] : answers.LeafAt[name.Number];
    if (at != ExactLookups::kNoName) return at;
  }
  return kNone;
}

std::string PresentationFactLeaves::firstValueExact(const ExactLookups& lookups, const ExactAnswers& answers,
                                                    size_t lookup) const {
  std::string answer;
  const size_t found = firstAnsweringExact(lookups, answers, lookup);
  if (found != kNone) answerAt(found, answer);
  return answer;
}

base::SharedText PresentationFactLeaves::firstSharedValueExact(const ExactLookups& lookups,
                                                              const ExactAnswers& answers, size_t lookup) const {
  const size_t found = firstAnsweringExact(lookups, answers, lookup);
  return found != kNone ? sharedAnswerAt(found) : base::SharedText();
}

std::vector<std::string> PresentationFactLeaves::allValuesExact(const ExactAnswers& answers, size_t lookup) const {
  DistinctValues values;
  auto take = [&values](std::string_view text) { values.add(text); };
  // Lookup 3 has the mask 8. `lookup` must be below 32, as shifting a 32-bit value by its width or
  // more is undefined.
  const uint32_t bit = uint32_t{1} << lookup;
  for (const auto& [position, named] : answers.Named) {
    if ((named & bit) != 0) eachValueAt(position, take);
  }
  return std::move(values).list();
}

}  // namespace vorn::presentation
