// Byte-exact encoding and decoding of server-link messages.
//
// Each row is built field by field and must serialise to its bytes; the same
// bytes parsed into a fresh envelope must give back the fields (checked one by
// one, so a field stored under the wrong number or type shows up) and must
// serialise to the same bytes again.

#include "ClientAudioIntf.pb.h"
#include "WireTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace ClientAudio;

namespace
{
    // One row of the table. The same hex text is the expected output of build and the input that
    // is parsed before check runs, so a mistake that encoding and decoding share still shows up
    // against the fixed bytes.
    struct WireCase
    {
        // Also becomes the test's name through the instantiation below, so it must be unique in
        // the table and hold letters, digits and underscores only.
        const char* name;
        // A std::string and not a plain literal, because some rows join their text at run time
        // from bouncesAWav or wire::repeat.
        std::string hex;
        // Gets an empty envelope and must set the id itself: picking a member through a mutable_
        // accessor leaves the id field as it was.
        std::function<void (msg_base&)> build;
        // Must return void, because a failing ASSERT_ macro leaves the function it stands in with
        // a plain return. That ends this check only; the test that called it carries on.
        std::function<void (const msg_base&)> check;
    };

    // GoogleTest uses this to show the row when a test fails. Without it the parameter would be
    // printed as a dump of raw bytes.
    std::ostream& operator<< (std::ostream& os, const WireCase& c)    { return os << c.name; }

    // Holds the characters only. The row that uses it writes the key and the length in front as 12
    // 0D, 0D being 13.
    const std::string bouncesAWav = "42 6F 75 6E 63 65 73 2F 61 2E 77 61 76"; // "Bounces/a.wav", 13 bytes

