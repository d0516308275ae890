// How a received server-link frame is read: repeated and conflicting fields,
// fields this schema does not know, UTF-8 checks and malformed input.

#include "ClientAudioIntf.pb.h"
#include "WireTestHelpers.h"

#include <google/protobuf/stubs/logging.h>
#include <gtest/gtest.h>

using namespace ClientAudio;

namespace
{
    // Members of a oneof share one slot. Key 3A is field 7 (7 * 8 + 2) and 42 is field 8, so
    // reading field 8 discards field 7, whose getter then gives the default 0 although the frame
    // carried 1.
    TEST (ClientAudioParse, LaterMemberReplacesEarlierOne)
    {
        msg_base message;
        ASSERT_TRUE (wire::parseHex (message, "3A 02 08 01   42 02 08 04")); // set_codec, then audio_cmd

        EXPECT_EQ (message.sub_msg_case(), msg_base::kAudioCmd);
        EXPECT_FALSE (message.has_set_codec());
        EXPECT_EQ (message.audio_cmd().cmd(), msg_audio_cmd::GO);
        EXPECT_EQ (message.set_codec().type(), 0);
    }

    // Two records of one member are merged field by field: 4A 02 08 05 sets equip_id to 5, and 4A
    // 02 10 03 adds index 3 without resetting it.
    TEST (ClientAudioParse, SameMemberTwiceIsMerged)
    {
        msg_base message;
        ASSERT_TRUE (wire::parseHex (message, "08 07 4A 02 08 05 4A 02 10 03"));

        EXPECT_EQ (message.set_control().equip_id(), 5);
        EXPECT_EQ (message.set_control().index(), 3);
    }

    TEST (ClientAudioParse, LastScalarWins)
    {
        msg_base message;
        ASSERT_TRUE (wire::parseHex (message, "08 07 08 09 4A 04 08 05 08 06"));

        EXPECT_EQ (message.id(), msg_base::AUDIO);
        EXPECT_EQ (message.set_control().equip_id(), 6);
    }

    // The parser does not tie the id to the member. Code that picks the member by id alone reads
    // the shared default object here, not a null or a new message.
    TEST (ClientAudioParse, MemberOfAnotherIdLeavesTheIdsMemberAtDefaults)
    {
        msg_base message;
        ASSERT_TRUE (wire::parseHex (message, "08 09 62 00")); // id AUDIO, member queue_size

        EXPECT_EQ (message.id(), msg_base::AUDIO);
        EXPECT_TRUE (message.has_queue_size());
        EXPECT_FALSE (message.has_audio());
        EXPECT_EQ (&message.audio(), &msg_audio::default_instance());
    }

    // Enumerations are open in proto3: hex 47 is 71, one past the highest known id, and it is kept
    // and written back rather than dropped or refused.
    TEST (ClientAudioParse, IdOutsideTheEnumerationKeepsItsValue)
    {
        msg_base message;
        ASSERT_TRUE (wire::parseHex (message, "08 47"));
        EXPECT_EQ (static_cast<int> (message.id()), 71);
        EXPECT_EQ (wire::encodeHex (message), "08 47");
    }

    // Merging applies within one frame only: the set_control from before the parse is gone, so a
    // message object can be reused between frames.
    TEST (ClientAudioParse, ParsingClearsWhatTheMessageHeldBefore)
    {
        msg_base message;
        message.set_id (msg_base::SET_CONTROL);
        message.mutable_set_control()->set_equip_id (9);

        ASSERT_TRUE (wire::parseHex (message, "08 0E"));
        EXPECT_EQ (message.id(), msg_base::PING_REQ);
        EXPECT_EQ (message.sub_msg_case(), msg_base::SUB_MSG_NOT_SET);
    }

    //==============================================================================
    struct UnknownFieldCase
    {
        const char* name;
        const char* received;
        const char* rewritten;
    };

    std::ostream& operator<< (std::ostream& os, const UnknownFieldCase& c)    { return os << c.name; }

    class ClientAudioUnknownFields : public testing::TestWithParam<UnknownFieldCase>
    {
    };

    // Unknown fields move behind the known ones of the same message, so bytes can change order. In
    // InMember, 48 2A (field 9, value 42) goes from the front of the member to its end while the
    // length stays 0B.
    TEST_P (ClientAudioUnknownFields, AreKeptAndWrittenAfterTheKnownFields)
    {
        msg_base message;
        ASSERT_TRUE (wire::parseHex (message, GetParam().received));
        EXPECT_EQ (message.id(), msg_base::SET_CONTROL);
        EXPECT_EQ (wire::encodeHex (message), wire::normalHex (GetParam().rewritten));

        // Clear() also drops the unknown fields, which would otherwise be written with the
        // object's next content.
        message.Clear();
        EXPECT_EQ (wire::encodeHex (message), "");
    }

