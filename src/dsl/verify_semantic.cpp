/*
 * Cross-checks a built manifest against the contract mapping it came from and returns the first
 * difference as an error. The entry point at the end runs a fixed table of section checkers. Most
 * of them find their section, settle whether both sides have it, check its kind, and then hand
 * single values to the shared text, integer and switch comparators. Text and integers are compared
 * only where the contract authored them, while a switch that is set in the manifest but absent
 * from an authored section is also an error. The comparators know little about where they stand,
 * so callers wrap their errors with the location on the way up. No state is kept between checks,
 * and neither input is changed.
 */
#include "dsl/verify_semantic.h"

#include <cmath>
#include <initializer_list>
#include <limits>
#include <utility>

#include "base/format.h"
#include "base/text.h"
#include "dsl/value_readers.h"

namespace vorn::dsl {

using base::Error;
using base::Mapping;
using base::Ok;
using base::Result;
using base::Status;
using base::Value;

namespace {

// The authored text of a value: its default text, trimmed ("<nil>" for null).
std::string authoredText(const Value& v) { return base::trimmedDefaultText(v); }

// A kind message: the formatted head followed by the fixed name of the kind that was wanted.
Error kindError(std::string head, Value::Kind want) {
  // The kind name is appended straight onto the head, so callers must end the head with ", want "
  // for the message to read properly.
  head.append(base::kindName(want));
  return Error(std::move(head));
}

// Decimal integer text with an optional sign, within the signed 64-bit range.
Result<int64_t> parseDecimalInt64(std::string_view text) {
  size_t i = 0;
  // The sign only selects the range limit. Digits are gathered as an unsigned magnitude, so the
  // most negative value can be read without signed overflow.
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    i = 1;
  }
  // Catches both empty text and a lone sign: for "-" the index is already 1, which equals the
  // size.
  if (i == text.size()) return base::errorf("parsing %q: invalid syntax", text);
  // The negative side reaches one further than the positive: the magnitude may be
  // 9223372036854775808 after a minus sign, but only 9223372036854775807 otherwise.
  const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  uint64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return base::errorf("parsing %q: invalid syntax", text);
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    // Tests before multiplying, so the magnitude itself cannot wrap. Without a minus sign,
    // 922337203685477580 followed by 7 passes, since (limit - 7) / 10 is 922337203685477580.
    // Followed by 8 the bound drops to 922337203685477579 and the text is out of range. Scanning
    // stops here, so a bad character further along is not reported.
    if (magnitude > (limit - digit) / 10) return base::errorf("parsing %q: value out of range", text);
    magnitude = magnitude * 10 + digit;
  }
  if (!negative) return static_cast<int64_t>(magnitude);
  // The magnitude 2^63 has no positive int64_t counterpart, so negating it after the cast would
  // overflow. The smallest value is returned directly instead.
  if (magnitude == uint64_t{1} << 63) return std::numeric_limits<int64_t>::min();
  return -static_cast<int64_t>(magnitude);
}

// The integer a whole floating number stands for, as the manifest's integer reader takes it:
// a value outside the signed 64-bit range (an infinity included) reads as the smallest one.
int64_t wholeFloatToInt(double f) {
  constexpr double kTwo63 = 9223372036854775808.0;
  // The lower bound is inclusive and the upper one exclusive because -2^63 fits in int64_t and
  // 2^63 does not. Casting a double outside that range is undefined behaviour, so the test has to
  // come before the cast.
  if (f >= -kTwo63 && f < kTwo63) return static_cast<int64_t>(f);
  return std::numeric_limits<int64_t>::min();
}

using SwitchField = std::pair<std::string_view, const std::optional<bool>*>;

