// The installed certificate list as the TLS code needs it: the certificates, decoded once per
// installation into one OpenSSL store that every connection and chain check shares, and the
// verdicts of the chains already checked against that list.
#pragma once

#include <openssl/x509_vfy.h>

#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/net/HttpCertificates.h"

namespace engine::net {

// Chains that built to the list's anchors, by their certificates (leaf and intermediates
// offered), with what the build gave; an entry holds only while every certificate of the
// chain is within its validity period. Any thread.
class ChainVerdicts {
public:
    struct Verdict {
        std::vector<X509Certificate> elements;
        time_t validFrom = 0, validUntil = 0;
    };
    std::shared_ptr<const Verdict> Find(const std::string& key, time_t now) const;
    void Remember(std::string key, Verdict verdict);

private:
    static constexpr size_t kMaxEntries = 512;
    mutable std::mutex mMutex;
    std::unordered_map<std::string, std::shared_ptr<const Verdict>> mTable;
};

struct TrustSnapshot {
    uint64_t generation = 0;  // distinct for each installation
    std::shared_ptr<const std::vector<X509Certificate>> certificates;
    std::shared_ptr<X509_STORE> store;  // the certificates as anchors (partial chains allowed)
    mutable ChainVerdicts verdicts;  // internally locked
};

// Appends a certificate to a verdict key: its DER with its length in front.
void AppendToChainKey(std::string& key, const unsigned char* der, size_t length);
// Fills the verdict's validity: the span in which every certificate of the chain is valid.
void SetValidity(ChainVerdicts::Verdict& verdict, STACK_OF(X509)* chain);

// Null while no list is installed.
std::shared_ptr<const TrustSnapshot> InstalledTrust();

// Whether the anchors are exactly the certificates of the snapshot (the same decoded objects).
bool IsSnapshotList(const TrustSnapshot& snapshot, const std::vector<X509Certificate>& anchors);

}  // namespace engine::net
