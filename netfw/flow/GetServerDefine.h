/*
 * Gives the keys and paths one shared spelling as compile-time constants, with no state behind
 * them.
 */
#pragma once
// Form fields, answer field and paths of the server-list service.

class GetServerDefine {
public:
    static constexpr const char* ClientVersion = "ClientVersion";
    static constexpr const char* ClientPlatform = "ClientPlatform";
    static constexpr const char* Group = "Group";
    static constexpr const char* SelectNetworkData = "SelectNetworkData";
    // The paths bring their own leading slash, so a base address put before them should not end in
    // one.
    static constexpr const char* ListenContext_clearCache = "/clearCache";
    static constexpr const char* ListenContext_getAllServers = "/getAllServers";
    static constexpr const char* ListenContext_getServer = "/getServer";
};