// Compares each authored switch of `fields` in order; an error is wrapped in `prefix` and the key.
Status compareSwitches(const Mapping& mapping, std::string_view prefix, std::initializer_list<SwitchField> fields) {
  // The list holds pointers to the manifest's optionals, so an unset switch stays distinguishable
  // from false. Listing order is reporting order, as the first mismatch ends the loop.
  for (const auto& [key, value] : fields) {
    Status st = compareOptionalBoolLeaf(mapping, key, *value);
    if (!st.ok()) {
      // The comparator's error does not name the key, so it is added here: prefix "sharing." and
      // key "burst_allowed" give "sharing.burst_allowed".
      std::string wrap(prefix);
      wrap.append(key);
      return std::move(st).error().wrap(wrap);
    }
  }
  return Ok();
}

// Returns a success untouched and puts the location on a failure. It suits comparators such as
// compareMapString and compareOptionalBoolLeaf, whose own messages do not say which key they
// looked at.
Status wrapStatus(Status st, std::string_view prefix) {
  if (st.ok()) return st;
  return std::move(st).error().wrap(prefix);
}

// As wrapStatus, with a prefix that is written out only when there is an error to wrap: the
// checks pass for every element of a valid contract.
template <typename... Args>
Status wrapStatusf(Status st, std::string_view prefixFormat, const Args&... args) {
  if (st.ok()) return st;
  return std::move(st).error().wrap(base::format(prefixFormat, args...));
}

// One of the four GPU control sections: present means a mapping with a manifest record.
template <typename Spec, typename Compare>
Status verifyGPUSection(const Mapping& gpu, std::string_view key, const std::optional<Spec>& record,
                        Compare compare) {
  // The order of these tests matters. An absent section ends the check before the record is looked
  // at, a wrong kind is reported ahead of a lost record, and `compare` runs only once both the
  // mapping and the record are known to exist.
  const Value* authored = gpu.find(key);
  if (authored == nullptr) return Ok();
  const Mapping* section = authored->mapIf();
  if (section == nullptr) {
    return kindError(base::format("resources.gpu.%s has type %T, want ", key, *authored), Value::Kind::Map);
  }
  if (!record.has_value()) return base::errorf("authored GPU %s disappeared from Manifest", key);
  return compare(*section, *record);
}

}  // namespace

// Walks one mapping per key. A successful result holding nullptr means "not authored", which
// callers must test before dereferencing; an error means the path ran into something that is not a
// mapping. A key authored as null is found like any other and yields a non-null pointer.
Result<const Value*> semanticLeaf(const Mapping& mapping, std::string_view path) {
  const std::vector<std::string_view> keys = base::split(path, ".");
  const Mapping* current = &mapping;
  const Value* value = nullptr;
  for (size_t i = 0; i < keys.size(); ++i) {
    if (i > 0) {
      // `value` cannot be null here, because the previous round returned when its key was missing.
      current = value->mapIf();
      if (current == nullptr) {
        // The path walked so far ends just before the "." that precedes this key.
        const std::string_view walked = path.substr(0, static_cast<size_t>(keys[i].data() - path.data()) - 1);
        return kindError(base::format("%s has type %T, want ", walked, *value), Value::Kind::Map);
      }
    }
    value = current->find(keys[i]);
    if (value == nullptr) return static_cast<const Value*>(nullptr);
  }
  return value;
}

// Compares text, not meaning, so two spellings of the same quantity count as different. An
// authored null takes part as "<nil>" instead of being treated as absent. The message carries the
// path, so callers need not wrap it with the key.
Status compareStringLeaf(const Mapping& mapping, std::string_view path, std::string_view manifestText) {
  VORN_TRY(const Value* value, semanticLeaf(mapping, path));
  if (value == nullptr) return Ok();
  const std::string authored = authoredText(*value);
  if (authored != manifestText) return base::errorf("%s = %q, want authored %q", path, manifestText, authored);
  return Ok();
}

// Takes a single key instead of a dotted path, so it has no path error to pass on. Its message
// leaves the key out, and callers add the full location, including any list index.
Status compareMapString(const Mapping& mapping, std::string_view key, std::string_view manifestText) {
  const Value* value = mapping.find(key);
  if (value == nullptr) return Ok();
  const std::string authored = authoredText(*value);
  if (authored != manifestText) return base::errorf("got %q, want authored %q", manifestText, authored);
  return Ok();
}

