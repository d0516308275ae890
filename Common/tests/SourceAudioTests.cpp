// Messages of the local track-source link, byte for byte, and how they are read.

#include "SourceAudioIntf.pb.h"
#include "WireTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace SourceAudio;

namespace
{
    // One message in both directions: build fills a fresh message that must encode to hex, and
    // check inspects a message parsed from the same hex. Since one text serves both tests, it has
    // to be exactly what the serializer writes, with fields in number order and default values
    // left out.
    struct SourceCase
    {
        const char* name;
        const char* hex;
        std::function<void (msg_base&)> build;
        std::function<void (const msg_base&)> check;
    };

    // GoogleTest picks this up when it prints a parameter; without it a failing case would be
    // shown as a dump of the struct's raw bytes.
    std::ostream& operator<< (std::ostream& os, const SourceCase& c)    { return os << c.name; }

    std::vector<SourceCase> sourceCases()
    {
        return {
            { "RegisterRequest",
              "12 13 0A 06 53 6F 75 72 63 65 10 02 19 00 00 00 00 00 70 E7 40",
              [] (msg_base& m)
              {
                  // REG_REQ is the zero value of the enumeration, so the id takes no bytes and the
                  // expected text opens with tag 12 (field 2, length-delimited). The 13 after it
                  // means 19 payload bytes: 8 for the name, 2 for the channel count and 9 for the
                  // sample rate.
                  m.set_id (msg_base::REG_REQ);
                  auto* r = m.mutable_register_req();
                  r->set_name ("Source");
                  r->set_num_channels (2);
                  // A double is written as eight little-endian bytes: 48000.0 is
                  // 0x40E7700000000000, hence 00 00 00 00 00 70 E7 40 after tag 19.
                  r->set_sample_rate (48000.0);
              },
              [] (const msg_base& m)
              {
                  EXPECT_EQ (m.id(), msg_base::REG_REQ);
                  ASSERT_TRUE (m.has_register_req());
                  EXPECT_EQ (m.register_req().name(), "Source");
                  EXPECT_EQ (m.register_req().num_channels(), 2);
                  EXPECT_EQ (m.register_req().sample_rate(), 48000.0);
              } },

            { "RegisterResponse",
              "08 01 1A 0A 0A 06 53 6F 75 72 63 65 10 01",
              [] (msg_base& m)
              {
                  m.set_id (msg_base::REG_RSP);
                  auto* r = m.mutable_register_rsp();
                  r->set_name ("Source");
                  r->set_source_id (1);
              },
              [] (const msg_base& m)
              {
                  EXPECT_EQ (m.id(), msg_base::REG_RSP);
                  ASSERT_TRUE (m.has_register_rsp());
                  EXPECT_EQ (m.register_rsp().name(), "Source");
                  EXPECT_EQ (m.register_rsp().source_id(), 1);
              } },

            { "Audio",
              "08 02 22 0F 08 01 12 08 00 00 00 3F 00 00 80 BE 18 E8 07",
              [] (msg_base& m)
              {
                  m.set_id (msg_base::AUDIO);
                  auto* a = m.mutable_audio();
                  a->set_chan (1);
                  // Samples are packed: a single tag 12 and the length 08 cover both four-byte
                  // floats.
                  a->add_samples (0.5f);
                  a->add_samples (-0.25f);
                  // Varints hold seven bits per byte, lowest group first: 1000 = 7 * 128 + 104, so
                  // 104 with the continuation bit set gives E8, and 07 follows.
                  a->set_daw_sample_number (1000);
              },
              [] (const msg_base& m)
              {
                  EXPECT_EQ (m.id(), msg_base::AUDIO);
                  ASSERT_TRUE (m.has_audio());
                  EXPECT_EQ (m.audio().chan(), 1);
                  // The count is asserted, not just expected, because the indexed reads below are
                  // valid only when both samples exist.
                  ASSERT_EQ (m.audio().samples_size(), 2);
                  EXPECT_EQ (m.audio().samples (0), 0.5f);
                  EXPECT_EQ (m.audio().samples (1), -0.25f);
                  EXPECT_EQ (m.audio().daw_sample_number(), 1000);
              } },

            { "EmptyRegistration",
              "12 00",
              [] (msg_base& m)
              {
                  m.set_id (msg_base::REG_REQ);
                  // Selecting the member is what puts bytes on the wire. Its fields hold defaults
                  // and add nothing, so the tag is followed by length 00, and has_register_req()
                  // is still true after parsing.
                  auto* r = m.mutable_register_req();
                  r->set_name ("");
                  r->set_num_channels (0);
                  r->set_sample_rate (0.0);
              },
              [] (const msg_base& m)
              {
                  ASSERT_TRUE (m.has_register_req());
                  EXPECT_EQ (m.register_req().name(), "");
                  EXPECT_EQ (m.register_req().num_channels(), 0);
                  EXPECT_EQ (m.register_req().sample_rate(), 0.0);
              } },

            { "NegativeZeroSampleRateIsWritten",
              "12 09 19 00 00 00 00 00 00 00 80",
              [] (msg_base& m) { m.mutable_register_req()->set_sample_rate (-0.0); },
              [] (const msg_base& m) { EXPECT_TRUE (std::signbit (m.register_req().sample_rate())); } },

            { "AudioWithoutSamplesAtPositionZero",
              "08 02 22 02 08 01",
              [] (msg_base& m)
              {
                  m.set_id (msg_base::AUDIO);
                  // An empty sample list and a zero position take no bytes, which leaves only 08
                  // 01 and a payload length of 02.
                  m.mutable_audio()->set_chan (1);
                  m.mutable_audio()->set_daw_sample_number (0);
              },
              [] (const msg_base& m)
              {
                  EXPECT_EQ (m.audio().chan(), 1);
                  EXPECT_EQ (m.audio().samples_size(), 0);
                  EXPECT_EQ (m.audio().daw_sample_number(), 0);
              } },

            { "NegativeChannelTakesTenBytes",
              "08 02 22 0B 08 FF FF FF FF FF FF FF FF FF 01",
              [] (msg_base& m)
              {
                  m.set_id (msg_base::AUDIO);
                  // A negative value is sign-extended to 64 bits before it is encoded. Groups of
                  // seven bits then need ten bytes, and with the tag the payload is 11 bytes (0B).
                  m.mutable_audio()->set_chan (-1);
              },
              [] (const msg_base& m) { EXPECT_EQ (m.audio().chan(), -1); } },

            { "NegativeSamplePosition",
              "08 02 22 0B 18 FF FF FF FF FF FF FF FF FF 01",
              [] (msg_base& m)
              {
                  m.set_id (msg_base::AUDIO);
                  m.mutable_audio()->set_daw_sample_number (-1);
              },
              [] (const msg_base& m) { EXPECT_EQ (m.audio().daw_sample_number(), -1); } },
        };
    }

