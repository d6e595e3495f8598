#include "base/sha256.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace vorn::base {

namespace {

// Initialises libcrypto once without reading any configuration file, so the digest never
// depends on the machine it runs on.
bool initCrypto() {
  static const bool ready = OPENSSL_init_crypto(OPENSSL_INIT_NO_LOAD_CONFIG, nullptr) == 1;
  return ready;
}

}  // namespace

Result<std::string> sha256Hex(std::string_view data) {
  static constexpr char kHex[] = "0123456789abcdef";
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int mdlen = 0;
  if (!initCrypto() || EVP_Digest(data.data(), data.size(), md, &mdlen, EVP_sha256(), nullptr) != 1 ||
      mdlen != 32) {
    return Error("sha-256 digest failed");
  }
  std::string out;
  out.reserve(64);
  for (unsigned int i = 0; i < mdlen; ++i) {
    out.push_back(kHex[md[i] >> 4]);
    out.push_back(kHex[md[i] & 0xF]);
  }
  return out;
}

}  // namespace vorn::base