Status compareIntLeaf(const Mapping& mapping, std::string_view path, int64_t manifestValue) {
  VORN_TRY(const Value* value, semanticLeaf(mapping, path));
  if (value == nullptr) return Ok();
  // The manifest side is a plain integer, but the authored side may be written in several kinds. A
  // null, boolean, list or mapping falls to the default branch and is an error, not an absent
  // value.
  switch (value->kind()) {
    case Value::Kind::Int:
      if (value->asInt() != manifestValue) {
        return base::errorf("%s = %d, want authored %d", path, manifestValue, value->asInt());
      }
      return Ok();
    case Value::Kind::Uint:
      // Beyond the signed range: no manifest integer can hold it.
      return base::errorf("%s = %d, want authored %d", path, manifestValue, value->asUint());
    case Value::Kind::Float: {
      const double f = value->asFloat();
      // Fractions are refused, not rounded: 4.0 goes on to be compared as 4, while 4.5 fails here.
      // NaN also fails here, since it is unequal to itself, but an infinity equals its own
      // truncation and goes on to the conversion.
      if (std::trunc(f) != f) return base::errorf("%s = %v, want whole integer value", path, f);
      const int64_t authored = wholeFloatToInt(f);
      if (authored != manifestValue) return base::errorf("%s = %d, want authored %d", path, manifestValue, authored);
      return Ok();
    }
    case Value::Kind::String: {
      // Surrounding space and a leading sign are accepted, so " +8 " equals 8. The text "8.0" is
      // refused, because the point is not a digit, although the number 8.0 would pass. The error
      // quotes the text as authored, before trimming.
      auto parsed = parseDecimalInt64(base::trimSpace(value->asString()));
      if (!parsed.ok()) {
        return base::errorf("%s = %q, want integer value: %w", path, value->asString(), parsed.error());
      }
      if (*parsed != manifestValue) return base::errorf("%s = %d, want authored %d", path, manifestValue, *parsed);
      return Ok();
    }
    default:
      return base::errorf("%s has type %T, want integer value", path, *value);
  }
}

// Works on three states: unset, true and false. An unauthored switch fails even against a manifest
// value of false, because unset and false are kept apart.
Status compareOptionalBoolLeaf(const Mapping& mapping, std::string_view key, const std::optional<bool>& manifestValue) {
  const Value* value = mapping.find(key);
  if (value == nullptr) {
    if (manifestValue.has_value()) return Error("not authored but Manifest value is present");
    return Ok();
  }
  // There is no conversion from text, so the string "true" is a kind error, unlike in the integer
  // comparison, which does read strings.
  if (!value->isBool()) return kindError(base::format("authored value has type %T, want ", *value), Value::Kind::Bool);
  const bool authored = value->asBool();
  if (!manifestValue.has_value()) return base::errorf("authored %t disappeared from Manifest", authored);
  if (*manifestValue != authored) return base::errorf("got %t, want authored %t", *manifestValue, authored);
  return Ok();
}

Status verifyManifestVornSemanticProjection(const Mapping& canon, const manifest::Manifest& manifest) {
  const std::pair<std::string_view, const std::string*> fields[] = {
      {"vorn", &manifest.Name},   {"intent", &manifest.Intent},   {"zone", &manifest.Zone},
      {"role", &manifest.Role},   {"lineage", &manifest.Lineage}, {"continuity", &manifest.Continuity},
  };
  for (const auto& [key, field] : fields) {
    const Value* value = canon.find(key);
    // An unauthored identity key is skipped whatever text the manifest holds for it.
    if (value == nullptr) continue;
    const std::string authored = authoredText(*value);
    if (authored != *field) return base::errorf("%s = %q, want authored %q", key, *field, authored);
  }
  return Ok();
}

