#include "presentation/model/field_list_walk.h"

#include <algorithm>
#include <cassert>
#include <string>
#include <string_view>
#include <utility>

#include "base/text.h"
#include "presentation/model/canonicalize.h"
#include "presentation/model/fact_key_shapes.h"
#include "presentation/model/facts.h"

namespace vorn::presentation {

namespace {

// Reads the fields in place, row by row, deciding as presentationSemanticFact would which make a
// fact, and adds to `rows` (when given) the row of each that does; only a field with a list of
// values has its fact made to be told. Each key is written out, not made whole.
FieldListSummary summarizeFieldsByKeys(const SemanticFieldList& fields, std::vector<uint32_t>* rows) {
  FieldListSummary summary;
  static const projection::SharedProof kNoProof;
  const projection::FieldTable& table = *fields.table();
  const projection::FieldTable::Rows& tableRows = table.rows();
  // Told while each field is at hand, rather than by reading the whole list again.
  PresentationFactsCanonicalCheck canonical;
  // A key left as it stands follows the one before it, when that was left as it stands too,
  // in a list of ascending keys: only keys that trimming changed are compared.
  const bool ascending = fields.keysAscending();
  bool previousAsItStands = false;
  // Each key is written out rather than made whole (the table holds keys as members); the key
  // last taken stays put while the next is written, as the check reads it again.
  FieldKeyWriter keyWriters[2] = {FieldKeyWriter(table), FieldKeyWriter(table)};
  size_t taken = 0;
  for (const SemanticFieldList::Run& run : fields.runs()) {
    for (uint32_t row = run.Begin; row < run.End; ++row) {
      const projection::FieldTable::Row& field = tableRows[row];
      const std::string_view keyText = keyWriters[taken % 2].write(field.path);
      const std::string_view key = base::trimSpace(keyText);
      if (key.empty()) continue;
      const base::SharedList<base::SharedText>& values = table.values(field.values);
      const bool asItStands = key.size() == keyText.size();
      const bool inOrder = ascending && asItStands && previousAsItStands;
      if (values.empty()) {
        const std::string_view value = base::trimSpace(table.value(field.value));
        if (value.empty()) continue;
        canonical.addSemanticText(key, value, inOrder);
      } else {
        std::optional<PresentationFact> fact =
            presentationSemanticFact(SemanticFieldRef(table.path(field.path), table.value(field.value), values, kNoProof));
        if (!fact.has_value()) continue;
        canonical.addSemantic(*fact, inOrder);
      }
      previousAsItStands = asItStands;
      if (!presentationFactKeyIsIdentity(key)) ++summary.WithoutIdentity;
      if (rows != nullptr) rows->push_back(row);
      ++taken;
    }
  }
  summary.Canonical = canonical.canonical();
  return summary;
}

// Whether a summary told from what is known of the keys is the one told from the keys written out.
[[maybe_unused]] bool sameSummary(const FieldListSummary& known, const FieldListSummary& written) {
  return known.Canonical == written.Canonical &&
         (known.WithoutIdentity == FieldListSummary::kUncounted || known.WithoutIdentity == written.WithoutIdentity);
}

// Whether a fact's values, trimmed and not blank, are canonical: no zero byte, none repeated.
bool itemsCanonical(const std::vector<std::string_view>& items) {
  return std::none_of(items.begin(), items.end(), presentationTextHasZeroByte) && presentationTextsDistinct(items);
}

}  // namespace

FieldListSummary summarizeFieldList(FieldKeyTraits& traits, const SemanticFieldList& fields,
                                    std::vector<uint32_t>* rows, bool countIdentities) {
  using Traits = FieldKeyTraits;
  FieldListSummary summary;
  if (fields.empty()) {
    summary.Canonical = true;
    return summary;
  }
  // Keys told ascending and left as they stand by trimming need not be written out: what the
  // facts hold is told from what is known of each key, once for the build. Any other list reads
  // its keys written out.
  if (!fields.keysAscending()) return summarizeFieldsByKeys(fields, rows);
  traits.readTable(fields.table());
  const projection::FieldTable& table = traits.table();
  const projection::FieldTable::Rows& tableRows = table.rows();
  // A key is its members one after another: when each is plain, so is every key, and no key's
  // own traits are made to tell it (the Vorn's list has a key of its own per field).
  const bool plainKeys = traits.everyMemberPlain();
  bool allCanonical = true;
  std::vector<std::string_view> items;
  for (const SemanticFieldList::Run& run : fields.runs()) {
    for (uint32_t row = run.Begin; row < run.End; ++row) {
      const projection::FieldTable::Row& field = tableRows[row];
      const uint8_t key = plainKeys ? Traits::kKnown | Traits::kPlainStart | Traits::kPlainEnd : traits.keyTraits(field.path);
      if ((key & (Traits::kPlainStart | Traits::kPlainEnd)) != (Traits::kPlainStart | Traits::kPlainEnd)) {
        if (rows != nullptr) rows->clear();
        return summarizeFieldsByKeys(fields, rows);
      }
      const base::SharedList<base::SharedText>& values = table.values(field.values);
      if (values.empty()) {
        const std::string_view value = base::trimSpace(table.value(field.value));
        if (value.empty()) continue;
        if ((key & Traits::kZero) != 0 || presentationTextHasZeroByte(value)) allCanonical = false;
      } else {
        // The fact's values are the items trimmed, blank ones left out.
        const std::string_view value = base::trimSpace(table.value(field.value));
        items.clear();
        items.reserve(values.size());
        for (std::string_view item : values) {
          item = base::trimSpace(item);
          if (!item.empty()) items.push_back(item);
        }
        if (value.empty() && items.empty()) continue;
        if (allCanonical) {
          allCanonical = (key & Traits::kZero) == 0 && !presentationTextHasZeroByte(value) && itemsCanonical(items);
        }
      }
      if (countIdentities && (traits.identityTraits(field.path) & Traits::kIdentity) == 0) ++summary.WithoutIdentity;
      if (rows != nullptr) rows->push_back(row);
    }
  }
  if (!countIdentities) summary.WithoutIdentity = FieldListSummary::kUncounted;
  // Strictly ascending keys cannot make two equal facts.
  summary.Canonical = allCanonical;
  assert(sameSummary(summary, summarizeFieldsByKeys(fields, nullptr)) && "key traits tell what the keys do");
  return summary;
}

IndexedFieldList indexFieldList(FieldKeyTraits& traits, const SemanticFieldList& fields,
                                const PreparedLookups* prepared, bool countIdentities) {
  std::vector<uint32_t> rows;
  rows.reserve(fields.size());
  // Unless asked for them, the index tells the identity facts from the keys it reads, if ever asked.
  const FieldListSummary summary = summarizeFieldList(traits, fields, &rows, countIdentities);
  IndexedFieldList out;
  out.Index = std::make_unique<PresentationFactIndex>(fields, std::move(rows), summary.Canonical, prepared);
  out.WithoutIdentity = summary.WithoutIdentity;
  return out;
}

}  // namespace vorn::presentation