    // To read a row, split each key into field number * 8 + wire type: type 0 is a varint, 1 is
    // eight bytes, 2 is a length followed by that many bytes, and 5 is four bytes. Fixed-width
    // numbers are little-endian. Fields stand in field-number order, whatever order build sets
    // them in, and plain fields holding their default value are left out.
    std::vector<WireCase> wireCases()
    {
        return {
            { "SetControl",
              "08 07 4A 09 08 05 10 03 1D 00 00 00 3F",
              [] (msg_base& m)
              {
                  // 08 07 is the id. 4A is 9 * 8 + 2, so the member sits in field 9, and 09 counts
                  // its nine bytes: two for equip_id, two for index, and five for value, whose key
                  // 1D (3 * 8 + 5) is followed by the float 0x3F000000.
                  m.set_id (msg_base::SET_CONTROL);
                  auto* s = m.mutable_set_control();
                  s->set_equip_id (5);
                  s->set_index (3);
                  s->set_value (0.5f);
              },
              [] (const msg_base& m)
              {
                  EXPECT_EQ (m.id(), msg_base::SET_CONTROL);
                  ASSERT_TRUE (m.has_set_control());
                  EXPECT_EQ (m.set_control().equip_id(), 5);
                  EXPECT_EQ (m.set_control().index(), 3);
                  EXPECT_EQ (m.set_control().value(), 0.5f);
              } },

            { "SetControlPositiveZeroNotWritten",
              "08 07 4A 04 08 05 10 03",
              [] (msg_base& m)
              {
                  m.set_id (msg_base::SET_CONTROL);
                  auto* s = m.mutable_set_control();
                  s->set_equip_id (5);
                  s->set_index (3);
                  // Setting a plain field to its default is the same on the wire as not setting
                  // it. The five bytes of value disappear and the member's length falls from 9 to
                  // 4; the reader gets 0.0f back because the field is absent.
                  s->set_value (0.0f);
              },
              [] (const msg_base& m)
              {
                  EXPECT_EQ (m.set_control().index(), 3);
                  EXPECT_EQ (m.set_control().value(), 0.0f);
              } },

            { "SetControlNegativeZeroWritten",
              "08 07 4A 07 08 05 1D 00 00 00 80",
              [] (msg_base& m)
              {
                  m.set_id (msg_base::SET_CONTROL);
                  auto* s = m.mutable_set_control();
                  s->set_equip_id (5);
                  // Negative zero has its sign bit set, so it does not count as the default and is
                  // written as 0x80000000. Index is not set here, which leaves 2 + 5 = 7 bytes in
                  // the member.
                  s->set_value (-0.0f);
              },
              [] (const msg_base& m)
              {
                  EXPECT_EQ (m.set_control().value(), 0.0f);
                  // The comparison above cannot tell the two zeros apart, as -0.0f == 0.0f is
                  // true. Only the sign bit shows that the value came from the wire and not from
                  // the default.
                  EXPECT_TRUE (std::signbit (m.set_control().value()));
              } },

            { "ConnReqEmptyMemberHasNoIdField",
              "12 00",
              [] (msg_base& m)
              {
                  // CONN_REQ is 0, the default of id, so no 08 key is written. A receiver has to
                  // read a missing id as CONN_REQ.
                  m.set_id (msg_base::CONN_REQ);
                  // Calling the accessor is enough to select the member. A selected member is
                  // written even when it is empty, here as key 12 and length 00.
                  m.mutable_conn_req();
              },
              [] (const msg_base& m)
              {
                  EXPECT_EQ (m.id(), msg_base::CONN_REQ);
                  EXPECT_EQ (m.sub_msg_case(), msg_base::kConnReq);
                  EXPECT_TRUE (m.conn_req().email().empty());
                  EXPECT_FALSE (m.conn_req().has_user_info());
              } },

            { "ConnReqWithAccountSummary",
              "12 2E"
              " 0A 03 61 40 62"                     // email "a@b"
              " 18 02 20 02"                        // num_input, num_output
              " 32 04 56 53 54 33"                  // host "VST3"
              " 40 87 86 20"                        // version 0x080307
              " 4A 08 46 65 72 72 6F 6C 75 78"      // plugin_name "Ferrolux"
              " 5A 0C 08 01 6A 08 0A 03 50 72 6F 22 01 61" // user_info: auth, one subscription "Pro" with option "a"
              " 60 91 07",                          // client_code 913
              [] (msg_base& m)
              {
                  // The length 2E is 46: email 5, the two channel counts 4, host 6, version 4,
                  // plugin_name 10, user_info 14 and client_code 3. Changing a string or adding a
                  // field means adjusting this length too, and for nested messages the length of
                  // each level around it.
                  m.set_id (msg_base::CONN_REQ);
                  auto* r = m.mutable_conn_req();
                  r->set_email ("a@b");
                  r->set_num_input (2);
                  r->set_num_output (2);
                  r->set_host ("VST3");
                  // 0x080307 is 525063, the decimal value that check expects. Taken seven bits at
                  // a time from the low end it gives 07, 06 and 20; the first two get the
                  // continuation bit, hence 87 86 20.
                  r->set_version (0x080307);
                  r->set_plugin_name ("Ferrolux");
                  auto* info = r->mutable_user_info();
                  info->set_auth (true);
                  // In user_info's twelve bytes, 08 01 is auth and 6A 08 opens the subscription in
                  // field 13. Its own eight bytes are the name, 0A 03 and three letters, and one
                  // option, 22 01 61.
                  auto* sub = info->add_subscriptions();
                  sub->set_name ("Pro");
                  sub->add_options ("a");
                  // 913 is 7 * 128 + 17, so the low group 11 goes out first with its top bit set,
                  // as 91, followed by 07.
                  r->set_client_code (913);
              },
              [] (const msg_base& m)
              {
                  const auto& r = m.conn_req();
                  EXPECT_EQ (r.email(), "a@b");
                  EXPECT_EQ (r.num_input(), 2);
                  EXPECT_EQ (r.num_output(), 2);
                  EXPECT_EQ (r.host(), "VST3");
                  EXPECT_EQ (r.version(), 525063);
                  EXPECT_EQ (r.plugin_name(), "Ferrolux");
                  EXPECT_EQ (r.client_code(), 913);
                  ASSERT_TRUE (r.has_user_info());
                  EXPECT_TRUE (r.user_info().auth());
                  // Asserted, not just expected, because the lines below index element 0, which
                  // must not be touched when the list is empty.
                  ASSERT_EQ (r.user_info().subscriptions_size(), 1);
                  EXPECT_EQ (r.user_info().subscriptions (0).name(), "Pro");
                  ASSERT_EQ (r.user_info().subscriptions (0).options_size(), 1);
                  EXPECT_EQ (r.user_info().subscriptions (0).options (0), "a");
              } },

            { "ConnRspWithOneUnit",
              "08 01 1A 1C"
              " 08 01"                                                    // granted
              " 1A 15 0A 07 55 41 5F 31 31 37 36 38 07"                   // equip_info: model "UA_1176", equip_id 7
              " 81 01 00 00 00 00 00 00 04 40"                            //   res_slot_cost 2.5 (field 16, two-byte key)
              " 42 01 58",                                                // server_name "X"
              [] (msg_base& m)
              {
                  m.set_id (msg_base::CONN_RSP);
                  auto* r = m.mutable_conn_rsp();
                  r->set_granted (true);
                  auto* e = r->add_equip_list();
                  e->set_model ("UA_1176");
                  e->set_equip_id (7);
                  // From field 16 on a key no longer fits in one byte: 16 * 8 + 1 is 129, written
                  // 81 01. With the eight bytes of the double this field takes ten, which brings
                  // the unit to 9 + 2 + 10 = 21, or 15 in hex.
                  e->set_res_slot_cost (2.5);
                  r->set_server_name ("X");
              },
              [] (const msg_base& m)
              {
                  const auto& r = m.conn_rsp();
                  EXPECT_TRUE (r.granted());
                  ASSERT_EQ (r.equip_list_size(), 1);
                  EXPECT_EQ (r.equip_list (0).model(), "UA_1176");
                  EXPECT_EQ (r.equip_list (0).equip_id(), 7);
                  EXPECT_EQ (r.equip_list (0).res_slot_cost(), 2.5);
                  EXPECT_EQ (r.server_name(), "X");
              } },

            { "StatusRspWithOneUnit",
              "08 03 2A 1B"
              " 0A 14 08 04 30 02 38 07"            // equip_status: RESERVED, USED_BY_ME, equip_id 7
              " 49 01 00 00 00 00 00 00 00"         //   value_9, eight bytes (wire type 1)
              " 62 03 50 72 6F"                     //   level "Pro"
              " 15 00 00 28 41",                    // credits 10.5f
              [] (msg_base& m)
              {
                  m.set_id (msg_base::STATUS_RSP);
                  auto* r = m.mutable_status_rsp();
                  auto* s = r->add_status_list();
                  s->set_availability (equip_status::RESERVED);
                  s->set_usage (equip_status::USED_BY_ME);
                  s->set_equip_id (7);
                  // Key 49 is 9 * 8 + 1, so even the value 1 takes eight bytes. Declared as a
                  // varint type, the field would be written as 48 01 instead, and the lengths 14
                  // and 1B around it would no longer hold.
                  s->set_value_9 (1);
                  s->set_level ("Pro");
                  // Credits is field 2 and status_list field 1, so the float follows the list.
                  // 10.5f is 0x41280000, sent as 00 00 28 41.
                  r->set_credits (10.5f);
              },
              [] (const msg_base& m)
              {
                  const auto& r = m.status_rsp();
                  ASSERT_EQ (r.status_list_size(), 1);
                  EXPECT_EQ (r.status_list (0).availability(), equip_status::RESERVED);
                  EXPECT_EQ (r.status_list (0).usage(), equip_status::USED_BY_ME);
                  EXPECT_EQ (r.status_list (0).equip_id(), 7);
                  EXPECT_EQ (r.status_list (0).value_9(), 1u);
                  EXPECT_EQ (r.status_list (0).level(), "Pro");
                  EXPECT_EQ (r.credits(), 10.5f);
              } },

            { "PingReqBareEnvelope",
              "08 0E",
              [] (msg_base& m) { m.set_id (msg_base::PING_REQ); },
              [] (const msg_base& m)
              {
                  EXPECT_EQ (m.id(), msg_base::PING_REQ);
                  // The id alone carries the message. Merely calling mutable_ping_req() in build
                  // would select the member and add two more bytes, a key and a zero length.
                  EXPECT_EQ (m.sub_msg_case(), msg_base::SUB_MSG_NOT_SET);
              } },

            { "StopPlaybackBareEnvelope",
              "08 3E",
              [] (msg_base& m) { m.set_id (msg_base::STOP_PLAYBACK); },
              [] (const msg_base& m)
              {
                  // 3E is 62. No member is selected, so a receiver must act on the id and cannot
                  // depend on sub_msg_case for this message.
                  EXPECT_EQ (m.id(), msg_base::STOP_PLAYBACK);
                  EXPECT_EQ (m.sub_msg_case(), msg_base::SUB_MSG_NOT_SET);
              } },

            { "CancelBounceBareEnvelope",
              "08 41",
              [] (msg_base& m) { m.set_id (msg_base::CANCEL_BOUNCE); },
              [] (const msg_base& m)
              {
                  // 41 is 65, still below 128, so the id is a single byte here as well.
                  EXPECT_EQ (m.id(), msg_base::CANCEL_BOUNCE);
                  EXPECT_EQ (m.sub_msg_case(), msg_base::SUB_MSG_NOT_SET);
              } },

            { "NegativeIdTakesTenBytes",
              "08 FF FF FF FF FF FF FF FF FF 01",
              [] (msg_base& m) { m.set_id (static_cast<msg_base::id_e> (-1)); },
              [] (const msg_base& m) { EXPECT_EQ (static_cast<int> (m.id()), -1); } },

            { "AudioCmdStartCarriesNoCmdField",
              "08 06 42 09 11 00 00 00 00 00 C0 92 40",
              [] (msg_base& m)
              {
                  m.set_id (msg_base::AUDIO_CMD);
                  auto* c = m.mutable_audio_cmd();
                  // START is 0 and therefore leaves no trace; the member holds only delay_ms, key
                  // 11 and eight bytes, which makes the length 09. A command that arrives without
                  // a cmd field is a START, not an incomplete message.
                  c->set_cmd (msg_audio_cmd::START);
                  c->set_delay_ms (1200.0);
              },
              [] (const msg_base& m)
              {
                  EXPECT_EQ (m.audio_cmd().cmd(), msg_audio_cmd::START);
                  EXPECT_EQ (m.audio_cmd().delay_ms(), 1200.0);
                  EXPECT_EQ (m.audio_cmd().value(), 0.0);
              } },

            { "AudioCmdGo",
              "08 06 42 02 08 04",
              [] (msg_base& m)
              {
                  m.set_id (msg_base::AUDIO_CMD);
                  // GO is 4, so unlike START it is written, as 08 04.
                  m.mutable_audio_cmd()->set_cmd (msg_audio_cmd::GO);
              },
              [] (const msg_base& m) { EXPECT_EQ (m.audio_cmd().cmd(), msg_audio_cmd::GO); } },

            { "AudioPacketFromServer",
              "08 09 5A 06 10 01 1A 02 01 02",
              [] (msg_base& m)
              {
                  m.set_id (msg_base::AUDIO);
                  auto* a = m.mutable_audio();
                  a->set_chan (1);
                  // The length is passed explicitly because the field holds raw bytes. Built from
                  // a bare literal, the string would end at the first zero byte.
                  a->set_data (std::string ("\x01\x02", 2));
              },
              [] (const msg_base& m)
              {
                  EXPECT_EQ (m.audio().chan(), 1);
                  EXPECT_EQ (m.audio().data(), std::string ("\x01\x02", 2));
                  // This field and samples were not set by build, so the check also proves that
                  // the two data bytes did not land in either of them.
                  EXPECT_FALSE (m.audio().flag_1());
                  EXPECT_EQ (m.audio().samples_size(), 0);
              } },

            { "QueueSizePackedDoubles",
              "08 0A 62 14 0A 10 00 00 00 00 00 00 29 40 00 00 00 00 00 00 00 00 10 01",
              [] (msg_base& m)
              {
                  m.set_id (msg_base::QUEUE_SIZE);
                  auto* q = m.mutable_queue_size();
                  q->add_queue_ms (12.5);
                  // A zero inside a packed list is not dropped, since every element must keep its
                  // place. Both doubles are written after 0A 10, 16 bytes in all; only a plain
                  // field loses its default.
                  q->add_queue_ms (0.0);
                  q->set_underflow (true);
              },
              [] (const msg_base& m)
              {
                  ASSERT_EQ (m.queue_size().queue_ms_size(), 2);
                  EXPECT_EQ (m.queue_size().queue_ms (0), 12.5);
                  EXPECT_EQ (m.queue_size().queue_ms (1), 0.0);
                  EXPECT_TRUE (m.queue_size().underflow());
              } },

            { "IndicatorDisplayText",
              "08 08 52 11 08 07 10 01 21 D7 A3 70 3D 0A D7 FF 3F 2A 02 48 69",
              [] (msg_base& m)
              {
                  m.set_id (msg_base::INDICATOR);
                  auto* i = m.mutable_indicator();
                  i->set_equip_id (7);
                  i->set_index (1);
                  // 1.99 has no exact binary form, so the exact comparison in check holds only if
                  // the field is a double from end to end. Passing through a float would change
                  // the low digits. The field's key, 21, is 4 * 8 + 1.
                  i->set_value (1.99);
                  i->set_display ("Hi");
              },
              [] (const msg_base& m)
              {
                  EXPECT_EQ (m.indicator().equip_id(), 7);
                  EXPECT_EQ (m.indicator().index(), 1);
                  EXPECT_EQ (m.indicator().value(), 1.99);
                  EXPECT_EQ (m.indicator().display(), "Hi");
              } },

            { "SetAudioLinkOutOfCircuitUnityGains",
              "08 11 9A 01 0C 08 02 25 00 00 80 3F 2D 00 00 80 3F",
              [] (msg_base& m)
              {
                  m.set_id (msg_base::SET_AUDIO_LINK);
                  auto* l = m.mutable_set_audio_link();
                  l->set_index (2);
                  // A mix of zero is omitted, so the length 0C covers just index (2) and the two
                  // gains (5 each). The gains have to be sent even at unity, because a missing
                  // gain reads back as 0 and not as 1.
                  l->set_mix (0.0f);
                  l->set_gain_left (1.0f);
                  l->set_gain_right (1.0f);
              },
              [] (const msg_base& m)
              {
                  const auto& l = m.set_audio_link();
                  EXPECT_EQ (l.index(), 2);
                  EXPECT_EQ (l.mix(), 0.0f);
                  EXPECT_EQ (l.gain_left(), 1.0f);
                  EXPECT_EQ (l.gain_right(), 1.0f);
                  EXPECT_FALSE (l.mid_side() || l.analog() || l.bypass());
              } },

            { "ControlsEntriesCarryNoUnit",
              "08 17 CA 01 12 08 05 12 05 1D 00 00 80 3F 12 07 10 01 1D 00 00 80 3E",
              [] (msg_base& m)
              {
                  m.set_id (msg_base::CONTROLS);
                  auto* c = m.mutable_controls();
                  c->set_equip_id (5);
                  auto* first = c->add_controls();
                  // Index 0 is omitted, so this entry has five bytes, value alone, while the
                  // second has seven. The unit is given once, on the outer message, and an entry's
                  // own equip_id reads back as 0; a reader must take the unit from the outer
                  // message.
                  first->set_index (0);
                  first->set_value (1.0f);
                  auto* second = c->add_controls();
                  second->set_index (1);
                  second->set_value (0.25f);
              },
              [] (const msg_base& m)
              {
                  const auto& c = m.controls();
                  EXPECT_EQ (c.equip_id(), 5);
                  ASSERT_EQ (c.controls_size(), 2);
                  EXPECT_EQ (c.controls (0).equip_id(), 0);
                  EXPECT_EQ (c.controls (0).index(), 0);
                  EXPECT_EQ (c.controls (0).value(), 1.0f);
                  EXPECT_EQ (c.controls (1).index(), 1);
                  EXPECT_EQ (c.controls (1).value(), 0.25f);
              } },

            { "MidiCmd",
              "08 16 C2 01 07 08 09 22 03 F0 7F F7",
              [] (msg_base& m)
              {
                  m.set_id (msg_base::MIDI_CMD);
                  auto* c = m.mutable_midi_cmd();
                  c->set_equip_id (9);
                  c->set_channel (0);
                  // This overload measures the text up to the first zero byte. It fits here
                  // because F0 7F F7 holds none; data that may contain zeros needs an explicit
                  // length, as in the audio packet row.
                  c->set_data ("\xF0\x7F\xF7");
              },
              [] (const msg_base& m)
              {
                  EXPECT_EQ (m.midi_cmd().equip_id(), 9);
                  EXPECT_EQ (m.midi_cmd().data(), "\xF0\x7F\xF7");
              } },

            { "ChannelConfigSixteenRecords",
              "08 3C F2 03 3E 0A 00 " + wire::repeat ("0A 02 08 02", 15),
              [] (msg_base& m)
              {
                  m.set_id (msg_base::CHANNEL_CONFIG);
                  auto* c = m.mutable_channel_config();
                  auto* first = c->add_channel_sources();
                  // DAW and channel 0 are both defaults, so the first record is empty. It still
                  // goes out as 0A 00 and keeps its place, so the others stay at indexes 1 to 15.
                  // The length 3E is 2 + 15 * 4 = 62.
                  first->set_source_type (msg_channel_source::DAW);
                  first->set_chan (0);

                  for (int i = 1; i < 16; ++i)
                      c->add_channel_sources()->set_source_type (msg_channel_source::NONE);
              },
              [] (const msg_base& m)
              {
                  const auto& c = m.channel_config();
                  ASSERT_EQ (c.channel_sources_size(), 16);
                  EXPECT_EQ (c.channel_sources (0).source_type(), msg_channel_source::DAW);
                  EXPECT_EQ (c.channel_sources (0).chan(), 0);

                  for (int i = 1; i < 16; ++i)
                      EXPECT_EQ (c.channel_sources (i).source_type(), msg_channel_source::NONE) << i;
              } },

            { "ChannelGainsAllUnity",
              "08 45 BA 04 42 0A 40 " + wire::repeat ("00 00 80 3F", 16),
              [] (msg_base& m)
              {
                  m.set_id (msg_base::CHANNEL_GAINS);
                  for (int i = 0; i < 16; ++i)
                      m.mutable_channel_gains()->add_gains (1.0f);
              },
              [] (const msg_base& m)
              {
                  ASSERT_EQ (m.channel_gains().gains_size(), 16);
                  for (float g : m.channel_gains().gains())
                      EXPECT_EQ (g, 1.0f);
              } },

            { "SetLoopWithoutLoop",
              "08 3F 8A 04 12 09 00 00 00 00 00 00 F0 BF 11 00 00 00 00 00 00 F0 BF",
              [] (msg_base& m)
              {
                  m.set_id (msg_base::SET_LOOP);
                  // -1.0 is not the default, so both ends are on the wire, nine bytes each. It can
                  // be told from a start at 0.0, which the next row shows is not written at all.
                  m.mutable_set_loop()->set_loop_start_ms (-1.0);
                  m.mutable_set_loop()->set_loop_end_ms (-1.0);
              },
              [] (const msg_base& m)
              {
                  EXPECT_EQ (m.set_loop().loop_start_ms(), -1.0);
                  EXPECT_EQ (m.set_loop().loop_end_ms(), -1.0);
              } },

            { "SetLoopFromZeroOmitsStart",
              "08 3F 8A 04 09 11 00 00 00 00 00 40 9F 40",
              [] (msg_base& m)
              {
                  m.set_id (msg_base::SET_LOOP);
                  // The start vanishes and just the end is left, nine bytes under key 11. A
                  // missing start therefore means 0.0 and must not be taken for a message without
                  // a loop.
                  m.mutable_set_loop()->set_loop_start_ms (0.0);
                  m.mutable_set_loop()->set_loop_end_ms (2000.0);
              },
              [] (const msg_base& m)
              {
                  EXPECT_EQ (m.set_loop().loop_start_ms(), 0.0);
                  EXPECT_EQ (m.set_loop().loop_end_ms(), 2000.0);
              } },

            { "StartBounce",
              "08 40 92 04 0A 08 80 F7 02 10 18 18 02 28 01",
              [] (msg_base& m)
              {
                  m.set_id (msg_base::START_BOUNCE);
                  auto* b = m.mutable_start_bounce();
                  // 48000 is 2 * 16384 + 119 * 128 + 0, which gives 80 F7 02. An empty low group
                  // still needs its byte, with only the continuation bit set.
                  b->set_sample_rate (48000);
                  b->set_bit_depth (24);
                  b->set_channel_format (2);
                  // Zero, so nothing is written between channel_format (18 02) and file_type (28
                  // 01). Key 20 is missing from the row for that reason.
                  b->set_extension (0);
                  b->set_file_type (1);
              },
              [] (const msg_base& m)
              {
                  const auto& b = m.start_bounce();
                  EXPECT_EQ (b.sample_rate(), 48000);
                  EXPECT_EQ (b.bit_depth(), 24);
                  EXPECT_EQ (b.channel_format(), 2);
                  EXPECT_EQ (b.extension(), 0);
                  EXPECT_EQ (b.file_type(), 1);
              } },

            { "StartPlaybackWithDawSync",
              "08 3D FA 03 0B 09 00 00 00 00 00 40 8F 40 10 01",
              [] (msg_base& m)
              {
                  m.set_id (msg_base::START_PLAYBACK);
                  // Selecting the same member twice does not clear it, so the second call below
                  // adds to what this one set.
                  m.mutable_start_playback()->set_start_ms (1000.0);
                  m.mutable_start_playback()->set_sync_playback_to_daw (true);
              },
              [] (const msg_base& m)
              {
                  EXPECT_EQ (m.start_playback().start_ms(), 1000.0);
                  EXPECT_TRUE (m.start_playback().sync_playback_to_daw());
              } },

            { "RequestDownload",
              "08 33 AA 03 11 12 0D " + bouncesAWav + " 18 02",
              [] (msg_base& m)
              {
                  m.set_id (msg_base::AUDIO_FILE_CMD);
                  auto* c = m.mutable_audio_file_cmd();
                  // The id is 0 and stays off the wire, so the member starts with the file name: 2
                  // + 13 bytes, then 2 for cmd, 17 or 11 in hex.
                  c->set_transfer_id (0);
                  c->set_file_name ("Bounces/a.wav");
                  c->set_cmd (msg_audio_file_cmd::REQUEST_DOWNLOAD);
              },
              [] (const msg_base& m)
              {
                  EXPECT_EQ (m.audio_file_cmd().transfer_id(), 0);
                  EXPECT_EQ (m.audio_file_cmd().file_name(), "Bounces/a.wav");
                  EXPECT_EQ (m.audio_file_cmd().cmd(), msg_audio_file_cmd::REQUEST_DOWNLOAD);
              } },

            { "StartTransferCarriesNoCmdField",
              "08 33 AA 03 0D 08 04 12 05 61 2E 77 61 76 20 80 F7 02",
              [] (msg_base& m)
              {
                  m.set_id (msg_base::AUDIO_FILE_CMD);
                  auto* c = m.mutable_audio_file_cmd();
                  c->set_transfer_id (4);
                  c->set_file_name ("a.wav");
                  // Left out because it is 0. The member then goes straight from the name to
                  // total_samples, key 20, and a reader recognises the start of a transfer by the
                  // absence of cmd.
                  c->set_cmd (msg_audio_file_cmd::START_TRANSFER);
                  c->set_total_samples (48000);
              },
              [] (const msg_base& m)
              {
                  EXPECT_EQ (m.audio_file_cmd().transfer_id(), 4);
                  EXPECT_EQ (m.audio_file_cmd().cmd(), msg_audio_file_cmd::START_TRANSFER);
                  EXPECT_EQ (m.audio_file_cmd().total_samples(), 48000);
                  EXPECT_EQ (m.audio_file_cmd().start_sample(), 0);
              } },

            { "CalendarInfoFreeBooking",
              "08 2F 8A 03 1D 0A 1B"
              " 08 03"                  // equip_number
              " 10 80 E2 CF AA 06"      // start_time 1700000000
              " 18 90 FE CF AA 06"      // end_time 1700003600
              " 22 03 55 54 43"         // tz "UTC"
              " 2A 03 61 40 62"         // email "a@b"
              " 38 D8 04",              // free_secs 600, no cost field
              [] (msg_base& m)
              {
                  m.set_id (msg_base::CALENDAR_INFO);
                  auto* r = m.mutable_calendar_info()->add_reservations();
                  r->set_equip_number (3);
                  // Times of this size take five varint bytes. The two lie 3600 apart, and 3600 is
                  // 28 * 128 + 16, so only the two lowest groups differ: 80 E2 becomes 90 FE.
                  r->set_start_time (1700000000);
                  r->set_end_time (1700003600);
                  r->set_tz ("UTC");
                  r->set_email ("a@b");
                  // Set to zero on purpose to show that a free booking sends no cost. The inner
                  // length 1B is 2 + 6 + 6 + 5 + 5 + 3 = 27, without room for the field.
                  r->set_cost (0.0);
                  r->set_free_secs (600);
              },
              [] (const msg_base& m)
              {
                  ASSERT_EQ (m.calendar_info().reservations_size(), 1);
                  const auto& r = m.calendar_info().reservations (0);
                  EXPECT_EQ (r.equip_number(), 3);
                  EXPECT_EQ (r.start_time(), 1700000000);
                  EXPECT_EQ (r.end_time(), 1700003600);
                  EXPECT_EQ (r.tz(), "UTC");
                  EXPECT_EQ (r.email(), "a@b");
                  EXPECT_EQ (r.cost(), 0.0);
                  EXPECT_EQ (r.free_secs(), 600);
              } },

            { "IdleStatus",
              "08 46 C2 04 05 08 84 07 10 78",
              [] (msg_base& m)
              {
                  m.set_id (msg_base::IDLE_STATUS);
                  // 900 is 7 * 128 + 4 and needs two bytes, 84 07. The 120 below is under 128 and
                  // fits in one, 78.
                  m.mutable_idle_status()->set_idle_secs (900);
                  m.mutable_idle_status()->set_removal_secs (120);
              },
              [] (const msg_base& m)
              {
                  EXPECT_EQ (m.idle_status().idle_secs(), 900);
                  EXPECT_EQ (m.idle_status().removal_secs(), 120);
              } },
        };
    }