Status verifyManifestObjectiveSemanticProjection(const Mapping& canon, const manifest::Manifest& manifest) {
  const Value* authored = canon.find("objectives");
  // Presence is settled in both directions before any leaf is read: a section on one side only is
  // an error, and neither side having it passes. Past these tests the optional can be
  // dereferenced.
  if (authored == nullptr) {
    if (manifest.Objectives.has_value()) return Error("Manifest.Objectives present without authored objectives");
    return Ok();
  }
  const Mapping* objectives = authored->mapIf();
  if (objectives == nullptr) {
    return kindError(base::format("authored objectives has type %T, want ", *authored), Value::Kind::Map);
  }
  if (!manifest.Objectives.has_value()) return Error("authored objectives disappeared from Manifest");
  const manifest::ObjectiveSpec& o = *manifest.Objectives;
  // Paths are relative to the objectives mapping, and so are the paths in the errors. If `latency`
  // is authored as plain text, the walk to "latency.inference_p99" fails with a kind error naming
  // "latency".
  const std::pair<std::string_view, const std::string*> leaves[] = {
      {"availability.minimum", &o.Availability.Minimum},
      {"latency.inference_p99", &o.Latency.InferenceP99},
      {"latency.embedding_p99", &o.Latency.EmbeddingP99},
      {"economics.minimum_gpu_roi", &o.Economics.MinimumGPURoi},
      {"economics.maximum_cost_per_request", &o.Economics.MaximumCostPerRequest},
      {"utilization.minimum_gpu_utilization", &o.Utilization.MinimumGPUUtilization},
      {"continuity.mode", &o.Continuity.Mode},
      {"recovery.checkpoint_restore", &o.Recovery.CheckpointRestore},
  };
  for (const auto& [path, field] : leaves) VORN_CHECK(compareStringLeaf(*objectives, path, *field));
  return Ok();
}

Status verifyManifestLifecycleSemanticProjection(const Mapping& canon, const manifest::Manifest& manifest) {
  const Value* authored = canon.find("lifecycle");
  if (authored == nullptr) {
    if (manifest.Lifecycle.has_value()) return Error("Manifest.Lifecycle present without authored lifecycle");
    return Ok();
  }
  const Mapping* lifecycle = authored->mapIf();
  if (lifecycle == nullptr) {
    return kindError(base::format("authored lifecycle has type %T, want ", *authored), Value::Kind::Map);
  }
  if (!manifest.Lifecycle.has_value()) return Error("authored lifecycle disappeared from Manifest");
  const manifest::LifecycleSpec& l = *manifest.Lifecycle;
  VORN_CHECK(compareStringLeaf(*lifecycle, "continuity.mode", l.Continuity.Mode));
  // The decay mapping is fetched by itself because the switch comparator takes a single key, not a
  // dotted path. Without an authored decay mapping the check ends here.
  const Value* decayValue = lifecycle->find("decay");
  if (decayValue == nullptr) return Ok();
  const Mapping* decay = decayValue->mapIf();
  if (decay == nullptr) {
    return kindError(base::format("authored lifecycle.decay has type %T, want ", *decayValue), Value::Kind::Map);
  }
  VORN_CHECK(wrapStatus(compareOptionalBoolLeaf(*decay, "enabled", l.Decay.Enabled), "decay.enabled"));
  // Starts from the lifecycle mapping, not from `decay`, so that the comparator's own message
  // already has the "decay." path and needs no wrapping.
  VORN_CHECK(compareStringLeaf(*lifecycle, "decay.stabilize_before_decay", l.Decay.StabilizeBeforeDecay));
  VORN_CHECK(wrapStatus(compareOptionalBoolLeaf(*decay, "remove_unused_clones", l.Decay.RemoveUnusedClones),
                        "decay.remove_unused_clones"));
  VORN_CHECK(
      wrapStatus(compareOptionalBoolLeaf(*decay, "preserve_primary", l.Decay.PreservePrimary), "decay.preserve_primary"));
  return Ok();
}

