// The envelope of the server link: every id has its member at field id + 2,
// named after the id and typed msg_<member>; and the printable id names.

#include "ClientAudioIntf.pb.h"
#include "MessageIds.h"
#include "WireTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <functional>

using namespace ClientAudio;

namespace
{
    // id, member name; the member's type is msg_<member>.
#define FERROLUX_ENVELOPE_MEMBERS(X)                                                        \
    X (0, conn_req) X (1, conn_rsp) X (2, status_req) X (3, status_rsp) X (4, configure)    \
    X (5, set_codec) X (6, audio_cmd) X (7, set_control) X (8, indicator) X (9, audio)      \
    X (10, queue_size) X (11, modify_queue_size) X (12, error_message) X (13, capture_cmd)  \
    X (14, ping_req) X (15, ping_rsp) X (16, client_info) X (17, set_audio_link)            \
    X (18, audio_link_ind) X (19, offline) X (20, offline_audio) X (21, crash_info)         \
    X (22, midi_cmd) X (23, controls) X (24, controls_ack) X (25, controls_req)             \
    X (26, splash_screen) X (27, cfs_open) X (28, cfs_display_info) X (29, cfs_cmd)         \
    X (30, cfs_delete_entity) X (31, cfs_rename_entity) X (32, cfs_add_subdir)              \
    X (33, cfs_clear_cts) X (34, cfs_add_audio_from_file) X (35, cfs_add_audio_from_playback) \
    X (36, cfs_upload_audio) X (37, cfs_load_start) X (38, cfs_disk_load_complete)          \
    X (39, cfs_request_peak_info) X (40, cfs_curr_peak_info) X (41, cfs_download_file)      \
    X (42, cfs_download_audio) X (43, cfs_process_complete) X (44, cfs_placeholder_file)    \
    X (45, cfs_dl_playback) X (46, send_state) X (47, calendar_info)                        \
    X (48, reservation_cancel) X (49, playback_status) X (50, server_reset)                 \
    X (51, audio_file_cmd) X (52, audio_file_data) X (53, audio_file_status)                \
    X (54, audio_file_property) X (55, audio_file_peaks) X (56, audio_file_move)            \
    X (57, audio_file_delete) X (58, audio_file_rename) X (59, audio_file_new_dir)          \
    X (60, channel_config) X (61, start_playback) X (62, stop_playback) X (63, set_loop)    \
    X (64, start_bounce) X (65, cancel_bounce) X (66, complete_bounce)                      \
    X (67, start_file_set_bounce) X (68, audio_file_duplicate) X (69, channel_gains)        \
    X (70, idle_status)

    // One row for each id, generated from the list above. The two functions let a single test body
    // reach accessors whose names differ from row to row.
    struct MemberCase
    {
        int id;
        // Spelled as in the accessors. The test derives both the enum name and the message type
        // name from it.
        const char* member;
        // Calling it selects the member in the envelope, dropping any other. The envelope owns the
        // result, so the pointer must not be deleted or used after the envelope is gone.
        std::function<google::protobuf::MessageLite* (msg_base&)> mutableMember;
        std::function<bool (const msg_base&)> hasMember;
    };

    std::ostream& operator<< (std::ostream& os, const MemberCase& c)    { return os << c.member; }

