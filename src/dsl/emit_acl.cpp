/*
 * Turns the network and security sections of a contract into a flat list of ACLSpec rules and
 * drops repeats. collectManifestACLs gathers rules source by source, buildManifestACLSpecFromMap
 * reads one full entry mapping, and dedupACLSpecs keeps the first rule for each text that
 * aclSpecKey builds. List elements that are not mappings are skipped silently, and no return type
 * here can carry an error. The functions share no mutable state, but rule order matters, because
 * of two equal rules the earlier one stays.
 */
#include "dsl/emit_acl.h"

#include <algorithm>
#include <utility>

#include "base/format.h"
#include "base/name_set.h"
#include "base/text.h"
#include "dsl/emit_policy.h"
#include "dsl/value_readers.h"

namespace vorn::dsl {
namespace {

using manifest::ACLSpec;

// Keeps a missing list apart from an empty one. ToCIDRs needs this: the tests expect a missing
// to_cidrs to be written as null.
std::optional<std::vector<std::string>> listOf(const base::Mapping& m, std::string_view key) {
  return toStringSliceAny(m.find(key));
}

// For fields where a missing list and an empty one mean the same.
std::vector<std::string> itemsOf(const base::Mapping& m, std::string_view key) {
  auto list = listOf(m, key);
  return list ? std::move(*list) : std::vector<std::string>{};
}

std::vector<int64_t> portsOf(const base::Mapping& m, std::string_view key) {
  auto ports = toIntSlice(m.find(key));
  return ports ? std::move(*ports) : std::vector<int64_t>{};
}

// A network.allow or security.l3_l4 element: destinations, protocol and ports only.
ACLSpec destinationRule(const base::Mapping& entry, std::string_view action) {
  ACLSpec rule;
  rule.Action = std::string(action);
  rule.ToCIDRs = listOf(entry, "to_cidrs");
  rule.ToFQDNs = itemsOf(entry, "to_fqdns");
  rule.Proto = getString(&entry, {"proto"});
  rule.Ports = portsOf(entry, "ports");
  return rule;
}

void appendMappings(const base::List* list, std::string_view action, std::vector<ACLSpec>& out) {
  if (list == nullptr) return;
  for (const base::Value& element : *list) {
    if (const base::Mapping* entry = element.mapIf()) out.push_back(destinationRule(*entry, action));
  }
}

// Sorted copy of a text list, each item escaped, joined with ",".
void appendSortedList(std::string& key, const std::vector<std::string>& items) {
  // Short lists skip the sort but give the same text as the path below; an empty list adds
  // nothing.
  if (items.size() <= 1) {
    if (!items.empty()) appendKeyPart(key, items[0]);
    return;
  }
  // Sorting views leaves the rule's own list in its order and copies no text. The views stay valid
  // because items outlives this call.
  std::vector<std::string_view> sorted(items.begin(), items.end());
  std::sort(sorted.begin(), sorted.end());
  for (size_t i = 0; i < sorted.size(); ++i) {
    // This comma is written raw while a comma inside an item is escaped, so the one-item list
    // "a,b" gives a\,b and the two items "a" and "b" give a,b.
    if (i > 0) key.push_back(',');
    appendKeyPart(key, sorted[i]);
  }
}

// Sorts its own copy, which callers move in. Nothing is escaped, so it suits only texts free of
// separators, such as decimal numbers and ranges.
std::string joinSorted(std::vector<std::string> texts) {
  std::sort(texts.begin(), texts.end());
  return base::join(texts, ",");
}

}  // namespace

ACLSpec buildManifestACLSpecFromMap(const base::Mapping& entry, std::string_view action) {
  ACLSpec rule;
  rule.Action = std::string(action);
  rule.ToCIDRs = listOf(entry, "to_cidrs");
  rule.FromCIDRs = itemsOf(entry, "from_cidrs");
  rule.ExceptToCIDRs = itemsOf(entry, "except_to_cidrs");
  // A fallback, not a merge: from is read only when from_cidrs gave no items.
  if (rule.FromCIDRs.empty()) rule.FromCIDRs = itemsOf(entry, "from");
  // The same fallback for to, with an optional result: given an empty to_cidrs and no to key, the
  // empty list is replaced by an absent one.
  if (!rule.ToCIDRs || rule.ToCIDRs->empty()) rule.ToCIDRs = listOf(entry, "to");
  rule.Proto = getString(&entry, {"proto"});
  rule.Ports = portsOf(entry, "ports");
  if (const base::List* ranges = listAt(&entry, "port_ranges")) {
    for (const base::Value& element : *ranges) {
      const base::Mapping* range = element.mapIf();
      if (range == nullptr) continue;
      int64_t start = getInt(range, {"start"});
      int64_t end = getInt(range, {"end"});
      // A zero bound counts as missing, so {start: 0, end: 100} is dropped. The order of the
      // bounds is not checked: {start: 900, end: 100} is kept as authored.
      if (start != 0 && end != 0) rule.PortRanges.push_back({start, end});
    }
  }
  rule.ToFQDNs = itemsOf(entry, "to_fqdns");
  rule.DNSPatterns = itemsOf(entry, "dns_patterns");
  rule.SNI = getString(&entry, {"sni"});
  rule.ALPN = getString(&entry, {"alpn"});
  rule.Method = getString(&entry, {"method"});
  rule.Path = getString(&entry, {"path"});
  rule.Labels = itemsOf(entry, "labels");
  rule.Namespaces = itemsOf(entry, "namespaces");
  // Only a quoted id is read: '42' gives 42, while a bare 42 counts as no id, and so does
  // '4294967296', which is one past the 32-bit range.
  rule.PolicyID = parseUint32(getString(&entry, {"policy_id"}));
  return rule;
}

std::vector<ACLSpec> collectManifestACLs(const base::Mapping* network,
                                         const std::optional<manifest::NetworkSpec>& built,
                                         const base::Mapping* security, std::optional<std::string>& allowTo) {
  std::vector<ACLSpec> rules;
  if (const base::List* allow = listAt(network, "allow")) {
    for (const base::Value& element : *allow) {
      const base::Mapping* entry = element.mapIf();
      if (entry == nullptr) continue;
      rules.push_back(destinationRule(*entry, "allow"));
      std::vector<std::string> to = itemsOf(*entry, "to");
      // The to list does not become a destination of the rule just added: {to: [b, c]} adds an
      // allow rule without destinations and sets allowTo to "b,c". When no element has a non-empty
      // list, allowTo keeps the value the caller passed in.
      if (!to.empty()) allowTo = base::join(to, ",");
    }
  }
  // Allow rules go before deny rules, whichever the contract lists first.
  if (built && built->ACL) {
    rules.insert(rules.end(), built->ACL->Allow.begin(), built->ACL->Allow.end());
    rules.insert(rules.end(), built->ACL->Deny.begin(), built->ACL->Deny.end());
  }
  if (const base::Mapping* l3l4 = mapAt(security, "l3_l4")) {
    appendMappings(listAt(l3l4, "allow"), "allow", rules);
    appendMappings(listAt(l3l4, "deny"), "deny", rules);
  }
  if (const base::Mapping* dns = mapAt(security, "dns")) {
    std::vector<std::string> allowNames = itemsOf(*dns, "allow_fqdns");
    // Without this check an empty list would add a rule for any protocol that names no
    // destination.
    if (!allowNames.empty()) {
      ACLSpec rule;
      rule.Action = "allow";
      rule.ToFQDNs = std::move(allowNames);
      rule.Proto = "any";
      rules.push_back(std::move(rule));
    }
    std::vector<std::string> denyNames = itemsOf(*dns, "deny_fqdns");
    if (!denyNames.empty()) {
      ACLSpec rule;
      rule.Action = "deny";
      rule.ToFQDNs = std::move(denyNames);
      rule.Proto = "any";
      rules.push_back(std::move(rule));
    }
  }
  if (const base::Mapping* l7 = mapAt(security, "l7")) {
    if (const base::List* allow = listAt(l7, "allow")) {
      for (const base::Value& element : *allow) {
        const base::Mapping* entry = element.mapIf();
        if (entry == nullptr) continue;
        ACLSpec rule;
        rule.Proto = "tcp";
        rule.Action = "allow";
        // Protocol and port are fixed rather than read from the entry, so even an empty mapping
        // adds an allow rule for tcp 443.
        rule.Ports = {443};
        rule.SNI = getString(entry, {"sni"});
        rule.ALPN = getString(entry, {"alpn"});
        rule.Method = getString(entry, {"method"});
        rule.Path = getString(entry, {"path"});
        rules.push_back(std::move(rule));
      }
    }
  }
  return rules;
}

std::string intSliceKey(const std::vector<int64_t>& ports) {
  if (ports.size() <= 1) {
    std::string text;
    if (!ports.empty()) base::appendInt(text, ports[0]);
    return text;
  }
  std::vector<std::string> texts;
  texts.reserve(ports.size());
  for (int64_t port : ports) {
    std::string text;
    base::appendInt(text, port);
    texts.push_back(std::move(text));
  }
  // The order is textual, not numeric: {443, 80, 1000} gives 1000,443,80. Repeats stay, so {80,
  // 80} and {80} have different keys.
  return joinSorted(std::move(texts));
}

std::string portRangesKey(const std::vector<manifest::PortRange>& ranges) {
  std::vector<std::string> texts;
  texts.reserve(ranges.size());
  for (const manifest::PortRange& range : ranges) {
    std::string text;
    base::appendInt(text, range.Start);
    text.push_back('-');
    base::appendInt(text, range.End);
    texts.push_back(std::move(text));
  }
  return joinSorted(std::move(texts));
}

// Each separator is written even after an empty part, so a value cannot slide into a neighbouring
// field; a default rule gives fifteen bars and then 0. A field added to ACLSpec has to be added
// here as well, or rules that differ only in that field will be merged.
std::string aclSpecKey(const ACLSpec& rule) {
  // A named list lets the conditional below yield a reference, so no vector is copied.
  static const std::vector<std::string> kNone;
  std::string key;
  key.reserve(128);
  appendKeyPart(key, rule.Action);
  key.push_back('|');
  appendKeyPart(key, rule.Proto);
  key.push_back('|');
  // An absent destination list and an empty one give the same part.
  appendSortedList(key, rule.ToCIDRs ? *rule.ToCIDRs : kNone);
  key.push_back('|');
  appendSortedList(key, rule.FromCIDRs);
  key.push_back('|');
  appendSortedList(key, rule.ExceptToCIDRs);
  key.push_back('|');
  key.append(intSliceKey(rule.Ports));  // digits and "," only: nothing to escape
  key.push_back('|');
  key.append(portRangesKey(rule.PortRanges));
  key.push_back('|');
  appendSortedList(key, rule.ToFQDNs);
  key.push_back('|');
  appendSortedList(key, rule.DNSPatterns);
  key.push_back('|');
  appendKeyPart(key, rule.SNI);
  key.push_back('|');
  appendKeyPart(key, rule.ALPN);
  key.push_back('|');
  appendKeyPart(key, rule.Method);
  key.push_back('|');
  appendKeyPart(key, rule.Path);
  key.push_back('|');
  appendSortedList(key, rule.Labels);
  key.push_back('|');
  appendSortedList(key, rule.Namespaces);
  key.push_back('|');
  base::appendUint(key, rule.PolicyID);
  return key;
}

std::optional<std::vector<ACLSpec>> dedupACLSpecs(std::vector<ACLSpec> rules) {
  if (rules.empty()) return std::nullopt;
  // Only the key is sorted; a rule that stays keeps its lists in the authored order.
  base::keepFirstOfEachKey(rules, aclSpecKey);
  return rules;
}

}  // namespace vorn::dsl