Status verifyManifestWorkloadSemanticProjection(const Mapping& canon, const manifest::Manifest& manifest) {
  const Value* authored = canon.find("workloads");
  if (authored == nullptr) {
    // The workload list has no separate presence flag, so an empty list stands for absent. An
    // authored empty list also matches it, through the count comparison below.
    if (!manifest.Workloads.empty()) return Error("Manifest.Workloads present without authored workloads");
    return Ok();
  }
  const base::List* workloads = authored->listIf();
  if (workloads == nullptr) {
    return kindError(base::format("authored workloads has type %T, want ", *authored), Value::Kind::List);
  }
  // Equal counts must be established first, because the loop uses one index for both lists.
  if (manifest.Workloads.size() != workloads->size()) {
    return base::errorf("workload count = %d, want authored %d", manifest.Workloads.size(), workloads->size());
  }
  for (size_t i = 0; i < workloads->size(); ++i) {
    const Value& element = (*workloads)[i];
    const Mapping* w = element.mapIf();
    if (w == nullptr) {
      return kindError(base::format("workloads[%d] has type %T, want ", i, element), Value::Kind::Map);
    }
    // Workloads are matched by position, not by name. The same two workloads in swapped order
    // therefore fail, normally at the first name.
    const manifest::ManifestWorkload& got = manifest.Workloads[i];
    VORN_CHECK(wrapStatusf(compareMapString(*w, "name", got.Name), "workloads[%d].name", i));
    // The kind is compared by its canonical text after parsing, so an authored spelling need only
    // parse to the manifest's kind. The error still quotes the authored text, which is what the
    // contract's writer will look for.
    if (const Value* kind = w->find("kind")) {
      const std::string authoredKind = authoredText(*kind);
      const WorkloadKindResult parsed = parseWorkloadKind(authoredKind);
      // A text that names no kind stands as "unknown", which no emitted workload carries.
      const std::string_view canonical =
          parsed.error.has_value() ? std::string_view("unknown") : manifest::workloadKindText(parsed.kind);
      const std::string_view manifestKind = manifest::workloadKindText(got.Kind);
      if (canonical != manifestKind) {
        return base::errorf("workloads[%d].kind = %q, want authored %q", i, manifestKind, authoredKind);
      }
    }
    VORN_CHECK(wrapStatusf(compareMapString(*w, "type", got.Type), "workloads[%d].type", i));
    VORN_CHECK(wrapStatusf(compareMapString(*w, "image", got.Image), "workloads[%d].image", i));
  }
  return Ok();
}

Status verifyManifestResourceSemanticProjection(const Mapping& canon, const manifest::Manifest& manifest) {
  const Value* authored = canon.find("resources");
  if (authored == nullptr) return Ok();
  const Mapping* resources = authored->mapIf();
  if (resources == nullptr) {
    return kindError(base::format("authored resources has type %T, want ", *authored), Value::Kind::Map);
  }
  // The CPU count is compared as a number, so an authored 4, 4.0 or "4" all match 4. Memory and
  // storage are compared as text, so "1Gi" does not match "1024Mi".
  VORN_CHECK(compareIntLeaf(*resources, "cpu", manifest.Resources.CPU));
  VORN_CHECK(compareStringLeaf(*resources, "memory", manifest.Resources.Memory));
  VORN_CHECK(compareStringLeaf(*resources, "storage", manifest.Resources.Storage));
  return Ok();
}