    std::vector<MemberCase> memberCases()
    {
// Pastes the name into the accessors and turns it into text, so the two cannot drift apart. The
// explicit return type brings the differing message types to one base pointer. Each expansion ends
// in a comma, which a braced list allows after its last element.
#define FERROLUX_MEMBER_CASE(id, name)                                       \
        MemberCase { id, #name,                                              \
                     [] (msg_base& m) -> google::protobuf::MessageLite*      \
                     { return m.mutable_##name(); },                         \
                     [] (const msg_base& m) { return m.has_##name(); } },

        return { FERROLUX_ENVELOPE_MEMBERS (FERROLUX_MEMBER_CASE) };
#undef FERROLUX_MEMBER_CASE
    }

    // Goes through unsigned char because toupper is undefined for negative values other than EOF.
    // Turns set_control into SET_CONTROL.
    std::string upper (std::string s)
    {
        std::transform (s.begin(), s.end(), s.begin(), [] (unsigned char c) { return static_cast<char> (std::toupper (c)); });
        return s;
    }

    class EnvelopeMember : public testing::TestWithParam<MemberCase>
    {
    };

    TEST_P (EnvelopeMember, SitsAtIdPlusTwoWithItsOwnTypeAndName)
    {
        const auto& c = GetParam();

        // Asserted first, because id_e_Name gives an empty string for a number the enum lacks and
        // the later failures would hide the cause.
        ASSERT_TRUE (msg_base::id_e_IsValid (c.id));
        const auto valueName = msg_base::id_e_Name (static_cast<msg_base::id_e> (c.id));
        EXPECT_EQ (valueName, upper (c.member));

        msg_base message;
        message.set_id (static_cast<msg_base::id_e> (c.id));
        // Selects the member but puts nothing in it, so the bytes checked below are its key and
        // length alone.
        auto* member = c.mutableMember (message);

        // The case value of a oneof is the field number of the selected member: id 7, set_control,
        // must give 9.
        EXPECT_EQ (static_cast<int> (message.sub_msg_case()), c.id + 2);
        EXPECT_EQ (member->GetTypeName(), std::string ("ClientAudio.msg_") + c.member);

        // An empty member is still written: its key (field id + 2, length-delimited) and length 0.
        const auto bytes = wire::encode (message);
        // The shortest message is that of id 0, which is not written itself and leaves 12 00.
        ASSERT_GE (bytes.size(), 2u);
        // Ids up to 13 give keys below 128. Id 14 gives 16 * 8 + 2 = 130, written 82 01, and id 70
        // gives 578, written C2 04, so two bytes cover the whole range.
        const int fieldKey = (c.id + 2) * 8 + 2;
        const auto expectedKey = fieldKey < 128 ? std::string (1, static_cast<char> (fieldKey))
                                                : std::string { static_cast<char> ((fieldKey & 0x7F) | 0x80),
                                                                static_cast<char> (fieldKey >> 7) };
        // Compares the tail, because the id comes first and has no bytes at all when it is 0.
        // Adding the character '\0' appends a real zero byte as the length; adding the literal
        // "\0" would append nothing.
        EXPECT_EQ (wire::toHex (bytes.substr (bytes.size() - expectedKey.size() - 1)),
                   wire::toHex (expectedKey + '\0'));

        // An empty member must survive the trip, since its presence tells the receiver which kind
        // was sent.
        msg_base parsed;
        ASSERT_TRUE (wire::parse (parsed, bytes));
        EXPECT_EQ (static_cast<int> (parsed.id()), c.id);
        EXPECT_TRUE (c.hasMember (parsed));
    }

    INSTANTIATE_TEST_SUITE_P (AllIds, EnvelopeMember, testing::ValuesIn (memberCases()),
                              [] (const auto& info) { return std::string (info.param.member); });

    TEST (EnvelopeMember, EveryIdFromZeroToSeventyHasAMember)
    {
        const auto cases = memberCases();
        ASSERT_EQ (cases.size(), 71u);

        // Looks at position as well as value, so a repeated, skipped or misplaced id in the list
        // is reported at its index.
        for (int i = 0; i < 71; ++i)
            EXPECT_EQ (cases[(size_t) i].id, i);

        // Ties the list to the enum. An id 71 added to the enum makes this fail until the list and
        // the counts here are extended.
        EXPECT_FALSE (msg_base::id_e_IsValid (71));
        EXPECT_FALSE (msg_base::id_e_IsValid (-1));
    }

    TEST (EnvelopeMember, MutableAccessorOfAnotherKindDropsTheHeldMember)
    {
        msg_base message;
        message.mutable_set_control()->set_equip_id (5);
        // A second call for the kind already held keeps its contents, which is why equip_id is
        // still 5 below.
        message.mutable_set_control()->set_index (2);
        EXPECT_EQ (message.set_control().equip_id(), 5);

        // The members share one slot, so this destroys the held message and any reference or
        // pointer taken to it.
        message.mutable_audio_cmd();
        EXPECT_FALSE (message.has_set_control());
        // Reading a member that is not selected returns a shared default instance and does not
        // create one. Zeros alone therefore do not prove that the member is present; has_ does.
        EXPECT_EQ (message.set_control().equip_id(), 0);

        // Coming back creates a new, empty message; the earlier 5 and 2 are not restored.
        message.mutable_set_control();
        EXPECT_EQ (message.set_control().equip_id(), 0);
        EXPECT_EQ (message.set_control().index(), 0);
    }

    //==============================================================================
    TEST (MessageIdName, NamesEveryId)
    {
        // Written out by hand and not derived from the enum, because entry 46 differs from its
        // enum name. The position in the array is the id, so the order must not change.
        static const char* const names[] = {
            "CONN_REQ", "CONN_RSP", "STATUS_REQ", "STATUS_RSP", "CONFIGURE",
            "SET_CODEC", "AUDIO_CMD", "SET_CONTROL", "INDICATOR", "AUDIO",
            "QUEUE_SIZE", "MODIFY_QUEUE_SIZE", "ERROR_MESSAGE", "CAPTURE_CMD", "PING_REQ",
            "PING_RSP", "CLIENT_INFO", "SET_AUDIO_LINK", "AUDIO_LINK_IND", "OFFLINE",
            "OFFLINE_AUDIO", "CRASH_INFO", "MIDI_CMD", "CONTROLS", "CONTROLS_ACK",
            "CONTROLS_REQ", "SPLASH_SCREEN", "CFS_OPEN", "CFS_DISPLAY_INFO", "CFS_CMD",
            "CFS_DELETE_ENTITY", "CFS_RENAME_ENTITY", "CFS_ADD_SUBDIR", "CFS_CLEAR_CTS", "CFS_ADD_AUDIO_FROM_FILE",
            "CFS_ADD_AUDIO_FROM_PLAYBACK", "CFS_UPLOAD_AUDIO", "CFS_LOAD_START", "CFS_DISK_LOAD_COMPLETE", "CFS_REQUEST_PEAK_INFO",
            "CFS_CURR_PEAK_INFO", "CFS_DOWNLOAD_FILE", "CFS_DOWNLOAD_AUDIO", "CFS_PROCESS_COMPLETE", "CFS_PLACEHOLDER_FILE",
            "CFS_DL_PLAYBACK", "CFS_SEND_STATE", "CALENDAR_INFO", "RESERVATION_CANCEL", "PLAYBACK_STATUS",
            "SERVER_RESET", "AUDIO_FILE_CMD", "AUDIO_FILE_DATA", "AUDIO_FILE_STATUS", "AUDIO_FILE_PROPERTY",
            "AUDIO_FILE_PEAKS", "AUDIO_FILE_MOVE", "AUDIO_FILE_DELETE", "AUDIO_FILE_RENAME", "AUDIO_FILE_NEW_DIR",
            "CHANNEL_CONFIG", "START_PLAYBACK", "STOP_PLAYBACK", "SET_LOOP", "START_BOUNCE",
            "CANCEL_BOUNCE", "COMPLETE_BOUNCE", "START_FILE_SET_BOUNCE", "AUDIO_FILE_DUPLICATE", "CHANNEL_GAINS",
            "IDLE_STATUS",
        };

        // Also catches a lost comma: two neighbouring literals would silently join into one and
        // the count would drop to 70.
        static_assert (std::size (names) == 71);

        for (int id = 0; id < 71; ++id)
            EXPECT_EQ (messageIdName (id), names[id]) << "id " << id;
    }

    TEST (MessageIdName, SendStateIsPrintedUnderItsOlderName)
    {
        // The two calls take the same id, 46, and must differ. Replacing messageIdName by
        // id_e_Name would change this one printed name.
        EXPECT_EQ (msg_base::id_e_Name (msg_base::SEND_STATE), "SEND_STATE");
        EXPECT_EQ (messageIdName (msg_base::SEND_STATE), "CFS_SEND_STATE");
    }

    TEST (MessageIdName, OutOfRangeIdsAreUnknownWithTheirNumber)
    {
        // 71 and -1 are the nearest ids outside the range. The two limits show that the number is
        // printed in full with its sign; INT_MIN has no positive counterpart in an int, so it
        // cannot be printed by negating it first.
        const std::pair<int, const char*> cases[] = {
            { 71, "UNKNOWN_MSG id: 71" },
            { -1, "UNKNOWN_MSG id: -1" },
            { -3, "UNKNOWN_MSG id: -3" },
            { 1000, "UNKNOWN_MSG id: 1000" },
            { INT_MIN, "UNKNOWN_MSG id: -2147483648" },
            { INT_MAX, "UNKNOWN_MSG id: 2147483647" },
        };

        for (const auto& [id, name] : cases)
            EXPECT_EQ (messageIdName (id), name);
    }
}
