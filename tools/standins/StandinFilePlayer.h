#pragma once

#include "StandinAudioEcho.h"
#include "StandinFileStore.h"

#include <array>
#include <condition_variable>
#include <thread>

/** The stand-in server's playback of stored files: what the server sends back on channels
    that the client's CHANNEL_CONFIG gives a server file (or nothing at all).

    Once a CHANNEL_CONFIG has arrived, every receive channel j (j below CONN_REQ's num_output,
    and below 16) that the configuration does not give to the DAW is fed by this player, in
    real time from the epoch's SET_CODEC on and only after AUDIO_CMD 4, like the echo's
    replies: the file of server channel j while playing (START_PLAYBACK from its `start_ms`,
    until STOP_PLAYBACK or the file's end), else silence, so that the client's receive rings
    never run dry. A stereo file spans two channels: the first channel that names it carries
    its first channel, the next one its second. The audio goes through the rack's gain G and is
    encoded in the client's format; with FLAC the gain is applied to the integers as the echo
    does, so a file at the stream's depth and rate comes back sample-exact at G = 1 or a power
    of two. A file at another rate is stepped through by the nearest earlier sample.

    The echo keeps the stream's epochs and leaves the channels fed here alone.

    Thread: its own thread produces the audio; the server's reader thread runs the handlers;
    the public members are safe from any thread.
*/
class StandinFilePlayer
{
public:
    StandinFilePlayer (StandinServer& server, StandinAudioEcho& echo, const StandinFileStore& store);
    ~StandinFilePlayer();

    /** Packets sent since construction. */
    int64_t getPacketsSent() const;

    bool isPlaying() const;

    /** Receive channels whose configured file was found in the store (bit j). */
    uint64_t getChannelsWithAudio() const;

    static constexpr int numChannels = 16;
    static constexpr size_t maxFileNameBytes = 1024;
    static constexpr double leadMs = 20.0;              // sent ahead of the real-time schedule

private:
    using Msg = ClientAudio::msg_base;
    using Audio = StandinFileStore::Audio;

    struct Source
    {
        std::shared_ptr<const Audio> audio;   // null: silence
        int fileChannel = 0;
        bool daw = false;
    };

    void onChannelConfig (const Msg& m);
    void onStartPlayback (const Msg& m);
    void onStopPlayback();
    void run();
    void produce (const StandinAudioEcho::Stream& stream, int64_t upTo);
    float sampleOf (const Source& source, int64_t streamSample, int transmitRate) const;

    StandinServer& server;
    StandinAudioEcho& echo;
    const StandinFileStore& store;

    mutable std::mutex lock;
    std::condition_variable wake;
    bool stopping = false;

    bool configured = false;
    std::array<Source, numChannels> sources;
    bool playing = false;
    double startMs = 0.0;
    int64_t playedSamples = 0;

    uint64_t epoch = 0;
    int64_t produced = 0;
    std::array<std::unique_ptr<ChannelEncoder>, numChannels> encoders;
    std::vector<float> block;
    int64_t packetsSent = 0;

    std::thread thread;
};
