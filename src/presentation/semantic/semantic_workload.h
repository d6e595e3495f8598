#ifndef VORN_PRESENTATION_SEMANTIC_SEMANTIC_WORKLOAD_H_
#define VORN_PRESENTATION_SEMANTIC_SEMANTIC_WORKLOAD_H_

#include <string>
#include <string_view>
#include <vector>

#include "presentation/model/facets.h"

namespace vorn::presentation {

/// The values of the facet's attributes whose key leaf compacts to the key's compact form, split
/// at commas, trimmed, unique ignoring case, in order; empty for a null facet or a blank key.
std::vector<std::string> semanticResourceAttributeValues(const ResourceFacet* facet, std::string_view key);
/// The first of those values, or the empty text.
std::string semanticResourceAttributeValue(const ResourceFacet* facet, std::string_view key);
/// The meaning of one policy for a workload it names; empty when the policy says nothing.
std::string semanticWorkloadPolicySentence(const PolicySemanticFacet& policy);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_SEMANTIC_SEMANTIC_WORKLOAD_H_