    INSTANTIATE_TEST_SUITE_P (
        Cases, ClientAudioUnknownFields,
        testing::Values (
            // field 9 of msg_set_control, ahead of the known fields
            UnknownFieldCase { "InMember",
                               "08 07 4A 0B 48 2A 08 05 10 03 1D 00 00 00 3F",
                               "08 07 4A 0B 08 05 10 03 1D 00 00 00 3F 48 2A" },
            // field 100 of the envelope, beyond the last member
            UnknownFieldCase { "InEnvelope",
                               "A0 06 01 08 07 4A 00",
                               "08 07 4A 00 A0 06 01" },
            // field 1 of msg_set_control with a four-byte wire type instead of a varint
            UnknownFieldCase { "KnownNumberOtherWireType",
                               "08 07 4A 07 0D 05 00 00 00 10 03",
                               "08 07 4A 07 10 03 0D 05 00 00 00" }),
        [] (const auto& info) { return std::string (info.param.name); });

    // 0D is field 1 with wire type 5, which does not fit the varint equip_id, so its four bytes
    // are set aside as unknown and parsing goes on to index.
    TEST (ClientAudioParse, KnownNumberWithOtherWireTypeDoesNotSetTheField)
    {
        msg_base message;
        ASSERT_TRUE (wire::parseHex (message, "08 07 4A 07 0D 05 00 00 00 10 03"));
        EXPECT_EQ (message.set_control().equip_id(), 0);
        EXPECT_EQ (message.set_control().index(), 3);
    }

    //==============================================================================
    struct BadFrameCase
    {
        const char* name;
        const char* bytes;
    };

    std::ostream& operator<< (std::ostream& os, const BadFrameCase& c)    { return os << c.name; }

    class ClientAudioBadFrame : public testing::TestWithParam<BadFrameCase>
    {
    };

    TEST_P (ClientAudioBadFrame, FailsToParse)
    {
        msg_base message;
        EXPECT_FALSE (wire::parseHex (message, GetParam().bytes));
    }

    // FF cannot occur in UTF-8, and C3 needs a continuation byte, which 28 is not. In the
    // malformed frames, 4A 09 promises nine bytes where two follow, a final FF asks for another
    // varint byte, ten FFs exceed the longest varint, 1D has one of its four bytes, field number 0
    // is not allowed, and 0C closes a group that was not opened.
    INSTANTIATE_TEST_SUITE_P (
        Cases, ClientAudioBadFrame,
        testing::Values (
            BadFrameCase { "InvalidUtf8InMemberString",  "12 03 0A 01 FF" },              // conn_req.email
            BadFrameCase { "InvalidUtf8InNestedString",  "12 05 5A 03 42 01 FF" },        // conn_req.user_info.device_id
            BadFrameCase { "InvalidUtf8InRepeatedRecord", "08 3C F2 03 06 0A 04 1A 02 C3 28" }, // channel_sources[0].file_name
            BadFrameCase { "InvalidUtf8InRepeatedString", "12 07 5A 05 6A 03 22 01 FF" },  // subscription option
            BadFrameCase { "MemberLengthBeyondEnd",      "08 07 4A 09 08 05" },
            BadFrameCase { "TruncatedVarint",            "08 FF" },
            BadFrameCase { "VarintLongerThanTenBytes",   "08 FF FF FF FF FF FF FF FF FF FF 01" },
            BadFrameCase { "TruncatedFixed32",           "08 07 4A 02 1D 00" },
            BadFrameCase { "KeyZero",                    "00 01" },
            BadFrameCase { "EndGroupKey",                "0C" }),
        [] (const auto& info) { return std::string (info.param.name); });

    TEST (ClientAudioParse, BytesFieldsAreNotCheckedForUtf8)
    {
        msg_base message;
        ASSERT_TRUE (wire::parseHex (message, "08 09 5A 03 1A 01 FF"));
        EXPECT_EQ (message.audio().data(), "\xFF");
    }

    //==============================================================================
    std::vector<std::string> capturedLog;

    // SetLogHandler() takes a plain function pointer, which cannot capture, so the text goes to a
    // variable outside the test.
    void captureLog (google::protobuf::LogLevel, const char*, int, const std::string& text)
    {
        capturedLog.push_back (text);
    }

    // Writing is laxer than reading: the result is the very frame that InvalidUtf8InMemberString
    // expects to be refused, so the sender gets a log line and the receiver a failed parse.
    TEST (ClientAudioSerialise, InvalidUtf8IsReportedWithTheFieldNameAndStillWritten)
    {
        msg_base message;
        message.mutable_conn_req()->set_email ("\xFF");

        capturedLog.clear();
        auto* previous = google::protobuf::SetLogHandler (captureLog);
        const auto hex = wire::encodeHex (message);
        // Restored before the assertions, because a failing ASSERT_FALSE leaves the test at once
        // and would keep the capturing handler in place.
        google::protobuf::SetLogHandler (previous);

        EXPECT_EQ (hex, "12 03 0A 01 FF");
        ASSERT_FALSE (capturedLog.empty());
        EXPECT_NE (capturedLog.front().find ("ClientAudio.msg_conn_req.email"), std::string::npos)
            << capturedLog.front();
    }
}