    class SourceAudioWire : public testing::TestWithParam<SourceCase>
    {
    };

    TEST_P (SourceAudioWire, BuildsToTheseBytes)
    {
        msg_base message;
        GetParam().build (message);
        // encodeHex() allocates its buffer from this same size, so it is checked separately to
        // make a wrong size show up as such.
        EXPECT_EQ (message.ByteSizeLong(), wire::fromHex (GetParam().hex).size());
        EXPECT_EQ (wire::encodeHex (message), wire::normalHex (GetParam().hex));
    }

    TEST_P (SourceAudioWire, ParsesBackAndRewritesTheSameBytes)
    {
        msg_base message;
        ASSERT_TRUE (wire::parseHex (message, GetParam().hex));
        // A failing ASSERT inside check returns from that lambda only, so the rewritten bytes
        // below are compared in any case.
        GetParam().check (message);
        EXPECT_EQ (wire::encodeHex (message), wire::normalHex (GetParam().hex));
    }

    // The case name becomes part of the test name, so it must be unique and consist of letters,
    // digits and underscores.
    INSTANTIATE_TEST_SUITE_P (Examples, SourceAudioWire, testing::ValuesIn (sourceCases()),
                              [] (const auto& info) { return std::string (info.param.name); });

    //==============================================================================
    TEST (SourceAudioParse, EnvelopeWithoutMemberReadsDefaults)
    {
        msg_base message;
        ASSERT_TRUE (wire::parseHex (message, ""));
        EXPECT_EQ (message.id(), msg_base::REG_REQ);
        EXPECT_FALSE (message.has_register_req());
        // Reading an unselected member yields the shared default instance without creating or
        // selecting anything, which is why the addresses are compared and not just the contents.
        EXPECT_EQ (&message.register_req(), &msg_register_req::default_instance());
        EXPECT_EQ (message.register_req().name(), "");
    }

