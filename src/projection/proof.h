#ifndef VORN_PROJECTION_PROOF_H_
#define VORN_PROJECTION_PROOF_H_

#include <compare>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include "base/shared_optional.h"
#include "base/shared_text.h"

namespace vorn::projection {

/// Proof levels.
inline constexpr char kProofLevelManifestProjected[] = "manifest_projected";
inline constexpr char kProofLevelCompiled[] = "compiled";
inline constexpr char kProofLevelRuntimeCapable[] = "runtime_capable";
inline constexpr char kProofLevelAuthored[] = "authored";

/// Authorities.
inline constexpr char kAuthorityManifest[] = "manifest";
inline constexpr char kAuthorityReflexProgram[] = "reflex_program";
inline constexpr char kAuthorityTelemetryContract[] = "telemetry_contract";
inline constexpr char kAuthorityApplySM[] = "apply_sm";
inline constexpr char kAuthorityMembrane[] = "membrane";
inline constexpr char kAuthorityWorkloadRuntime[] = "workload_runtime";

/// How strongly an element is proven ("manifest_projected", "compiled", "runtime_capable", "authored").
using ProofLevel = std::string;

/// A proof's level or authority word, one word wide: the few words the projection writes are
/// held as their place in a fixed list, any other word as a text of its own. It reads and
/// compares as the string it replaces.
///
/// A large contract carries tens of thousands of distinct proofs; two strings of 32 bytes each
/// for words from a list of ten made each proof's box three times the size of its path.
class ProofWord {
 public:
  /// The empty word.
  ProofWord() = default;
  /// Holds the word (as its place in the list when it is a known one).
  ProofWord(std::string_view text) : word_(make(text)) {}  // NOLINT(google-explicit-constructor): reads as the string it replaces
  /// Holds the word.
  ProofWord(const std::string& text) : ProofWord(std::string_view(text)) {}  // NOLINT(google-explicit-constructor)
  /// Holds the word.
  ProofWord(const char* text) : ProofWord(std::string_view(text)) {}  // NOLINT(google-explicit-constructor)
  /// Copies the word.
  ProofWord(const ProofWord& other) : word_(other.isOwn() ? own(*other.text()) : other.word_) {}
  /// Takes the word, leaving the other empty.
  ProofWord(ProofWord&& other) noexcept : word_(std::exchange(other.word_, 0)) {}
  /// Copies the word.
  ProofWord& operator=(const ProofWord& other) {
    ProofWord(other).swap(*this);
    return *this;
  }
  /// Takes the word, leaving the other empty.
  ProofWord& operator=(ProofWord&& other) noexcept {
    ProofWord(std::move(other)).swap(*this);
    return *this;
  }
  ~ProofWord() {
    if (isOwn()) delete text();
  }

  /// The word as a view, valid while this word lives.
  std::string_view view() const noexcept {
    if (word_ == 0) return {};
    if ((word_ & kKnown) != 0) return kWords[word_ >> 1];
    return *text();
  }
  /// The word as a view.
  operator std::string_view() const noexcept { return view(); }  // NOLINT(google-explicit-constructor)
  /// A std::string copy of the word.
  std::string str() const { return std::string(view()); }
  /// Whether the word is empty.
  bool empty() const noexcept { return view().empty(); }
  /// Length in bytes.
  size_t size() const noexcept { return view().size(); }
  /// Whether the word is held as its place in the known list (for tests of the compact form).
  bool isKnown() const noexcept { return (word_ & kKnown) != 0; }

  /// Exchanges two words.
  void swap(ProofWord& other) noexcept { std::swap(word_, other.word_); }

  /// Writes the word to any stream that takes a string view (test messages print words so).
  template <typename Stream, typename = decltype(std::declval<Stream&>() << std::string_view())>
  friend Stream& operator<<(Stream& out, const ProofWord& word) {
    out << word.view();
    return out;
  }