    class ClientAudioWire : public testing::TestWithParam<WireCase>
    {
    };

    TEST_P (ClientAudioWire, BuildsToTheseBytes)
    {
        msg_base message;
        GetParam().build (message);
        // Rows space and split their hex as suits the reader, so the text goes through normalHex
        // before it is compared.
        EXPECT_EQ (wire::encodeHex (message), wire::normalHex (GetParam().hex));
    }

    TEST_P (ClientAudioWire, ParsesBackAndRewritesTheSameBytes)
    {
        msg_base message;
        // Has to stop the test on failure: check would otherwise report every field of a half-read
        // message.
        ASSERT_TRUE (wire::parseHex (message, GetParam().hex));
        GetParam().check (message);
        // Still runs when check has failed, and starts from what was parsed, not from build. Bytes
        // that the parser accepts but that would be written differently are caught here.
        EXPECT_EQ (wire::encodeHex (message), wire::normalHex (GetParam().hex));
    }

    INSTANTIATE_TEST_SUITE_P (Examples, ClientAudioWire, testing::ValuesIn (wireCases()),
                              [] (const auto& info) { return std::string (info.param.name); });

    // The parameterised tests run under the suite name Examples/ClientAudioWire, so this plain
    // TEST shares only the word with them and takes no row.
    TEST (ClientAudioWire, PeaksOfAThousandStereoPointsTakeSixteenThousandBytes)
    {
        msg_base message;
        message.set_id (msg_base::AUDIO_FILE_PEAKS);
        auto* p = message.mutable_audio_file_peaks();
        p->set_num_points (1000);
        p->set_num_channels (2);

        // 4000 is 1000 points * 2 channels * 2 values for each point of a channel.
        for (int i = 0; i < 4000; ++i)
            p->add_peaks (0.5f);

        // Encodes the member alone, so neither the envelope's id nor the member's own key is part
        // of the bytes.
        const auto bytes = wire::encode (*p);
        // The header is num_points (10 E8 07), num_channels (18 02), then key 22 and the length
        // 16000 as 80 7D. The 4000 packed floats follow at four bytes each without further keys.
        EXPECT_EQ (wire::toHex (bytes.substr (0, 8)), "10 E8 07 18 02 22 80 7D");
        EXPECT_EQ (bytes.size(), 8u + 16000u);
    }

    TEST (ClientAudioWire, TypeNamesCarryThePackage)
    {
        EXPECT_EQ (msg_base().GetTypeName(), "ClientAudio.msg_base");
        EXPECT_EQ (msg_set_control().GetTypeName(), "ClientAudio.msg_set_control");
        EXPECT_EQ (equip_info().GetTypeName(), "ClientAudio.equip_info");
    }
}
