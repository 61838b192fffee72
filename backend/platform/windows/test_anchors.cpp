/*
 * Keeps the certificates tests add as extra trust anchors in one in-memory store shared by the
 * process and guarded by a mutex. Adding creates the store on first use and clearing destroys it.
 * test_anchors_added reports only whether the store exists, so even PEM text with no certificate
 * in it counts. chains_to_test_anchor builds a chain from the anchors and the certificates the
 * server sent. It forgives only an unknown root, which must then be one of the anchors.
 */
#include "platform/windows/test_anchors.h"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/https_test_anchor.h"

namespace nimbra::platform {
namespace {

struct store_closer {
  void operator()(HCERTSTORE store) const { CertCloseStore(store, 0); }
};
using cert_store = std::unique_ptr<void, store_closer>;

struct chain_freer {
  void operator()(PCCERT_CHAIN_CONTEXT chain) const { CertFreeCertificateChain(chain); }
};

struct anchors {
  std::mutex lock;
  cert_store store;
};

anchors& added() {
  static anchors held;
  return held;
}

// Returns the DER bytes of every certificate in `pem`.
std::vector<std::vector<BYTE>> certificates_of(std::string_view pem) {
  constexpr std::string_view begin = "-----BEGIN CERTIFICATE-----";
  constexpr std::string_view end = "-----END CERTIFICATE-----";
  std::vector<std::vector<BYTE>> found;
  // Each BEGIN is paired with the next END after it. An unterminated block ends the search, and a
  // block that fails to decode is skipped.
  for (auto at = pem.find(begin); at != std::string_view::npos; at = pem.find(begin, at + 1)) {
    const auto stop = pem.find(end, at);
    if (stop == std::string_view::npos) {
      break;
    }
    const std::string block(pem.substr(at, stop + end.size() - at));
    DWORD size = 0;
    // This call only measures the decoded size; the second call fills the buffer.
    if (!CryptStringToBinaryA(block.c_str(), static_cast<DWORD>(block.size()),
                              CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr, nullptr)) {
      continue;
    }
    std::vector<BYTE> der(size);
    if (CryptStringToBinaryA(block.c_str(), static_cast<DWORD>(block.size()),
                             CRYPT_STRING_BASE64HEADER, der.data(), &size, nullptr, nullptr)) {
      der.resize(size);
      found.push_back(std::move(der));
    }
  }
  return found;
}

bool in_store(HCERTSTORE store, PCCERT_CONTEXT cert) {
  PCCERT_CONTEXT found =
      CertFindCertificateInStore(store, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING, cert, nullptr);
  if (found == nullptr) {
    return false;
  }
  CertFreeCertificateContext(found);
  return true;
}

}  // namespace

void add_https_trust_anchor_for_testing(std::string pem) {
  auto& held = added();
  std::lock_guard lock(held.lock);
  if (!held.store) {
    held.store.reset(CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr));
  }
  for (const auto& der : certificates_of(pem)) {
    // A certificate already in the store keeps its existing copy, so adding the same PEM twice
    // stores it once.
    CertAddEncodedCertificateToStore(held.store.get(), X509_ASN_ENCODING, der.data(),
                                     static_cast<DWORD>(der.size()), CERT_STORE_ADD_USE_EXISTING,
                                     nullptr);
  }
}

void clear_https_trust_anchors_for_testing() {
  auto& held = added();
  std::lock_guard lock(held.lock);
  held.store.reset();
}

bool test_anchors_added() {
  auto& held = added();
  std::lock_guard lock(held.lock);
  return held.store != nullptr;
}

bool chains_to_test_anchor(PCCERT_CONTEXT server) {
  auto& held = added();
  std::lock_guard lock(held.lock);
  if (!held.store || server == nullptr) {
    return false;
  }
  // The collection lets chain building find intermediates the server sent as well as the anchors.
  cert_store pool(CertOpenStore(CERT_STORE_PROV_COLLECTION, 0, 0, 0, nullptr));
  CertAddStoreToCollection(pool.get(), held.store.get(), 0, 0);
  if (server->hCertStore != nullptr) {
    CertAddStoreToCollection(pool.get(), server->hCertStore, 0, 0);
  }
  CERT_CHAIN_PARA wanted{};
  wanted.cbSize = sizeof(wanted);
  PCCERT_CHAIN_CONTEXT made = nullptr;
  if (!CertGetCertificateChain(nullptr, server, nullptr, pool.get(), &wanted, 0, nullptr, &made)) {
    return false;
  }
  std::unique_ptr<const CERT_CHAIN_CONTEXT, chain_freer> chain(made);
  // Only the untrusted-root flag is forgiven; any other fault flag fails the check.
  const DWORD faults = chain->TrustStatus.dwErrorStatus & ~CERT_TRUST_IS_UNTRUSTED_ROOT;
  if (faults != CERT_TRUST_NO_ERROR || chain->cChain == 0) {
    return false;
  }
  const CERT_SIMPLE_CHAIN& simple = *chain->rgpChain[0];
  if (simple.cElement == 0) {
    return false;
  }
  // The last element of the first simple chain is its root, and it must match an added anchor.
  return in_store(held.store.get(), simple.rgpElement[simple.cElement - 1]->pCertContext);
}

}  // namespace nimbra::platform