    TEST (SourceAudioParse, IdOutsideTheEnumerationKeepsItsValue)
    {
        msg_base message;
        ASSERT_TRUE (wire::parseHex (message, "08 05 22 02 08 01"));
        // A number without an enumerator stays in the id field itself, and the member after it is
        // parsed as usual.
        EXPECT_EQ (static_cast<int> (message.id()), 5);
        EXPECT_EQ (message.audio().chan(), 1);
    }

    TEST (SourceAudioParse, PackedAndSingleSamplesAppendInArrivalOrder)
    {
        msg_base message;
        // Field 2 arrives under two tags: 15 is one fixed 32-bit value, 12 a length-delimited run.
        // The parser accepts both and appends to the same list, so the payload is 5 + 10 + 5 = 20
        // bytes (14).
        ASSERT_TRUE (wire::parseHex (message,
                                     "08 02 22 14"
                                     " 15 00 00 80 3F"            // 1.0 unpacked
                                     " 12 08 00 00 00 3F 00 00 80 BE" // 0.5, -0.25 packed
                                     " 15 00 00 00 C0"));         // -2.0 unpacked

        const auto& samples = message.audio().samples();
        ASSERT_EQ (samples.size(), 4);
        EXPECT_EQ (samples[0], 1.0f);
        EXPECT_EQ (samples[1], 0.5f);
        EXPECT_EQ (samples[2], -0.25f);
        EXPECT_EQ (samples[3], -2.0f);

        // written back packed
        EXPECT_EQ (wire::encodeHex (message),
                   "08 02 22 12 12 10 00 00 80 3F 00 00 00 3F 00 00 80 BE 00 00 00 C0");
    }

    TEST (SourceAudioParse, LaterMemberReplacesEarlierOne)
    {
        msg_base message;
        ASSERT_TRUE (wire::parseHex (message, "12 02 10 02   22 02 08 01"));
        // The members share one oneof, so parsing the audio member clears the registration read
        // before it.
        EXPECT_EQ (message.sub_msg_case(), msg_base::kAudio);
        EXPECT_FALSE (message.has_register_req());
        EXPECT_EQ (message.audio().chan(), 1);
    }

    TEST (SourceAudioParse, SameMemberTwiceIsMerged)
    {
        msg_base message;
        ASSERT_TRUE (wire::parseHex (message, "22 02 08 01   22 02 18 05"));
        // Unlike a change of member, a repeat of the same one keeps what is already there: the
        // channel comes from the first occurrence, the position from the second.
        EXPECT_EQ (message.audio().chan(), 1);
        EXPECT_EQ (message.audio().daw_sample_number(), 5);
    }

    TEST (SourceAudioParse, UnknownFieldsAreKeptAndWrittenAfterTheKnownOnes)
    {
        msg_base message;
        ASSERT_TRUE (wire::parseHex (message, "30 09 08 01 1A 04 28 07 10 01")); // envelope field 6, register_rsp field 5
        EXPECT_EQ (message.register_rsp().source_id(), 1);
        // Unknown fields stay with the message level they arrived in: 28 07 moves behind 10 01
        // inside the member, whose length remains 04, while 30 09 goes to the end of the envelope.
        EXPECT_EQ (wire::encodeHex (message), "08 01 1A 04 10 01 28 07 30 09");
    }

    TEST (SourceAudioParse, InvalidUtf8NameFailsTheWholeMessage)
    {
        msg_base request;
        // The lengths here are consistent and FF can't occur in UTF-8, so the string check alone
        // causes the failure. The response below does the same with C0.
        EXPECT_FALSE (wire::parseHex (request, "12 05 0A 01 FF 10 02"));

        msg_base response;
        EXPECT_FALSE (wire::parseHex (response, "08 01 1A 05 0A 01 C0 10 01"));
    }

    TEST (SourceAudioParse, TruncatedFrameFails)
    {
        msg_base message;
        // The member announces 15 bytes (0F) but only 8 follow, and the packed run inside it has 4
        // of its 8 bytes.
        EXPECT_FALSE (wire::parseHex (message, "08 02 22 0F 08 01 12 08 00 00 00 3F"));
    }

    TEST (SourceAudioWire, TypeNamesCarryThePackage)
    {
        EXPECT_EQ (msg_base().GetTypeName(), "SourceAudio.msg_base");
        EXPECT_EQ (msg_register_req().GetTypeName(), "SourceAudio.msg_register_req");
        EXPECT_EQ (msg_register_rsp().GetTypeName(), "SourceAudio.msg_register_rsp");
        EXPECT_EQ (msg_audio().GetTypeName(), "SourceAudio.msg_audio");
    }
}