Status verifyManifestGPUControlProjection(const Mapping& gpu, const manifest::GPUProfile& profile) {
  VORN_CHECK(verifyGPUSection(gpu, "sharing", profile.Sharing,
                              [](const Mapping& m, const manifest::GPUSharingSpec& s) {
                                return compareSwitches(m, "sharing.", {{"burst_allowed", &s.BurstAllowed}});
                              }));
  VORN_CHECK(verifyGPUSection(gpu, "overcommit", profile.Overcommit,
                              [](const Mapping& m, const manifest::GPUOvercommitSpec& s) {
                                // For these switches, leaving a key out of an authored section is
                                // a statement too: the manifest's value must then be unset, not
                                // false.
                                return compareSwitches(m, "overcommit.",
                                                       {{"allowed", &s.Allowed},
                                                        {"drain_before_reclaim", &s.DrainBeforeReclaim},
                                                        {"checkpoint_before_reclaim", &s.CheckpointBeforeReclaim},
                                                        {"preserve_lineage", &s.PreserveLineage}});
                              }));
  VORN_CHECK(verifyGPUSection(
      gpu, "economics", profile.Economics, [](const Mapping& m, const manifest::GPUEconomicsSpec& s) {
        // The second key and its field are worded differently; this table is what ties them
        // together, so a renamed field must be paired with its key by hand.
        return compareSwitches(
            m, "economics.",
            {{"prefer_lower_cost_profile_when_objectives_met", &s.PreferLowerCostProfileWhenObjectivesMet},
             {"prefer_higher_performance_profile_when_objectives_missed", &s.PreferHigherPerformanceProfileWhenMissed}});
      }));
  VORN_CHECK(verifyGPUSection(gpu, "reclaim", profile.Reclaim,
                              [](const Mapping& m, const manifest::GPUReclaimSpec& s) -> Status {
                                VORN_CHECK(compareSwitches(m, "reclaim.",
                                                           {{"drain_before_reclaim", &s.DrainBeforeReclaim},
                                                            {"checkpoint_before_reclaim", &s.CheckpointBeforeReclaim},
                                                            {"preserve_lineage", &s.PreserveLineage},
                                                            {"prefer_rebind_over_stop", &s.PreferRebindOverStop}}));
                                // The fallback profile is text and follows the looser text rule:
                                // if it is not authored, the manifest's value is not examined.
                                return wrapStatus(compareMapString(m, "fallback_profile", s.FallbackProfile),
                                                  "reclaim.fallback_profile");
                              }));
  return Ok();
}

Status verifyManifestGPUSemanticProjection(const Mapping& canon, const manifest::Manifest& manifest) {
  const Value* resourcesValue = canon.find("resources");
  const Mapping* resources = resourcesValue != nullptr ? resourcesValue->mapIf() : nullptr;
  // Also passes over a resources value that is not a mapping. When run from the table below, the
  // resources check comes earlier and has already rejected that case.
  if (resources == nullptr) return Ok();
  const Value* authored = resources->find("gpu");
  if (authored == nullptr) {
    if (manifest.GPU.has_value()) return Error("Manifest.GPU present without authored resources.gpu");
    return Ok();
  }
  const Mapping* gpu = authored->mapIf();
  if (gpu == nullptr) {
    return kindError(base::format("authored resources.gpu has type %T, want ", *authored), Value::Kind::Map);
  }
  if (!manifest.GPU.has_value()) return Error("authored resources.gpu disappeared from Manifest");
  const manifest::GPUProfile& profile = *manifest.GPU;

  // The profile list is compared only if authored. As with workloads, the count is checked before
  // indexing and elements are matched by position.
  if (const Value* profilesValue = gpu->find("profiles")) {
    const base::List* profiles = profilesValue->listIf();
    if (profiles == nullptr) {
      return kindError(base::format("authored resources.gpu.profiles has type %T, want ", *profilesValue),
                       Value::Kind::List);
    }
    if (profile.Profiles.size() != profiles->size()) {
      return base::errorf("GPU profile count = %d, want authored %d", profile.Profiles.size(), profiles->size());
    }
    for (size_t i = 0; i < profiles->size(); ++i) {
      const Value& element = (*profiles)[i];
      const Mapping* p = element.mapIf();
      if (p == nullptr) {
        return kindError(base::format("resources.gpu.profiles[%d] has type %T, want ", i, element), Value::Kind::Map);
      }
      const manifest::GPUExecutionProfileSpec& got = profile.Profiles[i];
      const std::pair<std::string_view, const std::string*> fields[] = {
          {"name", &got.Name}, {"class", &got.Class}, {"model", &got.Model},
          {"mode", &got.Mode}, {"pool", &got.Pool},   {"cost_tier", &got.CostTier},
      };
      for (const auto& [key, field] : fields) {
        // Index and key are passed as arguments, so the location, such as
        // "gpu.profiles[0].cost_tier", is built only on a mismatch.
        VORN_CHECK(wrapStatusf(compareMapString(*p, key, *field), "gpu.profiles[%d].%s", i, key));
      }
    }
  }

  if (const Value* claimsValue = gpu->find("claims")) {
    const base::List* claims = claimsValue->listIf();
    if (claims == nullptr) {
      return kindError(base::format("authored resources.gpu.claims has type %T, want ", *claimsValue),
                       Value::Kind::List);
    }
    if (profile.Claims.size() != claims->size()) {
      return base::errorf("GPU claim count = %d, want authored %d", profile.Claims.size(), claims->size());
    }
    for (size_t i = 0; i < claims->size(); ++i) {
      const Value& element = (*claims)[i];
      const Mapping* c = element.mapIf();
      if (c == nullptr) {
        return kindError(base::format("resources.gpu.claims[%d] has type %T, want ", i, element), Value::Kind::Map);
      }
      // Claims are paired by position as well, and just the workload and preferred profile are
      // compared, so a new claim field needs its own line here to be covered.
      const manifest::GPUWorkloadClaimSpec& got = profile.Claims[i];
      VORN_CHECK(wrapStatusf(compareMapString(*c, "workload", got.Workload), "gpu.claims[%d].workload", i));
      VORN_CHECK(wrapStatusf(compareMapString(*c, "preferred_profile", got.PreferredProfile),
                             "gpu.claims[%d].preferred_profile", i));
    }
  }

  // The control sections come last, so a mismatch in profiles or claims is reported before one in
  // them.
  return verifyManifestGPUControlProjection(*gpu, profile);
}

