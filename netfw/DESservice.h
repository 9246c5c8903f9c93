#pragma once
// DES-CBC with PKCS#7 padding; key and IV are both the first 8 bytes of the
// key text. DES comes from OpenSSL's legacy provider, loaded into a private
// library context that is unloaded with it at exit. Any thread.

#include <string>

class DESservice {
public:
    // Upper-case hexadecimal of the ciphertext; "xxxx" on any failure.
    static std::string Encode(const std::string& str, const std::string& key);
    // The plain text of a hexadecimal ciphertext (an odd last digit is
    // ignored); the empty text on any failure.
    static std::string Decode(const std::string& str, const std::string& key);
};
