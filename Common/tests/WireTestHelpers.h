#pragma once

#include <google/protobuf/message_lite.h>

#include <cctype>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Small helpers shared by the protocol tests: wire bytes are written as hex text
// ("08 07 4A 09"), and messages are encoded the way the sender does it.
namespace wire
{
    /** "08 0e 4A" -> the three bytes. Blanks are ignored. */
    inline std::string fromHex (std::string_view text)
    {
        std::string bytes;
        int pending = -1;

        for (char c : text)
        {
            if (std::isspace (static_cast<unsigned char> (c)))
                continue;

            const int digit = std::isdigit (static_cast<unsigned char> (c))
                                  ? c - '0'
                                  : std::tolower (static_cast<unsigned char> (c)) - 'a' + 10;

            if (digit < 0 || digit > 15)
                throw std::invalid_argument ("bad hex digit");

            if (pending < 0)
            {
                pending = digit;
            }
            else
            {
                bytes.push_back (static_cast<char> (pending * 16 + digit));
                pending = -1;
            }
        }

        if (pending >= 0)
            throw std::invalid_argument ("odd number of hex digits");

        return bytes;
    }

    /** Bytes -> upper-case hex, one blank between bytes. */
    inline std::string toHex (std::string_view bytes)
    {
        static constexpr char digits[] = "0123456789ABCDEF";
        std::string text;

        for (unsigned char b : bytes)
        {
            if (! text.empty())
                text += ' ';

            text += digits[b >> 4];
            text += digits[b & 15];
        }

        return text;
    }

    /** Normalises hex text (case, blanks) so that it compares with toHex(). */
    inline std::string normalHex (std::string_view text)    { return toHex (fromHex (text)); }

    /** The hex text repeated n times. */
    inline std::string repeat (std::string_view text, int n)
    {
        std::string out;

        for (int i = 0; i < n; ++i)
            out.append (text).append (" ");

        return out;
    }

    /** Size first, then serialise into a buffer of exactly that size, as the sender does. */
    inline std::string encode (const google::protobuf::MessageLite& message)
    {
        const auto size = message.ByteSizeLong();
        std::string buffer (size, '\0');

        if (! message.SerializeToArray (buffer.data(), static_cast<int> (size)))
            throw std::runtime_error ("SerializeToArray failed");

        return buffer;
    }

    inline std::string encodeHex (const google::protobuf::MessageLite& message)
    {
        return toHex (encode (message));
    }

    inline bool parse (google::protobuf::MessageLite& message, std::string_view bytes)
    {
        return message.ParseFromArray (bytes.data(), static_cast<int> (bytes.size()));
    }

    inline bool parseHex (google::protobuf::MessageLite& message, std::string_view text)
    {
        return parse (message, fromHex (text));
    }
}
