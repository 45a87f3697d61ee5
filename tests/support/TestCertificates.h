// Certificates made by the tests themselves: a self-signed test CA that issues server
// certificates (for names and loopback addresses) and intermediates, in PEM form. Keys are
// P-256, so making them is quick. Any thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

struct TestCertificate {
    std::string certPem;
    std::string keyPem;
    std::vector<unsigned char> der;
};

struct IssueOptions {
    std::vector<std::string> dnsNames{"localhost"};
    std::vector<std::string> ipAddresses{"127.0.0.1"};
    long notBeforeOffsetSeconds = -3600;
    long notAfterOffsetSeconds = 86400;
    bool isCa = false;
};

class TestCa {
public:
    explicit TestCa(const std::string& commonName);
    ~TestCa();
    TestCa(TestCa&&) noexcept;
    TestCa(const TestCa&) = delete;
    TestCa& operator=(const TestCa&) = delete;

    const TestCertificate& certificate() const { return mSelf; }
    TestCertificate Issue(const std::string& commonName, const IssueOptions& options = {}) const;
    // An intermediate CA signed by this one, able to issue in turn.
    TestCa IssueIntermediate(const std::string& commonName) const;

private:
    TestCa() = default;
    struct Key;
    std::unique_ptr<Key> mKey;
    TestCertificate mSelf;
};

}  // namespace testsupport
