// The configuration readers: YAML (as data and into a record), the INI
// key=value text, and the XML key form of the RSA keys. The input's first
// byte picks the reader. YAML read as data must write and read back the same.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>

#include "app/IniConfigTool.h"
#include "app/YamlUtils.h"
#include "netfw/RSAService.h"
#include "FuzzInput.h"

namespace {

// YAML is printable Unicode text: the round trip is asked of well-formed
// UTF-8 without control characters other than tab and line ends.
bool IsPrintableUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7f) return false;
        const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1f) : n == 3 ? (c & 0x0f) : (c & 0x07);
        for (size_t k = 1; k < n; ++k) {
            const unsigned char t = static_cast<unsigned char>(s[i + k]);
            if ((t >> 6) != 2) return false;
            cp = (cp << 6) | (t & 0x3f);
        }
        static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kLeast[n] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
        i += n;
    }
    return true;
}

void Yaml(const std::string& text) {
    std::string json;
    try {
        json = YamlUtils::Yaml2Json(text);
    } catch (const std::runtime_error&) {
        return;
    }
    if (!IsPrintableUtf8(text)) return;
    std::string yaml;
    try {
        yaml = YamlUtils::Json2Yaml(json);
    } catch (const std::runtime_error& e) {
        // .inf and .nan have no JSON form: the writer's Infinity and NaN do not read back.
        if (json.find("Infinity") != std::string::npos || json.find("NaN") != std::string::npos) return;
        std::fprintf(stderr, "the JSON of the YAML does not read: %s\n%s\n", e.what(), json.c_str());
        std::abort();
    }
    std::string again;
    try {
        again = YamlUtils::Yaml2Json(yaml);
    } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "the written YAML does not read: %s\n%s\n", e.what(), yaml.c_str());
        std::abort();
    }
    if (again != json) {
        std::fprintf(stderr, "the YAML reads back differently:\n%s\n%s\n%s\n", json.c_str(), yaml.c_str(), again.c_str());
        std::abort();
    }
    try {
        (void)YamlUtils::FromYaml<std::map<std::string, std::string>>(std::string_view(text));
    } catch (const std::runtime_error&) {
    }
}

void Ini(const std::string& text) {
    IniConfigTool ini;
    ini.ReInit(text);
    for (const auto& [key, value] : ini.configData) {
        (void)ini.GetBool(key, false);
        (void)ini.GetInt(key, 0);
        (void)ini.GetString(key, "");
    }
}

void XmlKey(const std::string& text) {
    (void)RSAService::encriptByPublicKey("text", text);
    try {
        (void)RSAService::decriptByPrivateKey("AAAA", text);
    } catch (const std::runtime_error&) {
    }
    try {
        (void)RSAService::VerifySignedHash("text", "AAAA", text);
    } catch (const std::runtime_error&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzQuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string text(FuzzText(data + 1, size - 1));
    switch (data[0] % 3) {
        case 0: Yaml(text); break;
        case 1: Ini(text); break;
        default: XmlKey(text); break;
    }
    return 0;
}