Status verifyManifestNetworkSemanticProjection(const Mapping& canon, const manifest::Manifest& manifest) {
  // Only the key's presence counts. The authored value's kind and contents are not examined, so a
  // difference inside the section does not show up here.
  const bool authored = canon.contains("network");
  if (authored && !manifest.Network.has_value()) return Error("authored network disappeared from Manifest");
  if (!authored && manifest.Network.has_value()) return Error("Manifest.Network present without authored network");
  return Ok();
}

Status verifyManifestReflexSafetySemanticProjection(const Mapping& canon, const manifest::Manifest& manifest) {
  const Value* authored = canon.find("reflex");
  if (authored == nullptr) return Ok();
  const Mapping* reflex = authored->mapIf();
  if (reflex == nullptr) {
    return kindError(base::format("authored reflex has type %T, want ", *authored), Value::Kind::Map);
  }
  // Folds two optional levels into one pointer: null if either the reflex record or its safety
  // part is missing. The short-circuit keeps the inner optional from being read through an empty
  // outer one. The pointer refers into the manifest and is not owned.
  const manifest::ReflexSafetySpec* got =
      manifest.Reflex.has_value() && manifest.Reflex->Safety.has_value() ? &*manifest.Reflex->Safety : nullptr;
  const Value* safetyValue = reflex->find("safety");
  if (safetyValue == nullptr) {
    if (got != nullptr) return Error("Manifest.Reflex.Safety present without authored reflex.safety");
    return Ok();
  }
  const Mapping* safety = safetyValue->mapIf();
  if (safety == nullptr) {
    return kindError(base::format("authored reflex.safety has type %T, want ", *safetyValue), Value::Kind::Map);
  }
  if (got == nullptr) return Error("authored reflex.safety disappeared from Manifest");
  // The switches are checked in two separate calls so that the text checks can sit between them,
  // which fixes the order in which mismatches are reported.
  VORN_CHECK(compareSwitches(*safety, "", {{"require_fresh_evidence", &got->RequireFreshEvidence}}));
  VORN_CHECK(wrapStatus(compareMapString(*safety, "max_evaluation_lag", got->MaxEvaluationLag), "max_evaluation_lag"));
  VORN_CHECK(compareSwitches(*safety, "", {{"stop_on_oscillation", &got->StopOnOscillation}}));
  // Here this key holds text, whereas the key of the same name under operations.control is a
  // switch. The two need different comparators.
  VORN_CHECK(wrapStatus(compareMapString(*safety, "freeze_on_unresolved_drift", got->FreezeOnUnresolvedDrift),
                        "freeze_on_unresolved_drift"));
  return Ok();
}