  /// The same bytes.
  friend bool operator==(const ProofWord& a, const ProofWord& b) noexcept {
    return a.word_ == b.word_ || a.view() == b.view();
  }
  /// The same bytes.
  friend bool operator==(const ProofWord& a, std::string_view b) noexcept { return a.view() == b; }
  /// The same bytes.
  friend bool operator==(const ProofWord& a, const std::string& b) noexcept { return a.view() == b; }
  /// The same bytes.
  friend bool operator==(const ProofWord& a, const char* b) noexcept { return a.view() == b; }
  /// Byte order.
  friend std::strong_ordering operator<=>(const ProofWord& a, const ProofWord& b) noexcept {
    return a.view() <=> b.view();
  }
  /// Byte order.
  friend std::strong_ordering operator<=>(const ProofWord& a, std::string_view b) noexcept {
    return a.view() <=> b;
  }

 private:
  // The proof levels and authorities the projection writes; place 0 stands for no word.
  static constexpr std::string_view kWords[] = {
      "",
      kProofLevelManifestProjected,
      kProofLevelCompiled,
      kProofLevelRuntimeCapable,
      kProofLevelAuthored,
      kAuthorityManifest,
      kAuthorityReflexProgram,
      kAuthorityTelemetryContract,
      kAuthorityApplySM,
      kAuthorityMembrane,
      kAuthorityWorkloadRuntime,
  };
  // Set in word_ for a known word (its place shifted up by one); clear for the address of a
  // string of the word's own, which is at least 2-aligned.
  static constexpr uintptr_t kKnown = 1;

  static uintptr_t make(std::string_view text) {
    if (text.empty()) return 0;
    for (size_t i = 1; i < std::size(kWords); ++i) {
      if (kWords[i] == text) return (i << 1) | kKnown;
    }
    return own(text);
  }
  static uintptr_t own(std::string_view text) { return reinterpret_cast<uintptr_t>(new std::string(text)); }

  bool isOwn() const noexcept { return word_ != 0 && (word_ & kKnown) == 0; }
  const std::string* text() const noexcept { return reinterpret_cast<const std::string*>(word_); }

  // Zero for the empty word, a known word's place with kKnown set, or the address of its own string.
  uintptr_t word_ = 0;
};

/// Provenance of one projected element: level, authority and a path into the compiled products
/// (or the runtime mechanism that realises a lifecycle element).
struct Proof {
  ProofWord Level;
  ProofWord Authority;  // an `Authority` word
  base::SharedText SourcePath;

  bool operator==(const Proof&) const = default;
};

/// An immutable Proof held by reference count: it reads and compares as the Proof it holds.
///
/// Every field flattened from one product carries the same proof: the field lists keep one
/// proof per run of fields instead of three strings per field. The proof is never changed in
/// place, only replaced whole.
class SharedProof {
 public:
  /// The empty proof; holds nothing.
  SharedProof() = default;
  /// Holds a copy of `proof`; one handle made per product and copied to each of its fields.
  SharedProof(Proof proof)  // NOLINT(google-explicit-constructor): reads as the Proof it replaces
      : proof_(std::move(proof)) {}

  /// The proof held (the empty proof when none is).
  const Proof& get() const { return proof_.has_value() ? *proof_ : noProof(); }
  /// The proof held, as a plain Proof.
  operator const Proof&() const { return get(); }  // NOLINT(google-explicit-constructor)
  /// Member access to the proof held.
  const Proof* operator->() const { return &get(); }

  /// Equal proofs, whether shared or not (one shared proof is equal without a look).
  friend bool operator==(const SharedProof& a, const SharedProof& b) {
    if (a.proof_.has_value() && b.proof_.has_value()) return a.proof_ == b.proof_;
    return a.get() == b.get();
  }
  /// Equal to a plain proof.
  friend bool operator==(const SharedProof& a, const Proof& b) { return a.get() == b; }

 private:
  static const Proof& noProof() {
    static const Proof kEmpty;
    return kEmpty;
  }

  // Only ever read through const access, so never copied on write.
  base::SharedOptional<Proof> proof_;
};

}  // namespace vorn::projection

#endif  // VORN_PROJECTION_PROOF_H_
