/*
 * Renders a projection as text, one line per element, by appending to a single string. The lists
 * follow one another in a fixed order and nothing is sorted, so a change in stored order shows up
 * as a difference in the text.
 */
#include "projection/listing.h"

namespace vorn::projection {

namespace {

// Puts commas between items only, so no items add nothing and two give "a,b".
void appendJoined(std::string& out, const std::vector<std::string>& items) {
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out.push_back(',');
    out.append(items[i]);
  }
}

}  // namespace

std::string projectionListing(const VornExecutionProjection& projection) {
  std::string out;
  // A guess of 64 bytes per line to save reallocations; longer lines just make the string grow.
  out.reserve(64 * (projection.Nodes.size() + projection.Relationships.size() + projection.Transitions.size() +
                    projection.Loops.size() + projection.Diagnostics.size()));
  for (const auto& node : projection.Nodes) {
    out.append("node ").append(node.ID).append(" ").append(node.Kind).push_back('\n');
  }
  for (const auto& relationship : projection.Relationships) {
    out.append("relationship ").append(relationship.ID).push_back('\n');
  }
  for (const auto& transition : projection.Transitions) {
    out.append("transition ").append(transition.ID).append(" ").append(transition.Kind);
    out.append(" ").append(transition.From).append(" -> ").append(transition.To);
    // Triggers and bounds are left out when empty, whereas a loop line has "members=" even with no
    // members.
    if (!transition.Triggers.empty()) {
      out.append(" triggers=");
      appendJoined(out, transition.Triggers);
    }
    if (!transition.Bounds.empty()) {
      out.append(" bounds=");
      // Bounds are structs, so their IDs are joined here rather than through appendJoined.
      for (size_t i = 0; i < transition.Bounds.size(); ++i) {
        if (i > 0) out.push_back(',');
        out.append(transition.Bounds[i].ID);
      }
    }
    out.push_back('\n');
  }
  for (const auto& loop : projection.Loops) {
    out.append("loop ").append(loop.ID).append(" ").append(loop.Kind).append(" members=");
    appendJoined(out, loop.Members);
    out.push_back('\n');
  }
  for (const auto& diagnostic : projection.Diagnostics) {
    out.append("diagnostic ").append(diagnostic.Severity).append(" ").append(diagnostic.Code).push_back('\n');
  }
  return out;
}

}  // namespace vorn::projection