Status verifyManifestOperationsSemanticProjection(const Mapping& canon, const manifest::Manifest& manifest) {
  const Value* authored = canon.find("operations");
  if (authored == nullptr) {
    if (manifest.Operations.has_value()) return Error("Manifest.Operations present without authored operations");
    return Ok();
  }
  const Mapping* operations = authored->mapIf();
  if (operations == nullptr) {
    return kindError(base::format("authored operations has type %T, want ", *authored), Value::Kind::Map);
  }
  if (!manifest.Operations.has_value()) return Error("authored operations disappeared from Manifest");
  const Value* controlValue = operations->find("control");
  // An operations section without control passes once the manifest is known to have the section;
  // its switches are then not compared.
  if (controlValue == nullptr) return Ok();
  const Mapping* control = controlValue->mapIf();
  if (control == nullptr) {
    return kindError(base::format("authored operations.control has type %T, want ", *controlValue), Value::Kind::Map);
  }
  // Control is a plain member, not an optional one, so it can be bound without a presence test.
  // Only the switches within it can be unset.
  const manifest::OperationsControlSpec& c = manifest.Operations->Control;
  return compareSwitches(*control, "control.",
                         {{"adaptation_enabled", &c.AdaptationEnabled},
                          {"economics_enabled", &c.EconomicsEnabled},
                          {"profile_rebinding_enabled", &c.ProfileRebindingEnabled},
                          {"freeze_reflex", &c.FreezeReflex},
                          {"freeze_profile_rebind", &c.FreezeProfileRebind},
                          {"freeze_preemption", &c.FreezePreemption},
                          {"freeze_overcommit", &c.FreezeOvercommit},
                          {"freeze_on_unresolved_drift", &c.FreezeOnUnresolvedDrift}});
}

Status VerifyManifestSemanticProjection(const Mapping* canon, const std::map<std::string, std::string>& /*meta*/,
                                        const manifest::Manifest* manifest) {
  // Both pointers are tested before the loop below dereferences them for the checkers, which take
  // references.
  if (canon == nullptr) return Error("dsl manifest semantic verification: normalized canon is nil");
  if (manifest == nullptr) return Error("dsl manifest semantic verification: manifest is nil");
  using Checker = Status (*)(const Mapping&, const manifest::Manifest&);
  // Table order is reporting order, since the run stops at the first failing area: if both the CPU
  // count and a GPU profile differ, only the resources error is returned. Keep resources ahead of
  // gpu, because the GPU check leaves a malformed resources value to it.
  static constexpr std::pair<std::string_view, Checker> kAreas[] = {
      {"dsl manifest semantic verification: vorn contract", &verifyManifestVornSemanticProjection},
      {"dsl manifest semantic verification: objectives", &verifyManifestObjectiveSemanticProjection},
      {"dsl manifest semantic verification: lifecycle", &verifyManifestLifecycleSemanticProjection},
      {"dsl manifest semantic verification: workloads", &verifyManifestWorkloadSemanticProjection},
      {"dsl manifest semantic verification: resources", &verifyManifestResourceSemanticProjection},
      {"dsl manifest semantic verification: gpu", &verifyManifestGPUSemanticProjection},
      {"dsl manifest semantic verification: network", &verifyManifestNetworkSemanticProjection},
      {"dsl manifest semantic verification: reflex safety", &verifyManifestReflexSafetySemanticProjection},
      {"dsl manifest semantic verification: operations", &verifyManifestOperationsSemanticProjection},
  };
  for (const auto& [prefix, check] : kAreas) VORN_CHECK(wrapStatus(check(*canon, *manifest), prefix));
  return Ok();
}

}  // namespace vorn::dsl
