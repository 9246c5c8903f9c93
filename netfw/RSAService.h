#pragma once
// RSA over keys in the XML key-value form (<RSAKeyValue><Modulus>,
// <Exponent>, and for private keys <P>, <Q>, <DP>, <DQ>, <InverseQ>, <D>;
// each Base64 big-endian). PKCS#1 v1.5 padding. Any thread.

#include <cstdint>
#include <string>
#include <vector>

class RSAService {
public:
    // Base64 of the encrypted UTF-8 bytes; the empty text (logged) on failure.
    static std::string encriptByPublicKey(const std::string& originalString, const std::string& publicKey);
    // The plain text; failures throw std::runtime_error.
    static std::string decriptByPrivateKey(const std::string& encriptedString, const std::string& privateKey);
    // Upper-case hexadecimal.
    static std::string byteToHexStr(const std::vector<uint8_t>& bytes);
    // Checks an MD5 PKCS#1 v1.5 signature (Base64) over the UTF-8 bytes of
    // the data. A bad Base64 signature throws; an unusable key gives false.
    static bool VerifySignedHash(const std::string& str_DataToVerify, const std::string& str_SignedData,
                                 const std::string& str_Public_Key);
};
