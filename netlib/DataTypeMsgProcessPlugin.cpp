/*
 * Wraps outgoing message bodies and unwraps incoming ones. SendProcess puts a four-byte send
 * counter in front of the body, compresses the result, then encrypts it, and hands flags for the
 * steps taken to Write2Bytes with the payload. ReceveProcess undoes the steps in reverse order,
 * led by the packet's own flags rather than the local send settings, and passes the bare body to
 * ReceiveMsgPackest. A step that throws a std::exception is logged and the message goes no
 * further.
 */
#include "netlib/NetMsgProcessPluginBase.h"

#include <exception>

#include "netlib/EndianBitConverter.h"
#include "netlib/MsgCompress.h"
#include "netlib/MsgEncryption.h"
#include "netlib/NetConfiguration.h"
#include "netlib/NetDebug.h"
#include "netlib/NetworkCommon.h"
#include "netlib/Session.h"

namespace SimpleNetCore {

std::optional<std::vector<uint8_t>> DataTypeMsgProcessPlugin::SendProcess(const std::shared_ptr<Session>& session,
                                                                          uint8_t property,
                                                                          std::span<const uint8_t> bytes) {
    NetConfiguration& cfg = *m_networkCommon->Configuration();
    ByteOrder order = cfg.byteOrder();
    // The counter goes in before compression and encryption, so both cover it. A 10-byte body
    // makes a 14-byte buffer with the body from index 4.
    std::vector<uint8_t> buffer(4 + bytes.size());
    FastBitConverter::GetBytes(buffer.data(), 0, session->AddSendCounter(), 4, order);
    std::copy(bytes.begin(), bytes.end(), buffer.begin() + 4);

    uint8_t isCompress = 0, compressType = 0, isEncryption = 0;
    if (MsgCompressBase* c = cfg.GetSendCompressFunction()) {
        try {
            buffer = c->Compress(buffer);
        } catch (const std::exception& e) {
            NetDebug::LogError(std::string("压缩错误:") + e.what());
            return std::nullopt;
        }
        isCompress = 1;
        compressType = c->CompressType();
    }
    MsgEncryptionBase* enc = cfg.GetMsgEncryption();
    // If either condition fails the flag stays 0, and ReceveProcess skips decryption.
    if (enc && cfg.IsEncryption()) {
        try {
            buffer = enc->Encryption(session, buffer);
        } catch (const std::exception& e) {
            NetDebug::LogError(std::string("加密错误：") + e.what());
            return std::nullopt;
        }
        isEncryption = 1;
    }
    return MsgPackest::Write2Bytes(order, isEncryption, isCompress, compressType, property, buffer);
}

void DataTypeMsgProcessPlugin::ReceveProcess(MsgPackest& packet) {
    NetConfiguration& cfg = *m_networkCommon->Configuration();
    if (packet.isEncryption == 1) {
        MsgEncryptionBase* enc = cfg.GetMsgEncryption();
        if (!enc) {
            NetDebug::LogError("不支持消息解密：SimpleNetCore.MsgPackest");
            return;
        }
        try {
            packet.contents = enc->Decryption(packet.session, packet.contents);
        } catch (const std::exception& e) {
            NetDebug::LogError(std::string("消息解密错误：SimpleNetCore.MsgPackest \n") + e.what());
            return;
        }
    }
    if (packet.isCompress == 1) {
        // Looked up by the type in the packet, which need not be the one used here for sending.
        MsgCompressBase* c = cfg.GetCompressFunction(packet.compressType);
        if (!c) {
            NetDebug::LogError("不支持的压缩方式：" + std::to_string(packet.compressType));
            return;
        }
        try {
            packet.contents = c->Decompress(packet.contents);
        } catch (const std::exception& e) {
            NetDebug::LogError(std::string("消息解压错误：") + e.what());
            return;
        }
    }
    // A shorter body has no full counter, and the erase below would run past its end. Exactly 4
    // bytes passes and yields an empty body.
    if (packet.contents.size() < 4) {
        NetDebug::LogError("消息计数缺失：body of " + std::to_string(packet.contents.size()) + " bytes");
        return;
    }
    packet.contents.erase(packet.contents.begin(), packet.contents.begin() + 4);
    m_networkCommon->ReceiveMsgPackest(std::move(packet));
}

}  // namespace SimpleNetCore
